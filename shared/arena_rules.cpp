/*
 * Works out duels and weekly seasons from values the caller passes in, keeping no state and
 * changing none of its inputs. A duel runs from queue_error and pair through the ring positions to
 * rate, whose two new ratings are then booked by one settle call per fighter. At a change of week,
 * close_season ranks the old records for prizes before it builds the reset ones. Stored standings
 * come back through sanitize, so the other functions can work on bounded fields.
 */
#include "shared/arena_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/numbers.hpp"
#include "engine/core/unicode.hpp"
#include "shared/domains.hpp"
#include "shared/rules.hpp"

namespace zerav::ArenaRules {

namespace {

int clamp_ring(int ring) {
  return std::clamp(ring, 0, SLOTS - 1);
}

}  // namespace

// Rings form a two by two grid: 0 and 2 lie at x -14, 1 and 3 at +14, while 0 and 1 take z +26.
// Neighbours are at least 28 apart, so circles of radius 8 never overlap.
glm::vec3 center(int ring) {
  ring = clamp_ring(ring);
  const glm::vec3 arena = Domains::CENTERS[2];
  return {arena.x + (ring % 2 == 0 ? -14.0f : 14.0f), arena.y,
          arena.z + (ring < 2 ? 26.0f : -26.0f)};
}

glm::vec3 entry_point(int ring, int side) {
  const glm::vec3 c = center(ring);
  return {c.x + static_cast<float>(side == 0 ? -SPREAD : SPREAD), c.y, c.z};
}

bool inside(int ring, const glm::vec3& point) {
  return Rules::flat_distance(center(ring), point) <= RADIUS;
}

glm::vec3 keep_inside(int ring, const glm::vec3& point) {
  if (inside(ring, point)) return point;
  const glm::vec3 c = center(ring);
  const double dx = static_cast<double>(point.x) - c.x;
  const double dz = static_cast<double>(point.z) - c.z;
  const double d = std::hypot(dx, dz);
  // A NaN or infinite offset gives no direction to pull along, so the centre is used.
  if (!std::isfinite(d) || d <= 0.0) return {c.x, point.y, c.z};
  // Half a unit inside the edge, so float rounding cannot push the result out again: a point 10
  // away gets k = 7.5 / 10 and lands 7.5 from the centre.
  const double k = (RADIUS - 0.5) / d;
  return {static_cast<float>(c.x + dx * k), point.y, static_cast<float>(c.z + dz * k)};
}

double expected(int64_t rating, int64_t other) {
  return 1.0 / (1.0 + std::pow(10.0, static_cast<double>(other - rating) / 400.0));
}

std::array<int64_t, 2> rate(int64_t a, int64_t b, std::string_view outcome_of_a) {
  const double score = outcome_of_a == WIN ? 1.0 : outcome_of_a == LOSS ? 0.0 : 0.5;
  // One delta moves both ratings, so points won equal points lost unless the floor at 0 cuts in.
  // At 1000 each a win moves 16; 1400 beating 1000 moves 3.
  const int64_t delta =
      num::round_half_away(static_cast<double>(K_FACTOR) * (score - expected(a, b)));
  return {std::max<int64_t>(0, a + delta), std::max<int64_t>(0, b - delta)};
}

std::string timeout_outcome(double hp_a, double max_a, double hp_b, double max_b) {
  const double ra = hp_a / std::max(1.0, max_a);
  const double rb = hp_b / std::max(1.0, max_b);
  // Negated so that a NaN share counts as a draw. 50 of 100 against 90 of 200 compares 0.5 with
  // 0.45, a win for a.
  if (!(std::fabs(ra - rb) >= 0.001)) return std::string(DRAW);
  return std::string(ra > rb ? WIN : LOSS);
}

int64_t window(double waited) {
  const double grown = std::max(0.0, num::finite_or(waited, 0.0)) * WINDOW_PER_SECOND;
  return std::min(WINDOW_MAX, WINDOW_START + num::trunc_to_int(grown));
}

// Nothing here sorts by waiting time, so the queue must arrive oldest first.
std::vector<std::pair<Value, Value>> pair(const std::vector<QueueEntry>& queue, double now) {
  std::vector<QueueEntry> waiting = queue;
  std::vector<std::pair<Value, Value>> pairs;
  // The oldest entry leaves the queue each round, paired or not.
  while (waiting.size() >= 2) {
    const QueueEntry a = waiting.front();
    waiting.erase(waiting.begin());
    size_t best = waiting.size();
    int64_t best_gap = 0;
    for (size_t i = 0; i < waiting.size(); ++i) {
      const QueueEntry& b = waiting[i];
      const int64_t gap = std::llabs(a.rating - b.rating);
      // The wider window counts, so a newcomer (100) can meet someone who has waited 10 s (300) at
      // a gap of 250.
      const int64_t allowed = std::max(window(now - a.since), window(now - b.since));
      // best equal to the size means no rival yet; the strict test leaves equal gaps to the one
      // earlier in the queue.
      if (gap <= allowed && (best == waiting.size() || gap < best_gap)) {
        best = i;
        best_gap = gap;
      }
    }
    if (best < waiting.size()) {
      pairs.emplace_back(a.id, waiting[best].id);
      waiting.erase(waiting.begin() + static_cast<std::ptrdiff_t>(best));
    }
  }
  return pairs;
}

std::string queue_error(const Dict& facts, bool any_level) {
  if (facts.get_bool("fighting")) return "Ya estás peleando en la arena";
  if (facts.get_bool("queued")) return "Ya estás buscando rival";
  if (facts.get_bool("dead")) return "Primero volvé a la vida";
  if (!any_level && facts.get_int("level", 1) < MIN_LEVEL) {
    return fmt::format("La arena se abre en el nivel {}", MIN_LEVEL);
  }
  if (facts.get_bool("busy")) return "Ahora no: terminá lo que estás haciendo (sala, viaje o jefe)";
  if (facts.get_bool("in_pvp")) return "Acabás de pelear contra un jugador: esperá unos segundos";
  return "";
}

int64_t week_of(double unix_time) {
  const double days = std::floor(num::finite_or(unix_time, 0.0) / 86400.0);
  // Day 0 of Unix time was a Thursday; adding 3 starts weeks on Monday: day 3 gives 6 / 7, week 0,
  // and day 4 gives 7 / 7, week 1.
  return num::trunc_to_int(std::floor((days + 3.0) / 7.0));
}

Dict new_record(std::string_view name, int64_t week) {
  return Dict{{"name", text::cut(name, NAME_CHARS)},
              {"rating", START_RATING},
              {"wins", int64_t{0}},
              {"losses", int64_t{0}},
              {"draws", int64_t{0}},
              {"week", week},
              {"day", ""},
              {"today", int64_t{0}}};
}

int64_t fights_today(const Dict& record, std::string_view day) {
  // A count from another day reads as 0, so no reset at midnight is needed.
  return record.get_text("day") == day ? std::max<int64_t>(0, record.get_int("today")) : 0;
}

Settled settle(const Dict& record, std::string_view outcome, int64_t new_rating,
               std::string_view day) {
  const int64_t before = fights_today(record, day);
  Dict out = record;
  out.set("day", std::string(day));
  out.set("today", num::sat_add(before, 1));
  out.set("rating", new_rating);
  const std::string_view key = outcome == WIN ? "wins" : outcome == LOSS ? "losses" : "draws";
  out.set(key, num::sat_add(record.get_int(key), 1));
  int64_t gold = 0;
  // before leaves out this duel: the fifth of the day sees 4 and pays, the sixth sees 5 and pays
  // nothing. A draw pays as a loss.
  if (before < REWARDED_PER_DAY) gold = outcome == WIN ? WIN_GOLD : LOSS_GOLD;
  return {std::move(out), gold};
}

List ranking(const Dict& records, int64_t week, int size) {
  struct Row {
    std::string key;
    const Dict* record;
  };
  std::vector<Row> rows;
  for (const auto& r : records) {
    if (!r.value.is_dict()) continue;
    const Dict& rec = r.value.dict();
    const Value& w = rec.get("week");
    if (!w.is_number() || w.as_int() != week) continue;
    if (rec.get_int("wins") + rec.get_int("losses") + rec.get_int("draws") <= 0) continue;
    rows.push_back({r.key, &rec});
  }
  // Keys settle full ties, so the order does not depend on how the records are stored.
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    const int64_t ra = a.record->get_int("rating"), rb = b.record->get_int("rating");
    if (ra != rb) return ra > rb;
    const int64_t wa = a.record->get_int("wins"), wb = b.record->get_int("wins");
    if (wa != wb) return wa > wb;
    return a.key < b.key;
  });
  List out;
  for (const Row& r : rows) {
    if (static_cast<int>(out.size()) >= size) break;
    out.emplace_back(Dict{{"key", r.key},
                          {"name", r.record->get_text("name")},
                          {"rating", r.record->get_int("rating")},
                          {"wins", r.record->get_int("wins")},
                          {"losses", r.record->get_int("losses")}});
  }
  return out;
}

int64_t season_prize(int place) {
  if (place >= 0 && place < static_cast<int>(SEASON_TOP.size())) {
    return SEASON_TOP[static_cast<size_t>(place)];
  }
  if (place >= static_cast<int>(SEASON_TOP.size()) && place < RANKING_SIZE) return SEASON_REST;
  return 0;
}

Season close_season(const Dict& records, int64_t old_week, int64_t new_week) {
  Season season;
  const List ranked = ranking(records, old_week);
  for (size_t i = 0; i < ranked.size(); ++i) {
    season.prizes.set(ranked[i].dict().get_text("key"), season_prize(static_cast<int>(i)));
  }
  for (const auto& r : records) {
    if (!r.value.is_dict()) continue;
    Dict rec = r.value.dict();
    // Halves the distance to 1000, whatever week the record is from: 1300 becomes 1150 and 700
    // becomes 850. Day and today carry over, so a new season grants no extra daily gold.
    rec.set("rating", START_RATING + (rec.get_int("rating", START_RATING) - START_RATING) / 2);
    rec.set("wins", int64_t{0});
    rec.set("losses", int64_t{0});
    rec.set("draws", int64_t{0});
    rec.set("week", new_week);
    season.records.set(r.key, std::move(rec));
  }
  return season;
}

Dict sanitize(const Value& raw, int64_t week) {
  Dict out{{"week", week}, {"records", Dict{}}, {"prizes", Dict{}}};
  if (!raw.is_dict()) return out;
  const Dict& stored = raw.dict();
  // The stored week wins over the argument, so old standings keep the season they belong to.
  const int64_t stored_week = stored.get_int("week", week);
  out.set("week", stored_week);
  Dict& records = out["records"].dict();
  if (const Value& rs = stored.get("records"); rs.is_dict()) {
    for (const auto& r : rs.dict()) {
      // An overlong key is dropped, not cut, as cutting could merge two accounts.
      if (text::length(r.key) > KEY_MAX || !r.value.is_dict()) continue;
      const Dict& s = r.value.dict();
      Dict rec = new_record(s.get_text("name", "?"), s.get_int("week", stored_week));
      rec.set("rating", num::clamp_int(s.get_int("rating", START_RATING), 0, MAX_RATING));
      for (std::string_view k : {"wins", "losses", "draws"})
        rec.set(k, std::max<int64_t>(0, s.get_int(k)));
      rec.set("day", text::cut(s.get_text("day"), DAY_MAX));
      rec.set("today", std::max<int64_t>(0, s.get_int("today")));
      records.set(r.key, std::move(rec));
    }
  }
  Dict& prizes = out["prizes"].dict();
  if (const Value& ps = stored.get("prizes"); ps.is_dict()) {
    for (const auto& p : ps.dict()) {
      const int64_t gold = p.value.as_int();
      if (gold > 0) prizes.set(p.key, std::min(gold, PRIZE_MAX));
    }
  }
  return out;
}

}  // namespace zerav::ArenaRules
