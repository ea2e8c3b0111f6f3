/*
 * Shows one strike as a short-lived node: four one-shot particle bursts and a flash of light.
 * spawn places the node under its parent and builds its children, then step ages it, fades the
 * light and finally queues the node for removal, so the caller has nothing to clean up.
 */
#include "art/mine_impact.hpp"

#include "art/kit.hpp"
#include "engine/render/effect_emitter.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/texture.hpp"

#include <algorithm>

namespace zerav {

namespace {

std::shared_ptr<render::StandardMaterial> glowing(std::string_view hex, float energy) {
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = Kit::color(hex);
  m->emission_enabled = true;
  m->emission = glm::vec3(Kit::color(hex));
  m->emission_energy = energy;
  return m;
}

// One material serves the dust of each impact. Vertex colour feeds the albedo, which lets the
// colour ramp set in build fade the puffs, and depth writing is off so that overlapping puffs do
// not cut holes in one another.
std::shared_ptr<render::StandardMaterial> dust_material() {
  static const auto m = [] {
    auto d = std::make_shared<render::StandardMaterial>();
    d->albedo_texture = render::soft_dot_texture();
    d->vertex_color_use_as_albedo = true;
    d->state.unshaded = true;
    d->state.blend = render::BlendMode::ALPHA;
    d->state.cull = render::CullMode::DISABLED;
    d->state.depth_write = false;
    d->billboard = render::BillboardMode::PARTICLES;
    d->billboard_keep_scale = true;
    return d;
  }();
  return m;
}

// Holds what the four bursts have in common; full explosiveness releases the particles together
// instead of spreading them over the lifetime. The emitter belongs to root, and build adjusts it
// through the returned reference.
render::CPUParticles3D& burst(Node3D& root, const char* name, render::Surface shape,
                              std::shared_ptr<render::Material> mat, int count, float life,
                              float slow, float fast, glm::vec3 gravity) {
  auto& p = root.make_child<render::CPUParticles3D>(name);
  p.multimesh->mesh = render::mesh_of(std::move(shape));
  p.material_override = std::move(mat);
  p.set_amount(count);
  p.lifetime = life;
  p.one_shot = true;
  p.explosiveness = 1.0f;
  p.direction = {0.0f, 1.0f, 0.0f};
  p.spread = 70.0f;
  p.initial_velocity_min = slow;
  p.initial_velocity_max = fast;
  p.gravity = gravity;
  p.cast_shadow = false;
  p.restart();
  return p;
}

}  // namespace

MineImpact::MineImpact() : Node3D("Impacto") {}

// Takes a world position when the parent is in the tree; otherwise `at` is used as a local one.
// Returns null without a parent. The parent owns the node, so the pointer must not be kept past
// its LIFE.
MineImpact* MineImpact::spawn(Node3D* parent, const glm::vec3& at) {
  if (!parent) return nullptr;
  auto& m = parent->make_child<MineImpact>();
  m.set_position(parent->is_inside_tree() ? parent->to_local(at) : at);
  m.build();
  return &m;
}

void MineImpact::build() {
  auto& sparks = burst(*this, "Chispas", render::box_surface({0.007f, 0.075f, 0.007f}),
                       glowing("ff8a1f", 2.2f), 26, 0.35f, 2.5f, 6.0f, {0.0f, -12.0f, 0.0f});
  sparks.align_to_velocity = true;
  auto& chips = burst(*this, "Lascas", render::sphere_surface(0.028f, 5, 2, 0.042f),
                      Kit::material("6f6a78"), 14, 0.9f, 1.4f, 3.4f, {0.0f, -9.8f, 0.0f});
  chips.scale_min = 0.4f;
  chips.scale_max = 1.5f;
  chips.angle_max = 360.0f;
  burst(*this, "Esquirlas", render::box_surface({0.025f, 0.06f, 0.02f}), glowing("b790ff", 2.5f), 8,
        0.7f, 1.6f, 3.0f, {0.0f, -9.8f, 0.0f});
  // Gravity points gently upwards here, so the dust drifts up while its alpha falls from 0.45 to
  // 0.
  auto& dust = burst(*this, "Polvo", render::quad_surface({0.28f, 0.28f}), dust_material(), 10,
                     0.8f, 0.25f, 0.8f, {0.0f, 0.35f, 0.0f});
  dust.scale_min = 0.7f;
  dust.scale_max = 1.6f;
  dust.color_ramp.stops = {{0.0f, {0.62f, 0.57f, 0.52f, 0.45f}},
                           {1.0f, {0.62f, 0.57f, 0.52f, 0.0f}}};
  auto& light = make_child<render::OmniLight3D>("Luz");
  light.color = glm::vec3(Kit::color("ffc97a"));
  light.range = 2.5f;
  light.energy = LIGHT_ENERGY;
  light_ = &light;
}

void MineImpact::step(double delta) {
  age_ += delta;
  // Fades in a straight line: half of FLASH leaves half the energy, and the max holds it at zero
  // afterwards.
  if (light_) light_->energy = LIGHT_ENERGY * float(std::max(0.0, 1.0 - age_ / FLASH));
  if (age_ >= LIFE) queue_free();
}

}  // namespace zerav
