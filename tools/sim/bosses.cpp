/*
 * Checks the boss catalogue and dumps the balance figures by level, both to standard output. The
 * check returns its number of problems for the caller to add to its own, while the dump builds its
 * whole JSON text before writing it.
 */
#include "tools/sim/bosses.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "shared/balance.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/class_stats.hpp"
#include "shared/level_table.hpp"
#include "shared/power_calc.hpp"

namespace zerav::sim {

int check_bosses() {
  const auto list = Bosses::all();
  int problems = 0;
  // An empty list counts as one problem, so a catalogue that didn't load can't pass as having
  // none.
  if (list->empty()) {
    std::printf("%s: no se pudo leer\n", std::string(Bosses::PATH).c_str());
    return 1;
  }
  for (const std::string& line : Bosses::validate(*list)) {
    std::printf("%s: %s\n", std::string(Bosses::PATH).c_str(), line.c_str());
    ++problems;
  }
  return problems;
}

int print_balance() {
  std::string out = "{\n";
  for (int level = 1; level <= Levels::MAX_LEVEL; ++level) {
    // Seventeen digits, so that the generator computes with the very same doubles.
    out += fmt::format(
        "  \"{}\": {{\"pc\": {}, \"bite\": {:.17g}, \"dps\": {:.17g}, \"k\": {:.17g}}}{}\n", level,
        PowerCalc::recommended(level), Balance::boss_bite(level), Balance::reference_dps(level),
        PowerCalc::DEFENSE_K * ClassStats::growth(level), level < Levels::MAX_LEVEL ? "," : "");
  }
  out += "}\n";
  std::fputs(out.c_str(), stdout);
  return 0;
}

}  // namespace zerav::sim
