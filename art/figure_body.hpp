// A Humanoid's body without a rigged model: the procedural robed figure, kit parts on plain
// joints merged into one skinned mesh, posed every frame by easing toward a target pose made
// from a table (a rest pose, one pose per body state with its cloth drag and flutter, one per
// action, the bow drawn over them).
#pragma once

#include <memory>
#include <vector>

#include "art/humanoid.hpp"
#include "art/humanoid_body.hpp"

namespace zerav {

class FigureMesh;

class FigureBody final : public HumanoidBody {
 public:
  explicit FigureBody(Humanoid& owner) : HumanoidBody(owner) {}

  void build() override;
  void frame(double delta) override;
  bool has_blade() const override;
  std::shared_ptr<render::Material> blade_material() const override;
  void show_blade(std::shared_ptr<render::Material> shown) override;

  const Humanoid::Joints& joints() const { return joints_; }
  const std::vector<Humanoid::ClothPivot>& cloth() const { return cloth_; }
  double drag() const { return drag_; }
  double clock() const { return clock_; }
  FigureMesh* figure() const { return figure_; }

 private:
  void build_torso(Node3D& torso);
  void build_head(Node3D& torso);
  void build_arm(int side_index);
  void build_leg(int side_index);
  void build_weapon();
  void build_bow();
  void build_sockets();
  void pose(double delta);
  Node3D& hanging_pivot(Node3D& parent, glm::vec3 offset, float rest);
  void tabard(Node3D& hips, glm::vec3 offset, float width, float tall, float rest,
              std::shared_ptr<render::Material> cloth);

  Humanoid::Joints joints_;
  std::vector<Humanoid::ClothPivot> cloth_;
  // The blade part until the figure is merged; then the merged mesh shows its look.
  render::MeshInstance3D* blade_ = nullptr;
  FigureMesh* figure_ = nullptr;
  std::shared_ptr<render::Material> figure_blade_;
  double clock_ = 0.0;
  double drag_ = 0.0;
};

}  // namespace zerav
