/*
 * Builds triangle geometry on the CPU: shape generators fill a Surface, Surface methods reshape
 * it, and Mesh gathers surfaces and caches their joint bounds. Much of the editing code first
 * calls to_indexed_triangles, so its loops can assume one list layout in place of strips or
 * unindexed vertices. The shape generators mostly feed a shared grid helper, which fixes the
 * winding and UV layout. Detail levels are built last, from a mesh's finished surfaces. Changes to
 * a mesh's surfaces must be followed by changed(), because the cached box is recomputed when the
 * version moves.
 */
#include "engine/render/mesh.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace zerav::render {

// ---- Aabb ----------------------------------------------------------------------------------

Aabb Aabb::of(glm::vec3 a, glm::vec3 b) {
  Aabb box;
  box.add(a);
  box.add(b);
  return box;
}

void Aabb::add(glm::vec3 p) {
  min = glm::min(min, p);
  max = glm::max(max, p);
}

void Aabb::merge(const Aabb& other) {
  // An empty box holds the largest float as min and the lowest as max, so adding those two as
  // points would stretch this box over the whole float range.
  if (other.empty()) return;
  add(other.min);
  add(other.max);
}

Aabb Aabb::grown(float margin) const {
  if (empty()) return *this;
  return Aabb{min - glm::vec3(margin), max + glm::vec3(margin)};
}

Aabb Aabb::transformed(const glm::mat4& m) const {
  if (empty()) return *this;
  Aabb out;
  for (int i = 0; i < 8; ++i) {
    // The three low bits of i pick min or max for x, y and z: i = 5 (binary 101) gives max.x,
    // min.y, max.z. All eight corners are needed because a rotation can make any of them the new
    // extreme.
    glm::vec3 c((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
    out.add(glm::vec3(m * glm::vec4(c, 1.0f)));
  }
  return out;
}

bool Aabb::contains(glm::vec3 p) const {
  // Points on the faces count as inside. An empty box contains nothing, since no x is both at
  // least its min and at most its max.
  return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
         p.z <= max.z;
}

// ---- Surface -------------------------------------------------------------------------------

size_t Surface::triangle_count() const {
  // Leftover elements that do not fill a triangle are not counted: 7 elements give 2 triangles as
  // a list, while 5 give 3 as a strip. The test for n >= 3 keeps the unsigned n - 2 from wrapping
  // round.
  size_t n = element_count();
  switch (primitive) {
    case PrimitiveType::TRIANGLES:
      return n / 3;
    case PrimitiveType::TRIANGLE_STRIP:
      return n >= 3 ? n - 2 : 0;
    case PrimitiveType::LINES:
      return 0;
  }
  return 0;
}

bool Surface::valid() const {
  // An empty attribute array means absent and passes. Methods here that index the arrays without
  // bounds checks rely on these rules.
  size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) return false;
  if (!colors.empty() && colors.size() != n) return false;
  if (!uvs.empty() && uvs.size() != n) return false;
  for (uint32_t i : indices) {
    if (i >= n) return false;
  }
  return true;
}

Aabb Surface::aabb() const {
  Aabb box;
  for (const auto& p : positions) box.add(p);
  return box;
}

void Surface::split_into_parts(float cell) {
  // Clearing first means that an early return leaves no parts, so the surface is drawn whole. The
  // triangle count is taken after to_indexed_triangles, because an unindexed list has no indices
  // to count before it.
  parts.clear();
  if (primitive != PrimitiveType::TRIANGLES || cell <= 0.0f || !valid()) return;
  to_indexed_triangles();
  const size_t n = indices.size() / 3;
  using Square = std::pair<int64_t, int64_t>;
  std::vector<std::pair<Square, uint32_t>> order(n);
  for (size_t t = 0; t < n; ++t) {
    const glm::vec3 c = (positions[indices[3 * t]] + positions[indices[3 * t + 1]] +
                         positions[indices[3 * t + 2]]) /
                        3.0f;
    // Floor, not a plain cast, keeps squares equal in size across zero: with cell 10, a centre at
    // x = -0.5 falls in square -1, where truncation would put it in square 0 along with x = 0.5.
    // The key compares z first, then x.
    order[t] = {{static_cast<int64_t>(std::floor(c.z / cell)),
                 static_cast<int64_t>(std::floor(c.x / cell))},
                static_cast<uint32_t>(t)};
  }
  // Stable, so triangles within one square keep their relative order. With cell 10 and centres (x,
  // z) of (3, 2), (14, 2) and (5, 8), the order becomes 0, 2, 1 and the parts cover indices 0 to 5
  // and 6 to 8.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> sorted;
  sorted.reserve(indices.size());
  for (size_t i = 0; i < n; ++i) {
    // Equal squares are now neighbours, so a change of key starts a new part at the current end of
    // the sorted list. That makes the parts tile the list without gaps, which has_parts checks.
    if (i == 0 || order[i].first != order[i - 1].first) {
      parts.push_back({static_cast<uint32_t>(sorted.size()), 0, Aabb{}});
    }
    SurfacePart& part = parts.back();
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = indices[3 * order[i].second + k];
      sorted.push_back(v);
      part.box.add(positions[v]);
    }
    part.count += 3;
  }
  indices = std::move(sorted);
}

bool Surface::has_parts() const {
  if (parts.empty()) return false;
  uint32_t next = 0;
  for (const SurfacePart& p : parts) {
    // Each part must start where the one before ended, and the last must end at the index count.
    // Only the runs are compared; index values and boxes are not looked at.
    if (p.first != next) return false;
    next += p.count;
  }
  return next == indices.size();
}

void Surface::to_indexed_triangles() {
  // Lines are left as they are, so callers that need triangles must still check the primitive
  // afterwards, as generate_normals does.
  if (primitive == PrimitiveType::LINES) return;
  std::vector<uint32_t> src = indices;
  if (src.empty()) {
    src.resize(positions.size());
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i);
  }
  if (primitive == PrimitiveType::TRIANGLE_STRIP) {
    std::vector<uint32_t> tri;
    // Each vertex from the third on closes one triangle with the two before it. Five vertices give
    // (0, 1, 2), (2, 1, 3), (2, 3, 4). Fewer than three give none.
    for (size_t i = 2; i < src.size(); ++i) {
      // Odd triangles of a strip are wound the other way; swap to keep one facing.
      if (i % 2 == 0) {
        tri.insert(tri.end(), {src[i - 2], src[i - 1], src[i]});
      } else {
        tri.insert(tri.end(), {src[i - 1], src[i - 2], src[i]});
      }
    }
    src = std::move(tri);
    primitive = PrimitiveType::TRIANGLES;
  }
  indices = std::move(src);
}

void Surface::generate_normals(bool smooth) {
  to_indexed_triangles();
  if (primitive != PrimitiveType::TRIANGLES) return;
  if (!smooth) {
    // Unshare: every triangle gets its own three vertices.
    Surface flat;
    flat.primitive = primitive;
    flat.material = material;
    // Attributes are copied once per index, so a vertex shared by four triangles becomes four
    // vertices. The result needs no index list: vertices 3t to 3t + 2 are triangle t.
    for (uint32_t idx : indices) {
      flat.positions.push_back(positions[idx]);
      if (!colors.empty()) flat.colors.push_back(colors[idx]);
      if (!uvs.empty()) flat.uvs.push_back(uvs[idx]);
    }
    flat.normals.resize(flat.positions.size());
    for (size_t t = 0; t + 2 < flat.positions.size(); t += 3) {
      glm::vec3 n = glm::cross(flat.positions[t + 1] - flat.positions[t],
                               flat.positions[t + 2] - flat.positions[t]);
      float len = glm::length(n);
      // A triangle with no area has a zero cross product, and dividing by its length would give
      // NaN, so it gets an up normal instead.
      n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
      flat.normals[t] = flat.normals[t + 1] = flat.normals[t + 2] = n;
    }
    flat.indices.clear();
    *this = std::move(flat);
    return;
  }
  // Existing normals are discarded and the sums start from zero. A vertex that no triangle uses
  // keeps a zero sum and ends up with the up normal below.
  normals.assign(positions.size(), glm::vec3(0.0f));
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    // Area-weighted: the unnormalised cross product.
    glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (auto& n : normals) {
    float len = glm::length(n);
    n = len > 0.0f ? n / len : glm::vec3(0, 1, 0);
  }
}

void Surface::weld(float epsilon) {
  to_indexed_triangles();
  // Grid cells are as wide as the merge distance, so a vertex within epsilon lies at most one cell
  // away on each axis and the 27 cells searched below are enough. With epsilon 0.01, x = 0.0199
  // and x = 0.0201 fall in cells 1 and 2 yet are still compared. The fallback avoids dividing by
  // zero when epsilon is not positive.
  const float cell = epsilon > 0.0f ? epsilon : 1e-6f;
  using Key = std::tuple<int64_t, int64_t, int64_t>;
  std::map<Key, std::vector<uint32_t>> grid;
  std::vector<uint32_t> remap(positions.size());
  Surface out;
  out.primitive = primitive;
  out.material = material;
  // Vertices at one point with different normals, colours or UVs stay apart, which preserves hard
  // edges and texture seams.
  auto same_attrs = [&](uint32_t a, uint32_t b) {
    if (!normals.empty() && glm::length(normals[a] - normals[b]) > 1e-4f) return false;
    if (!colors.empty() && glm::length(colors[a] - colors[b]) > 1e-4f) return false;
    if (!uvs.empty() && glm::length(uvs[a] - uvs[b]) > 1e-5f) return false;
    return true;
  };
  std::vector<uint32_t> kept;  // original index of each output vertex
  for (uint32_t i = 0; i < positions.size(); ++i) {
    glm::vec3 p = positions[i];
    Key k{static_cast<int64_t>(std::floor(p.x / cell)),
          static_cast<int64_t>(std::floor(p.y / cell)),
          static_cast<int64_t>(std::floor(p.z / cell))};
    int64_t found = -1;
    for (int64_t dx = -1; dx <= 1 && found < 0; ++dx) {
      for (int64_t dy = -1; dy <= 1 && found < 0; ++dy) {
        for (int64_t dz = -1; dz <= 1 && found < 0; ++dz) {
          auto it = grid.find({std::get<0>(k) + dx, std::get<1>(k) + dy, std::get<2>(k) + dz});
          if (it == grid.end()) continue;
          for (uint32_t o : it->second) {
            // The comparison is with the kept vertex, not with others merged into it, so merges do
            // not chain. For points at 0, 0.8 and 1.6 epsilon along a line, the second joins the
            // first but the third is kept as new. The grid stores output indices, which is why
            // kept[o] is needed to reach the original arrays.
            if (glm::length(positions[kept[o]] - p) <= epsilon && same_attrs(kept[o], i)) {
              found = o;
              break;
            }
          }
        }
      }
    }
    if (found < 0) {
      found = static_cast<int64_t>(kept.size());
      kept.push_back(i);
      grid[k].push_back(static_cast<uint32_t>(found));
    }
    remap[i] = static_cast<uint32_t>(found);
  }
  for (uint32_t o : kept) {
    out.positions.push_back(positions[o]);
    if (!normals.empty()) out.normals.push_back(normals[o]);
    if (!colors.empty()) out.colors.push_back(colors[o]);
    if (!uvs.empty()) out.uvs.push_back(uvs[o]);
  }
  // The index count does not change: a triangle whose corners were merged stays in the list with
  // no area.
  for (uint32_t idx : indices) out.indices.push_back(remap[idx]);
  *this = std::move(out);
}

// ---- Mesh ----------------------------------------------------------------------------------

Surface& Mesh::add_surface(Surface s) {
  // The returned reference lasts until the surfaces vector next reallocates, so do not hold it
  // across another add. If the surface is edited through it after aabb() has been called,
  // changed() must be called again.
  surfaces.push_back(std::move(s));
  changed();
  return surfaces.back();
}

Aabb Mesh::aabb() const {
  if (aabb_version_ != version()) {
    Aabb box;
    for (const auto& s : surfaces) box.merge(s.aabb());
    aabb_ = box;
    aabb_version_ = version();
  }
  return aabb_;
}

size_t Mesh::triangle_count() const {
  size_t n = 0;
  for (const auto& s : surfaces) n += s.triangle_count();
  return n;
}

void append_baked(Surface& to, const Surface& from, const glm::mat4& transform,
                  const glm::vec4& tint) {
  // The cofactor matrix turns normals as the inverse transpose does, up to size and the sign
  // that a mirrored transform flips.
  const glm::mat3 m(transform);
  const glm::mat3 cof(glm::cross(m[1], m[2]), glm::cross(m[2], m[0]), glm::cross(m[0], m[1]));
  // This dot product is the determinant, negative for a mirroring transform. For scale (-1, 1, 1)
  // the cofactor turns the normal (0, 1, 0) into (0, -1, 0), and the factor -1 turns it back up.
  const float mirrored = glm::dot(m[0], cof[0]) < 0.0f ? -1.0f : 1.0f;
  // Taken before any vertex is added, so it is the offset for the new indices: with 8 vertices
  // already there, index 2 becomes 10. Every attribute is then pushed for each vertex, so `to`
  // must start empty or with all four arrays full and an index list. Indices are copied without
  // conversion, so `from` should be a triangle list.
  const auto first = static_cast<uint32_t>(to.positions.size());
  for (size_t v = 0; v < from.positions.size(); ++v) {
    to.positions.push_back(glm::vec3(transform * glm::vec4(from.positions[v], 1.0f)));
    to.normals.push_back(from.normals.empty() ? glm::vec3(0.0f, 1.0f, 0.0f)
                                              : glm::normalize(cof * from.normals[v]) * mirrored);
    to.colors.push_back(from.colors.empty() ? tint : tint * from.colors[v]);
    to.uvs.push_back(from.uvs.empty() ? glm::vec2(0.0f) : from.uvs[v]);
  }
  if (from.indices.empty()) {
    for (size_t v = 0; v < from.positions.size(); ++v)
      to.indices.push_back(first + static_cast<uint32_t>(v));
  } else {
    for (const uint32_t k : from.indices) to.indices.push_back(first + k);
  }
}

void Mesh::append(const Mesh& other, const glm::mat4& transform, bool merge) {
  const glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(transform)));
  for (const Surface& src : other.surfaces) {
    Surface moved = src;
    moved.to_indexed_triangles();
    for (auto& p : moved.positions) p = glm::vec3(transform * glm::vec4(p, 1.0f));
    for (auto& n : moved.normals) {
      glm::vec3 m = normal_m * n;
      float len = glm::length(m);
      n = len > 0.0f ? m / len : n;
    }
    // Looked up afresh for each source surface, because push_back may move the vector's elements.
    // A surface added earlier in this call can therefore also be the target of a merge.
    Surface* dst = nullptr;
    if (merge) {
      for (auto& s : surfaces) {
        if (s.material == moved.material && s.primitive == moved.primitive) {
          dst = &s;
          break;
        }
      }
    }
    if (!dst) {
      surfaces.push_back(std::move(moved));
      continue;
    }
    // An unindexed target needs its own indices first; otherwise the ones appended below would
    // become its whole index list and its old triangles would no longer be drawn.
    dst->to_indexed_triangles();
    const size_t base = dst->positions.size();
    const size_t add = moved.positions.size();
    // An attribute present on one side only is filled with its neutral value on the other.
    auto fill = [&](auto& to, const auto& from, auto neutral) {
      if (to.empty() && from.empty()) return;
      // Does nothing when the target already has the attribute. If a target of 4 vertices has no
      // colours and the 3 added ones do, it gets 4 whites here and then the 3 colours, 7 in all.
      // `base` must be read before positions grow.
      to.resize(base, neutral);
      if (from.empty()) {
        to.resize(base + add, neutral);
      } else {
        to.insert(to.end(), from.begin(), from.end());
      }
    };
    fill(dst->normals, moved.normals, glm::vec3(0, 1, 0));
    fill(dst->colors, moved.colors, glm::vec4(1.0f));
    fill(dst->uvs, moved.uvs, glm::vec2(0.0f));
    dst->positions.insert(dst->positions.end(), moved.positions.begin(), moved.positions.end());
    for (uint32_t i : moved.indices) dst->indices.push_back(static_cast<uint32_t>(base + i));
  }
  changed();
}

std::shared_ptr<Mesh> make_surface_mesh(std::vector<glm::vec3> positions,
                                        std::vector<uint32_t> indices,
                                        std::vector<glm::vec3> normals,
                                        std::vector<glm::vec4> colors, std::vector<glm::vec2> uvs,
                                        bool smooth) {
  Surface s;
  s.positions = std::move(positions);
  s.indices = std::move(indices);
  s.normals = std::move(normals);
  s.colors = std::move(colors);
  s.uvs = std::move(uvs);
  // Checked before normals are generated, since that code indexes the arrays unchecked. On failure
  // the mesh still holds one surface, with nothing in it.
  if (!s.valid()) {
    // Bad arrays draw nothing rather than reading past the end.
    s = Surface{};
  } else if (s.normals.empty()) {
    s.generate_normals(smooth);
  }
  return mesh_of(std::move(s));
}

std::shared_ptr<Mesh> mesh_of(Surface s) {
  auto m = std::make_shared<Mesh>();
  m->add_surface(std::move(s));
  return m;
}

// ---- Primitives ----------------------------------------------------------------------------

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

void add_quad_indices(Surface& s, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  // a-b-c-d counter-clockwise seen from the front.
  s.indices.insert(s.indices.end(), {a, b, c, a, c, d});
}

// A grid of (cols+1)*(rows+1) vertices from a generator (u, v in 0..1).
template <class F>
void add_grid(Surface& s, int cols, int rows, F&& vertex) {
  const uint32_t base = static_cast<uint32_t>(s.positions.size());
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= cols; ++c) {
      // Both counts must be at least 1 to avoid dividing by zero; the callers clamp them. On
      // closed shapes the last column repeats the first one's positions with u = 1, so the texture
      // does not run backwards across the seam.
      float u = static_cast<float>(c) / static_cast<float>(cols);
      float v = static_cast<float>(r) / static_cast<float>(rows);
      glm::vec3 p, n;
      vertex(u, v, p, n);
      s.positions.push_back(p);
      s.normals.push_back(n);
      s.uvs.emplace_back(u, v);
    }
  }
  const uint32_t stride = static_cast<uint32_t>(cols + 1);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      // The base offset lets a grid follow other vertices. With cols = 2 the stride is 3, so row
      // 1, column 0 gives i0 = 3, i1 = 4, i2 = 7, i3 = 6 and triangles (3, 6, 7) and (3, 7, 4).
      uint32_t i0 = base + static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(c);
      uint32_t i1 = i0 + 1, i2 = i0 + stride + 1, i3 = i0 + stride;
      // Rows run downwards (v grows with the row), so this order faces outwards for the
      // generators below, which all put v = 0 at the top.
      s.indices.insert(s.indices.end(), {i0, i3, i2, i0, i2, i1});
    }
  }
}

void add_disc(Surface& s, float y, float radius, int segments, bool up) {
  const uint32_t center = static_cast<uint32_t>(s.positions.size());
  glm::vec3 n(0, up ? 1.0f : -1.0f, 0);
  s.positions.emplace_back(0, y, 0);
  s.normals.push_back(n);
  s.uvs.emplace_back(0.5f, 0.5f);
  for (int i = 0; i <= segments; ++i) {
    // Angles start at +Z and turn towards +X, as on the cylinder's side, so cap and side rims line
    // up for equal segment counts. The rim has its own vertices because its normals differ from
    // the side's.
    float a = TAU * static_cast<float>(i) / static_cast<float>(segments);
    float x = std::sin(a), z = std::cos(a);
    s.positions.emplace_back(x * radius, y, z * radius);
    s.normals.push_back(n);
    s.uvs.emplace_back(0.5f + x * 0.5f, 0.5f - z * 0.5f);
  }
  for (int i = 0; i < segments; ++i) {
    uint32_t a = center + 1 + static_cast<uint32_t>(i), b = a + 1;
    if (up) {
      s.indices.insert(s.indices.end(), {center, a, b});
    } else {
      s.indices.insert(s.indices.end(), {center, b, a});
    }
  }
}

}  // namespace

Surface box_surface(glm::vec3 size) {
  Surface s;
  const glm::vec3 h = size * 0.5f;
  struct Face {
    glm::vec3 n, u, v;
  };
  // Each face: outward normal, right and up directions seen from outside.
  const Face faces[6] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const Face& f : faces) {
    const uint32_t base = static_cast<uint32_t>(s.positions.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      // Works on a cube from -1 to 1, then scales each axis. For size (2, 4, 6), the first corner
      // of the +X face is (1, -1, 1) times (1, 2, 3), which is (1, -2, 3). Faces share no
      // vertices, so each keeps a flat normal.
      s.positions.push_back((f.n + f.u * c.x + f.v * c.y) * h);
      s.normals.push_back(f.n);
      s.uvs.emplace_back(c.x * 0.5f + 0.5f, 0.5f - c.y * 0.5f);
    }
    add_quad_indices(s, base, base + 1, base + 2, base + 3);
  }
  return s;
}

Surface cylinder_surface(float top_radius, float bottom_radius, float height, int radial_segments,
                         int rings, bool cap_top, bool cap_bottom) {
  Surface s;
  radial_segments = std::max(radial_segments, 3);
  rings = std::max(rings, 0);
  const float half = height * 0.5f;
  // The side slope tilts the normals of a cone.
  const float slope = height != 0.0f ? (bottom_radius - top_radius) / height : 0.0f;
  add_grid(s, radial_segments, rings + 1, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
    float a = TAU * u;
    float r = top_radius + (bottom_radius - top_radius) * v;
    float x = std::sin(a), z = std::cos(a);
    p = glm::vec3(x * r, half - height * v, z * r);
    n = glm::normalize(glm::vec3(x, slope, z));
  });
  if (cap_top && top_radius > 0.0f) add_disc(s, half, top_radius, radial_segments, true);
  if (cap_bottom && bottom_radius > 0.0f) add_disc(s, -half, bottom_radius, radial_segments, false);
  return s;
}

Surface sphere_surface(float radius, int radial_segments, int rings, float height) {
  Surface s;
  radial_segments = std::max(radial_segments, 3);
  rings = std::max(rings, 2);
  const float half = (height < 0.0f ? 2.0f * radius : height) * 0.5f;
  add_grid(s, radial_segments, rings, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
    float a = TAU * u, b = glm::pi<float>() * v;
    glm::vec3 d(std::sin(b) * std::sin(a), std::cos(b), std::sin(b) * std::cos(a));
    p = glm::vec3(d.x * radius, d.y * half, d.z * radius);
    // On a stretched sphere the normal is the direction divided by the half axes, not the
    // direction itself. With radius 1 and half 0.5, d = (0.6, 0.8, 0) gives a normal along (0.6,
    // 1.6, 0). A zero axis would divide by zero, so d is used then.
    n = radius > 0.0f && half > 0.0f
            ? glm::normalize(glm::vec3(d.x / radius, d.y / half, d.z / radius))
            : d;
  });
  return s;
}

Surface torus_surface(float inner_radius, float outer_radius, int rings, int ring_segments) {
  Surface s;
  rings = std::max(rings, 3);
  ring_segments = std::max(ring_segments, 3);
  const float tube = (outer_radius - inner_radius) * 0.5f;
  const float mid = (outer_radius + inner_radius) * 0.5f;
  // Here `rings` counts columns around Y and `ring_segments` rows around the tube, unlike the
  // sphere, whose rings are rows. Radii 0.5 and 1 give mid 0.75 and tube 0.25, so the outermost
  // point lies at 1.
  add_grid(s, rings, ring_segments, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
    float a = TAU * u, b = TAU * v;
    glm::vec3 dir(std::sin(a), 0, std::cos(a));
    // v runs from the top of the tube outwards and round.
    n = dir * std::sin(b) + glm::vec3(0, std::cos(b), 0);
    p = dir * mid + n * tube;
  });
  return s;
}

Surface quad_surface(glm::vec2 size) {
  Surface s;
  const glm::vec2 h = size * 0.5f;
  s.positions = {{-h.x, -h.y, 0}, {h.x, -h.y, 0}, {h.x, h.y, 0}, {-h.x, h.y, 0}};
  s.normals.assign(4, glm::vec3(0, 0, 1));
  s.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  add_quad_indices(s, 0, 1, 2, 3);
  return s;
}

Surface plane_surface(glm::vec2 size, int subdivide_width, int subdivide_depth) {
  Surface s;
  const int cols = std::max(subdivide_width, 0) + 1;
  const int rows = std::max(subdivide_depth, 0) + 1;
  add_grid(s, cols, rows, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
    p = glm::vec3((u - 0.5f) * size.x, 0.0f, (v - 0.5f) * size.y);
    n = glm::vec3(0, 1, 0);
  });
  return s;
}

Surface capsule_surface(float radius, float height, int radial_segments, int rings) {
  Surface s;
  radial_segments = std::max(radial_segments, 3);
  rings = std::max(rings, 1);
  const float straight = std::max(height - 2.0f * radius, 0.0f);
  // Rows: the top half-sphere, the straight part, the bottom half-sphere.
  const int cap_rows = rings + 1;
  const int rows = cap_rows * 2 + 1;
  add_grid(s, radial_segments, rows, [&](float u, float v, glm::vec3& p, glm::vec3& n) {
    float a = TAU * u;
    // Recovers the row number from v. Rounding is needed because the float product may land just
    // below a whole number, and truncation would then repeat the previous row.
    int row = static_cast<int>(std::lround(v * static_cast<float>(rows)));
    float polar;  // 0 at the top pole, pi at the bottom
    float y_shift;
    if (row <= cap_rows) {
      polar = glm::half_pi<float>() * static_cast<float>(row) / static_cast<float>(cap_rows);
      y_shift = straight * 0.5f;
    } else {
      // Both half-spheres have an equator row, and the band between the two is the straight part.
      // With rings = 1 there are 2 cap rows: rows 0 to 2 run from pole to equator, and rows 3 to 5
      // from equator to pole. If height is at most twice the radius, that band has no height.
      int r2 = row - cap_rows - 1;
      polar = glm::half_pi<float>() +
              glm::half_pi<float>() * static_cast<float>(r2) / static_cast<float>(cap_rows);
      y_shift = -straight * 0.5f;
    }
    n = glm::vec3(std::sin(polar) * std::sin(a), std::cos(polar), std::sin(polar) * std::cos(a));
    p = n * radius + glm::vec3(0, y_shift, 0);
  });
  return s;
}

// ---- Detail levels -------------------------------------------------------------------------

Surface simplified(const Surface& surface, float ratio, float max_error, bool lock_border) {
  if (surface.primitive == PrimitiveType::LINES || !surface.valid() || surface.positions.empty()) {
    return surface;
  }
  Surface src = surface;
  src.to_indexed_triangles();
  // Rounded down to whole triangles before multiplying by 3: 101 triangles at ratio 0.5 give 50,
  // so 150 indices. The call below asks for at least one triangle.
  const size_t target = static_cast<size_t>(static_cast<double>(src.indices.size() / 3) *
                                            std::clamp(ratio, 0.0f, 1.0f)) *
                        3;
  std::vector<uint32_t> out(src.indices.size());
  const size_t n = meshopt_simplify(
      out.data(), src.indices.data(), src.indices.size(), &src.positions[0].x, src.positions.size(),
      sizeof(glm::vec3), std::max<size_t>(target, 3), std::max(max_error, 0.0f),
      lock_border ? unsigned{meshopt_SimplifyLockBorder} : 0u, nullptr);
  // The buffer was sized for the case where nothing is removed; the simplifier returns how many
  // indices it wrote. These still refer to the source vertices until they are remapped at the end.
  out.resize(n);
  // Keep only the vertices still used, in their first-use order.
  std::vector<uint32_t> remap(src.positions.size());
  const size_t kept =
      meshopt_optimizeVertexFetchRemap(remap.data(), out.data(), out.size(), src.positions.size());
  Surface r;
  r.primitive = PrimitiveType::TRIANGLES;
  r.material = src.material;
  auto pick = [&](const auto& from, auto& to) {
    if (from.empty()) return;
    to.resize(kept);
    for (size_t i = 0; i < from.size(); ++i) {
      // Unused vertices are marked ~0u in the remap and skipped. Running every attribute through
      // the same remap keeps the arrays parallel.
      if (remap[i] != ~0u) to[remap[i]] = from[i];
    }
  };
  pick(src.positions, r.positions);
  pick(src.normals, r.normals);
  pick(src.colors, r.colors);
  pick(src.uvs, r.uvs);
  // The kept vertices keep their bone influences, so a coarser level still poses.
  if (src.skin &&
      src.skin->valid(src.positions.size(), std::numeric_limits<uint16_t>::max() + 1u)) {
    // A new skin object is needed because the influences are per vertex and the vertices have been
    // renumbered; the source surface keeps its own.
    r.skin = std::make_shared<SurfaceSkin>();
    pick(src.skin->joints, r.skin->joints);
    pick(src.skin->weights, r.skin->weights);
    pick(src.skin->joints2, r.skin->joints2);
    pick(src.skin->weights2, r.skin->weights2);
  }
  r.indices.resize(out.size());
  for (size_t i = 0; i < out.size(); ++i) r.indices[i] = remap[out[i]];
  return r;
}

void generate_lods(Mesh& mesh, const std::vector<LodStep>& steps) {
  mesh.lods.clear();
  size_t last = mesh.triangle_count();
  for (const LodStep& step : steps) {
    auto lod = std::make_shared<Mesh>();
    for (const Surface& s : mesh.surfaces) {
      // Each level is simplified from the full mesh, not from the level before, so errors do not
      // add up from step to step.
      lod->add_surface(simplified(s, step.ratio, step.max_error, step.lock_border));
    }
    const size_t tris = lod->triangle_count();
    // `last` is the count of the last level kept, not of the last one tried. From 1000 triangles,
    // levels of 500, 470 and 200 keep 500, drop 470 (over 450) and keep 200. Levels are stored in
    // step order, so steps should be given nearest first.
    if (tris == 0 || static_cast<double>(tris) > 0.9 * static_cast<double>(last)) continue;
    last = tris;
    mesh.lods.push_back({step.distance, std::move(lod)});
  }
}

}  // namespace zerav::render
