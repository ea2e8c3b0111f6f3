/*
 * Checks the generated valley scenery: ground colours, terrain meshes and their reduced-detail
 * pieces, grass, mountain rings, size helpers and the placements as a whole. The generators take a
 * domain index from 0 to 3, and their results are held against lower-level rules such as
 * Terrain::height, Terrain::path_distance and Valley::trail_distance. Domains 0 and 1 are open
 * ground centred at x = 0 and 400, while 2 and 3 are rooms at 800 and 1200. The tests share no
 * state, so they can run in any order, but they rely on a generator giving the same output each
 * time it is called.
 */
#include "art/valley.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <tuple>

#include "art/kit.hpp"
#include "engine/core/hash.hpp"
#include "engine/render/scene.hpp"
#include "shared/domains.hpp"
#include "shared/ground_patch.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"

namespace zerav {
namespace {

// One tolerance covers the four channels together, so a wrong alpha fails too, although the
// message prints only red, green and blue.
void expect_color_near(const glm::vec4& a, const glm::vec4& b) {
  EXPECT_NEAR(glm::distance(a, b), 0.0f, 1e-5f) << a.r << " " << a.g << " " << a.b;
}

// Linear blend without clamping: t = 0 gives a, t = 1 gives b, and a t outside that range would
// overshoot.
glm::vec4 mix(const glm::vec4& a, const glm::vec4& b, double t) {
  return a + (b - a) * static_cast<float>(t);
}

TEST(ValleyGround, ColourRules) {
  // A room: no path, trail or vein tint, only the moist-to-dry blend and rock.
  const double rx = 820.0, rz = 10.0;
  // Infinity stands for "no trail here", so any comparison of the form "closer than" is false
  // without a special case for rooms.
  EXPECT_TRUE(std::isinf(Valley::trail_distance(rx, rz)));
  const glm::vec4 moist = Kit::color(Valley::GRASS), dry = Kit::color(Valley::GRASS_DRY);
  expect_color_near(Valley::ground_color(rx, rz, 0.0),
                    mix(moist, dry, GroundPatch::dryness(rx, rz)));
  expect_color_near(Valley::ground_color(rx, rz, 0.9), Kit::color(Valley::ROCK));

  // Within 3 m of a vein the darkened path colour wins fully, before plaza and rock.
  const glm::vec3 v = Rules::VEINS[0];
  glm::vec4 floor = Kit::color(Valley::PATH);
  // Only red, green and blue are darkened; alpha stays as the path colour has it, because the
  // comparison covers alpha as well.
  for (int i = 0; i < 3; ++i) floor[i] *= 0.75f;
  expect_color_near(Valley::ground_color(v.x + 2.0, v.z, 0.0), floor);
  // The same spot with a third argument of 0.9 turns to plain rock, so rock is applied after the
  // vein tint and hides it completely.
  expect_color_near(Valley::ground_color(v.x + 2.0, v.z, 0.9), Kit::color(Valley::ROCK));
  // The plaza about a centre and the ruin ground pair in domain 1.
  expect_color_near(Valley::ground_color(0.0, 0.0, 0.0), Kit::color(Valley::PLAZA));
  expect_color_near(Valley::ground_color(400.0, 0.0, 0.0), Kit::color(Valley::PLAZA));
  // The offset of 30 and 40 puts the point 50 m from the centre of domain 1, well off its plaza.
  const double ux = 400.0 + 30.0, uz = 40.0;  // away from the ruins' paths, trails and veins
  // Near a path or trail their tint would mix in and the plain grass blend would not hold. If the
  // layout ever moves one here, this check is skipped without failing.
  if (Terrain::path_distance(ux, uz) > 3.0 && Valley::trail_distance(ux, uz) > 3.6) {
    expect_color_near(Valley::ground_color(ux, uz, 0.0),
                      mix(Kit::color(Valley::RUIN_GRASS), Kit::color(Valley::RUIN_GRASS_DRY),
                          GroundPatch::dryness(ux, uz)));
  }
}

TEST(ValleyGround, TerrainGridPerDomain) {
  const auto open = Valley::terrain_mesh(0);
  // A side of n cells needs n + 1 vertices: 154 cells give 155 vertices, and two triangles per
  // cell give 47,432 triangles.
  EXPECT_EQ(open->surfaces[0].positions.size(), 155u * 155u);
  EXPECT_EQ(open->triangle_count(), 154u * 154u * 2u);
  EXPECT_FLOAT_EQ(open->surfaces[0].positions.front().x, -154.0f);
  const auto room = Valley::terrain_mesh(3);
  EXPECT_EQ(room->surfaces[0].positions.size(), 157u * 157u);
  EXPECT_FLOAT_EQ(room->surfaces[0].positions.back().z, 78.0f);
  // Positions are local to the centre and follow the shared height.
  const glm::vec3 p = room->surfaces[0].positions[157u * 40u + 90u];
  EXPECT_NEAR(p.y, Terrain::height(1200.0 + p.x, p.z), 1e-4);
  // Every triangle faces the sky (front faces wind counter-clockwise seen from above).
  const auto& s = open->surfaces[0];
  // This takes a sample rather than the full mesh: a step of 582 indices is 194 triangles, which
  // gives 245 checks. The step must stay a multiple of 3, or the three indices read would belong
  // to two different triangles.
  for (size_t t = 0; t < s.indices.size(); t += 6 * 97) {
    const glm::vec3 a = s.positions[s.indices[t]], b = s.positions[s.indices[t + 1]],
                    c = s.positions[s.indices[t + 2]];
    // The y of this cross product is twice the triangle's area seen from above, and its sign gives
    // the winding, so reversed indices would make it negative.
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << t;
    EXPECT_GT(s.normals[s.indices[t]].y, 0.0f) << t;
  }
}

// The low-detail pieces hold the whole terrain between them; a far or farther piece keeps every
// vertex of its edges, so that it meets a neighbour of any level without a crack. The rim of
// the domain (steep, jagged) is where the farther level matters.
TEST(ValleyGround, TerrainPiecesMeetWithoutCracks) {
  for (const int domain : {2, 0}) {
    const auto room = Valley::terrain_mesh(domain);
    const auto pieces = Valley::terrain_chunks(*room);
    ASSERT_EQ(pieces.size(), static_cast<size_t>(Valley::TERRAIN_CHUNKS * Valley::TERRAIN_CHUNKS));
    size_t near_triangles = 0, far_triangles = 0, farther_triangles = 0;
    for (const auto& piece : pieces) {
      // The totals are summed over the pieces and compared after the loop. The near total must
      // equal the source mesh exactly, so a triangle lost or put in two pieces shows up there.
      near_triangles += piece.near->triangle_count();
      far_triangles += piece.far->triangle_count();
      farther_triangles += piece.farther->triangle_count();
      const auto& n = piece.near->surfaces[0];
      const render::Aabb box = n.aabb();
      for (const auto* level : {piece.far.get(), piece.farther.get()}) {
        const auto& f = level->surfaces[0];
        // Positions are matched by exact float value, so a reduced level has to copy its edge
        // vertices from the near level; recomputing them with a tiny rounding difference would
        // fail here and could open a crack.
        std::set<std::tuple<float, float, float>> kept;
        for (const glm::vec3& p : f.positions) kept.insert({p.x, p.y, p.z});
        for (const glm::vec3& p : n.positions) {
          // Exact comparison works because the box limits are taken from these same positions. A
          // vertex on any of the four sides counts, corners included.
          if (p.x == box.min.x || p.x == box.max.x || p.z == box.min.z || p.z == box.max.z) {
            EXPECT_TRUE(kept.count({p.x, p.y, p.z})) << domain << ": " << p.x << " " << p.z;
          }
        }
        for (size_t t = 0; t < f.indices.size(); t += 3) {
          const glm::vec3 a = f.positions[f.indices[t]], b = f.positions[f.indices[t + 1]],
                          c = f.positions[f.indices[t + 2]];
          // Zero is allowed, since a vertical or collapsed triangle covers no ground seen from
          // above; only a flipped one is negative.
          ASSERT_GE(glm::cross(b - a, c - a).y, 0.0f) << "the ground never folds over itself";
        }
      }
    }
    EXPECT_EQ(near_triangles, room->triangle_count());
    // Reduction is required of the sums only, so a single piece may keep as many triangles as its
    // finer level.
    EXPECT_LT(far_triangles, near_triangles);
    EXPECT_LT(farther_triangles, far_triangles);
  }
}

TEST(ValleyGrass, RejectionRulesAndSamePatternPerDomain) {
  // The rooms have no paths, trails or veins: the very same tufts about their centres.
  const Valley::Grass g2 = Valley::grass(2), g3 = Valley::grass(3);
  ASSERT_EQ(g2.transforms.size(), g3.transforms.size());
  for (size_t i = 0; i < g2.transforms.size(); ++i) {
    // The centres lie 400 m apart in x, so the tufts must match index by index after that shift.
    // This fails if the domain index feeds the random sequence or if a rejection depends on world
    // position.
    EXPECT_NEAR(g2.transforms[i][3].x + 400.0f, g3.transforms[i][3].x, 1e-3f);
    EXPECT_NEAR(g2.transforms[i][3].z, g3.transforms[i][3].z, 1e-3f);
  }
  for (int d = 0; d < 4; ++d) {
    const Valley::Grass g = Valley::grass(d);
    ASSERT_GT(g.transforms.size(), 3000u);
    ASSERT_EQ(g.shades.size(), g.transforms.size());
    const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
    for (size_t i = 0; i < g.transforms.size(); ++i) {
      const glm::vec3 at(g.transforms[i][3]);
      const double r = std::hypot(at.x - c.x, at.z - c.z);
      // The distance is measured from the domain's own centre, which keeps the middle clear of
      // grass; the path and trail limits below use world coordinates instead.
      EXPECT_GE(r, 8.2);
      EXPECT_GE(Terrain::path_distance(at.x, at.z), 2.4);
      EXPECT_GE(Valley::trail_distance(at.x, at.z), 1.8);
      EXPECT_FALSE(Valley::on_vein_floor(at.x, at.z));
      EXPECT_NEAR(at.y, Terrain::height(at.x, at.z), 1e-3);
      EXPECT_GE(g.shades[i], 0.82f);
      // The shade range is half open: 0.82 can occur, 1.15 cannot.
      EXPECT_LT(g.shades[i], 1.15f);
    }
  }
}

TEST(ValleyMountains, PeakHeights) {
  // Peaks are lowered to 0.3 of their height around the angle -1.25 and keep that share up to 0.2
  // radians to either side. By 0.55 radians away the share is back to 1.
  EXPECT_DOUBLE_EQ(Valley::peak_height_share(-1.25), 0.3);
  EXPECT_DOUBLE_EQ(Valley::peak_height_share(-1.25 + 0.2), 0.3);
  EXPECT_DOUBLE_EQ(Valley::peak_height_share(-1.25 - 0.19), 0.3);
  EXPECT_DOUBLE_EQ(Valley::peak_height_share(-1.25 + 0.55), 1.0);
  EXPECT_DOUBLE_EQ(Valley::peak_height_share(-1.25 + 6.283185307179586), 0.3);  // wraps around
  const auto open = Valley::peaks(0);
  ASSERT_EQ(open.size(), 56u);
  const auto room = Valley::peaks(2);
  for (size_t i = 0; i < open.size(); ++i) {
    const Valley::Peak& p = open[i];
    // The 56 peaks come in rings of 22, 20 and 14, and the variant count starts again in each
    // ring. Peak 22 is therefore variant 0, and peak 45 is (45 - 42) % 5 = 3.
    EXPECT_EQ(p.variant, static_cast<int>(i < 22 ? i : i < 42 ? i - 22 : i - 42) % 5);
    const double angle = std::atan2(p.at.z, p.at.x);
    // The angle is recovered from the stored float position, so the tolerance scales with the
    // drawn height instead of being exact. Domain 0 is centred on the origin, so no centre has to
    // be subtracted.
    EXPECT_NEAR(p.height, p.drawn_height * Valley::peak_height_share(angle), 1e-4 * p.drawn_height);
    // The open domains push their rings out by 77 m; rooms keep them.
    const double d_open = std::hypot(p.at.x, p.at.z);
    const glm::vec3 rc = Domains::CENTERS[2];
    const double d_room = std::hypot(room[i].at.x - rc.x, room[i].at.z - rc.z);
    EXPECT_NEAR(d_open - d_room, 77.0, 1e-3);
    EXPECT_FLOAT_EQ(p.at.y, -3.0f);
  }
}

TEST(ValleySizes, TallPiecesAndPieceSize) {
  struct Case {
    glm::vec3 size;
    bool tall;
  };
  // The cases sit on the limits: a height of 2.5 still counts as tall and 2.49 does not, and at
  // 3.0 high a width of 2.0 passes while 2.01 fails. Depth counts like width, as the 2.1 case
  // shows.
  const Case cases[] = {{{1.0f, 2.5f, 1.0f}, true},  {{1.0f, 2.49f, 1.0f}, false},
                        {{2.0f, 3.0f, 1.0f}, true},  {{2.01f, 3.0f, 1.0f}, false},
                        {{1.0f, 3.0f, 2.1f}, false}, {{0.0f, 0.0f, 0.0f}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(Valley::is_tall(c.size), c.tall) << c.size.x << " " << c.size.y;

  render::MultiMesh mm;
  mm.mesh = Kit::box({1.0f, 2.0f, 3.0f});
  // With no instance set the size is that of the mesh alone; once instances exist their scale
  // counts, so the 1 x 2 x 3 box scaled by 2, 3 and 1 measures 2 x 6 x 3.
  EXPECT_EQ(Valley::piece_size(mm), glm::vec3(1.0f, 2.0f, 3.0f));
  mm.set_instance_count(2);
  mm.set_instance_transform(0, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 3.0f, 1.0f)));
  EXPECT_EQ(Valley::piece_size(mm), glm::vec3(2.0f, 6.0f, 3.0f));

  Node3D prop("Prop");
  auto& a = Kit::part(prop, Kit::box({1, 1, 1}), Kit::material("ffffff"));
  auto& inner = prop.make_child<Node3D>("Dentro");
  auto& b = Kit::part(inner, Kit::box({1, 1, 1}), Kit::material("ffffff"));
  // The range has to reach meshes nested under inner nodes as well, or parts of one prop would
  // vanish at different distances.
  Valley::cull(prop, 75.0f);
  EXPECT_FLOAT_EQ(a.visibility_range_end, 75.0f);
  EXPECT_FLOAT_EQ(b.visibility_range_end, 75.0f);
}

// Every build places the same instances: the digest of the rounded placements is fixed.
TEST(ValleyPlacement, DigestOfPlacedInstancesIsFixed) {
  std::string text;
  char buf[96];
  // Appends the three upper rows of each column in thousandths, so 1.234 becomes "1234,". The
  // bottom row is constant in an affine transform and is left out. Rounding to integers hides tiny
  // float differences and also turns a negative zero into plain 0.
  auto add = [&](const glm::mat4& t) {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 3; ++r) {
        std::snprintf(buf, sizeof buf, "%ld,", std::lround(static_cast<double>(t[c][r]) * 1000.0));
        text += buf;
      }
    }
  };
  // The digest depends on order as well as values: domain, then grass, bushes and peaks.
  // Reordering a generator's output changes it even when the scene looks the same, and an intended
  // change of placement needs a new digest. Grass shades are not part of the text.
  for (int d = 0; d < 4; ++d) {
    for (const glm::mat4& t : Valley::grass(d).transforms) add(t);
    for (const auto& g : Valley::bushes(d)) {
      std::snprintf(buf, sizeof buf, "b%d,%d,%d;", g.cell.x, g.cell.y, g.variant);
      text += buf;
      for (const glm::mat4& t : g.bushes) add(t);
    }
    for (const auto& p : Valley::peaks(d)) {
      std::snprintf(buf, sizeof buf, "p%d,%ld,%ld,%ld,%ld,%ld;", p.variant,
                    std::lround(p.at.x * 1000.0), std::lround(p.at.z * 1000.0),
                    std::lround(p.height * 1000.0), std::lround(p.width * 1000.0),
                    std::lround(p.turn * 1000.0));
      text += buf;
    }
  }
  EXPECT_EQ(hash::sha256_hex(text),
            "de935f4248d9ff40fd3385f8b925f81a9658c4e51bbd9e914a0d3ec4a2bb333f");
}

}  // namespace
}  // namespace zerav
