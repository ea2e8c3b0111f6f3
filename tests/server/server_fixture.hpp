// The stand-in server on loopback for tests: its own temporary data folder, the lightest hash
// cost, a self-signed certificate that bots trust as their anchor, the server's loop on a thread
// of its own, and helpers that drive bots at 60 Hz until a condition holds.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/bot.hpp"
#include "server/game.hpp"
#include "shared/secure_link.hpp"

namespace zerav::server::testing {

using Clock = std::chrono::steady_clock;

inline std::filesystem::path temp_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("zerav_server_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class ServerRun {
 public:
  ServerRun(const std::filesystem::path& data, const wire::TlsServerOptions& tls,
            const wire::FaultSettings& faults = {}, double boss_first = Events::BOSS_FIRST) {
    ServerConfig config;
    config.boss_first = boss_first;
    config.bind_address = "127.0.0.1";
    config.port = 0;
    config.data_dir = data;
    config.accounts.cost = HashCost::lightest();
    server_ = std::make_unique<GameServer>(config);
    error_ = server_->start(tls);
    if (!error_.empty()) return;
    server_->host()->faults().seed(7);
    server_->host()->faults().set(faults);
    // The loop of GameServer::run, keeping what the fault injector did before the host goes.
    thread_ = std::thread([this] {
      while (!stop_.load()) server_->poll(5);
      faults_ = server_->host()->faults().counters();
      server_->shutdown();
    });
  }
  ~ServerRun() { stop(); }
  void stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }
  const std::string& error() const { return error_; }
  // What the server's fault injector did, once stopped.
  const wire::FaultCounters& faults() const { return faults_; }
  uint16_t port() const { return server_->port(); }
  GameServer& server() { return *server_; }

 private:
  std::unique_ptr<GameServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::string error_;
  wire::FaultCounters faults_;
};

// Polls and ticks the bots at 60 Hz until `done` holds (true) or `seconds` pass (false).
inline bool drive(const std::vector<Bot*>& bots, const std::function<bool()>& done,
                  double seconds = 20.0, const std::function<void(double)>& each_tick = {}) {
  const auto start = Clock::now();
  auto next = start;
  const auto step = std::chrono::microseconds(16667);
  while (!done()) {
    if (Clock::now() - start > std::chrono::duration<double>(seconds)) return false;
    for (Bot* b : bots) b->poll(0);
    if (Clock::now() >= next) {
      next += step;
      if (each_tick) each_tick(1.0 / 60.0);
      for (Bot* b : bots) b->tick(1.0 / 60.0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline void drive_for(const std::vector<Bot*>& bots, double seconds,
                      const std::function<void(double)>& each_tick = {}) {
  drive(
      bots, [] { return false; }, seconds, each_tick);
}

// A bot that trusts the server's own certificate and checks it against "localhost".
inline BotOptions trusting(const wire::TlsServerOptions& tls, uint16_t port,
                           const wire::FaultSettings& faults = {}) {
  BotOptions o;
  o.host = "127.0.0.1";
  o.port = port;
  o.tls_name = "localhost";
  o.ca_pem = tls.certificate_pem();
  o.faults = faults;
  return o;
}

// Sends an account request and waits for its final answer.
inline Dict ask_account(Bot& bot, std::string_view op, std::string_view user,
                        std::string_view password, double seconds = 20.0) {
  bot.account(op, user, password);
  drive(
      {&bot}, [&] { return !bot.last_account().empty(); }, seconds);
  return bot.last_account();
}

// Connects, registers (`fresh`) or logs in, and joins; true once the bot stands in the world
// with its own record.
inline bool enter(Bot& bot, std::string_view user, bool fresh) {
  if (!bot.connect()) return false;
  if (!drive(
          {&bot}, [&] { return bot.stage() == BotStage::CONNECTED; }, 30))
    return false;
  Dict reply = ask_account(bot, fresh ? "register" : "login", user, "clave-muy-segura", 30);
  EXPECT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
  if (!reply.get_bool("ok")) return false;
  bot.join(reply.get_text("token"));
  return drive(
      {&bot}, [&] { return bot.stage() == BotStage::JOINED && bot.me() && bot.has_self(); }, 30);
}

// The newest event of `kind` the bot received, or null.
inline const BotEvent* last_event(const Bot& bot, std::string_view kind) {
  const BotEvent* found = nullptr;
  for (const BotEvent& e : bot.events())
    if (e.kind == kind) found = &e;
  return found;
}

inline size_t count_events(const Bot& bot, std::string_view kind) {
  size_t n = 0;
  for (const BotEvent& e : bot.events())
    if (e.kind == kind) ++n;
  return n;
}

}  // namespace zerav::server::testing
