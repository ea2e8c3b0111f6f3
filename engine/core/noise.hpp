// Seeded 2D gradient noise (OpenSimplex2 lattice) with fractal Brownian motion layering, the
// same bit for bit on every peer: terrain height, ground dryness and procedural textures read it.
// A field is a small value (seed and settings); sampling allocates nothing.
#pragma once

#include <cstdint>

namespace zerav {

class NoiseField {
 public:
  struct Settings {
    int32_t seed = 1337;
    double frequency = 0.01;
    int octaves = 5;  // 1 gives the plain noise
    double lacunarity = 2.0;
    double gain = 0.5;
  };

  constexpr NoiseField() : NoiseField(Settings{}) {}
  // constexpr so that a fixed field is built at compile time and needs no guard on first use.
  constexpr explicit NoiseField(const Settings& settings) : settings_(settings) {
    if (settings_.octaves < 1) settings_.octaves = 1;
    double amp = 1.0;
    double total = 0.0;
    for (int o = 0; o < settings_.octaves; ++o) {
      total += amp;
      amp *= settings_.gain;
    }
    bounding_ = total > 0.0 ? 1.0 / total : 1.0;
  }

  const Settings& settings() const { return settings_; }

  // The layered noise at (x, y), about -1..1.
  double sample(double x, double y) const;

  // Two layered samples at once, each bit for bit what `sample` gives for its point (the two
  // points share each octave's lattice work).
  void sample_pair(double x0, double y0, double x1, double y1, double& out0, double& out1) const;

  // A sample of a tile `width` by `height` (in the same units as x and y) whose opposite edges
  // meet without a seam: four shifted samples blended by the distance to each edge. x and y are
  // taken modulo the tile.
  double sample_tileable(double x, double y, double width, double height) const;

  // One octave of the raw lattice noise at (x, y) (frequency already applied), about -1..1.
  static double single(int32_t seed, double x, double y);

 private:
  Settings settings_{};
  double bounding_ = 1.0;  // scales the octave sum back to about -1..1
};

}  // namespace zerav
