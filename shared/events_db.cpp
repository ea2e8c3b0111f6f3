/*
 * Works out how many seconds of a timed room remain today, records time spent, and picks the
 * winner of the contested chest. spend builds its record from room_left, so the change of day and
 * the clamping are settled in one place. No state is kept here.
 */
#include "shared/events_db.hpp"

#include <charconv>
#include <string>

#include "engine/core/numbers.hpp"

namespace zerav::Events {

const Room* room(std::string_view id) {
  for (const auto& r : ROOMS)
    if (r.id == id) return &r;
  return nullptr;
}

double room_left(const Dict& state, std::string_view id, std::string_view today) {
  const Room* r = room(id);
  if (!r) return 0.0;
  const double full = r->seconds;
  if (state.get_text("day") != today) return full;
  const Value& v = state.get(id);
  if (!v.is_number()) return full;
  return num::clamp(v.as_float(), 0.0, full);
}

Dict spend(const Dict& state, std::string_view id, std::string_view today, double seconds) {
  Dict out;
  out.set("day", std::string(today));
  for (const auto& r : ROOMS) out.set(r.id, room_left(state, r.id, today));
  // The loop has already written both rooms, at full allowance if the day changed, so only this
  // one is lowered: 600 with 45 spent leaves 555, and 20 with 45 spent leaves 0.
  if (Value* v = out.find(id)) {
    double left = v->as_float() - num::finite_or(seconds, 0.0);
    *v = left < 0.0 ? 0.0 : left;
  }
  return out;
}

int64_t chest_winner(const std::vector<std::pair<int64_t, double>>& held) {
  int64_t winner = 0;
  double best = 0.0;
  for (const auto& [id, secs] : held) {
    if (secs > best) {
      best = secs;
      winner = id;
    }
  }
  return winner;
}

int64_t chest_winner(const Dict& held) {
  std::vector<std::pair<int64_t, double>> list;
  for (const auto& e : held) {
    int64_t id = 0;
    const auto* b = e.key.data();
    const auto* end = e.key.data() + e.key.size();
    auto [p, ec] = std::from_chars(b, end, id);
    // from_chars would read "12a" as 12 and stop; the p != end test rejects such a key.
    if (ec != std::errc{} || p != end || !e.value.is_number()) continue;
    list.emplace_back(id, e.value.as_float());
  }
  return chest_winner(list);
}

}  // namespace zerav::Events
