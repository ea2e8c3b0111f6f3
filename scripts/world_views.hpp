// The world views (scripts/main, views section): the server's world state applied to the
// client's views. The player rows of each snapshot create, update and free avatar views; the
// monster rows create, update and hide monster views; the own entry feeds the HUD, the music,
// the camera, the danger warnings and the boss-fight tracker; the target bar and the target
// ring stay on the right monster or player. It also keeps the hub's records the views and the
// local player read. The main scene controller owns it; readers see it as a `WorldState`.
#pragma once

#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "scripts/client_nodes.hpp"
#include "scripts/game_state.hpp"
#include "scripts/player_rows.hpp"
#include "shared/boss_fight.hpp"
#include "shared/player_net.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class Session;
class LocalPlayer;
class TargetBar;
class MainEventStage;

class WorldViews final : public WorldState {
 public:
  static constexpr float BOSS_FADE_REACH = 30.0f;  // metres (flat) from the player

  // Views are made as children of `stage` (the main scene controller).
  WorldViews(Node3D& stage, ClientNodes& nodes, const Session& session, LocalPlayer& player)
      : stage_(stage), nodes_(nodes), session_(session), player_(player) {}

  AvatarView* avatar(int64_t peer) const override;
  MonsterView* monster(int64_t id) const override;
  const Dict& own_entry() const override { return my_data; }
  const Dict& self_record() const override { return last_self; }
  std::span<const PlayerRow> players() const override { return players_; }
  const List& beasts() const override { return beast_rows; }
  int veins_left(size_t index) const override;

  // --- The hub's messages (ignored unless joined) ---------------------------------------------
  void on_profiles(const List& profiles);
  void on_snapshot(std::span<const uint8_t> rows, const List& veins);
  // Record form: player entries as tests and tools write them.
  void on_snapshot(const List& entries, const List& veins);
  void on_monsters(const FloatArray& packed);
  // A "raid" event: kept, shown on the raid bar, and its boss worn by the raid's monster view.
  void set_raid(const Dict& raid);
  // A disconnect: every view goes at the end of the frame, the boss-fight state and the hub's
  // records go; the rows, the targets and the raid view stay until the next messages.
  void leave();

  // Every frame: bosses between the camera at `eye` and the local player fade, the hero shows
  // as a silhouette while one does, and the see-through stone follows the player.
  void keep_hero_seen(const glm::vec3& eye, double delta);

  const PlayerNet::Profiles& profiles() const { return profiles_; }
  bool beast_alive(int64_t id) const;
  void update_target();

  std::map<int64_t, AvatarView*> avatars;
  std::map<int64_t, MonsterView*> monsters;
  // The own row with the self record merged over it, and the last self record.
  Dict my_data;
  Dict last_self;
  // The monster target and the clicked player target (peer id), -1 for none.
  int64_t target_id = -1;
  int64_t player_target = -1;
  // The raid view of the last "raid" event ({} outside a raid).
  Dict raid;
  BossFight::State boss_fight = BossFight::fresh();
  // The hub's records of this session.
  Dict my_gear, story, war;
  std::string my_clan;
  // The NPC within talking range ("" for none) and the story line last given to the HUD.
  std::string nearby_npc;
  Dict story_line;
  // Where the valley boss's contested chest is shown from the world status (set once the
  // controller's event stage exists).
  MainEventStage* event_stage = nullptr;

 private:
  void apply_players(std::vector<PlayerRow> rows, const List& veins);
  void apply_own(AvatarView& view, const Dict& entry);
  // Each vein's charge, mining and holding clan from the last rows and the war state.
  void show_veins();
  MonsterView* pick_target();
  // A vein being taken around the player, or the vein being mined, on the target bar; false
  // when neither applies.
  bool vein_target(TargetBar& bar, glm::vec3 here);
  // Near a siege vein while the siege is known but not running: a notice, once per vein.
  void hint_siege(glm::vec3 here);
  int siege_hint_ = -1;
  // How near a vein a mining player stands for its charges to show.
  static constexpr float MINING_NEAR = 3.7f;
  // Moves the target ring to `model` (none: takes it away).
  void outline(Node3D* model, bool elite);
  // A server row with a position that is no number: logged the first time only.
  void refuse_once(std::string_view what, int64_t id);

  Node3D& stage_;
  ClientNodes& nodes_;
  const Session& session_;
  LocalPlayer& player_;
  PlayerNet::Profiles profiles_;
  std::vector<PlayerRow> players_;
  List beast_rows;
  List vein_charges;
  WeakRef<Node3D> outlined_;
  std::string danger_key_;
  int64_t boss_fight_ms_ = -1;
  double my_channel_ = 0.0;
  bool refused_logged_ = false;
};

}  // namespace zerav
