// Shared set-up for the network tests: a small call registry, one self-signed certificate per
// test program, and bounded polling of several hosts.
#pragma once

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/net/host.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zerav::wire::testing {

// A registry of these calls, in this order; a call the registry refuses fails the test.
inline CallRegistry registry_of(std::initializer_list<std::pair<const char*, Transfer>> calls) {
  CallRegistry r;
  for (const auto& [name, transfer] : calls) EXPECT_TRUE(r.add(name, transfer)) << name;
  return r;
}

inline CallRegistry test_registry() {
  return registry_of({{"c_hello", Transfer::RELIABLE},
                      {"c_input", Transfer::UNRELIABLE_ORDERED},
                      {"s_echo", Transfer::RELIABLE},
                      {"s_tick", Transfer::UNRELIABLE_ORDERED},
                      {"s_self", Transfer::UNRELIABLE_ORDERED}});
}

inline const TlsServerOptions& test_identity() {
  static TlsServerOptions options = TlsServerOptions::self_signed();
  return options;
}

// Polls every host until `done` holds or `timeout_ms` passes; true when it held.
inline bool pump_until(std::initializer_list<Host*> hosts, const std::function<bool()>& done,
                       int timeout_ms = 3000) {
  int64_t end = clock::ticks_ms() + timeout_ms;
  while (clock::ticks_ms() < end) {
    for (Host* h : hosts) h->poll(1);
    if (done()) return true;
  }
  return done();
}

inline void pump_for(std::initializer_list<Host*> hosts, int ms) {
  int64_t end = clock::ticks_ms() + ms;
  while (clock::ticks_ms() < end) {
    for (Host* h : hosts) h->poll(1);
  }
}

// What a host's callbacks saw.
struct Recorder {
  std::vector<int> connected;
  std::vector<std::pair<int, DisconnectReason>> disconnected;
  std::vector<DisconnectReason> failed;
  struct Call {
    int peer;
    std::string name;
    List args;
  };
  std::vector<Call> calls;

  void attach(Host& h) {
    h.events.connected = [this](int p) { connected.push_back(p); };
    h.events.disconnected = [this](int p, DisconnectReason r) { disconnected.push_back({p, r}); };
    h.events.connection_failed = [this](DisconnectReason r) { failed.push_back(r); };
    h.events.call = [this](int p, const std::string& n, List& a) { calls.push_back({p, n, a}); };
  }
  size_t count(const std::string& name) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.name == name;
    return n;
  }
};

struct ServerFixture {
  std::unique_ptr<Host> host = std::make_unique<Host>(test_registry());
  Recorder seen;
  explicit ServerFixture(ServerSettings settings = {}) {
    seen.attach(*host);
    host->create_server(settings);
    host->secure_server(test_identity());
  }
  uint16_t port() const { return host->port(); }
};

struct ClientFixture {
  std::unique_ptr<Host> host = std::make_unique<Host>(test_registry());
  Recorder seen;
  HostError made = HostError::NONE;
  HostError secured = HostError::NONE;
  ClientFixture(uint16_t port, const TlsClientOptions& options = TlsClientOptions::unverified(),
                const std::string& hostname = "127.0.0.1", const std::string& address = "127.0.0.1",
                ClientSettings settings = {}) {
    seen.attach(*host);
    made = host->create_client(address, port, settings);
    if (made == HostError::NONE) secured = host->secure_client(options, hostname);
  }
};

}  // namespace zerav::wire::testing
