// The shipped chest icon sheet: every chest colour names a cell that the image holds, and each
// cell shows its chest in the colour's tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/files.hpp"
#include "engine/render/texture.hpp"
#include "shared/boss_chest_manager.hpp"

namespace zerav {
namespace {

TEST(ChestIcons, EveryColourHasItsIconInTheShippedSheet) {
  BossChests::reload();
  for (std::string_view color : BossChests::COLORS) {
    const auto region = BossChests::icon(color);
    ASSERT_TRUE(region.has_value()) << color;
    const auto path = files::resource_path(region->sheet);
    ASSERT_TRUE(path.has_value()) << region->sheet;
    const auto sheet = render::load_image(path->string());
    ASSERT_TRUE(sheet.has_value()) << region->sheet;
    EXPECT_GT(region->width, 0) << color;
    EXPECT_GT(region->height, 0) << color;
    EXPECT_LE(region->x + region->width, sheet->width) << color;
    EXPECT_LE(region->y + region->height, sheet->height) << color;
    // The lid, a little above the middle of the cell, leans to the tint's strongest channel.
    const std::string tint = BossChests::tint(color);
    const glm::vec4 lid =
        sheet->average(region->x + region->width * 2 / 5, region->y + region->height * 7 / 20,
                       region->width / 5, region->height / 16);
    const double r = std::stoi(tint.substr(0, 2), nullptr, 16) / 255.0;
    const double g = std::stoi(tint.substr(2, 2), nullptr, 16) / 255.0;
    const double b = std::stoi(tint.substr(4, 2), nullptr, 16) / 255.0;
    const double strongest = std::max({r, g, b});
    const double seen = strongest == r ? lid.r : (strongest == g ? lid.g : lid.b);
    EXPECT_GE(seen + 1e-6, std::max({lid.r, lid.g, lid.b}) - 0.05) << color;
  }
}

}  // namespace
}  // namespace zerav
