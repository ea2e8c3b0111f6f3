// Carrying a put-away weapon: the carry spots on a hero's body (across the back, at a hip,
// floating over the shoulder), the carry pose of a weapon at a spot, the sheath, and the
// carrier node that blends a weapon between its carry spot and its seat in the hand by the
// holster's weight.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"

namespace zerav {

class Holster;

namespace Carry {

enum class Anchor { CHEST, HIPS };

struct Spot {
  std::string_view name;
  Anchor anchor;
  glm::vec3 offset;  // from the anchor, body frame
  glm::vec3 tip;     // where the weapon's tip points
  glm::vec3 out;     // where the weapon's +y faces
  float middle;      // metres from the grip to the carry point
  float sheath;      // sheath length, 0 for none
};

inline constexpr std::array<Spot, 7> SPOTS = {{
    {"spear", Anchor::CHEST, {0.0f, 0.12f, -0.2f}, {-0.717f, 0.697f, 0.0f}, {0, 0, -1}, 0.22f, 0},
    {"staff", Anchor::CHEST, {0.0f, 0.1f, -0.2f}, {0.644f, 0.765f, 0.0f}, {0, 0, -1}, 0.2f, 0},
    {"sword",
     Anchor::HIPS,
     {0.19f, -0.02f, 0.02f},
     {0.12f, -0.45f, -0.88f},
     {1, 0, 0},
     0.24f,
     1.1f},
    {"dagger",
     Anchor::HIPS,
     {-0.19f, -0.04f, -0.06f},
     {-0.1f, -0.85f, -0.5f},
     {-1, 0, 0},
     0.1f,
     0.42f},
    {"dagger_left",
     Anchor::HIPS,
     {0.19f, -0.04f, -0.06f},
     {0.1f, -0.85f, -0.5f},
     {1, 0, 0},
     0.1f,
     0.42f},
    {"fan", Anchor::HIPS, {0.16f, 0.02f, 0.1f}, {0.15f, -0.95f, 0.2f}, {0.6f, 0, 0.8f}, 0.12f, 0},
    {"orb", Anchor::CHEST, {-0.3f, 0.32f, -0.28f}, {0, 1, 0}, {0, 0, -1}, 0.0f, 0},
}};
// The grip stands this far out of its sheath.
inline constexpr float SHEATH_FROM = 0.06f;
inline constexpr float ORB_BOB = 0.025f;

const Spot* spot(std::string_view name);
// The body's facing frame with its scale taken out.
glm::mat3 body_frame(const Node3D& body);
// The weapon's world transform at a spot: its grip `middle` metres (the spot's own when
// negative) behind the carry point along the tip.
glm::mat4 carry_pose(const glm::mat3& body, glm::vec3 anchor, const Spot& spot,
                     float middle = -1.0f);
glm::mat4 back_pose(const glm::mat3& body, glm::vec3 chest, float middle);
// A sheath node "Vaina", +z from the mouth toward the point.
std::unique_ptr<Node3D> make_sheath(float length, float width,
                                    std::shared_ptr<render::Material> leather,
                                    std::shared_ptr<render::Material> metal);

}  // namespace Carry

// One carried weapon. The body runs it in its weapon-pose order: restore_seat() first, then
// the pose nodes that adjust the seat (two-hand aim, guard, bow draw), then blend().
class BackCarry : public Node3D {
 public:
  explicit BackCarry(std::string name = "Guardado_") : Node3D(std::move(name)) {}

  Node3D* held = nullptr;   // the weapon holder seated in the hand
  Node3D* spine = nullptr;  // the anchor socket
  Node3D* body = nullptr;
  Holster* holster = nullptr;
  const Carry::Spot* spot = &Carry::SPOTS[0];
  float middle = -1.0f;
  Node3D* sheath = nullptr;

  // Keeps the holder's present local transform as its seat in the hand.
  void take_seat();
  // Puts the holder back on its seat, before anything adjusts it this frame.
  void restore_seat();
  // Places the sheath and blends the holder between the carry spot and the hand.
  void blend(double delta);
  double clock() const { return clock_; }

 private:
  bool ready_to_run() const { return held && spine && body && holster; }
  glm::mat4 seat_{1.0f};
  bool seated_ = false;
  double clock_ = 0.0;
};

}  // namespace zerav
