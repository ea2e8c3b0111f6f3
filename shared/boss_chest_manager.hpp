// Chests left by fallen bosses: their colours and grades, resolving a boss's chests (rolling the
// colour where its loot table says so), opening them into currencies and gear pieces, their
// names, tints and icons, a seeded simulation for designers and the checks of the chest table.
// The table is data/boss_chests.json.
//
// Sections: table access; names and looks; resolving; opening; reports; validation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

namespace zerav::BossChests {

constexpr std::string_view PATH = "data/boss_chests.json";
constexpr std::string_view SHEET_DIR = "assets/chests/";
constexpr std::array<std::string_view, 4> COLORS = {"green", "blue", "red", "gold"};
constexpr std::array<std::string_view, 10> CURRENCIES = {
    "crystals", "steel", "gold", "stones", "cores", "scrolls", "flow", "herbs", "seals", "wards"};
constexpr std::array<std::string_view, 10> MATERIAL_NAMES = {
    "Cristal Zerav", "Hierro Abisal", "Oro",         "Piedras de Refinado",
    "Núcleos",       "Pergaminos",    "Flujo Vital", "Hierbas",
    "Sellos",        "Amuletos"};
constexpr std::array<std::string_view, 5> ROLL_KINDS = {"resources", "piece", "set_fragment",
                                                        "set_selector", "supreme"};
constexpr std::string_view DEFAULT_HEX = "ffcf6a";
// Past these a table is absurd and validate names it; opening saturates its sums either way.
constexpr double MAX_QTY_MULT = 1000.0;      // a grade's currency factor
constexpr double MAX_LEVEL_FACTOR = 100.0;   // the level factor at the top level
constexpr double MAX_BASE_AMOUNT = 1000000;  // one currency's base amount before the factors

// ---- Table access ---------------------------------------------------------------------------
Dict data();
void reload();
// The object the JSON file under the game's folder holds, or empty.
Dict read(std::string_view path);
Dict color_def(std::string_view color);
int grade_index(std::string_view grade);
bool is_color(std::string_view color);

// ---- Names and looks ------------------------------------------------------------------------
std::string title(const Dict& chest);
std::string title_of_kind(std::string_view kind);
std::string kind_of(const Dict& chest);
// The colour's tint as six hex digits.
std::string tint(std::string_view color);

// Where a chest's icon lies: the sheet image under the game's folder and the cell in pixels.
struct IconRegion {
  std::string sheet;  // path relative to the game's folder
  int x = 0, y = 0, width = 0, height = 0;
};
// None when the table names no plain sheet name or the colour has no four-number cell. Whether
// the image loads is for the drawing side to find out (it falls back to its generic chest).
std::optional<IconRegion> icon(std::string_view color);

// ---- Resolving a boss's chests -------------------------------------------------------------
std::string spawn_key(const Dict& boss);
Dict spawn_weights(const Dict& boss, int grade, const List& luck = {});
// One weighted pick over the four weights; when every weight is 0 the chest is green (one draw
// is still taken, so the draws that follow do not move).
std::string roll_color(const Dict& weights, RandomSource& rng);
List resolve(const Dict& boss, RandomSource& rng, const List& luck = {});
Dict headline(const List& chests);

// ---- Opening --------------------------------------------------------------------------------
double level_factor(int64_t level);
int shifted(int grade, int shift);
Dict pick_entry(const List& pool, RandomSource& rng);
Dict roll_entry(const Dict& entry, int chest_grade, int64_t level, RandomSource& rng,
                const Dict& have);
// Opens one chest; adds the pieces it rolls to `have`.
Dict open(const Dict& chest, int64_t level, RandomSource& rng, Dict& have);
// Opens all the chests together; the caller's `have` is left unchanged.
Dict open_all(const List& chests, int64_t level, RandomSource& rng, const Dict& base = {},
              const Dict& have = {});
Dict have_of(const Dict& gear);

// ---- Reports --------------------------------------------------------------------------------
std::string describe(const List& chests, const Dict& opened);
Dict simulate(const Dict& boss, int64_t kills, int64_t level, uint64_t seed_value = 1,
              const List& luck = {});
std::string format_report(const Dict& sim);

// ---- Validation -----------------------------------------------------------------------------
std::vector<std::string> validate(const Dict& table);
std::vector<std::string> validate_boss(const Dict& boss);

}  // namespace zerav::BossChests

namespace zerav {
namespace Chests = BossChests;
}
