// Ground warning marks of bites and boss strikes: a red cone, ring or strip whose fill grows over
// the warning time and is whole when the strike lands, then goes. Marks share two materials (open
// for cones and strips, closed for rings); their fill and strength are per-instance values, and
// meshes are shared by shape and size.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace zerav::BossFx {

inline constexpr std::string_view SHADER = "assets/shaders/art/telegraph.glsl";
inline constexpr glm::vec4 AREA_COLOR = {1.0f, 0.22f, 0.12f, 0.12f};
inline constexpr glm::vec4 FILL_COLOR = {1.0f, 0.4f, 0.12f, 0.55f};
inline constexpr float LIFT = 0.1f;
inline constexpr int STEPS = 40;
// Sizes come from the server, so a long session meets many; the least recently used meshes
// beyond this many are let go (a mark still showing keeps its own).
inline constexpr size_t MESH_CACHE = 64;
// The shortest time a mark shows.
inline constexpr double MIN_SPAN = 0.05;

// The fill a mark shows t seconds after it was placed.
double progress_at(double t, double seconds);

// The facing of the node a mark follows, or nothing once that node is gone.
using Follow = std::function<std::optional<double>()>;

// A cone of full opening `degrees` along `yaw` (0 faces +z). With `follow`, the mark turns to
// the followed facing until `lock` seconds before the end.
render::MeshInstance3D& cone(Node3D& world, const glm::vec3& at, double yaw, double radius,
                             double degrees, double seconds, Follow follow = {}, double lock = 0.0,
                             double alpha = 1.0);
// A ring from `inner` to `outer` around the point (a full disc for inner 0).
render::MeshInstance3D& donut(Node3D& world, const glm::vec3& at, double inner, double outer,
                              double seconds);
// A strip of `width` from the point out to `length` along `yaw`.
render::MeshInstance3D& line(Node3D& world, const glm::vec3& at, double yaw, double length,
                             double width, double seconds);

// The shared meshes by shape and size (u, v as the shader reads them: v from the origin side).
std::shared_ptr<render::Mesh> cone_mesh(double radius, double half);
std::shared_ptr<render::Mesh> donut_mesh(double inner, double outer);
std::shared_ptr<render::Mesh> line_mesh(double length, double width);
size_t mesh_count();

}  // namespace zerav::BossFx
