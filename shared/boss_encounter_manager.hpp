// The boss catalogue: the game's 40 bosses read from data/bosses.json, looked up by id or index,
// the title of an encounter type, a boss's portrait cell, the valley boss to raise for an
// average player level, where the blows of an area strike land, the damage a boss takes, its
// own loot roll, and the checks of the whole file.
//
// Sections: constants; table access; lookups; fights and loot; portraits; validation.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/hex_colour.hpp"
#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

namespace zerav::BossEncounterManager {

// ---- Constants ------------------------------------------------------------------------------

constexpr std::string_view PATH = "data/bosses.json";
constexpr std::string_view SHEET_DIR = "assets/bosses/";
constexpr int COUNT = 40;
constexpr std::array<std::string_view, 4> TYPES = {"world_boss", "valley_boss", "instance_boss",
                                                   "raid_boss"};
constexpr std::array<std::string_view, 4> TYPE_TITLES = {"Jefe Mundial", "Jefe del Valle",
                                                         "Jefe de Instancia", "Jefe de Incursión"};
constexpr std::string_view DEFAULT_TITLE = "Jefe";
constexpr std::array<std::string_view, 4> ZONES = {"valley", "lotus_ruins", "cistern", "sanctum"};
constexpr std::array<std::string_view, 10> SHEETS = {
    "bosses_01_04", "bosses_05_08", "bosses_09_12", "bosses_13_16", "bosses_17_20",
    "bosses_21_24", "bosses_25_28", "bosses_29_32", "bosses_33_36", "bosses_37_40"};
constexpr std::array<std::string_view, 3> SHAPES = {"circle", "ring", "scatter"};
constexpr std::array<std::string_view, 7> CURRENCIES = {"crystals", "steel",   "gold", "stones",
                                                        "cores",    "scrolls", "flow"};
constexpr std::array<std::string_view, 18> REQUIRED = {"id",
                                                       "index",
                                                       "name_es",
                                                       "name_en",
                                                       "encounter_type",
                                                       "zone_id",
                                                       "recommended_level",
                                                       "recommended_pc",
                                                       "is_special_milestone_boss",
                                                       "spawn_interval_seconds",
                                                       "max_hp",
                                                       "base_atk",
                                                       "base_def",
                                                       "aoe_patterns",
                                                       "contested_loot_table",
                                                       "portrait_sheet",
                                                       "portrait_rect",
                                                       "icon_key"};
constexpr int POOL_TOP = 3;  // the highest fitting valley bosses among which pick rotates
// Scatter defaults of a boss pattern.
constexpr int64_t SCATTER_COUNT = 3;
constexpr double SCATTER_SPREAD = 6.0;
// A broken loot table must not roll without end.
constexpr int64_t MAX_PIECES = 64;

// ---- Table access ---------------------------------------------------------------------------

// The catalogue in file order, shared read-only (never null; empty while the file is missing or
// holds no boss). The snapshot stays valid while held.
[[nodiscard]] std::shared_ptr<const List> all();
// The boss definitions of a JSON file (the objects of its `bosses` array), not cached; empty
// when the file cannot be read or has another form.
[[nodiscard]] List read(const std::string& path);
// The same from an already parsed value.
[[nodiscard]] List definitions_of(const Value& raw);

// ---- Lookups --------------------------------------------------------------------------------

// The first definition with that id or index, else an empty record.
[[nodiscard]] Dict by_id(std::string_view id);
[[nodiscard]] Dict by_index(int64_t index);
// The same over a given list, by reference into it; nullptr for none.
[[nodiscard]] const Dict* find_id(const List& list, std::string_view id);
[[nodiscard]] const Dict* find_index(const List& list, int64_t index);
// The title of the boss's encounter type; "Jefe" when missing or not listed.
[[nodiscard]] std::string_view title_of(const Dict& boss);
// The valley's world and valley bosses, in list order.
[[nodiscard]] List spawnable();
[[nodiscard]] List spawnable(const List& list);
// The valley boss for an average player level: among the last POOL_TOP fitting bosses by level,
// the one at cursor (modulo, non-negative); the lowest when none fits; empty for an empty pool.
[[nodiscard]] Dict pick(int average_level, int64_t cursor);
[[nodiscard]] Dict pick(const List& list, int average_level, int64_t cursor);

// ---- Fights and loot ------------------------------------------------------------------------

// The amount after the boss's defence at its recommended level.
[[nodiscard]] double damage_taken(const Dict& boss, double amount);
// The impact points of one area strike: the boss for a ring, the prey for a circle, the prey and
// count - 1 points around it for a scatter (two draws each: angle, then distance factor).
[[nodiscard]] std::vector<glm::vec3> strike_points(const Dict& pattern, const glm::vec3& boss_at,
                                                   const glm::vec3& prey_at, RandomSource& rng);
// `currencies` (the seven CURRENCIES keys) and `pieces` (slot, grade, rarity) of the boss's own
// loot table. Four draws per piece: grade, divine chance, slot, rarity.
[[nodiscard]] Dict roll_loot(const Dict& boss, RandomSource& rng);

// ---- Portraits ------------------------------------------------------------------------------

// Where a portrait lies: the sheet image under the game's folder and its cell in pixels.
struct Portrait {
  std::string sheet;  // path relative to the game's folder
  int x = 0, y = 0, width = 0, height = 0;
};
// None when the sheet is not one of SHEETS, its file is missing, or the cell is not four numbers
// with a positive size.
[[nodiscard]] std::optional<Portrait> portrait(const Dict& boss);

// ---- Validation -----------------------------------------------------------------------------

// Every problem of the list as a Spanish line, in list order; empty when it is sound.
[[nodiscard]] std::vector<std::string> validate(const List& list);
// A hex RGB colour text, with or without a leading "#".
[[nodiscard]] inline bool is_hex_color(std::string_view text) {
  return hex::is_colour(text);
}

}  // namespace zerav::BossEncounterManager

namespace zerav {
namespace Bosses = BossEncounterManager;
}
