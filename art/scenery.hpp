// The refuge's landmarks around domain 0: six waterfalls with mist at their feet, a high
// arched bridge of see-through stone, four pavilions with warm lights, a cloud of sky
// lanterns and, at high detail, a warm light in every stone lantern of the layout. All of it
// hangs under the world node, so static batching merges the repeated pieces.
#pragma once

#include <glm/vec2.hpp>

#include <array>
#include <memory>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"

namespace zerav::Scenery {

inline constexpr std::string_view WARM = "ffa24d";

struct Fall {
  double angle, width;  // radians; metres
};
inline constexpr std::array<Fall, 6> FALLS = {
    {{-1.92, 4.2}, {-1.16, 3.0}, {-0.55, 2.4}, {-2.72, 2.6}, {0.95, 3.0}, {2.35, 2.4}}};
inline constexpr int FALL_ROWS = 24;
inline constexpr glm::vec2 BRIDGE_FROM{-17.0f, -45.5f};
inline constexpr glm::vec2 BRIDGE_TO{3.0f, -46.5f};
inline constexpr double DECK = 11.0;
inline constexpr int BRIDGE_STEPS = 23;
struct Pavilion {
  glm::vec2 at;
  double size;
};
inline constexpr std::array<Pavilion, 4> PAVILIONS = {{{{-24.0f, -50.0f}, 0.75},
                                                       {{14.0f, -52.0f}, 0.6},
                                                       {{50.0f, -18.0f}, 0.6},
                                                       {{-52.0f, 8.0f}, 0.65}}};
inline constexpr int SKY_LANTERNS = 56;
inline constexpr uint64_t SKY_SEED = 91;

// Adds the scenery to the world; the lantern lights only when `high_quality`.
void build(Node3D& world, bool high_quality);
// A new material on the water shader with `noise` the nature module's noise at 0.03.
std::shared_ptr<render::ShaderMaterial> water();
// The pier of the bridge at a deck top and a ground height: its height and centre height.
struct Pier {
  double height, centre;
};
Pier pier(double top, double ground);

}  // namespace zerav::Scenery
