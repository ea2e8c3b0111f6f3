/*
 * Builds the four domains as one node tree and switches that tree between high and low detail. The
 * static functions work out ground, grass, bushes and peaks from fixed seeds, and `build_step`
 * turns them into views stage by stage. On the way the builders record views, and pairs of full
 * and coarse meshes, in lists that `apply_quality` later walks. The order of stages matters:
 * batching frees the pieces it merges, so it must follow whatever adds them, and fusing comes last
 * because it reads the visibility that both detail levels leave behind.
 */
#include "art/valley.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>

#include "art/domain_light.hpp"
#include "art/kit.hpp"
#include "art/nature.hpp"
#include "art/near_fade.hpp"
#include "art/props.hpp"
#include "art/refuge.hpp"
#include "art/ruins.hpp"
#include "art/scenery.hpp"
#include "art/shadow_governor.hpp"
#include "art/spin.hpp"
#include "art/static_batch.hpp"
#include "engine/core/random.hpp"
#include "engine/render/scene.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/ground_patch.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/teleports.hpp"
#include "shared/terrain.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav {
namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double LOW_BEARING = -1.25;  // the bearing where peaks stand low (the open view)

glm::vec4 mix(const glm::vec4& a, const glm::vec4& b, double t) {
  return a + (b - a) * static_cast<float>(t);
}
glm::vec4 lighten(glm::vec4 c, double f) {
  for (int i = 0; i < 3; ++i) c[i] += (1.0f - c[i]) * static_cast<float>(f);
  return c;
}
glm::vec4 darken(glm::vec4 c, double f) {
  for (int i = 0; i < 3; ++i) c[i] *= static_cast<float>(1.0 - f);
  return c;
}

// Projects the point on the segment and clamps the result to its ends. When both ends coincide the
// squared length is 0, and the check turns the result into the plain distance to `a` instead of
// dividing by zero.
double segment_distance(glm::dvec2 p, glm::dvec2 a, glm::dvec2 b) {
  const glm::dvec2 ab = b - a;
  const double len2 = glm::dot(ab, ab);
  const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return glm::length(p - (a + ab * t));
}

double flat(double x, double z, const glm::vec3& q) {
  return std::hypot(x - static_cast<double>(q.x), z - static_cast<double>(q.z));
}

int domain_at(double x, double z) {
  return Domains::index_of(glm::vec3(static_cast<float>(x), 0.0f, static_cast<float>(z)));
}

// One ring of peaks: `near` and `far` bound the distance from the domain's centre before a larger
// domain pushes it outwards, `low` and `high` bound the height before the open view lowers it, and
// `width` is later varied by a factor of 0.7 to 1.35.
struct Band {
  int count;
  double near, far, low, high, width;
  std::string_view color;
};
constexpr Band BANDS[3] = {{22, 80.0, 92.0, 18.0, 34.0, 8.0, "39435a"},
                           {20, 100.0, 125.0, 34.0, 60.0, 11.0, "33405f"},
                           {14, 145.0, 175.0, 55.0, 90.0, 17.0, "3c4f74"}};

// The ground shader of a domain: grain, bumps, its veins' offsets from the centre (9999, 9999
// for missing ones), its origin, and the refuge's soil or the stone and energy of the others.
std::shared_ptr<render::ShaderMaterial> ground_material(int domain) {
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(domain)];
  const bool veins = std::any_of(Rules::VEINS.begin(), Rules::VEINS.end(), [&](const glm::vec3& v) {
    return Domains::index_of(v) == domain;
  });
  std::string defines = veins ? "GROUND_VEINS" : "";
  if (domain != 0) defines += " GROUND_STONE";
  auto m = std::make_shared<render::ShaderMaterial>(Nature::shader_variant("ground", defines));
  m->set_shader_parameter("grain", Nature::grain_and_bumps());
  std::array<glm::vec2, 3> offsets = {glm::vec2(9999.0f), glm::vec2(9999.0f), glm::vec2(9999.0f)};
  size_t n = 0;
  // Offsets are relative to the domain's centre and fill the three shader slots in the order of
  // the vein list. The check on `n` leaves out a fourth vein of the same domain instead of writing
  // past the array.
  for (const glm::vec3& v : Rules::VEINS) {
    if (Domains::index_of(v) == domain && n < offsets.size()) {
      offsets[n++] = glm::vec2(v.x - c.x, v.z - c.z);
    }
  }
  m->set_shader_parameter("vein_a", offsets[0]);
  m->set_shader_parameter("vein_b", offsets[1]);
  m->set_shader_parameter("vein_c", offsets[2]);
  m->set_shader_parameter("origin", glm::vec2(c.x, c.z));
  // Drawn after the other opaque pieces: whatever stands on the ground hides it, and the
  // ground's pixels under it are then never shaded (the costliest pixels on a software
  // renderer).
  m->state.render_priority = Valley::GROUND_PRIORITY;
  if (domain == 0) {
    m->set_shader_parameter("soil_curve", static_cast<float>(Valley::REFUGE_SOIL_CURVE));
  } else {
    m->set_shader_parameter("stone_color", Nature::linear(glm::vec3(Kit::color("6f6478"))));
    m->set_shader_parameter("energy_color", Nature::linear(glm::vec3(Kit::color("e0559a"))));
  }
  return m;
}

// The rock of a band of peaks, one for every domain so that batching merges them. Drawn after
// the ground: the terrain's rim hides the peaks' feet, whose pixels are then never shaded.
std::shared_ptr<render::ShaderMaterial> peak_material(int band) {
  static auto* held = new std::array<std::shared_ptr<render::ShaderMaterial>, 3>;  // as the caches
  auto& m = (*held)[static_cast<size_t>(std::clamp(band, 0, 2))];
  if (!m) {
    // Duplicated so that the priority is set on a copy and not on the material that
    // `rock_material` handed out.
    m = Nature::rock_material(glm::vec3(Kit::color(Valley::band_color(band))), 0.95, 0.09, 0.66)
            ->duplicate();
    m->state.render_priority = Valley::PEAK_PRIORITY;
  }
  return m;
}

// Some triangle of a piece of ground winds clockwise seen from above: the ground folds over
// itself there (a height field never does).
bool turned_over(const render::Surface& s) {
  // The upward part of the cross product is positive for a triangle that runs counter-clockwise
  // seen from above: (0,0,0), (0,0,1), (1,0,0) gives +1. A triangle standing upright gives 0 and
  // does not count as turned over.
  for (size_t t = 0; t + 2 < s.indices.size(); t += 3) {
    const glm::vec3 a = s.positions[s.indices[t]], b = s.positions[s.indices[t + 1]],
                    c = s.positions[s.indices[t + 2]];
    if (glm::cross(b - a, c - a).y < 0.0f) return true;
  }
  return false;
}

}  // namespace

// Trails are straight lines from the domain's centre to its spots, and spots of other domains are
// left out. The result is infinity for a domain that has no spots.
double Valley::trail_distance(double x, double z) {
  const int d = domain_at(x, z);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  double best = std::numeric_limits<double>::infinity();
  for (const auto& spot : WorldMap::SPOT_PLACES) {
    if (Domains::index_of(spot.point) != d) continue;
    best = std::min(best, segment_distance({x, z}, {c.x, c.z}, {spot.point.x, spot.point.z}));
  }
  return best;
}

bool Valley::on_vein_floor(double x, double z) {
  for (const glm::vec3& v : Rules::VEINS) {
    if (flat(x, z, v) < VEIN_FLOOR) return true;
  }
  return false;
}

// Paints in layers, later ones over earlier ones: grass, path, trails, vein floors, plaza, rock.
// Each layer's share comes from a distance. At 2.2 m from a path, midway between 1.4 and 3, the
// path colour covers half of the grass. Changing the order changes which layer wins where two of
// them meet.
glm::vec4 Valley::ground_color(double x, double z, double slope) {
  using Terrain::smoothstep;
  const int d = domain_at(x, z);
  const bool ruins = d == 1;
  glm::vec4 c = mix(Kit::color(ruins ? RUIN_GRASS : GRASS),
                    Kit::color(ruins ? RUIN_GRASS_DRY : GRASS_DRY), GroundPatch::dryness(x, z));
  const glm::vec4 path = Kit::color(PATH);
  c = mix(c, path, 1.0 - smoothstep(1.4, 3.0, Terrain::path_distance(x, z)));
  c = mix(c, lighten(path, 0.3), 1.0 - smoothstep(1.8, 3.6, trail_distance(x, z)));
  const glm::vec4 vein_floor = darken(path, 0.25);
  for (const glm::vec3& v : Rules::VEINS) {
    c = mix(c, vein_floor, 1.0 - smoothstep(3.0, 7.0, flat(x, z, v)));
  }
  const glm::vec3 centre = Domains::CENTERS[static_cast<size_t>(d)];
  c = mix(c, Kit::color(PLAZA), 1.0 - smoothstep(7.5, 8.5, flat(x, z, centre)));
  // Slope is the rise over one metre, as `terrain_mesh` measures it. Rock begins at 0.45, covers
  // fully from 0.9, and goes on last so that steep ground shows rock even along a path.
  c = mix(c, Kit::color(ROCK), smoothstep(0.45, 0.9, slope));
  return c;
}

std::shared_ptr<render::Mesh> Valley::terrain_mesh(int domain) {
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  const double half = Rules::half_of(domain);
  const double step = half > 60.0 ? 2.0 : 1.0;
  // Rounded down to a whole number of steps, so the grid has a vertex on the centre and the same
  // number on either side. If half plus margin were 95 with a step of 2, the extent would be 94
  // and the side 95 vertices.
  const double extent = std::floor((half + EXTENT_MARGIN) / step) * step;
  const int side = static_cast<int>(std::lround(2.0 * extent / step)) + 1;

  render::Surface s;
  s.positions.reserve(static_cast<size_t>(side) * static_cast<size_t>(side));
  s.colors.reserve(s.positions.capacity());
  for (int iz = 0; iz < side; ++iz) {
    for (int ix = 0; ix < side; ++ix) {
      const double x = c.x + ix * step - extent;
      const double z = c.z + iz * step - extent;
      const double h = Terrain::height(x, z);
      // Measured over one metre whatever the grid step is, so a coarser grid does not shift where
      // rock appears. The heights come from the terrain function and not from neighbouring
      // vertices, so the border needs no special case.
      const double slope =
          std::hypot(Terrain::height(x + 1.0, z) - h, Terrain::height(x, z + 1.0) - h);
      // Sideways positions are stored relative to the domain's centre; `build_domain` moves the
      // view there.
      s.positions.emplace_back(static_cast<float>(x - c.x), static_cast<float>(h),
                               static_cast<float>(z - c.z));
      // Linear, as the ground shader takes it: made so here once rather than per vertex
      // drawn (the vertex stage runs on the one thread that submits every triangle).
      const glm::vec4 srgb = ground_color(x, z, slope);
      s.colors.emplace_back(Nature::linear(glm::vec3(srgb)), srgb.a);
    }
  }
  const auto u = static_cast<uint32_t>(side);
  s.indices.reserve(static_cast<size_t>(side - 1) * static_cast<size_t>(side - 1) * 6);
  for (uint32_t iz = 0; iz + 1 < u; ++iz) {
    for (uint32_t ix = 0; ix + 1 < u; ++ix) {
      const uint32_t i = iz * u + ix;
      // Counter-clockwise seen from above: the engine's front faces.
      s.indices.insert(s.indices.end(), {i, i + u, i + 1, i + 1, i + u, i + u + 1});
    }
  }
  s.generate_normals(true);
  return render::mesh_of(std::move(s));
}

// Cuts the square grid of `terrain_mesh` into TERRAIN_CHUNKS by TERRAIN_CHUNKS pieces, each with a
// near, a far and a farther mesh. It reads surface 0 and relies on its vertices lying row by row,
// with colours and normals of the same length.
std::vector<Valley::TerrainChunk> Valley::terrain_chunks(const render::Mesh& terrain) {
  const render::Surface& full = terrain.surfaces.at(0);
  // The grid is square, so its side is the root of the vertex count: 9025 vertices give 95.
  const auto side =
      static_cast<int>(std::lround(std::sqrt(static_cast<double>(full.positions.size()))));
  const int cells = side - 1;
  std::vector<TerrainChunk> out;
  for (int cz = 0; cz < TERRAIN_CHUNKS; ++cz) {
    for (int cx = 0; cx < TERRAIN_CHUNKS; ++cx) {
      // Neighbouring pieces share their border vertices, since one's `x1` is the next one's `x0`.
      // The integer division spreads a remainder: 94 cells over four pieces would give 23, 24, 23
      // and 24.
      const int x0 = cells * cx / TERRAIN_CHUNKS, x1 = cells * (cx + 1) / TERRAIN_CHUNKS;
      const int z0 = cells * cz / TERRAIN_CHUNKS, z1 = cells * (cz + 1) / TERRAIN_CHUNKS;
      const int w = x1 - x0 + 1;
      render::Surface s;
      for (int iz = z0; iz <= z1; ++iz) {
        for (int ix = x0; ix <= x1; ++ix) {
          const auto i = static_cast<size_t>(iz * side + ix);
          s.positions.push_back(full.positions[i]);
          s.colors.push_back(full.colors[i]);
          s.normals.push_back(full.normals[i]);  // the whole terrain's, so the seams do not show
        }
      }
      const auto u = static_cast<uint32_t>(w);
      for (uint32_t iz = 0; iz + 1 < static_cast<uint32_t>(z1 - z0 + 1); ++iz) {
        for (uint32_t ix = 0; ix + 1 < u; ++ix) {
          const uint32_t i = iz * u + ix;
          s.indices.insert(s.indices.end(), {i, i + u, i + 1, i + 1, i + u, i + u + 1});
        }
      }
      TerrainChunk c;
      // Passed without a move, because `coarser` still reads `s` below.
      c.near = render::mesh_of(s);
      // The simplifier may fold a triangle over on a steep slope; a finer try then, and the
      // level before when that does not do.
      auto coarser = [&](float ratio, float first, const std::shared_ptr<render::Mesh>& before) {
        for (const float error : {first, first * 0.5f, first * 0.25f}) {
          render::Surface far = render::simplified(s, ratio, error, true);
          if (!turned_over(far)) return render::mesh_of(std::move(far));
        }
        return before;
      };
      c.far = coarser(0.25f, FAR_CHUNK_ERROR, c.near);
      c.farther = coarser(0.1f, FARTHER_CHUNK_ERROR, c.far);
      // After a fallback two or three levels are the same mesh. The checks keep such a mesh from
      // being split twice. Splitting waits until here so that the simplifier works on the unsplit
      // surface.
      for (const auto* level : {&c.near, &c.far, &c.farther}) {
        if (level != &c.near && *level == c.near) continue;
        if (level == &c.farther && c.farther == c.far) continue;
        for (render::Surface& part : (*level)->surfaces) part.split_into_parts(Nature::PART_CELL);
      }
      out.push_back(std::move(c));
    }
  }
  return out;
}

Valley::Grass Valley::grass(int domain) {
  const glm::vec3 o = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  // The fixed seed gives a domain the same grass on each build, as long as the number and order of
  // draws stay as they are. A rejected candidate draws no turn or scale, so changing a filter
  // below also moves the tufts that come after.
  Pcg32 rng(11);
  Grass g;
  for (int k = 0; k < GRASS_CANDIDATES; ++k) {
    const double a = TAU * rng.unit();
    // The root spreads candidates evenly over the disc's area. A draw of 0.25 gives 23 m, half the
    // radius, which encloses a quarter of the area; without the root the tufts would crowd the
    // centre.
    const double r = 46.0 * std::sqrt(rng.unit());
    const double x = o.x + std::cos(a) * r;
    const double z = o.z + std::sin(a) * r;
    if (r < 8.2) continue;
    // The draw happens only for candidates in this ring, of which about 30 in 100 stay.
    if (r < 9.0 && rng.unit() > 0.3) continue;  // a ragged edge about the plaza
    if (Terrain::path_distance(x, z) < 2.4 || trail_distance(x, z) < 1.8 || on_vein_floor(x, z)) {
      continue;
    }
    const double turn = TAU * rng.unit();
    const double scale = rng.range(0.7, 1.35);
    glm::mat4 t = glm::translate(glm::mat4(1.0f), Terrain::on_ground(x, z));
    t = glm::rotate(t, static_cast<float>(turn), glm::vec3(0.0f, 1.0f, 0.0f));
    g.transforms.push_back(glm::scale(t, glm::vec3(static_cast<float>(scale))));
  }
  g.shades.reserve(g.transforms.size());
  // One shade for each transform, index for index. They are drawn after the last transform, so the
  // shade range has no influence on where the tufts stand.
  for (size_t i = 0; i < g.transforms.size(); ++i) {
    g.shades.push_back(static_cast<float>(rng.range(0.82, 1.15)));
  }
  return g;
}

// Scatters bushes and gathers them by map cell and variant, because `build_domain` makes one view
// for each group. A group is created by its first bush, so none is empty, and the groups keep the
// order in which they were first met.
std::vector<Valley::BushGroup> Valley::bushes(int domain) {
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  Pcg32 rng(37);
  std::vector<BushGroup> groups;
  std::map<std::pair<std::pair<int, int>, int>, size_t> index;
  for (int k = 0; k < BUSH_ATTEMPTS; ++k) {
    const double a = TAU * rng.unit();
    const double dist = rng.range(10.0, 44.0);
    const double x = c.x + std::cos(a) * dist;
    const double z = c.z + std::sin(a) * dist;
    if (Terrain::path_distance(x, z) < 3.2 || on_vein_floor(x, z)) continue;
    const double size = rng.range(0.45, 1.0);
    // The centre is raised by 0.3 of the size, half of the 0.6 by which the bush is squashed in
    // height.
    const glm::vec3 foot = Terrain::on_ground(x, z) + glm::vec3(0.0f, 0.3f * float(size), 0.0f);
    const glm::mat4 t = glm::scale(glm::translate(glm::mat4(1.0f), foot),
                                   glm::vec3(float(size), 0.6f * float(size), float(size)));
    // Rounds down and not towards zero: x = -1 belongs to cell -1. Truncation would put both sides
    // of zero into cell 0 and make it twice as wide.
    const glm::ivec2 cell(static_cast<int>(std::floor(x / BUSH_CELL)),
                          static_cast<int>(std::floor(z / BUSH_CELL)));
    const int variant = k % 3;
    // The current group count is offered as the index of a new group. When the key is known
    // already, nothing is inserted and `it` leads to the existing index.
    auto [it, added] = index.try_emplace({{cell.x, cell.y}, variant}, groups.size());
    if (added) groups.push_back({cell, variant, {}});
    groups[it->second].bushes.push_back(t);
  }
  return groups;
}

std::string_view Valley::bush_tint(int variant) {
  constexpr std::string_view TINTS[3] = {"2f5236", "3f5f2f", "27473c"};
  // The double remainder brings negative variants into range as well: -1 gives 2.
  return TINTS[static_cast<size_t>(((variant % 3) + 3) % 3)];
}

double Valley::peak_height_share(double angle) {
  double diff = std::remainder(angle - LOW_BEARING, TAU);
  return 0.3 + 0.7 * Terrain::smoothstep(0.2, 0.55, std::abs(diff));
}

std::vector<Valley::Peak> Valley::peaks(int domain) {
  const int d = std::clamp(domain, 0, 3);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  // The distances in BANDS are meant for a domain of half size MAP_HALF; a larger domain pushes
  // its peaks outwards by the difference.
  const double grow = Rules::half_of(d) - Rules::MAP_HALF;
  Pcg32 rng(5);
  std::vector<Peak> out;
  for (int band = 0; band < 3; ++band) {
    const Band& b = BANDS[band];
    for (int i = 0; i < b.count; ++i) {
      Peak p;
      p.band = band;
      p.variant = i % 5;
      // Even spacing with a little disorder. The tightest band has 22 peaks, 0.286 rad apart, and
      // two neighbours can close in by at most 0.24 rad, so they keep their order around the ring.
      const double angle = TAU * i / b.count + rng.range(-0.12, 0.12);
      double dist = rng.range(b.near, b.far);
      // Kept as drawn, before the open view lowers it, so both values are at hand in the result.
      p.drawn_height = rng.range(b.low, b.high);
      p.height = p.drawn_height * peak_height_share(angle);
      p.width = b.width * rng.range(0.7, 1.35);
      dist += grow;
      p.at = c + glm::vec3(static_cast<float>(std::cos(angle) * dist), -3.0f,
                           static_cast<float>(std::sin(angle) * dist));
      p.turn = TAU * rng.unit();
      out.push_back(p);
    }
  }
  return out;
}

std::string_view Valley::band_color(int band) {
  return BANDS[std::clamp(band, 0, 2)].color;
}

bool Valley::is_tall(const glm::vec3& size) {
  const double h = size.y;
  return h >= TALL_HEIGHT && h >= TALL_RATIO * std::max(size.x, size.z);
}

// Takes the first instance as the sample for the whole set and scales the mesh's box by the
// lengths of that instance's axes. Rotation has no effect on the result: a box 3 high under an
// axis of length 2 counts as 6 high even when it lies on its side. Without a mesh the size is
// zero.
glm::vec3 Valley::piece_size(const render::MultiMesh& mm) {
  const glm::vec3 box = mm.mesh ? mm.mesh->aabb().size() : glm::vec3(0.0f);
  if (mm.instance_count() == 0) return box;
  const glm::mat4& t = mm.instance_transform(0);
  return box * glm::vec3(glm::length(glm::vec3(t[0])), glm::length(glm::vec3(t[1])),
                         glm::length(glm::vec3(t[2])));
}

// Overwrites the end distance on the node and its whole subtree, including one that was set
// earlier.
void Valley::cull(Node& node, float distance) {
  if (auto* v = node.as<render::VisualInstance3D>()) v->visibility_range_end = distance;
  for (Node& c : node.children()) cull(c, distance);
}

// ---- The ring mesh and the travel stone ----------------------------------------------------

std::shared_ptr<render::Mesh> Valley::ring_mesh(const glm::vec3& centre, double radius) {
  constexpr int STEPS = 128;
  render::Surface s;
  // One step more than the circle needs: the last pair of vertices lies on the first but carries u
  // = 1, so the texture coordinate does not run back from nearly 1 to 0 in the closing segment.
  for (int i = 0; i <= STEPS; ++i) {
    const double a = TAU * i / STEPS;
    for (const double r : {radius - 1.1, radius}) {
      const double x = centre.x + std::cos(a) * r, z = centre.z + std::sin(a) * r;
      // Each vertex follows the ground at its own place, lifted by 7 cm to lie above the terrain.
      s.positions.push_back(Terrain::on_ground(x, z) + glm::vec3(0.0f, 0.07f, 0.0f));
      s.normals.emplace_back(0.0f, 1.0f, 0.0f);
      s.uvs.emplace_back(static_cast<float>(i) / STEPS, r < radius ? 0.0f : 1.0f);
    }
  }
  for (uint32_t i = 0; i < STEPS; ++i) {
    const uint32_t in0 = 2 * i, out0 = 2 * i + 1, in1 = 2 * i + 2, out1 = 2 * i + 3;
    // Inner and outer vertices alternate, so step `i` starts at index 2 * i. This order winds
    // counter-clockwise seen from above, like the terrain.
    s.indices.insert(s.indices.end(), {in0, in1, out0, in1, out1, out0});
  }
  return render::mesh_of(std::move(s));
}

std::unique_ptr<Node3D> Valley::travel_stone(const glm::vec3& at) {
  auto root = std::make_unique<Node3D>("Piedra de viaje");
  root->set_position(Terrain::on_ground(at.x, at.z));
  // The discs share one position, so the narrower ones show above the wider ones only because they
  // are taller: 0.16, 0.2 and 0.24.
  const auto disc = [&](double radius_top, double radius_bottom, double tall,
                        std::shared_ptr<render::Material> mat) {
    Kit::part(*root, Kit::cylinder(radius_top, radius_bottom, tall, 24), std::move(mat),
              {0.0f, 0.04f, 0.0f});
  };
  disc(1.5, 1.7, 0.16, Kit::material("5d6863", 0.0, 0.0, true));
  disc(1.15, 1.15, 0.2, Kit::material(TRAVEL_TONE, TRAVEL_RING_GLOW));
  disc(0.98, 0.98, 0.24, Kit::material("3f4a46", 0.0, 0.0, true));
  auto& spin = root->make_child<Spin>("Giro");
  spin.set_position({0.0f, 3.1f, 0.0f});
  // A quarter turn points the spinner's own z axis straight up. The holder below turns back by the
  // same angle, so the crystal still stands upright.
  spin.set_rotation({-static_cast<float>(TAU / 4.0), 0.0f, 0.0f});
  auto& holder = spin.make_child<Node3D>("Cristal");
  holder.set_rotation({static_cast<float>(TAU / 4.0), 0.0f, 0.0f});
  const auto crystal = Kit::material(TRAVEL_CRYSTAL_TONE, TRAVEL_CRYSTAL_GLOW);
  Kit::part(holder, Kit::cylinder(0.0, 0.32, 0.6, 6), crystal, {0.0f, 0.3f, 0.0f});
  Kit::part(holder, Kit::cylinder(0.32, 0.0, 0.6, 6), crystal, {0.0f, -0.3f, 0.0f});
  return root;
}

// ---- The node -------------------------------------------------------------------------------

Valley::Valley() : Node3D("Valle") {
  set_behaviour(true);
}

Valley::~Valley() = default;

void Valley::enter_tree() {
  add_to_group(Graphics::PROFILE_GROUP);
}

// With `build_later` set nothing is built here, and the caller has to run `build_step` until it
// returns true.
void Valley::ready() {
  if (!build_later) build();
}

void Valley::build() {
  while (!build_step()) {
  }
}

// Does one stage per call, so a caller can spread the build over several frames. Stages 0 to 3 are
// the domains and stage 9 is the last, so the tenth call is the first to return true; later calls
// do nothing.
bool Valley::build_step() {
  if (built_) return true;
  // The effect warm-up belongs to the effect runtime, which is not in this tree yet.
  const int step = build_steps_++;
  if (step == 0) governor_ = &make_child<ShadowGovernor>();
  if (step < 4) {
    build_domain(step);
  } else if (step == 4) {
    build_light();
  } else if (step == 5) {
    // The refuge's landmarks (and, at high detail, the lantern lights) before the layout props.
    Scenery::build(*this, high_quality);
    refuge_views_ = Refuge::build(*this);
  } else if (step == 6) {
    build_props();
  } else if (step == 7) {
    build_rings();
    build_portals();
    build_stones();
    build_veins();
  } else if (step == 8) {
    batch();
  } else {
    fuse();
    // `fuse` leaves the views as low detail wants them; this sets them to the level that
    // `high_quality` now asks for.
    apply_quality();
    built_ = true;
    // `built_` has to be true by now, or `set_profile` would only store the profile again.
    if (pending_profile_) set_profile(*std::exchange(pending_profile_, std::nullopt));
  }
  return built_;
}

void Valley::build_domain(int domain) {
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(domain)];
  auto& ground = make_child<render::MeshInstance3D>("Terreno", terrain_mesh(domain));
  const auto ground_mat = ground_material(domain);
  ground.material_override = ground_mat;
  ground.set_position(c);
  // The ground only receives shadows: on the software renderer a shadow pass over the whole
  // terrain costs more than the rest of the frame, and the relief is gentle.
  ground.cast_shadow = false;
  // Another domain's ground lies 400 m away behind its mountains: never drawn from here.
  ground.visibility_range_end = static_cast<float>(OTHER_DOMAIN_RANGE);
  // At low detail the pieces draw instead: those out of view are left out, far ones coarser,
  // band by band from the nearest.
  std::vector<std::shared_ptr<render::Material>> bands;
  for (size_t b = 0; b + 1 < GROUND_BANDS.size(); ++b) {
    auto m = ground_mat->duplicate();
    m->state.render_priority = GROUND_PRIORITY + static_cast<int>(b);
    bands.push_back(std::move(m));
    // Maps the copy made for a band to the one of the first band. `fuse_material` looks it up
    // here, so that the pieces of all bands can be drawn together.
    ground_bands_[bands.back().get()] = bands.front();
  }
  for (const TerrainChunk& piece : terrain_chunks(*ground.mesh)) {
    // Each piece gets one view per distance band. One band ends where the next begins, so a piece
    // changes its mesh with distance without a gap. The band's start picks the mesh, so a band
    // that starts short of FAR_CHUNK is drawn with the full one.
    for (size_t b = 0; b + 1 < GROUND_BANDS.size(); ++b) {
      const auto& mesh = GROUND_BANDS[b] >= FARTHER_CHUNK ? piece.farther
                         : GROUND_BANDS[b] >= FAR_CHUNK   ? piece.far
                                                          : piece.near;
      auto& view = ground.make_child<render::MeshInstance3D>(std::string(TERRAIN_CHUNK), mesh);
      view.material_override = bands[b];
      view.cast_shadow = false;
      view.visibility_range_begin = static_cast<float>(GROUND_BANDS[b]);
      view.visibility_range_end = static_cast<float>(GROUND_BANDS[b + 1]);
      terrain_chunks_.push_back(&view);
    }
  }
  terrain_views_.push_back(&ground);
  // The coarse side is null on purpose: at low detail the ground view holds no mesh, and its child
  // pieces draw the terrain.
  coarse_meshes_.push_back({&ground.mesh, ground.mesh, nullptr});

  const Grass g = grass(domain);
  auto mm = std::make_shared<render::MultiMesh>();
  mm->mesh = Nature::tuft();
  mm->use_colors = true;
  std::vector<glm::vec4> shades;
  shades.reserve(g.shades.size());
  for (float s : g.shades) shades.emplace_back(s, s, s, 1.0f);
  mm->set_instances(g.transforms, std::move(shades), {});
  auto& grass_view = make_child<render::MultiMeshInstance3D>("Pasto");
  grass_view.multimesh = std::move(mm);
  grass_view.material_override = Nature::grass_material();
  grass_view.cast_shadow = false;
  grass_view.visibility_range_end = static_cast<float>(OTHER_DOMAIN_RANGE);
  grass_views_.push_back(&grass_view);
  // The slot is the mesh pointer inside the multimesh, which `apply_quality` overwrites. The view
  // has to keep this multimesh, or the swap would no longer reach what is drawn.
  coarse_meshes_.push_back({&grass_view.multimesh->mesh, Nature::tuft(), Nature::coarse_tuft()});

  for (const BushGroup& b : bushes(domain)) {
    const auto crown = Nature::crown(b.variant, 36, 0.55);
    glm::vec3 mean(0.0f);
    // The view stands at the mean of its bushes and the instances are stored relative to it, so
    // their world places stay the same. Bushes at x = 10 and x = 14 give a view at 12 with
    // instances about -2 and 2.
    for (const glm::mat4& t : b.bushes) mean += glm::vec3(t[3]);
    mean /= static_cast<float>(b.bushes.size());
    std::vector<glm::mat4> ts;
    std::vector<glm::vec4> cs;
    for (const glm::mat4& t : b.bushes) {
      for (size_t i = 0; i < crown->instance_count(); ++i) {
        // Each bush is a whole crown: the bush's transform is applied to every instance of the
        // crown, so one view holds bushes times crown instances.
        glm::mat4 m = t * crown->instance_transform(i);
        m[3] -= glm::vec4(mean, 0.0f);
        ts.push_back(m);
        cs.push_back(crown->use_colors ? crown->instance_color(i) : glm::vec4(1.0f));
      }
    }
    auto bm = std::make_shared<render::MultiMesh>();
    bm->mesh = crown->mesh;
    bm->use_colors = true;
    bm->set_instances(std::move(ts), std::move(cs), {});
    auto& view = make_child<render::MultiMeshInstance3D>("Arbustos");
    view.multimesh = std::move(bm);
    view.material_override = Nature::foliage_material(glm::vec3(Kit::color(bush_tint(b.variant))),
                                                      glm::vec3(Kit::color("7c9a4c")));
    view.visibility_range_end = 55.0f;
    view.set_position(mean);
    bush_views_.push_back(&view);
    // Here the slot is the view's multimesh itself, because the thinned cards are baked into a set
    // of their own.
    sparse_cards_.push_back({&view.multimesh, view.multimesh,
                             Nature::baked_cards(*Nature::sparse_cards(*view.multimesh))});
  }

  for (const Peak& p : peaks(domain)) {
    auto& view = make_child<render::MeshInstance3D>("Pico", Nature::peak(p.variant));
    view.material_override = peak_material(p.band);
    view.cast_shadow = false;
    view.set_position(p.at);
    view.set_rotation({0.0f, static_cast<float>(p.turn), 0.0f});
    view.set_scale(
        {static_cast<float>(p.width), static_cast<float>(p.height), static_cast<float>(p.width)});
    peak_views_.push_back(&view);
  }
}

void Valley::build_light() {
  sky_ = DomainLight::sky_material();
  env_ = &make_child<render::WorldEnvironment>("Entorno");
  env_->environment = DomainLight::environment(sky_);
  sun_ = &make_child<render::DirectionalLight3D>("Sol");
  DomainLight::setup_sun(*sun_);
  fill_ = &make_child<render::DirectionalLight3D>("Relleno");
  DomainLight::setup_fill(*fill_);
  // Before `env_` exists `set_domain` only stores its index and `apply_quality` returns at once,
  // so a domain or detail level chosen earlier takes effect here.
  set_domain(domain_);
  apply_quality();
}

void Valley::build_props() {
  int variant = 0;
  for (const Layout::Prop& entry : Layout::props()) {
    // The variant is the entry's place in the layout, counted over all kinds. An entry inserted in
    // the middle therefore shifts the variant of those after it.
    std::unique_ptr<Node3D> prop = Props::build(entry.kind, variant++);
    prop->set_position(entry.position);
    prop->set_rotation({0.0f, static_cast<float>(entry.yaw), 0.0f});
    prop->set_scale(glm::vec3(static_cast<float>(entry.size)));
    Node3D& placed = add_child(std::move(prop));
    props_.push_back(&placed);
    const glm::vec3 c = Domains::center_of(entry.position);
    // Props far from their domain's centre get one fixed draw distance for both detail levels. The
    // others are recorded, and `apply_quality` sets their distance whenever the level changes.
    if (std::hypot(entry.position.x - c.x, entry.position.z - c.z) > FAR_PROP) {
      cull(placed, static_cast<float>(FAR_PROP_RANGE));
    } else {
      near_props_.push_back(&placed);
    }
  }
}

void Valley::build_rings() {
  const auto ring = [this](const glm::vec3& centre, double radius, glm::vec4 tint) {
    auto mat = std::make_shared<render::ShaderMaterial>(
        render::Shader::load("assets/shaders/art/ring.glsl"));
    mat->set_shader_parameter("tint", tint);
    // Four segments per metre of radius, so the arc for one, 2 * pi * r / (4 * r), is about 1.57 m
    // whatever the radius.
    mat->set_shader_parameter("segments", static_cast<float>(4.0 * radius));
    auto& view = make_child<render::MeshInstance3D>("Anillo", ring_mesh(centre, radius), mat);
    view.cast_shadow = false;
  };
  for (size_t d = 0; d < Domains::PORTALS.size(); ++d) {
    ring(Domains::CENTERS[d], Rules::SAFE_RADIUS, {0.36f, 0.92f, 0.7f, 0.5f});
  }
  ring(Events::BOSS_SPOT, Rules::CONTESTED_RADIUS, {1.0f, 0.36f, 0.2f, 0.55f});
  for (const glm::vec3& v : Rules::VEINS) {
    ring(v, Rules::CONTESTED_RADIUS, {1.0f, 0.36f, 0.2f, 0.55f});
  }
}

void Valley::build_portals() {
  for (const Domains::Portal& p : Domains::PORTALS) Ruins::portal(*this, p);
  Ruins::ponds(*this);
}

void Valley::build_stones() {
  for (const Value& v : Teleports::nodes()) {
    const Dict& n = v.dict();
    const std::string kind = n.get_text("kind");
    if (kind != "stone" && kind != "waypoint") continue;
    add_child(travel_stone(glm::vec3(n.get_vec3("at"))));
  }
}

void Valley::build_veins() {
  for (const glm::vec3& v : Rules::VEINS) {
    auto& vein = make_child<CrystalVein>();
    vein.set_position(v);
    veins.push_back(&vein);
  }
}

void Valley::batch() {
  // These views are held by pointer in lists that `apply_quality` walks. Merging would free them
  // and leave the lists pointing at nothing, so they are kept away from it.
  std::set<const Node*> kept_out;
  for (auto* v : grass_views_) kept_out.insert(v);
  for (auto* v : bush_views_) kept_out.insert(v);
  for (auto* v : terrain_views_) kept_out.insert(v);
  for (auto* v : refuge_views_) kept_out.insert(v);
  std::set<const Node*> near(near_props_.begin(), near_props_.end());
  std::set<const Node*> peaks_set(peak_views_.begin(), peak_views_.end());
  std::vector<Node*> rest;
  for (Node& c : children()) {
    if (auto* lamp = c.as<render::OmniLight3D>()) {
      lamps_.push_back(lamp);
      continue;
    }
    if (kept_out.count(&c) || near.count(&c) || peaks_set.count(&c)) continue;
    // What remains, the far props among it, is merged with the default cell size. Near props and
    // peaks go through calls of their own, because their cells and draw distances differ.
    rest.push_back(&c);
  }
  near_clusters_ = StaticBatch::merge(*this, {near_props_.begin(), near_props_.end()}, PROP_CELL);
  std::vector<render::MultiMeshInstance3D*> clusters = near_clusters_;
  for (auto* c : StaticBatch::merge(*this, rest)) clusters.push_back(c);
  // One faded copy per source material, so clusters that shared a material before still share one
  // afterwards.
  std::map<const render::Material*, std::shared_ptr<render::StandardMaterial>> fades;
  for (render::MultiMeshInstance3D* c : clusters) {
    const bool small = c->metas().get_float("piece") < SMALL_PIECE;
    if (!small && c->multimesh && is_tall(piece_size(*c->multimesh))) {
      const auto* std_mat =
          dynamic_cast<const render::StandardMaterial*>(c->material_override.get());
      if (std_mat && !std_mat->distance_fade && !NearFade::fades_whole(std_mat)) {
        auto& faded = fades[std_mat];
        if (!faded) faded = NearFade::faded(*std_mat);
        c->material_override = faded;
      }
    }
    // These clusters cast shadows at high detail only. Those that cast none to begin with are left
    // out, since `apply_quality` would otherwise switch their shadows on.
    if (((c->multimesh && c->multimesh->use_colors) || small) && c->cast_shadow) {
      leaf_clusters_.push_back(c);
    }
    coarsen(*c);
  }
  // Peaks: the ones left single, then the clusters.
  std::vector<WeakRef<Node>> handles;
  // Merging frees the peaks it takes and leaves the others. The weak handles tell afterwards which
  // ones are left, which the raw pointers in `peak_views_` could not.
  for (auto* p : peak_views_) handles.push_back(p->handle());
  std::vector<Node*> peak_roots(peak_views_.begin(), peak_views_.end());
  const auto peak_clusters = StaticBatch::merge(*this, peak_roots, PEAK_CELL);
  peak_views_.clear();
  for (const auto& h : handles) {
    if (Node* n = h.get()) peak_views_.push_back(n->as<render::VisualInstance3D>());
  }
  for (auto* c : peak_clusters) peak_views_.push_back(c);
  for (auto* p : peak_views_) coarsen(*p);
  // Near props' pieces that batching left single (boulders among them).
  const std::function<void(Node&)> single = [&](Node& n) {
    if (auto* v = n.as<render::VisualInstance3D>()) coarsen(*v);
    for (Node& c : n.children()) single(c);
  };
  for (Node3D* p : near_props_) single(*p);
  // Comes after the `coarsen` calls because it bakes the coarse copies they left in
  // `coarse_copies_`. That map is keyed by mesh address and is of use during this stage only, so
  // it is emptied next.
  merge_rocks(clusters);
  coarse_copies_.clear();
  // Props whose every piece went into clusters are empty now: freed, so that building each
  // frame does not walk over hundreds of them.
  auto emptied = [](const Node3D* p) { return p->child_count() == 0 && !p->has_behaviour(); };
  // Has to run before the loop below frees the emptied props: the test reads the nodes, and
  // `apply_quality` goes on walking `near_props_`.
  std::erase_if(near_props_, emptied);
  for (Node3D* p : props_) {
    // `remove_child` hands over ownership, and the node is freed when `freed` goes out of scope.
    if (emptied(p)) std::unique_ptr<Node> freed = remove_child(*p);
  }
  props_.clear();
}

// Bakes neighbouring clusters of one material into a single view for low detail. The clusters stay
// in place, and `apply_quality` shows either them or the merged view. Clusters join only when the
// whole key agrees, so members share shadow setting, draw distances and layers, and the first
// member can stand for the group.
void Valley::merge_rocks(const std::vector<render::MultiMeshInstance3D*>& clusters) {
  const std::set<const render::MultiMeshInstance3D*> near(near_clusters_.begin(),
                                                          near_clusters_.end());
  const std::set<const render::MultiMeshInstance3D*> leaves(leaf_clusters_.begin(),
                                                            leaf_clusters_.end());
  // Material, of near props, small (leaf cluster), shadow, range, layers, cell, alike props.
  using Key = std::tuple<const render::Material*, bool, bool, bool, float, float, uint32_t, int64_t,
                         int64_t, int64_t>;
  std::map<Key, std::vector<render::MultiMeshInstance3D*>> groups;
  // The map sorts by material address, which may differ from run to run. This list keeps the
  // groups in the order they were first met, so views are created in the same order.
  std::vector<Key> order;
  // Plain standard pieces (a lantern's stone parts) merge only with the clusters of the same
  // props: centres within SAME_PROPS metres across and as many instances. Merged, each would
  // otherwise show as far as its farthest neighbour.
  constexpr float SAME_PROPS = 2.0f;
  std::map<Key, std::vector<const render::MultiMeshInstance3D*>> alike;  // each group's first
  for (render::MultiMeshInstance3D* c : clusters) {
    // Baking takes every instance, so a cluster that hides some of its own is left out; the hidden
    // ones would appear in the merged mesh.
    if (!c->multimesh || !c->multimesh->mesh ||
        c->multimesh->visible_count() != c->multimesh->instance_count())
      continue;
    const render::Material* mat = c->material_override.get();
    const auto* shader_mat = dynamic_cast<const render::ShaderMaterial*>(mat);
    const auto* std_mat = dynamic_cast<const render::StandardMaterial*>(mat);
    const bool rock = shader_mat && Nature::is_shader(shader_mat->shader.get(), "rock");
    // Plain pieces qualify only when nothing has to be worked out per cluster or per instance: no
    // instance colours, no turning to the camera, no fade of the whole piece and no blending.
    const bool flat = std_mat && !c->multimesh->use_colors &&
                      std_mat->billboard == render::BillboardMode::DISABLED &&
                      !NearFade::fades_whole(std_mat) && !std_mat->transparent();
    if (!rock && !flat) continue;
    const bool of_near = near.count(c) > 0;
    // Near boulders keep their own reach: merged, a far one would show with its neighbours.
    if (rock && of_near && c->multimesh->mesh->triangle_count() >= COARSE_FROM) continue;
    // The same cell sizes that `batch` used for these clusters.
    const double cell = of_near ? PROP_CELL : StaticBatch::CELL;
    const glm::vec3 at = c->position();
    Key key{mat,
            of_near,
            leaves.count(c) > 0,
            c->cast_shadow,
            c->visibility_range_begin,
            c->visibility_range_end,
            c->layers,
            static_cast<int64_t>(std::floor(at.x / cell)),
            static_cast<int64_t>(std::floor(at.z / cell)),
            0};
    if (flat) {
      auto& firsts = alike[key];
      const auto same = std::find_if(firsts.begin(), firsts.end(), [&](const auto* f) {
        const glm::vec3 d = f->position() - at;
        return std::hypot(d.x, d.z) <= SAME_PROPS &&
               f->multimesh->instance_count() == c->multimesh->instance_count();
      });
      // Numbers the set of alike props from 1. When no earlier cluster fits, `same` is the end of
      // the list, which is the place the new one takes on the next line. Rocks keep 0, and that is
      // how the view's name is chosen later.
      std::get<9>(key) = 1 + (same - firsts.begin());
      if (same == firsts.end()) firsts.push_back(c);
    }
    auto [it, added] = groups.try_emplace(key);
    if (added) order.push_back(key);
    it->second.push_back(c);
  }
  for (const Key& key : order) {
    const auto& members = groups[key];
    // A group of one would only repeat a view that exists already.
    if (members.size() < 2) continue;
    glm::vec3 centre(0.0f);
    for (const auto* c : members) centre += c->position();
    centre /= static_cast<float>(members.size());
    // Drawn whenever any of its clusters would be: its distance is taken from its own centre.
    double reach = 0.0, offset = 0.0;
    render::Surface s;
    for (const auto* c : members) {
      const double away = glm::distance(c->position(), centre);
      offset = std::max(offset, away);
      // The farthest any member reaches from the common centre. Clusters at x = 0 and x = 10 with
      // reaches 3 and 5 have their centre at 5, which gives max(5 + 3, 5 + 5) = 10 and an offset
      // of 5.
      reach = std::max(reach, away + c->metas().get_float("reach"));
      const render::MultiMesh& mm = *c->multimesh;
      // Takes the simplified mesh where `coarsen` made one and the full mesh otherwise.
      const auto coarse = coarse_copies_.find(mm.mesh.get());
      const render::Mesh& mesh = coarse != coarse_copies_.end() ? *coarse->second : *mm.mesh;
      const glm::mat4 place = glm::translate(glm::mat4(1.0f), c->position() - centre);
      for (size_t i = 0; i < mm.instance_count(); ++i) {
        const glm::mat4 t = place * mm.transforms()[i];
        const glm::vec4 tint = mm.use_colors ? mm.colors()[i] : glm::vec4(1.0f);
        for (const render::Surface& from : mesh.surfaces) render::append_baked(s, from, t, tint);
      }
    }
    s.split_into_parts(Nature::PART_CELL);
    auto baked = std::make_shared<render::MultiMesh>();
    baked->mesh = render::mesh_of(std::move(s));
    baked->use_colors = true;
    // A single white instance at the origin: the tints are already in the vertex colours, and
    // `fuse_material` treats white instances as uncoloured.
    baked->set_instances({glm::mat4(1.0f)}, {glm::vec4(1.0f)}, {});
    const render::MultiMeshInstance3D& sample = *members.front();
    auto& view = make_child<render::MultiMeshInstance3D>(
        std::string(std::get<9>(key) > 0 ? MERGED_PIECES : MERGED_ROCKS));
    view.multimesh = std::move(baked);
    view.material_override = sample.material_override;
    // Small pieces cast no shadow at low detail, which is all this view draws.
    view.cast_shadow = sample.cast_shadow && !std::get<2>(key);
    // The start is copied, but an end distance grows by the offset, since it is now measured from
    // the common centre: 100 with an offset of 5 becomes 105. An end of 0 means no limit and has
    // to stay 0.
    view.visibility_range_begin = sample.visibility_range_begin;
    view.visibility_range_end = sample.visibility_range_end > 0.0f
                                    ? sample.visibility_range_end + static_cast<float>(offset)
                                    : 0.0f;
    view.layers = sample.layers;
    view.set_position(centre);
    view.set_meta("reach", reach);
    merged_rocks_.push_back({&view, members, std::get<1>(key)});
  }
}

// What a drawable draws at low detail: leaf cards thinned to every other (grown) and baked into
// one instance, and rock
// meshes of many triangles (boulders, peaks) simplified, one copy per source mesh.
void Valley::coarsen(render::VisualInstance3D& view) {
  auto* mm = view.as<render::MultiMeshInstance3D>();
  auto* mi = view.as<render::MeshInstance3D>();
  if (!mm && !mi) return;
  // Both kinds of view are judged by their override material alone; a view without a shader
  // material there keeps the same mesh at both levels.
  const auto* shader_mat = dynamic_cast<const render::ShaderMaterial*>(
      (mm ? mm->material_override : mi->material_override).get());
  if (!shader_mat) return;
  if (mm && mm->multimesh && mm->multimesh->mesh &&
      Nature::is_shader(shader_mat->shader.get(), "foliage")) {
    sparse_cards_.push_back({&mm->multimesh, mm->multimesh,
                             Nature::baked_cards(*Nature::sparse_cards(*mm->multimesh))});
    return;
  }
  // Points at the place that holds the mesh: inside the multimesh for a cluster, in the view
  // itself for a single piece. `apply_quality` writes through it, so the holder must outlive the
  // entry.
  std::shared_ptr<render::Mesh>* slot =
      mm ? (mm->multimesh ? &mm->multimesh->mesh : nullptr) : &mi->mesh;
  if (!slot || !*slot || !Nature::is_shader(shader_mat->shader.get(), "rock") ||
      (*slot)->triangle_count() < COARSE_FROM)
    return;
  // Views that share a mesh share its simplified copy, so the simplifier runs once per mesh. Each
  // view still adds its own entry below, because each has its own slot to swap.
  auto& coarse = coarse_copies_[slot->get()];
  if (!coarse) {
    // From 140 m (a pixel is ~0.4 m there) a peak keeps its outline within a pixel or two with
    // a fifth of its triangles (a tenth flattens its tops and cuts notches); a boulder within a
    // prop's low-detail reach keeps its outline and shading with under three fifths.
    const bool peak = (*slot)->triangle_count() >= 2 * COARSE_FROM;
    coarse = std::make_shared<render::Mesh>();
    for (const render::Surface& s : (*slot)->surfaces) {
      coarse->add_surface(render::simplified(s, peak ? 0.2f : 0.3f, peak ? 0.04f : 0.03f));
    }
  }
  coarse_meshes_.push_back({slot, *slot, coarse});
}

// ---- Light, profiles and quality ------------------------------------------------------------

void Valley::set_domain(int index) {
  domain_ = std::clamp(index, 0, 3);
  if (!env_) return;
  DomainLight::set_domain(domain_, env_->environment, *sun_, *fill_, *sky_);
}

void Valley::set_profile(std::string_view profile) {
  // The build lays every piece out at the default detail, then the profile applies, as when
  // the world was built on entry.
  if (!built_) {
    // Only the latest profile is kept, and the last build stage applies it.
    pending_profile_ = std::string(profile);
    return;
  }
  const std::string p = Graphics::sanitize(profile);
  if (p == profile_) return;
  profile_ = p;
  high_quality = Graphics::valley_high(p);
  if (env_) apply_quality();
}

void Valley::toggle_quality() {
  high_quality = !high_quality;
  // With no profile on record, the next `set_profile` is not taken for a repeat and applies even
  // if it names the one used before.
  profile_.clear();
  apply_quality();
}

void Valley::process(double delta) {
  poll_countdown_ -= delta;
  if (poll_countdown_ > 0.0) return;
  poll_countdown_ = DomainLight::PROFILE_POLL;
  const std::string saved = Graphics::saved();
  // Compared with the last value polled and not with the profile in force, so a level chosen
  // through `toggle_quality` stays until the saved setting changes.
  if (saved == polled_) return;
  polled_ = saved;
  set_profile(saved);
}

// Sets every recorded view for the current level from scratch, so it can be called repeatedly and
// in either direction. Without an environment it does nothing, which is the case until
// `build_light` has run.
void Valley::apply_quality() {
  if (!env_) return;
  const Graphics::WorldQuality& quality = DomainLight::quality_for(profile_, high_quality);
  DomainLight::apply_quality(quality, high_quality, env_->environment, *sun_);
  for (auto* g : grass_views_) {
    const size_t n = g->multimesh->instance_count();
    // -1 draws the whole set. Otherwise the first part is drawn: 1000 tufts at a share of 0.35
    // give 350. The tufts lie in the random order in which `grass` placed them, so a shorter
    // prefix thins the meadow evenly and leaves no bare side.
    g->multimesh->set_visible_instance_count(
        high_quality ? -1 : static_cast<int>(std::floor(static_cast<double>(n) * quality.grass)));
  }
  const auto prop_range = static_cast<float>(quality.prop_range);
  for (auto* p : near_props_) cull(*p, high_quality ? 0.0f : prop_range);
  for (auto* c : near_clusters_) {
    // The distance is measured from the cluster's centre, so its reach is added; otherwise pieces
    // at its edge would vanish sooner than the same prop standing alone.
    c->visibility_range_end =
        high_quality ? 0.0f : prop_range + static_cast<float>(c->metas().get_float("reach"));
  }
  for (auto* b : bush_views_) {
    b->visibility_range_end = high_quality ? 55.0f : static_cast<float>(quality.bush_range);
    b->cast_shadow = high_quality;
  }
  for (auto* c : leaf_clusters_) c->cast_shadow = high_quality;
  for (const MergedRocks& m : merged_rocks_) {
    m.view->set_visible(!high_quality);
    for (auto* c : m.members) c->set_visible(high_quality);
    if (m.near) {
      m.view->visibility_range_end =
          prop_range + static_cast<float>(m.view->metas().get_float("reach"));
    }
  }
  for (auto* p : peak_views_)
    p->visibility_range_end = high_quality ? 0.0f : DomainLight::LOW_PEAK_RANGE;
  for (auto* l : lamps_) l->set_visible(quality.lamps);
  Refuge::apply_quality(refuge_views_, high_quality);
  // Exchanges meshes through the recorded slots; a null coarse mesh, as for the ground, leaves
  // nothing to draw there.
  for (const auto& d : coarse_meshes_) *d.slot = high_quality ? d.full : d.coarse;
  for (auto* c : terrain_chunks_) c->set_visible(!high_quality);
  for (const auto& d : sparse_cards_) *d.slot = high_quality ? d.full : d.coarse;
  // Has to follow the settings above. It overrides the visibility given to merged rocks and ground
  // pieces that are members of a fused view, and `follow_members` copies the draw distances that
  // were just set.
  const bool fused = pieces_fused();
  for (FusedPieces& f : fused_) {
    f.fused.view->set_visible(fused);
    for (size_t k = 0; k < f.fused.members.size(); ++k) {
      // Members are hidden while their fused view stands in for them. Otherwise high detail shows
      // those that were visible at that level before fusing, and low detail shows all of them,
      // since `fuse` gathered only pieces visible there.
      f.fused.members[k]->set_visible(!fused && (!high_quality || f.high[k]));
    }
    if (fused) StaticBatch::follow_members(f.fused);
  }
}

bool Valley::pieces_fused() const {
  // Low detail with shadows still draws the members one by one.
  return !high_quality && !DomainLight::quality_for(profile_, high_quality).shadows;
}

// What a piece fuses under: its material when nothing of it depends on being drawn alone (its
// own origin, instance data, sway, blending, a fade by its own box); else none.
std::shared_ptr<render::Material> Valley::fuse_material(
    const render::VisualInstance3D& view) const {
  if (view.child_count() > 0 || view.custom_aabb) return nullptr;
  const auto* mi = view.as<render::MeshInstance3D>();
  const auto* mm = view.as<render::MultiMeshInstance3D>();
  const render::Mesh* mesh = nullptr;
  std::shared_ptr<render::Material> mat;
  bool colors = false;
  // Asks for the exact type, so a derived class, which may draw in its own way, is not folded in.
  if (mi && typeid(*mi) == typeid(render::MeshInstance3D)) {
    if (!mi->mesh || mi->skin_palette || mi->material_overlay || mi->transparency > 0.0f ||
        !mi->instance_parameters().empty() || !mi->mesh->lods.empty() ||
        mi->surface_override_material(0))
      return nullptr;
    mesh = mi->mesh.get();
    mat = mi->active_material(0);
  } else if (mm && typeid(*mm) == typeid(render::MultiMeshInstance3D)) {
    const render::MultiMesh* multi = mm->multimesh.get();
    if (!multi || !multi->mesh || multi->use_custom_data || multi->visible_count() == 0) {
      return nullptr;
    }
    for (size_t i = 0; i < multi->visible_count(); ++i) {
      // A mirrored instance reverses the winding of its triangles, and one of no volume has no
      // usable orientation, so a single such instance keeps the whole set out.
      if (glm::determinant(glm::mat3(multi->transforms()[i])) <= 0.0f) return nullptr;
    }
    mesh = multi->mesh.get();
    mat = mm->material_override ? mm->material_override
                                : (mesh->surfaces.empty() ? nullptr : mesh->surfaces[0].material);
    // White instances (baked pieces) shade as their vertex colours alone.
    colors =
        multi->use_colors &&
        std::any_of(multi->colors().begin(),
                    multi->colors().begin() + static_cast<std::ptrdiff_t>(multi->visible_count()),
                    [](const glm::vec4& c) { return c != glm::vec4(1.0f); });
  } else {
    return nullptr;
  }
  if (!mat || mesh->surfaces.size() != 1 || mesh->surfaces[0].skin ||
      mesh->surfaces[0].primitive != render::PrimitiveType::TRIANGLES ||
      glm::determinant(glm::mat3(view.global_transform())) <= 0.0f || mat->transparent())
    return nullptr;
  if (const auto* shader_mat = dynamic_cast<const render::ShaderMaterial*>(mat.get())) {
    // Rock and ground shade by world position, normal and colour alone.
    if (Nature::is_shader(shader_mat->shader.get(), "rock")) return mat;
    if (Nature::is_shader(shader_mat->shader.get(), "ground")) {
      // The copies for the distance bands differ only in priority, so the first one stands for
      // them all and ground pieces of different bands can share a view.
      const auto band = ground_bands_.find(mat.get());
      return band != ground_bands_.end() ? band->second : mat;
    }
    return nullptr;
  }
  const auto* std_mat = dynamic_cast<const render::StandardMaterial*>(mat.get());
  // Coloured instances are refused for standard materials only; rock and ground have returned
  // above.
  if (!std_mat || colors || std_mat->billboard != render::BillboardMode::DISABLED ||
      NearFade::fades_whole(std_mat))
    return nullptr;
  return mat;
}

void Valley::fuse() {
  // Switches to each level in turn to learn what it shows: high detail is recorded in `high`, then
  // low detail is left in force for the walk below. The flag is put back at the end but the views
  // are not, so the caller has to run `apply_quality` again.
  const bool was_high = high_quality;
  high_quality = true;
  apply_quality();
  std::map<const Node*, bool> high;
  for_each_descendant([&](Node& n) -> bool {
    if (const Node3D* n3 = n.as_node3d()) high[&n] = n3->is_visible();
    return true;
  });
  high_quality = false;
  apply_quality();
  // The pieces low detail draws, static ones only (a subtree with behaviour may move).
  std::vector<StaticBatch::FuseCandidate> candidates;
  // Looks at children and not at the node it is given, because the valley itself has behaviour and
  // would be refused. A hidden child, or one with behaviour, takes its whole subtree out.
  const std::function<void(Node&)> walk = [&](Node& n) {
    for (Node& c : n.children()) {
      const Node3D* c3 = c.as_node3d();
      if (!c3 || !c3->is_visible() || c.has_behaviour()) continue;
      if (auto* vi = c.as<render::VisualInstance3D>()) {
        if (auto mat = fuse_material(*vi)) {
          const glm::vec3 at = vi->world_aabb().center();
          // The domain under the piece's centre is its group, so a fused view does not span two
          // domains.
          candidates.push_back({vi, std::move(mat), Domains::index_of(at)});
        }
      }
      walk(c);
    }
  };
  walk(*this);
  // Nearer ground bands first: the fused view draws its parts in this order.
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.member->visibility_range_begin < b.member->visibility_range_begin;
  });
  for (StaticBatch::Fused& f : StaticBatch::fuse(*this, candidates)) {
    FusedPieces pieces;
    // Runs parallel to `members`, index for index, as `apply_quality` reads it. It is filled
    // before the next line moves `f` away.
    for (const auto* m : f.members) pieces.high.push_back(high[m]);
    pieces.fused = std::move(f);
    fused_.push_back(std::move(pieces));
  }
  high_quality = was_high;
}

}  // namespace zerav
