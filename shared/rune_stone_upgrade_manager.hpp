// Rune stones: a rune from the rune table at a grade and a level +0..+12, the fusion of two
// equal stones by a table of odds, the preservation scroll, boss-chest drops, the rune inventory
// kept in the progress record, and the designers' tools (simulation, expected cost, validation).
// Every number comes from data/rune_fusion.json and the rune table it names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/value.hpp"

namespace zerav::RuneStoneUpgradeManager {

constexpr std::string_view PATH = "data/rune_fusion.json";
constexpr std::string_view DEFAULT_STONES_FILE = "data/celestial_rune_stones.json";
constexpr std::array<std::string_view, 4> OUTCOMES = {"UPGRADE_PLUS_2", "STAY_SAME", "DOWNGRADE",
                                                      "BREAK"};
constexpr std::array<std::string_view, 4> LABELS = {"Subir +2", "Quedarse", "Bajar", "Romper"};
constexpr std::string_view NOTHING = "NADA";

// The fusion table and the rune table, read on first use and kept; an empty read is tried again
// on the next use.
Dict data();
Dict stones_data();
// The object a JSON file under the game's folder holds, or the empty object. Only paths inside
// the data folder are read.
Dict read(std::string_view path);
// Forgets both cached tables (tests, and tools that rewrite the files).
void reload();

Dict rune(std::string_view rune_id);
Dict make_stone(std::string_view rune_id, int64_t grade, int64_t level);
std::string level_key(int64_t level);
std::string key_of(const Dict& stone);
Dict stone_of(std::string_view key);
std::string title(const Dict& stone);
Dict stat_at(const Dict& stone);
int64_t pc_of(const Dict& stone);
Dict rates(int64_t level);

std::string can_fuse(const Dict& a, const Dict& b);
std::string pick(int64_t level, double roll);
// {outcome, stones, wallet, protected, error}
Dict fuse(const Dict& a, const Dict& b, const Dict& wallet, double roll, bool protect = false);
// {ok, error, inventory, wards, outcome, stones, protected}
Dict fuse_from_inventory(const Dict& inventory, std::string_view key, int64_t scrolls, double roll,
                         bool protect);

int64_t inv_count(const Dict& inventory, const Dict& stone);
Dict inv_add(const Dict& inventory, const Dict& stone, int64_t change);
Dict inv_sanitize(const Value& any);
List inv_list(const Dict& inventory);
int64_t inv_total(const Dict& inventory);

// Stones dropped by boss chests ({color, grade} records), drawing from `rng`.
List roll_drops(const List& chests, RandomSource& rng);

Dict simulate(int64_t level, int64_t attempts, uint64_t seed = 1, bool protect = false);
std::string format_report(const Dict& report);
// Expected number of +0 stones to make one stone of the target level; infinity when a level on
// the way cannot rise.
double expected_stones_to_reach(int64_t target);
std::vector<std::string> validate(const Dict& fusion, const Dict& stones);

}  // namespace zerav::RuneStoneUpgradeManager
