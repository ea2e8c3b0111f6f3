// What the sheet painters (zerav-portraits, zerav-chest-icons) draw with: colours in doubles,
// signed distances of shapes in cell units (the cell spans 0..1 on both axes, y down), a growing
// RGB sheet and their command-line flags.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/hex_colour.hpp"

namespace zerav::sheets {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

inline Rgb operator*(Rgb c, double k) {
  return {c.r * k, c.g * k, c.b * k};
}
inline Rgb operator+(Rgb a, Rgb b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb mix(Rgb a, Rgb b, double t) {
  return a * (1.0 - t) + b * t;
}

// Six hex digits (an optional '#'); the fallback for bad text.
inline Rgb from_hex(std::string_view text, Rgb fallback) {
  const std::optional<uint32_t> v = hex::parse(text);
  if (!v) return fallback;
  return {((*v >> 16) & 0xff) / 255.0, ((*v >> 8) & 0xff) / 255.0, (*v & 0xff) / 255.0};
}

inline double smooth(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

inline double circle(double x, double y, double cx, double cy, double r) {
  return std::hypot(x - cx, y - cy) - r;
}
inline double ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1.0) * std::min(rx, ry);
}
inline double box(double x, double y, double cx, double cy, double hx, double hy, double round) {
  const double dx = std::abs(x - cx) - hx + round, dy = std::abs(y - cy) - hy + round;
  return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) + std::min(std::max(dx, dy), 0.0) - round;
}

inline uint8_t byte(double v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L));
}

// Cells painted anywhere on it; it grows to hold them.
struct Sheet {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  void grow(int w, int h) {
    if (w <= width && h <= height) return;
    const int nw = std::max(w, width), nh = std::max(h, height);
    std::vector<uint8_t> next(static_cast<size_t>(nw) * nh * 3);
    for (int y = 0; y < height; ++y)
      std::copy_n(&rgb[static_cast<size_t>(y) * width * 3], static_cast<size_t>(width) * 3,
                  &next[static_cast<size_t>(y) * nw * 3]);
    width = nw;
    height = nh;
    rgb = std::move(next);
  }
  void put(int x, int y, Rgb c) {
    uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    p[0] = byte(c.r);
    p[1] = byte(c.g);
    p[2] = byte(c.b);
  }
};

// The value after `name` on the command line, or `fallback`.
inline std::string flag(int argc, char** argv, std::string_view name, std::string fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return fallback;
}

}  // namespace zerav::sheets
