// The local player (scripts/main, local control section): the fixed-rate tick's control steps
// (the held keys or the bot's drive, `c_input`, the shared movement step, keeping out of boss
// bodies, pulling back toward the server's position), domain arrival and zone notices, and
// the single entry of every player action with its attack buffer and strike prediction. The
// main scene controller owns it; readers see it as a `PlayerState`.
#pragma once

#include "scripts/client_nodes.hpp"
#include "scripts/game_state.hpp"
#include "scripts/local_control.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zerav {

namespace input {
class Input;
}
class Session;
class WorldViews;

class LocalPlayer final : public PlayerState {
 public:
  static constexpr double BOSS_NEAR = 12.0;    // metres (flat): bosses nearer push the body out
  static constexpr float MARKER_LIFT = 0.08f;  // the target ring floats this far over the ground

  LocalPlayer(ClientNodes& nodes, Session& session, WorldViews& views)
      : nodes_(nodes), session_(session), views_(views) {}

  AvatarView* avatar() const override { return me; }
  const std::string& hero() const override { return my_hero; }

  // The own avatar view, from its first own row to the next disconnect.
  AvatarView* me = nullptr;
  std::string my_hero;
  // The held keys the tick reads (the program's input; none in headless runs).
  const input::Input* keys = nullptr;
  // With the `bot` argument these drive instead of the keys and the touch controls.
  glm::vec2 bot_move{0.0f};
  bool bot_held = false;
  bool touch_jump = false;
  // The action to take when the path follower arrives (talk to an NPC, mine ...), or "".
  std::string pending_arrival;
  // An arrival action that talks to the NPC whose id follows.
  static constexpr std::string_view TALK_ON_ARRIVAL = "talk:";
  // The player was moved into another domain (after the follower and AUTO were stopped).
  std::function<void()> domain_changed;
  // Every own player entry, after its zone notices and story line.
  std::function<void(const Dict& entry)> own_entry_seen;
  // The attack buffer, the last sends and the self record's cooldowns.
  LocalControl::Attacks attacks;

  // The own avatar view was made at `at`: the rig follows it and feels its landings.
  void adopt(AvatarView& view, const glm::vec3& at);
  // The own view went (its row left, or a disconnect).
  void lose();

  // The control steps of one fixed tick.
  void tick(double delta);
  void flush_queue();
  void do_action(const std::string& action);
  double cooldown_left(const std::string& action, int64_t now) const;
  // The self record arrived.
  void on_self(const Dict& self);
  // Each own player entry: the zone notices.
  void zone_changes(const Dict& entry);
  void move_to(const glm::vec3& point);
  void stop_moving();
  // The strike may start locally: unlocked at the level, alive, and chi for its cost.
  bool may_strike(const std::string& action) const;

  // --- The story: talking to the people of the refuge and the quest line -----------------------
  // Tells the server and opens that NPC's dialogue.
  void talk_to(std::string_view npc_id);
  // Opens the dialogue for an NPC once a story record is known.
  void open_dialog(std::string_view npc_id);
  // A story record arrived: the quest line, and the open service dialogue of the NPC at hand
  // shows the new prices and holdings.
  void on_story();
  // A quest finished: its giver says so.
  void quest_done(std::string_view quest_id);
  // Rebuilds the story line and gives it to the HUD when it changed.
  void refresh_story();
  // The NPC within talking range of the local player: greeted when it changes, and the
  // dialogue closes when none is left (every tick while joined and alive).
  void watch_folk(const glm::vec3& at);

 private:
  void reconcile(glm::vec2 move, double delta);
  void arrive(int domain);
  bool attack_ready(const std::string& action);
  glm::vec2 read_move(bool& held);

  ClientNodes& nodes_;
  Session& session_;
  WorldViews& views_;
  bool refused_logged_ = false;

  std::string my_zone_id_;
  int my_zone_ = -1;
};

}  // namespace zerav
