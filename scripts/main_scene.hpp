// The main scene controller (scripts/main): the client's spine. It parses the user arguments,
// builds every world node in its start-up order and owns them (`ClientNodes`), applies the
// graphics profile, joins and leaves the game, and hands the network hub's messages on. Its
// four pieces do the rest: the session (connection, account, identity, ping), the local player
// (control, reconciliation, actions), the world views (snapshots, monster rows, targeting) and
// the request router (HUD requests to remote calls). Others read those through their narrow
// interfaces (scripts/game_state.hpp).
#pragma once

#include "art/shadow_governor.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "scripts/client_nodes.hpp"
#include "scripts/local_player.hpp"
#include "scripts/request_router.hpp"
#include "scripts/session.hpp"
#include "scripts/story_walks.hpp"
#include "scripts/user_args.hpp"
#include "scripts/world_views.hpp"
#include "shared/graphics.hpp"

#include <glm/vec2.hpp>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

namespace Net {
class Hub;
}
namespace input {
struct InputEvent;
}
class ServerEvents;
class MainEventStage;
class CinematicPlayer;
class WorldInput;

class Main : public Node3D, public ClientNodes, public MonsterViews {
 public:
  static constexpr std::string_view CONNECT_FAILED =
      "No se pudo conectar. ¿Está encendido el servidor?";
  static constexpr std::string_view SERVER_CLOSED = "El servidor cerró la conexión.";
  static constexpr std::string_view LOGIN_CLOSED = "Ingresá a tu cuenta para jugar.";
  static constexpr std::string_view CONNECTING = "Conectando...";
  static constexpr double CUE_REACH = 14.0;

  explicit Main(std::vector<std::string> user_args);
  ~Main() override;

  UserArgs::Args args;
  std::string graphics;
  // Keys, buttons and motion the interface left, clicks and the developer previews.
  std::unique_ptr<WorldInput> world_input;

  Session& session() { return session_; }
  const Session& session() const { return session_; }
  LocalPlayer& player() { return player_; }
  const LocalPlayer& player() const { return player_; }
  WorldViews& views() { return views_; }
  const WorldViews& views() const { return views_; }
  StoryWalks& walks() { return walks_; }
  ServerEvents* events() const { return events_.get(); }
  bool joined() const { return session_.joined(); }

  void connect_to_server(const std::string& host, const std::string& player_name);
  void _on_welcomed(int64_t peer);
  void _on_disconnected(std::string_view message);
  Dict _report_context() const;
  // The round-trip display's step, first in every fixed tick.
  void _update_ping(double delta);
  // The maps' inputs from the game: the valley map's route, the region map's level and place.
  void _feed_maps();
  void _toggle_quality();
  // An event the interface did not take (the program routes them here).
  void _unhandled_input(input::InputEvent& e);
  void each_monster_view(const MonsterVisit& visit) const override;

  // What the last graphics application gave the view.
  const Graphics::View& view() const { return view_; }
  // After each application of a profile (start-up, the quality button, a window resize): what
  // the view should draw with; the program hands it to the renderer.
  Signal<const Graphics::ViewQuality&, const std::string&> view_changed;
  // Every change of the window size applies the current profile again.
  void on_window_resized(glm::ivec2 pixels);
  // Frames per second, measured over the last second of frames.
  double fps() const { return fps_; }

  // --- Chapter cinematics ---------------------------------------------------------------------
  // Plays a chapter's cinematic over the world (the HUD and the own avatar hidden meanwhile);
  // a replay (the chronicle's) is not reported to the server. Gives the player, whose
  // `finished(chapter, skipped)` tells the end, or none when one already plays or the chapter
  // has no scene.
  CinematicPlayer* play_cinematic(int chapter, bool replay = false);
  // The cinematic playing now, or none.
  CinematicPlayer* cinematic() const;
  // A story record arrived: the current chapter's cinematic starts when it is due.
  void _maybe_cinematic();
  // Chapters whose cinematic this run started on its own (replays never enter).
  std::set<int> cinematic_sent;

 protected:
  void ready() override;
  void exit_tree() override;

 private:
  void process(double delta) override;
  void physics_process(double delta) override;
  void build_world();
  void build_navigation();
  void wire_hub();
  void wire_account();
  void _set_graphics(std::string_view profile);
  void on_war(const Dict& data);
  void on_story(const Dict& data);

  Session session_;
  LocalPlayer player_;
  WorldViews views_;
  RequestRouter router_;
  StoryWalks walks_;
  // Server events and their show (scripts/server_events, scripts/event_stage).
  std::unique_ptr<MainEventStage> event_stage_;
  std::unique_ptr<ServerEvents> events_;
  Net::Hub* hub_ = nullptr;
  Graphics::View view_;
  double fps_time_ = 0.0;
  int fps_frames_ = 0;
  double fps_ = 0.0;
  int window_height_ = 0;
  int frames_begun_ = 0;  // the valley's build starts after the first frame
  WeakRef<CinematicPlayer> cinematic_;
};

}  // namespace zerav
