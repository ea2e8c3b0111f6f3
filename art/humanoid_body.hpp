// The body a Humanoid wears, behind one interface: the hero's rigged model driven by its
// animation state machine (RigBody) or the procedural robed figure posed by hand (FigureBody).
// The Humanoid keeps what every body shares (the action and its combo, the holster, the
// sockets, the held weapon and its look) and hands each frame to its body; a body builds its
// parts on the Humanoid and reads the owner's state from it.
//
// Also the parts both bodies are made of: the kit fabrics and surfaces of revolution.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

class Humanoid;
enum class WeaponPose;

class HumanoidBody {
 public:
  explicit HumanoidBody(Humanoid& owner) : owner_(owner) {}
  virtual ~HumanoidBody() = default;
  HumanoidBody(const HumanoidBody&) = delete;
  HumanoidBody& operator=(const HumanoidBody&) = delete;

  // Builds the body's parts on its owner, the sockets and the held weapon among them.
  virtual void build() = 0;
  // An action starts, `length` seconds long by default: the length the body gives it.
  virtual double begin_action(std::string_view action, double length) {
    (void)action;
    return length;
  }
  // One frame, after the owner has counted the action down and shown the blade's look.
  virtual void frame(double delta) = 0;
  // Whether a weapon-pose stage runs this frame.
  virtual bool runs(WeaponPose stage) const {
    (void)stage;
    return true;
  }
  // The owner's look code changed.
  virtual void show_look() {}

  // The part that shows the weapon's look (rarity, mining glow), if the body has one.
  virtual bool has_blade() const = 0;
  virtual std::shared_ptr<render::Material> blade_material() const = 0;
  virtual void show_blade(std::shared_ptr<render::Material> shown) = 0;

 protected:
  // What a body sets on its owner while it builds and steps.
  void add_socket(std::string name, Node3D& point);
  void set_weapon_node(Node3D& weapon);
  void end_action();
  // The holster's frame: it sheathes once the owner stands idle with nothing running or waiting.
  void tick_holster(double delta);

  Humanoid& owner_;
};

namespace BodyParts {

using MatRef = std::shared_ptr<render::Material>;

// A private, shared-by-colour fabric: the kit colour with softer highlights, both faces and a
// rim of light so robes read against dark ground.
MatRef fabric(std::string_view hex);

struct Station {
  float radius, height;
};

// A surface of revolution about y through (radius, height) stations, 18 columns, no caps.
// Shared by profile so that every body of the same build uses the same meshes.
std::shared_ptr<render::Mesh> turned_mesh(std::span<const Station> profile);

// The turned surface as a two-sided part of `at`, squashed front to back.
render::MeshInstance3D& turned(Node3D& at, std::span<const Station> profile, MatRef mat,
                               float squash, glm::vec3 offset = glm::vec3(0.0f));

}  // namespace BodyParts

}  // namespace zerav
