// The valley's ground and vegetation rules: the terrain mesh of a domain with its ground colours,
// the grass, bush and mountain placements, and the size helpers batching uses. Every placement
// is drawn from fixed seeds in a fixed order, so every client builds the same world.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/node.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/mesh.hpp"

namespace zerav::Valley {

inline constexpr double EXTENT_MARGIN = 30.0;
inline constexpr double FAR_PROP = 46.0;
inline constexpr double FAR_PROP_RANGE = 75.0;
inline constexpr std::string_view GRASS = "36532f";
inline constexpr std::string_view GRASS_DRY = "575c33";
inline constexpr std::string_view RUIN_GRASS = "4a4260";
inline constexpr std::string_view RUIN_GRASS_DRY = "6b4a55";
inline constexpr std::string_view PATH = "7d674c";
inline constexpr std::string_view PLAZA = "77726b";
inline constexpr std::string_view ROCK = "6e6660";
inline constexpr double REFUGE_SOIL_CURVE = 1.7;
inline constexpr double BUSH_CELL = 32.0;
inline constexpr double TALL_HEIGHT = 2.5;
inline constexpr double TALL_RATIO = 1.5;
inline constexpr double VEIN_FLOOR = 6.8;
inline constexpr int GRASS_CANDIDATES = 9000;
inline constexpr int BUSH_ATTEMPTS = 150;

// The ground colour at (x, z) with slope `slope`, in the domain of the point.
glm::vec4 ground_color(double x, double z, double slope);
// Distance to the nearest trail (centre to a field spot) of the point's domain; infinite in a
// domain without spots.
double trail_distance(double x, double z);
// Closer than 6.8 m (x and z) to any vein.
bool on_vein_floor(double x, double z);

// The terrain of one domain: positions local to its centre, vertex colours, normals.
std::shared_ptr<render::Mesh> terrain_mesh(int domain);

struct Grass {
  std::vector<glm::mat4> transforms;  // world space
  std::vector<float> shades;
};
// The tufts of one domain: the same pattern about every centre.
Grass grass(int domain);

struct BushGroup {
  glm::ivec2 cell{0};
  int variant = 0;
  std::vector<glm::mat4> bushes;  // world space
};
std::vector<BushGroup> bushes(int domain);
// The foliage tints of the three bush variants.
std::string_view bush_tint(int variant);

struct Peak {
  int band = 0;     // 0 near, 1 middle, 2 far
  int variant = 0;  // peak mesh variant
  glm::vec3 at{0.0f};
  double turn = 0.0;
  double height = 0.0;  // after the low bearing's cut
  double drawn_height = 0.0;
  double width = 0.0;
};
std::vector<Peak> peaks(int domain);
std::string_view band_color(int band);
// The share of a peak's drawn height kept at ground angle `angle`.
double peak_height_share(double angle);

// Height at least TALL_HEIGHT and at least TALL_RATIO times the larger of width and depth.
bool is_tall(const glm::vec3& size);
// The mesh's box size times the scale of the first instance, axis by axis.
glm::vec3 piece_size(const render::MultiMesh& mm);
// Sets `distance` as the far draw distance of `node` and every drawable below it.
void cull(Node& node, float distance);

}  // namespace zerav::Valley
