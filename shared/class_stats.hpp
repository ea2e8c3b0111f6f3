// Each hero's base combat stats at level 1 and their growth with level.
#pragma once

#include <array>
#include <string_view>

namespace zerav::ClassStats {

// Critical damage in percent, the same for every hero at every level.
constexpr double CRIT_DAMAGE = 150.0;
// Extra growth per special level reached.
constexpr double MILESTONE_BONUS = 0.02;

// Level-1 stats, columns in this order: hp, chi, atk, def, crit_rate, evasion, accuracy.
struct BaseRow {
  std::string_view id;
  std::array<double, 7> values;

  constexpr double hp() const { return values[0]; }
  constexpr double chi() const { return values[1]; }
  constexpr double atk() const { return values[2]; }
  constexpr double def() const { return values[3]; }
  constexpr double crit_rate() const { return values[4]; }
  constexpr double evasion() const { return values[5]; }
  constexpr double accuracy() const { return values[6]; }
};

constexpr std::array<BaseRow, 8> BASE = {{
    {"kaelen", {1250, 320, 95, 82, 8, 6, 12}},
    {"lyra", {880, 560, 118, 54, 11, 8, 15}},
    {"thorne", {1120, 380, 104, 74, 10, 9, 14}},
    {"sora", {940, 410, 114, 60, 12, 15, 16}},
    {"vael", {910, 440, 112, 58, 14, 13, 18}},
    {"bram", {1340, 350, 88, 90, 7, 7, 11}},
    {"mei", {980, 520, 96, 68, 9, 11, 14}},
    {"suyin", {1060, 540, 90, 74, 8, 10, 14}},
}};

struct HeroStats {
  double hp = 0.0;
  double chi = 0.0;
  double atk = 0.0;
  double def = 0.0;
  double crit_rate = 0.0;
  double crit_dmg = CRIT_DAMAGE;
  double evasion = 0.0;
  double accuracy = 0.0;
};

// The hero's BASE row; an id outside the table takes kaelen's.
const BaseRow& base(std::string_view hero);
// 1.032^(level - 1) times (1 + 0.02 per special level at or below the level).
double growth(int level);
// Base stats at a level: hp, chi, atk and def grown (not rounded), the percents as they are.
HeroStats stats(std::string_view hero, int level);

}  // namespace zerav::ClassStats
