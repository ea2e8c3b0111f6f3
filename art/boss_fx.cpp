#include "art/boss_fx.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace zerav::BossFx {

namespace {

std::map<std::string, std::shared_ptr<render::Mesh>>& meshes() {
  static std::map<std::string, std::shared_ptr<render::Mesh>> cache;
  return cache;
}

std::shared_ptr<render::Mesh> cone_mesh(double radius, double half) {
  const std::string key = fmt::format("cone:{:.2f}:{:.3f}", radius, half);
  auto& cache = meshes();
  if (const auto it = cache.find(key); it != cache.end()) return it->second;
  render::Surface s;
  const float r = static_cast<float>(radius);
  for (int i = 0; i < STEPS; ++i) {
    const float u0 = static_cast<float>(i) / STEPS, u1 = static_cast<float>(i + 1) / STEPS;
    const float a0 = static_cast<float>(-half + 2.0 * half * u0);
    const float a1 = static_cast<float>(-half + 2.0 * half * u1);
    const glm::vec3 p0(std::sin(a0) * r, 0.0f, std::cos(a0) * r);
    const glm::vec3 p1(std::sin(a1) * r, 0.0f, std::cos(a1) * r);
    // Two triangles per quad from the apex; the apex is a collapsed edge.
    const glm::vec3 quad[6] = {glm::vec3(0.0f), p0, p1, glm::vec3(0.0f), p1, glm::vec3(0.0f)};
    const glm::vec2 uv[6] = {{u0, 0}, {u0, 1}, {u1, 1}, {u0, 0}, {u1, 1}, {u1, 0}};
    for (int k = 0; k < 6; ++k) {
      s.positions.push_back(quad[k]);
      s.uvs.push_back(uv[k]);
      s.normals.emplace_back(0, 1, 0);
    }
  }
  auto mesh = render::mesh_of(std::move(s));
  cache.emplace(key, mesh);
  return mesh;
}

std::shared_ptr<render::Material> open_material() {
  static std::shared_ptr<render::Material> mat = [] {
    std::shared_ptr<render::Material> out;
    if (auto shader = render::Shader::load(SHADER)) {
      auto m = std::make_shared<render::ShaderMaterial>(shader);
      m->set_shader_parameter("closed", false);
      out = m;
    } else {
      auto m = std::make_shared<render::StandardMaterial>();
      m->albedo_color = {1.0f, 0.22f, 0.12f, 0.3f};
      m->state.unshaded = true;
      m->state.blend = render::BlendMode::ALPHA;
      m->state.cull = render::CullMode::DISABLED;
      out = m;
    }
    return out;
  }();
  return mat;
}

}  // namespace

double progress_at(double t, double seconds) {
  return std::clamp(t / std::max(seconds, 0.05), 0.0, 1.0);
}

render::MeshInstance3D& cone(Node3D& world, const glm::vec3& at, double yaw, double radius,
                             double degrees, double seconds, Follow follow, double lock,
                             double alpha) {
  const double half = degrees * std::numbers::pi / 180.0 / 2.0;
  auto& mark =
      world.make_child<render::MeshInstance3D>("Aviso", cone_mesh(radius, half), open_material());
  mark.cast_shadow = false;
  mark.set_position(world.to_local(at + glm::vec3(0.0f, LIFT, 0.0f)));
  mark.set_rotation({0.0f, static_cast<float>(yaw), 0.0f});
  mark.set_instance_shader_parameter("strength", static_cast<float>(alpha));
  mark.set_instance_shader_parameter("progress", 0.0f);
  const double span = std::max(seconds, 0.05);
  const double follow_for = seconds - lock;
  render::MeshInstance3D* m = &mark;
  mark.create_tween()
      .property(
          [m, follow, span, follow_for](float k) {
            m->set_instance_shader_parameter("progress", k);
            if (!follow || k * span >= follow_for) return;
            if (const auto facing = follow())
              m->set_rotation({0.0f, static_cast<float>(*facing), 0.0f});
          },
          0.0f, 1.0f, span)
      .on_finished([m] { m->queue_free(); });
  return mark;
}

size_t mesh_count() {
  return meshes().size();
}

}  // namespace zerav::BossFx
