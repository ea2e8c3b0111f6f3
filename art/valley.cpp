#include "art/valley.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "art/kit.hpp"
#include "engine/core/random.hpp"
#include "engine/render/scene.hpp"
#include "shared/domains.hpp"
#include "shared/ground_patch.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::Valley {
namespace {

constexpr double TAU = 6.283185307179586;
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

struct Band {
  int count;
  double near, far, low, high, width;
  std::string_view color;
};
constexpr Band BANDS[3] = {{22, 80.0, 92.0, 18.0, 34.0, 8.0, "39435a"},
                           {20, 100.0, 125.0, 34.0, 60.0, 11.0, "33405f"},
                           {14, 145.0, 175.0, 55.0, 90.0, 17.0, "3c4f74"}};

}  // namespace

double trail_distance(double x, double z) {
  const int d = domain_at(x, z);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  double best = std::numeric_limits<double>::infinity();
  for (const auto& spot : WorldMap::SPOT_PLACES) {
    if (Domains::index_of(spot.point) != d) continue;
    best = std::min(best, segment_distance({x, z}, {c.x, c.z}, {spot.point.x, spot.point.z}));
  }
  return best;
}

bool on_vein_floor(double x, double z) {
  for (const glm::vec3& v : Rules::VEINS) {
    if (flat(x, z, v) < VEIN_FLOOR) return true;
  }
  return false;
}

glm::vec4 ground_color(double x, double z, double slope) {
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
  c = mix(c, Kit::color(ROCK), smoothstep(0.45, 0.9, slope));
  return c;
}

std::shared_ptr<render::Mesh> terrain_mesh(int domain) {
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  const double half = Rules::half_of(domain);
  const double step = half > 60.0 ? 2.0 : 1.0;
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
      const double slope =
          std::hypot(Terrain::height(x + 1.0, z) - h, Terrain::height(x, z + 1.0) - h);
      s.positions.emplace_back(static_cast<float>(x - c.x), static_cast<float>(h),
                               static_cast<float>(z - c.z));
      s.colors.push_back(ground_color(x, z, slope));
    }
  }
  const auto u = static_cast<uint32_t>(side);
  s.indices.reserve(static_cast<size_t>(side - 1) * static_cast<size_t>(side - 1) * 6);
  for (uint32_t iz = 0; iz + 1 < u; ++iz) {
    for (uint32_t ix = 0; ix + 1 < u; ++ix) {
      const uint32_t i = iz * u + ix;
      s.indices.insert(s.indices.end(), {i, i + 1, i + u, i + 1, i + u + 1, i + u});
    }
  }
  s.generate_normals(true);
  return render::mesh_of(std::move(s));
}

Grass grass(int domain) {
  const glm::vec3 o = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  Pcg32 rng(11);
  Grass g;
  for (int k = 0; k < GRASS_CANDIDATES; ++k) {
    const double a = TAU * rng.unit();
    const double r = 46.0 * std::sqrt(rng.unit());
    const double x = o.x + std::cos(a) * r;
    const double z = o.z + std::sin(a) * r;
    if (r < 8.2) continue;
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
  for (size_t i = 0; i < g.transforms.size(); ++i) {
    g.shades.push_back(static_cast<float>(rng.range(0.82, 1.15)));
  }
  return g;
}

std::vector<BushGroup> bushes(int domain) {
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
    const glm::vec3 foot = Terrain::on_ground(x, z) + glm::vec3(0.0f, 0.3f * float(size), 0.0f);
    const glm::mat4 t = glm::scale(glm::translate(glm::mat4(1.0f), foot),
                                   glm::vec3(float(size), 0.6f * float(size), float(size)));
    const glm::ivec2 cell(static_cast<int>(std::floor(x / BUSH_CELL)),
                          static_cast<int>(std::floor(z / BUSH_CELL)));
    const int variant = k % 3;
    auto [it, added] = index.try_emplace({{cell.x, cell.y}, variant}, groups.size());
    if (added) groups.push_back({cell, variant, {}});
    groups[it->second].bushes.push_back(t);
  }
  return groups;
}

std::string_view bush_tint(int variant) {
  constexpr std::string_view TINTS[3] = {"2f5236", "3f5f2f", "27473c"};
  return TINTS[static_cast<size_t>(((variant % 3) + 3) % 3)];
}

double peak_height_share(double angle) {
  double diff = std::remainder(angle - LOW_BEARING, TAU);
  return 0.3 + 0.7 * Terrain::smoothstep(0.2, 0.55, std::abs(diff));
}

std::vector<Peak> peaks(int domain) {
  const int d = std::clamp(domain, 0, 3);
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(d)];
  const double grow = Rules::half_of(d) - Rules::MAP_HALF;
  Pcg32 rng(5);
  std::vector<Peak> out;
  for (int band = 0; band < 3; ++band) {
    const Band& b = BANDS[band];
    for (int i = 0; i < b.count; ++i) {
      Peak p;
      p.band = band;
      p.variant = i % 5;
      const double angle = TAU * i / b.count + rng.range(-0.12, 0.12);
      double dist = rng.range(b.near, b.far);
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

std::string_view band_color(int band) {
  return BANDS[std::clamp(band, 0, 2)].color;
}

bool is_tall(const glm::vec3& size) {
  const double h = size.y;
  return h >= TALL_HEIGHT && h >= TALL_RATIO * std::max(size.x, size.z);
}

glm::vec3 piece_size(const render::MultiMesh& mm) {
  const glm::vec3 box = mm.mesh ? mm.mesh->aabb().size() : glm::vec3(0.0f);
  if (mm.instance_count() == 0) return box;
  const glm::mat4& t = mm.instance_transform(0);
  return box * glm::vec3(glm::length(glm::vec3(t[0])), glm::length(glm::vec3(t[1])),
                         glm::length(glm::vec3(t[2])));
}

void cull(Node& node, float distance) {
  if (auto* v = node.as<render::VisualInstance3D>()) v->visibility_range_end = distance;
  for (Node& c : node.children()) cull(c, distance);
}

}  // namespace zerav::Valley
