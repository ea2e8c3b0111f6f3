// Meshes built in code: surfaces of triangles with normals, float colours, UVs and indices,
// the primitive shapes, appending with a transform, and bounding boxes.
#pragma once

#include "engine/render/resource.hpp"
#include "engine/render/skinning.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zerav::render {

class Material;

// An axis-aligned box. An empty box (no point added) has min > max.
struct Aabb {
  glm::vec3 min{std::numeric_limits<float>::max()};
  glm::vec3 max{std::numeric_limits<float>::lowest()};

  static Aabb of(glm::vec3 a, glm::vec3 b);
  bool empty() const { return min.x > max.x; }
  glm::vec3 center() const { return (min + max) * 0.5f; }
  glm::vec3 size() const { return empty() ? glm::vec3(0.0f) : max - min; }
  void add(glm::vec3 p);
  void merge(const Aabb& other);
  Aabb grown(float margin) const;
  // The box around this box after `m` (all eight corners).
  Aabb transformed(const glm::mat4& m) const;
  bool contains(glm::vec3 p) const;
  bool operator==(const Aabb&) const = default;
};

enum class PrimitiveType : uint8_t { TRIANGLES, TRIANGLE_STRIP, LINES };

// A run of a surface's index list and the box of its triangles. In a surface that draws many
// pieces at once (Surface::reach_parts), a part also keeps its piece's own draw distances,
// measured from the eye to `anchor` as a lone piece's are to its box centre (end 0: no limit).
struct SurfacePart {
  uint32_t first = 0, count = 0;  // in indices
  Aabb box;
  glm::vec3 anchor{0.0f};
  float begin = 0.0f, end = 0.0f;
};

// One surface: parallel vertex arrays (normals, colours and UVs are either empty or one per
// position) and optional indices. Colours are floats and may exceed 1 (glow through tonemap).
struct Surface {
  PrimitiveType primitive = PrimitiveType::TRIANGLES;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> indices;
  std::shared_ptr<Material> material;  // the surface's own material; instances may override
  std::shared_ptr<SurfaceSkin> skin;   // bone influences of a skinned surface, else null
  // Runs of the index list that lie apart, so a view can draw only those it meets (see
  // split_into_parts); empty: drawn whole. Only good while they tile the index list.
  std::vector<SurfacePart> parts;
  // Each part is drawn only within its own draw distances and where it meets the view, whatever
  // the surface's box does.
  bool reach_parts = false;

  size_t vertex_count() const { return positions.size(); }
  // Indices drawn (the index count, or the vertex count when not indexed).
  size_t element_count() const { return indices.empty() ? positions.size() : indices.size(); }
  size_t triangle_count() const;
  // False when an attribute array has the wrong length or an index is out of range.
  bool valid() const;
  Aabb aabb() const;

  // Smooth normals average the faces around each vertex (shared vertices only); flat normals
  // split every triangle into its own vertices first so each face keeps its own normal.
  void generate_normals(bool smooth = true);
  // Merges vertices closer than `epsilon` whose other attributes match, then re-indexes.
  void weld(float epsilon = 1e-5f);
  // Triangle strips and unindexed lists become indexed triangle lists.
  void to_indexed_triangles();
  // Orders the triangles by the square of `cell` metres (across x and z) their centre lies in,
  // one part per square, so that the parts a view meets can be drawn alone. The triangles
  // themselves are unchanged.
  void split_into_parts(float cell);
  // The parts, when they still tile the index list from its start, else none.
  bool has_parts() const;
};

class Mesh;

// A coarser copy of a mesh, drawn from `distance` metres on (divided by the quality's bias).
struct MeshLod {
  float distance = 0.0f;
  std::shared_ptr<Mesh> mesh;
};

class Mesh : public Resource {
 public:
  std::vector<Surface> surfaces;
  std::vector<MeshLod> lods;  // by distance, nearest first

  Surface& add_surface(Surface s = {});
  size_t surface_count() const { return surfaces.size(); }
  // Cached until the next changed().
  Aabb aabb() const;
  size_t triangle_count() const;

  // Adds the surfaces of `other` moved by `transform` (normals by its inverse transpose).
  // With `merge`, a surface whose material is the same object (or both null) joins the
  // existing surface with that material instead of becoming a new one.
  void append(const Mesh& other, const glm::mat4& transform = glm::mat4(1.0f), bool merge = true);

 private:
  mutable Aabb aabb_;
  mutable uint64_t aabb_version_ = 0;
};

// Adds the triangles of `from` to `to`, moved by `transform` (normals too, mirrored transforms
// included) and with its vertex colours multiplied by `tint`: many placed pieces baked into
// one surface that draws as one. Missing normals are up, missing colours white, missing UVs 0.
void append_baked(Surface& to, const Surface& from, const glm::mat4& transform,
                  const glm::vec4& tint = glm::vec4(1.0f));

// Adds a surface with given positions (three per triangle when `indices` is empty) and
// normals generated smooth or flat when `normals` is empty.
std::shared_ptr<Mesh> make_surface_mesh(std::vector<glm::vec3> positions,
                                        std::vector<uint32_t> indices = {},
                                        std::vector<glm::vec3> normals = {},
                                        std::vector<glm::vec4> colors = {},
                                        std::vector<glm::vec2> uvs = {}, bool smooth = true);

// Primitive shapes, centred on the origin unless noted (Y up). Each has one surface with
// normals and UVs.
Surface box_surface(glm::vec3 size = glm::vec3(1.0f));
// Cylinders and cones: bottom radius at y = -height/2, top at +height/2. `rings` adds rows of
// vertices between the ends; caps close the ends (a radius of 0 closes to a point without one).
Surface cylinder_surface(float top_radius = 0.5f, float bottom_radius = 0.5f, float height = 2.0f,
                         int radial_segments = 64, int rings = 4, bool cap_top = true,
                         bool cap_bottom = true);
Surface sphere_surface(float radius = 0.5f, int radial_segments = 64, int rings = 32,
                       float height = -1.0f /* -1: 2 * radius */);
// A torus around Y: `inner_radius` and `outer_radius` are the hole and the outside edge.
Surface torus_surface(float inner_radius = 0.5f, float outer_radius = 1.0f, int rings = 64,
                      int ring_segments = 32);
// A quad in the XY plane facing +Z.
Surface quad_surface(glm::vec2 size = glm::vec2(1.0f));
// A plane in the XZ plane facing +Y, with subdivisions along X and Z.
Surface plane_surface(glm::vec2 size = glm::vec2(2.0f), int subdivide_width = 0,
                      int subdivide_depth = 0);
// A capsule along Y: total height includes both half-spheres.
Surface capsule_surface(float radius = 0.5f, float height = 2.0f, int radial_segments = 64,
                        int rings = 8);

std::shared_ptr<Mesh> mesh_of(Surface s);

// A copy of `surface` simplified (meshoptimizer) toward `ratio` of its triangles while the
// shape moves by at most `max_error` of its size; the result keeps the surface's vertices it
// uses and its material. Surfaces that are not triangle lists come back unchanged.
// With `lock_border` the open edges stay where they are, so that pieces of one surface (terrain
// chunks) simplified apart still meet without cracks.
Surface simplified(const Surface& surface, float ratio, float max_error = 0.02f,
                   bool lock_border = false);
// Adds detail levels to `mesh`: one per step, `ratio` of the triangles from `distance` on.
// A level that saves under a tenth of the triangles of the one before is left out.
struct LodStep {
  float ratio;
  float distance;
  float max_error = 0.02f;
  bool lock_border = false;
};
void generate_lods(Mesh& mesh, const std::vector<LodStep>& steps);

}  // namespace zerav::render
