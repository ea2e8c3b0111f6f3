// Raid rooms: a party fights one boss of the catalogue together in the arena of domain 3. Which
// bosses can be fought there, the arena and its entry points, the boss's health by party size,
// the three phases with their tempo, the strikes a phase throws, the tests for opening a room
// and the allowance of runs a day.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

namespace zerav::RaidRules {

inline constexpr int SLOTS = 4;
inline constexpr glm::vec3 ARENA{1200.0f, 0.0f, -30.0f};
// The room's floor is walkable to 42 m from the domain centre, where its rim starts; an arena of
// 22 m around a point 30 m out reached past the wall and up the rim, so the radius stops at the
// rim's foot.
inline constexpr double ARENA_RADIUS = 12.0;
inline constexpr double HP_PER_MEMBER = 0.6;
inline constexpr int LEVEL_SLACK = 10;
inline constexpr double TIME_LIMIT = 600.0;
inline constexpr double WIPE_GRACE = 8.0;
inline constexpr double EXIT_DELAY = 8.0;
inline constexpr int RUNS_PER_DAY = 3;
inline constexpr int MIN_MEMBERS = 2;
inline constexpr double RAIN_RADIUS = 3.0;
inline constexpr double NOVA_RADIUS = 7.0;
inline constexpr double EXTRA_DELAY = 1.8;
inline constexpr double NOVA_EXTRA_DELAY = 0.4;
inline constexpr double RAIN_DAMAGE = 0.6;

struct Phase {
  double from;
  std::string_view name;
  double every;
  double damage;
  std::string_view extra;
};
inline constexpr std::array<Phase, 3> PHASES = {{{1.0, "Despertar", 1.0, 1.0, ""},
                                                 {0.66, "Furia", 0.75, 1.15, "rain"},
                                                 {0.33, "Desesperación", 0.55, 1.3, "nova"}}};

// A strike: impact point, radius, delay before impact, damage and shape.
struct Strike {
  glm::dvec3 at;
  double radius = 0.0;
  double delay = 0.0;
  double damage = 0.0;
  std::string shape = "circle";
};

struct StrikeSet {
  std::vector<Strike> strikes;
  double every = 0.0;  // seconds until the pattern's next use
};

List bosses();
Dict find(std::string_view boss_id);
int phase_at(double ratio);
double max_hp(const Dict& boss, int members, double scale = 1.0);
bool inside(const glm::dvec3& point);
glm::dvec3 entry_point(int index);
// `members` holds each member's facts {name, dead, busy, level}.
std::string open_error(const Dict& boss, int64_t opener, int64_t party_leader, const List& members,
                       int free_rooms, bool any_level = false);
int64_t runs_today(const Dict& runs, std::string_view account, std::string_view day);
Dict count_run(const Dict& runs, std::string_view account, std::string_view day);
StrikeSet strikes(const Dict& boss, int phase, const Dict& pattern, const glm::dvec3& boss_at,
                  const std::vector<glm::dvec3>& targets, RandomSource& rng);
// The raid view (payload of the "raid" event).
Dict view(std::string_view boss_id, int64_t monster, double scaled_hp, int phase);

}  // namespace zerav::RaidRules
