/*
 * Moves a daily record through its transitions: a new day clears progress and claims, deeds raise
 * progress, and a finished mission or a check-in pays once. The transitions leave the record they
 * are given untouched and return the new one, so a caller must store the result. roll has to set
 * the day first, because a check-in compares against it and is refused while it is empty. sanitize
 * rebuilds a usable record from any value.
 */
#include "shared/missions.hpp"

#include <algorithm>

#include "engine/core/numbers.hpp"
#include "shared/world_records.hpp"

namespace zerav::Missions {

namespace {

constexpr int CALENDAR_DAYS = static_cast<int>(CHECKIN.size());

// Any stored value as text: texts stay, nil is empty, anything else is written as JSON.
using Records::text_of;
int64_t progress_of(const Dict& state, std::string_view id) {
  const Value& p = state.get("progress");
  return p.is_dict() ? p.dict().get_int(id, 0) : 0;
}

// A stored value that is not a list counts as no claims, and entries that are not text never
// match.
bool claimed(const Dict& state, std::string_view id) {
  const Value& c = state.get("claimed");
  if (!c.is_list()) return false;
  return std::any_of(c.list().begin(), c.list().end(),
                     [id](const Value& v) { return v.is_text() && v.text() == id; });
}

std::string_view name_of(std::string_view key) {
  return Rewards::name_in(REWARD_NAMES, key);
}

}  // namespace

Dict new_state() {
  return Dict{{"day", ""},
              {"progress", Dict{}},
              {"claimed", List{}},
              {"checkin_day", ""},
              {"checkin_count", 0}};
}

Dict roll(const Dict& state, std::string_view today) {
  // The days are compared only for equality, so an earlier day resets the record too. The check-in
  // fields are left alone, which lets the calendar go on where it stood.
  if (state.get_text("day") == today) return state;
  Dict out = state;
  out.set("day", today);
  out.set("progress", Dict{});
  out.set("claimed", List{});
  return out;
}

const Mission* entry(std::string_view id) {
  for (const Mission& m : MISSIONS) {
    if (m.id == id) return &m;
  }
  return nullptr;
}

Dict find(std::string_view id) {
  const Mission* m = entry(id);
  if (!m) return {};
  return Dict{{"id", m->id},
              {"title", m->title},
              {"event", m->event},
              {"goal", m->goal},
              {"reward", reward_record(m->reward)}};
}

Dict advance(const Dict& state, std::string_view event, int64_t amount) {
  if (amount <= 0) return state;
  Dict progress = state.get_dict("progress");
  bool changed = false;
  for (const Mission& m : MISSIONS) {
    if (m.event != event) continue;
    const int64_t now = progress.get_int(m.id, 0);
    // A full mission is skipped, so a deed that moves nothing returns the record unchanged.
    if (now >= m.goal) continue;
    // The saturating sum keeps a huge amount from overflowing before the cap applies: 9 wolves
    // plus 5 gives the goal of 10.
    progress.set(m.id, std::min(num::sat_add(now, amount), m.goal));
    changed = true;
  }
  if (!changed) return state;
  Dict out = state;
  out.set("progress", std::move(progress));
  return out;
}

bool can_claim(const Dict& state, std::string_view id) {
  const Mission* m = entry(id);
  return m && !claimed(state, id) && progress_of(state, id) >= m->goal;
}

Claim claim(const Dict& state, std::string_view id) {
  if (!can_claim(state, id)) return {state, {}};
  Dict out = state;
  List list = state.get_list("claimed");
  list.emplace_back(id);
  out.set("claimed", std::move(list));
  // can_claim has already found this id in the table, so entry cannot be null here.
  return {std::move(out), reward_record(entry(id)->reward)};
}

bool can_check_in(const Dict& state) {
  const std::string day = state.get_text("day");
  return !day.empty() && state.get_text("checkin_day") != day;
}

// Before today's check-in this is the cell about to be paid, afterwards the one just paid: a count
// of 7 gives index 0, and the count of 8 after paying gives 0 again.
int checkin_index(const Dict& state) {
  const int64_t taken = std::max<int64_t>(0, state.get_int("checkin_count", 0));
  const int64_t index = can_check_in(state) ? taken : taken - 1;
  // The added length lifts a negative remainder: a new record has no day and a count of 0, so it
  // starts from -1 and gives 6.
  return static_cast<int>(((index % CALENDAR_DAYS) + CALENDAR_DAYS) % CALENDAR_DAYS);
}

Claim check_in(const Dict& state) {
  if (!can_check_in(state)) return {state, {}};
  // The reward comes from the record before its count goes up: a count of 6 pays the last cell,
  // and the stored 7 wraps to the first.
  Dict reward = reward_record(CHECKIN[static_cast<size_t>(checkin_index(state))]);
  Dict out = state;
  out.set("checkin_day", state.get_text("day"));
  out.set("checkin_count",
          num::sat_add(std::max<int64_t>(0, state.get_int("checkin_count", 0)), 1));
  return {std::move(out), std::move(reward)};
}

int pending(const Dict& state) {
  int n = can_check_in(state) ? 1 : 0;
  for (const Mission& m : MISSIONS) {
    if (can_claim(state, m.id)) ++n;
  }
  return n;
}

std::string describe(const Dict& reward) {
  std::string out;
  for (const auto& [key, amount] : reward) {
    if (!out.empty()) out += ", ";
    // The gear piece is written by its name alone; other rewards get their amount in front.
    if (key == ITEM_RARITY) {
      out += ITEM_RARITY_NAME;
    } else {
      out += std::to_string(amount.as_int(0));
      out += ' ';
      out += name_of(key);
    }
  }
  return out;
}

Dict sanitize(const Value& raw) {
  if (!raw.is_dict()) return new_state();
  const Dict& in = raw.dict();
  const Value& raw_progress = in.get("progress");
  const Value& raw_claimed = in.get("claimed");
  Dict progress;
  List claimed_ids;
  // Walking the table instead of the input drops unknown ids, merges repeated claims and leaves
  // the claims in table order.
  for (const Mission& m : MISSIONS) {
    if (raw_progress.is_dict() && raw_progress.dict().has(m.id)) {
      // For a goal of 10, a stored 50 becomes 10 and a stored -3 becomes 0.
      progress.set(m.id, num::clamp_int(raw_progress.dict().get_int(m.id, 0), 0, m.goal));
    }
    if (raw_claimed.is_list()) {
      const List& l = raw_claimed.list();
      if (std::any_of(l.begin(), l.end(),
                      [&m](const Value& v) { return v.is_text() && v.text() == m.id; })) {
        claimed_ids.emplace_back(m.id);
      }
    }
  }
  return Dict{{"day", text_of(in.get("day"))},
              {"progress", std::move(progress)},
              {"claimed", std::move(claimed_ids)},
              {"checkin_day", text_of(in.get("checkin_day"))},
              {"checkin_count", std::max<int64_t>(0, in.get_int("checkin_count", 0))}};
}

}  // namespace zerav::Missions
