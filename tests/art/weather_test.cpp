// Weather particles: the region check at the first call and then about every half second, the
// emitter of a region built once and restarted on return, none in rooms, and each emitter's
// motion, spin and colour over life from its preset.
#include "art/weather.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/domains.hpp"
#include "shared/weather.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;

namespace {

// Scans a 10 m grid that covers the four domains and returns the first point in the region. A
// region missing from the grid gives NaN, which callers must test for, since NaN would spoil later
// position checks.
glm::vec3 point_in(std::string_view region) {
  for (float x = -150.0f; x <= 1350.0f; x += 10.0f)
    for (float z = -150.0f; z <= 150.0f; z += 10.0f)
      if (Weather::at({x, 0.0f, z}) == region) return {x, 0.0f, z};
  return glm::vec3(NAN);
}

TEST(WeatherParticles, EachRegionsEmitterIsBuiltOnceAndOnlyOneEmits) {
  SceneTree tree;
  auto& w = tree.root().make_child<WeatherParticles>();
  const glm::vec3 refuge = point_in("refugio_de_paz");
  ASSERT_TRUE(std::isfinite(refuge.x));
  w.follow(refuge, 1.0 / 60.0);
  EXPECT_EQ(w.current(), "refugio_de_paz") << "the first call checks at once";
  render::CPUParticles3D* petals = w.emitter("refugio_de_paz");
  ASSERT_NE(petals, nullptr);
  EXPECT_TRUE(petals->is_emitting());
  EXPECT_EQ(petals->global_position().y, refuge.y + 5.5f);
  // A room domain: the emitter stops, none starts; the check comes within half a second.
  const glm::vec3 room = Domains::CENTERS[2];
  ASSERT_EQ(Weather::at(room), "");
  int ticks = 0;
  // The cap of 60 ticks ends the loop even if the region never changes.
  while (w.current() != "" && ticks < 60) {
    w.follow(room, 1.0 / 60.0);
    ++ticks;
  }
  // Half a second is 30 ticks at 60 per second; one more allows for rounding in the summed time.
  EXPECT_LE(ticks, 31);
  EXPECT_FALSE(petals->is_emitting());
  // 40 ticks are about 0.67 s, enough to contain at least one region check wherever the timer
  // stands.
  for (int i = 0; i < 40; ++i) w.follow(refuge, 1.0 / 60.0);
  EXPECT_EQ(w.emitter("refugio_de_paz"), petals) << "the same emitter, restarted";
  EXPECT_TRUE(petals->is_emitting());
  // Switching directly takes effect without waiting for the timer. A name with no preset stops the
  // running emitter and builds none.
  w.switch_to("sin_clima");
  EXPECT_FALSE(petals->is_emitting());
  EXPECT_EQ(w.emitter("sin_clima"), nullptr);
}

TEST(WeatherParticles, EmittersTakeTheirMotionSpinAndColourFromThePreset) {
  struct Case {
    std::string_view region;
    float speed_min, speed_max;
    bool spins;
  };
  // The two falling kinds share one spread of speeds, since 0.975 / 0.45 and 1.43 / 0.66 are both
  // about 2.17. Mist and motes use the same fixed range, and only the petals spin.
  const Case cases[] = {
      {"refugio_de_paz", 0.45f, 0.975f, true},           // petals, 0.17 x 0.11
      {"bosque_bambu_bruma", 0.15f, 0.55f, false},       // mist banks drift sideways
      {"cumbre_soberano_cristal", 0.66f, 1.43f, false},  // snow
      {"sendero_cristal_zerav", 0.15f, 0.55f, false},    // rising motes
  };
  for (const Case& c : cases) {
    // A fresh object for each case keeps emitters from an earlier region out of the checks.
    WeatherParticles w;
    w.switch_to(c.region);
    render::CPUParticles3D* e = w.emitter(c.region);
    ASSERT_NE(e, nullptr) << c.region;
    const Weather::Preset& p = *Weather::preset(c.region);
    EXPECT_NEAR(e->initial_velocity_min, c.speed_min, 1e-5f) << c.region;
    EXPECT_NEAR(e->initial_velocity_max, c.speed_max, 1e-5f) << c.region;
    EXPECT_EQ(e->angular_velocity_max != 0.0f, c.spins) << c.region;
    EXPECT_EQ(e->amount(), p.amount);
    // Particles live in world space, so those already in the air do not slide along when the
    // emitter follows its target.
    EXPECT_FALSE(e->local_coords);
    // Without gravity a particle keeps its starting speed, so the preset alone sets how fast it
    // falls or rises.
    EXPECT_EQ(e->gravity, glm::vec3(0.0f));
    EXPECT_EQ(e->box_extents, glm::vec3(13.0f, 0.8f, 13.0f));
    // The sign of fall picks the direction: positive goes down, negative goes up, and zero drifts
    // sideways with a wider spread.
    if (p.fall == 0.0) {
      EXPECT_EQ(e->direction, glm::vec3(1.0f, 0.0f, 0.4f));
      EXPECT_EQ(e->spread, 40.0f);
    } else {
      EXPECT_EQ(e->direction.y, p.fall > 0.0 ? -1.0f : 1.0f);
      EXPECT_EQ(e->spread, 25.0f);
    }
    // Alpha is zero at birth and at death, so particles fade in and out instead of popping;
    // halfway through they show the preset's full colour.
    EXPECT_EQ(e->color_ramp.sample(0.0f).a, 0.0f);
    EXPECT_LT(glm::distance(e->color_ramp.sample(0.5f), p.color), 1e-5f);
    EXPECT_EQ(e->color_ramp.sample(1.0f).a, 0.0f);
    const auto* look = dynamic_cast<const render::StandardMaterial*>(e->material_override.get());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->state.blend, p.glow ? render::BlendMode::ADD : render::BlendMode::ALPHA);
  }
  const render::Image& dot = WeatherParticles::dot()->image;
  EXPECT_EQ(dot.width, 32);
  // The sprite is nearly opaque in the middle and fully clear at the corner, so its square outline
  // does not show.
  EXPECT_GT(dot.at(16, 16).a, 230);
  EXPECT_EQ(dot.at(0, 0).a, 0);
}

}  // namespace
