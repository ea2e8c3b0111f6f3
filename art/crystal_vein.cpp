/*
 * Builds a crystal vein out of rocks, shards, a light, a banner and particles, and shows whether
 * it is active, being mined and held by a clan. The setters store their state in fields and touch
 * only the nodes that exist, while ready reads those fields as it builds. Column and rune are made
 * only when EnergyShapes is installed, so their pointers may stay null for the vein's whole life.
 * While mining is on, process throws arcs from the crystals to the ground at a fixed interval.
 */
#include "art/crystal_vein.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "art/energy_shapes.hpp"
#include "art/kit.hpp"
#include "art/static_batch.hpp"
#include "engine/ui/label_3d.hpp"

#include <fmt/format.h>

namespace zerav {
namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

std::shared_ptr<render::StandardMaterial> facet(std::string_view hex, float energy) {
  render::StandardMaterial look;
  look.albedo_color = Kit::color(hex);
  look.emission_enabled = true;
  look.emission = glm::vec3(Kit::color(hex));
  look.emission_energy = energy;
  look.roughness = 0.08f;
  look.metallic = 0.35f;
  look.metallic_specular = 0.9f;
  look.rim_enabled = true;
  look.rim = 0.8f;
  look.rim_tint = 0.4f;
  return render::shared_material(look);
}

glm::vec4 lighten(glm::vec4 c, float f) {
  return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a};
}

// Sparkles and chips: square unshaded sprites launched upward.
render::CPUParticles3D& motes(Node3D& vein, std::string name, int amount, float life, float size,
                              glm::vec3 gravity, float speed_min, float speed_max, float up) {
  auto& p = vein.make_child<render::CPUParticles3D>(std::move(name));
  p.set_position({0.0f, up, 0.0f});
  p.set_amount(amount);
  p.lifetime = life;
  p.gravity = gravity;
  p.initial_velocity_min = speed_min;
  p.initial_velocity_max = speed_max;
  p.direction = {0.0f, 1.0f, 0.0f};
  p.spread = 65.0f;
  p.scale_min = 0.5f;
  p.scale_max = 1.0f;
  // Particles are simulated in the emitter's own space, so those in flight move along with the
  // vein.
  p.local_coords = true;
  p.multimesh->mesh = render::mesh_of(render::quad_surface({size, size}));
  render::StandardMaterial look;
  look.albedo_color = Kit::color("e6d6ff");
  look.emission_enabled = true;
  look.emission = glm::vec3(Kit::color(CrystalVein::CRYSTAL));
  look.emission_energy = 2.5f;
  look.state.unshaded = true;
  look.state.cull = render::CullMode::DISABLED;
  look.billboard = render::BillboardMode::PARTICLES;
  look.billboard_keep_scale = true;
  p.material_override = render::shared_material(look);
  p.cast_shadow = false;
  return p;
}

}  // namespace

CrystalVein::CrystalVein() : Node3D("Veta") {
  set_behaviour(true);
}

void CrystalVein::ready() {
  // The crystals node doubles as the mark that the build is done, so a second ready adds nothing.
  if (crystals_) return;
  // Base rocks: nine about a ring and one in the middle, welded per material.
  auto& rocks = make_child<Node3D>("Rocas");
  std::vector<render::MeshInstance3D*> parts;
  for (int i = 0; i < 9; ++i) {
    // Nine steps of 40 degrees. The index modulo 3 varies distance (1.0, 1.18, 1.36) and height
    // scale (0.32, 0.46, 0.60), so the ring looks uneven yet is the same on every run.
    const float a = TAU * static_cast<float>(i) / 9.0f;
    const float d = 1.0f + 0.18f * static_cast<float>(i % 3);
    parts.push_back(&Kit::part(rocks, Kit::rock(i % 4),
                               Kit::material(i % 2 == 0 ? "4d4658" : "5d5566"),
                               {d * std::cos(a), 0.18f, d * std::sin(a)}, {0.0f, a, 0.0f},
                               {0.5f, 0.32f + 0.14f * static_cast<float>(i % 3), 0.45f}));
  }
  parts.push_back(&Kit::part(rocks, Kit::rock(1), Kit::material("3f384c"), {0.0f, 0.25f, 0.0f}, {},
                             {1.05f, 0.55f, 1.05f}));
  StaticBatch::bake(rocks, parts);

  // Eight shards: one tall in the middle, seven leaning out about it.
  crystals_ = &make_child<Node3D>("Cristales");
  const auto glow = facet(CRYSTAL, 0.55f), core = facet("a57cf5", 0.85f);
  // The list is reused for the shards. Without the clear, the rocks already baked would go into
  // the second bake too.
  parts.clear();
  for (int i = 0; i < 8; ++i) {
    // The outer shards run from 0.8 to 1.64 high (index 4 gives 0.8, index 3 gives 1.64), so the
    // middle one at 2.2 stands above them all.
    const float h = i == 0 ? 2.2f : 0.8f + 0.28f * static_cast<float>(i % 4);
    const float w = i == 0 ? 0.3f : 0.13f + 0.04f * static_cast<float>(i % 3);
    auto& shard = crystals_->make_child<Node3D>("Fragmento");
    if (i == 0) {
      shard.set_position({0.0f, 0.55f, 0.0f});
    } else {
      // Divides by 7, not 8, because shard 0 stands in the middle: indices 1 to 7 then fill the
      // circle evenly.
      const float b = TAU * static_cast<float>(i) / 7.0f;
      shard.set_position({0.55f * std::cos(b), 0.55f, 0.55f * std::sin(b)});
      shard.set_rotation({0.5f * std::sin(b), b, -0.5f * std::cos(b)});
    }
    parts.push_back(&Kit::part(shard, Kit::cylinder(w, 0.75 * w, h, 6), i % 3 == 0 ? core : glow,
                               {0.0f, h / 2.0f, 0.0f}));
    // The tip is a cone whose base radius equals the body's top radius, raised by half its own
    // length to sit on the body. For shard 0, h = 2.2 and w = 0.3 give a length of 0.66 centred at
    // 2.53, so it spans 2.2 to 2.86.
    parts.push_back(
        &Kit::part(shard, Kit::cylinder(0.0, w, 2.2 * w, 6), core, {0.0f, h + 1.1f * w, 0.0f}));
  }
  StaticBatch::bake(*crystals_, parts);

  light_ = &make_child<render::OmniLight3D>("Luz");
  light_->color = glm::vec3(Kit::color(CRYSTAL));
  // Uses the same pair of values as set_mining, as does the column's strength below. Change them
  // together, or a vein built while mined will differ from one switched to mining later.
  light_->energy = mining_ ? 2.0f : 1.2f;
  light_->range = 7.0f;
  // Out of sight of the vein its light only costs: it fades out from 40 m.
  light_->distance_fade_enabled = true;
  // The fade begins at 40 and takes 10 more, so the light is gone at 50.
  light_->distance_fade_begin = 40.0f;
  light_->distance_fade_length = 10.0f;
  light_->set_position({0.0f, 2.2f, 0.0f});

  if (EnergyShapes* energy = EnergyShapes::installed()) {
    column_ = &energy->column(*this, {0.0f, 0.3f, 0.0f}, Kit::color(NEUTRAL), 1.25f, 11.0f,
                              mining_ ? 0.85f : 0.45f);
    rune_ = &energy->rune(*this, glm::vec3(0.0f), Kit::color(NEUTRAL), 3.1f, 0.55f);
  }
  banner_ = &make_child<ui::Label3D>("Estandarte");
  banner_->set_position({0.0f, 4.3f, 0.0f});
  banner_->font_size = 44.0f;
  banner_->outline_size = 10.0f;
  banner_->pixel_size = 0.0065f;
  banner_->no_depth_test = true;
  banner_->cast_shadow = false;
  sparkle_ = &motes(*this, "Destellos", 14, 2.4f, 0.045f, {0.0f, 0.35f, 0.0f}, 0.15f, 0.5f, 1.4f);
  sparkle_->shape = render::CPUParticles3D::Shape::SPHERE;
  sparkle_->sphere_radius = 1.3f;
  // Chips are thrown fast and fall under strong gravity, while the sparkles above drift upward. At
  // 4.5 straight up, a chip rises about 20.25 / 18 = 1.1 before it drops.
  chips_ = &motes(*this, "Esquirlas", 22, 0.7f, 0.07f, {0.0f, -9.0f, 0.0f}, 2.5f, 4.5f, 1.2f);
  chips_->set_emitting(mining_);
  set_holder(holder_, mine_);
  set_active(active_);
}

void CrystalVein::process(double delta) {
  // The arc timer stands still while mining is off and resumes with what was left.
  if (!mining_) return;
  arc_left_ -= delta;
  if (arc_left_ > 0.0) return;
  // Reset before the check for installed shapes, so when there are none the lookup repeats once
  // per interval and not every frame.
  arc_left_ = ARC_EVERY;
  EnergyShapes* energy = EnergyShapes::installed();
  if (!energy) return;
  const auto y = static_cast<float>(rng_.range(1.6, 2.8));
  const auto a = static_cast<float>(rng_.unit() * TAU);
  const auto r = static_cast<float>(rng_.range(1.4, 2.8));
  // The arc runs from a point on the vein's axis, 1.6 to 2.8 up, to one just above the ground 1.4
  // to 2.8 away in a random direction.
  energy->arc(*this, {0.0f, y, 0.0f}, glm::vec3(std::cos(a), 0.02f, std::sin(a)) * r,
              Kit::color("c6a2ff"), 0.07f, 0.22);
}

// Rocks and banner stay visible on an inactive vein. Chips and arcs are not touched either, since
// they follow the mining state alone.
void CrystalVein::set_active(bool active) {
  active_ = active;
  if (crystals_) crystals_->set_visible(active);
  if (light_) light_->set_visible(active);
  if (column_) column_->set_visible(active);
  if (rune_) rune_->set_visible(active);
  if (sparkle_) sparkle_->set_emitting(active);
}

void CrystalVein::set_mining(bool mining) {
  // Applied before the early return, so a repeated call with the same value still sets the chips'
  // emission.
  if (chips_) chips_->set_emitting(mining);
  if (mining == mining_) return;
  mining_ = mining;
  if (light_) light_->energy = mining ? 2.0f : 1.2f;
  EnergyShapes::set(column_, "strength", mining ? 0.85f : 0.45f);
}

void CrystalVein::set_holder(std::string_view clan, bool mine) {
  holder_ = std::string(clan);
  mine_ = mine;
  // An empty clan means neutral whatever `mine` says; the flag only chooses between OWN and RIVAL
  // for a held vein.
  const glm::vec4 tone = Kit::color(clan.empty() ? NEUTRAL : mine ? OWN : RIVAL);
  if (banner_) {
    banner_->set_text(clan.empty() ? std::string() : fmt::format("Dominio de {}", clan));
    banner_->modulate = lighten(tone, 0.3f);
  }
  EnergyShapes::set(rune_, "tint", tone);
}

}  // namespace zerav
