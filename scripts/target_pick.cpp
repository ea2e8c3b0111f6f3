/*
 * Chooses targets by their distance on the ground and filters incoming monster rows. choose() and
 * the player searches are single passes that skip the dead, and the List forms convert their rows
 * and call the span forms. Nothing is remembered between calls: the current id or last key comes
 * in as an argument, so the caller must keep the result.
 */
#include "scripts/target_pick.hpp"

#include "shared/auto_range.hpp"
#include "shared/danger.hpp"
#include "shared/spot_spawns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerav::TargetPick {

namespace {

double flat(const glm::dvec3& a, const glm::vec3& b) {
  return std::hypot(a.x - double(b.x), a.z - double(b.z));
}

bool living(const Dict& row) {
  return !row.get_bool("dead") && !row.get_bool("returning");
}

}  // namespace

Dict choose(int64_t current_id, const glm::vec3& here, const List& rows, double keep, double pick) {
  const Dict* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (const auto& v : rows) {
    if (!v.is_dict()) continue;
    const Dict& row = v.dict();
    if (!living(row)) continue;
    const double d = flat(row.get_vec3("pos"), here);
    if (!std::isfinite(d)) continue;
    // The current target wins even over nearer rows already seen: with keep 15 and pick 11 it
    // holds at 14 though another stands at 3. Past keep it competes like the rest.
    if (current_id >= 0 && row.get_int("id", -1) == current_id && d <= keep) return row;
    if (d < pick && d < best_d) {
      best = &row;
      best_d = d;
    }
  }
  return best ? *best : Dict{};
}

int64_t player_at(const glm::vec3& point, std::span<const PlayerRow> rows, int64_t my_id,
                  double radius) {
  int64_t best = -1;
  double best_d = std::numeric_limits<double>::infinity();
  for (const PlayerRow& r : rows) {
    if (r.id() == my_id || r.row.dead) continue;
    const double d = flat(r.row.pos, point);
    // A distance that is not a number fails this test, and on a tie the earlier row stays.
    if (d < radius && d < best_d) {
      best = r.id();
      best_d = d;
    }
  }
  return best;
}

// The result points into rows, so it is valid only as long as their storage.
const PlayerRow* keep_player(int64_t id, const glm::vec3& here, std::span<const PlayerRow> rows,
                             double keep) {
  if (id < 0) return nullptr;
  for (const PlayerRow& r : rows) {
    if (r.id() != id || r.row.dead) continue;
    return flat(r.row.pos, here) <= keep ? &r : nullptr;
  }
  return nullptr;
}

int64_t player_at(const glm::vec3& point, const List& rows, int64_t my_id, double radius) {
  return player_at(point, PlayerRows::over(rows), my_id, radius);
}

Dict keep_player(int64_t id, const glm::vec3& here, const List& rows, double keep) {
  // Named so that the rows outlive the search; the profile is copied out before t goes.
  const std::vector<PlayerRow> t = PlayerRows::over(rows);
  const PlayerRow* found = keep_player(id, here, t, keep);
  return found ? *found->profile : Dict{};
}

// A reach of 5 gives max(11, 9) = 11, a reach of 9 gives 13.
double keep_radius(std::string_view hero) {
  return std::max(TARGET_RADIUS, AutoRange::attack_reach(hero) + TARGET_KEEP_EXTRA);
}

int64_t monster_id_end() {
  return int64_t{SpotSpawns::fixed_count()} + SpotSpawns::count() + SpotSpawns::RAID_SLOTS;
}

List accepted_monsters(const List& rows) {
  const int64_t end = monster_id_end();
  List out;
  out.reserve(rows.size());
  for (const auto& v : rows) {
    if (!v.is_dict()) continue;
    const int64_t id = v.dict().get_int("id", -1);
    // A row without an id reads as -1 and goes here too, so kind_of() gets only ids in range.
    if (id < 0 || id >= end) continue;
    Dict row = v.dict();
    row.set("kind", SpotSpawns::kind_of(id));
    out.emplace_back(std::move(row));
  }
  return out;
}

DangerOutcome danger(const std::string& last_key, const glm::vec3& point, int level) {
  Dict warning = Danger::at(point, level);
  DangerOutcome out{warning.get_text("key"), {}};
  // out.key already holds its own copy, so the warning can be moved.
  if (!out.key.empty() && out.key != last_key) out.warning = std::move(warning);
  return out;
}

}  // namespace zerav::TargetPick
