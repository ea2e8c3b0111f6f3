/*
 * Looks up forge recipes and names bag contents, trying potion keys first and consumables second,
 * and turns a caller's random rolls into chest supplies. It draws no random numbers itself, so the
 * same rolls give the same chest.
 */
#include "shared/supply_rules.hpp"

#include "shared/consumables.hpp"
#include "shared/potion_grades.hpp"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace zerav::SupplyRules {

namespace {

// Largest double below 1, so that a roll held into [0, 1) never picks past the end of a list.
constexpr double BELOW_ONE = 0.99999999999999989;

// NaN is treated like a missing roll: BELOW_ONE lies above each chest chance, so neither can win
// an extra.
double roll_at(std::span<const double> rolls, size_t i) {
  if (i >= rolls.size()) return BELOW_ONE;
  const double r = rolls[i];
  if (std::isnan(r)) return BELOW_ONE;
  return r < 0.0 ? 0.0 : (r >= 1.0 ? BELOW_ONE : r);
}

template <size_t N>
std::string_view pick(const std::array<std::string_view, N>& list, double roll) {
  // The modulo keeps the index in range even if the product rounds up to N.
  const auto index = static_cast<size_t>(std::trunc(roll * static_cast<double>(N))) % N;
  return list[index];
}

}  // namespace

Dict ForgeRecipe::price() const {
  Dict d{{"gold", gold}, {"herbs", herbs}};
  if (stones > 0) d.set("stones", stones);
  if (cores > 0) d.set("cores", cores);
  return d;
}

const ForgeRecipe* forge(std::string_view key) {
  for (const auto& r : FORGE)
    if (r.key == key) return &r;
  return nullptr;
}

bool is_bag_item(std::string_view key) {
  return PotionGrades::parse(key).has_value() || Consumables::has(key);
}

std::string title(std::string_view key) {
  if (const auto potion = PotionGrades::parse(key))
    return PotionGrades::title(potion->type, potion->grade);
  if (const auto* item = Consumables::find(key)) return std::string(item->name);
  return std::string(key);
}

Dict chest(std::span<const double> rolls) {
  Dict out;
  const bool high = roll_at(rolls, 0) < CHEST_HIGH_CHANCE;
  for (const auto& p : CHEST_POTIONS) {
    // The result is used without a test, so each key in CHEST_POTIONS must parse as a potion key.
    const auto potion = PotionGrades::parse(p.key);
    out.set(high ? PotionGrades::key(potion->type, 4) : std::string(p.key), p.count);
  }
  if (roll_at(rolls, 1) < CHEST_SUPREME_CHANCE) out.set("potion_hp_5", 1);
  // One roll picks from both lists: 0.5 gives index 2 of 5 elixirs (`elixir_speed`) and index 3 of
  // 7 pills (`pill_exp_60`).
  const double which = roll_at(rolls, 3);
  if (roll_at(rolls, 2) < CHEST_ELIXIR_CHANCE) out.set(pick(CHEST_ELIXIRS, which), 1);
  if (roll_at(rolls, 4) < CHEST_PILL_CHANCE) out.set(pick(CHEST_PILLS, which), 1);
  return out;
}

std::string describe(const Dict& items) {
  std::string out;
  for (const auto& e : items) {
    // A value that is not a number counts as 0 and is left out.
    const int64_t n = e.value.is_number() ? e.value.as_int(0) : 0;
    if (n <= 0) continue;
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", n, title(e.key));
  }
  return out;
}

}  // namespace zerav::SupplyRules
