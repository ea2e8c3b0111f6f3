// The grade ladder of gear: the eight grades D to DIVINO with multipliers, level floors and
// colours, the grade a level earns, the grade of a drop, and gear piece names by hero and grade.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::GradeDb {

constexpr int COUNT = 8;
constexpr int DIVINE = 7;

// A grade is an index 0..7 in records and one of these names in data files and texts.
constexpr std::array<std::string_view, COUNT> GRADES = {"D", "C",  "B",   "A",
                                                        "S", "SS", "SSS", "DIVINO"};
constexpr std::array<double, COUNT> MULTIPLIER = {1.0, 1.45, 2.15, 3.3, 5.2, 8.4, 13.5, 22.0};
constexpr std::array<int, COUNT> MIN_LEVEL = {1, 20, 40, 60, 90, 120, 160, 180};
constexpr std::array<std::string_view, COUNT> COLORS = {"aeb4bd", "6fcf97", "5fa8ff", "b98cff",
                                                        "ffc24a", "ff7a45", "ff5470", "fff1b8"};
// Set name suffix of the non-weapon pieces.
constexpr std::array<std::string_view, COUNT> SETS = {
    "de Hierro del Refugio", "de Veta Templada",       "de Acero del Valle",
    "de Filo de Meridiano",  "de Cristal Zerav",       "del Soberano Abisal",
    "del Ascendente Astral", "de la Reliquia de Zerav"};

// Chance that an elite drop at level 180 or above is DIVINO.
constexpr double DIVINE_CHANCE = 0.02;
constexpr int DIVINE_LEVEL = 180;

struct Piece {
  std::string_view slot;
  std::string_view name;
};
// Piece name of every slot but the weapon.
constexpr std::array<Piece, 8> PIECES = {{{"helmet", "Yelmo"},
                                          {"armor", "Coraza"},
                                          {"bracers", "Brazales"},
                                          {"gloves", "Guantes"},
                                          {"boots", "Grebas"},
                                          {"ring", "Anillo"},
                                          {"amulet", "Collar"},
                                          {"talisman", "Talismán"}}};

struct HeroNames {
  std::string_view hero;
  std::array<std::string_view, COUNT> weapon;
  std::array<std::string_view, COUNT> armor;  // carried for the hero; item names use PIECES
};
extern const std::array<HeroNames, 8> NAMES;

// The grade index of a grade name (exact letter case); -1 for any other text.
int index_of(std::string_view name);
// The name of a grade index; an index outside 0..7 stands as its number ("9", "-1").
std::string name(int64_t grade);
// The highest grade D..SSS whose floor is at or below the level; DIVINO is never earned by level.
int for_level(int level);
// DIVINO for an elite drop at level 180+ whose roll (in [0, 1)) is below DIVINE_CHANCE, else
// for_level(level).
int drop_grade(int level, bool elite, double roll);
// The weapon's name for the hero (kaelen's names for a hero outside the table), or the slot's
// piece name and the grade's set suffix. The grade is held to 0..7; an unknown slot stands as
// its own piece name.
std::string name_of(std::string_view hero, std::string_view slot, int grade);

}  // namespace zerav::GradeDb
