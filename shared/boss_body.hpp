// The ground a boss occupies and its melee blow: body radius, reach and wind-up by boss id,
// scaled by the encounter type; the timing of one blow; how the boss turns while winding up;
// whether the blow lands; and the push that keeps a character out of the body.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::BossBody {

struct TypeScale {
  std::string_view type;
  double scale;
};
constexpr std::array<TypeScale, 4> SCALE = {
    {{"valley_boss", 1.6}, {"world_boss", 1.9}, {"instance_boss", 1.5}, {"raid_boss", 2.4}}};
constexpr double DEFAULT_SCALE = 1.9;

// Body radius and blow reach beyond the body (metres, before scaling); the wind-up in seconds is
// never scaled.
struct Row {
  double radius;
  double reach;
  double windup;
};
struct IdRow {
  std::string_view id;
  Row row;
};
constexpr std::array<IdRow, 12> BODY = {{
    {"colossal_jade_tortoise_spirit", {1.0, 0.65, 1.3}},
    {"crimson_phoenix_demon_warlord", {0.55, 1.5, 1.1}},
    {"shadow_phantom_swordsman", {0.55, 0.85, 1.0}},
    {"ancient_stone_golem_guardian", {0.75, 0.75, 1.3}},
    {"abyssal_void_dragon", {1.2, 0.75, 1.4}},
    {"ironclad_demon_general", {0.6, 1.4, 1.2}},
    {"frost_lotus_empress", {0.6, 1.2, 1.1}},
    {"thunderous_oni_monk", {0.55, 1.25, 1.1}},
    {"venomsilk_spider_matriarch", {0.9, 0.8, 1.0}},
    {"celestial_astral_sage", {0.55, 1.3, 1.2}},
    {"underworld_blood_lotus_king", {0.6, 1.05, 1.2}},
    {"bloodmoon_wolf_lord", {1.1, 1.0, 1.0}},
}};
constexpr Row DEFAULT_BODY = {0.8, 1.0, 1.2};

constexpr double RECOVERY = 0.7;  // seconds after a blow
struct IdRecovery {
  std::string_view id;
  double seconds;
};
constexpr std::array<IdRecovery, 3> RECOVERY_OF = {{{"colossal_jade_tortoise_spirit", 1.0},
                                                    {"abyssal_void_dragon", 1.0},
                                                    {"ancient_stone_golem_guardian", 0.9}}};

constexpr double CONE = 120.0;        // full angle of the blow, degrees
constexpr double GRACE = 0.5;         // metres added to the stop distance when testing a blow
constexpr double JUMP_CLEAR = 2.0;    // height difference that clears the body and the blow
constexpr double TURN_RATE = 75.0;    // degrees per second while winding up
constexpr double LOCK = 0.45;         // seconds before the blow from which the boss stops turning
constexpr double ACTIVE = 0.15;       // seconds the blow is active
constexpr double CORE_SHARE = 0.6;    // within this share of the radius the blow hits any facing
constexpr double SAME_POINT = 0.001;  // metres: a point this near the centre leaves along +z

// The timing of one blow, whole milliseconds.
struct Timing {
  int64_t windup_ms = 0;
  int64_t lock_ms = 0;
  int64_t active_ms = 0;
  int64_t recovery_ms = 0;
  // The record form: windup_ms, lock_ms, active_ms, recovery_ms.
  [[nodiscard]] Dict to_dict() const;
};

// A boss that keep_out pushes from.
struct Near {
  std::string id;
  glm::vec3 pos{0.0f};
};

// The BODY row of the id, or DEFAULT_BODY.
[[nodiscard]] const Row& row_of(std::string_view id);
// SCALE of the catalogue entry's encounter type; DEFAULT_SCALE for an id or type not listed.
[[nodiscard]] double scale_of(std::string_view id);
[[nodiscard]] double radius(std::string_view id);
// The distance from the centre at which the blow reaches: radius + reach x scale.
[[nodiscard]] double stop_distance(std::string_view id);
[[nodiscard]] double windup(std::string_view id);
[[nodiscard]] double recovery(std::string_view id);
[[nodiscard]] Timing timing(std::string_view id);
// The new facing: unchanged once `left` (seconds to the blow) is at or below LOCK, else turned
// toward `wanted` by at most TURN_RATE x delta, the short way. The result is not wrapped.
[[nodiscard]] double aim(double yaw, double wanted, double left, double delta);
// Whether the blow of the boss at `boss` facing `yaw` hits a character at `prey`.
[[nodiscard]] bool lands(std::string_view id, const glm::vec3& boss, double yaw,
                         const glm::vec3& prey);
// The point moved onto the edge of every listed body it stands inside, bosses taken once each
// in list order (a later boss may push it back into an earlier one).
[[nodiscard]] glm::vec3 keep_out(const glm::vec3& at, std::span<const Near> bosses);

}  // namespace zerav::BossBody
