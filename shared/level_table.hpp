// The level curve of characters and monsters: the level cap, the special levels where difficulty
// doubles, experience needed and given, the level-gap penalty and the shared growth factor.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::Levels {

constexpr int MAX_LEVEL = 200;
constexpr std::array<int, 10> SPECIAL_LEVELS = {20, 40, 60, 80, 100, 120, 140, 160, 180, 200};
constexpr double SPECIAL_FACTOR = 2.0;
constexpr std::string_view SPECIAL_LABEL = "Nivel Especial: dificultad x2";
constexpr double GROWTH = 1.032;
constexpr double XP_BASE = 1200.0;
constexpr double XP_EXPONENT = 2.35;
constexpr double EXP_SCALE = 1.0;
constexpr int ELITE_XP = 8;

struct Era {
  int from;
  double factor;
};
constexpr std::array<Era, 8> ERAS = {Era{1, 1.0},  Era{20, 1.45},  Era{40, 2.2},   Era{60, 3.5},
                                     Era{80, 5.8}, Era{100, 10.5}, Era{140, 19.0}, Era{180, 34.0}};

struct ShareAnchor {
  int level;
  double share;
};
// Share of a level's experience one common kill gives; linear between anchors.
constexpr std::array<ShareAnchor, 5> MOB_SHARE = {
    ShareAnchor{1, 0.0007}, ShareAnchor{20, 0.0005}, ShareAnchor{60, 0.0001},
    ShareAnchor{100, 0.00002}, ShareAnchor{200, 0.000005}};

struct LevelRow {
  int level = 0;
  int64_t exp_required = 0;
  int64_t base_mob_exp = 0;
  bool is_special_level = false;
  double difficulty_multiplier = 1.0;
  std::string milestone_label;

  // The record form, keys in table order.
  Dict to_dict() const;
};

bool is_special(int level);
double special_factor(int level);
double enemy_hp_mult(int level);
double enemy_atk_mult(int level);
double era(int level);
double base_xp(int level);
// Experience needed to pass from this level to the next.
int64_t xp_needed(int level);
double mob_share(int level);
int64_t mob_xp(int level, bool elite = false);
double level_gap_factor(int player, int monster);
int64_t quest_xp(int level);
LevelRow row(int level);

}  // namespace zerav::Levels
