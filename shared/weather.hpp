// The weather of each open-world region: drifting particles around the player (petals, crystal
// motes, mist banks, sparks, snow), and which region's weather applies at a world point.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <string>
#include <string_view>

namespace zerav::Weather {

struct Preset {
  std::string_view region;
  glm::vec4 color;  // RGBA, 0 to 1
  glm::vec2 size;   // width and height of one particle, metres
  int amount;
  double life;    // seconds
  double fall;    // metres per second; positive falls, negative rises
  double height;  // metres above the player
  bool glow;      // additive
};

// clang-format off
inline constexpr std::array<Preset, 6> PRESETS = {{
    {"refugio_de_paz", {1.0f, 0.66f, 0.76f, 0.95f}, {0.17f, 0.11f}, 80, 7.0, 0.75, 5.5, false},
    {"sendero_cristal_zerav", {0.5f, 0.9f, 1.0f, 0.8f}, {0.11f, 0.11f}, 60, 6.0, -0.25, 1.2, true},
    {"bosque_bambu_bruma", {0.78f, 0.88f, 0.86f, 0.34f}, {9.0f, 4.0f}, 34, 9.0, 0.0, 1.0, false},
    {"valle_vetas_abisales", {0.78f, 0.4f, 1.0f, 0.95f}, {0.13f, 0.13f}, 90, 4.5, -0.7, 0.6, true},
    {"ruinas_sanctum_antiguo", {1.0f, 0.8f, 0.35f, 0.9f}, {0.12f, 0.12f}, 55, 6.5, -0.15, 1.4, true},
    {"cumbre_soberano_cristal", {0.93f, 0.97f, 1.0f, 0.9f}, {0.1f, 0.1f}, 90, 6.0, 1.1, 6.0, false},
}};
// clang-format on

// The region whose weather applies at a point: "" in a room domain or outside every region.
std::string at(const glm::vec3& point);
// The preset of a region id, nullptr for an id without weather.
const Preset* preset(std::string_view region);

}  // namespace zerav::Weather
