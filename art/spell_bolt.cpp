/*
 * Builds the visible body of a hero's bolt from small glowing parts and turns it while the
 * projectile flies. Shooting creates the bolt under the world, fixes its shape, launches and aims
 * it, and builds the parts last; each flight step then spins the body at the rate of that shape.
 * The trail hangs on the bolt and not on the body, so neither the heavy scale nor the spin touches
 * it.
 */
#include "art/spell_bolt.hpp"

#include "art/effects.hpp"
#include "art/kit.hpp"
#include "engine/render/particles.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <cmath>

namespace zerav {

std::string_view SpellBolt::shape_for(std::string_view hero) {
  for (const Look& l : SHAPES)
    if (l.hero == hero) return l.shape;
  return "loto";
}

// The fallback equals the lotus rate, in step with the fallback of shape_for.
double SpellBolt::spin_for(std::string_view shape) {
  for (const Look& l : SHAPES)
    if (l.shape == shape) return l.spin;
  return 6.0;
}

SpellBolt::SpellBolt() : Projectile("Hechizo") {}

namespace {

void no_shadow(render::MeshInstance3D& m) {
  m.cast_shadow = false;
}

}  // namespace

void SpellBolt::build(const glm::vec3& color, bool heavy, bool sparks) {
  body_ = &make_child<Node3D>("Cuerpo");
  if (heavy) body_->set_scale(glm::vec3(HEAVY_SIZE));
  const auto glow = Kit::material(hex_of(color), 3.0);
  // The core is the colour moved 60% of the way to white: a channel of 0.5 becomes 0.8.
  const auto core = Kit::material(hex_of(color + (glm::vec3(1.0f) - color) * 0.6f), 4.0);
  Node3D& b = *body_;
  if (shape == "hoja") {
    no_shadow(Kit::part(b, Kit::box({0.34f, 0.012f, 0.12f}), glow, glm::vec3(0.0f),
                        {0.0f, glm::quarter_pi<float>(), 0.0f}));
    // Slightly longer and thicker than the blade, so the bright vein shows on both faces.
    no_shadow(Kit::part(b, Kit::box({0.36f, 0.016f, 0.02f}), core, glm::vec3(0.0f),
                        {0.0f, glm::quarter_pi<float>(), 0.0f}));
  } else if (shape == "talisman") {
    no_shadow(Kit::part(b, Kit::box({0.12f, 0.26f, 0.006f}), Kit::material("f1e2b0", 0.6)));
    no_shadow(Kit::part(b, Kit::box({0.06f, 0.16f, 0.01f}), glow));
    no_shadow(Kit::part(b, Kit::sphere(0.05, 8), core, {0.0f, 0.0f, 0.01f}));
  } else {
    no_shadow(Kit::part(b, Kit::sphere(0.11, 10), core));
    for (int i = 0; i < 5; ++i) {
      // Five petals, 72 degrees apart on a circle of radius 0.13 about the core.
      const float a = glm::radians(72.0f * float(i));
      no_shadow(Kit::part(b, Kit::sphere(0.07, 8), glow,
                          {0.13f * std::cos(a), 0.13f * std::sin(a), 0.0f}, glm::vec3(0.0f),
                          {1.0f, 0.45f, 0.45f}));
    }
  }
  if (!sparks) return;
  auto& trail = make_child<render::CPUParticles3D>("Estela");
  trail.set_amount(TRAIL_AMOUNT);
  trail.lifetime = 0.25f;
  trail.local_coords = false;  // left where they were made
  trail.spread = 180.0f;
  trail.initial_velocity_min = 0.2f;
  trail.initial_velocity_max = 0.6f;
  trail.gravity = glm::vec3(0.0f);
  trail.scale_min = 0.08f * 0.6f;
  trail.scale_max = 0.08f * 1.2f;
  trail.cast_shadow = false;
  trail.material_override = Effects::spark(glm::vec4(color, 0.8f));
  trail.set_emitting(true);
}

SpellBolt& SpellBolt::shoot(Node3D& world, const glm::vec3& from, const glm::vec3& to,
                            const glm::vec3& color, std::string_view hero, bool heavy,
                            bool sparks) {
  auto& bolt = world.make_child<SpellBolt>();
  // Set before build, which picks the parts by it.
  bolt.shape = shape_for(hero);
  bolt.launch(from, to);
  // Points this close together give no usable direction to look along.
  if (glm::distance(from, to) > 0.01f) bolt.look_at(to);
  bolt.build(color, heavy, sparks);
  return bolt;
}

void SpellBolt::flown(double delta) {
  if (!body_) return;
  const glm::vec3 r = body_->rotation();
  // Just z grows: the leaf's 18 rad/s adds 0.3 rad in a frame of 1/60 s.
  body_->set_rotation({r.x, r.y, r.z + float(spin_for(shape) * delta)});
}

}  // namespace zerav
