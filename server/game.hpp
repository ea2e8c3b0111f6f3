// The stand-in game server: the secured listening host with the network hub, the store and the
// accounts, and one thread of game logic at 60 Hz that moves every player with the shared
// movement step, runs the monsters, resolves strikes and bites, and sends snapshots, monster
// rows, self records and events. Requests go through the router to their family (router.hpp);
// those no family answers get a notice.
//
// Files: game.cpp (life, loop, wiring, sending), session.cpp (connection, join, leave, records),
// fight.cpp (the movement and combat tick, world state), family_*.cpp (the request families).
//
// Sections: configuration, GameServer (life, loop, test hooks, services of the families).
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "engine/net/host.hpp"
#include "server/accounts.hpp"
#include "server/monsters.hpp"
#include "server/player.hpp"
#include "server/router.hpp"
#include "server/store.hpp"
#include "server/world.hpp"
#include "shared/events_db.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zerav::server {

// The notices the server sends as "notice" events.
namespace Notice {
constexpr std::string_view NOT_YET = "Esto todavía no está disponible en este servidor.";
constexpr std::string_view CHAT_FAST = "Esperá un momento antes de volver a escribir.";
constexpr std::string_view LOCKED = "Se desbloquea en el nivel {}.";
constexpr std::string_view NO_CHI = "No tenés chi suficiente.";
constexpr std::string_view FULL = "El servidor está lleno. Probá más tarde.";
constexpr std::string_view ELSEWHERE = "Tu cuenta entró desde otro lugar.";
constexpr std::string_view NO_ITEM = "No se encontró ese objeto.";
constexpr std::string_view NO_MATERIALS = "No alcanzan los materiales.";
constexpr std::string_view BAG_FULL = "La bolsa está llena.";
constexpr std::string_view NO_POTION = "No te quedan pociones de ese tipo.";
constexpr std::string_view SAVE_FAILED = "No se pudo guardar tu progreso. Avisá al equipo.";
}  // namespace Notice

namespace ReportText {
constexpr std::string_view THANKS = "¡Gracias! Recibimos tu reporte.";
constexpr std::string_view WAIT = "Esperá un minuto antes de enviar otro reporte.";
constexpr std::string_view DAILY = "Ya enviaste muchos reportes hoy. Probá mañana.";
}  // namespace ReportText

// Reach of strike, hit, bite and hop events: whoever could see the monster rows of the place.
constexpr double EVENT_REACH = 61.0;
// The potions of the supply bag that an action word drinks.
constexpr std::array<std::string_view, 2> POTION_KINDS = {"potion_hp", "potion_chi"};

struct ServerConfig {
  std::string bind_address;  // "" = every interface
  uint16_t port = Rules::PORT;
  std::filesystem::path data_dir;  // the store lives here
  AccountSettings accounts;
  size_t max_players = Rules::MAX_PLAYERS;
  uint64_t seed = 1;
  // Seconds after the start until the valley boss first comes out.
  double boss_first = Events::BOSS_FIRST;
};

// Where the server keeps its data without a --data option: under the XDG data folder.
std::filesystem::path default_data_dir();

class GameServer {
 public:
  explicit GameServer(ServerConfig config);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Opens the store, builds the world and listens behind DTLS. "" on success, else a Spanish
  // message for the log.
  std::string start(const wire::TlsServerOptions& tls);
  // The same without a network: what would be sent goes to the sink (benchmarks, tests).
  using Sink = std::function<void(int peer, std::string_view call, const List& args)>;
  std::string start_offline(Sink sink);

  // Polls the network (waiting up to `timeout_ms`) and runs the 60 Hz ticks that are due.
  void poll(int timeout_ms);
  // Loops on poll until `stop` is set; saves everyone on the way out.
  void run(const std::atomic<bool>& stop);
  // One fixed tick of game logic.
  void tick();
  // Saves every joined player and closes the host.
  void shutdown();

  uint16_t port() const;
  wire::Host* host() { return host_.get(); }
  Store& store() { return store_; }
  const ServerConfig& config() const { return config_; }
  const GameWorld& world() const { return *world_; }
  size_t player_count() const { return players_.size(); }
  uint64_t ticks() const { return ticks_; }

  // A joined player without a network peer (benchmarks): its sends go to the sink.
  // `stored`: its records are kept in the store like a networked player's (fuzzing).
  int add_offline_player(std::string_view name, const glm::vec3& at, bool stored = false);
  void remove_offline_player(int peer);
  // The account key a joined player plays, "" for none.
  std::string account_of(int peer) const;
  // Hands a request of a joined player to its family, or says it is not available: what the
  // hub's request signals do (benchmarks and fuzzing call it directly).
  void route(int peer, std::string_view call, std::string_view op, std::string_view value,
             const Dict* context = nullptr);
  // Wakes every monster as if a player stood beside it.
  void wake_all_monsters() { all_awake_ = true; }
  // Puts a joined player's input as c_input would (benchmarks).
  void set_input(int peer, glm::vec2 move);

  // --- Services of the request families (game thread only) ---
  Player* joined(int peer);
  std::map<int, std::unique_ptr<Player>>& players() { return players_; }
  std::vector<Monster>& monsters() { return monsters_; }
  Pcg32& rng() { return rng_; }
  // Seconds of game time since the start.
  double now() const { return time_; }
  bool send(int peer, std::string_view call, const List& args);
  void event(int peer, std::string_view kind, const Dict& data);
  void event_near(const glm::vec3& at, std::string_view kind, const Dict& data);
  void notice(int peer, std::string_view text);
  void not_yet(int peer);
  void send_self(Player& p);
  void send_story(Player& p);
  // Stores level, experience and every record (`full`) or the wallet alone, in one transaction;
  // tells the player when that fails.
  bool save(Player& p, bool full = true);
  // Stores level, experience and the named records of the player in one transaction.
  bool save_records(Player& p, std::initializer_list<std::string_view> kinds);
  void refresh_stats(Player& p);
  void send_profiles_of(Player& p);
  // The player's profile changed: it goes to everyone, the player too.
  void profile_changed(Player& p);
  // The live party registry (Party's), kept by the party family.
  Dict& parties() { return parties_; }
  void gain_xp(Player& p, int64_t amount);
  // Damage to a player from a monster or a boss (`by` -1), after its shield and sleep: the hit
  // event, the combat lock, death at 0.
  void hurt(Player& p, double amount, int64_t by = -1, bool crit = false);
  // The player's combat stats with the running effects' modifiers.
  Dict combat_stats(const Player& p) const;
  // Whether a blow of one player may hurt another: both in contested ground, by posture.
  bool may_hurt(const Player& from, const Player& to) const;
  // A fair target for a player in dispute: hostile or wanted.
  static bool provokes(const Player& p);
  // Copies posture and notoriety into the world record that is stored.
  static void keep_pvp(Player& p);
  // A status effect from `source` (a monster id): the "effect" event; the list goes out with
  // the next snapshot.
  void afflict(Player& p, const Dict& on_hit, int64_t source);
  // Tells every family of a deed the chronicle may count.
  void deed(Player& p, std::string_view type, std::string_view target, int64_t amount);
  // The charges left in each crystal vein, by vein index (the mining family keeps them).
  std::vector<int>& veins() { return veins_; }
  // Puts the player's body at a point, still.
  void place(Player& p, const glm::vec3& at);
  // Where boss fights run now (the boss family keeps it): no travel starts or ends near one.
  std::vector<glm::vec3>& fights() { return fights_; }
  // The server's day text, "2027-01-01" (UTC): daily records roll when it changes.
  std::string today() const;
  // The chronicle step of a player (QuestDb's quest state).
  int64_t quest_step(const Player& p) const;

 private:
  struct Connection {
    std::string address;
  };

  void wire();
  // Network events and requests.
  void on_connected(int peer);
  void on_disconnected(int peer);
  void on_account(int peer, const std::string& op, const std::string& user,
                  const std::string& password);
  void on_join(int peer, const std::string& name, const std::string& token, const std::string& hero,
               const std::string& skin, const std::string& look);
  void on_input(int peer, glm::vec2 move, bool held);
  void on_target(int peer, glm::vec3 point);
  // Players.
  // `offline`: a player without a peer whose records are not stored.
  Player& enter(int peer, const Session& session, std::string_view name, std::string_view hero,
                std::string_view skin, std::string_view look, bool offline = false);
  void leave(int peer);
  Dict profile_of(const Player& p) const;
  Dict self_of(const Player& p) const;

  // Game logic.
  void step_players(double dt);
  void step_monsters(double dt);
  // What a strike may hit, nearest first: living monsters and players it may hurt.
  struct Target {
    double distance = 0.0;
    glm::vec3 at{0.0f};
    Monster* monster = nullptr;
    Player* player = nullptr;
  };
  void strike(Player& p, std::string_view kind);
  void ultimate(Player& p);
  std::vector<Target> targets_near(const Player& p, const glm::vec3& centre, double reach);
  // Faces the first target and fills the strike message's aim and weapon keys.
  void aim(Player& p, Dict& msg, const Target* first);
  // Deals `base` damage to each target: hits, the ultimate's charge, kills.
  void deal(Player& p, const std::vector<Target>& hits, double base);
  void player_killed(Player& killer, Player& victim, bool provoked);
  void on_action_word(Player& p, std::string_view action);
  void kill(Player& p, Monster& m);
  // Neighbours of a struck monster join its fight.
  void call_pack(const Monster& caller, int peer);
  void bitten(const Monster& m, int peer);
  void die(Player& p);
  void revive(Player& p, std::string_view kind);
  void drink(Player& p, std::string_view potion);
  void send_world_state();
  void send_effects(Player& p);
  // The actions of the combat tick, registered on the router like a family's.
  void add_actions();

  ServerConfig config_;
  Store store_;
  std::unique_ptr<Accounts> accounts_;
  std::unique_ptr<GameWorld> world_;
  std::vector<Monster> monsters_;
  std::shared_ptr<wire::Host> host_;
  std::unique_ptr<Net::Hub> hub_;
  Router router_;
  std::vector<glm::vec3> fights_;
  Dict parties_;
  std::vector<int> veins_;
  Sink sink_;
  Pcg32 rng_;
  std::unordered_map<int, Connection> connections_;
  std::map<int, std::unique_ptr<Player>> players_;
  uint64_t ticks_ = 0;
  double time_ = 0.0;  // seconds of game time
  double next_tick_ms_ = 0.0;
  int next_offline_peer_ = 1000000;
  bool all_awake_ = false;
  bool started_ = false;
};

}  // namespace zerav::server
