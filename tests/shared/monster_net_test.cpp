// Monster interest, ranking and caps, the cell grid, and packed rows read back.
#include "shared/monster_net.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace zerav {
namespace {

MonsterNet::Entry mob(int64_t id, float x, float z, bool dead = false) {
  MonsterNet::Entry e;
  e.id = id;
  e.pos = {x, 1.0f, z};
  e.yaw = 0.25f;
  e.hp = 40.0f;
  e.dead = dead;
  return e;
}

std::vector<int64_t> ids_in_order(const FloatArray& packed) {
  std::vector<int64_t> out;
  for (const auto& r : MonsterNet::read_rows(packed)) out.push_back(r.id);
  return out;
}

TEST(MonsterNet, PackRanksAlwaysThenLivingThenDead) {
  MonsterNet::Entry far = mob(5, 900, 0);
  far.always = true;
  const std::vector<MonsterNet::Entry> es = {
      mob(1, 5, 0, true),  // dead at 5 m: after every living one
      mob(2, 54, 0),       // living at 54 m
      mob(3, 58, 0),       // 58 m: only when known
      mob(4, 62, 0),       // beyond the hysteresis
      far,                 // always, 900 m away
  };
  const FloatArray packed = MonsterNet::pack(es, {0, 0, 0});
  EXPECT_EQ(ids_in_order(packed), (std::vector<int64_t>{5, 2, 1}));
  EXPECT_EQ(ids_in_order(MonsterNet::pack(es, {0, 0, 0}, {3, 4})),
            (std::vector<int64_t>{5, 2, 3, 1}));

  // The floats of one row, in order: id, x, y, z, yaw, hp, flags.
  MonsterNet::Entry r = mob(17, 3, 4, true);
  r.returning = true;
  const MonsterNet::Entry one[] = {r};
  EXPECT_EQ(MonsterNet::pack(one, {0, 0, 0}),
            (FloatArray{17.0f, 3.0f, 1.0f, 4.0f, 0.25f, 40.0f, 3.0f}));
}

TEST(MonsterNet, PackKeepsAtMost44) {
  std::vector<MonsterNet::Entry> es;
  for (int i = 0; i < 60; ++i) es.push_back(mob(i, static_cast<float>(i % 50), 0));
  const FloatArray packed = MonsterNet::pack(es, {0, 0, 0});
  EXPECT_EQ(packed.size(), 44 * MonsterNet::STRIDE);
  EXPECT_LE(packed.size() * sizeof(float), 1392u);
}

TEST(MonsterNet, RecordsAndIdsAndUnpack) {
  const List records = {Dict{{"id", 8},
                             {"pos", glm::vec3(1, 0, 1)},
                             {"yaw", 4.0},
                             {"hp", 12.5},
                             {"dead", false},
                             {"returning", true}},
                        Dict{{"id", 9}, {"pos", glm::vec3(500, 0, 0)}, {"always", true}}};
  FloatArray packed = MonsterNet::pack(records, {0, 0, 0});
  EXPECT_EQ(MonsterNet::ids(packed), (MonsterNet::IdSet{8, 9}));
  packed.push_back(1.0f);  // a short tail is ignored
  const List out = MonsterNet::unpack(packed);
  ASSERT_EQ(out.size(), 2u);
  const Dict& a = out[1].dict();  // the `always` one comes first
  EXPECT_EQ(a.get_int("id"), 8);
  EXPECT_EQ(a.get("id").type(), Value::Type::INT);
  EXPECT_EQ(a.get_float("yaw"), 4.0);  // not wrapped
  EXPECT_EQ(a.get_float("hp"), 12.5);
  EXPECT_FALSE(a.get_bool("dead"));
  EXPECT_TRUE(a.get_bool("returning"));
}

TEST(MonsterNet, FlagsAreReadRounded) {
  // clang-format off
  const FloatArray packed = {
      3.9f, 0, 0, 0, 0, 1, 0.6f,
      -2.0f, 0, 0, 0, 0, 1, 2.4f,
      NAN, 0, 0, 0, 0, 0, NAN,
      4e9f, 0, 0, 0, 0, 1, 0.49999997f,
      5.0f, 0, 0, 0, 0, 1, 2.5f,
  };
  // clang-format on
  const auto rows = MonsterNet::read_rows(packed);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].id, 3);  // the id cuts toward zero
  EXPECT_TRUE(rows[0].dead);
  EXPECT_FALSE(rows[0].returning);
  EXPECT_EQ(rows[1].id, -2);
  EXPECT_FALSE(rows[1].dead);
  EXPECT_TRUE(rows[1].returning);
  EXPECT_EQ(rows[2].id, 0);
  EXPECT_FALSE(rows[2].dead);
  EXPECT_EQ(rows[3].id, 4000000000);
  EXPECT_FALSE(rows[3].dead);  // just below a half rounds down
  EXPECT_TRUE(rows[4].dead);   // 2.5 rounds away from zero to 3
  EXPECT_TRUE(rows[4].returning);
}

TEST(MonsterNet, GridCellsAndNear) {
  EXPECT_EQ(MonsterNet::cell_of({-0.5f, 0, 0}), (MonsterNet::Cell{-1, 0}));
  EXPECT_EQ(MonsterNet::cell_of({61.0f, 0, 60.9f}), (MonsterNet::Cell{1, 0}));
  EXPECT_EQ(MonsterNet::cell_of({NAN, 0, 1e30f}).first, 0);

  MonsterNet::Entry boss = mob(100, 5000, 5000);
  boss.always = true;
  const std::vector<MonsterNet::Entry> es = {mob(1, 10, 10), mob(2, -50, 10), mob(3, 130, 0),
                                             mob(4, 100, 100), boss};
  const MonsterNet::Grid g = MonsterNet::grid(es);
  ASSERT_EQ(g.always.size(), 1u);
  const auto near = MonsterNet::near(g, {30, 0, 0});  // cell (0, 0)
  std::vector<int64_t> ids;
  for (const auto& e : near) ids.push_back(e.id);
  // always first, then cells by x from -1, each by z from -1: (-1,0) holds 2, (0,0) holds 1,
  // (1,1) holds 4; cell (2,0) with monster 3 is out.
  EXPECT_EQ(ids, (std::vector<int64_t>{100, 2, 1, 4}));

  // Every monster that pack keeps for a viewer is among the nine cells around it.
  std::vector<MonsterNet::Entry> scattered;
  for (int i = 0; i < 400; ++i)
    scattered.push_back(mob(i, static_cast<float>((i * 37) % 400) - 200.0f,
                            static_cast<float>((i * 91) % 400) - 200.0f));
  const glm::vec3 viewer{13, 0, -47};
  MonsterNet::IdSet known;
  for (int i = 0; i < 400; i += 3) known.insert(i);
  const auto pre = MonsterNet::near(MonsterNet::grid(scattered), viewer);
  EXPECT_EQ(MonsterNet::pack(scattered, viewer, known), MonsterNet::pack(pre, viewer, known));
}

TEST(MonsterNet, NearAtTheEndsOfTheCellRange) {
  // Past about 5.6e20 m the cell index stops at the int64 range; each corner still finds its
  // monster once.
  for (float x : {1e21f, -1e21f, 3e38f}) {
    for (float z : {1e21f, -1e21f, 0.0f}) {
      const std::vector<MonsterNet::Entry> es = {mob(1, x, z), mob(2, 0, 0)};
      const auto found = MonsterNet::near(MonsterNet::grid(es), {x, 0, z});
      ASSERT_EQ(found.size(), 1u) << x << " " << z;
      EXPECT_EQ(found[0].id, 1);
    }
  }
}

}  // namespace
}  // namespace zerav
