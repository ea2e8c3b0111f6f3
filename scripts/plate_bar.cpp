/*
 * Draws a health bar from shared meshes: set_fill() rounds the share to one of a fixed number of
 * steps and swaps the mesh only when that step changes. bar_mesh() builds each pair of size and
 * step once, and the bars share one material.
 */
#include "scripts/plate_bar.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace zerav {

namespace {

constexpr glm::vec4 BACK{0.05f, 0.04f, 0.04f, 0.8f};
constexpr glm::vec4 FILLED{0.85f, 0.2f, 0.16f, 1.0f};

std::shared_ptr<render::Material> bar_material() {
  // Never destroyed: GPU copies must not outlive the driver's delete queue at exit.
  static const auto* mat = new std::shared_ptr<render::StandardMaterial>([] {
    auto m = std::make_shared<render::StandardMaterial>();
    m->vertex_color_use_as_albedo = true;
    m->billboard = render::BillboardMode::ENABLED;
    m->state.unshaded = true;
    m->state.blend = render::BlendMode::ALPHA;
    m->state.depth_test = false;
    m->state.depth_write = false;
    m->state.cull = render::CullMode::DISABLED;
    m->state.render_priority = PlateBar::PRIORITY;
    return m;
  }());
  return *mat;
}

// `h` is half the height: the quad spans -h to h. Indices are offset by the points already in the
// surface, so quads can be appended.
void add_quad(render::Surface& s, float x0, float x1, float h, glm::vec4 colour) {
  const auto base = static_cast<uint32_t>(s.positions.size());
  for (glm::vec2 c : {glm::vec2(x0, -h), glm::vec2(x1, -h), glm::vec2(x1, h), glm::vec2(x0, h)}) {
    s.positions.emplace_back(c.x, c.y, 0.0f);
    s.normals.emplace_back(0.0f, 0.0f, 1.0f);
    s.colors.push_back(colour);
    s.uvs.emplace_back(0.0f, 0.0f);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) s.indices.push_back(base + i);
}

// Backing first, so the filled share draws over it without a depth test.
std::shared_ptr<render::Mesh> bar_mesh(glm::vec2 size, int step) {
  static auto* cache = new std::map<std::tuple<float, float, int>, std::shared_ptr<render::Mesh>>;
  // A first request inserts an empty slot, which the reference fills at the end.
  auto& slot = (*cache)[{size.x, size.y, step}];
  if (slot) return slot;
  render::Surface s;
  const float half_w = size.x * 0.5f, half_h = size.y * 0.5f;
  add_quad(s, -half_w, half_w, half_h, BACK);
  if (step > 0) {
    // The left edge stays fixed: a width of 1.6 at half the steps ends at 0, the middle.
    const float right = -half_w + size.x * float(step) / float(PlateBar::STEPS);
    add_quad(s, -half_w, right, half_h * 0.72f, FILLED);
  }
  s.material = bar_material();
  slot = render::mesh_of(std::move(s));
  return slot;
}

}  // namespace

PlateBar::PlateBar(glm::vec2 size) : render::MeshInstance3D("BarraVida"), size_(size) {
  cast_shadow = false;
  set_fill(1.0);
}

void PlateBar::set_fill(double share) {
  // A NaN or infinite share shows as empty.
  const double f = std::isfinite(share) ? std::clamp(share, 0.0, 1.0) : 0.0;
  fill_ = f;
  // Rounding up keeps a sliver of health visible as one step; the small subtraction stops rounding
  // noise from adding one: 7.2 becomes 8, 7.0000000001 stays 7.
  const int step = int(std::ceil(f * STEPS - 1e-9));
  if (step == step_) return;
  step_ = step;
  mesh = bar_mesh(size_, step);
}

}  // namespace zerav
