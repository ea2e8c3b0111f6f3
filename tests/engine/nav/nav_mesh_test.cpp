/*
 * Bakes small synthetic grounds and checks the paths, snapped points, failures and background
 * delivery that come out. A test builds a Source with ground(), may add box() obstructions, bakes
 * it with small_tiles() and queries the mesh. LogCapture sends log output to one shared list, so
 * tests can check that a refused query or bake was reported. The Baker tests run the same bake in
 * the background, where the result reaches the caller's callback through wait().
 */
#include "engine/nav/nav_mesh.hpp"

#include "engine/core/log.hpp"
#include "engine/nav/nav_baker.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace zerav::nav {
namespace {

std::vector<std::string>& lines() {
  static std::vector<std::string> l;
  return l;
}
void capture(log::Level, std::string_view line) {
  lines().emplace_back(line);
}
// The sink is a plain function without state, so lines land in a static list that construction
// empties. Two captures can't overlap: the end of the inner one would remove the sink of the
// outer.
struct LogCapture {
  LogCapture() {
    lines().clear();
    log::set_sink(&capture);
  }
  ~LogCapture() { log::set_sink(nullptr); }
};

// Ground of 1 m quads over [-half, half)^2, wound as the world winds up-facing triangles.
Source ground(int half, const std::function<float(float, float)>& height = {}) {
  Source s;
  auto at = [&](float x, float z) { return glm::vec3(x, height ? height(x, z) : 0.0f, z); };
  for (int x = -half; x < half; ++x) {
    for (int z = -half; z < half; ++z) {
      const float fx = float(x), fz = float(z);
      // Corner order matters: (b - a) x (c - a) is (0, -1, 0) on flat ground, so up-facing here is
      // the reverse of the right-hand rule. Swapping two corners gives the "faces turned down"
      // failure below.
      s.add_triangle(at(fx, fz), at(fx + 1, fz), at(fx + 1, fz + 1));
      s.add_triangle(at(fx, fz), at(fx + 1, fz + 1), at(fx, fz + 1));
    }
  }
  return s;
}

Prism box(float x0, float z0, float x1, float z1) {
  return Prism{{{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, -3.0f, 9.0f};
}

BakeSettings small_tiles() {
  BakeSettings b;
  b.tile_cells = 64;  // 16 m tiles: the fixtures span several
  b.threads = 2;
  return b;
}

float flat_length(const std::vector<glm::vec3>& path) {
  float sum = 0.0f;
  for (size_t i = 1; i < path.size(); ++i) {
    sum += std::hypot(path[i].x - path[i - 1].x, path[i].z - path[i - 1].z);
  }
  return sum;
}

// Whether any point along the path, sampled every 5 cm, lies inside [x0, x1] x [z0, z1].
bool crosses(const std::vector<glm::vec3>& path, float x0, float z0, float x1, float z1) {
  for (size_t i = 1; i < path.size(); ++i) {
    // A segment gets 200 steps whatever its length, so 10 m is sampled at 5 cm. The bounds are
    // strict: a path that touches the rim of a carved block is not inside it.
    for (int k = 0; k <= 200; ++k) {
      const glm::vec3 p = path[i - 1] + (path[i] - path[i - 1]) * (float(k) / 200.0f);
      if (p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1) return true;
    }
  }
  return false;
}

// The shortest detour runs 15 m to a corner of the wall, hypot(9, 12), then 2 m past its end and
// 15 m back, 32 m in all. The lower bound checked is about 30.7 m, against 20 m straight through.
TEST(NavMesh, PathGoesAroundAWallAcrossTiles) {
  Source s = ground(24);
  s.prisms.push_back(box(-1.0f, -12.0f, 1.0f, 12.0f));  // a wall across the straight line
  BakeResult r = bake(s, small_tiles());
  ASSERT_TRUE(r.mesh) << r.error;
  // 48 m of ground over 16 m tiles makes about nine, so the path has to cross tile borders.
  EXPECT_GT(r.mesh->tile_count(), 4);
  const std::vector<glm::vec3> path = r.mesh->path({-10.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f});
  ASSERT_GE(path.size(), 3u);
  EXPECT_NEAR(path.front().x, -10.0f, 0.1f);
  EXPECT_NEAR(path.back().x, 10.0f, 0.1f);
  EXPECT_NEAR(path.back().z, 0.0f, 0.1f);
  EXPECT_FALSE(crosses(path, -1.0f, -12.0f, 1.0f, 12.0f));
  // Around an end of the wall: at least up 12 m and back down on each side.
  EXPECT_GT(flat_length(path), 2.0f * std::hypot(10.0f, 12.0f) - 0.5f);
}

TEST(NavMesh, PathOnOpenGroundIsStraight) {
  BakeResult r = bake(ground(20), small_tiles());
  ASSERT_TRUE(r.mesh) << r.error;
  const auto path = r.mesh->path({-12.0f, 0.0f, -3.0f}, {12.0f, 0.0f, 5.0f});
  ASSERT_EQ(path.size(), 2u);
  EXPECT_NEAR(flat_length(path), std::hypot(24.0f, 8.0f), 0.2f);
}

TEST(NavMesh, ObstructionsAreCarvedAsGivenAndEdgesKeepTheAgentRadius) {
  Source s = ground(20);
  s.prisms.push_back(box(-2.0f, -2.0f, 2.0f, 2.0f));
  BakeResult r = bake(s, small_tiles());
  ASSERT_TRUE(r.mesh) << r.error;
  // Snapping from the middle of the block lands on its side, not a radius further out.
  const auto beside = r.mesh->snap({0.0f, 0.0f, 0.5f});
  ASSERT_TRUE(beside);
  // The larger of |x| and |z| is 2 anywhere on the outline of this square, whichever side the snap
  // picks. Growing the block by the 0.5 m expected at the outer edge would give 2.5, beyond the
  // tolerance.
  EXPECT_NEAR(std::max(std::abs(beside->x), std::abs(beside->z)), 2.0f, 0.35f);
  // The outer edge of the ground is eroded by the agent radius.
  const auto edge = r.mesh->snap({19.9f, 0.0f, 0.0f});
  ASSERT_TRUE(edge);
  EXPECT_NEAR(edge->x, 19.5f, 0.3f);
  // A goal inside the block ends the path at the reachable point nearest to it.
  const auto path = r.mesh->path({-10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f});
  ASSERT_FALSE(path.empty());
  // The goal is 2 m from all four sides, and the expected end is on the side facing the start.
  EXPECT_NEAR(path.back().x, -2.0f, 0.35f);
}

TEST(NavMesh, PathPointsSitOnTheGround) {
  auto slope = [](float x, float z) { return 0.2f * x + 0.5f * std::sin(z * 0.3f); };
  Source s = ground(20, slope);
  s.prisms.push_back(box(-1.0f, -6.0f, 1.0f, 6.0f));
  BakeResult r = bake(s, small_tiles());
  ASSERT_TRUE(r.mesh) << r.error;
  // The ground is at y -2 and 2 under these points, so both queries are 5 m off in height and the
  // returned points must still take the ground's height.
  const auto path = r.mesh->path({-10.0f, 3.0f, 0.0f}, {10.0f, -3.0f, 0.0f});
  ASSERT_GE(path.size(), 3u);
  // Within a voxel's height plus the detail mesh's allowed error of the ground.
  for (const glm::vec3& p : path) EXPECT_NEAR(p.y, slope(p.x, p.z), 0.5f) << p.x << " " << p.z;
}

TEST(NavMesh, QueriesOffTheMeshGiveNoPathAndALogLine) {
  BakeResult r = bake(ground(10), small_tiles());
  ASSERT_TRUE(r.mesh) << r.error;
  struct Case {
    glm::vec3 from, to;
  };
  const Case cases[] = {
      {{500.0f, 0.0f, 500.0f}, {0.0f, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -300.0f}},
      {{NAN, 0.0f, 0.0f}, {1.0f, 0.0f, 1.0f}},
      {{0.0f, 0.0f, 0.0f}, {INFINITY, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, so one line per refused query is checked, not a running total.
    LogCapture log;
    EXPECT_TRUE(r.mesh->path(c.from, c.to).empty());
    EXPECT_EQ(lines().size(), 1u);
  }
  EXPECT_FALSE(r.mesh->snap({500.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(r.mesh->snap({NAN, 0.0f, 0.0f}));
}

TEST(NavMesh, BadSourcesFailWithAMessage) {
  struct Case {
    const char* what;
    std::function<void(Source&, BakeSettings&)> spoil;
  };
  const Case cases[] = {
      {"no triangles", [](Source& s, BakeSettings&) { s = {}; }},
      {"index past the vertices", [](Source& s, BakeSettings&) { s.indices[4] = 99999; }},
      {"indices not in threes", [](Source& s, BakeSettings&) { s.indices.pop_back(); }},
      {"vertex not finite", [](Source& s, BakeSettings&) { s.vertices[7].y = NAN; }},
      {"prism of two corners",
       [](Source& s, BakeSettings&) {
         s.prisms.push_back(Prism{{{0, 0}, {1, 1}}, 0, 5});
       }},
      {"prism without height",
       [](Source& s, BakeSettings&) {
         s.prisms.push_back(box(0, 0, 1, 1));
         s.prisms.back().height = 0;
       }},
      {"cell size zero", [](Source&, BakeSettings& b) { b.cell_size = 0.0f; }},
      {"slope not below 90", [](Source&, BakeSettings& b) { b.max_slope_degrees = 90.0f; }},
      {"faces turned down",
       [](Source& s, BakeSettings&) {
         for (size_t i = 0; i < s.indices.size(); i += 3)
           std::swap(s.indices[i + 1], s.indices[i + 2]);
       }},
      {"everything carved",
       [](Source& s, BakeSettings&) { s.prisms.push_back(box(-20, -20, 20, 20)); }},
      {"far too wide",
       [](Source& s, BakeSettings&) {
         // One far triangle stretches the bounds to 10,000 km; at 0.25 m a cell that is 40 million
         // cells along one side.
         s.add_triangle({1e7f, 0, 0}, {1e7f + 1, 0, 0}, {1e7f, 0, 1e7f});
       }},
  };
  for (const Case& c : cases) {
    Source s = ground(4);
    BakeSettings b = small_tiles();
    c.spoil(s, b);
    LogCapture log;
    BakeResult r = bake(s, b);
    EXPECT_FALSE(r.mesh) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
    EXPECT_FALSE(lines().empty()) << c.what;
  }
}

TEST(NavBaker, DeliversTheMeshOnlyWhenCollected) {
  Baker baker;
  EXPECT_FALSE(baker.collect());  // nothing under way
  int calls = 0;
  std::shared_ptr<NavMesh> got;
  baker.start(ground(12), small_tiles(), [&](BakeResult r) {
    ++calls;
    got = r.mesh;
  });
  // The bake may already have finished here, so this relies on busy() staying true until the
  // result is delivered.
  EXPECT_TRUE(baker.busy());
  EXPECT_EQ(calls, 0);  // never from the bake's own thread
  baker.wait();
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->path({-5, 0, 0}, {5, 0, 0}).size(), 2u);
  EXPECT_FALSE(baker.collect());
  EXPECT_EQ(calls, 1);
}

TEST(NavBaker, ARestartOrTheEndDropsTheBakeUnderWay) {
  // Declared outside the block, so the callbacks' references outlive the Baker and the counts can
  // be read after its destructor.
  int first = 0, second = 0;
  {
    Baker baker;
    // A replaced bake must not report even if it finished before the next start, as results wait
    // for collect() or wait().
    baker.start(ground(40), small_tiles(), [&](BakeResult) { ++first; });
    baker.start(ground(8), small_tiles(), [&](BakeResult r) { second += r.mesh ? 1 : 0; });
    baker.wait();
    baker.start(ground(40), small_tiles(), [&](BakeResult) { ++first; });
  }  // destroyed while baking: cancelled and joined
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace zerav::nav
