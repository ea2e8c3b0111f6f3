// Dissolve: a dead body burns away. A static copy of the body's meshes, at the body's world
// pose and drawn with the dissolve shader from each surface's own colour and texture, runs the
// shader's "progress" from whole to gone and frees itself; the caller hides or removes the
// real body, which is never changed.
#pragma once

#include "engine/core/node3d.hpp"

#include <string_view>

namespace zerav::Dissolve {

inline constexpr double SECONDS = 1.1;
inline constexpr int MAX_AT_ONCE = 10;
inline constexpr std::string_view GROUP = "dissolving";
inline constexpr std::string_view SHADER = "assets/shaders/vfx/dissolve.glsl";
inline constexpr std::string_view NODE = "Disolucion";

// Starts a dissolve of a copy of `model` under `world`; the copy, or null when none was made
// (no world, a world outside the tree, or MAX_AT_ONCE dissolves already running).
Node3D* play(Node3D* world, const Node3D& model);

}  // namespace zerav::Dissolve
