// zerav-sim: the seeded loot simulations and the table checks, printed as text reports.
//
//   zerav-sim runas   [--nivel N] [--intentos N] [--semilla N] [--protector]
//   zerav-sim cofres  [--jefe ARCHIVO.json] [--derrotas N] [--nivel N] [--semilla N]
//   zerav-sim validar
//   zerav-sim huellas   (SHA-256 of every data file both peers read)
//   zerav-sim balanza   (the balance figures of every level, as JSON)
//   zerav-sim mundo     (the world's validators and digests, then the data-file digests)
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/json.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "tools/sim/bosses.hpp"
#include "tools/sim/world.hpp"

namespace {

using namespace zerav;

// The words after the command, as views into argv, which lives as long as the program.
struct Args {
  std::vector<std::string_view> words;
  bool has(std::string_view flag) const {
    for (auto w : words)
      if (w == flag) return true;
    return false;
  }
  // The number after a flag, or `def`; false when the flag's value is not a whole number.
  bool number(std::string_view flag, int64_t def, int64_t& out) const {
    // Set before the search, so an absent flag yields the default and still counts as success.
    out = def;
    for (size_t i = 0; i < words.size(); ++i) {
      // The first occurrence of the flag decides; later repeats are ignored.
      if (words[i] != flag) continue;
      if (i + 1 >= words.size()) return false;
      const auto v = words[i + 1];
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
      // The whole word must be used up: "12x" parses as 12 but stops at the x, so it's refused. So
      // are a leading '+' and a value too large for 64 bits.
      return ec == std::errc{} && p == v.data() + v.size();
    }
    return true;
  }
  // A flag in last place, with no value after it, gives the same empty text as an absent one.
  std::string text(std::string_view flag) const {
    for (size_t i = 0; i + 1 < words.size(); ++i)
      if (words[i] == flag) return std::string(words[i + 1]);
    return "";
  }
};

// Bad usage exits with 2, which keeps it apart from the 1 of unreadable data or problems found.
int usage() {
  std::fputs(
      "uso:\n"
      "  zerav-sim runas   [--nivel N] [--intentos N] [--semilla N] [--protector]\n"
      "  zerav-sim cofres  [--jefe ARCHIVO.json] [--derrotas N] [--nivel N] [--semilla N]\n"
      "  zerav-sim validar\n"
      "  zerav-sim huellas\n"
      "  zerav-sim balanza\n"
      "  zerav-sim mundo\n",
      stderr);
  return 2;
}

int runes(const Args& a) {
  int64_t level = 0, attempts = 0, seed = 0;
  if (!a.number("--nivel", 0, level) || !a.number("--intentos", 10000, attempts) ||
      !a.number("--semilla", 1, seed) || attempts < 0 || attempts > 100000000) {
    std::fputs("número inválido\n", stderr);
    return 2;
  }
  namespace R = RuneStoneUpgradeManager;
  if (R::data().empty()) {
    std::fputs("no se pudo leer data/rune_fusion.json\n", stderr);
    return 1;
  }
  const Dict report =
      R::simulate(level, attempts, static_cast<uint64_t>(seed), a.has("--protector"));
  std::printf("%s\n", R::format_report(report).c_str());
  // The target is two above the level asked for: --nivel 3 prints the figure for +5.
  std::printf("Piedras +0 esperadas para llegar a +%lld: %.2f\n", static_cast<long long>(level + 2),
              R::expected_stones_to_reach(level + 2));
  return 0;
}

// Lets the chest simulation run without --jefe: a contested table with one grade A chest of rolled
// colour and one gold grade S chest.
Dict default_boss() {
  return Dict{
      {"name_es", "Jefe del Valle"},
      {"encounter_type", "valley_boss"},
      {"contested_loot_table",
       Dict{{"delivery", "contested"},
            {"chests", List{Dict{{"color", "roll"}, {"grade", "A"}},
                            Dict{{"color", "gold"}, {"grade", "S"}, {"divine_chance", 0.05}}}}}}};
}

int chests(const Args& a) {
  int64_t kills = 0, level = 0, seed = 0;
  if (!a.number("--derrotas", 1000, kills) || !a.number("--nivel", 60, level) ||
      !a.number("--semilla", 1, seed) || kills < 0 || kills > 10000000) {
    std::fputs("número inválido\n", stderr);
    return 2;
  }
  Dict boss = default_boss();
  if (const std::string file = a.text("--jefe"); !file.empty()) {
    auto v = json::read_file(file);
    // Valid JSON that isn't an object is refused too, since dict() is read from it next.
    if (!v || !v->is_dict()) {
      std::fprintf(stderr, "no se pudo leer el jefe de %s\n", file.c_str());
      return 1;
    }
    boss = v->dict();
  }
  if (BossChests::data().empty()) {
    std::fputs("no se pudo leer data/boss_chests.json\n", stderr);
    return 1;
  }
  // Problems in the boss are printed as warnings only; the simulation still runs.
  for (const auto& line : BossChests::validate_boss(boss)) std::printf("jefe: %s\n", line.c_str());
  // A negative seed wraps to a large unsigned one, so it's still repeatable.
  const Dict sim = BossChests::simulate(boss, kills, level, static_cast<uint64_t>(seed));
  std::printf("%s\n", BossChests::format_report(sim).c_str());
  return 0;
}

// Adds up the problems of the chest, rune and boss tables without stopping at the first, so one
// run lists them all. The exit code only tells none (0) from some (1).
int check() {
  int problems = 0;
  for (const auto& line : BossChests::validate(BossChests::data())) {
    std::printf("%s: %s\n", std::string(BossChests::PATH).c_str(), line.c_str());
    ++problems;
  }
  namespace R = RuneStoneUpgradeManager;
  for (const auto& line : R::validate(R::data(), R::stones_data())) {
    std::printf("%s: %s\n", std::string(R::PATH).c_str(), line.c_str());
    ++problems;
  }
  problems += sim::check_bosses();
  if (problems == 0) std::puts("tablas en orden");
  return problems == 0 ? 0 : 1;
}

// A mismatch between the client's and the server's data files splits their worlds; printing the
// digests on both sides makes it visible.
int digests() {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  const fs::path root = files::resource_root();
  // Looks at the top level of data only, not its subfolders. With the error code, a missing folder
  // gives an empty loop instead of an exception.
  for (const auto& e : fs::directory_iterator(root / "data", ec)) {
    if (e.is_regular_file() && e.path().extension() == ".json") paths.push_back(e.path());
  }
  // Added by hand because it lies outside data; if it can't be read, it's still listed, as
  // "(falta)".
  paths.push_back(root / "shared" / "gear_stats_by_tier.json");
  // Directory order is unspecified; sorting lets the output of two machines be compared line by
  // line.
  std::sort(paths.begin(), paths.end());
  for (const auto& p : paths) {
    auto bytes = files::read_text(p);
    // Paths are printed relative to the root, so installs in different folders give the same
    // lines.
    std::printf("%s  %s\n", bytes ? hash::sha256_hex(*bytes).c_str() : "(falta)",
                fs::relative(p, root, ec).string().c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args a;
  // Starts at 2 to skip the program and the command; with no command the loop doesn't run and
  // usage() follows.
  for (int i = 2; i < argc; ++i) a.words.emplace_back(argv[i]);
  if (argc < 2) return usage();
  const std::string_view cmd = argv[1];
  if (cmd == "runas") return runes(a);
  if (cmd == "cofres") return chests(a);
  if (cmd == "validar") return check();
  if (cmd == "huellas") return digests();
  if (cmd == "balanza") return sim::print_balance();
  if (cmd == "mundo") {
    // The digests are printed whatever the validators find, but only the findings set the exit
    // code.
    const int findings = sim::print_world();
    digests();
    return findings == 0 ? 0 : 1;
  }
  return usage();
}
