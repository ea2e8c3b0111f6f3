/*
 * Moves skin weights from one character's mesh to another's and saves the donor's scene with the
 * new mesh in it. Both meshes are brought into world space, where the target is scaled and moved
 * onto the donor; a grid of cells then finds the closest donor vertex for each target vertex. The
 * copied weights are merged per distinct position, blended along the triangle edges, cut back to
 * the donor's number of influences and normalised. Everything that can be refused is checked
 * before the save, which comes last.
 */
#include "tools/bind_rig/bind_rig.hpp"

#include "engine/anim/model.hpp"
#include "engine/anim/scene_file.hpp"
#include "engine/import/model_import.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/skinning.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace zerav::BindRig {

namespace {

using Cell = std::tuple<int, int, int>;

// Floor, not a plain cast, which would round toward zero: x = -0.01 belongs in cell -1, while a
// cast would put it in cell 0 and make that cell twice as wide.
Cell cell_of(const glm::vec3& p) {
  return {int(std::floor(p.x / CELL)), int(std::floor(p.y / CELL)), int(std::floor(p.z / CELL))};
}

// The node's transform composed with those of its ancestors up to the root.
glm::mat4 world_of(const anim::Model& m, int node) {
  glm::mat4 t(1.0f);
  // Walks upward, so each parent's matrix goes on the left; a negative parent index ends the walk.
  for (int n = node; n >= 0; n = m.nodes[size_t(n)].parent) {
    t = m.nodes[size_t(n)].transform.matrix() * t;
  }
  return t;
}

// Skips nodes whose mesh index is out of range, whose mesh is null or has no surface, so run() can
// read surface 0 of the result unchecked.
int first_mesh(const anim::Model& m) {
  for (size_t i = 0; i < m.nodes.size(); ++i) {
    const anim::ModelNode& n = m.nodes[i];
    if (n.kind == anim::ModelNodeKind::MESH && n.mesh >= 0 && size_t(n.mesh) < m.meshes.size() &&
        m.meshes[size_t(n.mesh)] && !m.meshes[size_t(n.mesh)]->surfaces.empty())
      return int(i);
  }
  return -1;
}

// Rebuilds perpendicular unit axes from the matrix, dropping scale and shear so that normals only
// turn. Axes too short to normalise fall back to fixed ones.
glm::mat3 rotation_of(const glm::mat4& m) {
  glm::vec3 x = glm::vec3(m[0]);
  if (glm::length(x) < 1e-12f) return glm::mat3(1.0f);
  x = glm::normalize(x);
  glm::vec3 y = glm::vec3(m[1]) - x * glm::dot(x, glm::vec3(m[1]));
  y = glm::length(y) < 1e-12f ? glm::vec3(0, 1, 0) : glm::normalize(y);
  glm::vec3 z = glm::cross(x, y);
  // The cross product always gives a right-handed set; flipping z keeps the mirroring of a matrix
  // that mirrors.
  if (glm::dot(z, glm::vec3(m[2])) < 0.0f) z = -z;
  return glm::mat3(x, y, z);
}

// Room for eight influences; with four per vertex the rest stay at weight zero.
struct Influence {
  std::array<uint16_t, 8> bone{};
  std::array<float, 8> weight{};
};

Influence influence_of(const render::SurfaceSkin& skin, size_t v, int per) {
  Influence in;
  for (int k = 0; k < 4; ++k) {
    in.bone[size_t(k)] = skin.joints[v][k];
    in.weight[size_t(k)] = skin.weights[v][k];
  }
  if (per == 8) {
    for (int k = 0; k < 4; ++k) {
      in.bone[size_t(4 + k)] = skin.joints2[v][k];
      in.weight[size_t(4 + k)] = skin.weights2[v][k];
    }
  }
  return in;
}

// Triangles as index triples: the index list, or consecutive vertices without one.
std::vector<std::array<uint32_t, 3>> triangles(const render::Surface& s) {
  std::vector<std::array<uint32_t, 3>> out;
  const size_t n = s.indices.empty() ? s.positions.size() : s.indices.size();
  for (size_t i = 0; i + 2 < n; i += 3) {
    if (s.indices.empty()) {
      out.push_back({uint32_t(i), uint32_t(i + 1), uint32_t(i + 2)});
    } else {
      out.push_back({s.indices[i], s.indices[i + 1], s.indices[i + 2]});
    }
  }
  return out;
}

// Normals from the triangles, area weighted, summed per position. Each face's normal is turned
// to point away from the mesh's centre, so a source wound either way gives the same normals.
std::vector<glm::vec3> face_normals(const render::Surface& s) {
  // Keyed by exact position, so vertices doubled along a seam share one sum and get the same
  // normal.
  std::map<std::array<float, 3>, glm::vec3> sums;
  glm::vec3 centre(0.0f);
  for (const glm::vec3& p : s.positions) centre += p;
  if (!s.positions.empty()) centre /= float(s.positions.size());
  for (const auto& t : triangles(s)) {
    const glm::vec3 a = s.positions[t[0]], b = s.positions[t[1]], c = s.positions[t[2]];
    // The length of this product is twice the triangle's area; adding it without normalising is
    // what weights the sum by area.
    glm::vec3 n = glm::cross(c - a, b - a);
    if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0.0f) n = -n;
    for (const uint32_t i : t) {
      const glm::vec3& p = s.positions[i];
      sums[{p.x, p.y, p.z}] += n;
    }
  }
  std::vector<glm::vec3> out;
  out.reserve(s.positions.size());
  for (const glm::vec3& p : s.positions) {
    const auto it = sums.find({p.x, p.y, p.z});
    // Vertices that no triangle uses, or whose face normals cancel out, point up instead of
    // dividing by zero.
    out.push_back(it == sums.end() || glm::length(it->second) < 1e-20f
                      ? glm::vec3(0.0f, 1.0f, 0.0f)
                      : glm::normalize(it->second));
  }
  return out;
}

Result refuse(std::string why) {
  return {1, std::move(why)};
}

}  // namespace

Result run(const std::filesystem::path& characters, std::string_view donor_id,
           std::string_view target_id) {
  // The donor's rigged model: rigged.fbx, else the other rigged files the hero loader reads.
  std::filesystem::path donor_file = characters / std::string(donor_id) / "rigged.fbx";
  // The first file that exists wins. With none, `donor_file` keeps rigged.fbx, and the check below
  // names it in the refusal.
  for (const char* name : {"rigged.fbx", "rigged.glb", "rigged.scn"}) {
    std::error_code ec;
    const auto f = characters / std::string(donor_id) / name;
    if (std::filesystem::is_regular_file(f, ec)) {
      donor_file = f;
      break;
    }
  }
  const auto target_file = characters / std::string(target_id) / "tpose.glb";
  for (const auto& f : {donor_file, target_file}) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(f, ec)) return refuse("No existe " + f.string());
  }
  const auto donor = anim::load_model_file(donor_file);
  if (!donor) return refuse("No se pudo leer " + donor_file.string());
  const auto target = anim::load_model_file(target_file);
  if (!target) return refuse("No se pudo leer " + target_file.string());
  const int dn = first_mesh(*donor);
  const int tn = first_mesh(*target);
  if (dn < 0) return refuse("El modelo " + donor_file.string() + " no tiene malla");
  if (tn < 0) return refuse("El modelo " + target_file.string() + " no tiene malla");
  const render::Surface& body = donor->meshes[size_t(donor->nodes[size_t(dn)].mesh)]->surfaces[0];
  const render::Surface& shape =
      target->meshes[size_t(target->nodes[size_t(tn)].mesh)]->surfaces[0];
  // Weights are read by vertex number later, so there must be exactly one entry per position.
  if (!body.skin || body.positions.empty() || body.skin->weights.size() != body.positions.size())
    return refuse("La malla de " + donor_file.string() + " no tiene pesos de huesos");
  if (shape.positions.empty()) return refuse("La malla de " + target_file.string() + " está vacía");
  const render::SurfaceSkin& skin = *body.skin;
  const int per = skin.eight_weights() ? 8 : 4;

  // The donor's vertices in the world, filed in the grid.
  const glm::mat4 donor_world = world_of(*donor, dn);
  std::vector<glm::vec3> donor_at;
  std::map<Cell, std::vector<uint32_t>> grid;
  render::Aabb donor_box;
  for (size_t i = 0; i < body.positions.size(); ++i) {
    const glm::vec3 p(donor_world * glm::vec4(body.positions[i], 1.0f));
    donor_at.push_back(p);
    grid[cell_of(p)].push_back(uint32_t(i));
    donor_box.add(p);
  }
  const glm::mat4 target_world = world_of(*target, tn);
  render::Aabb target_box;
  for (const glm::vec3& p : shape.positions)
    target_box.add(glm::vec3(target_world * glm::vec4(p, 1.0f)));
  const float target_tall = target_box.size().y;
  // Written as a negated comparison so that a NaN height is refused along with zero; the next step
  // divides by the target's height.
  if (!(target_tall > 0.0f) || !(donor_box.size().y > 0.0f))
    return refuse("Las mallas no tienen altura que medir");
  const float size = donor_box.size().y / target_tall;
  // Both anchors are the middle of the box in x and z and its lowest point in y, so the feet are
  // matched and not the centres.
  const glm::vec3 from(target_box.center().x, target_box.min.y, target_box.center().z);
  const glm::vec3 to(donor_box.center().x, donor_box.min.y, donor_box.center().z);
  // Applied right to left: the target's feet go to the origin, the mesh is scaled there, then
  // moved to the donor's feet. With a donor 1.8 tall and a target 0.9 tall the scale is 2, so a
  // point 0.5 above the target's feet lands 1.0 above the donor's.
  const glm::mat4 fit = glm::translate(glm::mat4(1.0f), to) *
                        glm::scale(glm::mat4(1.0f), glm::vec3(size)) *
                        glm::translate(glm::mat4(1.0f), -from);
  // Takes target mesh coordinates through the fitted world into the donor node's own space,
  // because the new mesh will hang from that node.
  const glm::mat4 into = glm::inverse(donor_world) * fit * target_world;
  const glm::mat3 turn = rotation_of(into);

  const std::vector<glm::vec3> normals =
      shape.normals.size() == shape.positions.size() ? shape.normals : face_normals(shape);
  const size_t count = shape.positions.size();
  std::vector<Influence> copied(count);
  std::vector<glm::vec3> new_normals(count);
  for (size_t v = 0; v < count; ++v) {
    // Only the fit is applied here, without the donor's inverse, since the grid holds world
    // positions.
    const glm::vec3 p(fit * target_world * glm::vec4(shape.positions[v], 1.0f));
    const auto [cx, cy, cz] = cell_of(p);
    float best = std::numeric_limits<float>::infinity();
    int found = -1;
    // Searches cubic shells outward from the point's own cell: shell 0 is that cell, shell 1 the
    // 26 around it.
    for (int n = 0; n < SHELLS; ++n) {
      for (int x = -n; x <= n; ++x) {
        for (int y = -n; y <= n; ++y) {
          for (int z = -n; z <= n; ++z) {
            // Keeps only the cells on the surface of the cube; the inner ones were searched in
            // earlier rounds.
            if (std::max({std::abs(x), std::abs(y), std::abs(z)}) != n) continue;
            const auto it = grid.find({cx + x, cy + y, cz + z});
            if (it == grid.end()) continue;
            for (const uint32_t i : it->second) {
              const glm::vec3 d = donor_at[i] - p;
              const float d2 = glm::dot(d, d);
              if (d2 < best) {
                best = d2;
                found = int(i);
              }
            }
          }
        }
      }
      // A hit does not end the search at once. Shells up to n cover for certain only a distance of
      // n cells, as the point may lie at its cell's edge. A hit at 0.07 in shell 1, which vouches
      // for 0.05, still needs shell 2, where a vertex at 0.06 may lie; shell 2 vouches for 0.10
      // and stops.
      if (found >= 0 && std::sqrt(best) <= float(n * CELL)) break;
    }
    // With no donor vertex in the searched shells, the vertex takes the influences of donor vertex
    // 0.
    copied[v] = influence_of(skin, found >= 0 ? size_t(found) : 0, per);
    new_normals[v] = glm::normalize(turn * normals[v]);
  }

  // Smoothing over the welded points of the target.
  std::map<std::array<float, 3>, size_t> weld_of;
  std::vector<size_t> weld(count);
  for (size_t v = 0; v < count; ++v) {
    const glm::vec3& p = shape.positions[v];
    // Equal positions share a number, given in order of first appearance: positions A, B, A become
    // 0, 1, 0. The map's size is read before the insertion, so it is the next free number.
    weld[v] = weld_of.try_emplace({p.x, p.y, p.z}, weld_of.size()).first->second;
  }
  const size_t points = weld_of.size();
  std::vector<std::map<int, float>> maps(points);
  for (size_t v = 0; v < count; ++v) {
    for (int k = 0; k < per; ++k) {
      const float w = copied[v].weight[size_t(k)];
      if (w <= 0.0f) continue;
      float& at = maps[weld[v]][copied[v].bone[size_t(k)]];
      // Takes the largest weight, not the sum, so a point split into several vertices does not
      // count more: 0.6 twice stays 0.6.
      at = std::max(at, w);
    }
  }
  // Sets, so a neighbour reached through two triangles that share an edge counts once.
  std::vector<std::set<size_t>> near(points);
  for (const auto& t : triangles(shape)) {
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) {
        if (a != b && weld[t[size_t(a)]] != weld[t[size_t(b)]])
          near[weld[t[size_t(a)]]].insert(weld[t[size_t(b)]]);
      }
    }
  }
  for (int pass = 0; pass < SMOOTH; ++pass) {
    // Each pass reads only the previous pass's maps, so the result does not depend on the order of
    // the points.
    std::vector<std::map<int, float>> next(points);
    for (size_t i = 0; i < points; ++i) {
      std::map<int, float> sum = maps[i];
      if (!near[i].empty()) {
        // A point keeps half of its own weight and takes half of its neighbours' mean. With 1.0 of
        // its own and neighbours at 0 and 0.5, a bone gets (1.0 + 0.25) / 2 = 0.625.
        const float share = 1.0f / float(near[i].size());
        for (const size_t j : near[i]) {
          for (const auto& [bone, w] : maps[j]) sum[bone] += w * share;
        }
      }
      // A point without neighbours is merely halved each pass; its proportions survive, and the
      // division by the total below restores the scale.
      for (auto& [bone, w] : sum) w *= 0.5f;
      next[i] = std::move(sum);
    }
    maps = std::move(next);
  }

  auto out_skin = std::make_shared<render::SurfaceSkin>();
  out_skin->joints.resize(count);
  out_skin->weights.resize(count);
  if (per == 8) {
    out_skin->joints2.resize(count);
    out_skin->weights2.resize(count);
  }
  for (size_t v = 0; v < count; ++v) {
    // Read by welded point, so vertices that share a position get identical weights and a seam
    // cannot open when the bones move. The map is in bone order and the sort is stable, so equal
    // weights favour the lower bone number.
    std::vector<std::pair<int, float>> order(maps[weld[v]].begin(), maps[weld[v]].end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (order.size() > size_t(per)) order.resize(size_t(per));
    float total = 0.0f;
    // Summed after the cut, so the kept weights add up to 1 again: 0.4, 0.3, 0.15 and 0.1 total
    // 0.95, and the first becomes about 0.42.
    for (const auto& [bone, w] : order) total += w;
    for (int k = 0; k < per; ++k) {
      // Slots without a bone are written as bone 0 with weight 0.
      const bool has = total > 0.0f && size_t(k) < order.size();
      const uint16_t bone = has ? uint16_t(order[size_t(k)].first) : 0;
      const float w = has ? order[size_t(k)].second / total : 0.0f;
      if (k < 4) {
        out_skin->joints[v][k] = bone;
        out_skin->weights[v][k] = w;
      } else {
        out_skin->joints2[v][k - 4] = bone;
        out_skin->weights2[v][k - 4] = w;
      }
    }
  }

  render::Surface made;
  made.positions.reserve(count);
  for (const glm::vec3& p : shape.positions) made.positions.emplace_back(into * glm::vec4(p, 1.0f));
  made.normals = std::move(new_normals);
  // Vertex count and order are unchanged, so colours, texture coordinates and indices still match
  // as copied.
  made.colors = shape.colors;
  made.uvs = shape.uvs;
  made.indices = shape.indices;
  made.material = shape.material;
  made.skin = out_skin;
  auto mesh = std::make_shared<render::Mesh>();
  mesh->add_surface(std::move(made));
  // The copy keeps the donor's nodes, which the copied bone numbers refer to. Replacing the
  // pointer in its mesh list leaves the loaded donor's mesh as it was.
  anim::Model out = *donor;
  out.meshes[size_t(out.nodes[size_t(dn)].mesh)] = mesh;
  std::string why;
  // Checked before saving, so an invalid result leaves any existing rigged.scn untouched.
  if (!out.valid(&why)) return refuse("El resultado no es un modelo válido: " + why);
  const auto file = characters / std::string(target_id) / "rigged.scn";
  const int error = anim::save_scene(out, file) ? 0 : 1;
  return {error, fmt::format("huesos copiados a {}: vertices={} escala={} error={}", target_id,
                             count, size, error)};
}

}  // namespace zerav::BindRig
