// Player rows byte for byte, the profile copy, unpacking over cached profiles and the interest set.
#include "shared/player_net.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace zerav {
namespace {

PlayerNet::Row sample_row() {
  PlayerNet::Row r;
  r.id = 7;
  r.pos = {1.5f, -2.0f, 3.0f};
  r.yaw = 3.5f;
  r.hp = 80.0f;
  r.max_hp = 100.0f;
  r.down_left = 2.5f;
  r.channel = 0.5f;
  r.dead = true;
  r.flying = true;
  return r;
}

TEST(PlayerNet, RowBytesAreLittleEndianAtTheirOffsets) {
  const PlayerNet::Row rows[] = {sample_row()};
  const Bytes bytes = PlayerNet::pack(rows);
  const Bytes expected = {
      0x07, 0x00, 0x00, 0x00,  // id
      0x00, 0x00, 0xc0, 0x3f,  // x 1.5
      0x00, 0x00, 0x00, 0xc0,  // y -2
      0x00, 0x00, 0x40, 0x40,  // z 3
      0x91, 0xc1,              // yaw 3.5 wrapped to 3.5 - 2 pi, as a half
      0x00, 0x00, 0xa0, 0x42,  // hp 80 at an odd-aligned offset
      0x00, 0x00, 0xc8, 0x42,  // max_hp 100
      0x00, 0x41,              // down_left 2.5 as a half
      0x80,                    // channel 0.5 -> 127.5 -> 128
      0x03,                    // dead | flying
  };
  EXPECT_EQ(bytes, expected);

  const PlayerNet::Row back = PlayerNet::read_row(bytes.data());
  EXPECT_EQ(back.id, 7);
  EXPECT_EQ(back.pos, glm::vec3(1.5f, -2.0f, 3.0f));
  EXPECT_NEAR(back.yaw, 3.5 - 2.0 * std::numbers::pi, 2e-3);
  EXPECT_FLOAT_EQ(back.yaw, -2.783203125f);
  EXPECT_FLOAT_EQ(back.hp, 80.0f);
  EXPECT_FLOAT_EQ(back.max_hp, 100.0f);
  EXPECT_FLOAT_EQ(back.down_left, 2.5f);
  EXPECT_NEAR(back.channel, 128.0 / 255.0, 1e-7);
  EXPECT_TRUE(back.dead);
  EXPECT_TRUE(back.flying);
}

TEST(PlayerNet, YawWrapsAndChannelRoundsAndClamps) {
  EXPECT_NEAR(PlayerNet::wrap_yaw(3.5f), 3.5 - 2 * std::numbers::pi, 1e-6);
  EXPECT_NEAR(PlayerNet::wrap_yaw(-7.0f), -7.0 + 2 * std::numbers::pi, 1e-6);
  EXPECT_FLOAT_EQ(PlayerNet::wrap_yaw(1.0f), 1.0f);
  EXPECT_EQ(PlayerNet::wrap_yaw(NAN), 0.0f);
  const std::pair<double, int> channels[] = {{0.5, 128}, {1.2, 255}, {1.0, 255},
                                             {0.0, 0},   {-0.3, 0},  {0.002, 1},
                                             {0.001, 0}, {NAN, 0},   {1e300, 255}};
  for (auto [c, b] : channels) EXPECT_EQ(PlayerNet::channel_byte(c), b) << c;
}

TEST(PlayerNet, RecordsPackWithDefaultsForMissingFields) {
  const List rows = {Dict{{"id", 3},
                          {"pos", glm::vec3(1, 2, 3)},
                          {"yaw", 0.0},
                          {"hp", 50},
                          {"max_hp", 100},
                          {"dead", false}},
                     Dict{{"id", 4},
                          {"pos", glm::vec3(0)},
                          {"yaw", 1.0},
                          {"hp", 0},
                          {"max_hp", 100},
                          {"dead", true},
                          {"channel", 1.2},
                          {"flying", true}},
                     // 0.7 x 255 is 178.5 in double (179); through a float it would be 178.
                     Dict{{"id", 5}, {"pos", glm::vec3(0)}, {"channel", 0.7}}};
  const Bytes b = PlayerNet::pack(rows);
  ASSERT_EQ(b.size(), 3 * PlayerNet::ROW_BYTES);
  EXPECT_EQ(b[PlayerNet::OFF_DOWN], 0);
  EXPECT_EQ(b[PlayerNet::OFF_CHANNEL], 0);
  EXPECT_EQ(b[PlayerNet::OFF_FLAGS], 0);
  EXPECT_EQ(b[30 + PlayerNet::OFF_CHANNEL], 255);
  EXPECT_EQ(b[30 + PlayerNet::OFF_FLAGS], PlayerNet::DEAD | PlayerNet::FLYING);
  EXPECT_EQ(b[60 + PlayerNet::OFF_CHANNEL], 179);
}

TEST(PlayerNet, ProfileCopiesTheSixteenKeysInOrder) {
  const Dict record{{"secret", "x"}, {"name", "Ana"}, {"level", 12}, {"mount", "grulla"}};
  const Dict p = PlayerNet::profile(record);
  ASSERT_EQ(p.size(), 16u);
  EXPECT_EQ(p.keys().front(), "name");
  EXPECT_EQ(p.keys().back(), "mount");
  EXPECT_FALSE(p.has("secret"));
  EXPECT_EQ(p.get_text("name"), "Ana");
  EXPECT_EQ(p.get_int("level"), 12);
  EXPECT_TRUE(p.get("hero").is_nil());
}

TEST(PlayerNet, UnpackMergesRowsOverCachedProfilesAndSkipsUnknownIds) {
  PlayerNet::Row a = sample_row();
  PlayerNet::Row b = sample_row();
  b.id = 9;
  const PlayerNet::Row rows[] = {a, b};
  Bytes bytes = PlayerNet::pack(rows);
  bytes.resize(65);  // two whole rows and a 5-byte tail

  PlayerNet::Profiles profiles;
  profiles[7] = Dict{{"name", "Ana"}, {"hp", 1}, {"id", 99}};
  const List out = PlayerNet::unpack(bytes, profiles);
  ASSERT_EQ(out.size(), 1u);  // id 9 has no profile
  const Dict& e = out[0].dict();
  EXPECT_EQ(e.get_text("name"), "Ana");
  EXPECT_EQ(e.get_int("id"), 7);
  EXPECT_EQ(e.get_float("hp"), 80.0);  // the row wins over the profile
  EXPECT_EQ(e.get_vec3("pos"), glm::dvec3(1.5, -2.0, 3.0));
  EXPECT_NEAR(e.get_float("channel"), 0.502, 1e-3);
  EXPECT_TRUE(e.get_bool("dead"));
  EXPECT_TRUE(e.get_bool("flying"));
  EXPECT_EQ(e.get_float("down_left"), 2.5);

  profiles[9] = Dict{{"name", "Bo"}};
  EXPECT_EQ(PlayerNet::unpack(bytes, profiles).size(), 2u);
  EXPECT_EQ(PlayerNet::read_rows(std::span(bytes).first(29)).size(), 0u);
}

TEST(PlayerNet, ChooseKeepsViewerPriorityThenNearest) {
  const glm::vec3 at{0, 0, 0};
  std::vector<PlayerNet::Candidate> cs = {
      {1, {48, 0, 0}, false},   // 48 m: only when known
      {2, {300, 0, 0}, true},   // priority, far away
      {3, {10, 5, 0}, false},   // height does not count
      {4, {52, 0, 0}, false},   // beyond the hysteresis
      {5, {0, 0, 45}, false},   // exactly at the edge
      {6, {20, 0, 20}, false},  // viewer, listed late
  };
  EXPECT_EQ(PlayerNet::choose(6, at, cs, {}), (std::vector<int64_t>{6, 2, 3, 5}));
  EXPECT_EQ(PlayerNet::choose(6, at, cs, {1, 4}), (std::vector<int64_t>{6, 2, 3, 5, 1}));

  // 40 candidates in reach, the viewer among them: the viewer and the 35 nearest others.
  std::vector<PlayerNet::Candidate> many;
  for (int i = 0; i < 40; ++i) many.push_back({i, {static_cast<float>(40 - i), 0, 0}, false});
  const auto ids = PlayerNet::choose(0, at, many, {});
  ASSERT_EQ(ids.size(), 36u);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 39);  // nearest at 1 m
  EXPECT_EQ(ids[35], 5);  // the 35th nearest at 35 m; ids 1..4 are cut

  const List records = {Dict{{"id", 2}, {"pos", glm::vec3(300, 0, 0)}, {"priority", true}},
                        Dict{{"id", 3}, {"pos", glm::vec3(1, 0, 0)}}, Value("not a record")};
  EXPECT_EQ(PlayerNet::choose(1, at, records, {}), (std::vector<int64_t>{2, 3}));
}

}  // namespace
}  // namespace zerav
