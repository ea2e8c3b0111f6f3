// The main scene controller (scripts/main): the client's spine. It parses the user arguments,
// builds every world node in its start-up order, owns every stateful part of the client, is
// the only part besides the account flow that talks to the server, turns each HUD request into
// one remote call, applies the network hub's signals, and joins and leaves the game.
//
// Sections: members, start-up, connection, ping, welcome and disconnect, requests, hub
// signals, report context.
#pragma once

#include "art/shadow_governor.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/net/host.hpp"
#include "scripts/local_control.hpp"
#include "scripts/server_link.hpp"
#include "scripts/user_args.hpp"
#include "shared/boss_fight.hpp"
#include "shared/graphics.hpp"
#include "shared/player_net.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zerav {

namespace World {
class WorldNode;
}
namespace Net {
class Hub;
}
namespace input {
struct InputEvent;
class Input;
}  // namespace input
class Valley;
class CameraRig;
class Weather;
class AutoPilot;
class PathFollower;
class TownFolk;
class MusicDirector;
class AmbienceDirector;
class Hud;
class AccountFlow;
class Vfx;
class ServerEvents;
class MainEventStage;
class WorldInput;
class AvatarView;
class MonsterView;

class Main : public Node3D, public MonsterViews {
 public:
  static constexpr std::string_view CONNECT_FAILED =
      "No se pudo conectar. ¿Está encendido el servidor?";
  static constexpr std::string_view SERVER_CLOSED = "El servidor cerró la conexión.";
  static constexpr std::string_view LOGIN_CLOSED = "Ingresá a tu cuenta para jugar.";
  static constexpr std::string_view CONNECTING = "Conectando...";
  static constexpr double PING_SECONDS = 1.0;
  static constexpr double CUE_REACH = 14.0;
  static constexpr float MARKER_LIFT = 0.08f;  // the target ring floats this far over the ground
  // The file (PEM) named here is trusted as a certificate authority, besides the system's: a
  // private server's own authority, or the certificate `make play` made for its local server.
  static constexpr std::string_view TRUST_ENV = "ZERAV_TLS_CA";

  explicit Main(std::vector<std::string> user_args);
  ~Main() override;

  // --- Members read by the views, AUTO, the path follower and the bot -------------------------
  UserArgs::Args args;
  World::WorldNode* world = nullptr;
  Valley* valley = nullptr;
  Node3D* pets = nullptr;
  Node3D* mounts = nullptr;
  Weather* weather = nullptr;
  CameraRig* rig = nullptr;
  Hud* hud = nullptr;
  Node* status_fx = nullptr;
  AutoPilot* auto_pilot = nullptr;
  Node3D* marker = nullptr;
  Node3D* navigation = nullptr;
  PathFollower* traveler = nullptr;
  TownFolk* folk = nullptr;
  AccountFlow* account = nullptr;
  MusicDirector* _music = nullptr;
  AmbienceDirector* _ambience = nullptr;
  Node* bot = nullptr;
  Vfx* vfx = nullptr;
  ServerEvents* events() const { return events_.get(); }

  std::string graphics;
  std::string my_hero;
  std::string _player_name = "Discípulo";
  bool _joined = false;
  int64_t my_id = 0;
  AvatarView* me = nullptr;
  // The held keys the tick reads (the program's input; none in headless runs).
  const input::Input* keys = nullptr;
  double _ping_wait = 0.0;
  bool _touch_jump = false;
  glm::vec2 bot_move{0.0f};
  bool bot_held = false;

  std::map<int64_t, AvatarView*> avatars;
  std::map<int64_t, MonsterView*> monsters;
  void each_monster_view(const MonsterVisit& visit) const override;
  // The own row with the self record merged over it; the own zone and mining channel of the
  // previous own entry; the monster target and the last danger warning.
  Dict my_data;
  int64_t _target_id = -1;
  // The monster body carrying the target ring.
  WeakRef<Node3D> _outlined;
  // The raid view of the last "raid" event ({} outside a raid).
  Dict _raid;
  std::string _my_zone_id;
  int _my_zone = -1;
  double _my_channel = 0.0;
  std::string _danger_key;
  int64_t _boss_fight_ms = -1;
  PlayerNet::Profiles profiles;
  Dict last_self;
  List players;
  List beast_rows;
  List vein_charges;
  Dict my_gear, story, war;
  std::string my_clan, chronicle_line, nearby_npc;
  BossFight::State boss_fight = BossFight::fresh();
  // The attack buffer, the last sends and the self record's cooldowns.
  LocalControl::Attacks _attacks;
  // The action to take when the path follower arrives (talk to an NPC, mine ...), or "".
  std::string pending_arrival;
  // The clicked player target (peer id), -1 for none.
  int64_t _player_target = -1;
  // Keys, buttons and motion the interface left, clicks and the developer previews.
  std::unique_ptr<WorldInput> world_input;

  // --- Operations -----------------------------------------------------------------------------
  void connect_to_server(const std::string& host, const std::string& player_name);
  std::string _identity();
  void _on_welcomed(int64_t peer);
  void _on_disconnected(std::string_view message);
  Dict _report_context() const;
  void _update_ping(double delta);
  void do_action(const std::string& action);
  bool _attack_ready(const std::string& action);
  double _cooldown_left(const std::string& action, int64_t now) const;
  void _flush_queue();
  // An event the interface did not take (the program routes them here).
  void _unhandled_input(input::InputEvent& e);
  // Local control (scripts/main_control.cpp): the fixed-rate tick's control steps.
  void _control_tick(double delta);
  void _reconcile(glm::vec2 move, double delta);
  void _arrive(int domain);
  void _zone_changes(const Dict& entry);
  // The strike may start locally: unlocked at the level, alive, and chi for its cost.
  bool _may_strike(const std::string& action) const;
  // Snapshots and monster rows (scripts/main_views.cpp).
  void _on_snapshot(const List& rows, const List& veins);
  void _on_monsters(const FloatArray& packed);
  void _update_target();
  MonsterView* _pick_target();
  // Moves the target ring to `model` (none: takes it away).
  void _outline(Node3D* model, bool elite);
  // A "raid" event: kept, shown on the raid bar, and its boss worn by the raid's monster view.
  void _set_raid(const Dict& raid);
  bool _beast_alive(int64_t id) const;
  void move_to(const glm::vec3& point);
  void stop_moving();
  const List& beasts() const { return beast_rows; }
  int veins_left(size_t index) const;
  bool joined() const { return _joined; }

  // Where the remote calls go (the hub's peer unless a test gives its own).
  void set_link(ServerLink* link) { link_ = link ? link : &hub_link_; }
  ServerLink& link() { return *link_; }
  wire::Host* peer() const { return peer_.get(); }
  // What the last graphics application gave the view.
  const Graphics::View& view() const { return view_; }
  // After each application of a profile (start-up, the quality button, a window resize): what
  // the view should draw with; the program hands it to the renderer.
  Signal<const Graphics::ViewQuality&, const std::string&> view_changed;
  // Every change of the window size applies the current profile again.
  void on_window_resized(glm::ivec2 pixels);
  // Frames per second, measured over the last second of frames.
  double fps() const { return fps_; }

 protected:
  void ready() override;
  void exit_tree() override;

 private:
  friend class WorldInput;
  void process(double delta) override;
  void physics_process(double delta) override;
  void build_world();
  void build_navigation();
  void wire_hud();
  void wire_hub();
  void wire_account();
  void _set_graphics(std::string_view profile);
  void _toggle_quality();
  void on_war(const Dict& data);
  void on_story(const Dict& data);
  void drop_peer();

  // Server events and their show (scripts/server_events, scripts/event_stage).
  std::unique_ptr<MainEventStage> event_stage_;
  std::unique_ptr<ServerEvents> events_;
  std::unique_ptr<Net::Hub> own_hub_;
  Net::Hub* hub_ = nullptr;
  HubLink hub_link_;
  ServerLink* link_ = &hub_link_;
  std::shared_ptr<wire::Host> peer_;
  std::string trust_pem_;
  Graphics::View view_;
  double fps_time_ = 0.0;
  int fps_frames_ = 0;
  double fps_ = 0.0;
  int window_height_ = 0;
};

}  // namespace zerav
