/*
 * Maps potion types and grades to bag keys and back, and looks up amounts, level floors and titles
 * in constant tables. Grades run from 1 and table indexes from 0, so lookups subtract 1 after
 * checking or clamping the grade. best and complete walk a bag through the same keys that key
 * builds, so parse has to follow any change to that format.
 */
#include "shared/potion_grades.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav::PotionGrades {

namespace {

bool valid_grade(int grade) {
  return grade >= MIN_GRADE && grade <= MAX_GRADE;
}

const GradeRow* row_of(std::string_view type) {
  for (const auto& r : GRADES)
    if (r.type == type) return &r;
  return nullptr;
}

// A value that is not a number counts as none held.
int64_t count(const Dict& bag, std::string_view key) {
  const Value& v = bag.get(key);
  return v.is_number() ? v.as_int(0) : 0;
}

}  // namespace

std::string key(std::string_view type, int grade) {
  if (grade == PLAIN_GRADE) return std::string(type);
  return fmt::format("{}_{}", type, grade);
}

std::vector<std::string> all_keys() {
  std::vector<std::string> out;
  for (auto type : TYPES)
    for (int g = MIN_GRADE; g <= MAX_GRADE; ++g) out.push_back(key(type, g));
  return out;
}

std::optional<PotionKey> parse(std::string_view potion_key) {
  for (auto type : TYPES) {
    if (potion_key == type) return PotionKey{std::string(type), PLAIN_GRADE};
    // Checks length, prefix and underscore before the digit: "potion_hp_3" is 9 + 2 characters
    // long. Grade 2 is missing from the digits below because its key has no suffix.
    if (potion_key.size() != type.size() + 2 || !potion_key.starts_with(type) ||
        potion_key[type.size()] != '_')
      continue;
    const char digit = potion_key.back();
    if (digit == '1' || digit == '3' || digit == '4' || digit == '5')
      return PotionKey{std::string(type), digit - '0'};
  }
  return std::nullopt;
}

double amount(std::string_view type, int grade) {
  const GradeRow* r = row_of(type);
  return r && valid_grade(grade) ? r->amount[static_cast<size_t>(grade - 1)] : 0.0;
}

std::string stat(std::string_view type) {
  const GradeRow* r = row_of(type);
  return r ? std::string(r->stat) : std::string();
}

bool usable(int grade, int level) {
  return valid_grade(grade) && level >= MIN_LEVEL[static_cast<size_t>(grade - 1)];
}

std::string icon(std::string_view type, int grade) {
  // Unlike key, this gives grade 2 its suffix too.
  return fmt::format("{}_{}", type, grade);
}

std::string title(std::string_view type, int grade) {
  const auto g = static_cast<size_t>(std::clamp(grade, MIN_GRADE, MAX_GRADE) - 1);
  return fmt::format("Poción de {} {}", type == "potion_hp" ? "Vida" : "Chi", NAMES[g]);
}

std::string best(const Dict& potions, std::string_view type, int level) {
  // Goes from the top grade down, so the first hit is the best: at level 30, holding grades 3 and
  // 4, grade 4 fails its floor of 40 and grade 3 is returned.
  for (int g = MAX_GRADE; g >= MIN_GRADE; --g) {
    const std::string k = key(type, g);
    if (count(potions, k) > 0 && usable(g, level)) return k;
  }
  return {};
}

Dict complete(const Dict& potions) {
  Dict out = potions;
  for (const auto& k : all_keys()) out.set(k, std::max<int64_t>(0, count(potions, k)));
  return out;
}

}  // namespace zerav::PotionGrades
