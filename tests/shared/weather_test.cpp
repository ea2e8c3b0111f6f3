/*
 * Looks weather up by point, which depends on the region table: a point outdoors gives its
 * region's id, a room or an absent table gives an empty string. The second test swaps the global
 * resource root and must put it back.
 */
#include "shared/weather.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav {
namespace {

TEST(Weather, TheRegionAtAPointDecides) {
  EXPECT_EQ(Weather::at({0, 0, 0}), "refugio_de_paz");
  EXPECT_EQ(Weather::at({400, 0, 60}), "bosque_bambu_bruma");
  EXPECT_EQ(Weather::at({800, 0, 0}), "") << "rooms have no weather";
  EXPECT_EQ(Weather::at({1200, 0, 10}), "");
  for (const Weather::Preset& p : Weather::PRESETS) {
    EXPECT_FALSE(WorldMap::by_id(p.region).empty()) << p.region;
    // The address is compared: the lookup returns the table's own entry, not a copy.
    EXPECT_EQ(Weather::preset(p.region), &p);
  }
  EXPECT_EQ(Weather::preset(""), nullptr);
  EXPECT_EQ(Weather::preset("refugio_de_paz")->amount, 80);
}

TEST(Weather, NoRegionTableNoWeather) {
  const auto old_root = files::resource_root();
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_weather_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  files::set_resource_root(dir);
  log::set_quiet(true);
  data_tables::reload_all();
  // These checks are not fatal, so a failure still reaches the restore below; an ASSERT would
  // return with the temporary root in force.
  EXPECT_EQ(Weather::at({0, 0, 0}), "");
  EXPECT_EQ(Weather::at({400, 0, 60}), "");
  files::set_resource_root(old_root);
  data_tables::reload_all();
  log::set_quiet(false);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(Weather::at({0, 0, 0}), "refugio_de_paz");
}

}  // namespace
}  // namespace zerav
