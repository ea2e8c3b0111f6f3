/*
 * Fills in the sky material, environment, sun and fill light for one of four domains, keeping no
 * state beyond one shared gradient. The setup functions write a night-time start; set_domain then
 * overwrites colours, energies, fog and sky values, and apply_quality overwrites shadow,
 * occlusion, fog-switch and glow-level values. Those two touch different fields, so either can run
 * again without the other, but both must come after setup, which would undo them.
 */
#include "art/domain_light.hpp"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <array>

#include "art/kit.hpp"
#include "art/nature.hpp"
#include "shared/domains.hpp"

namespace zerav::DomainLight {
namespace {

glm::vec3 hex(std::string_view h) {
  return glm::vec3(Kit::color(h));
}

// Colours are kept as six hex digits and parsed each time a domain is chosen. The table rows fill
// these fields by position, so their order matters.
struct Look {
  std::string_view sun, fill, ambient, fog, haze;
};
// Golden hour, ruins, cistern room, sanctum room.
constexpr std::array<Look, 4> LOOKS = {{
    {"ffbe7a", "7f8fd8", "7a7896", "c9906a", "f0c49a"},
    {"ffc3a0", "9a7adf", "8a5f96", "5a3560", "d29ab8"},
    {"a8e8ff", "5fd0c0", "4f8fa0", "1d5a66", "86c8cf"},
    {"ffb08a", "d0605a", "8a5a6a", "4a2430", "c99a8a"},
}};

}  // namespace

std::shared_ptr<render::ShaderMaterial> sky_material() {
  auto m =
      std::make_shared<render::ShaderMaterial>(render::Shader::load("assets/shaders/art/sky.glsl"));
  m->set_shader_parameter("clouds", Nature::noise_texture(0.008));
  m->set_shader_parameter("dusk", 0.0f);
  return m;
}

// Fog density and height, saturation and ambient energy match what set_domain gives the domains
// other than the valley, so change both places together. The sky is held by shared pointer, so
// parameters set later on the same material reach this background.
render::Environment environment(std::shared_ptr<render::ShaderMaterial> sky) {
  render::Environment e;
  e.background = render::BackgroundMode::SKY;
  e.sky_material = std::move(sky);
  e.ambient_color = hex("5468a6");
  e.ambient_energy = 0.85f;
  e.reflections_from_sky = true;
  e.tonemap = render::Tonemap::ACES;
  e.exposure = 1.0f;
  e.white = 6.0f;
  e.adjustments_enabled = true;
  e.contrast = 1.1f;
  e.saturation = 1.14f;
  e.ssao_enabled = true;
  e.ssao_radius = 1.4f;
  e.ssao_intensity = 2.6f;
  // Screen-space indirect light (radius 4, intensity 0.8) is always switched off by the quality
  // step, so the renderer has none to offer.
  e.volumetric_fog_enabled = true;
  e.volumetric_fog_density = 0.006f;
  e.volumetric_fog_albedo = hex("8fb0d8");
  e.volumetric_fog_length = 70.0f;
  e.glow_enabled = true;
  e.glow_intensity = 0.8f;
  e.glow_bloom = 0.04f;
  e.glow_hdr_threshold = 1.0f;
  e.glow_hdr_luminance_cap = 4.0f;
  e.glow_blend = render::GlowBlend::SCREEN;
  e.fog_enabled = true;
  e.fog_color = hex("274666");
  e.fog_density = 0.0055f;
  e.fog_aerial_perspective = 0.4f;
  e.fog_sun_scatter = 0.08f;
  e.fog_height = -0.5f;
  e.fog_height_density = 0.12f;
  e.fog_sky_affect = 0.05f;
  return e;
}

void setup_sun(render::DirectionalLight3D& sun) {
  sun.set_rotation(glm::radians(NIGHT_SUN));
  sun.color = hex("b6ccff");
  sun.energy = 1.05f;
  sun.angular_size = 0.6f;
  sun.shadow_enabled = true;
  sun.shadow_max_distance = 70.0f;
  sun.shadow_splits = 4;
  sun.shadow_blend_splits = true;
  sun.shadow_blur = 0.8f;
  sun.shadow_normal_bias = 1.2f;
  sun.shadow_bias = 0.8f;
}

void setup_fill(render::DirectionalLight3D& fill) {
  fill.set_rotation(glm::radians(FILL_ROTATION));
  fill.color = hex("e0956a");
  fill.energy = 0.22f;
  fill.specular = 0.2f;
  fill.shadow_enabled = false;
}

// The stops lean blue in the dark and warm in the light: at 0.35 blue is 0.36 against red 0.33, at
// 1.0 it is 0.9 against red 1.0.
const render::Gradient& golden_grade() {
  static const render::Gradient g{{{0.0f, {0.01f, 0.02f, 0.05f}},
                                   {0.35f, {0.33f, 0.31f, 0.36f}},
                                   {0.7f, {0.74f, 0.68f, 0.62f}},
                                   {1.0f, {1.0f, 0.97f, 0.9f}}}};
  return g;
}

glm::vec3 toward(const render::DirectionalLight3D& light) {
  return -light.direction();
}

void set_domain(int index, render::Environment& env, render::DirectionalLight3D& sun,
                render::DirectionalLight3D& fill, render::ShaderMaterial& sky) {
  // An index out of range lands on the nearest domain: -1 gives the valley, 9 gives the last row
  // of LOOKS.
  const int d = std::clamp(index, 0, 3);
  const bool golden = d == 0;
  sky.set_shader_parameter("dusk", golden ? 1.0f : 0.0f);
  sun.set_rotation(glm::radians(golden ? GOLDEN_SUN : NIGHT_SUN));
  sun.energy = golden ? 1.35f : 1.05f;
  fill.energy = golden ? 0.32f : 0.22f;
  // The empty gradient clears the golden grade, which would otherwise stay on after leaving the
  // valley.
  env.color_grade = golden ? golden_grade() : render::Gradient{};
  env.fog_density = golden ? 0.0026f : 0.0055f;
  env.fog_height = golden ? -1.5f : -0.5f;
  env.fog_height_density = golden ? 0.05f : 0.12f;
  env.volumetric_fog_density = golden ? 0.003f : 0.006f;
  env.saturation = golden ? 1.22f : 1.14f;
  // Written for every domain, so that leaving the valley undoes the 0.42 set further down.
  env.ambient_energy = 0.85f;

  const Look& l = LOOKS[static_cast<size_t>(d)];
  sun.color = hex(l.sun);
  fill.color = hex(l.fill);
  env.ambient_color = hex(l.ambient);
  env.fog_color = hex(l.fog);
  env.volumetric_fog_albedo = hex(l.haze);
  if (golden) {
    env.ambient_energy = 0.42f;
    // Read after the sun has been rotated above; taken earlier, it would be the previous domain's
    // direction.
    sky.set_shader_parameter("sun_direction", toward(sun));
  }
}

const Graphics::WorldQuality& quality_for(std::string_view profile, bool high_quality) {
  if (profile.empty()) {
    return Graphics::world_quality(high_quality ? Graphics::HIGH : Graphics::BALANCED);
  }
  return Graphics::world_quality(profile);
}

// Occlusion, volumetric fog and wide glow follow the flag, while shadows follow the profile's
// numbers.
void apply_quality(const Graphics::WorldQuality& quality, bool high_quality,
                   render::Environment& env, render::DirectionalLight3D& sun) {
  env.ssao_enabled = high_quality;
  env.volumetric_fog_enabled = high_quality;
  // Only 4 and 2 pass through; any other count, such as 3 or 0, becomes 1.
  sun.shadow_splits = quality.shadow_splits == 4 ? 4 : quality.shadow_splits == 2 ? 2 : 1;
  sun.shadow_max_distance = static_cast<float>(quality.shadow_distance);
  sun.shadow_enabled = quality.shadows;
  // Levels 0 to 3 are left alone. High detail sets level 4 to 1 and those above it to 0; otherwise
  // they all go to 0.
  for (size_t i = GLOW_WIDE_LEVEL; i < env.glow_levels.size(); ++i) {
    env.glow_levels[i] = high_quality && i == GLOW_WIDE_LEVEL ? 1.0f : 0.0f;
  }
}

}  // namespace zerav::DomainLight
