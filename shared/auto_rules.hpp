// The player's AUTO settings: below which share of health and chi a potion is drunk, and which
// techniques AUTO may use on its own. Kept in auto.cfg in the user data folder and in one cache
// for the process, shared by the AUTO pilot and the AUTO screen.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "engine/core/settings.hpp"
#include "engine/core/value.hpp"

namespace zerav::AutoRules {

inline constexpr std::string_view SETTINGS = "auto.cfg";
inline constexpr std::string_view SECTION = "auto";
// The action kinds AUTO may be barred from; the basic attack is always allowed.
inline constexpr std::array<std::string_view, 4> SKILLS = {"skill", "whirl", "bolt", "ultimate"};
inline constexpr int MAX_AT = 90;
inline constexpr int STEP = 5;  // the screen's slider step

inline constexpr settings::Int HP_AT{SECTION, "hp_at", 0, MAX_AT, 45};
inline constexpr settings::Int CHI_AT{SECTION, "chi_at", 0, MAX_AT, 25};
inline constexpr settings::Flags SKILL_SWITCHES{SECTION, "skills", SKILLS, true};

struct Limit {
  std::string_view potion;
  std::string_view key;
};
// The threshold that governs each potion.
inline constexpr std::array<Limit, 2> LIMIT = {{{"potion_hp", "hp_at"}, {"potion_chi", "chi_at"}}};

// The auto settings record: `hp_at`, `chi_at` and `skills` (each of SKILLS -> bool). Every other
// key is dropped; thresholds are cut to whole numbers and clamped to 0..MAX_AT.
Dict sanitize(const Value& raw);
Dict defaults();
// True when the threshold of the potion is above 0, the maximum above 0 and the value below
// that percent of it.
bool wants_potion(std::string_view potion, double value, double maximum, const Dict& rules);
bool allows(const Dict& rules, std::string_view kind);
[[nodiscard]] Dict with(const Dict& rules, std::string_view key, int64_t value);
[[nodiscard]] Dict with_skill(const Dict& rules, std::string_view kind, bool on);

// The cached settings (a copy), read from the file on first use.
Dict current();
// Sanitizes, caches and saves at once; a failed save keeps the new settings in force.
void set_current(const Dict& rules);
// Empties the cache, so that the next current() reads the file (tests, a new user folder).
void forget_current();

std::filesystem::path settings_path();
Dict load_rules(const std::filesystem::path& path = settings_path());
// Writes hp_at, chi_at and skills first in section "auto"; other keys and sections that the file
// held are kept. A failed save logs one warning.
void save_rules(const Dict& rules, const std::filesystem::path& path = settings_path());

}  // namespace zerav::AutoRules
