/*
 * Places the lotus ponds and the domain gates in a node tree, built from Kit meshes and set on the
 * terrain's height. ponds() adds its parts straight to the given node in world coordinates,
 * scatters the pads with one seeded generator and calls lotus() for every second pad. portal()
 * gathers a gate under a root of its own, so its offsets are local, and gives the gate's materials
 * to a fader together with the box they fill.
 */
#include "art/ruins.hpp"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "art/kit.hpp"
#include "art/near_fade.hpp"
#include "art/scenery.hpp"
#include "engine/core/random.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/terrain.hpp"

namespace zerav::Ruins {
namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Moves each channel the share a of its way to white: 0.2 with a = 0.5 becomes 0.6, and a = 0
// changes nothing.
glm::vec3 lighten(glm::vec3 c, float a) {
  return c + (glm::vec3(1.0f) - c) * a;
}

// Sets eight flattened spheres in a ring around l. The yaw of -b points a petal's long x axis
// outward along its own angle, and turn rotates the whole ring.
void lotus(Node3D& world, glm::vec3 l, float turn) {
  const auto petal = Kit::material("e889b4", 0.7);
  const auto petal_mesh = Kit::sphere(0.12, 8);
  for (int j = 0; j < 8; ++j) {
    const float b = turn + TAU * static_cast<float>(j) / 8.0f;
    Kit::part(world, petal_mesh, petal,
              l + glm::vec3(0.16f * std::cos(b), 0.06f, 0.16f * std::sin(b)), {0.0f, -b, 0.7f},
              {1.5f, 0.35f, 0.75f});
  }
  Kit::part(world, Kit::sphere(0.07, 8), Kit::material("ffd27a", 2.0), l + glm::vec3(0, 0.1f, 0));
}

}  // namespace

void ponds(Node3D& world) {
  const auto water = Kit::material("1f5b70", 0.35, 0.7);
  const auto rim = Kit::material(STONE, 0.0, 0.0, true);
  const auto pad = Kit::material("2f6b4a");
  const float r = static_cast<float>(POND_RADIUS);
  // The fixed seed gives the same pads on every run. The generator runs on through all the ponds,
  // so one more or one fewer draw shifts every pad after it.
  Pcg32 rng(404);
  for (const glm::vec3& p : Domains::PONDS) {
    // Water, rim stones and pads all take their height from the ground at the centre, which keeps
    // the pond level.
    const glm::vec3 c = Terrain::on_ground(p.x, p.z);
    Kit::part(world, Kit::cylinder(r, r, 0.04, 40), water, c + glm::vec3(0.0f, 0.06f, 0.0f));
    for (int i = 0; i < 22; ++i) {
      const float a = TAU * static_cast<float>(i) / 22.0f;
      Kit::part(world, Kit::rock(i % 4), rim,
                c + glm::vec3(r * std::cos(a), 0.05f, r * std::sin(a)), {0.0f, a, 0.0f},
                {0.45f, 0.22f, 0.45f});
    }
    for (int i = 0; i < 9; ++i) {
      const auto a = static_cast<float>(rng.unit() * TAU);
      // The centre of a pad stays within 3.8 - 0.8 = 3.0, so its 0.42 radius reaches 3.42 at most,
      // inside the rim.
      const auto d = static_cast<float>(rng.range(0.3, POND_RADIUS - 0.8));
      const glm::vec3 at = c + glm::vec3(std::cos(a) * d, 0.1f, std::sin(a) * d);
      Kit::part(world, Kit::cylinder(0.42, 0.42, 0.03, 12), pad, at);
      if (i % 2 == 0)
        lotus(world, at + glm::vec3(0.0f, 0.08f, 0.0f), static_cast<float>(rng.unit() * TAU));
    }
  }
}

void portal(Node3D& world, const Domains::Portal& data) {
  auto& root = world.make_child<Node3D>("Portal");
  root.set_position(Terrain::on_ground(data.at.x, data.at.z));
  // Any destination other than 1 counts as 0, here and in the label's text below; the two tests
  // must agree.
  const std::string_view tone_hex = data.to == 1 ? "e0559a" : "5ee8c0";
  const glm::vec3 tone(Kit::color(tone_hex));
  // The arrival spot lies beside the gate: it fades whole by its alpha as the camera comes near,
  // where a dither would show its pattern over the bottom of the screen.
  const auto stone = NearFade::fading_whole(*Kit::material(STONE, 0.0, 0.0, true));
  const auto glow = NearFade::fading_whole(*Kit::material(tone_hex, 2.6));
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(root, Kit::box({0.7f, 0.4f, 0.7f}), stone, {side * 1.7f, 0.2f, 0.0f});
    Kit::part(root, Kit::cylinder(0.22, 0.3, 3.4), stone, {side * 1.7f, 2.0f, 0.0f});
    Kit::part(root, Kit::sphere(0.2, 10), glow, {side * 1.7f, 3.95f, 0.0f});
  }
  Kit::part(root, Kit::box({4.6f, 0.28f, 0.5f}), stone, {0.0f, 3.55f, 0.0f});
  // The veil: water of the tone streaming down between the posts, on a material of its own.
  auto veil_material = Scenery::water();
  veil_material->set_shader_parameter("deep", tone * 0.55f);
  veil_material->set_shader_parameter("foam", lighten(tone, 0.45f));
  // The box follows the parts: the lintel reaches 2.3 to each side, the orbs end at 3.95 + 0.2 =
  // 4.15 and the post bases are 0.35 deep each way. Resize it along with them.
  auto& fader = root.add_child(std::make_unique<NearFade::Whole>(
      std::vector<std::shared_ptr<render::StandardMaterial>>{stone, glow},
      render::Aabb::of({-2.3f, 0.0f, -0.35f}, {2.3f, 4.15f, 0.35f})));
  // The veil has a shader material, which the fader keeps in a list apart from the standard ones.
  fader.shaders.push_back(veil_material);
  auto& veil = Kit::part(root, render::mesh_of(render::quad_surface({3.0f, 3.3f})), veil_material,
                         {0.0f, 1.75f, 0.0f});
  veil.cast_shadow = false;
  auto& light = root.make_child<render::OmniLight3D>("Luz");
  light.color = tone;
  light.energy = 2.0f;
  light.range = 7.0f;
  light.set_position({0.0f, 2.0f, 0.0f});
  auto& name = root.make_child<ui::Label3D>(
      "Destino", std::string(Domains::NAMES[static_cast<size_t>(data.to == 1 ? 1 : 0)]));
  name.font_size = 48.0f;
  name.outline_size = 14.0f;
  name.modulate = glm::vec4(lighten(tone, 0.5f), 1.0f);
  name.set_position({0.0f, 4.6f, 0.0f});
}

}  // namespace zerav::Ruins
