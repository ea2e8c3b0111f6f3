/*
 * Moves a camera on a spring arm behind a followed target. Input methods only change wanted values
 * or levels, and step() eases the drawn state toward them once per call. Its order matters: the
 * pivot and the angles are updated before the collision ray is cast from them.
 */
#include "scripts/camera_rig.hpp"

#include "engine/input/input.hpp"
#include "engine/physics/collision_world.hpp"
#include "shared/comfort.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

// Moves at a fixed rate and stops at the goal without overshooting.
float toward(float from, float to, float step) {
  return from < to ? std::min(to, from + step) : std::max(to, from - step);
}

// Share of the gap to close this frame. The exponential makes two half steps equal one full step,
// so easing does not depend on frame rate; rate 16 over 1/60 second closes about 23 percent.
float blend(double rate, double delta) {
  return float(1.0 - std::exp(-rate * std::max(delta, 0.0)));
}

}  // namespace

CameraRig::CameraRig() : Node3D("Camara") {
  arm_node_ = &make_child<Node3D>("Brazo");
  camera_ = &arm_node_->make_child<render::Camera3D>("Lente");
  camera_->fov = FOV;
  camera_->set_position({0.0f, 0.0f, distance});
  shake_allowed = Comfort::shake_on();
  set_rotation({pitch, yaw, 0.0f});
}

void CameraRig::orbit(glm::vec2 relative) {
  wanted_.x -= relative.x * SENSITIVITY;
  wanted_.y = std::clamp(wanted_.y - relative.y * SENSITIVITY, MIN_PITCH, MAX_PITCH);
}

// Sets the wanted pair as well, otherwise step() would ease back to the old view.
void CameraRig::set_view(float new_yaw, float new_pitch) {
  yaw = new_yaw;
  pitch = new_pitch;
  wanted_ = {new_yaw, new_pitch};
  set_rotation({pitch, yaw, 0.0f});
}

void CameraRig::toggle_mouse_look() {
  mouse_look = !mouse_look;
  // Without a window there is nothing to capture; the flag still flips.
  input::Input::set_mouse_captured(mouse_look);
}

void CameraRig::zoom(float step) {
  distance = std::clamp(distance + step, MIN_DISTANCE, MAX_DISTANCE);
}

void CameraRig::land(float strength) {
  // std::clamp would let a NaN through.
  if (std::isnan(strength)) return;
  kick_ = std::clamp(strength, 0.0f, MAX_KICK);
}

void CameraRig::shake(float strength) {
  // Written as a negated comparison so that NaN is rejected too.
  if (!shake_allowed || !(strength > 0.0f)) return;
  // Takes the stronger shake instead of adding, so overlapping blows stay within 1.
  shake_level_ = std::max(shake_level_, std::min(strength, 1.0f));
}

float CameraRig::arm_length(float player_distance, bool boss) {
  return boss ? std::min(player_distance + BOSS_EXTRA, BOSS_MAX) : player_distance;
}

float CameraRig::_wave(float t, float phase) {
  float sum = 0.0f;
  for (const auto& w : SHAKE_WAVES) {
    sum += std::sin(2.0f * std::numbers::pi_v<float> * w.hz * t + w.phase + phase);
  }
  // Averaging keeps the result between -1 and 1.
  return sum / float(SHAKE_WAVES.size());
}

// A negative pitch gives a positive y, placing the camera above the pivot.
glm::dvec3 CameraRig::back_direction(float yaw_, float pitch_) {
  // The arm's +z turned by pitch about x, then by yaw about y (the node's Ry·Rx order).
  return {std::sin(double(yaw_)) * std::cos(double(pitch_)), -std::sin(double(pitch_)),
          std::cos(double(yaw_)) * std::cos(double(pitch_))};
}

double CameraRig::blocked_length(const physics::CollisionWorld& world, const glm::dvec3& pivot,
                                 const glm::dvec3& direction, double length) {
  if (!(length > 0.0)) return 0.0;
  const auto hit = world.ray(pivot, pivot + direction * length, ARM_MASK);
  if (!hit) return length;
  // With a hit halfway along a length of 6, the arm ends ARM_MARGIN short of 3, and never behind
  // the pivot.
  return std::max(0.0, hit->fraction * length - ARM_MARGIN);
}

void CameraRig::step(double delta) {
  const float dt = float(std::max(delta, 0.0));
  // 1. Follow the target's drawn position raised to the shoulders.
  if (target) {
    const auto* visual = dynamic_cast<const VisualPositioned*>(target);
    const glm::vec3 point = (visual ? visual->visual_position() : target->global_position()) +
                            glm::vec3(0.0f, FOLLOW_RISE, 0.0f);
    set_position(position() + (point - position()) * blend(16.0, delta));
  }
  // 2. Turn toward the wanted pair (plain numbers: yaw may grow without wrapping).
  const float b = blend(30.0, delta);
  yaw += (wanted_.x - yaw) * b;
  pitch += (wanted_.y - pitch) * b;
  // 3. Landing dip.
  kick_ = toward(kick_, 0.0f, 2.0f * dt);
  // 4. Shake.
  shake_level_ = toward(shake_level_, 0.0f, 2.6f * dt);
  // Squaring makes the shake die out softly: level 1 gives 0.35, level 0.5 only 0.0875.
  const float amplitude = shake_level_ * shake_level_ * 0.35f;
  clock_ += dt;
  camera_->h_offset = amplitude * _wave(float(clock_), 0.0f);
  // The different phase keeps the vertical from copying the horizontal and shaking along one
  // diagonal.
  camera_->v_offset = amplitude * _wave(float(clock_), 2.3f);
  // 5. Field of view.
  camera_->fov += ((fast ? FAST_FOV : FOV) - camera_->fov) * blend(7.0, delta);
  // 6. Orientation: tilt then heading, no roll.
  set_rotation({pitch, yaw, 0.0f});
  // 7. Boss framing and the spring arm.
  boss_blend_ += ((boss_view ? 1.0f : 0.0f) - boss_blend_) * blend(BOSS_EASE, delta);
  // Blends from the player's zoom to the boss length, so entering or leaving a boss view does not
  // jump.
  const float wanted_arm = distance + (arm_length(distance, true) - distance) * boss_blend_;
  arm_ += (wanted_arm - arm_) * blend(12.0, delta);
  camera_distance_ = arm_;
  if (collision) {
    // Only the drawn distance is cut; arm_ keeps its free length, so the camera pulls in at once
    // and returns as soon as the way is clear.
    camera_distance_ = float(blocked_length(*collision, glm::dvec3(global_position()),
                                            back_direction(yaw, pitch), double(arm_)));
  }
  camera_->set_position({0.0f, -kick_, camera_distance_});
}

}  // namespace zerav
