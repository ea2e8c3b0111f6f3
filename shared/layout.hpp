// The scenery of all four domains (rocks, pines, blossom trees, lanterns, temples, pillars and the
// refuge gate) laid out from fixed seeds, so that every peer builds the same props in the same
// order: the collision world turns them into obstacles, the client draws them and bakes them into
// navigation. Also each prop kind's collision radius.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"

namespace zerav::Layout {

struct Prop {
  std::string_view kind;  // "rock", "pine", "blossom_tree", "lantern", "temple", "pillar", "gate"
  glm::vec3 position{0.0f};  // on the ground at the placed x and z
  double yaw = 0.0;          // radians
  double size = 1.0;         // uniform scale

  bool operator==(const Prop&) const = default;
};

// Seeds of the four generators.
constexpr uint64_t SEED_INNER_0 = 2026;
constexpr uint64_t SEED_INNER_1 = 3033;
constexpr uint64_t SEED_OUTER_0 = 2034;
constexpr uint64_t SEED_OUTER_1 = 3036;

constexpr double PATH_CLEARANCE = 4.5;  // scattered props keep this far from the paths
constexpr double CROWD_DISTANCE = 2.8;  // and this far from every prop placed before them
constexpr int ATTEMPTS_PER_PROP = 30;
constexpr int RING_ROCKS = 70;
constexpr double RUIN_PATH_CLEARANCE = 3.5;

// The whole scenery, rebuilt on every call, the same every time.
std::vector<Prop> props();
// The collision radius of a kind at a size; 0 (no collider) for the gate and unknown kinds.
double collider_radius(std::string_view kind, double size);
// Whether a scattered prop may stand at (x, z): clear of veins, spot places, the boss point,
// ponds and the main temple.
bool excluded(double x, double z);

// One scatter around (cx, cz), exposed for tests: up to count x 30 attempts of two draws each;
// a candidate that passes gets two more draws (yaw, size). Returns the props placed.
struct Scatter {
  std::string_view kind;
  int count;
  double inner, outer;
  double smallest, biggest;
};
int scatter(std::vector<Prop>& out, RandomSource& rng, const Scatter& s, double cx, double cz);

}  // namespace zerav::Layout
