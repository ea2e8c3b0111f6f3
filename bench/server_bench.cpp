// The stand-in server's 60 Hz tick with 32 players spread over the field spots and every monster
// of the spawn plan awake, and the bytes per second each client is sent, without and with one
// world request a second from each player. Goals: a tick under 2 ms, under 15 KB/s per client.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/net/codec.hpp"
#include "server/game.hpp"

namespace {

using namespace zerav;

// Per datagram on the link: the DTLS record (AES-GCM) and ENet's own header and command. The
// bots count UDP payloads, so this is what they see beyond the encoded calls.
constexpr double LINK_OVERHEAD = 37.0 + 10.0;

struct Counting {
  double payload = 0.0;
  double messages = 0.0;
};

struct Scene {
  std::filesystem::path dir;
  std::unique_ptr<server::GameServer> server;
  Counting sent;
  std::vector<int> players;

  Scene() {
    log::set_quiet(true);
    dir = std::filesystem::temp_directory_path() /
          ("zerav_server_bench_" + std::to_string(::getpid()));
    server::ServerConfig config;
    config.data_dir = dir;
    config.accounts.cost = server::HashCost::lightest();
    server = std::make_unique<server::GameServer>(config);
    server->start_offline([this](int, std::string_view call, const List& args) {
      Bytes out;
      if (wire::encode_call(call, args, out)) sent.payload += static_cast<double>(out.size());
      sent.messages += 1.0;
    });
    // Players among the monsters of the spawn plan, a few at each of a spread of spots.
    const auto& spawns = server->world().spawns();
    for (int i = 0; i < 32; ++i) {
      const server::Spawn& s = spawns[(static_cast<size_t>(i) * 37) % spawns.size()];
      const glm::vec3 at = s.home + glm::vec3(static_cast<float>(i % 4), 0.0f, 3.0f);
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

}  // namespace

BENCHMARK_MAIN();
