// Ground warning marks of bites and boss strikes: a red cone whose fill grows over the warning
// time and is whole when the strike lands, then goes. Marks share one material; their fill and
// strength are per-instance values, and meshes are shared by shape and size.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string_view>

namespace zerav::BossFx {

inline constexpr std::string_view SHADER = "assets/shaders/art/telegraph.glsl";
inline constexpr float LIFT = 0.1f;
inline constexpr int STEPS = 40;

// The fill a mark shows t seconds after it was placed.
double progress_at(double t, double seconds);

// The facing of the node a mark follows, or nothing once that node is gone.
using Follow = std::function<std::optional<double>()>;

// A cone of full opening `degrees` along `yaw` (0 faces +z). With `follow`, the mark turns to
// the followed facing until `lock` seconds before the end.
render::MeshInstance3D& cone(Node3D& world, const glm::vec3& at, double yaw, double radius,
                             double degrees, double seconds, Follow follow = {}, double lock = 0.0,
                             double alpha = 1.0);
size_t mesh_count();

}  // namespace zerav::BossFx
