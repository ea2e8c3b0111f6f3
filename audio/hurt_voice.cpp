#include "audio/hurt_voice.hpp"

#include <array>

namespace zerav::HurtVoice {

namespace {
constexpr std::array<std::string_view, 5> FEMALE_HEROES = {"lyra", "sora", "vael", "mei", "suyin"};
}

std::string_view hero_voice(std::string_view hero) {
  if (hero.empty()) return "hurt_hero";
  for (auto h : FEMALE_HEROES) {
    if (h == hero) return "hurt_hero_f";
  }
  return "hurt_hero_m";
}

}  // namespace zerav::HurtVoice
