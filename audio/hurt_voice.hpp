// The hurt voice of a hero: a woman's or a man's by the hero, a plain one without a hero.
#pragma once

#include <string_view>

namespace zerav::HurtVoice {

std::string_view hero_voice(std::string_view hero);

}  // namespace zerav::HurtVoice
