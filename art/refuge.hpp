// The dressing of the crystal valley around its refuge: bamboo groves, plum and pine trees, far
// grass with flowers, the pond with its lilies, arched bridge and lanterns, the five-tiered
// pagoda, shrine gates and lanterns along the trails and flagstones on them. Purely visual and
// the same on every start: every placement comes from one generator with a fixed seed, drawn in
// a fixed order. Everything is emitted as instanced batches by 80 m cell (the pond's water and
// the pagoda's light apart), whose reach, count and shadows follow the world detail.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"

namespace zerav::Refuge {

inline constexpr uint64_t SEED = 4401;
inline constexpr glm::dvec2 POND{-45.0, 36.0};
inline constexpr double POND_RADIUS = 9.5;
inline constexpr glm::dvec2 PAGODA{0.0, -78.0};
inline constexpr double PAGODA_SCALE = 1.45;
inline constexpr std::string_view PAGODA_WALL = "8e2a22";
inline constexpr double CELL = 80.0;
inline constexpr float FAR_HIGH = 140.0f;
inline constexpr float FAR_LOW = 55.0f;
inline constexpr double LOW_SHARE = 0.35;
inline constexpr double PLAZA_CLEAR = 15.0;
inline constexpr double SPOT_CLEAR = 14.0;
inline constexpr int MAX_GROVES = 18;
inline constexpr int GROVE_ATTEMPTS = 400;
inline constexpr int STALKS = 16;
inline constexpr int STALK_CARDS = 7;
inline constexpr int MAX_TREES = 54;
inline constexpr int TREE_ATTEMPTS = 900;
inline constexpr int GRASS_DRAWS = 9000;
inline constexpr int LILY_DRAWS = 22;
inline constexpr int PLANKS = 15;

inline constexpr std::string_view LACQUER = "b8322a";
inline constexpr std::string_view ROOF = "2c3f4a";
inline constexpr std::string_view GOLD = "d8a84a";
inline constexpr std::string_view STONE = "8a8478";
inline constexpr std::string_view WOOD = "5a3a26";
inline constexpr std::string_view BARK = "4a3328";
inline constexpr std::string_view WARM = "ffb45e";

// A circle on x and z that groves and trees keep out of.
struct Taken {
  glm::dvec2 at;
  double radius;
};

// Instances gathered by (cell, mesh, material, shadow flag), in the order keys first appear.
class Batches {
 public:
  static glm::ivec2 cell_of(const glm::vec3& p);
  void add(glm::ivec2 cell, const std::shared_ptr<render::Mesh>& mesh,
           const std::shared_ptr<render::Material>& material, const glm::mat4& transform,
           const glm::vec4& colour = glm::vec4(1.0f), bool shadows = true);
  // One instanced view per group, in order, at the world's origin, added to `world`.
  std::vector<render::MultiMeshInstance3D*> emit(Node3D& world) const;
  size_t group_count() const { return order_.size(); }

 private:
  using Key = std::tuple<int, int, const render::Mesh*, const render::Material*, bool>;
  struct Group {
    std::shared_ptr<render::Mesh> mesh;
    std::shared_ptr<render::Material> material;
    bool shadows = true;
    std::vector<glm::mat4> transforms;
    std::vector<glm::vec4> colours;
  };
  std::map<Key, size_t> index_;
  std::vector<Group> order_;
};

// The shared meshes: "box", "cylinder", "roof", "stalk", "card" (a leaf card) and "petal_card"
// (a blossom card); null for another name.
std::shared_ptr<render::Mesh> mesh(std::string_view name);
// The shared materials of the dressing's pieces.
std::shared_ptr<render::Material> solid_material();
std::shared_ptr<render::Material> glow_material();
std::shared_ptr<render::Material> stalk_material();

// The least flat distance from (x, z) to the trails from the refuge centre to each spot place
// of domain 0.
double trail_distance(glm::dvec2 p);
// Where a grove or tree may stand with clearance `c`.
bool is_free(glm::dvec2 p, const std::vector<Taken>& taken, double c = 0.0);
// No layout prop of any domain nearer than its collider radius plus `clearance`.
bool clear_of_props(glm::dvec2 p, double clearance);
// The places taken before any grove or tree: domain 0's layout props, the pond, the pagoda.
std::vector<Taken> first_taken();

// Builds the whole dressing into `world`; returns its batches.
std::vector<render::MultiMeshInstance3D*> build(Node3D& world);
// Reach, instance count and shadows of each batch for the world detail.
void apply_quality(const std::vector<render::MultiMeshInstance3D*>& views, bool high_quality);

}  // namespace zerav::Refuge
