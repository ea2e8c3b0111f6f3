/*
 * Picks hurt sound ids from constants alone; the caller supplies the roll, so equal inputs give
 * equal answers.
 */
#include "audio/hurt_voice.hpp"

namespace zerav::HurtVoice {

std::string_view hero_voice(std::string_view hero) {
  if (hero.empty()) return "hurt_hero";
  for (auto h : FEMALE_HEROES) {
    if (h == hero) return "hurt_hero_f";
  }
  return "hurt_hero_m";
}

// A roll of 0.5 voices a player (below 0.6) but not a monster (0.45 or above).
std::string_view voice(bool is_player, double roll, bool crit) {
  const double chance = is_player ? HERO_CHANCE : MOB_CHANCE;
  if (!crit && roll >= chance) return {};
  return is_player ? "hurt_hero" : "mob_hurt";
}

}  // namespace zerav::HurtVoice
