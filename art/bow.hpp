// The bow a bow hero holds on a rig, built in code: it places itself every frame in the left
// hand, aims along the line between the hands while drawing, bends its string to the drawing
// hand, shows a nocked arrow, kicks back when the arrow is loosed, and slides onto the back as
// the holster puts it away. Bow frame: +z where the arrow flies, +y along the upper limb, the
// grip at the origin.
#pragma once

#include "engine/core/node3d.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace zerav {

class Holster;
namespace render {
class MeshInstance3D;
}

class Bow : public Node3D {
 public:
  static constexpr glm::vec3 TIP{0.0f, 0.62f, -0.13f};
  static constexpr glm::vec3 REST_NOCK{0.0f, 0.0f, -0.13f};
  static constexpr double MAX_DRAW = 0.65;
  static constexpr float ARROW_RADIUS = 0.011f;
  static constexpr glm::vec3 ARROW_REST{0.03f, 0.095f, 0.0f};
  static constexpr double STRING_RETURN = 40.0;
  static constexpr double RECOIL_SECONDS = 0.16;
  static constexpr double RECOIL_BACK = 0.045;
  static constexpr double RECOIL_TILT = 0.16;
  static constexpr glm::vec3 BACK{0.02f, 0.0f, -0.25f};
  static constexpr double BACK_TILT = 0.5;

  explicit Bow(std::string name = "Arco");

  // Set before the bow is added.
  Node3D* right_hand = nullptr;  // pulls the string
  Node3D* left_hand = nullptr;   // holds the bow
  Node3D* body = nullptr;
  std::string skin = "basica";
  // Set once the holster exists (both optional).
  Holster* holster = nullptr;
  Node3D* spine = nullptr;
  // Set every frame.
  bool drawing = false;

  // Builds the parts now (entering the world does it too); a second call does nothing.
  void build();
  // The stowed transform for a body orientation (columns: left, up, forward) and chest point.
  static glm::mat4 back_pose(const glm::mat3& body, const glm::vec3& chest);
  // One frame; process() calls it.
  void step(double delta);

  glm::vec3 nock() const { return nock_; }
  double recoil() const { return recoil_; }
  Node3D* arrow() const { return arrow_; }
  render::MeshInstance3D* string_part(int i) const { return strings_[i]; }

 private:
  void enter_tree() override { build(); }
  void process(double delta) override { step(delta); }

  bool built_ = false;
  render::MeshInstance3D* strings_[2] = {nullptr, nullptr};
  Node3D* arrow_ = nullptr;
  glm::vec3 nock_ = REST_NOCK;
  bool was_drawing_ = false;
  double recoil_ = 0.0;
};

}  // namespace zerav
