// The body of every creature that is not a hero: monsters, pets and mounts. It picks its look
// when it enters the world (a model file when one is shipped, else a procedural body of kit
// parts: wolf, bandit, spirit, treant or golem), then swings its legs at the pace of its own
// measured ground speed, bobs, lunges on bites and tips its head into the blow. It faces +z.
#pragma once

#include "art/creature_choice.hpp"
#include "engine/core/node3d.hpp"

#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace zerav {

class FigureMesh;

class Beast : public Node3D {
 public:
  static constexpr double WALK_RAD_PER_M = 2.0 * std::numbers::pi / 0.85;
  static constexpr double FLINCH_COOLDOWN = 2.5;
  static constexpr double FLOATER_LIFT = 0.2;
  static constexpr double BOSS_RECOVERY = 0.7;
  static constexpr double SNAP_DISTANCE = 1.5;  // a move this long in one frame keeps the speed
  static constexpr double SWING = 0.6;          // radians of a joint's swing
  // Procedural bodies' far level, as the heroes': from this camera distance on (divided by the
  // quality's detail bias) each round part has the fewest sides that keep its outline within
  // FAR_ERROR metres, and each rock the fewest facets within ROCK_FAR_ERROR (a rock's facets
  // are noise: its lump may wander more before the eye tells).
  static constexpr float FAR_DISTANCE = 40.0f;
  static constexpr double FAR_ERROR = 0.03;
  static constexpr double ROCK_FAR_ERROR = 0.1;

  Beast();

  // Set before the body enters the world.
  std::string kind = "wolf";
  std::string look = "wolf";
  std::string boss_id;
  // Set before the body enters the world: a procedural body's parts merged into one skinned
  // mesh (one draw for the body, its joints its bones, each part's own far level kept), or, when
  // false, each part a mesh view of its own.
  bool merged = true;
  // Set by the owner every frame.
  bool moving = false;

  void lunge(double windup);
  // A hurt reaction: only animated models react, at most once per FLINCH_COOLDOWN.
  void flinch();
  // Plays the death of an animated model inside `world`; false without one (the caller then
  // dissolves the creature itself).
  bool die_in(Node3D* world);
  std::vector<std::string> clips() const { return {}; }
  // The speed factor that makes the rest of a clip last at most BOSS_RECOVERY.
  static double recovery_scale(double left, double speed);

  // Builds the body now (entering the world does it too); a second call does nothing.
  void build();
  const CreatureChoice::Choice& choice() const { return choice_; }
  Node3D& body_node() { return *body_; }
  // The merged procedural body, or null (a model, or not merged).
  const FigureMesh* figure() const { return figure_; }
  const std::vector<Node3D*>& joints() const { return joints_; }
  double ground_speed() const { return speed_; }
  double clock() const { return clock_; }
  double body_height() const { return height_; }

  // One frame; process() calls it.
  void step(double delta);

  // Scales and moves a model so that it stands `height` tall with its lowest point at the
  // origin and its footprint centred; false (unchanged) when it has no mesh to measure.
  static bool fit(Node3D& model, double height);

 protected:
  void enter_tree() override { build(); }

 private:
  void process(double delta) override { step(delta); }
  void build_procedural(const std::string& which);
  void build_wolf();
  void build_bandit();
  void build_spirit();
  void build_treant();
  void build_golem();
  void add_model_aura();
  Node3D& joint(glm::vec3 at);

  bool built_ = false;
  CreatureChoice::Choice choice_;
  Node3D* body_ = nullptr;
  FigureMesh* figure_ = nullptr;
  Node3D* orbit_ = nullptr;
  std::vector<Node3D*> joints_;
  double clock_ = 0.0;
  double since_bite_ = std::numeric_limits<double>::infinity();
  double windup_ = 0.45;
  double speed_ = 0.0;
  std::optional<glm::vec3> last_spot_;
  double height_ = CreatureChoice::WOLF_TALL;
};

}  // namespace zerav
