/*
 * Builds boss strikes as Dicts and tests points against them. plan asks turn which strikes the
 * phase calls for, cast builds each from its table row, and hold tells how long the boss is busy
 * with it; from_pattern builds the same kind of Dict from an area pattern. hits and message then
 * read those keys, with defaults for some missing ones. No state is kept here, and the angles
 * share one convention: yaw 0 faces +z and grows towards +x.
 */
#include "shared/boss_strikes.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/numbers.hpp"

namespace zerav::BossStrikes {

namespace {

template <size_t N>
const Row* row_of(const std::array<Row, N>& rows, std::string_view boss) {
  for (const Row& r : rows)
    if (r.boss == boss) return &r;
  return nullptr;
}

double yaw_toward(const glm::dvec3& from, const glm::dvec3& to) {
  const double dx = to.x - from.x;
  const double dz = to.z - from.z;
  return dx == 0.0 && dz == 0.0 ? 0.0 : std::atan2(dx, dz);
}

// The shape keys a row gives its strike.
void copy_extras(const Row& r, Dict& strike) {
  if (r.inner > 0.0) strike.set("inner", r.inner);
  if (r.width > 0.0) strike.set("width", r.width);
  if (r.angle > 0.0) strike.set("angle", r.angle);
}

}  // namespace

const Row* special_row(std::string_view boss) {
  return row_of(SPECIALS, boss);
}

const Row* third_row(std::string_view boss) {
  return row_of(THIRDS, boss);
}

bool enraged(double hp, double max_hp) {
  return max_hp > 0.0 && hp > 0.0 && hp / max_hp < RAGE_AT;
}

int phase(double hp, double max_hp) {
  if (!(max_hp > 0.0) || !(hp > 0.0)) return 1;
  const double share = hp / max_hp;
  // The lower threshold is strict and the upper is not: 60 of 100 health is phase 2, 30 is still
  // phase 2, and 29 is phase 3.
  if (share < PHASE_AT[1]) return 3;
  if (share <= PHASE_AT[0]) return 2;
  return 1;
}

std::vector<std::string> turn(int phase_now, int count) {
  if (phase_now >= 3) return {"special", "third"};
  // Odd counts bring the third strike, so in phase 2 the counts 0, 1, 2, 3 alternate special,
  // third, special, third.
  if (phase_now == 2 && count % 2 == 1) return {"third"};
  return {"special"};
}

Dict from_pattern(const Dict& pattern, const glm::dvec3& at, double damage) {
  const double radius = pattern.get_float("radius");
  Dict strike{{"at", at},
              {"left", pattern.get_float("delay")},
              {"radius", radius},
              {"damage", damage},
              {"shape", "circle"}};
  if (pattern.get_text("shape") == "ring") {
    strike.set("shape", "donut");
    strike.set("inner", DONUT_INNER * radius);
  }
  return strike;
}

Dict special(std::string_view id, const glm::dvec3& boss_at, const glm::dvec3& prey_at,
             double damage) {
  const Row* r = special_row(id);
  if (!r) return Dict{};
  Dict strike{{"at", boss_at},
              {"left", r->delay},
              {"radius", r->radius},
              {"damage", SPECIAL_MULT * damage},
              {"shape", r->shape},
              {"name", r->name},
              {"yaw", yaw_toward(boss_at, prey_at)}};
  copy_extras(*r, strike);
  return strike;
}

Dict cast(std::string_view id, std::string_view which, const glm::dvec3& boss_at,
          const glm::dvec3& prey_at, double damage) {
  if (which == "special") return special(id, boss_at, prey_at, damage);
  const Row* r = third_row(id);
  if (!r) return Dict{};
  const bool drops = r->shape == "circle";
  // A circle lands where the prey stood at cast time but at the boss's height, so a prey in
  // mid-air does not lift the strike and hits still measures the jump from the boss's level.
  const glm::dvec3 at = drops ? glm::dvec3(prey_at.x, boss_at.y, prey_at.z) : boss_at;
  Dict strike{{"at", at},
              {"left", r->delay},
              {"radius", r->radius},
              {"damage", THIRD_MULT * damage},
              {"shape", r->shape},
              {"name", r->name},
              {"yaw", yaw_toward(boss_at, prey_at)}};
  copy_extras(*r, strike);
  return strike;
}

double hold(const Dict& strike, std::string_view which) {
  return strike.get_float("left") + (which == "special" ? RECOVERY_SPECIAL : RECOVERY_THIRD);
}

Dict plan(std::string_view id, int phase_now, int count, const glm::dvec3& boss_at,
          const glm::dvec3& prey_at, double damage) {
  List strikes;
  double wait = 0.0;
  double longest = 0.0;
  for (const std::string& which : turn(phase_now, count)) {
    Dict strike = cast(id, which, boss_at, prey_at, damage);
    // A boss without this row adds no strike and no wait, so an unknown id yields an empty list
    // and a hold of 0.
    if (strike.empty()) continue;
    // Traced for ironclad_demon_general in phase 3: the special lands at 1.6 and holds to 2.6,
    // wait becomes 2.1, and the third lands at 2.1 + 1.5 = 3.6 and holds to 4.4, the returned
    // hold.
    strike.set("left", strike.get_float("left") + wait);
    strike.set("which", which);
    longest = std::max(longest, hold(strike, which));
    wait = strike.get_float("left") + COMBO_GAP;
    strikes.emplace_back(std::move(strike));
  }
  return Dict{{"strikes", std::move(strikes)}, {"hold", longest}};
}

// The basic attack comes first in the list, and a boss absent from both tables gets just that one.
// A delay of 1.6 becomes 1600 ms for both windup and lock.
List attacks(std::string_view id, const Dict& basic) {
  Dict first = basic;
  if (!first.has("name")) first.set("name", "Golpe");
  if (!first.has("shape")) first.set("shape", "cone");
  List moves{Value(std::move(first))};
  const auto add = [&](const Row* r, int64_t recovery_ms) {
    if (!r) return;
    const int64_t ms = num::round_half_away(r->delay * 1000.0);
    moves.emplace_back(Dict{{"name", r->name},
                            {"shape", r->shape},
                            {"windup_ms", ms},
                            {"lock_ms", ms},
                            {"active_ms", int64_t{ACTIVE_MS}},
                            {"recovery_ms", recovery_ms}});
  };
  add(special_row(id), num::round_half_away(RECOVERY_SPECIAL * 1000.0));
  add(third_row(id), num::round_half_away(RECOVERY_THIRD * 1000.0));
  return moves;
}

bool hits(const Dict& strike, const glm::dvec3& point) {
  const glm::dvec3 at = strike.get_vec3("at");
  // Only height above the strike clears it; a point exactly 2.0 above can still be hit, as can one
  // below.
  if (point.y - at.y > JUMP_CLEAR) return false;
  const double tx = point.x - at.x;
  const double tz = point.z - at.z;
  const double dist = std::hypot(tx, tz);
  const double radius = strike.get_float("radius");
  const std::string shape = strike.get_text("shape", "circle");
  if (shape == "donut") return dist <= radius && dist >= strike.get_float("inner", 0.0);
  const double yaw = strike.get_float("yaw", 0.0);
  const double fx = std::sin(yaw);
  const double fz = std::cos(yaw);
  if (shape == "cone") {
    if (dist > radius) return false;
    // The centre has no direction, and dividing by its distance would give NaN.
    if (dist == 0.0) return true;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    const double c = std::clamp((tx * fx + tz * fz) / dist, -1.0, 1.0);
    const double half = strike.get_float("angle", DEFAULT_ANGLE) * 0.5;
    return std::acos(c) * 180.0 / std::numbers::pi <= half;
  }
  if (shape == "line") {
    const double along = tx * fx + tz * fz;
    // The cross product with the unit facing is the sideways distance; a width of 4.0 reaches 2.0
    // to either side.
    const double side = std::fabs(tx * fz - tz * fx);
    return along >= 0.0 && along <= radius &&
           side <= strike.get_float("width", DEFAULT_WIDTH) * 0.5;
  }
  return dist <= radius;
}

Dict message(const Dict& strike, int64_t boss_id) {
  Dict m{{"id", boss_id},
         {"pos", strike.get_vec3("at")},
         {"radius", strike.get_float("radius")},
         {"seconds", strike.get_float("left")},
         {"shape", strike.get_text("shape", "circle")}};
  if (strike.has("name")) m.set("name", strike.get_text("name"));
  for (std::string_view key : {"yaw", "inner", "width", "angle"}) {
    if (strike.get(key).is_number()) m.set(key, strike.get_float(key));
  }
  return m;
}

double facing(const List& strikes, double fallback) {
  for (const Value& s : strikes) {
    if (!s.is_dict()) continue;
    const Dict& d = s.dict();
    const std::string shape = d.get_text("shape");
    // Circles and donuts look the same from any side, so the first cone or line with a yaw
    // decides.
    if ((shape == "cone" || shape == "line") && d.get("yaw").is_number()) {
      return d.get_float("yaw");
    }
  }
  return fallback;
}

}  // namespace zerav::BossStrikes
