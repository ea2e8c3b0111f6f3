// Health and chi potions in five grades: their bag keys, amounts, level floors, prices, names and
// icons, and the best potion a character may drink.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::PotionGrades {

constexpr std::array<std::string_view, 2> TYPES = {"potion_hp", "potion_chi"};
constexpr double COOLDOWN = 8.0;
constexpr int MIN_GRADE = 1;
constexpr int MAX_GRADE = 5;
// The grade whose bag key is the bare type.
constexpr int PLAIN_GRADE = 2;

// By grade 1..5 (index grade - 1).
constexpr std::array<std::string_view, 5> NAMES = {"Menor", "Común", "Superior", "Excelente",
                                                   "Suprema"};
constexpr std::array<int, 5> MIN_LEVEL = {1, 1, 20, 40, 60};
// Gold; 0 means the grade is not sold.
constexpr std::array<int, 5> PRICE = {20, 50, 0, 0, 0};

struct GradeRow {
  std::string_view type;
  std::string_view stat;
  std::array<double, 5> amount;
};
constexpr std::array<GradeRow, 2> GRADES = {
    {{"potion_hp", "hp", {25, 45, 50, 55, 60}}, {"potion_chi", "chi", {30, 50, 55, 60, 65}}}};

struct PotionKey {
  std::string type;
  int grade = 0;
};

// The bare type for grade 2, else the type, "_" and the grade.
std::string key(std::string_view type, int grade);
// The ten potion keys, type by type, grades 1 to 5.
std::vector<std::string> all_keys();
// Type and grade of a potion key; nothing for any other text ("potion_hp_2" included).
std::optional<PotionKey> parse(std::string_view potion_key);
// 0 for an unknown type or grade.
double amount(std::string_view type, int grade);
// "hp" or "chi"; empty for an unknown type.
std::string stat(std::string_view type);
bool usable(int grade, int level);
// The type, "_" and the grade, for every grade.
std::string icon(std::string_view type, int grade);
// "Poción de Vida Común" and the like ("Chi" for any type but potion_hp).
std::string title(std::string_view type, int grade);
// The bag key of the highest grade held (count above 0) and usable at the level; "" for none.
std::string best(const Dict& potions, std::string_view type, int level);
// A copy with every potion key present, a missing or negative count becoming 0.
Dict complete(const Dict& potions);

}  // namespace zerav::PotionGrades
