// The body of every creature that is not a hero: monsters, pets and mounts. It picks its look
// when it enters the world (a model file when one is shipped, else a procedural body of kit
// parts: wolf, bandit, spirit, treant or golem), then swings its legs at the pace of its own
// measured ground speed, bobs, lunges on bites and tips its head into the blow. It faces +z.
#pragma once

#include "art/creature_choice.hpp"
#include "engine/core/node3d.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class BladeTrail;
class FigureMesh;
namespace render {
class CPUParticles3D;
class MeshInstance3D;
}  // namespace render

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
  // Set before the body enters the world: a colour factor on every part's albedo (companions
  // and mounts). A merged body bakes it into its mesh, shared by the bodies of one look and tint.
  glm::vec3 tint{1.0f};
  // Set by the owner every frame.
  bool moving = false;

  void lunge(double windup);

  // Boss bodies. Dresses the body as boss `id`: true when the boss body is worn (before the body
  // is built, whether the id is a known boss); a second call with the same id changes nothing.
  // An unknown id wears the golem.
  bool wear_boss(const std::string& id);
  // A telegraph of `seconds` starts: the aura pulses and the blow lands as it ends.
  void channel(double seconds);
  // The enraged look; true only when it was just switched on. With `layered_aura` a layered rage
  // aura stands around the body instead, so the smoke is not doubled under it.
  bool rage(bool on, bool layered_aura = false);
  bool raging() const { return raging_; }
  bool channelling() const { return channelling_; }
  double channel_left() const { return channel_left_; }
  // The weapon trail's gate: -1 clear, 1 draw, 0 keep.
  int trail_state() const;
  Node3D* boss_model() const { return boss_model_; }
  Node3D* boss_weapon() const { return boss_weapon_; }
  Node3D* boss_arm() const { return boss_arm_; }
  BladeTrail* boss_trail() const { return boss_trail_; }
  const std::vector<render::MeshInstance3D*>& aura_rings() const { return rings_; }
  render::CPUParticles3D* aura_smoke() const { return smoke_; }
  double since_bite() const { return since_bite_; }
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
  bool body_built() const { return built_; }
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
  void tint_parts(Node& node);
  Node3D& joint(glm::vec3 at);
  void start_bite(double windup);
  bool build_boss();
  void build_boss_figure(Node3D& m, const std::string& id, double h);
  void build_boss_beast(Node3D& m, const std::string& id, double h);
  void build_boss_guardian(Node3D& m, double h);
  Node3D& boss_joint(Node3D& on, glm::vec3 at, bool swings);
  void build_aura(std::string_view hex);
  void boss_step(double delta);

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
  // The boss body.
  Node3D* boss_model_ = nullptr;
  Node3D* boss_arm_ = nullptr;
  Node3D* boss_hand_ = nullptr;
  Node3D* boss_weapon_ = nullptr;
  BladeTrail* boss_trail_ = nullptr;
  std::vector<render::MeshInstance3D*> rings_;
  std::vector<glm::vec4> ring_tints_;
  render::CPUParticles3D* smoke_ = nullptr;
  bool raging_ = false;
  bool channelling_ = false;
  double channel_left_ = 0.0;
  double channel_windup_ = 0.0;
};

}  // namespace zerav
