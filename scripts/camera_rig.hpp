// The third-person orbit camera that follows the local player: a rig node holding a spring
// arm holding the camera. It orbits by drag, zooms, dips on landings, shakes on request, pulls
// back for boss fights, widens while flying or dashing, and shortens its arm where the
// collision world blocks the line from the player to the camera.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>

namespace zerav {

namespace physics {
class CollisionWorld;
}

// A followed node that draws somewhere other than its position (the smoothed avatar view).
class VisualPositioned {
 public:
  virtual ~VisualPositioned() = default;
  virtual glm::vec3 visual_position() const = 0;
};

class CameraRig : public Node3D {
 public:
  static constexpr float SENSITIVITY = 0.005f;
  static constexpr float BOSS_EXTRA = 7.0f;
  static constexpr float BOSS_MAX = 22.0f;
  static constexpr float BOSS_EASE = 2.5f;
  struct Wave {
    float hz, phase;
  };
  static constexpr std::array<Wave, 3> SHAKE_WAVES = {
      {{23.0f, 0.0f}, {31.0f, 1.7f}, {17.0f, 3.1f}}};
  static constexpr float MIN_DISTANCE = 4.0f;
  static constexpr float MAX_DISTANCE = 18.0f;
  static constexpr float MIN_PITCH = -1.3f;
  static constexpr float MAX_PITCH = 0.15f;
  static constexpr float MAX_KICK = 0.45f;
  static constexpr float FOV = 65.0f;
  static constexpr float FAST_FOV = 74.0f;
  static constexpr float FOLLOW_RISE = 1.4f;
  static constexpr double ARM_MARGIN = 0.3;
  static constexpr uint32_t ARM_MASK = 1;
  static constexpr float DEFAULT_YAW = 0.0f;
  static constexpr float DEFAULT_PITCH = -0.6f;
  static constexpr float DEFAULT_DISTANCE = 9.0f;

  // `shake_allowed` is read here, once, from the comfort settings.
  CameraRig();

  float yaw = DEFAULT_YAW;
  float pitch = DEFAULT_PITCH;
  float distance = DEFAULT_DISTANCE;
  Node3D* target = nullptr;
  bool mouse_look = false;
  bool fast = false;
  bool boss_view = false;
  bool shake_allowed = true;
  // What the arm collides with; none leaves the arm at its full length.
  const physics::CollisionWorld* collision = nullptr;

  render::Camera3D& camera() { return *camera_; }
  Node3D& spring_arm() { return *arm_node_; }

  void orbit(glm::vec2 relative);
  void set_view(float new_yaw, float new_pitch);
  void toggle_mouse_look();
  void zoom(float step);
  void land(float strength);
  void shake(float strength);
  void follow(Node3D* node) { target = node; }
  // Moves the rig to a point at once (arrival in another domain).
  void jump_to(const glm::vec3& point) { set_position(point); }

  static float arm_length(float player_distance, bool boss);
  // The spring arm's current (unblocked) length and the camera's actual distance.
  float arm() const { return arm_; }
  float camera_distance() const { return camera_distance_; }
  float pending_shake() const { return shake_level_; }
  float kick() const { return kick_; }
  float boss_blend() const { return boss_blend_; }
  static float _wave(float t, float phase);
  // How far along `direction` (unit) from `pivot` the camera may sit: `length`, or short of the
  // first hit on the arm's mask by the margin, never below 0.
  static double blocked_length(const physics::CollisionWorld& world, const glm::dvec3& pivot,
                               const glm::dvec3& direction, double length);
  // The unit vector from the pivot to the camera for a yaw and pitch.
  static glm::dvec3 back_direction(float yaw, float pitch);

  void step(double delta);

 private:
  void process(double delta) override { step(delta); }
  Node3D* arm_node_ = nullptr;
  render::Camera3D* camera_ = nullptr;
  glm::vec2 wanted_{DEFAULT_YAW, DEFAULT_PITCH};
  float boss_blend_ = 0.0f;
  float kick_ = 0.0f;
  float shake_level_ = 0.0f;
  double clock_ = 0.0;
  float arm_ = DEFAULT_DISTANCE;
  float camera_distance_ = DEFAULT_DISTANCE;
};

}  // namespace zerav
