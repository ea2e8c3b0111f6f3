#include "art/crystal_vein.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "art/kit.hpp"
#include "art/static_batch.hpp"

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

}  // namespace

CrystalVein::CrystalVein() : Node3D("Veta") {
  set_behaviour(true);
}

void CrystalVein::ready() {
  if (crystals_) return;
  // Base rocks: nine about a ring and one in the middle, welded per material.
  auto& rocks = make_child<Node3D>("Rocas");
  std::vector<render::MeshInstance3D*> parts;
  for (int i = 0; i < 9; ++i) {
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
  parts.clear();
  for (int i = 0; i < 8; ++i) {
    const float h = i == 0 ? 2.2f : 0.8f + 0.28f * static_cast<float>(i % 4);
    const float w = i == 0 ? 0.3f : 0.13f + 0.04f * static_cast<float>(i % 3);
    auto& shard = crystals_->make_child<Node3D>("Fragmento");
    if (i == 0) {
      shard.set_position({0.0f, 0.55f, 0.0f});
    } else {
      const float b = TAU * static_cast<float>(i) / 7.0f;
      shard.set_position({0.55f * std::cos(b), 0.55f, 0.55f * std::sin(b)});
      shard.set_rotation({0.5f * std::sin(b), b, -0.5f * std::cos(b)});
    }
    parts.push_back(&Kit::part(shard, Kit::cylinder(w, 0.75 * w, h, 6), i % 3 == 0 ? core : glow,
                               {0.0f, h / 2.0f, 0.0f}));
    parts.push_back(
        &Kit::part(shard, Kit::cylinder(0.0, w, 2.2 * w, 6), core, {0.0f, h + 1.1f * w, 0.0f}));
  }
  StaticBatch::bake(*crystals_, parts);

  light_ = &make_child<render::OmniLight3D>("Luz");
  light_->color = glm::vec3(Kit::color(CRYSTAL));
  light_->energy = mining_ ? 2.0f : 1.2f;
  light_->range = 7.0f;
  // Out of sight of the vein its light only costs: it fades out from 40 m.
  light_->distance_fade_enabled = true;
  light_->distance_fade_begin = 40.0f;
  light_->distance_fade_length = 10.0f;
  light_->set_position({0.0f, 2.2f, 0.0f});
  set_active(active_);
}

void CrystalVein::set_active(bool active) {
  active_ = active;
  if (crystals_) crystals_->set_visible(active);
  if (light_) light_->set_visible(active);
}

void CrystalVein::set_mining(bool mining) {
  if (mining == mining_) return;
  mining_ = mining;
  if (light_) light_->energy = mining ? 2.0f : 1.2f;
}

void CrystalVein::set_holder(std::string_view clan, bool mine) {
  (void)mine;
  holder_ = std::string(clan);
}

}  // namespace zerav
