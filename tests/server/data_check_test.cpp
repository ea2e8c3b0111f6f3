// The server starts only on sound data: the shipped files pass; a missing rune table or a broken
// gear stat table is named in the problems.
#include "server/data_check.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace zerav::server {
namespace {

// Runs the data check on the shipped files and then on a damaged copy, reached by pointing the
// resource root at a temporary tree. mentions() looks for a path inside any problem line, so the
// wording around it may change freely.
bool mentions(const std::vector<std::string>& lines, std::string_view what) {
  for (const std::string& l : lines)
    if (l.find(what) != std::string::npos) return true;
  return false;
}

TEST(DataCheck, ShippedFilesPassAndMissingOrBrokenOnesAreNamed) {
  EXPECT_EQ(check_data(), std::vector<std::string>{});
  const auto digests = data_digests();
  ASSERT_FALSE(digests.empty());
  for (const auto& [path, digest] : digests) EXPECT_EQ(digest.size(), 64u) << path;

  namespace fs = std::filesystem;
  const fs::path shipped = files::resource_root();
  const fs::path root =
      fs::temp_directory_path() / ("zerav_data_check_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "shared");
  // Only data is copied, so shared holds nothing but the broken file. Other problems may be
  // reported too, hence the search for two paths and not an exact list.
  fs::copy(shipped / "data", root / "data", fs::copy_options::recursive);
  fs::remove(root / "data" / "rune_fusion.json");
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // check reads it.
  std::ofstream(root / "shared" / "gear_stats_by_tier.json") << "{ roto";
  log::set_quiet(true);
  files::set_resource_root(root);
  const std::vector<std::string> problems = check_data();
  // The root is restored before the expectations, so later tests read the shipped files.
  files::set_resource_root(shipped);
  log::set_quiet(false);
  EXPECT_TRUE(mentions(problems, "data/rune_fusion.json"));
  EXPECT_TRUE(mentions(problems, "shared/gear_stats_by_tier.json"));
  fs::remove_all(root);
}

}  // namespace
}  // namespace zerav::server
