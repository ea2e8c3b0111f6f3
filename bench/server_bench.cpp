// The stand-in server's 60 Hz tick with 32 players spread over the field spots and every monster
// of the spawn plan awake, and the bytes per second each client is sent, without and with one
// world request a second from each player, and with one request a second of the progression,
// economy and social families, and with all 32 at one camp striking; and one market page of a
// full book. Goals: a tick under 2 ms, under 15 KB/s per client in the spread scenes, a market
// page under 1 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/net/codec.hpp"
#include "server/game.hpp"
#include "shared/market_rules.hpp"

namespace {

using namespace zerav;

// Per datagram on the link: the DTLS record (AES-GCM) and ENet's own header and command. The
// bots count UDP payloads, so this is what they see beyond the encoded calls.
constexpr double LINK_OVERHEAD = 37.0 + 10.0;

struct Counting {
  double payload = 0.0;
  double messages = 0.0;
  // Payload bytes by call, and by event kind for s_event ("s_event:hit").
  std::map<std::string, double> by_call;
};

struct Scene {
  std::filesystem::path dir;
  std::unique_ptr<server::GameServer> server;
  Counting sent;
  std::vector<int> players;

  // `records`: the server's records the store holds before the start (a full market book).
  // `crowded`: all 32 at one camp, everyone in everyone's view, as a crowd of bots gathers;
  // otherwise a few at each of a spread of spots.
  explicit Scene(const Dict& records = {}, bool crowded = false) {
    log::set_quiet(true);
    dir = std::filesystem::temp_directory_path() /
          ("zerav_server_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    if (!records.empty()) {
      server::Store store;
      std::filesystem::create_directories(dir);
      store.open(dir / server::STORE_FILE);
      store.save_together({}, records);
    }
    server::ServerConfig config;
    config.data_dir = dir;
    config.accounts.cost = server::HashCost::lightest();
    server = std::make_unique<server::GameServer>(config);
    server->start_offline([this](int, std::string_view call, const List& args) {
      Bytes out;
      if (!wire::encode_call(call, args, out)) return;
      sent.payload += static_cast<double>(out.size());
      sent.messages += 1.0;
      std::string key(call);
      if (call == "s_event" && !args.empty()) key += ":" + args[0].as_text();
      sent.by_call[key] += static_cast<double>(out.size());
    });
    // Players among the monsters of the spawn plan, a few at each of a spread of spots.
    const auto& spawns = server->world().spawns();
    for (int i = 0; i < 32; ++i) {
      const server::Spawn& s = spawns[crowded ? 0 : (static_cast<size_t>(i) * 37) % spawns.size()];
      const glm::vec3 at = crowded ? s.home + glm::vec3(static_cast<float>(i % 6) * 2.0f, 0.0f,
                                                        static_cast<float>(i / 6) * 2.0f)
                                   : s.home + glm::vec3(static_cast<float>(i % 4), 0.0f, 3.0f);
      players.push_back(server->add_offline_player("Banco " + std::to_string(i), at));
    }
    server->wake_all_monsters();
    steer(0);
    // Past the join burst and into the steady state.
    for (int t = 0; t < 120; ++t) server->tick();
  }
  ~Scene() {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  // The bytes each client was sent per second over `ticks`.
  void report(benchmark::State& state, uint64_t ticks) const {
    const double seconds = static_cast<double>(ticks) / 60.0;
    const double clients = static_cast<double>(players.size());
    state.counters["payload_B_s_per_client"] = sent.payload / seconds / clients;
    state.counters["link_B_s_per_client"] =
        (sent.payload + sent.messages * LINK_OVERHEAD) / seconds / clients;
    // The four heaviest calls, so a rise shows where it comes from.
    std::vector<std::pair<double, std::string>> heavy;
    for (const auto& [call, bytes] : sent.by_call) heavy.emplace_back(bytes, call);
    std::sort(heavy.rbegin(), heavy.rend());
    for (size_t i = 0; i < heavy.size() && i < 4; ++i)
      state.counters[heavy[i].second] = heavy[i].first / seconds / clients;
  }
  // Each player walks a slow circle, turning with the tick.
  void steer(uint64_t tick) {
    for (size_t i = 0; i < players.size(); ++i) {
      const double a = static_cast<double>(tick) * 0.01 + static_cast<double>(i);
      server->set_input(
          players[i], glm::vec2(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))));
    }
  }
};

void BM_Tick32Players(benchmark::State& state) {
  Scene scene;
  uint64_t tick = 0;
  scene.sent = {};
  for (auto _ : state) {
    if (++tick % 30 == 0) scene.steer(tick);
    scene.server->tick();
  }
  scene.report(state, tick);
  state.counters["monsters"] = static_cast<double>(scene.server->world().spawns().size());
}
BENCHMARK(BM_Tick32Players)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Every player at one camp, striking its monsters: each client hears of all 31 others, and the
// player rows alone cost 30 bytes x 20 Hz for each player in view.
void BM_Tick32PlayersCrowded(benchmark::State& state) {
  Scene scene({}, true);
  uint64_t tick = 0;
  scene.sent = {};
  for (auto _ : state) {
    if (++tick % 30 == 0) scene.steer(tick);
    // Player i strikes on tick i of each 40 (about every 0.67 s, as the bots do).
    const size_t i = tick % 40;
    if (i < scene.players.size()) scene.server->route(scene.players[i], "c_action", "attack", "");
    scene.server->tick();
  }
  scene.report(state, tick);
}
BENCHMARK(BM_Tick32PlayersCrowded)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same fight with every player also sending one world request a second, spread over the
// ticks: trips, extractions, talk, rooms, scrolls and purchases, as the families answer them.
void BM_Tick32PlayersWithRequests(benchmark::State& state) {
  struct Ask {
    std::string_view call, op, value;
  };
  static constexpr std::array<Ask, 8> ASKS = {
      {{"c_world", "teleport", "stone_0"},
       {"c_action", "mine", ""},
       {"c_story", "talk", "shen_yun"},
       {"c_world", "enter_room", "cistern"},
       {"c_action", "scroll_return", ""},
       {"c_story", "buy", "skill:attack"},
       {"c_world", "teleport", "waypoint_sendero_cristal_zerav"},
       {"c_world", "leave_room", ""}}};
  Scene scene;
  uint64_t tick = 0;
  scene.sent = {};
  for (auto _ : state) {
    if (++tick % 30 == 0) scene.steer(tick);
    // Player i asks on tick i of each second.
    const size_t i = tick % 60;
    if (i < scene.players.size()) {
      const Ask& a = ASKS[(tick / 60 + i) % ASKS.size()];
      scene.server->route(scene.players[i], a.call, a.op, a.value);
    }
    scene.server->tick();
  }
  scene.report(state, tick);
}
BENCHMARK(BM_Tick32PlayersWithRequests)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A market book at its cap, every offer a bundle from one of 25 sellers.
Dict full_market() {
  Dict book = Market::new_market();
  for (int i = 0; i < Market::MAX_LISTINGS; ++i) {
    const std::string seller = "vendedor_" + std::to_string(i / Market::MAX_PER_SELLER);
    book = Market::publish(book, seller, "Vendedor", Dict{{"lot", "crystals"}}, 60 + i);
  }
  return book;
}

// The same fight with every player sending one request a second of the progression, economy
// and social families: the market page of a full book, the arena, the board, spirits,
// companions, wardrobe, mounts, clans, a raid refused for want of a party, the daily claim.
void BM_Tick32PlayersWithSocialRequests(benchmark::State& state) {
  struct Ask {
    std::string_view call, op, value;
  };
  static constexpr std::array<Ask, 12> ASKS = {{{"c_world", "market_list", ""},
                                                {"c_world", "arena_refresh", ""},
                                                {"c_world", "board_refresh", ""},
                                                {"c_world", "spirit_refresh", ""},
                                                {"c_world", "pet_refresh", ""},
                                                {"c_world", "wardrobe_refresh", ""},
                                                {"c_action", "mount", ""},
                                                {"c_clan", "refresh", ""},
                                                {"c_world", "raid_open", "mist_fox_matron"},
                                                {"c_claim", "checkin", ""},
                                                {"c_world", "arena_queue", ""},
                                                {"c_world", "arena_cancel", ""}}};
  Scene scene(Dict{{"market", full_market()}});
  uint64_t tick = 0;
  scene.sent = {};
  for (auto _ : state) {
    if (++tick % 30 == 0) scene.steer(tick);
    const size_t i = tick % 60;
    if (i < scene.players.size()) {
      const Ask& a = ASKS[(tick / 60 + i) % ASKS.size()];
      scene.server->route(scene.players[i], a.call, a.op, a.value);
    }
    scene.server->tick();
  }
  scene.report(state, tick);
}
BENCHMARK(BM_Tick32PlayersWithSocialRequests)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// One market page (the whole book at its cap) answered to one player.
void BM_MarketListFullBook(benchmark::State& state) {
  Scene scene(Dict{{"market", full_market()}});
  const int peer = scene.players.front();
  for (auto _ : state) scene.server->route(peer, "c_world", "market_list", "");
  state.counters["offers"] = Market::MAX_LISTINGS;
}
BENCHMARK(BM_MarketListFullBook)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
