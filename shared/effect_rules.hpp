// The status-effect engine: the table of effects that techniques, bites, spirits, elixirs, foods
// and pills put on a character, and the pure operations the game server runs on effect lists.
//
// Sections: table and constants, active effects and lists, operations.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::EffectRules {

// ---- Table and constants ----------------------------------------------------

enum Flag : uint8_t {
  STOP = 1 << 0,    // neither move nor act
  WAKE = 1 << 1,    // ends at the first damage above 0
  HOLD = 1 << 2,    // cannot move, can act
  DOT = 1 << 3,     // damage over time
  KEEP = 1 << 4,    // saved; outlasts a logout
  CALM = 1 << 5,    // regeneration only out of combat
  EXTEND = 1 << 6,  // a refresh adds its time, up to `cap`
};

inline constexpr double NO_CAP = -1.0;

struct Def {
  std::string_view id;
  std::string_view kind;   // "buff", "debuff" or "food"
  std::string_view group;  // one entry per group lives in a list
  std::string_view stat;   // "" for none
  double base = 0.0;       // per-stack amount when an entry's value is 0
  int max_stacks = 1;
  std::string_view icon;  // "" for none
  uint8_t flags = 0;
  std::string_view cc;  // "stun", "sleep", "root" or "" (diminishing returns between players)
  double cap = NO_CAP;  // most time left a refresh of an `extend` effect reaches

  bool has(Flag f) const { return (flags & f) != 0; }
  bool has_cap() const { return cap >= 0.0; }
};

inline constexpr std::array<Def, 27> DEFS = {{
    {"atk_up", "buff", "atk_up", "atk_pct", 10, 1, "buff_attack", 0, "", NO_CAP},
    {"def_up", "buff", "def_up", "def_pct", 10, 1, "buff_defense", 0, "", NO_CAP},
    {"speed_up", "buff", "speed_up", "speed_pct", 15, 1, "buff_speed", 0, "", NO_CAP},
    {"crit_up", "buff", "crit_up", "crit_rate", 5, 1, "buff_crit", 0, "", NO_CAP},
    {"hp_regen", "buff", "hp_regen", "hp_regen_pct", 0.5, 1, "buff_hp_regen", 0, "", NO_CAP},
    {"chi_regen", "buff", "chi_regen", "chi_regen_pct", 1.5, 1, "buff_chi_regen", 0, "", NO_CAP},
    {"shield", "buff", "shield", "shield", 0, 1, "buff_shield", 0, "", NO_CAP},
    {"stun", "debuff", "stun", "", 0, 1, "debuff_stun", STOP, "stun", NO_CAP},
    {"sleep", "debuff", "sleep", "", 0, 1, "", STOP | WAKE, "sleep", NO_CAP},
    {"root", "debuff", "root", "", 0, 1, "debuff_root", HOLD, "root", NO_CAP},
    {"slow", "debuff", "slow", "speed_pct", -30, 1, "debuff_slow", 0, "", NO_CAP},
    {"def_down", "debuff", "def_down", "def_pct", -15, 1, "", 0, "", NO_CAP},
    {"poison", "debuff", "poison", "", 0, 5, "debuff_poison", DOT, "", NO_CAP},
    {"bleed", "debuff", "bleed", "", 0, 5, "debuff_bleed", DOT, "", NO_CAP},
    {"burn", "debuff", "burn", "", 0, 3, "", DOT, "", NO_CAP},
    {"elixir_atk", "buff", "elixir_atk", "atk_pct", 8, 1, "elixir_attack", KEEP, "", NO_CAP},
    {"elixir_def", "buff", "elixir_def", "def_pct", 10, 1, "elixir_defense", KEEP, "", NO_CAP},
    {"elixir_speed", "buff", "elixir_speed", "speed_pct", 10, 1, "elixir_speed", KEEP, "", NO_CAP},
    {"elixir_crit", "buff", "elixir_crit", "crit_rate", 3, 1, "elixir_crit", KEEP, "", NO_CAP},
    {"elixir_regen", "buff", "elixir_regen", "hp_regen_pct", 0.5, 1, "elixir_regen", KEEP | CALM,
     "", NO_CAP},
    {"food_noodles", "food", "food", "atk_pct", 3, 1, "food_noodles", KEEP, "", NO_CAP},
    {"food_bun", "food", "food", "hp_pct", 5, 1, "food_bun", KEEP, "", NO_CAP},
    {"food_tea", "food", "food", "chi_regen_pct", 1, 1, "food_tea", KEEP | CALM, "", NO_CAP},
    {"pill_exp", "buff", "pill_exp", "xp_pct", 30, 1, "pill_exp", KEEP | EXTEND, "", 7200},
    {"pill_exp_supreme", "buff", "pill_exp", "xp_pct", 50, 1, "pill_exp_supreme", KEEP | EXTEND, "",
     7200},
    {"pill_loot", "buff", "pill_loot", "loot_pct", 30, 1, "pill_loot", KEEP, "", NO_CAP},
    {"pill_gold", "buff", "pill_gold", "gold_pct", 30, 1, "pill_gold", KEEP | EXTEND, "", 7200},
}};

inline constexpr double SPEED_MIN = 0.4;
inline constexpr double SPEED_MAX = 1.5;
inline constexpr double CRIT_CAP = 75.0;
inline constexpr double ATK_PCT_CAP = 25.0;
inline constexpr double DR_WINDOW = 15.0;
inline constexpr std::array<double, 4> DR_FACTORS = {1.0, 0.5, 0.25, 0.0};
inline constexpr int MAX_ACTIVE = 24;
// The bound of a restored effect whose definition has no cap.
inline constexpr double SAVE_CAP = 7200.0;

struct Resist {
  std::string_view rank;
  double control;  // factor on stun, sleep and root
  double slow;     // factor on slow
};
inline constexpr std::array<Resist, 3> RESIST = {{
    {"boss", 0.0, 0.25},
    {"guardian", 0.25, 0.5},
    {"elite", 0.5, 0.75},
}};
inline constexpr std::array<std::string_view, 3> CONTROL = {"stun", "sleep", "root"};

// The definition of an id, or nullptr when the table lacks it.
const Def* def(std::string_view id);
bool has_def(std::string_view id);

// ---- Active effects and lists ----------------------------------------------

struct Active {
  std::string id;
  double left = 0.0;  // seconds, above 0 in every list the engine returns
  int stacks = 1;
  double value = 0.0;  // per stack; 0 means the definition's base
  int64_t source = 0;  // stored for the caller, never read here
  int tier = 0;        // decides which of two effects of one group wins

  bool operator==(const Active&) const = default;
};
using EffectList = std::vector<Active>;

struct TickResult {
  EffectList list;
  double dot = 0.0;                  // damage over time dealt during the step
  std::vector<std::string> expired;  // ids that ran out, in list order
};

struct DamageResult {
  EffectList list;
  double amount = 0.0;  // what gets through
};

struct Regen {
  double hp_pct = 0.0;
  double chi_pct = 0.0;
};

// Per control category: applications in the current window and the time it closes.
struct DrEntry {
  int count = 0;
  double until = 0.0;
  bool operator==(const DrEntry&) const = default;
};
using DrRecord = std::map<std::string, DrEntry, std::less<>>;

struct PvpDuration {
  double duration = 0.0;
  DrRecord dr;
};

// ---- Operations (none changes its inputs) -----------------------------------

double per_stack(const Active& entry);
EffectList add(const EffectList& list, std::string_view id, double duration, double value = 0.0,
               int64_t source = 0, int tier = 0);
EffectList remove(const EffectList& list, std::string_view id);
TickResult tick(const EffectList& list, double delta);

// Stat name to summed modifier (per stack x stacks); shields are never summed.
Dict mods(const EffectList& list);
Dict apply_stats(const Dict& stats, const EffectList& list);
double speed_mult(const EffectList& list);
Regen regen(const EffectList& list, bool in_combat = false);
bool stopped(const EffectList& list);
bool held(const EffectList& list);
DamageResult on_damage(const EffectList& list, double amount);
PvpDuration pvp_duration(const DrRecord& dr, std::string_view id, double duration, double now_s);
double resisted(std::string_view id, double duration, std::string_view rank);
double taken_mult(const EffectList& list);
double bonus(const EffectList& list, std::string_view stat);

EffectList kept(const EffectList& list);
// The saved form: a list of records {id, left, stacks, value, tier}.
List to_save(const EffectList& list);
EffectList from_save(const Value& raw);

}  // namespace zerav::EffectRules
