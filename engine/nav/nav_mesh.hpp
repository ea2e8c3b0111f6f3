// Navigation meshes: a tiled bake from our own source triangles with carved obstruction prisms,
// and path queries on the result with the ends snapped to the mesh. Recast and Detour stay
// behind this header.
//
// Sections: source geometry, bake settings, NavMesh (queries), bake.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zerav::nav {

// --- Source geometry ----------------------------------------------------------------------------

// A convex outline on the ground plane raised into a prism: every walkable cell inside it, from
// `bottom` up to `bottom + height`, is cut out of the mesh as it stands (the agent radius is not
// added again, so the outline already holds whatever gap it should keep).
struct Prism {
  std::vector<glm::vec2> outline;  // (x, z) corners in order, convex
  float bottom = 0.0f;
  float height = 0.0f;
};

// Triangles in world coordinates. An upward-facing triangle winds clockwise seen from above
// (corners (x, z), (x + 1, z), (x + 1, z + 1) face up); the other way round it faces down and
// is never walked on.
struct Source {
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<Prism> prisms;

  void add_triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
  size_t triangle_count() const { return indices.size() / 3; }
};

// --- Bake settings ------------------------------------------------------------------------------

struct BakeSettings {
  float cell_size = 0.25f;    // metres across a voxel
  float cell_height = 0.25f;  // metres up a voxel
  float agent_radius = 0.5f;
  float agent_height = 1.8f;  // the character capsule's height
  float max_climb = 0.5f;
  float max_slope_degrees = 45.0f;
  // Regions smaller than this many cells across are dropped; up to the merge size they join a
  // neighbour.
  int region_min_size = 2;
  int region_merge_size = 20;
  float edge_max_length = 12.0f;         // metres; 0 keeps edges whole
  float edge_max_error = 1.3f;           // cells
  float detail_sample_distance = 6.0f;   // cells
  float detail_sample_max_error = 1.0f;  // cell heights
  // 128-cell tiles bake fastest here (32 m at 0.25 m cells).
  int tile_cells = 128;
  // Tiles are built on this many threads (0: the machine's cores, at most 8).
  int threads = 0;
};

// --- Queries ------------------------------------------------------------------------------------

class NavMesh {
 public:
  // Nodes a path search may open: fewer cuts about one reachable path in a hundred short.
  static constexpr int MAX_SEARCH_NODES = 8192;
  static constexpr int MAX_PATH_POLYS = 2048;
  static constexpr int MAX_PATH_POINTS = 512;
  // How far (half sizes, metres) from a query point the mesh is looked for.
  static constexpr glm::vec3 SNAP_REACH{12.0f, 16.0f, 12.0f};

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // The shortest path from the mesh point nearest `from` to the one nearest `to`, turned into
  // the corners of its corridor, start and end included, on the mesh's ground. Empty (with a log
  // line) when an end is off the mesh or not finite; when `to` cannot be reached the path ends
  // at the reachable point nearest to it. Queries share one search state: main thread only.
  std::vector<glm::vec3> path(const glm::vec3& from, const glm::vec3& to);
  // The mesh point nearest `point`, on the mesh's ground; none when there is none within reach.
  std::optional<glm::vec3> snap(const glm::vec3& point);

  int tile_count() const { return tiles_; }
  int polygon_count() const { return polygons_; }

  struct Detour;  // the library's mesh and query, opaque here

 private:
  friend struct Baking;
  NavMesh() = default;
  std::unique_ptr<Detour> detour_;
  int tiles_ = 0;
  int polygons_ = 0;
};

// --- Bake ---------------------------------------------------------------------------------------

struct BakeStats {
  int tiles_built = 0;    // tiles that hold walkable polygons
  int tiles_skipped = 0;  // tiles whose triangles left nothing to walk on
  double seconds = 0.0;   // wall time of the whole bake
  size_t bytes = 0;       // size of the tile data
};

struct BakeResult {
  std::shared_ptr<NavMesh> mesh;  // none on failure
  std::string error;              // Spanish, empty on success
  BakeStats stats;
};

// Bakes `source` on the calling thread (tiles spread over worker threads). Bad input (indices
// out of range, coordinates not finite, settings out of range, nothing walkable) fails with a
// message instead of reaching the libraries. `cancel`, when given and set, stops between tiles.
[[nodiscard]] BakeResult bake(const Source& source, const BakeSettings& settings = {},
                              const std::atomic<bool>* cancel = nullptr);

}  // namespace zerav::nav
