// Declared settings: each type reads back inside its range or falls back to its default.
#include "engine/core/settings.hpp"

#include <gtest/gtest.h>

#include <array>

namespace zerav {
namespace {

// The three numbers are minimum, maximum and default: 150 clamps to 100, -1 to 0, and a value of
// the wrong type gives 80.
constexpr settings::Int VOLUME{"sonido", "musica", 0, 100, 80};
constexpr settings::Bool SHAKE{"movimiento", "temblor", true};
constexpr std::array<std::string_view, 2> PROFILES = {"alto", "bajo"};
constexpr settings::Choice PROFILE{"imagen", "perfil", PROFILES};
constexpr settings::Flags SWITCHES{"auto", "skills", PROFILES, true};

TEST(SettingsTest, ValuesComeBackInRange) {
  // Fractions are cut rather than rounded, so 33.9 gives 33. Text is not parsed: "70" gives the
  // default 80, as do a boolean, a list and null.
  const std::pair<Value, int64_t> ints[] = {
      {Value(50), 50},     {Value(150), 100},  {Value(-1), 0},      {Value(33.9), 33},
      {Value("70"), 80},   {Value(true), 80},  {Value(List{}), 80}, {Value(), 80},
      {Value(1e300), 100}, {Value(-1e300), 0},  // saturated, never wrapped
  };
  for (const auto& [raw, expected] : ints)
    EXPECT_EQ(VOLUME.clamp(raw), expected) << raw.debug_string();

  EXPECT_TRUE(SHAKE.clamp(Value()));
  EXPECT_FALSE(SHAKE.clamp(Value(false)));
  EXPECT_FALSE(SHAKE.clamp(Value(0)));
  // Text is not read as a boolean, so "no" leaves the default true, while the number 0 above does
  // count as false.
  EXPECT_TRUE(SHAKE.clamp(Value("no")));

  // The second argument is the fallback, and names match by exact case, so "Bajo" is refused.
  EXPECT_EQ(PROFILE.clamp(Value("bajo"), "alto"), "bajo");
  EXPECT_EQ(PROFILE.clamp(Value("Bajo"), "alto"), "alto");
  EXPECT_EQ(PROFILE.clamp(Value(3), "bajo"), "bajo");

  // The unknown key "otro" is dropped and the absent "alto" is filled with the declared default.
  EXPECT_EQ(SWITCHES.clamp(Value(Dict{{"bajo", false}, {"otro", false}})),
            (Dict{{"alto", true}, {"bajo", false}}));
  EXPECT_EQ(SWITCHES.clamp(Value("x")), (Dict{{"alto", true}, {"bajo", true}}));
}

TEST(SettingsTest, WritesStoreTheCleanValue) {
  ConfigFile cfg;
  VOLUME.write(cfg, 300);
  PROFILE.write(cfg, "ultra", "alto");
  EXPECT_EQ(cfg.get("sonido", "musica"), Value(100));
  EXPECT_EQ(cfg.get("imagen", "perfil"), Value("alto"));
  EXPECT_EQ(VOLUME.read(cfg), 100);
  EXPECT_TRUE(SHAKE.read(cfg));
  EXPECT_TRUE(settings::load(std::filesystem::path()).sections().empty());
  EXPECT_FALSE(settings::save(cfg, std::filesystem::path()));
}

}  // namespace
}  // namespace zerav
