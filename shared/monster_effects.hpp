// The status effect a monster's bite may inflict, by monster source (a boss id or the monster
// kind "wolf"), and the roll that decides it. The balance model weighs the same table.
#pragma once

#include <array>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::MonsterEffects {

// One source's effect: a strength either as a share of the bite (bite_pct > 0) or fixed.
struct OnHit {
  std::string_view source;
  std::string_view id;  // effect id of the effect engine
  double dur;           // seconds
  double bite_pct;      // percent of the bite; 0 for a fixed value
  double value;         // the fixed value when bite_pct is 0
  double chance;        // 0..1
};

constexpr std::array<OnHit, 6> BY_SOURCE = {{
    {"venomsilk_spider_matriarch", "poison", 5.0, 5.0, 0.0, 1.0},
    {"bloodmoon_wolf_lord", "bleed", 5.0, 4.0, 0.0, 1.0},
    {"crimson_phoenix_demon_warlord", "burn", 4.0, 5.0, 0.0, 1.0},
    {"frost_lotus_empress", "slow", 3.0, 0.0, -30.0, 1.0},
    {"thunderous_oni_monk", "stun", 0.8, 0.0, 0.0, 0.35},
    {"wolf", "bleed", 4.0, 3.0, 0.0, 0.2},
}};

// The source's entry; nullptr for a source without one.
[[nodiscard]] const OnHit* entry(std::string_view source);
// The on-hit effect (`id`, `dur`, `value`) of one bite, or the empty record: none for a source
// without an entry or a roll (uniform 0..1, drawn by the caller) not below the chance. A share of
// the bite rounds halves away from zero and gives at least 1.
[[nodiscard]] Dict roll(std::string_view source, double bite, double roll_value);

}  // namespace zerav::MonsterEffects
