// The target ring: a flat ground ring, the node MarcaObjetivo, under the monster the local
// player has targeted, red for a common one and gold and larger for an elite. It hangs on the
// view that carries the body (or the body itself when it has no 3D parent), so it follows the
// view's place and heading but not the body's own animation or scale.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

#include <string_view>

namespace zerav::Outline {

inline constexpr std::string_view NODE = "MarcaObjetivo";
inline constexpr std::string_view GONE_SUFFIX = "_fuera";  // a ring on its way out
inline constexpr std::string_view TONE = "ff5a3c";
inline constexpr std::string_view ELITE_TONE = "ffc24a";
inline constexpr float RADIUS = 1.1f;  // on a square of 2 x RADIUS
inline constexpr float ELITE_SCALE = 1.5f;
inline constexpr float LIFT = 0.04f;  // above the holder's origin
inline constexpr std::string_view SHADER = "assets/shaders/vfx/target_ring.glsl";

// Puts the ring on `model`'s holder, or retints and rescales the one there.
render::MeshInstance3D& mark(Node3D& model, bool elite);
// Takes the ring away (freed at the end of the frame); nothing for a null body or no ring.
void clear(Node3D* model);
bool is_marked(const Node3D& model);
// The holder's ring, or null.
render::MeshInstance3D* ring_of(const Node3D& model);

}  // namespace zerav::Outline
