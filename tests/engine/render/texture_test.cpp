// Images: pixel access, averages, resizing, PNG save and load, bad files.
#include "engine/render/texture.hpp"

#include "engine/core/log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace zerav::render;

namespace {

TEST(Images, PixelsAveragesAndResize) {
  Image img(4, 2, {10, 20, 30, 255});
  img.set(3, 1, {250, 0, 0, 255});
  EXPECT_EQ(img.at(3, 1), glm::u8vec4(250, 0, 0, 255));
  EXPECT_EQ(img.at(9, 9), glm::u8vec4(0, 0, 0, 0));  // outside reads as nothing
  img.set(-1, 0, {1, 1, 1, 1});                      // outside writes are ignored
  // Seven pixels hold 10 and one holds 250, so the red mean is 320 / 8 = 40, read back as 40 /
  // 255, about 0.157: averages come out in 0..1, not in bytes.
  EXPECT_NEAR(img.average(0, 0, 4, 2).r, (7 * 10 + 250) / 8.0f / 255.0f, 1e-4f);
  // The area runs past the image, and only the pixels inside count. The right 2 by 2 block gives
  // (30 + 250) / 4 = 70, so the divisor is 4 and not the size asked for.
  EXPECT_NEAR(img.average(2, 0, 100, 100).r, (3 * 10 + 250) / 4.0f / 255.0f, 1e-4f);
  Image flat(8, 8, {100, 150, 200, 255});
  Image half = flat.resized(3, 5);
  EXPECT_EQ(half.width, 3);
  EXPECT_EQ(half.at(1, 4), glm::u8vec4(100, 150, 200, 255));
  EXPECT_TRUE(Image(0, 5).empty());
}

TEST(Images, PngRoundTripAndBadFiles) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_texture_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Image img(3, 2, {0, 0, 0, 255});
  img.set(0, 0, {255, 0, 0, 255});
  // An alpha of 128 on the last pixel makes the round trip cover transparency and the far corner,
  // not only opaque colours.
  img.set(2, 1, {0, 0, 255, 128});
  const std::string png = (dir / "frame.png").string();
  ASSERT_TRUE(save_png(img, png));
  auto back = load_image(png);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->pixels, img.pixels);
  zerav::log::set_quiet(true);
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // load_image opens the file.
  std::ofstream(dir / "junk.png") << "not an image";
  EXPECT_FALSE(load_image((dir / "junk.png").string()).has_value());
  EXPECT_FALSE(load_image((dir / "missing.png").string()).has_value());
  EXPECT_FALSE(save_png(Image{}, (dir / "empty.png").string()));
  zerav::log::set_quiet(false);
  const uint8_t garbage[] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(decode_image(garbage, sizeof garbage).has_value());
  EXPECT_FALSE(decode_image(nullptr, 0).has_value());
  EXPECT_EQ(Texture::load("assets/no/such/texture.png"), nullptr);
  EXPECT_EQ(Texture::load("../outside.png"), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
