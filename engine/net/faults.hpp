// Fault injection on a host's outgoing datagrams (after encryption), switchable at run time:
// loss, duplication, reordering and delay, from a seeded generator. For tests. Safe to set from
// one thread while a host's network thread sends through it.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>

namespace zerav::wire {

struct FaultSettings {
  double drop = 0.0;       // chance that a datagram is lost
  double duplicate = 0.0;  // chance that it is sent twice
  double reorder = 0.0;    // chance that it is held back behind later ones
  int reorder_depth = 3;   // how many later datagrams overtake a held one
  int delay_ms = 0;        // added to every datagram
  int jitter_ms = 0;       // plus 0..jitter_ms at random (which reorders too)
};

struct FaultCounters {
  uint64_t passed = 0;
  uint64_t dropped = 0;
  uint64_t duplicated = 0;
  uint64_t reordered = 0;
  uint64_t delayed = 0;
};

class FaultInjector {
 public:
  using SendFn = std::function<void(std::span<const uint8_t>)>;

  FaultInjector() = default;
  void set(const FaultSettings& settings);
  FaultSettings settings() const;
  void clear();         // no faults; held datagrams still go out when due
  void discard_held();  // forgets held datagrams (their link is going away)
  void seed(uint64_t seed);
  // Loses exactly the next `n` datagrams, whatever the settings.
  void drop_next(int n);
  bool active() const;
  FaultCounters counters() const;

  // Passes one datagram through the faults; `send` is called now, later (from flush) or never.
  void submit(std::span<const uint8_t> datagram, int64_t now_ms, SendFn send);
  // Sends the held datagrams that are due. Returns the milliseconds until the next one is due,
  // or -1 when nothing is held.
  int flush(int64_t now_ms);

 private:
  struct Held {
    int64_t due_ms = 0;
    int after = 0;  // later datagrams still to overtake it
    Bytes data;
    SendFn send;
  };
  void emit(std::span<const uint8_t> datagram, int64_t now_ms, const SendFn& send);
  int flush_held(int64_t now_ms);

  mutable std::mutex mutex_;  // guards everything below

  FaultSettings settings_;
  FaultCounters counters_;
  Pcg32 random_{0x5eed};
  int drop_next_ = 0;
  std::deque<Held> held_;
};

}  // namespace zerav::wire
