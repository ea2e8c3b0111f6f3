// The navigation region (scripts/navigation): bakes one walkable mesh for all four domains in
// the background when it enters the world (terrain discs that end where the mountain rim
// begins, with every collider prop and crystal vein cut out) and answers route queries on it.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/nav/nav_baker.hpp"
#include "engine/nav/nav_mesh.hpp"

#include <glm/vec3.hpp>

#include <memory>
#include <vector>

namespace zerav {

class NavigationRegion : public Node3D {
 public:
  static constexpr double AGENT_RADIUS = 0.5;
  static constexpr double CLEARANCE = 0.25;
  static constexpr int SIDES = 12;
  static constexpr double VEIN_RADIUS = 1.2;
  // Obstructions reach from this far below their foot over this height.
  static constexpr double OBSTRUCTION_DROP = 3.0;
  static constexpr double OBSTRUCTION_HEIGHT = 9.0;

  enum class Bake { ON_ENTRY, NEVER };
  explicit NavigationRegion(Bake bake = Bake::ON_ENTRY);

  // The shortest route on the mesh between the ground points under `from` and `to`, start
  // included; empty before the bake has finished, or when no route exists.
  std::vector<glm::vec3> route(const glm::vec3& from, const glm::vec3& to);
  bool baked() const { return mesh_ != nullptr; }
  bool baking() const { return baker_.busy(); }
  // Puts a finished mesh in place (what the bake's completion does; tests give their own).
  void use_mesh(std::shared_ptr<nav::NavMesh> mesh) { mesh_ = std::move(mesh); }
  // Blocks until the bake under way has finished and been taken in.
  void wait() { baker_.wait(); }

  // The source geometry of the whole world, the same on every run.
  static nav::Source world_source();
  // The walkable half-width of a domain's ground disc.
  static int walkable_half(int domain);
  // A circular obstruction of radius `radius` standing at `foot`.
  static nav::Prism obstruction(const glm::vec3& foot, double radius);
  static nav::BakeSettings settings();

 protected:
  void ready() override;

 private:
  void process(double delta) override;
  Bake bake_;
  nav::Baker baker_;
  std::shared_ptr<nav::NavMesh> mesh_;
};

}  // namespace zerav
