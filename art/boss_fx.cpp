/*
 * Builds flat warning meshes and places them as short-lived nodes that animate themselves. cone(),
 * donut() and line() each get a mesh through cached() and hand it to place(), which pairs it with
 * one of two shared materials and starts a tween. The tween drives the fill, may turn the mark and
 * frees the node at the end, so callers need no per-frame update. What differs between marks of
 * one shape and size goes into the node's transform and instance shader parameters.
 */
#include "art/boss_fx.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <string>

namespace zerav::BossFx {

namespace {

struct Cached {
  std::shared_ptr<render::Mesh> mesh;
  uint64_t used = 0;
};

// Least recently used store. The clock counts uses, not time: a hit in find() and every keep()
// take the next tick, so the smallest `used` marks the mesh untouched for longest.
struct MeshCache {
  std::map<std::string, Cached> meshes;
  uint64_t clock = 0;

  std::shared_ptr<render::Mesh> find(const std::string& key) {
    const auto it = meshes.find(key);
    if (it == meshes.end()) return nullptr;
    it->second.used = ++clock;
    return it->second.mesh;
  }
  void keep(const std::string& key, std::shared_ptr<render::Mesh> mesh) {
    if (meshes.size() >= MESH_CACHE) {
      // A 65th mesh first drops one of the 64 held, so the map never grows past MESH_CACHE. The
      // scan is linear, but runs only when a new mesh meets a full cache.
      const auto oldest = std::min_element(meshes.begin(), meshes.end(), [](auto& a, auto& b) {
        return a.second.used < b.second.used;
      });
      meshes.erase(oldest);
    }
    meshes[key] = Cached{std::move(mesh), ++clock};
  }
};

MeshCache& cache() {
  static MeshCache c;
  return c;
}

void add_vertex(render::Surface& s, const glm::vec3& p, const glm::vec2& uv) {
  s.positions.push_back(p);
  s.uvs.push_back(uv);
  s.normals.emplace_back(0, 1, 0);
}

// Quads between directions i and i+1 of STEPS across [-half, +half] about +z, from radius
// `from` (v 0) to radius `to` (v 1); u runs 0..1 across the directions.
render::Surface fan(double from, double to, double half) {
  // Angle 0 points along +z, as x takes the sine and z the cosine. For half = 0.8, step i = 10
  // spans angles -0.4 to -0.36 with u from 0.25 to 0.275. With `from` 0 each quad's second
  // triangle collapses, leaving one visible triangle per step.
  render::Surface s;
  const float r0 = static_cast<float>(from), r1 = static_cast<float>(to);
  auto at = [](float a, float r) { return glm::vec3(std::sin(a) * r, 0.0f, std::cos(a) * r); };
  for (int i = 0; i < STEPS; ++i) {
    const float u0 = static_cast<float>(i) / STEPS, u1 = static_cast<float>(i + 1) / STEPS;
    const float a0 = static_cast<float>(-half + 2.0 * half * u0);
    const float a1 = static_cast<float>(-half + 2.0 * half * u1);
    const glm::vec3 quad[6] = {at(a0, r0), at(a0, r1), at(a1, r1),
                               at(a0, r0), at(a1, r1), at(a1, r0)};
    const glm::vec2 uv[6] = {{u0, 0}, {u0, 1}, {u1, 1}, {u0, 0}, {u1, 1}, {u1, 0}};
    for (int k = 0; k < 6; ++k) add_vertex(s, quad[k], uv[k]);
  }
  return s;
}

// The key must carry every size the builder uses, since a hit returns the stored mesh without
// calling `build`. Sizes are rounded in the key but not in the mesh: radii 5.001 and 5.004 both
// give "5.00", so the later one gets the mesh built for the earlier.
std::shared_ptr<render::Mesh> cached(const std::string& key,
                                     const std::function<render::Surface()>& build) {
  if (auto mesh = cache().find(key)) return mesh;
  auto mesh = render::mesh_of(build());
  cache().keep(key, mesh);
  return mesh;
}

std::shared_ptr<render::Material> make_material(bool closed) {
  if (auto shader = render::Shader::load(SHADER)) {
    auto m = std::make_shared<render::ShaderMaterial>(shader);
    m->set_shader_parameter("closed", closed);
    m->set_shader_parameter("area_color", AREA_COLOR);
    m->set_shader_parameter("fill_color", FILL_COLOR);
    return m;
  }
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = {1.0f, 0.22f, 0.12f, 0.3f};
  m->state.unshaded = true;
  m->state.blend = render::BlendMode::ALPHA;
  m->state.cull = render::CullMode::DISABLED;
  return m;
}

// Both materials are made on the first call, whichever is asked for, and then kept; if the shader
// does not load at that moment, the plain fallback stays in use.
std::shared_ptr<render::Material> material(bool closed) {
  static const std::shared_ptr<render::Material> open = make_material(false);
  static const std::shared_ptr<render::Material> shut = make_material(true);
  return closed ? shut : open;
}

// Places a mark and runs its fill; with `follow`, it turns to the followed facing while the
// elapsed time is below `follow_for`.
render::MeshInstance3D& place(Node3D& world, std::shared_ptr<render::Mesh> mesh, bool closed,
                              const glm::vec3& at, double yaw, double seconds, double alpha,
                              Follow follow, double follow_for) {
  auto& mark = world.make_child<render::MeshInstance3D>("Aviso", std::move(mesh), material(closed));
  mark.cast_shadow = false;
  mark.set_position(world.to_local(at + glm::vec3(0.0f, LIFT, 0.0f)));
  mark.set_rotation({0.0f, static_cast<float>(yaw), 0.0f});
  mark.set_instance_shader_parameter("strength", static_cast<float>(alpha));
  mark.set_instance_shader_parameter("progress", 0.0f);
  // The floor gives a zero or negative duration a real span to tween over; progress_at() applies
  // the same floor.
  const double span = std::max(seconds, MIN_SPAN);
  render::MeshInstance3D* m = &mark;
  mark.create_tween()
      .property(
          [m, follow = std::move(follow), span, follow_for](float k) {
            m->set_instance_shader_parameter("progress", k);
            // k * span is the elapsed time. A 2 s cone with a lock of 0.5 s has follow_for 1.5, so
            // it stops turning at k = 0.75. If follow() returns nothing, the mark keeps its last
            // rotation.
            if (!follow || k * span >= follow_for) return;
            if (const auto facing = follow())
              m->set_rotation({0.0f, static_cast<float>(*facing), 0.0f});
          },
          0.0f, 1.0f, span)
      .on_finished([m] { m->queue_free(); });
  // The reference is good only while the mark lives: the tween's end queues the node for deletion.
  return mark;
}

}  // namespace

std::shared_ptr<render::Mesh> cone_mesh(double radius, double half) {
  return cached(fmt::format("cone:{:.2f}:{:.3f}", radius, half),
                [&] { return fan(0.0, radius, half); });
}

std::shared_ptr<render::Mesh> donut_mesh(double inner, double outer) {
  // A full turn starting and ending at -z, from the outer rim (v 0) in to the inner (v 1).
  return cached(fmt::format("donut:{:.2f}:{:.2f}", inner, outer),
                [&] { return fan(outer, inner, std::numbers::pi); });
}

std::shared_ptr<render::Mesh> line_mesh(double length, double width) {
  return cached(fmt::format("line:{:.2f}:{:.2f}", length, width), [&] {
    render::Surface s;
    const float h = static_cast<float>(width) * 0.5f, l = static_cast<float>(length);
    const glm::vec3 p[4] = {{-h, 0, 0}, {h, 0, 0}, {h, 0, l}, {-h, 0, l}};
    const glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k : {0, 2, 1, 0, 3, 2}) add_vertex(s, p[k], uv[k]);
    return s;
  });
}

double progress_at(double t, double seconds) {
  return std::clamp(t / std::max(seconds, MIN_SPAN), 0.0, 1.0);
}

render::MeshInstance3D& cone(Node3D& world, const glm::vec3& at, double yaw, double radius,
                             double degrees, double seconds, Follow follow, double lock,
                             double alpha) {
  // The mesh spans this angle to each side of +z: 90 degrees gives about 0.785.
  const double half = degrees * std::numbers::pi / 180.0 / 2.0;
  return place(world, cone_mesh(radius, half), false, at, yaw, seconds, alpha, std::move(follow),
               seconds - lock);
}

render::MeshInstance3D& donut(Node3D& world, const glm::vec3& at, double inner, double outer,
                              double seconds) {
  return place(world, donut_mesh(inner, outer), true, at, 0.0, seconds, 1.0, {}, 0.0);
}

render::MeshInstance3D& line(Node3D& world, const glm::vec3& at, double yaw, double length,
                             double width, double seconds) {
  return place(world, line_mesh(length, width), false, at, yaw, seconds, 1.0, {}, 0.0);
}

size_t mesh_count() {
  return cache().meshes.size();
}

}  // namespace zerav::BossFx
