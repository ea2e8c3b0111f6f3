// CPU particles: a node that emits, moves and ages particles on the CPU from a seeded
// generator (the same seed and steps give the same particles) and draws them as instances of
// one mesh with one material (a quad with a particle billboard material, a box, a sphere).
//
// Sections: Curve and ColorRamp, CPUParticles3D.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace zerav::render {

// A value over 0..1 through points, linear between them; empty is 1 everywhere.
struct Curve {
  struct Point {
    float t;
    float value;
  };
  std::vector<Point> points;  // by t
  float sample(float t) const;
};

// Colours with alpha over 0..1, linear between stops; empty is white.
struct ColorRamp {
  struct Stop {
    float t;
    glm::vec4 color;
  };
  std::vector<Stop> stops;  // by t
  glm::vec4 sample(float t) const;
};

class CPUParticles3D : public MultiMeshInstance3D {
 public:
  enum class Shape : uint8_t { POINT, SPHERE, SPHERE_SURFACE, BOX, RING };
  struct Particle {
    glm::vec3 position{0.0f};  // world space, or the node's own space with local_coords
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float angle = 0.0f;             // radians, about the view axis (billboards) or local z
    float angular_velocity = 0.0f;  // radians per second
    float scale = 1.0f;
    float damping = 0.0f;
    float random = 0.0f;  // one draw per particle, for shaders
    bool alive = false;
  };

  CPUParticles3D();
  explicit CPUParticles3D(std::string name);

  // Emission.
  void set_amount(int amount);  // keeps the live particles that still fit
  int amount() const { return amount_; }
  void set_emitting(bool on);  // off: no new particles, live ones finish
  bool is_emitting() const { return emitting_; }
  float lifetime = 1.0f;
  float lifetime_randomness = 0.0f;  // 0..1: share a lifetime may be shortened by
  bool one_shot = false;
  float explosiveness = 0.0f;  // 0: spread over the lifetime .. 1: all at once
  float preprocess = 0.0f;     // seconds simulated at once when emission starts
  float speed_scale = 1.0f;
  bool local_coords = false;  // particles move with the node
  uint64_t seed = 0;

  Shape shape = Shape::POINT;
  float sphere_radius = 1.0f;
  glm::vec3 box_extents{1.0f};
  glm::vec3 ring_axis{0, 0, 1};
  float ring_height = 1.0f;
  float ring_radius = 1.0f;
  float ring_inner_radius = 0.0f;

  // Motion.
  glm::vec3 direction{1, 0, 0};
  float spread = 45.0f;  // degrees
  float initial_velocity_min = 0.0f, initial_velocity_max = 0.0f;
  glm::vec3 gravity{0, -9.8f, 0};
  float damping_min = 0.0f, damping_max = 0.0f;
  float angle_min = 0.0f, angle_max = 0.0f;                        // degrees
  float angular_velocity_min = 0.0f, angular_velocity_max = 0.0f;  // degrees per second
  bool align_to_velocity = false;  // the particle's y axis follows its velocity

  // Look.
  float scale_min = 1.0f, scale_max = 1.0f;
  Curve scale_curve;  // over life
  glm::vec4 color{1.0f};
  ColorRamp color_ramp;  // over life, times `color`

  // Emits once after a one-shot burst or `set_emitting(false)` when the last particle dies.
  Signal<> finished;

  // Starts over: no particles, the generator back at `seed` (taken at the next step),
  // emitting.
  void restart();
  // Moves the simulation on by `delta` seconds (process() does this every frame).
  void advance(double delta);
  void process(double delta) override;

  const std::vector<Particle>& particles() const { return particles_; }
  size_t alive_count() const;

 private:
  void spawn(Particle& p);
  glm::vec3 emission_point();
  glm::vec3 emission_direction();
  glm::vec3 local_gravity() const;
  static void step_one(Particle& p, const glm::vec3& g, float dt);
  void write_instances();

  int amount_ = 8;
  bool emitting_ = true;
  bool finished_sent_ = false;
  bool started_ = false;
  bool seeded_ = false;
  double time_ = 0.0;  // into the current emission cycle
  int cycle_ = 0;
  Pcg32 rng_;
  std::vector<Particle> particles_;
};

}  // namespace zerav::render
