// The ten weapon skins: each skin id's look (colours, crest and aura) and, per hero, the
// Spanish name of every skin. An id outside the table falls back to the default skin.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav::Skins {

constexpr std::string_view DEFAULT = "basica";

struct SkinDef {
  std::string_view id;
  // Empty for the default skin, which has no look of its own.
  std::string_view metal, blade, chi, wrap, shaft, crest, aura;
};

// In picker order; the position is the index into NAMES.
constexpr std::array<SkinDef, 10> LIST = {{
    {"basica", "", "", "", "", "", "", ""},
    {"dragon", "8a5a3a", "5a1c14", "ff6a1a", "7a2418", "33140e", "horns", "embers"},
    {"zerav", "d8b056", "b46cff", "c468ff", "4a2a78", "2c1c48", "crystals", "motes"},
    {"jade", "d6b45a", "7fe0a8", "3dff98", "1c6a44", "2a7a52", "wings", "motes"},
    {"trueno", "d8c068", "cfe0ff", "58b8ff", "1c2c5a", "28345a", "halo", "sparks"},
    {"sombra", "4a3c68", "1c1428", "9a34f0", "140c20", "100b18", "horns", "smoke"},
    {"loto", "e8d28a", "ece2ff", "c9a0ff", "7a5aa8", "e6e0f0", "petals", "petals"},
    {"imperio", "f0c14a", "ffd86a", "ffb020", "9a1420", "8a1a1a", "halo", "motes"},
    {"fenix", "f08a28", "ff7a20", "ff9a10", "a02a10", "8a2408", "wings", "embers"},
    {"reliquia", "ead28a", "fff8e0", "ffe9a0", "d8ccb0", "efe8d8", "halo", "sparks"},
}};

struct HeroNames {
  std::string_view hero;
  std::array<std::string_view, 10> names;  // in LIST order
};
constexpr std::array<HeroNames, 8> NAMES = {{
    {"kaelen",
     {"Acero Básico", "Filo del Dragón", "Veta de Zerav", "Jade Ancestral", "Trueno de Asalto",
      "Sombra Abisal", "Loto Celestial", "Dinastía Imperial", "Llama del Fénix",
      "Reliquia Divina"}},
    {"lyra",
     {"Loto Básico", "Orbe Ígneo", "Cristal de Zerav", "Loto de Jade", "Núcleo de Trueno",
      "Sombra Abisal", "Loto Celestial", "Oro Imperial", "Alba del Fénix", "Reliquia Divina"}},
    {"thorne",
     {"Lanza Básica", "Furia del Dragón", "Veta de Zerav", "Jade Celestial", "Trueno de Asalto",
      "Sombra Abisal", "Loto Celestial", "Dinastía Imperial", "Llama del Fénix",
      "Reliquia Divina"}},
    {"sora",
     {"Dagas Básicas", "Colmillo de Dragón", "Cristal de Zerav", "Jade de Sombra",
      "Relámpago de Asalto", "Niebla Abisal", "Loto Nocturno", "Dinastía Imperial",
      "Alas del Fénix", "Reliquia Divina"}},
    {"vael",
     {"Arco Básico", "Llama del Dragón", "Cristal de Zerav", "Jade Ancestral", "Trueno de Asalto",
      "Sombra Abisal", "Loto Celestial", "Dinastía Imperial", "Alba del Fénix", "Reliquia Divina"}},
    {"bram",
     {"Bastón Básico", "Escama de Dragón", "Veta de Zerav", "Jade Ancestral", "Trueno Celestial",
      "Sombra Abisal", "Loto Místico", "Dinastía Imperial", "Golpe del Fénix", "Reliquia Divina"}},
    {"mei",
     {"Abanico Básico", "Alas de Dragón", "Cristal de Zerav", "Jade Imperial", "Trueno de Asalto",
      "Sombra Abisal", "Loto Celestial", "Dinastía de Oro", "Vuelo del Fénix", "Reliquia Divina"}},
    {"suyin",
     {"Espada Básica", "Sello del Dragón", "Cristal de Zerav", "Jade Taoísta", "Trueno de Asalto",
      "Sombra Abisal", "Loto Celestial", "Dinastía Imperial", "Pluma del Fénix",
      "Reliquia Divina"}},
}};

// The id when it is a skin of LIST (exact letter case), else DEFAULT.
std::string sanitize(std::string_view id);
// Position of sanitize(id) in LIST.
size_t index_of(std::string_view id);
// The skin look of sanitize(id): `metal`, `blade`, `chi`, `wrap`, `shaft`, `crest`, `aura`; the
// empty record for the default skin. The table's own record: read it, never change it.
const Dict& look(std::string_view id);
// The hero's name of the skin (the names of kaelen for a hero outside NAMES).
std::string title(std::string_view hero, std::string_view skin);
// The skin `delta` places along LIST from sanitize(id), wrapping at both ends (the picker's step).
std::string step(std::string_view id, int delta);

}  // namespace zerav::Skins
