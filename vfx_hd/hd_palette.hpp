// The effect palettes of the layered effects: recipes name colour roles ("core", "main",
// "accent", "dark", "trail") and are drawn with the palette of a hero, a boss or the monsters,
// so one recipe serves many looks. Constant tables; every call builds a new palette.
#pragma once

#include "vfx_hd/hd_types.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav::HdPalette {

// One palette row as hex colour texts; an empty trail takes the accent.
struct Row {
  std::string_view id;
  std::string_view core, main, accent, dark, trail;
};

inline constexpr std::array<Row, 8> HEROES = {{
    {"kaelen", "fff4e6", "dfe7f5", "e0283c", "3a0c14", "ff4a5a"},
    {"lyra", "fbf0ff", "a463ff", "ff82dc", "1e0d3d", "c58bff"},
    {"thorne", "fff5d6", "e2332c", "f4c24e", "3a1010", "3fdca2"},
    {"sora", "f3e6ff", "8c3fa0", "d79bff", "120a18", "5a2f6e"},
    {"vael", "f8fff0", "62e08a", "fff0a8", "14402a", "a8ffc4"},
    {"bram", "fff6dc", "f2a516", "62b8ff", "3a2508", "ffd36a"},
    {"mei", "ffffff", "eafff5", "2fc38c", "0f4a37", "8cf0c8"},
    {"suyin", "effffb", "2b3f8f", "3fd4b2", "0c1233", "f5e6c4"},
}};

inline constexpr std::array<Row, 12> BOSSES = {{
    {"shadow_phantom_swordsman", "f2e6ff", "9d5bff", "3a1a66", "0c0614", ""},
    {"abyssal_void_dragon", "ffe8ff", "b57bff", "ff5ad0", "120420", ""},
    {"ancient_stone_golem_guardian", "fff6c8", "ffd84a", "9a8a6a", "2a2418", ""},
    {"bloodmoon_wolf_lord", "ffe6e6", "ff4a5a", "ffb0a0", "2a0608", ""},
    {"celestial_astral_sage", "fffbe8", "ffd27a", "8ab8ff", "1a1630", ""},
    {"colossal_jade_tortoise_spirit", "eafff8", "5affc8", "2a8aff", "06281e", ""},
    {"crimson_phoenix_demon_warlord", "fff2d0", "ff8a3a", "ff3a1a", "2a0a04", ""},
    {"frost_lotus_empress", "ffffff", "bfe8ff", "ffc8f0", "102030", ""},
    {"ironclad_demon_general", "fff0d8", "ff6a2a", "ffcf5a", "1c0c06", ""},
    {"thunderous_oni_monk", "f4fbff", "9fd8ff", "fff27a", "0a1424", ""},
    {"underworld_blood_lotus_king", "ffe8ee", "ff4a6a", "ffb05a", "240410", ""},
    {"venomsilk_spider_matriarch", "f4ffe0", "9aff3a", "c45aff", "102006", ""},
}};

inline constexpr Row MONSTERS = {"", "fff8ee", "ffd9a0", "ff7a4a", "2a2420", ""};

// How brightly a hero's weapon trail glows; TRAIL_GLOW_OTHER for any other id.
inline constexpr std::array<std::pair<std::string_view, double>, 8> TRAIL_GLOW = {{
    {"kaelen", 1.4},
    {"thorne", 1.5},
    {"sora", 1.2},
    {"bram", 1.5},
    {"lyra", 1.1},
    {"vael", 1.1},
    {"mei", 1.1},
    {"suyin", 1.2},
}};
inline constexpr double TRAIL_GLOW_OTHER = 1.3;

// A hero's weapon trail drawn in its effect colours: hex texts as the row holds them.
struct TrailLook {
  std::string tone, core, tail;
  double glow = TRAIL_GLOW_OTHER;
  bool operator==(const TrailLook&) const = default;
};

// A row as a palette of colours (the trail from the accent when the row has none).
HdFx::EffectPalette colors(const Row& row);
// The hero's palette ("kaelen" for an id outside the table).
HdFx::EffectPalette hero(std::string_view id);
// The boss's palette ("ironclad_demon_general" for an id outside the table).
HdFx::EffectPalette boss(std::string_view id);
HdFx::EffectPalette monster();
TrailLook weapon_trail(std::string_view id);

}  // namespace zerav::HdPalette
