// The gear of a character: item records (one piece) and gear records (all pieces, the worn ones
// and the next uid, the payload of s_gear), item names and stats, and every gear transition:
// equip, upgrade with fracture, fuse, salvage, add, the craft test, monster drops and sanitize.
//
// Sections: slots and rarities; constants and drop tables; stat block; queries; transitions.
#pragma once

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"
#include "shared/classes.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zerav::Items {

// --- Slots and rarities ----------------------------------------------------------------------

constexpr std::array<std::string_view, 9> SLOTS = {
    "weapon", "helmet", "armor", "bracers", "gloves", "boots", "ring", "amulet", "talisman"};
constexpr std::array<std::string_view, 9> SLOT_NAMES = {
    "Arma", "Yelmo", "Coraza", "Brazales", "Guantes", "Grebas", "Anillo", "Collar", "Talismán"};
constexpr std::array<std::string_view, 3> JEWELS = {"ring", "amulet", "talisman"};

constexpr int RARITIES = 4;
// The highest rarity, "Legendario".
constexpr int LEGENDARY = RARITIES - 1;
constexpr std::array<std::string_view, RARITIES> RARITY_NAMES = {"Común", "Raro", "Épico",
                                                                 "Legendario"};
constexpr std::array<std::string_view, RARITIES> RARITY_COLORS = {"aeb4bd", "5fa8ff", "b98cff",
                                                                  "ffc24a"};
// Quality factor of a piece's stats.
constexpr std::array<double, RARITIES> RARITY_POWER = {1.0, 1.6, 2.4, 3.5};
// Steel from salvaging a grade-D piece.
constexpr std::array<int64_t, RARITIES> SALVAGE_STEEL = {7, 19, 50, 125};
// Relative odds of each rarity for a crafted piece (they add up to 100).
constexpr std::array<double, RARITIES> CRAFT_WEIGHTS = {60.0, 30.0, 9.0, 1.0};

// --- Constants and drop tables ---------------------------------------------------------------

constexpr int MAX_PLUS = 12;
// Success chance of reaching +1 ... +12.
constexpr std::array<double, MAX_PLUS> CHANCE = {1.0,  1.0,  0.95, 0.9,  0.75, 0.65,
                                                 0.55, 0.45, 0.35, 0.25, 0.18, 0.1};
constexpr double FRACTURE_HIGH = 0.25;   // failed +8 ... +10
constexpr double FRACTURE_MASTER = 0.6;  // failed +11 and +12
constexpr int MAX_TRANS = 5;
constexpr double TRANS_STEP = 0.1;
constexpr int CAPACITY = 40;
constexpr int64_t CRAFT_CRYSTALS = 9;
constexpr int64_t CRAFT_STEEL = 24;
// Highest uid a kept item may carry, so that next_uid never overflows.
constexpr int64_t MAX_UID = 2147483647;

struct DropTable {
  std::string_view kind;
  double chance;
  std::array<double, RARITIES> weights;
};
constexpr std::array<DropTable, 2> DROPS = {
    {{"wolf", 0.05, {85.0, 14.5, 0.5, 0.0}}, {"golem", 0.5, {54.3, 45.0, 0.5, 0.2}}}};

// The outcome texts of upgrade and fuse.
constexpr std::string_view NOTHING = "nada";
constexpr std::string_view SUCCESS = "exito";
constexpr std::string_view SAME = "igual";
constexpr std::string_view DOWN = "baja";
constexpr std::string_view FRACTURE = "fractura";
constexpr std::string_view REPAIRED = "reparada";
constexpr std::string_view TRANSCENDED = "trascendida";

// --- Stat block: 25 float values, in this order, with their labels ---------------------------

struct StatName {
  std::string_view key;
  std::string_view label;
};
constexpr std::array<StatName, 25> STAT_NAMES = {{
    {"atk", "Ataque"},
    {"hp", "Vida"},
    {"chi", "Chi"},
    {"def", "Defensa"},
    {"crit_rate", "Crítico %"},
    {"crit_dmg", "Daño crítico %"},
    {"accuracy", "Precisión %"},
    {"evasion", "Evasión %"},
    {"dmg_reduction", "Reducción de daño %"},
    {"cooldown_reduction", "Menos enfriamiento %"},
    {"atk_pct", "Ataque total %"},
    {"hp_pct", "Vida máxima %"},
    {"chi_pct", "Chi máximo %"},
    {"all_pct", "Todas las estadísticas %"},
    {"farm_dmg", "Daño a monstruos %"},
    {"elite_dmg", "Daño a élites %"},
    {"pvp_dmg", "Daño en disputa %"},
    {"pvp_def", "Defensa en disputa %"},
    {"def_pen", "Penetración %"},
    {"crit_resist", "Resistencia a crítico %"},
    {"lifesteal", "Robo de vida %"},
    {"ult_charge", "Carga de definitiva %"},
    {"xp_gain", "Experiencia %"},
    {"crystal_gain", "Cristal al extraer %"},
    {"pc_bonus", "PC extra"},
}};

bool is_slot(std::string_view slot);
bool is_stat(std::string_view key);
// The label of a slot ("" for an unknown slot).
std::string_view slot_name(std::string_view slot);

// --- Queries ---------------------------------------------------------------------------------

// Item record keys, in order: uid, slot, rarity, plus, grade, and where set broken and trans.
Dict new_item(int64_t uid, std::string_view slot, int rarity, int plus = 0, int grade = 0);
// One common grade-D weapon (uid 1), worn, next_uid 2.
Dict starting_gear();
// "<piece name> [<grade>] <rarity in lower case>" then " +N", " TN" and " (fracturada)".
std::string name_of(const Dict& item, std::string_view hero = Classes::DEFAULT);
Dict empty_stats();
// A broken piece grants nothing.
Dict stats(const Dict& item, std::string_view hero = Classes::DEFAULT);
// The first item with that uid; an empty record when none has it.
Dict find(const Dict& gear, int64_t uid);
// The item worn in the slot; an empty record when the slot is empty.
Dict worn(const Dict& gear, std::string_view slot);
bool is_equipped(const Dict& gear, int64_t uid);

struct SetInfo {
  int grade = 0;
  int pieces = 0;
};
// The grade with the most worn pieces (ties to the grade met first in `equipped` order).
SetInfo set_info(const Dict& gear);
// Summed stats of the worn pieces with the set bonus applied.
Dict bonus(const Dict& gear, std::string_view hero = Classes::DEFAULT);
// The price of the next plus: gold, steel, then stones, crystals and cores where they apply.
Dict upgrade_cost(const Dict& item);
// Every key of the price is covered by the wallet (a missing key counts as 0).
bool can_pay(const Dict& price, const Dict& wallet);
// The first other unworn item with the same slot, rarity and grade; 0 when none.
int64_t duplicate_of(const Dict& gear, int64_t uid);
bool can_craft(const Dict& gear, int64_t crystals, int64_t steel);

// --- Transitions (server side; the records given are never changed) ---------------------------

Dict equip(const Dict& gear, int64_t uid);

struct UpgradeResult {
  Dict gear;
  Dict wallet;
  std::string result;  // nada, exito, igual, baja, fractura
};
// `roll` and `fracture_roll` are in [0, 1), drawn by the caller. Wards (from +8) and seals (up
// to +10) are taken from the wallet as protections.
UpgradeResult upgrade(const Dict& gear, int64_t uid, const Dict& wallet, double roll,
                      double fracture_roll);

struct FuseResult {
  Dict gear;
  std::string result;  // nada, reparada, trascendida
};
FuseResult fuse(const Dict& gear, int64_t uid);

struct SalvageResult {
  Dict gear;
  int64_t gained = 0;  // steel
};
SalvageResult salvage(const Dict& gear, std::span<const int64_t> uids);

// A new item with uid next_uid appended (CAPACITY is not tested here).
Dict add(const Dict& gear, std::string_view slot, int rarity, int grade = 0);
// A monster drop: empty for none, else `slot` and `rarity`. Draws, in order, a unit real, a
// 32-bit integer and a weighted pick, and stops after the first when nothing drops.
Dict roll(std::string_view kind, RandomSource& rng, double bonus = 0.0);
// A clean gear record from any value: malformed records become the starting gear, malformed
// entries are dropped and values out of range are clamped.
Dict sanitize(const Value& raw);

}  // namespace zerav::Items
