// The arena: four duel rings in the arena domain, the rating rule, the matchmaking window and
// pairing, the queue tests, the outcome of a duel that runs out of time, the daily gold, the
// weekly ranking with its season prizes and reset, and the sanitizer of the stored standings.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::ArenaRules {

inline constexpr int64_t START_RATING = 1000;
inline constexpr int64_t K_FACTOR = 32;
inline constexpr int64_t REWARDED_PER_DAY = 5;
inline constexpr int64_t WIN_GOLD = 60;
inline constexpr int64_t LOSS_GOLD = 20;
inline constexpr int MIN_LEVEL = 10;
inline constexpr double COUNTDOWN = 3.0;
inline constexpr double FIGHT_SECONDS = 90.0;
inline constexpr double EXIT_DELAY = 3.0;
inline constexpr int64_t WINDOW_START = 100;
inline constexpr int64_t WINDOW_PER_SECOND = 20;
inline constexpr int64_t WINDOW_MAX = 800;
inline constexpr int RANKING_SIZE = 20;
inline constexpr std::array<int64_t, 3> SEASON_TOP = {1000, 600, 300};
inline constexpr int64_t SEASON_REST = 100;
inline constexpr int SLOTS = 4;
inline constexpr double RADIUS = 8.0;
inline constexpr double SPREAD = 1.2;
inline constexpr std::string_view WIN = "win";
inline constexpr std::string_view LOSS = "loss";
inline constexpr std::string_view DRAW = "draw";
inline constexpr int64_t MAX_RATING = 10000;
inline constexpr size_t KEY_MAX = 128;
inline constexpr size_t NAME_CHARS = 16;
inline constexpr size_t DAY_MAX = 10;
inline constexpr int64_t PRIZE_MAX = 1000;

glm::vec3 center(int ring);
glm::vec3 entry_point(int ring, int side);
bool inside(int ring, const glm::vec3& point);
glm::vec3 keep_inside(int ring, const glm::vec3& point);

double expected(int64_t rating, int64_t other);
std::array<int64_t, 2> rate(int64_t a, int64_t b, std::string_view outcome_of_a);
std::string timeout_outcome(double hp_a, double max_a, double hp_b, double max_b);

int64_t window(double waited);
struct QueueEntry {
  Value id;  // whatever the server names the player with
  int64_t rating = START_RATING;
  double since = 0.0;
};
std::vector<std::pair<Value, Value>> pair(const std::vector<QueueEntry>& queue, double now);
std::string queue_error(const Dict& facts, bool any_level = false);

int64_t week_of(double unix_time);
Dict new_record(std::string_view name, int64_t week);
int64_t fights_today(const Dict& record, std::string_view day);
struct Settled {
  Dict record;
  int64_t gold = 0;
};
Settled settle(const Dict& record, std::string_view outcome, int64_t new_rating,
               std::string_view day);
List ranking(const Dict& records, int64_t week, int size = RANKING_SIZE);
int64_t season_prize(int place);
struct Season {
  Dict records;
  Dict prizes;
};
Season close_season(const Dict& records, int64_t old_week, int64_t new_week);
Dict sanitize(const Value& raw, int64_t week);

}  // namespace zerav::ArenaRules
