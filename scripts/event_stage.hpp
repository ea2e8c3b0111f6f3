// The stage server events are shown on in the running client: the world views' avatars and
// monsters, the controller's world node, rig, HUD and effect player, and the sound player.
#pragma once

#include "art/contested_loot_fx.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/random.hpp"
#include "engine/core/weak_ref.hpp"
#include "scripts/client_nodes.hpp"
#include "scripts/server_events.hpp"

namespace zerav {

// Lets code that handles server events ask about the scene and act on it through plain ids, points
// and records. The const overrides mostly answer questions; the others mostly start something
// visible or audible. Peers and monsters are named by number, and the private lookups turn a
// number into a node or view, so callers of the overrides never hold one. The four objects passed
// at construction are kept by reference and must outlive the stage. Its own state is only a random
// generator and a weak reference to a chest.
class MonsterView;
class SessionState;
class WorldViews;

// Callers that hold an EventStage reference can run against another implementation with no scene
// behind it. The reference members also mean that an object of this class cannot be assigned to.
class MainEventStage : public EventStage {
 public:
  // Effects hang from `stage` (the main scene controller) when the world node is missing.
  MainEventStage(Node3D& stage, const ClientNodes& nodes, WorldViews& views,
                 const SessionState& session)
      : stage_(stage), nodes_(nodes), views_(views), session_(session) {}

  int64_t my_id() const override;
  int64_t now_ms() const override;
  bool has_avatar(int64_t peer) const override;
  // A plain vector cannot say that the peer is absent, so has_avatar is the question to ask first.
  glm::vec3 avatar_position(int64_t peer) const override;
  std::string hero_of(int64_t peer) const override;
  bool has_monster(int64_t id) const override;
  // A false here does not tell an ordinary monster from an unknown id; has_monster does.
  bool monster_is_boss(int64_t id) const override;
  std::string monster_kind(int64_t id) const override;
  float ground_height(const glm::vec3& at) const override;
  float boss_hit_lift(const glm::vec3& pos) const override;
  double own_max_hp() const override;
  double roll() override;
  // Asks the weak reference rather than a flag, so no call is needed here when the chest node goes
  // away by itself.
  bool chest_shown() const override { return chest_.valid(); }
  // Lends the node without ownership; use it at once and do not store it.
  ContestedLoot* chest() const { return chest_.get(); }
  // Frees any chest still shown and shows a new one at a point (a child of the stage).
  void show_chest(const glm::vec3& at, double seconds, std::string_view kind);
  // The function may run after the caller has returned, so it must not capture the caller's locals
  // by reference.
  void later(double seconds, std::function<void()> fn) override;
  std::vector<double> strike(int64_t peer, std::string_view kind, std::optional<glm::vec3> at,
                             std::string_view kind_fx) override;
  bool own_impact(int64_t peer) const override;
  bool layered(int64_t peer, std::string_view kind_fx) const override;
  void skill_effect(int64_t peer, std::string_view kind_fx, const glm::vec3& ground, double radius,
                    double scale, int tier, bool hd) override;
  void shout(int64_t peer, std::string_view kind_fx) override;
  void feel(const Impact::Feel& feel, int64_t peer, std::optional<glm::vec3> at, double reach,
            double delay) override;
  void sound(std::string_view id, const glm::vec3& at, double db, std::string_view bus,
             double jitter) override;
  void ui_sound(std::string_view id, double db, std::string_view bus, double jitter) override;
  void hit_sound(int64_t by, const glm::vec3& at) override;
  void hurt_voice(const Dict& hit, bool player_victim) override;
  void warn(int64_t caster, const glm::vec3& at) override;
  void number(const glm::vec3& at, const HitLook::Look& look) override;
  void sparks(const glm::vec3& at, const glm::vec4& color, int amount) override;
  void crit_spark(const glm::vec3& at) override;
  void burst(const glm::vec3& at, const glm::vec4& color, float reach) override;
  void pillar(const glm::vec3& at, const glm::vec4& color, float radius) override;
  void glow_monsters(const glm::vec3& at, const glm::vec3& tint, bool crit) override;
  void portal(const glm::vec3& at) override;
  void legendary_orb() override;
  void shake(double strength) override;
  void world_fx(std::string_view kind, const glm::vec3& at, std::string_view rarity) override;
  float camera_yaw() const override;
  void lunge(int64_t monster, double windup) override;
  void note_bite(int64_t monster, bool on_me) override;
  void cone(int64_t monster, double radius, double degrees, double alpha, double seconds,
            double lock) override;
  void bite_lands(int64_t monster, const Dict& bite) override;
  void notice(std::string_view text) override;
  void achievement(std::string_view text) override;
  void chat(std::string_view channel, std::string_view name, std::string_view text) override;
  void loot(const Dict& item, bool crafted) override;
  void set_travel(const List& visited) override;
  void pass(std::string_view kind, const Dict& data) override;

 private:
  Node3D* avatar(int64_t peer) const;
  MonsterView* monster(int64_t id) const;
  void show_status(const Dict& notice);
  // Gives a reference, so callers have no null to check; the fallback to the stage node makes that
  // possible.
  Node3D& stage_world() const;

  Node3D& stage_;
  const ClientNodes& nodes_;
  WorldViews& views_;
  const SessionState& session_;
  // The seed is fixed, so the same draws in the same order give the same values in each run.
  // Drawing changes the generator, which is why roll() is not const.
  Pcg32 rng_{2027};
  WeakRef<ContestedLoot> chest_;
};

}  // namespace zerav
