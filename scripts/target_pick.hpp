// Which monster or player the target bar shows: keeping the current target while it stays
// near, picking a new one only strictly within reach, the player under a click, the monster
// id bound of the server's rows, and the once-per-area danger warning.
#pragma once

#include "engine/core/value.hpp"
#include "scripts/player_rows.hpp"

#include <glm/vec3.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zerav::TargetPick {

constexpr double TARGET_RADIUS = 11.0;
constexpr double TARGET_KEEP_EXTRA = 4.0;
constexpr double PLAYER_KEEP = 25.0;
constexpr double PLAYER_PICK_RADIUS = 1.2;

// Rows are records with `id`, `pos`, and optionally `dead` and `returning`; distances are
// flat (x and z). The current target is kept the moment the walk reaches it within `keep`;
// otherwise the nearest row strictly closer than `pick`; {} when none.
Dict choose(int64_t current_id, const glm::vec3& here, const List& rows, double keep, double pick);
// The nearest living row other than `my_id` strictly within `radius` of the point; -1 if none.
int64_t player_at(const glm::vec3& point, std::span<const PlayerRow> rows, int64_t my_id,
                  double radius);
// For id >= 0, the living row with that id if it lies within `keep`, else none.
const PlayerRow* keep_player(int64_t id, const glm::vec3& here, std::span<const PlayerRow> rows,
                             double keep);
// Record forms: player entries with `id`, `pos` and optionally `dead`; {} for none.
int64_t player_at(const glm::vec3& point, const List& rows, int64_t my_id, double radius);
Dict keep_player(int64_t id, const glm::vec3& here, const List& rows, double keep);
// How far the current monster target is kept for a hero.
double keep_radius(std::string_view hero);

// One past the last monster id the client accepts: fixed monsters, the spot plan, raid slots.
int64_t monster_id_end();
// The decoded monster rows the client keeps, each with its `kind`; ids outside 0..end-1 are
// dropped.
List accepted_monsters(const List& rows);

struct DangerOutcome {
  std::string key;  // the new last key
  Dict warning;     // what to show, {} when nothing
};
// The over-level warning at `point`: shown when its key differs from `last_key`. The key is
// always replaced, so leaving an area and coming back warns again.
DangerOutcome danger(const std::string& last_key, const glm::vec3& point, int level);

}  // namespace zerav::TargetPick
