// Turns one gear piece into the stats it grants and a character's summed gear stats into the
// totals after the set bonus. The numbers come from shared/gear_stats_by_tier.json.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::GearStatCalculator {

constexpr std::string_view PATH = "shared/gear_stats_by_tier.json";

// Stats counted in whole points.
constexpr std::array<std::string_view, 4> FLAT = {"atk", "hp", "chi", "def"};
constexpr std::array<std::string_view, 3> JEWELS = {"ring", "amulet", "talisman"};

struct FamilySize {
  std::string_view family;
  double pieces;
};
// Slots in each family: a whole family adds its grade bonus once.
constexpr std::array<FamilySize, 3> PIECES_IN_FAMILY = {
    {{"weapon", 1.0}, {"armor", 5.0}, {"jewel", 3.0}}};

// "weapon", "jewel" for the three jewels, "armor" for every other slot.
std::string family(std::string_view slot);
// 1 + the grade's refine gain x plus (1 when the table lacks the grade).
double refine_factor(int grade, int plus);
// `result` with one piece's stats added. The stat record should hold every key the table names;
// a missing key counts from 0. Nothing is added when the table is not loaded or lacks the grade.
Dict piece(Dict result, std::string_view slot, int grade, int plus, double quality,
           std::string_view hero);
// A copy of `total` with the set bonus of `pieces` worn pieces of `grade`.
Dict apply_set(const Dict& total, int grade, int pieces);
// The set bonus percent for the highest of 9, 5 or 3 pieces reached; 0 below 3.
double set_percent(int grade, int pieces);

// Every problem of a table value as a Spanish line; empty when it is sound.
std::vector<std::string> check(const Value& table);
// True once the data file has been read and found sound. A missing or malformed file is
// reported with one log line, leaves every stat empty and is looked for again on the next use.
bool ready();

}  // namespace zerav::GearStatCalculator
