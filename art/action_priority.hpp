// Which hero action or state may cut another short, and when a strike's recovery opens: the
// priority order, its aliases, the cancel window and the combo window. Pure functions.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace zerav::ActionPriority {

// Highest priority first.
inline constexpr std::array<std::string_view, 7> ORDER = {"stun",   "dash",    "ultimate", "skill",
                                                          "attack", "holster", "move"};
struct Alias {
  std::string_view name;
  std::string_view ranks_as;
};
inline constexpr std::array<Alias, 9> ALIASES = {{{"whirl", "skill"},
                                                  {"bolt", "skill"},
                                                  {"run", "move"},
                                                  {"idle", "move"},
                                                  {"draw", "holster"},
                                                  {"sheathe", "holster"},
                                                  {"jump", "dash"},
                                                  {"flip", "dash"},
                                                  {"fly", "dash"}}};
// Movement that may cut a strike once its recovery is open.
inline constexpr std::array<std::string_view, 4> CANCELS = {"dash", "jump", "flip", "fly"};
// The recovery opens no sooner than CANCEL_MIN, a few frames after the first hit, and at
// CANCEL_MAX for a strike without hits.
inline constexpr double CANCEL_MIN = 0.12;
inline constexpr double CANCEL_MAX = 0.24;
inline constexpr double IMPACT_FRAMES = 0.06;
// How long after an attack's last hit the next attack still chains.
inline constexpr double COMBO_WINDOW = 0.4;

// Index in ORDER after the aliases; ORDER.size() (below all) for any other name.
int rank(std::string_view name);
bool cancels(std::string_view state);
// Whether `next` may cut `current` (empty: nothing runs).
bool interrupts(std::string_view current, std::string_view next, bool recovering);
// The moment after a strike's start at which its recovery opens, from its ascending hit times.
double cancel_open(std::span<const double> hits);
bool in_combo_window(double elapsed, double last_hit);

}  // namespace zerav::ActionPriority
