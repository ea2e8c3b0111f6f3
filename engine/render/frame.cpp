/*
 * Gathers the parts of a frame that need no GL: instance lists with a cached bounding box, box
 * tests against a view's planes, gradient lookup, drawing order and the choice of point lights.
 * Edits to a MultiMesh go through changed(), and aabb() rebuilds its box only when a version has
 * moved on. Frame::finish() runs once the lists and the camera position are filled in, since it
 * reorders the items and ranks lights by distance from that position. Masks from lights_reaching()
 * name lights by index, so they hold only while the light list keeps its order.
 */
#include "engine/render/frame.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <iterator>

namespace zerav::render {

// Instances that stay keep their values; added ones start with an identity transform, white colour
// and zero custom data. The three arrays are always resized together, so one index fits all of
// them.
void MultiMesh::set_instance_count(size_t n) {
  transforms_.resize(n, glm::mat4(1.0f));
  colors_.resize(n, glm::vec4(1.0f));
  custom_.resize(n, glm::vec4(0.0f));
  changed();
}

// A negative count means all, and a larger one is capped: 10 visible of 4 instances gives 4, so
// aabb() never indexes past the transforms.
size_t MultiMesh::visible_count() const {
  if (visible_ < 0) return transforms_.size();
  return std::min(static_cast<size_t>(visible_), transforms_.size());
}

void MultiMesh::set_instance_transform(size_t i, const glm::mat4& t) {
  if (i >= transforms_.size()) return;
  transforms_[i] = t;
  changed();
}

void MultiMesh::set_instance_color(size_t i, const glm::vec4& c) {
  if (i >= colors_.size()) return;
  colors_[i] = c;
  changed();
}

void MultiMesh::set_instance_custom_data(size_t i, const glm::vec4& c) {
  if (i >= custom_.size()) return;
  custom_[i] = c;
  changed();
}

// The transforms alone set the count: shorter colour or custom lists are padded with the defaults,
// longer ones are cut.
void MultiMesh::set_instances(std::vector<glm::mat4> transforms, std::vector<glm::vec4> colors,
                              std::vector<glm::vec4> custom) {
  const size_t n = transforms.size();
  transforms_ = std::move(transforms);
  colors_ = std::move(colors);
  custom_ = std::move(custom);
  colors_.resize(n, glm::vec4(1.0f));
  custom_.resize(n, glm::vec4(0.0f));
  changed();
}

Aabb MultiMesh::aabb() const {
  if (!mesh) return Aabb{};
  // The box depends on the instances and on the mesh, so both versions are compared. A new visible
  // count resets the stored version to force a rebuild.
  if (aabb_version_ != version() || aabb_mesh_version_ != mesh->version()) {
    Aabb box;
    const Aabb local = mesh->aabb();
    for (size_t i = 0; i < visible_count(); ++i) box.merge(local.transformed(transforms_[i]));
    aabb_ = box;
    aabb_version_ = version();
    aabb_mesh_version_ = mesh->version();
  }
  return aabb_;
}

Frustum Frustum::from_matrix(const glm::mat4& m) {
  Frustum f;
  // Rows of the matrix (glm is column-major: m[col][row]).
  auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
  const glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A clip-space point is inside when -w <= x <= w, and likewise for y and z. Each bound becomes a
  // plane: x >= -w is dot(r3 + r0, p) >= 0.
  f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (auto& p : f.planes) {
    float len = glm::length(glm::vec3(p));
    // Dividing all four components keeps the plane where it is and makes its result a distance.
    if (len > 0.0f) p /= len;
  }
  return f;
}

bool Frustum::intersects(const Aabb& box) const {
  if (box.empty()) return false;
  for (const auto& p : planes) {
    // The corner furthest along the plane normal.
    glm::vec3 v(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                p.z >= 0 ? box.max.z : box.min.z);
    // If even this corner is behind one plane, the whole box is. For plane (1, 0, 0, -2) and a box
    // with x from 0 to 1, 1 - 2 = -1 rejects it. A box outside near a frustum corner may still
    // pass, which costs a draw but loses nothing visible.
    if (glm::dot(glm::vec3(p), v) + p.w < 0.0f) return false;
  }
  return true;
}

glm::vec3 Gradient::sample(float t) const {
  // Without stops the result is t in each channel, so a grade leaves the image as it was.
  if (stops.empty()) return glm::vec3(t);
  if (t <= stops.front().position) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i) {
    const Stop& a = stops[i - 1];
    const Stop& b = stops[i];
    if (t <= b.position) {
      const float span = b.position - a.position;
      return span > 0.0f ? glm::mix(a.color, b.color, (t - a.position) / span) : b.color;
    }
  }
  return stops.back().color;
}

namespace {

// Opaque items in drawing order: by priority, in groups of one material, mesh and surface (kept
// together so that instancing merges them), the group with the nearest item first, near first
// within a group. Near surfaces fill depth early, so a single-sampled target shades fewer of
// the pixels they hide.
void sort_opaque(std::vector<DrawItem>& items) {
  auto same_group = [](const DrawItem& a, const DrawItem& b) {
    return a.priority == b.priority && a.overlay == b.overlay && a.material == b.material &&
           a.mesh == b.mesh && a.surface == b.surface;
  };
  std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.priority != b.priority) return a.priority < b.priority;
    if (a.overlay != b.overlay) return !a.overlay;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.surface != b.surface) return a.surface < b.surface;
    return a.depth < b.depth;
  });
  struct Group {
    size_t begin, end;
  };
  // With A at depths 2 and 9 and B at 5, the runs are A2 A9 and B5, and A's is drawn first: A9
  // stays ahead of B5 to keep the group whole.
  std::vector<Group> groups;
  for (size_t i = 0; i < items.size();) {
    size_t j = i + 1;
    while (j < items.size() && same_group(items[i], items[j])) ++j;
    groups.push_back({i, j});
    i = j;
  }
  // A group's first item is its nearest.
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& ga, const Group& gb) {
    const DrawItem& a = items[ga.begin];
    const DrawItem& b = items[gb.begin];
    if (a.priority != b.priority) return a.priority < b.priority;
    if (a.overlay != b.overlay) return !a.overlay;
    return a.depth < b.depth;
  });
  std::vector<DrawItem> sorted;
  sorted.reserve(items.size());
  for (const Group& g : groups) {
    sorted.insert(sorted.end(), std::make_move_iterator(items.begin() + g.begin),
                  std::make_move_iterator(items.begin() + g.end));
  }
  items = std::move(sorted);
}

}  // namespace

void Frame::finish() {
  sort_opaque(opaque);
  std::stable_sort(transparent.begin(), transparent.end(),
                   [](const DrawItem& a, const DrawItem& b) {
                     if (a.priority != b.priority) return a.priority < b.priority;
                     if (a.depth != b.depth) return a.depth > b.depth;
                     // At equal depth the overlay comes last, so that it blends over the surface.
                     return !a.overlay && b.overlay;
                   });
  // Casters only need few state changes; their order does not show.
  for (auto& c : shadow.cascades) {
    std::stable_sort(c.casters.begin(), c.casters.end(), [](const DrawItem& a, const DrawItem& b) {
      if (a.material != b.material) return a.material < b.material;
      if (a.mesh != b.mesh) return a.mesh < b.mesh;
      return a.surface < b.surface;
    });
  }
  keep_nearest_lights(point_lights, camera.position);
}

void keep_nearest_lights(std::vector<PointLightData>& lights, glm::vec3 eye) {
  // A list that already fits keeps its order, so masks made from it stay valid when finish() calls
  // this again.
  if (lights.size() <= Frame::MAX_POINT_LIGHTS) return;
  // Ranked by distance to the edge of the reach: a light 30 away with range 25 scores 5 and beats
  // one 10 away with range 2, which scores 8.
  std::partial_sort(lights.begin(), lights.begin() + Frame::MAX_POINT_LIGHTS, lights.end(),
                    [&](const PointLightData& a, const PointLightData& b) {
                      return glm::distance(a.position, eye) - a.range <
                             glm::distance(b.position, eye) - b.range;
                    });
  lights.resize(Frame::MAX_POINT_LIGHTS);
}

uint32_t lights_reaching(const std::vector<PointLightData>& lights, const Aabb& box) {
  if (box.empty()) return 0;
  uint32_t mask = 0;
  const size_t n = std::min(lights.size(), Frame::MAX_POINT_LIGHTS);
  for (size_t i = 0; i < n; ++i) {
    // Clamping the centre to the box gives the box's nearest point, or the centre itself when it
    // lies inside, where the distance is 0.
    const glm::vec3 nearest = glm::clamp(lights[i].position, box.min, box.max);
    const glm::vec3 d = nearest - lights[i].position;
    // Squared lengths spare a root: 2 away with range 2.5 is 4 < 6.25, so the bit is set. A sphere
    // that just touches the box does not count.
    if (glm::dot(d, d) < lights[i].range * lights[i].range) mask |= 1u << i;
  }
  return mask;
}

}  // namespace zerav::render
