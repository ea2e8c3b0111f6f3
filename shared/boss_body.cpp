/*
 * Works out how large a boss is, how long its blow takes and whether that blow connects, from
 * constant tables looked up by boss id. Sizes pass through scale_of, which asks the boss catalogue
 * for the encounter type; radius and stop_distance build on it, and lands and keep_out build on
 * those two. Nothing is stored between calls, so the caller keeps the yaw, the time left and the
 * positions.
 */
#include "shared/boss_body.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/numbers.hpp"
#include "shared/boss_encounter_manager.hpp"

namespace zerav::BossBody {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

double type_scale(std::string_view type) {
  for (const TypeScale& s : SCALE)
    if (s.type == type) return s.scale;
  return DEFAULT_SCALE;
}

}  // namespace

Dict Timing::to_dict() const {
  return Dict{{"windup_ms", windup_ms},
              {"lock_ms", lock_ms},
              {"active_ms", active_ms},
              {"recovery_ms", recovery_ms}};
}

const Row& row_of(std::string_view id) {
  for (const IdRow& r : BODY)
    if (r.id == id) return r.row;
  return DEFAULT_BODY;
}

double scale_of(std::string_view id) {
  const auto list = Bosses::all();
  const Dict* boss = Bosses::find_id(*list, id);
  if (!boss) return DEFAULT_SCALE;
  const Value& type = boss->get("encounter_type");
  return type.is_text() ? type_scale(type.text()) : DEFAULT_SCALE;
}

double radius(std::string_view id) {
  return row_of(id).radius * scale_of(id);
}

// The body row for 1.0 radius and 0.65 reach at scale 1.6 gives 1.6 + 1.04 = 2.64 metres.
double stop_distance(std::string_view id) {
  const double scale = scale_of(id);
  const Row& row = row_of(id);
  return row.radius * scale + row.reach * scale;
}

double windup(std::string_view id) {
  return row_of(id).windup;
}

double recovery(std::string_view id) {
  for (const IdRecovery& r : RECOVERY_OF)
    if (r.id == id) return r.seconds;
  return RECOVERY;
}

Timing timing(std::string_view id) {
  return {num::round_half_away(windup(id) * 1000.0), num::round_half_away(LOCK * 1000.0),
          num::round_half_away(ACTIVE * 1000.0), num::round_half_away(recovery(id) * 1000.0)};
}

double aim(double yaw, double wanted, double left, double delta) {
  if (left <= LOCK) return yaw;
  const double step = TURN_RATE * DEG * delta;
  const double two_pi = 2.0 * std::numbers::pi;
  // Wrapped into [-pi, pi), so the boss takes the short way round.
  double diff = std::fmod(wanted - yaw + std::numbers::pi, two_pi);
  // fmod keeps the sign of its first argument, so a negative remainder needs one more turn. Yaw
  // 3.0 toward -3.0 ends as a turn of about +0.28, not -6.
  if (diff < 0.0) diff += two_pi;
  diff -= std::numbers::pi;
  return yaw + std::clamp(diff, -step, step);
}

bool lands(std::string_view id, const glm::vec3& boss, double yaw, const glm::vec3& prey) {
  if (std::abs(static_cast<double>(prey.y) - boss.y) >= JUMP_CLEAR) return false;
  const double tx = static_cast<double>(prey.x) - boss.x, tz = static_cast<double>(prey.z) - boss.z;
  const double distance = std::hypot(tx, tz);
  if (distance > stop_distance(id) + GRACE) return false;
  // This test also comes before the division below, so a prey at the very centre never divides by
  // zero.
  if (distance < CORE_SHARE * radius(id)) return true;
  // Yaw 0 faces +z, so the facing is (sin, cos) and this is its dot product with the direction to
  // the prey.
  const double cosine = (std::sin(yaw) * tx + std::cos(yaw) * tz) / distance;
  // A hair of slack so that exactly 60 degrees counts as inside.
  return cosine >= std::cos(CONE / 2.0 * DEG) - 1e-12;
}

glm::vec3 keep_out(const glm::vec3& at, std::span<const Near> bosses) {
  glm::vec3 p = at;
  for (const Near& b : bosses) {
    if (std::abs(static_cast<double>(p.y) - b.pos.y) >= JUMP_CLEAR) continue;
    const double edge = radius(b.id);
    const double dx = static_cast<double>(p.x) - b.pos.x, dz = static_cast<double>(p.z) - b.pos.z;
    const double distance = std::hypot(dx, dz);
    if (distance >= edge) continue;
    // So near the centre the direction outward is meaningless or a division by zero, hence the
    // fixed way out.
    if (distance <= SAME_POINT) {
      p = {b.pos.x, p.y, static_cast<float>(b.pos.z + edge)};
    } else {
      p = {static_cast<float>(b.pos.x + dx / distance * edge), p.y,
           static_cast<float>(b.pos.z + dz / distance * edge)};
    }
  }
  return p;
}

}  // namespace zerav::BossBody
