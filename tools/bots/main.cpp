// zerav-bots: N headless bot clients that register, join, walk, strike and chat against a game
// server for S seconds, then print joins, disconnects, round-trip percentiles and bytes per
// second per client. The same bot code runs in the server's tests.
//
// The bots start STAGGER_SECONDS apart, and one whose handshake came to nothing (the server holds
// only a few handshakes per address at a time and turns the rest away) tries again after
// RETRY_SECONDS, up to TRIES times in all.
//
//   zerav-bots --host=H --port=P --count=N --seconds=S [--ca=FILE | --insecure-tls]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "server/bot.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double STAGGER_SECONDS = 0.1;
constexpr double RETRY_SECONDS = 1.0;
constexpr int TRIES = 6;

struct Options {
  std::string host = "127.0.0.1";
  int port = 24565;
  int count = 1;
  double seconds = 30.0;
  std::string ca_file;
  bool insecure = false;
};

int usage() {
  std::fputs(
      "uso: zerav-bots --host=H --port=P --count=N --seconds=S [--ca=ARCHIVO | --insecure-tls]\n",
      stderr);
  return 2;
}

bool number(const std::string& text, double lo, double hi, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (!end || *end != '\0' || !(v >= lo && v <= hi)) return false;
  out = v;
  return true;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zerav;
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    double v = 0.0;
    if (a.starts_with("--host=")) {
      o.host = a.substr(7);
    } else if (a.starts_with("--port=") && number(a.substr(7), 1, 65535, v)) {
      o.port = static_cast<int>(v);
    } else if (a.starts_with("--count=") && number(a.substr(8), 1, 256, v)) {
      o.count = static_cast<int>(v);
    } else if (a.starts_with("--seconds=") && number(a.substr(10), 0.1, 86400, v)) {
      o.seconds = v;
    } else if (a.starts_with("--ca=")) {
      o.ca_file = a.substr(5);
    } else if (a == "--insecure-tls") {
      o.insecure = true;
    } else {
      log::error("opción inválida: {}", a);
      return usage();
    }
  }
  std::string ca_pem;
  if (!o.ca_file.empty()) {
    std::optional<std::string> pem = files::read_text(o.ca_file);
    if (!pem) {
      log::error("no se pudo leer el certificado: {}", o.ca_file);
      return 1;
    }
    ca_pem = *pem;
  }
  std::unique_ptr<server::GameWorld> world = server::GameWorld::build();
  std::vector<std::unique_ptr<server::Bot>> bots;
  // When each bot (re)connects next, and how often it has tried.
  struct Start {
    Clock::time_point at;
    int tries = 0;
  };
  std::vector<Start> starts;
  const auto start = Clock::now();
  for (int i = 0; i < o.count; ++i) {
    server::BotOptions b;
    b.host = o.host;
    b.port = static_cast<uint16_t>(o.port);
    b.ca_pem = ca_pem;
    b.insecure = o.insecure;
    b.name = "Bot " + std::to_string(i + 1);
    b.seed = static_cast<uint64_t>(std::time(nullptr)) * 977 + static_cast<uint64_t>(i);
    bots.push_back(std::make_unique<server::Bot>(b, *world));
    starts.push_back({start + std::chrono::duration_cast<Clock::duration>(
                                  std::chrono::duration<double>(STAGGER_SECONDS * i)),
                      0});
  }
  // Connects the bots whose turn it is: first in their order, again after a failed handshake.
  auto start_due = [&](Clock::time_point now) {
    for (size_t i = 0; i < bots.size(); ++i) {
      server::Bot& b = *bots[i];
      Start& s = starts[i];
      const bool fresh = s.tries == 0;
      const bool refused = b.stage() == server::BotStage::FAILED && b.joins() == 0;
      if ((!fresh && !refused) || s.tries >= TRIES || now < s.at) continue;
      if (refused) {
        if (s.at == Clock::time_point{}) {  // just failed: its retry is due later
          s.at = now + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(RETRY_SECONDS));
          continue;
        }
        log::info("bot {}: otra vez ({})", i + 1, b.error());
      }
      ++s.tries;
      s.at = Clock::time_point{};
      if (!b.connect()) log::error("bot {}: no se pudo crear la conexión ({})", i + 1, b.error());
    }
  };
  const auto end = start + std::chrono::duration<double>(o.seconds);
  auto next = start;
  const auto step = std::chrono::microseconds(16667);
  while (Clock::now() < end) {
    start_due(Clock::now());
    for (auto& b : bots) b->poll(0);
    if (Clock::now() >= next) {
      next += step;
      for (auto& b : bots) b->autoplay(1.0 / 60.0);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  int joins = 0;
  int disconnects = 0;
  std::vector<double> rtt;
  double bytes_per_second = 0.0;
  int measured = 0;
  for (auto& b : bots) {
    joins += b->joins();
    disconnects += b->disconnects();
    rtt.insert(rtt.end(), b->rtt_samples().begin(), b->rtt_samples().end());
    if (b->joined_seconds() > 1.0) {
      bytes_per_second += static_cast<double>(b->bytes_in()) / b->joined_seconds();
      ++measured;
    }
  }
  for (auto& b : bots) b->disconnect();
  std::printf("bots: %d  entradas: %d  desconexiones: %d\n", o.count, joins, disconnects);
  std::printf("ida y vuelta (ms): p50 %.0f  p90 %.0f  p99 %.0f  máx %.0f  (%zu muestras)\n",
              percentile(rtt, 0.5), percentile(rtt, 0.9), percentile(rtt, 0.99),
              percentile(rtt, 1.0), rtt.size());
  std::printf("bytes recibidos por cliente: %.0f B/s\n",
              measured ? bytes_per_second / measured : 0.0);
  return joins == o.count ? 0 : 1;
}
