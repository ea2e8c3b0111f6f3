// Hurt voices: whether a hit voices at all (always on a critical, else by chance), and the voice
// of a hero: a woman's or a man's by the hero, a plain one without a hero.
#pragma once

#include <array>
#include <string_view>

namespace zerav::HurtVoice {

constexpr double MOB_CHANCE = 0.45;
constexpr double HERO_CHANCE = 0.6;
constexpr double VOICE_DB = -9.0;
constexpr std::array<std::string_view, 5> FEMALE_HEROES = {"lyra", "sora", "vael", "mei", "suyin"};

std::string_view hero_voice(std::string_view hero);
// "hurt_hero" for a player, "mob_hurt" for a monster, or "" when a hit that is not critical
// rolls (uniform in [0, 1)) at or above the chance.
std::string_view voice(bool is_player, double roll, bool crit);

}  // namespace zerav::HurtVoice
