// Keeps the hero in sight behind a boss: a boss body that covers the line from the camera to
// the hero's chest turns translucent, and while any boss is faded a silhouette over the hero
// shows through it. Stateless: each model keeps its own fade and reveal as metas.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"

namespace zerav::OccluderFade {

inline constexpr float MAX = 0.55f;   // transparency of a fully faded body
inline constexpr float EASE = 6.0f;   // fades per second
inline constexpr float CHEST = 1.1f;  // chest height above the feet, m
inline constexpr float REVEAL_FROM = 0.15f;
inline constexpr std::string_view META = "zerav_fade";
inline constexpr std::string_view REVEAL_META = "zerav_reveal";

// Whether the segment from the camera to the hero's chest meets `box`.
bool covers(const glm::vec3& camera, const glm::vec3& hero_feet, const render::Aabb& box);
// The union of the world boxes of the model's body meshes; an empty box at the origin when
// there is none.
render::Aabb box_of(const Node3D& model);
// The mesh views below the model that have a mesh and are visible: those casting shadows, or
// all of them when none does.
std::vector<render::MeshInstance3D*> body_meshes(const Node3D& model);
// Moves the model's fade toward MAX (covering) or 0 and returns it.
float step(Node3D& model, bool covering, double delta);
// Lays the silhouette over the hero's shadow-casting meshes (on) or takes it away.
bool reveal(Node3D& hero, bool on);
// The one silhouette material, made on first use.
const std::shared_ptr<render::ShaderMaterial>& silhouette();

}  // namespace zerav::OccluderFade
