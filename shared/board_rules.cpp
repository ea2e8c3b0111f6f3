/*
 * Runs a player's daily task board and weekly goals on a plain state record. Operations leave
 * their input alone and return a changed copy, or the old state when nothing applies. A task moves
 * from offers into taken with progress 0, advance raises it on events, and turn_in moves it to
 * done and reports the reward and the cost. Only roll replaces expired daily and weekly fields, so
 * it has to run before the other operations when the date may have changed. Stored data goes
 * through sanitize, which rebuilds it from the POOL and WEEKLY tables.
 */
#include "shared/board_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <span>

#include "engine/core/clock.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/unicode.hpp"
#include "shared/world_records.hpp"

namespace zerav::BoardRules {

namespace {

// Any stored value as text: texts stay, nil is empty, anything else is written as JSON.
using Records::text_of;
// A value that is not a list holds nothing, and entries that are not texts are passed over.
bool list_has(const Value& list, std::string_view id) {
  if (!list.is_list()) return false;
  return std::any_of(list.list().begin(), list.list().end(),
                     [id](const Value& v) { return v.is_text() && v.text() == id; });
}

using Rewards::name_in;

// A whole number of at most nine digits (enough for any calendar part, never overflowing).
bool parse_part(std::string_view s, int64_t& out) {
  if (s.empty() || s.size() > 9) return false;
  // Signs and spaces are refused too, so from_chars cannot fail on what remains and its result
  // needs no check.
  if (!std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  std::from_chars(s.data(), s.data() + s.size(), out);
  return true;
}

// Rounds down where plain division cuts towards zero: -1 by 12 gives -1, so a month part of 0
// becomes December of the year before.
constexpr int64_t floor_div(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::string too_many() {
  return fmt::format(fmt::runtime(TOO_MANY), ACTIVE_MAX);
}

std::string limit() {
  return fmt::format(fmt::runtime(LIMIT), DAILY_LIMIT);
}

std::string missing(int64_t amount, std::string_view item) {
  return fmt::format(fmt::runtime(MISSING), amount, name_in(ITEM_NAMES, item));
}

Dict new_state() {
  return Dict{{"day", ""},      {"week", ""}, {"offers", List{}}, {"taken", Dict{}},
              {"done", List{}}, {"count", 0}, {"weekly", Dict{}}, {"weekly_claimed", List{}}};
}

// Returns the date of the Monday that starts the week, or an empty text unless the day is exactly
// three numbers joined by dashes. For example, 2024-13-01 carries over to 2025-01-01, a Wednesday,
// and gives 2024-12-30.
std::string week_of(std::string_view day) {
  int64_t parts[3] = {0, 0, 0};
  size_t n = 0;
  size_t start = 0;
  while (true) {
    const size_t dash = day.find('-', start);
    const std::string_view part =
        day.substr(start, dash == std::string_view::npos ? dash : dash - start);
    // The count is tested first because a fourth part would index past the end of the array.
    if (n == 3 || !parse_part(part, parts[n])) return {};
    ++n;
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (n != 3) return {};
  // Calendar arithmetic carries months and days past their ends into the next ones.
  const int64_t months = parts[1] - 1;
  const int64_t year = parts[0] + floor_div(months, 12);
  const int month = static_cast<int>(months - floor_div(months, 12) * 12) + 1;
  // Days are added as seconds from the first of the month, so day 31 of a 30-day month lands on
  // the 1st of the next.
  const int64_t noon =
      clock::unix_from_utc(static_cast<int>(year), month, 1, 12) + (parts[2] - 1) * int64_t{86400};
  const clock::CalendarFields f = clock::utc_fields(noon);
  // The weekday counts from Sunday as 0: Sunday goes back (0 + 6) % 7 = 6 days, and Monday none.
  const int back = (f.weekday + 6) % 7;  // Monday 0 .. Sunday 6
  const clock::CalendarFields monday = clock::utc_fields(noon - back * int64_t{86400});
  return fmt::format("{:04d}-{:02d}-{:02d}", monday.year, monday.month, monday.day);
}

// Ranks the pool by a hash of day and task id and takes the lowest OFFER_COUNT. The same day
// therefore gives the same offers without a stored seed, and no pool entry is picked twice.
// OFFER_COUNT must not exceed the pool size, and renaming an id changes its rank.
std::vector<std::string> offers_for(std::string_view day) {
  std::array<std::pair<uint32_t, size_t>, POOL.size()> ranked{};
  for (size_t i = 0; i < POOL.size(); ++i) {
    std::string key(day);
    key += '|';
    key += POOL[i].id;
    ranked[i] = {hash::fnv1a32(key), i};
  }
  // Equal hashes keep pool order.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (size_t i = 0; i < static_cast<size_t>(OFFER_COUNT); ++i) {
    out.emplace_back(POOL[ranked[i].second].id);
  }
  return out;
}

Dict roll(const Dict& state, std::string_view today) {
  const std::string week = week_of(today);
  const bool new_day = state.get_text("day") != today;
  const bool new_week = state.get_text("week") != week;
  // Within the same day and week the state comes back as it was, so repeated calls lose no
  // progress.
  if (!new_day && !new_week) return state;
  Dict out = state;
  if (new_day) {
    List offers;
    for (std::string& id : offers_for(today)) offers.emplace_back(std::move(id));
    out.set("day", today);
    out.set("offers", std::move(offers));
    out.set("taken", Dict{});
    out.set("done", List{});
    out.set("count", 0);
  }
  // The week is reset apart from the day, so weekly progress survives the daily change.
  if (new_week) {
    out.set("week", week);
    out.set("weekly", Dict{});
    out.set("weekly_claimed", List{});
  }
  return out;
}

const Task* task(std::string_view id) {
  for (const Task& t : POOL) {
    if (t.id == id) return &t;
  }
  return nullptr;
}

const Weekly* weekly_goal(std::string_view id) {
  for (const Weekly& w : WEEKLY) {
    if (w.id == id) return &w;
  }
  return nullptr;
}

Dict find(std::string_view id) {
  const Task* t = task(id);
  if (!t) return {};
  Dict out{{"id", t->id}, {"kind", t->kind}};
  // A delivery carries an item and other kinds an event, so readers must look at the kind first.
  if (t->kind == DELIVER) {
    out.set("item", t->item);
  } else {
    out.set("event", t->event);
  }
  out.set("goal", t->goal);
  out.set("title", t->title);
  out.set("reward", reward_record(t->reward));
  return out;
}

Dict find_weekly(std::string_view id) {
  const Weekly* w = weekly_goal(id);
  if (!w) return {};
  return Dict{{"id", w->id},
              {"event", w->event},
              {"goal", w->goal},
              {"title", w->title},
              {"reward", reward_record(w->reward)}};
}

// The order of the tests decides which message the player sees when several apply. The daily limit
// compares tasks already turned in, since count rises in turn_in and not on taking.
std::string take_problem(const Dict& state, std::string_view id) {
  if (!task(id) || !list_has(state.get("offers"), id)) return std::string(NOT_OFFERED);
  const Dict& taken = state.sub("taken");
  if (taken.has(id)) return std::string(ALREADY);
  if (list_has(state.get("done"), id)) return std::string(DONE_TODAY);
  if (state.get_int("count", 0) >= DAILY_LIMIT) return limit();
  if (taken.size() >= static_cast<size_t>(ACTIVE_MAX)) return too_many();
  return {};
}

Outcome take(const Dict& state, std::string_view id) {
  std::string problem = take_problem(state, id);
  if (!problem.empty()) return {state, std::move(problem)};
  Dict out = state;
  Dict taken = state.sub("taken");
  taken.set(id, 0);
  out.set("taken", std::move(taken));
  return {std::move(out), {}};
}

// Dropping discards the progress and leaves done and count alone, so a task still on offer can be
// taken again the same day, starting from 0.
Outcome drop(const Dict& state, std::string_view id) {
  if (!state.sub("taken").has(id)) return {state, std::string(NOT_TAKEN)};
  Dict out = state;
  Dict taken = state.sub("taken");
  taken.erase(id);
  out.set("taken", std::move(taken));
  return {std::move(out), {}};
}

// Works on copies of both maps and writes them back only if something moved. Progress stops at the
// goal: 8 plus 5 with a goal of 10 gives 10.
Dict advance(const Dict& state, std::string_view event, int64_t amount) {
  if (amount <= 0) return state;
  Dict taken = state.sub("taken");
  Dict weekly = state.sub("weekly");
  bool changed = false;
  for (auto& [id, progress] : taken) {
    const Task* t = task(id);
    // Deliveries are skipped because turn_in_problem judges them by the items held. An id that the
    // pool does not know stays in place unchanged.
    if (!t || t->kind == DELIVER || t->event != event) continue;
    const int64_t now = progress.as_int(0);
    if (now >= t->goal) continue;
    progress = std::min(num::sat_add(now, amount), t->goal);
    changed = true;
  }
  // Weekly goals need no taking: each one that listens for the event advances, even with no task
  // active.
  for (const Weekly& w : WEEKLY) {
    if (w.event != event) continue;
    const int64_t now = weekly.get_int(w.id, 0);
    if (now >= w.goal) continue;
    weekly.set(w.id, std::min(num::sat_add(now, amount), w.goal));
    changed = true;
  }
  if (!changed) return state;
  Dict out = state;
  out.set("taken", std::move(taken));
  out.set("weekly", std::move(weekly));
  return out;
}

std::string turn_in_problem(const Dict& state, std::string_view id, const Dict& have) {
  const Dict& taken = state.sub("taken");
  const Task* t = task(id);
  if (!t || !taken.has(id)) return std::string(NOT_TAKEN);
  if (t->kind == DELIVER) {
    // Holding 3 of 5 items reports 2 as missing; the progress stored under taken plays no part for
    // a delivery.
    const int64_t held = have.get_int(t->item, 0);
    return held < t->goal ? missing(t->goal - held, t->item) : std::string();
  }
  return taken.get_int(id, 0) >= t->goal ? std::string() : std::string(NOT_READY);
}

TurnIn turn_in(const Dict& state, std::string_view id, const Dict& have) {
  std::string problem = turn_in_problem(state, id, have);
  if (!problem.empty()) return {state, {}, {}, std::move(problem)};
  // The check above has refused ids unknown to the pool, so the pointer is not null here.
  const Task& t = *task(id);
  Dict out = state;
  Dict taken = state.sub("taken");
  taken.erase(id);
  out.set("taken", std::move(taken));
  List done = state.get_list("done");
  done.emplace_back(id);
  out.set("done", std::move(done));
  out.set("count", num::sat_add(state.get_int("count", 0), 1));
  // A finished task is itself an event that goals can count. It must start from `out`, because
  // starting from `state` would bring the task back into taken and lose the new done entry.
  out = advance(out, BOARD_EVENT, 1);
  Dict cost;
  // The cost is only reported: the caller has to remove the items, and the amount is the goal, not
  // everything held.
  if (t.kind == DELIVER) cost.set(t.item, t.goal);
  return {std::move(out), reward_record(t.reward), std::move(cost), {}};
}

bool can_claim_weekly(const Dict& state, std::string_view id) {
  const Weekly* w = weekly_goal(id);
  return w && !list_has(state.get("weekly_claimed"), id) &&
         state.sub("weekly").get_int(id, 0) >= w->goal;
}

// The id added to weekly_claimed is what blocks a second claim, until roll empties that list in a
// new week. A refused claim returns an empty reward.
Claim claim_weekly(const Dict& state, std::string_view id) {
  if (!can_claim_weekly(state, id)) return {state, {}};
  Dict out = state;
  List claimed = state.get_list("weekly_claimed");
  claimed.emplace_back(id);
  out.set("weekly_claimed", std::move(claimed));
  return {std::move(out), reward_record(weekly_goal(id)->reward)};
}

// Counts the taken tasks ready to turn in plus the weekly goals ready to claim. It uses the same
// tests as turn_in and claim_weekly, so the number matches what those would accept.
int pending(const Dict& state, const Dict& have) {
  int n = 0;
  for (const auto& [id, progress] : state.sub("taken")) {
    if (turn_in_problem(state, id, have).empty()) ++n;
  }
  for (const Weekly& w : WEEKLY) {
    if (can_claim_weekly(state, w.id)) ++n;
  }
  return n;
}

std::string describe(const Dict& reward) {
  std::string out;
  for (const auto& [key, amount] : reward) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", amount.as_int(0), name_in(REWARD_NAMES, key));
  }
  return out;
}

std::string goal_text(const Task& entry) {
  if (entry.kind == DELIVER) {
    return fmt::format("Entregar {} {}", entry.goal, name_in(ITEM_NAMES, entry.item));
  }
  if (entry.kind == MINE) return fmt::format("Extraer {} Cristal Zerav", entry.goal);
  // Whatever is neither a delivery nor mining reads as a hunt, and any event but "golem" reads as
  // wolves, so a task with a new event needs its own branch here.
  return fmt::format("Cazar {} {}", entry.goal,
                     entry.event == "golem" ? "Guardianes de cristal" : "lobos espirituales");
}

Dict sanitize(const Value& raw) {
  if (!raw.is_dict()) return new_state();
  const Dict& in = raw.dict();
  const Value& raw_taken = in.get("taken");
  const Value& raw_weekly = in.get("weekly");
  List offers;
  Dict taken;
  List done;
  // Walking the pool instead of the stored lists drops unknown ids, merges duplicates and puts the
  // entries in pool order.
  for (const Task& t : POOL) {
    if (list_has(in.get("offers"), t.id)) offers.emplace_back(t.id);
    // With too many stored tasks, the first ACTIVE_MAX in pool order are kept.
    if (raw_taken.is_dict() && raw_taken.dict().has(t.id) &&
        taken.size() < static_cast<size_t>(ACTIVE_MAX)) {
      taken.set(t.id, num::clamp_int(raw_taken.dict().get_int(t.id, 0), 0, t.goal));
    }
    if (list_has(in.get("done"), t.id)) done.emplace_back(t.id);
  }
  Dict weekly;
  List weekly_claimed;
  for (const Weekly& w : WEEKLY) {
    if (raw_weekly.is_dict() && raw_weekly.dict().has(w.id)) {
      weekly.set(w.id, num::clamp_int(raw_weekly.dict().get_int(w.id, 0), 0, w.goal));
    }
    if (list_has(in.get("weekly_claimed"), w.id)) weekly_claimed.emplace_back(w.id);
  }
  // Dates are only cut to length, not checked. A damaged one differs from a valid today, so the
  // next roll starts a new day.
  return Dict{{"day", text::cut(text_of(in.get("day")), DAY_CHARS)},
              {"week", text::cut(text_of(in.get("week")), DAY_CHARS)},
              {"offers", std::move(offers)},
              {"taken", std::move(taken)},
              {"done", std::move(done)},
              {"count", num::clamp_int(in.get_int("count", 0), 0, DAILY_LIMIT)},
              {"weekly", std::move(weekly)},
              {"weekly_claimed", std::move(weekly_claimed)}};
}

}  // namespace zerav::BoardRules
