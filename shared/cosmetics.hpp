// The wardrobe: looks that change only how a character is seen. Weapon looks are the ten weapon
// skins; outfits dye the hue, saturation and brightness of the look code and keep skin and
// hair. Each look is free, sold for gold, won from boss chests or given by an achievement.
//
// Sections: kinds and sources, catalogues, achievements, messages, results, functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::Cosmetics {

// ---- Kinds and sources ----------------------------------------------------------------------

inline constexpr std::string_view WEAPON = "weapon";
inline constexpr std::string_view OUTFIT = "outfit";
inline constexpr std::array<std::string_view, 2> KINDS = {WEAPON, OUTFIT};
inline constexpr std::string_view FREE = "free";
inline constexpr std::string_view SHOP = "shop";
inline constexpr std::string_view CHEST = "chest";
inline constexpr std::string_view ACHIEVEMENT = "achievement";
inline constexpr double CHEST_CHANCE = 0.12;
inline constexpr std::string_view DEFAULT_WEAPON = "basica";
inline constexpr std::string_view DEFAULT_OUTFIT = "original";

// ---- Catalogues -----------------------------------------------------------------------------

struct Tone {
  int64_t hue = 0;  // degrees on the colour circle, 0..359
  int64_t sat = 100;
  int64_t val = 100;
};

struct Look {
  std::string_view id;
  std::string_view source;
  int64_t price = 0;             // shop looks
  std::string_view achievement;  // achievement looks
  std::string_view name_es;      // outfits
  Tone tone{};                   // outfits
};

inline constexpr std::array<Look, 10> WEAPONS = {{
    {"basica", FREE, 0, "", "", {}},
    {"jade", SHOP, 300, "", "", {}},
    {"dragon", SHOP, 450, "", "", {}},
    {"loto", SHOP, 600, "", "", {}},
    {"trueno", ACHIEVEMENT, 0, "nivel_10", "", {}},
    {"imperio", ACHIEVEMENT, 0, "nivel_30", "", {}},
    {"reliquia", ACHIEVEMENT, 0, "nivel_60", "", {}},
    {"zerav", CHEST, 0, "", "", {}},
    {"sombra", CHEST, 0, "", "", {}},
    {"fenix", CHEST, 0, "", "", {}},
}};

inline constexpr std::array<Look, 10> OUTFITS = {{
    {"original", FREE, 0, "", "Atuendo original", {0, 100, 100}},
    {"jade", SHOP, 200, "", "Túnica de Jade", {100, 105, 100}},
    {"oceano", SHOP, 200, "", "Seda del Océano", {200, 100, 95}},
    {"ambar", SHOP, 250, "", "Manto de Ámbar", {28, 112, 105}},
    {"ceniza", SHOP, 250, "", "Hábito de Ceniza", {0, 35, 95}},
    {"cielo", ACHIEVEMENT, 0, "primer_companero", "Vestes del Cielo", {175, 90, 110}},
    {"dorado", ACHIEVEMENT, 0, "nivel_30", "Gala Dorada", {48, 125, 112}},
    {"noche", CHEST, 0, "", "Sombra Nocturna", {225, 90, 72}},
    {"carmesi", CHEST, 0, "", "Armadura Carmesí", {350, 118, 95}},
    {"sakura", CHEST, 0, "", "Pétalos de Sakura", {320, 100, 112}},
}};

// ---- Achievements ---------------------------------------------------------------------------

struct Achievement {
  std::string_view id;
  std::string_view name_es;
  int64_t level = 0;  // goals; 0 asks nothing
  int64_t pets = 0;
};
inline constexpr std::array<Achievement, 4> ACHIEVEMENTS = {{
    {"nivel_10", "Llegar a nivel 10", 10, 0},
    {"nivel_30", "Llegar a nivel 30", 30, 0},
    {"nivel_60", "Llegar a nivel 60", 60, 0},
    {"primer_companero", "Invocar un acompañante", 0, 1},
}};

// ---- Messages -------------------------------------------------------------------------------

inline constexpr std::string_view UNKNOWN = "unknown";
inline constexpr std::string_view OWNED = "owned";
inline constexpr std::string_view NOT_SOLD = "not_sold";
inline constexpr std::string_view NO_GOLD = "no_gold";
inline constexpr std::string_view LOCKED = "locked";
struct Message {
  std::string_view code;
  std::string_view text;
};
inline constexpr std::array<Message, 5> MESSAGES = {{
    {UNKNOWN, "Ese aspecto no existe"},
    {OWNED, "Ya tenés ese aspecto"},
    {NOT_SOLD, "Ese aspecto no se vende: sale de cofres o logros"},
    {NO_GOLD, "No te alcanza el oro"},
    {LOCKED, "Todavía no conseguiste ese aspecto"},
}};
inline constexpr std::string_view OTHER_MESSAGE = "No se puede";

// ---- Results --------------------------------------------------------------------------------
//
// The wardrobe state: `owned` (wardrobe keys in the order gained, free looks never listed),
// `weapon` and `outfit` (the worn ids). A wardrobe key is the kind and the id joined by a colon.

struct Purchase {
  Dict state;
  std::string error;  // a code, "" on success
  int64_t cost = 0;
};
struct Outcome {
  Dict state;
  std::string error;
};
struct Grant {
  Dict state;
  std::vector<std::string> added;  // the keys given, in table order
};
struct ChestWin {
  Dict state;
  std::string won;  // a key, or ""
};

// ---- Functions ------------------------------------------------------------------------------

Dict new_state();
std::string key(std::string_view kind, std::string_view id);
// Id -> look record ({source, price | achievement, name_es, tone}); empty for another kind.
Dict catalog(std::string_view kind);
const Look* look(std::string_view kind, std::string_view id);
Dict info(std::string_view kind, std::string_view id);
std::string_view message(std::string_view code);
// A weapon look's skin name for the hero, else the outfit's name, else the id itself.
std::string title(std::string_view kind, std::string_view id, std::string_view hero);
// [kind, id] for a key naming a look of the catalogues; empty otherwise.
std::vector<std::string> parse(std::string_view text);
bool owns(const Dict& state, std::string_view kind, std::string_view id);
[[nodiscard]] Dict legacy_gift(const Dict& state, std::string_view earlier_skin);
Dict sanitize(const Value& raw);
[[nodiscard]] Purchase buy(const Dict& state, std::string_view kind, std::string_view id,
                           int64_t gold);
[[nodiscard]] Outcome equip(const Dict& state, std::string_view kind, std::string_view id);
// The achievements reached by facts {level, pets}, in table order.
std::vector<std::string> achieved(const Dict& facts);
[[nodiscard]] Grant grant_achievements(const Dict& state, const Dict& facts);
std::vector<std::string> chest_pool(const Dict& state);
// `roll` uniform in 0..1 and `pick` any whole number, both from the caller.
[[nodiscard]] ChestWin chest_roll(const Dict& state, double roll, int64_t pick);
// The look code shown in that outfit: the outfit's tone (hue above 180 taken as hue - 360) with
// the base's skin and hair; the base sanitized for `original` or an unknown outfit.
std::string look_with(std::string_view base, std::string_view outfit);

}  // namespace zerav::Cosmetics
