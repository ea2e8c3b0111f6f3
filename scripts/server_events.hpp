// Server events and hit presentation: every `s_event(kind, data)` the game server sends, turned
// into what the player sees and hears (strikes, split damage numbers, heals, bites and their
// warning cones, telegraphs, loot, chests, level-ups, notices, screen updates). The show goes
// through a Stage, the parts of the client it needs: the main scene controller gives the real
// one, tests a recording one.
//
// Sections: the stage, the dispatcher.
#pragma once

#include "engine/core/value.hpp"
#include "scripts/hit_feed.hpp"
#include "shared/hit_look.hpp"
#include "shared/impact.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

// ---- The stage -------------------------------------------------------------------------------

class EventStage {
 public:
  virtual ~EventStage() = default;

  // What the show reads.
  virtual int64_t my_id() const = 0;
  virtual int64_t now_ms() const = 0;
  virtual bool has_avatar(int64_t peer) const = 0;
  virtual glm::vec3 avatar_position(int64_t peer) const = 0;
  virtual std::string hero_of(int64_t peer) const = 0;  // "" without an avatar
  virtual bool has_monster(int64_t id) const = 0;
  virtual bool monster_is_boss(int64_t id) const = 0;
  virtual std::string monster_kind(int64_t id) const = 0;  // "wolf", "golem", "boss"
  virtual float ground_height(const glm::vec3& at) const = 0;
  // How far a hit number on a boss near `pos` rises (0 away from bosses).
  virtual float boss_hit_lift(const glm::vec3& pos) const = 0;
  virtual double own_max_hp() const = 0;
  virtual double roll() = 0;  // [0, 1)
  virtual bool chest_shown() const = 0;

  // Calls `fn` after `seconds` (at once for 0 or less) while the controller is in the world.
  virtual void later(double seconds, std::function<void()> fn) = 0;

  // The caster's view plays the strike and tells its impact times (seconds from now).
  virtual std::vector<double> strike(int64_t peer, std::string_view kind,
                                     std::optional<glm::vec3> at, std::string_view kind_fx) = 0;
  virtual bool own_impact(int64_t peer) const = 0;
  virtual bool layered(int64_t peer, std::string_view kind_fx) const = 0;
  virtual void skill_effect(int64_t peer, std::string_view kind_fx, const glm::vec3& ground,
                            double radius, double scale, int tier, bool hd) = 0;
  virtual void shout(int64_t peer, std::string_view kind_fx) = 0;
  // Camera shake and hit stop of the local player (and of the monsters near `at`).
  virtual void feel(const Impact::Feel& feel, int64_t peer, std::optional<glm::vec3> at,
                    double reach, double delay) = 0;

  // Sounds: positional on a bus, alerts, interface sounds.
  virtual void sound(std::string_view id, const glm::vec3& at, double db,
                     std::string_view bus = "SFX", double jitter = 0.08) = 0;
  virtual void ui_sound(std::string_view id, double db, std::string_view bus = "UI",
                        double jitter = 0.08) = 0;
  virtual void hit_sound(int64_t by, const glm::vec3& at) = 0;
  // The hurt voice of a hit on a player or a monster (already decided to play).
  virtual void hurt_voice(const Dict& hit, bool player_victim) = 0;
  // A boss telegraph's warning at `at`: the caster's when it is a boss, else the nearest boss's.
  virtual void warn(int64_t caster, const glm::vec3& at) = 0;

  // Effects.
  virtual void number(const glm::vec3& at, const HitLook::Look& look) = 0;
  virtual void sparks(const glm::vec3& at, const glm::vec4& color, int amount) = 0;
  virtual void crit_spark(const glm::vec3& at) = 0;
  virtual void burst(const glm::vec3& at, const glm::vec4& color, float reach) = 0;
  virtual void pillar(const glm::vec3& at, const glm::vec4& color, float radius) = 0;
  // The rim glow (and a critical's burn) on every visible monster within 1.5 m of `at`.
  virtual void glow_monsters(const glm::vec3& at, const glm::vec3& tint, bool crit) = 0;
  virtual void portal(const glm::vec3& at) = 0;
  virtual void legendary_orb() = 0;
  virtual void shake(double strength) = 0;
  // A world event's layered effect ("nivel", "cofre", "botin", "curacion", "revivir",
  // "viaje_salida", "viaje_llegada") at a point; loot in its rarity's tint. None by default.
  virtual void world_fx(std::string_view /*kind*/, const glm::vec3& /*at*/,
                        std::string_view /*rarity*/ = {}) {}
  // The yaw the camera looks along (loot shows beyond the hero as the player sees it).
  virtual float camera_yaw() const { return 0.0f; }

  // Bites: the body's lunge and the AUTO pilot's note, the warning cone, the landing.
  virtual void lunge(int64_t monster, double windup) = 0;
  virtual void note_bite(int64_t /*monster*/, bool /*on_me*/) {}
  virtual void cone(int64_t monster, double radius, double degrees, double alpha, double seconds,
                    double lock) = 0;
  virtual void bite_lands(int64_t monster, const Dict& bite) = 0;

  // The HUD and the screens.
  virtual void notice(std::string_view text) = 0;
  virtual void achievement(std::string_view text) = 0;
  virtual void chat(std::string_view channel, std::string_view name, std::string_view text) = 0;
  virtual void loot(const Dict& item, bool crafted) = 0;
  virtual void set_travel(const List& visited) = 0;
  // Payloads handed whole to the part that owns them (party, raid, wardrobe, telegraph, ...).
  virtual void pass(std::string_view kind, const Dict& data) = 0;
};

// ---- The dispatcher --------------------------------------------------------------------------

class ServerEvents {
 public:
  static constexpr float HIT_BASE_HEIGHT = 1.6f;
  static constexpr double GLOW_REACH = 1.5;
  static constexpr double COMMON_CONE = 80.0;
  static constexpr double COMMON_ALPHA = 0.45;
  static constexpr double BOSS_CONE = 120.0;
  static constexpr double CONE_MARGIN = 0.5;
  static constexpr float LOOT_LEGENDARY = 3;

  explicit ServerEvents(EventStage& stage) : stage_(stage) {}

  // One event; kinds the controller does not read are ignored.
  void on_event(std::string_view kind, const Dict& data);
  void show_hit(const Dict& data, int64_t amount, bool first);

  HitFeed feed;

 private:
  void on_strike(const Dict& data);
  void on_hit(const Dict& data);
  void on_bite(const Dict& data);
  void on_loot(const Dict& data, bool crafted);

  EventStage& stage_;
  int known_visited_ = -1;  // -1 until the first "travel" event
};

}  // namespace zerav
