// zerav-continent: paints the region map's continent picture (assets/ui/map/continent.jpg) from
// the region atlas and the terrain. Each region is a patch of land around its place on the map
// (its `map_pos`), whose relief is the real ground of its domain around the region's anchor, lit
// from the north-west and tinted by the ground colour of the region's environment picture; the
// patches melt into one coast over a dark sea, with a faint grid of old charts over it all.
//
//   zerav-continent [--raiz CARPETA] [--salida assets/ui/map/continent.jpg]   (.png: lossless)
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/noise.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/world_map_manager.hpp"
#include "tools/common/sheets.hpp"

namespace {

using namespace zerav;
using namespace zerav::sheets;

constexpr int WIDTH = 1400;
constexpr int HEIGHT = 980;
constexpr double REACH = 0.2;   // a region's land reaches this far (of the width) from its node
constexpr double GROUND = 0.9;  // of the domain's half side shown across that reach
constexpr Rgb SEA{0.05, 0.08, 0.11};
constexpr Rgb SHALLOW{0.11, 0.17, 0.2};
constexpr Rgb FALLBACK_GROUND{0.3, 0.36, 0.26};

struct Patch {
  double x = 0, y = 0;  // pixels
  glm::vec3 anchor{0.0f};
  double per_pixel = 1.0;  // ground metres per pixel
  Rgb ground = FALLBACK_GROUND;
};

// The ground colour of a region's environment picture: the mean of its lowest fifth.
Rgb ground_of(const Dict& region) {
  const auto path = files::resource_path(region.get_text("art"));
  int w = 0, h = 0, n = 0;
  unsigned char* px = path ? stbi_load(path->c_str(), &w, &h, &n, 3) : nullptr;
  if (!px) return FALLBACK_GROUND;
  Rgb sum;
  int count = 0;
  for (int y = h - std::max(1, h / 5); y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 3];
      sum = sum + Rgb{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
      ++count;
    }
  }
  stbi_image_free(px);
  return sum * (1.0 / std::max(count, 1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = flag(argc, argv, "--raiz", "");
  if (!root.empty()) files::set_resource_root(root);
  const std::filesystem::path out = flag(argc, argv, "--salida", "assets/ui/map/continent.jpg");
  std::vector<Patch> patches;
  for (const Value& v : WorldMap::all()) {
    const Dict& r = v.dict();
    const List& pos = r.get("map_pos").list_or_empty();
    if (pos.size() != 2) continue;
    const double half = Rules::half_of(int(r.get_int("domain")));
    patches.push_back({pos[0].as_float() * WIDTH, pos[1].as_float() * HEIGHT,
                       WorldMap::anchor_point(r), GROUND * half / (REACH * WIDTH), ground_of(r)});
  }
  if (patches.empty()) {
    std::fprintf(stderr, "No hay regiones en %s\n", std::string(WorldMap::PATH).c_str());
    return 1;
  }
  const NoiseField coast({.seed = 41, .frequency = 0.006, .octaves = 4});
  const NoiseField grain({.seed = 42, .frequency = 0.05, .octaves = 2});
  const double reach = REACH * WIDTH;
  Sheet sheet;
  sheet.grow(WIDTH, HEIGHT);
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      // Land: the patches' soft discs summed, with a ragged coast.
      double land = 0.0, weight = 0.0;
      Rgb tint;
      double height = 0.0, lit = 0.0;
      for (const Patch& p : patches) {
        const double d = std::hypot(x - p.x, y - p.y) / reach;
        const double w = std::exp(-3.0 * d * d);
        land += w;
        weight += w;
        tint = tint + p.ground * w;
        // The domain's own ground around the anchor.
        const double wx = p.anchor.x + (x - p.x) * p.per_pixel;
        const double wz = p.anchor.z + (y - p.y) * p.per_pixel;
        const double h = Terrain::height(wx, wz);
        const double slope = h - Terrain::height(wx - 1.5, wz - 1.5);
        height += h * w;
        lit += slope * w;
      }
      tint = tint * (1.0 / std::max(weight, 1e-9));
      height /= std::max(weight, 1e-9);
      lit /= std::max(weight, 1e-9);
      const double edge = land + 0.35 * coast.sample(x, y) - 0.32;
      const double g = grain.sample(x, y);
      Rgb c;
      if (edge <= 0.0) {
        c = mix(SEA, SHALLOW, smooth(-0.25, 0.0, edge)) * (0.92 + 0.08 * g);
      } else {
        // Lowland in the region's ground colour, heights paler, the rim's ridges near snow.
        Rgb ground = tint * (0.85 + 0.5 * std::clamp(height / 12.0, 0.0, 1.0));
        ground = mix(ground, Rgb{0.78, 0.76, 0.7}, smooth(10.0, 18.0, height) * 0.3);
        ground = ground * std::clamp(1.0 + 0.12 * lit, 0.7, 1.3) * (0.94 + 0.06 * g);
        c = mix(SHALLOW, ground, smooth(0.0, 0.05, edge));
        // A dark line along the coast.
        c = c * (1.0 - 0.35 * (1.0 - smooth(0.0, 0.03, edge)));
      }
      // The chart's grid, every 70 px.
      const double gx = std::abs(std::fmod(x + 35.0, 70.0) - 35.0);
      const double gy = std::abs(std::fmod(y + 35.0, 70.0) - 35.0);
      const double line = 1.0 - smooth(0.0, 1.2, std::min(gx, gy));
      c = mix(c, Rgb{0.79, 0.64, 0.31}, 0.07 * line);
      // A vignette toward the corners.
      const double vx = x / double(WIDTH) - 0.5, vy = y / double(HEIGHT) - 0.5;
      c = c * (1.0 - 0.45 * smooth(0.3, 0.75, std::hypot(vx, vy)));
      sheet.put(x, y, c);
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  // A ".png" name writes a lossless copy (for a close look at the painting).
  const bool png = out.extension() == ".png";
  if (!(png ? stbi_write_png(out.string().c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(),
                             sheet.width * 3)
            : stbi_write_jpg(out.string().c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(),
                             88))) {
    std::fprintf(stderr, "No se pudo escribir %s\n", out.string().c_str());
    return 1;
  }
  std::printf("%s\n", out.string().c_str());
  return 0;
}
