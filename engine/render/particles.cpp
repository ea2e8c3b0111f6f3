/*
 * Runs a fixed array of particle slots through birth, motion and death, and turns the live ones
 * into mesh instances. process() calls advance() and then write_instances(). advance() moves the
 * live particles first and then spawns into the slots that fall due in the step, so a newborn is
 * not moved twice. spawn() takes all its randomness from one generator, so the number and order of
 * draws decide what a seed produces. The emission clock, the cycle counter and the flags are
 * shared by advance(), restart() and set_emitting().
 */
#include "engine/render/particles.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::render {

// ---- Curve and ColorRamp -------------------------------------------------------------------

float Curve::sample(float t) const {
  // The search needs points sorted by t. Outside their range the end values hold. With points (0,
  // 0), (0.5, 1) and (1, 0), t = 0.25 gives k = 0.5 and the value 0.5. Two points at one t make a
  // jump: that t takes the earlier value, anything above starts from the later.
  if (points.empty()) return 1.0f;
  if (t <= points.front().t) return points.front().value;
  for (size_t i = 1; i < points.size(); ++i) {
    if (t <= points[i].t) {
      const float span = points[i].t - points[i - 1].t;
      const float k = span > 0.0f ? (t - points[i - 1].t) / span : 1.0f;
      return points[i - 1].value + (points[i].value - points[i - 1].value) * k;
    }
  }
  return points.back().value;
}

glm::vec4 ColorRamp::sample(float t) const {
  // Same search as Curve::sample(), also over stops sorted by t. Alpha is blended along with the
  // colour.
  if (stops.empty()) return glm::vec4(1.0f);
  if (t <= stops.front().t) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].t) {
      const float span = stops[i].t - stops[i - 1].t;
      const float k = span > 0.0f ? (t - stops[i - 1].t) / span : 1.0f;
      return glm::mix(stops[i - 1].color, stops[i].color, k);
    }
  }
  return stops.back().color;
}

// ---- CPUParticles3D ------------------------------------------------------------------------

namespace {

constexpr int MAX_AMOUNT = 100000;  // a typo in an effect file must not eat the memory

// A right-handed, unit-length basis whose y column points along the given vector. A vector with
// almost no length has no direction, so it gets the identity, which also covers a particle
// standing still.
glm::mat4 basis_along(glm::vec3 y_axis) {
  const float len = glm::length(y_axis);
  if (len < 1e-6f) return glm::mat4(1.0f);
  const glm::vec3 y = y_axis / len;
  // The helper must not be parallel to y, or the cross product would vanish. Below 0.9 in z the z
  // axis is far enough away, and above it the x axis is.
  const glm::vec3 helper = std::abs(y.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
  const glm::vec3 x = glm::normalize(glm::cross(y, helper));
  const glm::vec3 z = glm::cross(x, y);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x, 0);
  m[1] = glm::vec4(y, 0);
  m[2] = glm::vec4(z, 0);
  return m;
}

}  // namespace

CPUParticles3D::CPUParticles3D() : CPUParticles3D("CPUParticles3D") {}

CPUParticles3D::CPUParticles3D(std::string name) : MultiMeshInstance3D(std::move(name)) {
  // Each node has a MultiMesh of its own, because write_instances() replaces the whole instance
  // list. Colours and custom data are switched on since that method always fills both.
  multimesh = std::make_shared<MultiMesh>();
  multimesh->use_colors = true;
  multimesh->use_custom_data = true;
  multimesh->mesh = mesh_of(quad_surface());
  cast_shadow = false;
  restart();
}

void CPUParticles3D::set_amount(int amount) {
  amount_ = std::clamp(amount, 1, MAX_AMOUNT);
  // Slots are kept from the front, so shrinking drops live particles at the end. Added slots start
  // dead and wait for their due time.
  particles_.resize(static_cast<size_t>(amount_));
}

void CPUParticles3D::set_emitting(bool on) {
  if (on && !emitting_) {
    // Switching on again starts a new round of emission.
    time_ = 0.0;
    cycle_ = 0;
    finished_sent_ = false;
    started_ = false;
  }
  emitting_ = on;
}

void CPUParticles3D::restart() {
  // Only the flag is cleared here. The generator is seeded in the next advance(), so a seed set
  // after restart() still counts.
  seeded_ = false;
  particles_.assign(static_cast<size_t>(amount_), Particle{});
  time_ = 0.0;
  cycle_ = 0;
  emitting_ = true;
  finished_sent_ = false;
  started_ = false;
}

size_t CPUParticles3D::alive_count() const {
  return static_cast<size_t>(std::count_if(particles_.begin(), particles_.end(),
                                           [](const Particle& p) { return p.alive; }));
}

glm::vec3 CPUParticles3D::emission_point() {
  auto u = [&] { return static_cast<float>(rng_.unit()); };
  switch (shape) {
    case Shape::POINT:
      return glm::vec3(0.0f);
    case Shape::SPHERE:
    case Shape::SPHERE_SURFACE: {
      // An even z and an even angle spread points evenly over a sphere's surface. The cube root
      // then evens out the volume: a draw of 0.125 gives k = 0.5, so an eighth of the points lie
      // within half the radius, which holds an eighth of the volume.
      const float z = u() * 2.0f - 1.0f;
      const float a = u() * glm::two_pi<float>();
      const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
      const glm::vec3 d(r * std::cos(a), r * std::sin(a), z);
      const float k = shape == Shape::SPHERE ? std::cbrt(u()) : 1.0f;
      return d * sphere_radius * k;
    }
    case Shape::BOX:
      // The extents are half sizes: an extent of 1 reaches from -1 to 1.
      return glm::vec3(u() * 2.0f - 1.0f, u() * 2.0f - 1.0f, u() * 2.0f - 1.0f) * box_extents;
    case Shape::RING: {
      const float a = u() * glm::two_pi<float>();
      const float inner = std::clamp(ring_inner_radius, 0.0f, ring_radius);
      // Even over the ring's area: the radius follows the square root.
      const float r2 = inner * inner + u() * (ring_radius * ring_radius - inner * inner);
      const float r = std::sqrt(std::max(r2, 0.0f));
      const float h = (u() - 0.5f) * ring_height;
      const glm::mat4 b = basis_along(ring_axis);  // the ring lies across its axis
      return glm::vec3(b[0]) * (std::cos(a) * r) + glm::vec3(b[2]) * (std::sin(a) * r) +
             glm::vec3(b[1]) * h;
    }
  }
  return glm::vec3(0.0f);
}

glm::vec3 CPUParticles3D::emission_direction() {
  const float len = glm::length(direction);
  const glm::vec3 d = len > 1e-6f ? direction / len : glm::vec3(1, 0, 0);
  const float spread_rad = glm::radians(std::clamp(spread, 0.0f, 180.0f));
  // Inside the cone of half-angle `spread` around the direction, even over its cap.
  const float cos_max = std::cos(spread_rad);
  // cz is the cosine of the angle off the axis. With a spread of 90 degrees and a draw of 0.5 it
  // is 0.5, or 60 degrees. A spread of 180 runs it from 1 to -1, the full sphere.
  const float cz = 1.0f - static_cast<float>(rng_.unit()) * (1.0f - cos_max);
  const float a = static_cast<float>(rng_.unit()) * glm::two_pi<float>();
  const float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
  const glm::mat4 b = basis_along(d);
  return glm::vec3(b[1]) * cz + glm::vec3(b[0]) * (sz * std::cos(a)) +
         glm::vec3(b[2]) * (sz * std::sin(a));
}

void CPUParticles3D::spawn(Particle& p) {
  auto range = [&](float lo, float hi) { return static_cast<float>(rng_.range(lo, hi)); };
  p = Particle{};
  p.alive = true;
  // Randomness only shortens: lifetime 2, randomness 0.5 and a draw of 0.5 give 1.5. The floor
  // keeps the later division by the lifetime defined.
  p.lifetime = std::max(lifetime * (1.0f - std::clamp(lifetime_randomness, 0.0f, 1.0f) *
                                               static_cast<float>(rng_.unit())),
                        1e-3f);
  glm::vec3 pos = emission_point();
  glm::vec3 vel = emission_direction() * range(initial_velocity_min, initial_velocity_max);
  if (!local_coords) {
    const glm::mat4& g = global_transform();
    // The position takes the node's translation as well. The velocity goes through the 3x3 part
    // alone, so it is turned and scaled but not shifted.
    pos = glm::vec3(g * glm::vec4(pos, 1.0f));
    vel = glm::mat3(g) * vel;
  }
  p.position = pos;
  p.velocity = vel;
  p.angle = glm::radians(range(angle_min, angle_max));
  p.angular_velocity = glm::radians(range(angular_velocity_min, angular_velocity_max));
  p.scale = range(scale_min, scale_max);
  p.damping = range(damping_min, damping_max);
  p.random = static_cast<float>(rng_.unit());
}

glm::vec3 CPUParticles3D::local_gravity() const {
  if (!local_coords) return gravity;
  // Gravity is given in world space. Taking it into the node's space keeps the fall pointing the
  // same way in the world however the node is turned.
  return glm::inverse(glm::mat3(global_transform())) * gravity;
}

void CPUParticles3D::step_one(Particle& p, const glm::vec3& g, float dt) {
  if (!p.alive) return;
  p.age += dt;
  if (p.age >= p.lifetime) {
    p.alive = false;
    return;
  }
  // Velocity changes before position, so a step already moves with its own gravity: from rest,
  // -9.8 over 0.1 s gives -0.98 and a move of -0.098.
  p.velocity += g * dt;
  if (p.damping > 0.0f) {
    // Damping takes speed off linearly, never turning the particle round.
    const float speed = glm::length(p.velocity);
    // Speed 5 with damping 20 over 0.1 s is scaled by 3 / 5. Where damping would take more than
    // there is, the speed stops at zero.
    if (speed > 0.0f) p.velocity *= std::max(speed - p.damping * dt, 0.0f) / speed;
  }
  p.position += p.velocity * dt;
  p.angle += p.angular_velocity * dt;
}

void CPUParticles3D::advance(double delta) {
  if (!seeded_) {
    // Seeded on the first step, so a seed set after construction counts.
    rng_.seed(seed);
    seeded_ = true;
  }
  if (!started_) {
    // Set before the pre-run, whose nested advance() calls would otherwise start a pre-run of
    // their own.
    started_ = true;
    if (preprocess > 0.0f && emitting_) {
      // Pre-run in steps of a thirtieth of a second, as if it had been emitting already.
      const int steps = std::min(static_cast<int>(std::ceil(preprocess * 30.0f)), 3000);
      for (int i = 0; i < steps; ++i) advance(preprocess / static_cast<float>(steps));
    }
  }
  const float dt = static_cast<float>(delta) * std::max(speed_scale, 0.0f);
  if (!(dt > 0.0f)) return;
  const glm::vec3 g = local_gravity();
  for (Particle& p : particles_) step_one(p, g, dt);
  if (emitting_) {
    const double life = std::max(lifetime, 1e-3f);
    const double spread_time = life * (1.0 - std::clamp(explosiveness, 0.0f, 1.0f));
    // time_ runs on from the start of emission and is not wrapped at a cycle's end, so it compares
    // directly with cycle_ * life.
    const double from = time_;
    const double to = time_ + dt;
    // Slot i of cycle c is due at c * lifetime + its share of the spread; a step may cross
    // the end of a cycle.
    while (emitting_) {
      const double cycle_start = static_cast<double>(cycle_) * life;
      for (size_t i = 0; i < particles_.size(); ++i) {
        const double due =
            cycle_start + spread_time * static_cast<double>(i) / static_cast<double>(amount_);
        // The interval includes its start but not its end. A slot due exactly at `to` waits for
        // the next step, where it equals `from`, so it is neither missed nor spawned twice. With 8
        // slots and a lifetime of 1, slot 3 of cycle 2 is due at 2.375.
        if (due < from || due >= to) continue;
        spawn(particles_[i]);
        step_one(particles_[i], g, static_cast<float>(to - due));  // the rest of the step
      }
      if (to < cycle_start + life) break;
      ++cycle_;
      if (one_shot) emitting_ = false;
    }
    time_ = to;
  }
  if (!emitting_ && !finished_sent_ && alive_count() == 0) {
    // Set before the signal goes out, so a handler that calls restart() does not have its cleared
    // flag overwritten.
    finished_sent_ = true;
    finished.emit();
  }
}

void CPUParticles3D::process(double delta) {
  advance(delta);
  write_instances();
}

void CPUParticles3D::write_instances() {
  std::vector<glm::mat4> transforms;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec4> custom;
  transforms.reserve(particles_.size());
  colors.reserve(particles_.size());
  custom.reserve(particles_.size());
  // World-space particles are stored relative to the node, which draws them.
  const glm::mat4 to_node = local_coords ? glm::mat4(1.0f) : glm::inverse(global_transform());
  for (const Particle& p : particles_) {
    // Dead slots are left out, so the instance count follows the live particles and an instance's
    // index is not its slot's.
    if (!p.alive) continue;
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    const float s = p.scale * scale_curve.sample(t);
    glm::mat4 m = glm::translate(glm::mat4(1.0f), p.position);
    if (align_to_velocity) {
      m = m * basis_along(p.velocity);
    } else {
      m = glm::rotate(m, p.angle, glm::vec3(0, 0, 1));
    }
    m = glm::scale(m, glm::vec3(s));
    // Read from the right: scale, then turn, then move, then into the node's space. Another order
    // would scale or turn the offset too.
    transforms.push_back(to_node * m);
    colors.push_back(color * color_ramp.sample(t));
    custom.emplace_back(t, p.random, p.angle, 0.0f);
  }
  multimesh->set_instances(std::move(transforms), std::move(colors), std::move(custom));
}

}  // namespace zerav::render
