// A Humanoid's body on the hero's rigged model: the model's animation state machine follows the
// owner's state and actions (torso layers for strikes while running, the draw and sheathe
// clips of the holster), the weapon is seated in the hand bone with its carry spots, trails
// follow the blade, the look repaints the model's texture, and the level of detail thins the
// animation of far bodies.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "art/humanoid_body.hpp"
#include "engine/anim/anim_tree.hpp"
#include "engine/anim/skeleton.hpp"

namespace zerav {

class BladeTrail;
class AttackFlair;
class Bow;
class BowDraw;
class Grip;
class Pickaxe;
class SpearStance;
class TwoHandAim;

class RigBody final : public HumanoidBody {
 public:
  // The model's tree "Estados" is already made.
  RigBody(Humanoid& owner, std::unique_ptr<Node3D> model);

  void build() override;
  double begin_action(std::string_view action, double length) override;
  void frame(double delta) override;
  bool runs(WeaponPose stage) const override;
  void show_look() override;
  bool has_blade() const override { return blade_ != nullptr; }
  std::shared_ptr<render::Material> blade_material() const override;
  void show_blade(std::shared_ptr<render::Material> shown) override;

  Node3D* model() const { return model_; }
  anim::AnimationTree* tree() const { return tree_; }
  render::ShaderRectTarget* recolour_target() const { return recolour_; }
  Node3D* talisman() const { return talisman_; }
  Node3D* quiver() const { return quiver_; }
  // A bow hero's bow and bow-draw pose (null for other heroes).
  Bow* bow() const { return bow_; }
  BowDraw* bow_draw() const { return bow_draw_; }
  // Whether a bow hero is drawing: an attack or skill runs and its release (the first hit plus
  // BOW_RELEASE_LAG) has not been passed.
  bool bow_drawing() const;
  static constexpr double BOW_RELEASE_LAG = 0.04;
  // The pose refinements after animation (null where the rig or the weapon has none).
  Grip* grip() const { return grip_; }
  AttackFlair* flair() const { return flair_; }
  SpearStance* spear_guard() const { return guard_; }
  TwoHandAim* two_hand_aim() const { return aim_; }
  // The pickaxe swung while mining (null without both hand bones).
  Pickaxe* pickaxe() const { return pickaxe_; }
  const std::vector<BladeTrail*>& trails() const { return trails_; }

 private:
  void enter_state_machine(std::string_view action);
  void level_of_detail(double delta);
  void set_level(int level);
  Node3D* rig_point(std::string name, std::string_view suffix);
  Node3D& seat(Node3D& hand, int side, std::string name);
  void build_weapon();
  void build_holster();
  void build_talisman();
  void build_trails();
  void build_quiver();
  void build_bow();
  void build_pose_modifiers();
  void build_guards();
  void build_pickaxe();
  void drive_pose_modifiers();
  void build_model_arrows(Node3D& socket_point, int bone);
  void sync_holster_layers();
  render::MeshInstance3D* first_mesh() const;

  std::unique_ptr<Node3D> unplaced_;  // the model until build() hangs it on the owner
  Node3D* model_ = nullptr;
  anim::AnimationTree* tree_ = nullptr;
  anim::Skeleton* skeleton_ = nullptr;
  // The rig's own first mesh, found before the body hangs its parts on the skeleton.
  render::MeshInstance3D* rig_mesh_ = nullptr;
  Node3D* holder_ = nullptr;
  Node3D* off_holder_ = nullptr;
  std::string torso_action_;
  Node3D* talisman_ = nullptr;
  Node3D* quiver_ = nullptr;
  // The blade part; its look follows the rarity and the mining glow.
  render::MeshInstance3D* blade_ = nullptr;
  // The look repainted into a texture: the rig's own texture, its first material and the
  // target that paints the recoloured copy.
  std::shared_ptr<render::Texture> unpainted_;
  std::shared_ptr<render::Material> own_material_;
  render::ShaderRectTarget* recolour_ = nullptr;
  std::shared_ptr<render::StandardMaterial> painted_;
  int holster_seen_ = -1;
  // Frames counted for the level of detail, and the time a far body's tree has not yet had.
  uint64_t lod_frames_ = 0;
  double lod_saved_ = 0.0;
  std::vector<BladeTrail*> trails_;
  Bow* bow_ = nullptr;
  BowDraw* bow_draw_ = nullptr;
  Grip* grip_ = nullptr;
  AttackFlair* flair_ = nullptr;
  SpearStance* guard_ = nullptr;
  TwoHandAim* aim_ = nullptr;
  Pickaxe* pickaxe_ = nullptr;
};

}  // namespace zerav
