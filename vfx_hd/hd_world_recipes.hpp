// The world-event recipes of the layered effects (a level gained, a chest, a boss's arrival,
// loot, healing, a revival, a journey's start and end), each drawn in its own palette, loot
// tinted by its rarity. Constant tables and functions; every call builds new records.
#pragma once

#include "vfx_hd/hd_palette.hpp"
#include "vfx_hd/hd_types.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace zerav::HdWorldRecipes {

inline constexpr std::array<std::string_view, 8> KINDS = {
    "nivel",    "cofre",   "aparicion_jefe", "botin",
    "curacion", "revivir", "viaje_salida",   "viaje_llegada"};

inline constexpr std::array<HdPalette::Row, 8> PALETTES = {{
    {"nivel", "fffbe8", "ffd27a", "fff1b8", "3a2a10", "ffe9a0"},
    {"cofre", "fffbe8", "ffc84a", "fff4c8", "2a1c08", "ffe08a"},
    {"aparicion_jefe", "ffe0d8", "ff3a2a", "ff8a4a", "160606", "a01a1a"},
    {"botin", "ffffff", "ffffff", "dfe8ff", "202020", "ffffff"},
    {"curacion", "f0fff8", "5fe0a0", "c8ffe0", "0c3020", "8cf0c0"},
    {"revivir", "fffbe8", "ffd27a", "fff8e0", "2a2010", "ffe9b0"},
    {"viaje_salida", "f0fbff", "7fd8ff", "c8f0ff", "0a1a2a", "a8e8ff"},
    {"viaje_llegada", "f0fbff", "7fd8ff", "c8f0ff", "0a1a2a", "a8e8ff"},
}};

// The loot tint by rarity name. The game names rarities 0 to 3 only, so "mitico" is reached by
// its name alone.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 5> RARITY = {{
    {"comun", "e8e8e8"},
    {"raro", "5ab8ff"},
    {"epico", "b06cff"},
    {"legendario", "ffb030"},
    {"mitico", "ff4a5a"},
}};

// The recipe of a world kind; empty for any other kind.
HdFx::Recipe layers(std::string_view kind);
// The kind's palette ("nivel" for a kind outside the table); loot takes the rarity's tint
// ("raro" for a name outside the table) for its main, accent and trail.
HdFx::EffectPalette palette(std::string_view kind, std::string_view rarity = {});

}  // namespace zerav::HdWorldRecipes
