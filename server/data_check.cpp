/*
 * Checks the server's JSON tables and lists the data files with their digests. Each table passes
 * through read_required first, and its validator runs only if that succeeded, so a file that
 * cannot be read gives one line and no false findings after it. Problems pile up in one list
 * instead of ending the check, so a single run shows them across the tables.
 */
#include "server/data_check.hpp"

#include <algorithm>
#include <filesystem>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/hash.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "shared/gear_stat_calculator.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::server {

namespace {

// Reads a required JSON file; a problem line when it is missing or malformed.
bool read_required(std::string_view path, Value& out, std::vector<std::string>& problems) {
  // The output value is written only on success; on failure the caller's value stays as it was.
  std::string problem;
  std::optional<Value> v = data_tables::read_json(path, problem);
  if (!v) {
    problems.push_back(std::string(path) + ": " +
                       (problem.empty() ? std::string("no se pudo leer") : problem));
    return false;
  }
  out = std::move(*v);
  return true;
}

}  // namespace

std::vector<std::string> check_data() {
  std::vector<std::string> problems;
  Value gear;
  if (read_required(GearStatCalculator::PATH, gear, problems))
    for (const std::string& p : GearStatCalculator::check(gear))
      problems.push_back(std::string(GearStatCalculator::PATH) + ": " + p);
  namespace R = RuneStoneUpgradeManager;
  Value fusion;
  if (read_required(R::PATH, fusion, problems)) {
    // The fusion table may name its own stones file, so it has to be read first; the two are then
    // validated together.
    const std::string stones_path =
        fusion.to_dict().get_text("stones_file", R::DEFAULT_STONES_FILE);
    Value stones;
    if (read_required(stones_path, stones, problems))
      for (const std::string& p : R::validate(fusion.to_dict(), stones.to_dict()))
        problems.push_back(std::string(R::PATH) + ": " + p);
  }
  // The world: the region atlas and the field spots set the spawn plan and the monster ids.
  Value regions;
  // The value read here only shows that the file can be parsed; the validator works on the atlas
  // that WorldMap::all() returns.
  if (read_required(WorldMap::PATH, regions, problems))
    for (const std::string& p : WorldMap::validate(WorldMap::all()))
      problems.push_back(std::string(WorldMap::PATH) + ": " + p);
  Value spots;
  if (read_required(EnemySpawnerManager::PATH, spots, problems))
    for (const std::string& p :
         EnemySpawnerManager::validate(EnemySpawnerManager::zones(), WorldMap::all()))
      problems.push_back(std::string(EnemySpawnerManager::PATH) + ": " + p);
  return problems;
}

std::vector<std::pair<std::string, std::string>> data_digests() {
  namespace fs = std::filesystem;
  const fs::path root = files::resource_root();
  std::vector<fs::path> paths;
  std::error_code ec;
  // With the error code, a missing data directory yields no entries instead of an exception.
  for (const auto& e : fs::directory_iterator(root / "data", ec))
    if (e.is_regular_file() && e.path().extension() == ".json") paths.push_back(e.path());
  paths.push_back(root / GearStatCalculator::PATH);
  // Directory order is unspecified, so sorting keeps the list comparable between two machines.
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::string>> out;
  for (const fs::path& p : paths) {
    std::optional<std::string> bytes = files::read_text(p);
    out.emplace_back(fs::relative(p, root, ec).string(),
                     bytes ? hash::sha256_hex(*bytes) : std::string("(falta)"));
  }
  return out;
}

}  // namespace zerav::server
