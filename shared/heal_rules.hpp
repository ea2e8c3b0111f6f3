// The one healing strike and who may receive it.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zerav::HealRules {

struct Healer {
  std::string_view hero;
  std::string_view kind;  // the strike kind that heals
};
constexpr std::array<Healer, 1> HEALERS = {{{"suyin", "skill"}}};
constexpr double RADIUS = 7.0;
constexpr double HEAL_SHARE = 0.16;

// The strike kind with which the hero heals, "" when it has none.
std::string slot(std::string_view hero);
// max_hp times HEAL_SHARE, rounded.
double amount(double max_hp);
// Within RADIUS, never a wanted character, and only clan mates or peaceful players.
bool may_heal(bool same_clan, bool pacifist, bool wanted, double distance);

}  // namespace zerav::HealRules
