// The visible body of every hero, town NPC and cinematic actor: built once when it enters the
// world, then stepped every frame from the state its owner sets and the actions it starts
// (attacks that chain into a three-step combo, skills, whirls, flips and landings). What it wears
// is one of two bodies (art/humanoid_body.hpp): the hero's rigged model (RigBody) or, without
// one, the procedural robed figure (FigureBody).
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "art/weapon_holster.hpp"
#include "engine/anim/anim_tree.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

class BackCarry;
class BladeTrail;
class FigureBody;
class FigureMesh;
class HumanoidBody;
class RigBody;

// The nodes that adjust a held weapon after animation, in the one order every body runs them:
// the seat in the hand is restored first, then these stages in this order, then the carriers
// blend the weapon toward its carry spot.
enum class WeaponPose { TWO_HAND_AIM, GUARD, BOW_DRAW };

// What the body's owner says it is doing; the name is the state machine's state on a rig.
enum class BodyState { IDLE, RUN, DASH, JUMP, FLY, MINE };
inline constexpr std::array<std::string_view, 6> BODY_STATE_NAMES = {"idle", "run", "dash",
                                                                     "jump", "fly", "mine"};
inline std::string_view name_of(BodyState s) {
  return BODY_STATE_NAMES[static_cast<size_t>(s)];
}
// IDLE for a name that is none of them.
BodyState body_state_of(std::string_view name);

class Humanoid : public Node3D {
 public:
  static constexpr std::array<std::string_view, 3> ARMED_ACTIONS = {"attack", "skill", "whirl"};
  // Action lengths of a body without an animation state machine.
  static double default_action_time(std::string_view action);
  // Draw and sheathe seconds by weapon kind.
  struct HolsterTimes {
    std::string_view kind;
    double draw, sheathe;
  };
  static constexpr std::array<HolsterTimes, 7> HOLSTER_TIMES = {{{"spear", 0.165, 0.22},
                                                                 {"bow", 0.15, 0.22},
                                                                 {"staff", 0.17, 0.22},
                                                                 {"sword", 0.15, 0.22},
                                                                 {"dagger", 0.12, 0.2},
                                                                 {"fan", 0.12, 0.2},
                                                                 {"orb", 0.14, 0.22}}};
  // Grab and release moments, seconds into the hero's draw and sheathe clips.
  struct HolsterClip {
    std::string_view hero;
    double grab, release;
  };
  static constexpr std::array<HolsterClip, 2> HOLSTER_CLIPS = {
      {{"thorne", 0.21, 0.5}, {"vael", 0.25, 0.42}}};
  static constexpr std::string_view SHEATH_LEATHER = "2a1f1c";
  static constexpr std::string_view SHEATH_METAL = "b08d4a";
  static constexpr float TIP_REACH = 1.6f;
  // The stretch of the weapon a trail covers, metres from the grip, by weapon kind (a hero's
  // own trail style may give its own); orb and bow draw no trail.
  struct TrailSpan {
    std::string_view kind;
    float from, to;
  };
  static constexpr std::array<TrailSpan, 5> TRAIL = {{{"sword", 0.15f, 1.05f},
                                                      {"dagger", 0.06f, 0.45f},
                                                      {"spear", 1.1f, 1.55f},
                                                      {"staff", 0.5f, 1.05f},
                                                      {"fan", 0.16f, 0.36f}}};
  // Level of detail on a rig: near below LOD_MID metres from the camera, middle below LOD_FAR,
  // far beyond; measured every LOD_EVERY frames; a far body animates every FAR_STEP frames.
  static constexpr float LOD_MID = 18.0f;
  static constexpr float LOD_FAR = 38.0f;
  static constexpr int LOD_EVERY = 10;
  static constexpr int FAR_STEP = 3;
  static constexpr glm::vec3 ORB_OFFSET{-0.09f, 0.0f, 0.2f};
  // Heroes whose rig carries its own quiver, and that quiver's mouth and bottom in the model's
  // own coordinates (the arrows stand in its mouth).
  static constexpr std::array<std::string_view, 1> QUIVER_IN_MODEL = {"vael"};
  static constexpr glm::vec3 QUIVER_MOUTH{-0.21f, 1.52f, -0.16f};
  static constexpr glm::vec3 QUIVER_BOTTOM{0.18f, 0.99f, -0.15f};
  static constexpr std::string_view RECOLOR_SHADER = "assets/shaders/body_recolor.glsl";
  // The painted look texture, once a non-default look was set on a rig.
  render::ShaderRectTarget* recolour_target() const;
  Node3D* talisman() const;
  // A bow hero's quiver on a rig: the body's own, or the arrows in the rig's quiver.
  Node3D* quiver() const;

  // A node that hangs and sways with the body's motion (tabards, hair, ribbons).
  struct ClothPivot {
    Node3D* node;
    float rest;
  };
  // The joints of the procedural figure; index 0 is the left side (+x), 1 the right.
  struct Joints {
    Node3D* hips = nullptr;
    Node3D* torso = nullptr;
    Node3D* head = nullptr;
    std::array<Node3D*, 2> shoulder{};
    std::array<Node3D*, 2> elbow{};
    std::array<Node3D*, 2> thigh{};
    std::array<Node3D*, 2> knee{};
  };

  explicit Humanoid(std::string name = "Cuerpo");
  ~Humanoid() override;

  // Set by the owner before the body enters the world.
  std::string hero;
  std::string skin;
  std::string look;
  int look_size = 1024;
  // Set by the owner every frame.
  BodyState state = BodyState::IDLE;
  double speed = 0.0;
  int lod = 0;
  // Hit times of the hero's attack (ascending seconds) when the owner gives its own; empty takes
  // them from the strike timing table. Attacks without any chain when they start at most the
  // combo window apart.
  std::vector<double> attack_hits;
  // The holster of a body whose weapon can be put away; none keeps it in the hand.
  std::unique_ptr<Holster> holster;

  // The hit times of one of the hero's actions: the owner's attack hits, else the strike
  // timing table's (none for an action without a row).
  std::vector<double> hits_of(std::string_view action) const;

  // Builds the body now (entering the world does it too): on the hero's rig when one loads,
  // else the procedural figure. A second call does nothing.
  void build();
  // Builds the body on a rigged model whose tree "Estados" is already made (build() does this
  // with the model it loads).
  void build_on(std::unique_ptr<Node3D> model);
  bool on_rig() const { return rig_ != nullptr; }
  Node3D* model() const;
  anim::AnimationTree* tree() const;
  bool built() const { return built_; }

  void play_action(std::string_view action);
  // Seconds until the weapon is in the hand; 0 without a holster.
  double draw_delay() const;
  void engage();
  // "HOLSTERED", "DRAWING", "COMBAT_READY", "SHEATHING", or "" without a holster.
  std::string weapon_state() const;

  Node3D* socket(std::string_view name) const;
  Node3D* cast_point() const;
  void set_weapon(int rarity);
  void set_look(std::string_view code);
  // How long each sample of every trail of the body lives.
  void set_trail_life(double seconds);
  double trail_life() const { return trail_life_; }
  // The weapon trails of a rig body: the main hand's, then the off hand's.
  const std::vector<BladeTrail*>& trails() const;

  // One frame: action countdown, the pending draw, the holster, the pose, then the weapon
  // poses. process() calls it.
  void step(double delta);

  // Weapon-pose stages and carriers, run by pose_weapons() every frame.
  void add_weapon_pose(WeaponPose stage, std::function<void(double)> run);
  void add_carrier(BackCarry& carrier);
  void pose_weapons(double delta);

  const std::string& action() const { return action_; }
  double action_time() const { return action_time_; }
  double action_length() const { return action_length_; }
  const std::string& pending() const { return pending_; }
  int combo() const { return combo_; }
  // The procedural figure's joints, hanging cloth, cloth drag and clock (none on a rig).
  const Joints& joints() const;
  const std::vector<ClothPivot>& cloth() const;
  double drag() const;
  double clock() const;
  // The material the blade shows now (rarity, mining glow), on a rig or on the figure.
  std::shared_ptr<render::Material> blade_material() const;
  // The procedural figure's merged mesh; null on a rig.
  FigureMesh* figure() const;
  Node3D* weapon_node() const { return weapon_; }
  std::string_view weapon_kind() const;

 private:
  friend class HumanoidBody;

  void enter_tree() override;
  void process(double delta) override { step(delta); }

  void begin_action(std::string_view action);
  void wear(std::unique_ptr<HumanoidBody> body);
  void apply_mining_glow();
  bool has_blade() const;
  void show_blade(std::shared_ptr<render::Material> shown);

  bool built_ = false;
  std::unique_ptr<HumanoidBody> body_;
  // The body worn, by kind (one of them once built).
  RigBody* rig_ = nullptr;
  FigureBody* figure_body_ = nullptr;
  std::vector<std::pair<std::string, Node3D*>> sockets_;
  Node3D* weapon_ = nullptr;
  std::shared_ptr<render::Material> saved_blade_;
  bool glowing_ = false;
  int rarity_ = 0;
  double trail_life_ = 0.35;
  std::vector<std::pair<WeaponPose, std::function<void(double)>>> weapon_poses_;
  std::vector<BackCarry*> carriers_;

  std::string action_;
  double action_time_ = 0.0;
  double action_length_ = 0.0;
  std::string pending_;
  double pending_left_ = 0.0;
  int combo_ = 0;
  double since_attack_ = std::numeric_limits<double>::infinity();
};

}  // namespace zerav
