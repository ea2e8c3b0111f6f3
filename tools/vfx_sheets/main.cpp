// zerav-vfx-sheets: draws the flipbook sheets of the sprite-sheet skill effects
// (assets/vfx/zodovur/<file>.png) and their frame lists (<file>.json beside each): 16 frames
// of 128 x 128 pixels in a 4 x 4 grid, 50 ms each, in white on a clear background (the game
// tints them): a dawn flare, a skybound sigil, a halo ring, a tempest eye and a skyquake ring.
//
//   zerav-vfx-sheets [--salida assets/vfx/zodovur]
#include "engine/core/files.hpp"
#include "engine/render/texture.hpp"
#include "tools/common/sheets.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace zerav;
using sheets::smooth;

constexpr int FRAME = 128;
constexpr int GRID = 4;
constexpr int FRAMES = GRID * GRID;
constexpr int MS = 50;
constexpr double PI = std::numbers::pi;

// Brightness (0..1, may exceed) of a point of one frame: x and y run -0.5..0.5 across the
// frame, t 0..1 over the animation.
using Paint = std::function<double(double x, double y, double t)>;

double fade_out(double t, double from) {
  return 1.0 - smooth(from, 1.0, t);
}

// A bright core that swells and dies, with eight rays that lengthen as they turn.
double dawnflare(double x, double y, double t) {
  const double r = std::hypot(x, y), a = std::atan2(y, x);
  const double core = std::exp(-std::pow(r / (0.06 + 0.2 * t), 2.0)) * std::pow(1.0 - t, 1.4);
  const double rays = std::pow(std::abs(std::cos(4.0 * a + 0.8 * t)), 28.0) *
                      std::exp(-r / (0.08 + 0.25 * t)) * (1.0 - smooth(0.45, 1.0, t));
  const double ring = std::exp(-std::pow((r - 0.42 * std::sqrt(t)) / 0.025, 2.0)) * (1.0 - t);
  return 1.3 * core + 0.9 * rays + 0.6 * ring;
}

// Two circles drawn in around the centre, ticks between them and a six-pointed star that
// turns; it holds and then fades.
double sigil(double x, double y, double t) {
  const double r = std::hypot(x, y);
  double a = std::atan2(y, x);
  const double drawn = std::clamp(t / 0.3, 0.0, 1.0) * 2.0 * PI;
  const double swept = a + PI <= drawn ? 1.0 : 0.0;
  auto line = [](double d, double w) { return std::exp(-std::pow(d / w, 2.0)); };
  double v = swept * (line(r - 0.44, 0.008) + line(r - 0.36, 0.006));
  const double tick = std::pow(std::abs(std::cos(12.0 * a)), 40.0);
  if (r > 0.36 && r < 0.44) v += swept * tick * 0.8;
  // The star: two triangles, as the distance to the nearest of six lines.
  a += 0.6 * t;
  double star = 0.0;
  for (int k = 0; k < 6; ++k) {
    const double n = a - k * PI / 3.0;
    const double d = std::abs(r * std::cos(n) - 0.18);
    star = std::max(star, line(d, 0.007) * (r < 0.36 ? 1.0 : 0.0));
  }
  v += star * smooth(0.15, 0.4, t);
  v += 0.25 * std::exp(-std::pow(r / 0.1, 2.0)) * smooth(0.2, 0.5, t);
  return v * fade_out(t, 0.7);
}

// A glowing ring that widens and thins as it fades.
double halo(double x, double y, double t) {
  const double r = std::hypot(x, y);
  const double radius = 0.12 + 0.32 * (1.0 - std::pow(1.0 - t, 2.0));
  const double width = 0.05 * (1.0 - 0.6 * t);
  const double ring = std::exp(-std::pow((r - radius) / width, 2.0));
  const double glow = 0.35 * std::exp(-std::pow((r - radius) / (width * 3.0), 2.0));
  return (ring + glow) * fade_out(t, 0.45) * smooth(0.0, 0.08, t);
}

// Three spiral arms that wind into a calm dark eye and spin faster as they fade.
double tempest(double x, double y, double t) {
  const double r = std::hypot(x, y), a = std::atan2(y, x);
  const double arms = std::pow(0.5 + 0.5 * std::cos(3.0 * a - 14.0 * r + 9.0 * t), 5.0);
  const double band = smooth(0.06, 0.14, r) * (1.0 - smooth(0.38, 0.48, r));
  const double eye = 0.5 * std::exp(-std::pow((r - 0.08) / 0.02, 2.0));
  return (arms * band + eye) * smooth(0.0, 0.15, t) * fade_out(t, 0.6);
}

// A shock ring that races out with jagged cracks behind it.
double quake(double x, double y, double t) {
  const double r = std::hypot(x, y), a = std::atan2(y, x);
  const double radius = 0.08 + 0.38 * std::sqrt(t);
  const double jag = 0.012 * std::sin(23.0 * a) + 0.008 * std::sin(41.0 * a + 1.3);
  const double ring = std::exp(-std::pow((r - radius - jag) / 0.03, 2.0));
  double cracks = 0.0;
  for (int k = 0; k < 9; ++k) {
    const double dir = k * 2.0 * PI / 9.0 + 0.3 * std::sin(k * 1.7);
    const double wobble = 0.05 * std::sin(30.0 * r + k);
    double d = std::remainder(a - dir - wobble, 2.0 * PI);
    d = std::abs(d) * r;
    cracks = std::max(cracks, std::exp(-std::pow(d / 0.006, 2.0)) * (r < radius ? 1.0 : 0.0));
  }
  return (ring + 0.7 * cracks * smooth(0.05, 0.2, r)) * fade_out(t, 0.5);
}

struct Sheet {
  const char* file;
  Paint paint;
};

void draw(const Sheet& s, const std::filesystem::path& folder) {
  render::Image image(FRAME * GRID, FRAME * GRID, {255, 255, 255, 0});
  std::string list = "{\n  \"frames\": [\n";
  for (int f = 0; f < FRAMES; ++f) {
    const int ox = (f % GRID) * FRAME, oy = (f / GRID) * FRAME;
    const double t = (f + 0.5) / FRAMES;
    for (int py = 0; py < FRAME; ++py) {
      for (int px = 0; px < FRAME; ++px) {
        const double x = (px + 0.5) / FRAME - 0.5, y = (py + 0.5) / FRAME - 0.5;
        // Nothing reaches the frame's edge, so no neighbour bleeds in.
        const double edge = 1.0 - smooth(0.44, 0.5, std::max(std::abs(x), std::abs(y)));
        const double v = std::max(0.0, s.paint(x, y, t)) * edge;
        // Bright values turn from the tint toward white, as light does.
        const double white = std::clamp(v - 0.8, 0.0, 1.0);
        const uint8_t c = sheets::byte(0.82 + 0.18 * white);
        image.set(ox + px, oy + py, {c, c, c, sheets::byte(std::min(v, 1.0))});
      }
    }
    list += "    {\"x\": " + std::to_string(ox) + ", \"y\": " + std::to_string(oy) +
            ", \"width\": " + std::to_string(FRAME) + ", \"height\": " + std::to_string(FRAME) +
            ", \"ms\": " + std::to_string(MS) + "}" + (f + 1 < FRAMES ? ",\n" : "\n");
  }
  list += "  ]\n}\n";
  const auto png = folder / (std::string(s.file) + ".png");
  const auto json = folder / (std::string(s.file) + ".json");
  if (!render::save_png(image, png.string()) || !files::write_atomic(json, list)) {
    std::fprintf(stderr, "no se pudo escribir %s\n", png.c_str());
    std::exit(1);
  }
  std::printf("%s: %d cuadros de %d px\n", png.c_str(), FRAMES, FRAME);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path folder = sheets::flag(argc, argv, "--salida", "assets/vfx/zodovur");
  std::filesystem::create_directories(folder);
  const Sheet all[] = {{"23-dawnflare", dawnflare},
                       {"08-skybound-sigil", sigil},
                       {"13-halo-ring", halo},
                       {"14-tempest-eye", tempest},
                       {"20-skyquake-ring", quake}};
  for (const Sheet& s : all) draw(s, folder);
  return 0;
}
