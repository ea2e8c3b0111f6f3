// The look code: one body's colour choice as a short text ("hue,sat,val,skin,hair") that is
// saved per hero, sent in c_join and passed to other players in the profile. Ranges, hair
// colours, presets, the canonical form, and the per-hero look file.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::Looks {

struct Range {
  int64_t lo;
  int64_t hi;
};
constexpr Range HUE = {-180, 180};
constexpr Range SAT = {30, 160};
constexpr Range VAL = {50, 150};
constexpr Range SKIN = {-30, 30};

constexpr std::string_view DEFAULT = "0,100,100,0,";
// File name per hero in the user data folder; %s is the hero id.
constexpr std::string_view SAVED = "look_%s.txt";

struct Hair {
  std::string_view hex;  // "" keeps the body's own
  std::string_view name;
};
constexpr std::array<Hair, 9> HAIRS = {{
    {"", "Original"},
    {"1a1a22", "Azabache"},
    {"5a3a26", "Castaño"},
    {"d9b25f", "Rubio"},
    {"c9ccd6", "Plata"},
    {"9fc6e8", "Hielo"},
    {"a8322b", "Rojo"},
    {"e8a0b8", "Rosa"},
    {"6c4aa8", "Violeta"},
}};

struct Preset {
  std::string_view name;
  int hue;  // a point on the colour circle, 0..359
  int sat;
  int val;
  int skin;
  std::string_view hair;
};
constexpr std::array<Preset, 12> PRESETS = {{
    {"Original", 0, 100, 100, 0, ""},
    {"Jade", 100, 105, 100, 0, ""},
    {"Océano", 200, 100, 95, 0, "1a1a22"},
    {"Cielo", 175, 90, 110, 8, "9fc6e8"},
    {"Violeta", 265, 105, 95, 0, "6c4aa8"},
    {"Sakura", 320, 100, 112, 10, "e8a0b8"},
    {"Ámbar", 28, 112, 105, 0, "d9b25f"},
    {"Carmesí", 350, 118, 95, 0, "a8322b"},
    {"Ceniza", 0, 35, 95, 0, "c9ccd6"},
    {"Noche", 225, 90, 72, -10, "1a1a22"},
    {"Dorado", 48, 125, 112, 15, "d9b25f"},
    {"Bosque", 112, 80, 85, 0, "5a3a26"},
}};

// The parts of a look code.
struct Parts {
  int64_t hue = 0;
  int64_t sat = 100;
  int64_t val = 100;
  int64_t skin = 0;
  std::string hair;
  bool operator==(const Parts&) const = default;
};

// A look code in canonical form from any value: a malformed code becomes DEFAULT as a whole;
// numbers are clamped into their ranges; a bad hair field alone is dropped.
std::string sanitize(const Value& raw);
std::string make(int64_t hue, int64_t sat, int64_t val, int64_t skin, std::string_view hair);
Parts parse(std::string_view code);
std::string encode(const Parts& parts);
// Record form of the parts: `hue`, `sat`, `val`, `skin`, `hair`.
Dict to_record(const Parts& parts);
bool is_default(std::string_view code);
// The code of PRESETS[index]; an index past the table wraps around it.
std::string preset(size_t index);

// The code saved for a hero id of the hero table, else DEFAULT.
std::string last(std::string_view hero);
// Saves sanitize(code) for a hero id of the hero table; other texts write nothing.
void remember(std::string_view hero, std::string_view code);

}  // namespace zerav::Looks
