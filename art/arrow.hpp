// Projectiles of ranged heroes: a node that flies from its start to its goal on a shallow arc
// at a fixed speed, facing where it goes, and frees itself on arrival; and the glowing arrow of
// bow heroes built on it. The flight rule here is the one every ranged hit is timed by.
#pragma once

#include "engine/core/node3d.hpp"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>

namespace zerav {

class Projectile : public Node3D {
 public:
  static constexpr double SPEED = 38.0;       // m/s
  static constexpr double ARC = 0.035;        // arc height per metre of distance
  static constexpr double MIN_FLIGHT = 0.08;  // s

  // max(distance / SPEED, MIN_FLIGHT).
  static double flight(const glm::vec3& from, const glm::vec3& to);
  // Where a flight from `from` to `to` stands at share t (0..1): the straight point raised by
  // sin(pi t) x distance x ARC.
  static glm::vec3 point_at(const glm::vec3& from, const glm::vec3& to, double t);

  explicit Projectile(std::string name);
  // Starts the flight (world coordinates) from the node's place at `from`.
  void launch(const glm::vec3& from, const glm::vec3& to);

  glm::vec3 start() const { return start_; }
  glm::vec3 goal() const { return goal_; }
  double time() const { return time_; }
  double flight_time() const { return flight_time_; }

  // One frame of flight; process() calls it.
  void advance(double delta);

 protected:
  void process(double delta) override { advance(delta); }
  // After each step of flight (not on the frame that ends it).
  virtual void flown(double) {}

 private:
  glm::vec3 start_{0.0f}, goal_{0.0f};
  double time_ = 0.0;
  double flight_time_ = MIN_FLIGHT;
  bool done_ = false;
};

namespace Arrow {

inline constexpr float HEAVY_SIZE = 1.7f;
inline constexpr std::string_view SHAFT_TONE = "e8dcc0";
inline constexpr double GLOW = 2.4;

// An arrow under `world` flying from `from` to `to` (world points) in the colour.
Projectile& shoot(Node3D& world, const glm::vec3& from, const glm::vec3& to, const glm::vec3& color,
                  bool heavy = false);

}  // namespace Arrow

// Six hex digits of a colour (0..1 per channel), for the shared materials of the mesh kit.
std::string hex_of(const glm::vec3& color);

}  // namespace zerav
