/*
 * Flies projectiles along a shallow arc and builds the glowing arrow on top of that flight.
 * launch() stores the end points and the flight time; advance() then turns elapsed time into a
 * share of the flight, places the node there and frees it on arrival. shoot() puts a projectile in
 * the world, launches it and hangs three meshes on it.
 */
#include "art/arrow.hpp"

#include "art/kit.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

std::string hex_of(const glm::vec3& color) {
  // Clamping first keeps a channel within two hex digits; 0.5 scales to 127.5 and rounds to 128,
  // written 80.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return fmt::format("{:02x}{:02x}{:02x}", byte(color.r), byte(color.g), byte(color.b));
}

double Projectile::flight(const glm::vec3& from, const glm::vec3& to) {
  // The floor also keeps advance() from dividing by zero when both points coincide.
  return std::max(double(glm::distance(from, to)) / SPEED, MIN_FLIGHT);
}

glm::vec3 Projectile::point_at(const glm::vec3& from, const glm::vec3& to, double t) {
  // The sine is zero at both ends, so the arc meets both points; a 20 m shot rises 0.7 m halfway.
  const float lift = float(std::sin(glm::pi<double>() * t) * glm::distance(from, to) * ARC);
  return from + (to - from) * float(t) + glm::vec3(0.0f, lift, 0.0f);
}

Projectile::Projectile(std::string name) : Node3D(std::move(name)) {
  set_behaviour(true);
}

void Projectile::launch(const glm::vec3& from, const glm::vec3& to) {
  start_ = from;
  goal_ = to;
  time_ = 0.0;
  flight_time_ = flight(from, to);
  set_global_position(from);
}

void Projectile::advance(double delta) {
  if (done_) return;
  time_ += delta;
  const double t = std::min(time_ / flight_time_, 1.0);
  const glm::vec3 next = point_at(start_, goal_, t);
  const glm::vec3 here = global_position();
  // A shorter step gives no dependable direction, so the node keeps its last facing.
  if (glm::distance(next, here) > 0.01f) {
    const glm::vec3 dir = glm::normalize(next - here);
    // Straight up or down: any up will do that is not along the flight.
    const glm::vec3 up = std::abs(dir.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Turned before it is moved: once standing on `next`, it would have nothing to look at.
    look_at(next, up);
  }
  set_global_position(next);
  if (t >= 1.0) {
    done_ = true;
    queue_free();
    return;
  }
  flown(delta);
}

namespace Arrow {

Projectile& shoot(Node3D& world, const glm::vec3& from, const glm::vec3& to, const glm::vec3& color,
                  bool heavy) {
  auto& arrow = world.make_child<Projectile>("Flecha");
  arrow.launch(from, to);
  if (glm::distance(from, to) > 0.01f) arrow.look_at(to);
  const float size = heavy ? HEAVY_SIZE : 1.0f;
  const auto shaft = Kit::material(SHAFT_TONE);
  const auto glow = Kit::material(hex_of(color), GLOW);
  const float forward = -glm::half_pi<float>();  // a cylinder's +y turned onto the front (-z)
  auto cast_none = [](render::MeshInstance3D& m) { m.cast_shadow = false; };
  cast_none(Kit::part(arrow, Kit::cylinder(0.014, 0.014, 0.7, 6), shaft, glm::vec3(0.0f),
                      {forward, 0.0f, 0.0f}, glm::vec3(size)));
  cast_none(Kit::part(arrow, Kit::cylinder(0.0, 0.045, 0.14, 6), glow, {0.0f, 0.0f, -0.4f * size},
                      {forward, 0.0f, 0.0f}, glm::vec3(size)));
  // Turned the opposite way, so this cone narrows backwards as a trail.
  cast_none(Kit::part(arrow, Kit::cylinder(0.0, 0.035, 1.3, 6), glow, {0.0f, 0.0f, 0.75f * size},
                      {-forward, 0.0f, 0.0f}, glm::vec3(size)));
  return arrow;
}

}  // namespace Arrow

}  // namespace zerav
