/*
 * Sizes a cast from its kind and the current effect detail, then plays it in two moments. play()
 * fires the launch effects at once and hands the landing to a timer on the world.
 */
#include "art/cast_fx.hpp"

#include "art/effects.hpp"
#include "art/energy_shapes.hpp"
#include "art/skill_fx.hpp"
#include "art/spell_bolt.hpp"

namespace zerav::CastFx {

float impact_radius(std::string_view kind) {
  if (kind == "attack") return 0.8f;
  if (kind == "bolt") return 2.1f;
  return 1.5f;
}

double flight(const glm::vec3& from, const glm::vec3& to) {
  return Projectile::flight(from, to);
}

int launch_sparks(int detail) {
  return detail > 0 ? LAUNCH_SPARKS : LAUNCH_SPARKS / 2;
}

int hit_sparks(bool heavy, int detail) {
  // Integer arithmetic: a heavy hit at detail 2 gives 16 * 3 / 3 = 16 sparks, a light one at
  // detail 0 gives 8 / 3 = 2.
  return (heavy ? HIT_SPARKS : HIT_SPARKS / 2) * (detail + 1) / 3;
}

namespace {

glm::vec3 lightened(const glm::vec3& c, float by) {
  // Moves each channel towards white by the share `by`.
  return c + (glm::vec3(1.0f) - c) * by;
}

}  // namespace

void play(Node3D& world, const glm::vec3& from, const glm::vec3& goal, const glm::vec3& color,
          std::string_view kind, std::string_view hero) {
  const bool heavy = kind != "attack";
  const int detail = SkillFx::detail();
  Effects::sparks(world, from, glm::vec4(color, 1.0f), launch_sparks(detail));
  Effects::burst(world, from, glm::vec4(lightened(color, 0.3f), 1.0f), heavy ? 0.5f : 0.3f);
  SpellBolt::shoot(world, from, goal, color, hero, heavy, detail > 0);
  const float radius = impact_radius(kind);
  const int sparks = hit_sparks(heavy, detail);
  // Goal and colour are captured by value, as the references may no longer be valid when the timer
  // fires.
  Node3D* w = &world;
  // Bound to the world's life: nothing lands once it is gone.
  world.later(flight(from, goal), [w, goal, color, radius, sparks] {
    if (EnergyShapes* shapes = EnergyShapes::installed())
      shapes->explosion(*w, w->to_local(goal), glm::vec4(color, 1.0f), radius);
    Effects::sparks(*w, goal, glm::vec4(lightened(color, 0.2f), 1.0f), sparks);
  });
}

}  // namespace zerav::CastFx
