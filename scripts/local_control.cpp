/*
 * The functions that change the attack state return a changed copy, so nothing takes effect until
 * the caller stores it. cooldown_left() is the one estimate behind both press() and flush():
 * press() records a send or fills the single buffer slot, and flush() empties that slot. on_self()
 * brings in the server data that later estimates rely on. reconcile() stands apart and picks one
 * correction from two positions.
 */
#include "scripts/local_control.hpp"

#include "shared/combat.hpp"
#include "shared/domains.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::LocalControl {

bool is_attack(std::string_view action) {
  return std::find(ATTACK_KINDS.begin(), ATTACK_KINDS.end(), action) != ATTACK_KINDS.end();
}

Correction reconcile(const glm::dvec3& local, const glm::dvec3& server, bool moving,
                     bool has_target, bool on_floor, double delta) {
  Correction out{Fix::NONE, local, 0};
  // One bad number from the server must not poison the local body.
  if (!std::isfinite(server.x) || !std::isfinite(server.y) || !std::isfinite(server.z)) {
    out.fix = Fix::REFUSED;
    return out;
  }
  const int server_domain = Domains::index_of(glm::vec3(server));
  // Tested before any distance, so a small error across a domain border is an arrival and is not
  // eased.
  if (server_domain != Domains::index_of(glm::vec3(local))) {
    return {Fix::ARRIVE, server, server_domain};
  }
  const double error = glm::distance(local, server);
  if (error > SNAP_ERROR) return {Fix::SNAP, server, server_domain};
  double rate = 0.0;
  // Standing idle in the air does not count as rest: it falls through to the looser air threshold.
  if (!moving && !has_target && on_floor) {
    if (error > REST_ERROR) rate = REST_RATE;
  } else if (error > (on_floor ? MOVING_FLOOR_ERROR : MOVING_AIR_ERROR)) {
    rate = MOVING_RATE;
  }
  if (rate == 0.0) return out;
  // At rest with rate 6, a delta of 0.05 and 1 m of error, the fraction is 1 - exp(-0.3), about
  // 0.26, so the body moves 26 cm. A negative delta moves nothing.
  const double fraction = 1.0 - std::exp(-rate * std::max(delta, 0.0));
  return {Fix::EASE, local + (server - local) * fraction, server_domain};
}

double cooldown_left(const Attacks& state, std::string_view action, int64_t now) {
  auto sent = state.sent_ms.find(action);
  const bool never_sent = sent == state.sent_ms.end();
  // Nothing known yet: the clock counts from the program's start, so a "send at -1" would
  // refuse the first strikes of a session.
  if (never_sent && state.self_ms < 0) return 0.0;
  // The server's value only counts once a self record newer than our last send arrived;
  // until then the send itself started the table cooldown.
  if (!never_sent && state.self_ms <= sent->second) {
    const int64_t sent_ms = sent->second;
    const auto* row = Combat::skill(action);
    const double table = row ? row->cooldown : 0.0;
    // With a 2 s table cooldown, a send at 1000 and now at 2500, 0.5 s are left. The result goes
    // negative once the time has passed.
    return table - double(now - sent_ms) / 1000.0;
  }
  const double server = state.cooldowns.get_float(action, 0.0);
  return server - double(now - state.self_ms) / 1000.0;
}

PressOutcome press(const Attacks& state, std::string_view action, int64_t now) {
  PressOutcome out{state, Press::DROPPED};
  const double left = cooldown_left(state, action, now);
  if (left > 0.0) {
    if (left <= INPUT_BUFFER) {
      out.state.queued = std::string(action);
      out.state.queued_until = now + INPUT_BUFFER_MS;
      out.press = Press::BUFFERED;
    }
    return out;
  }
  out.state.queued.clear();
  out.state.queued_until = 0;
  // Stamped on READY alone, so a buffered press does not restart the cooldown.
  out.state.sent_ms[std::string(action)] = now;
  out.press = Press::READY;
  return out;
}

FlushOutcome flush(const Attacks& state, int64_t now) {
  FlushOutcome out{state, {}};
  if (state.queued.empty()) return out;
  // Expiry comes first: a press that outlived its window is dropped even if its cooldown has run
  // out.
  if (now > state.queued_until) {
    out.state.queued.clear();
    out.state.queued_until = 0;
    return out;
  }
  if (cooldown_left(state, state.queued, now) <= 0.0) {
    out.fire = state.queued;
    out.state.queued.clear();
    out.state.queued_until = 0;
  }
  return out;
}

Attacks on_self(const Attacks& state, const Dict& self, int64_t now) {
  Attacks out = state;
  out.self_ms = now;
  out.cooldowns = self.sub("cooldowns");
  return out;
}

}  // namespace zerav::LocalControl
