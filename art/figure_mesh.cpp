#include "art/figure_mesh.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zerav {

namespace {

using render::StandardMaterial;

// The transform of `node` in the frame of `root`, and whether the node and every node between
// them is visible. A node not under `root` stands at its own transform.
glm::mat4 relative(const Node3D& node, const Node3D& root, bool* visible = nullptr) {
  glm::mat4 m(1.0f);
  bool shown = true;
  for (const Node3D* n = &node; n && n != &root;) {
    shown = shown && n->is_visible();
    m = n->transform() * m;
    const Node* up = n->parent();
    n = up ? up->as_node3d() : nullptr;
  }
  if (visible) *visible = shown;
  return m;
}

// Metres from `from` to `node` along the chain of joints between them: no pose of the chain can
// carry the node farther than this from `from`.
float reach(const Node3D& node, const Node3D& from) {
  float r = 0.0f;
  for (const Node3D* n = &node; n && n != &from;) {
    r += glm::length(glm::vec3(n->transform()[3]));
    const Node* up = n->parent();
    n = up ? up->as_node3d() : nullptr;
  }
  return r;
}

// Whether a surface has an open edge (one used by a single triangle), by position so that
// seams of split vertices do not count: only an open shape can show its inside.
bool open_shape(const render::Surface& s) {
  const auto key = [&](uint32_t v) {
    const glm::vec3 p = s.positions[v] * 1.0e4f;
    return std::array<long, 3>{std::lround(p.x), std::lround(p.y), std::lround(p.z)};
  };
  std::map<std::pair<std::array<long, 3>, std::array<long, 3>>, int> edges;
  const size_t count = s.indices.empty() ? s.positions.size() : s.indices.size();
  const auto at = [&](size_t i) {
    return s.indices.empty() ? static_cast<uint32_t>(i) : s.indices[i];
  };
  for (size_t i = 0; i + 2 < count; i += 3) {
    for (size_t k = 0; k < 3; ++k) {
      auto a = key(at(i + k)), b = key(at(i + (k + 1) % 3));
      if (a == b) continue;
      if (b < a) std::swap(a, b);
      ++edges[{a, b}];
    }
  }
  return std::any_of(edges.begin(), edges.end(), [](const auto& e) { return e.second == 1; });
}

enum class Facing { KEPT, TURNED, NORMALS, OUTWARD };

// Sets which way the triangles of one part face: kept as they are, turned round (a mirrored
// part), toward their normals, or toward their normals and then, when that makes the shape face
// inward (its signed volume about its centre is negative), all turned out, normals with them.
void orient(std::vector<glm::vec3>& pos, std::vector<glm::vec3>& nrm, std::vector<uint32_t>& tris,
            Facing how) {
  if (how == Facing::KEPT) return;
  for (size_t i = 0; i < tris.size(); i += 3) {
    bool turn = how == Facing::TURNED;
    if (!turn) {
      const glm::vec3 a = pos[tris[i]], b = pos[tris[i + 1]], c = pos[tris[i + 2]];
      const glm::vec3 toward = nrm[tris[i]] + nrm[tris[i + 1]] + nrm[tris[i + 2]];
      turn = glm::dot(glm::cross(b - a, c - a), toward) < 0.0f;
    }
    if (turn) std::swap(tris[i + 1], tris[i + 2]);
  }
  if (how != Facing::OUTWARD || pos.empty()) return;
  glm::vec3 centre(0.0f);
  for (const glm::vec3& p : pos) centre += p;
  centre /= static_cast<float>(pos.size());
  double volume = 0.0;
  for (size_t i = 0; i < tris.size(); i += 3) {
    const glm::vec3 a = pos[tris[i]] - centre, b = pos[tris[i + 1]] - centre,
                    c = pos[tris[i + 2]] - centre;
    volume += glm::dot(a, glm::cross(b, c));
  }
  if (volume >= 0.0) return;
  for (glm::vec3& n : nrm) n = -n;
  for (size_t i = 0; i < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
}

bool near(float a, float b) {
  return std::fabs(a - b) < 1e-4f;
}

bool mergeable_material(const render::Material* m) {
  if (!m || m->kind() != render::Material::Kind::STANDARD) return false;
  const auto& s = static_cast<const StandardMaterial&>(*m);
  const render::RenderState& rs = s.state;
  if (rs.blend != render::BlendMode::OPAQUE || rs.unshaded || !rs.depth_test || !rs.depth_write ||
      rs.render_priority != 0)
    return false;
  if (s.albedo_texture || s.normal_enabled || s.uv1_triplanar || s.distance_fade ||
      s.vertex_color_use_as_albedo || s.billboard != render::BillboardMode::DISABLED)
    return false;
  if (!near(s.albedo_color.a, 1.0f) || !near(s.metallic_specular, 0.5f)) return false;
  if (s.emission_enabled && glm::length(s.emission - glm::vec3(s.albedo_color)) > 1e-3f)
    return false;
  if (rs.cull == render::CullMode::FRONT) return false;
  if (s.rim_enabled &&
      (!near(s.rim, FigureMesh::RIM_AMOUNT) || !near(s.rim_tint, FigureMesh::RIM_TINT)))
    return false;
  return true;
}

struct Look {
  glm::vec4 color;
  glm::vec2 uv;
};

Look look_of(const StandardMaterial& m, bool blade) {
  const int flags = (m.rim_enabled ? FigureMesh::RIM : 0) | (blade ? FigureMesh::BLADE : 0);
  const float glow = m.emission_enabled ? m.emission_energy : 0.0f;
  const float metal = std::clamp(m.metallic, 0.0f, 1.0f);
  return {glm::vec4(glm::vec3(m.albedo_color), glow),
          glm::vec2(static_cast<float>(flags) + 0.5f + 0.25f * metal,
                    std::clamp(m.roughness, 0.0f, 1.0f))};
}

// The fewest triangles a part keeps in the coarser level, and the size under which a part is
// left out of it (a pixel from its distance on at 720 lines).
constexpr size_t PART_FLOOR = 8;
constexpr float PART_MIN = 0.02f;
// The far level: parts under this size left out, the fewest triangles a part keeps (a shaft
// stays a prism) and the error in metres its simplification may make.
constexpr float FAR_PART_MIN = 0.08f;
constexpr size_t FAR_FLOOR = 6;
constexpr float FAR_ERROR = 0.03f;

// One part of the merged surface: its vertices and its indices, which use only them.
struct Block {
  uint32_t first_vertex, end_vertex;
  size_t first_index, end_index;
};

// Gives `out` the triangles of `simple` with normals made from its own faces: each corner joins
// the copy of its vertex whose faces turn from its own by less than the crease (about 66
// degrees: a box's edges stay sharp, a limb's round is smoothed), else starts a copy of its own.
void append_creased(render::Surface& out, const render::Surface& simple) {
  constexpr float CREASE_COS = 0.4f;
  const size_t first = out.positions.size();
  std::vector<std::vector<std::pair<uint32_t, glm::vec3>>> copies(simple.positions.size());
  for (size_t i = 0; i + 2 < simple.indices.size(); i += 3) {
    const glm::vec3 a = simple.positions[simple.indices[i]],
                    c1 = simple.positions[simple.indices[i + 1]],
                    c2 = simple.positions[simple.indices[i + 2]];
    const glm::vec3 area = glm::cross(c1 - a, c2 - a);
    const float len = glm::length(area);
    if (len < 1e-12f) continue;
    const glm::vec3 face = area / len;
    for (size_t k = 0; k < 3; ++k) {
      const uint32_t v = simple.indices[i + k];
      auto& list = copies[v];
      auto found = std::find_if(list.begin(), list.end(), [&](const auto& copy) {
        return glm::dot(glm::normalize(copy.second), face) > CREASE_COS;
      });
      if (found == list.end()) {
        list.emplace_back(static_cast<uint32_t>(out.positions.size()), glm::vec3(0.0f));
        found = std::prev(list.end());
        out.positions.push_back(simple.positions[v]);
        out.colors.push_back(simple.colors[v]);
        out.uvs.push_back(simple.uvs[v]);
        out.skin->joints.push_back(simple.skin->joints[v]);
        out.skin->weights.push_back(simple.skin->weights[v]);
      }
      found->second += area;
      out.indices.push_back(found->first);
    }
  }
  out.normals.resize(out.positions.size());
  for (const auto& list : copies) {
    for (const auto& [index, sum] : list) {
      if (index >= first) out.normals[index] = glm::normalize(sum);
    }
  }
}

// The coarser levels of a merged surface, part by part. A part arrives with split vertices (a
// box's corner is three, one per face), so the simplifier would see each face as a sheet whose
// edges it must keep and stop near a third of the triangles. Here the vertices of one spot
// become one, so the part is one closed shape it can round off as a whole; parts too small to
// show are left out, and each simplified part gets normals made from its own faces.
// The near level keeps each part within max_error. The far level, where a body is a few dozen
// pixels tall, takes each part down to its fewest triangles within FAR_ERROR and leaves out
// parts under FAR_PART_MIN: the ~130 parts are its floor.
struct Levels {
  render::Surface near, far;
};

Levels coarser_levels(const render::Surface& src, const std::vector<Block>& blocks, float ratio,
                      float max_error) {
  Levels out;
  if (!src.skin || !src.skin->valid(src.positions.size(), render::SkinPalette::MAX_BONES) ||
      src.normals.size() != src.positions.size() || src.colors.size() != src.positions.size() ||
      src.uvs.size() != src.positions.size())
    return out;
  for (render::Surface* level : {&out.near, &out.far}) {
    level->material = src.material;
    level->skin = std::make_shared<render::SurfaceSkin>();
  }
  using Key = std::array<long, 3>;
  for (const Block& b : blocks) {
    std::map<Key, std::vector<uint32_t>> spots;  // the joined vertices at each spot
    std::vector<uint32_t> joined(b.end_vertex - b.first_vertex);
    std::vector<glm::vec3> first_normal;
    render::Surface w;
    w.skin = std::make_shared<render::SurfaceSkin>();
    render::Aabb box;
    for (uint32_t v = b.first_vertex; v < b.end_vertex; ++v) {
      const glm::vec3 p = src.positions[v] * 1.0e4f;
      std::vector<uint32_t>& here =
          spots[Key{std::lround(p.x), std::lround(p.y), std::lround(p.z)}];
      // The two faces of a sheet drawn from both sides (opposite normals) stay apart.
      const auto same = std::find_if(here.begin(), here.end(), [&](uint32_t j) {
        return glm::dot(first_normal[j], src.normals[v]) > -0.5f;
      });
      if (same != here.end()) {
        joined[v - b.first_vertex] = *same;
        continue;
      }
      joined[v - b.first_vertex] = static_cast<uint32_t>(w.positions.size());
      here.push_back(static_cast<uint32_t>(w.positions.size()));
      first_normal.push_back(src.normals[v]);
      w.positions.push_back(src.positions[v]);
      w.colors.push_back(src.colors[v]);
      w.uvs.push_back(src.uvs[v]);
      w.skin->joints.push_back(src.skin->joints[v]);
      w.skin->weights.push_back(src.skin->weights[v]);
      box.merge(render::Aabb::of(src.positions[v], src.positions[v]));
    }
    for (size_t i = b.first_index; i + 2 < b.end_index; i += 3) {
      const uint32_t x = joined[src.indices[i] - b.first_vertex],
                     y = joined[src.indices[i + 1] - b.first_vertex],
                     z = joined[src.indices[i + 2] - b.first_vertex];
      if (x != y && y != z && x != z) w.indices.insert(w.indices.end(), {x, y, z});
    }
    if (w.indices.empty()) continue;
    // The simplifier measures its error against the part's largest side. It folds what costs
    // the least first, so a floor of triangles per part leaves the best shape of that many: a
    // thin shaft keeps a few sides instead of collapsing to a line.
    const glm::vec3 size = box.size();
    const float largest = std::max({size.x, size.y, size.z});
    if (largest < PART_MIN) continue;
    const size_t count = w.indices.size() / 3;
    const size_t keep = std::max(static_cast<size_t>(static_cast<float>(count) * ratio),
                                 std::min(count, PART_FLOOR));
    const render::Surface simple = render::simplified(
        w, static_cast<float>(keep) / static_cast<float>(count), max_error / largest, false);
    if (!simple.skin || simple.indices.empty()) continue;
    append_creased(out.near, simple);
    if (largest < FAR_PART_MIN) continue;
    const size_t far_keep = std::min(count, FAR_FLOOR);
    const render::Surface far = render::simplified(
        w, static_cast<float>(far_keep) / static_cast<float>(count), FAR_ERROR / largest, false);
    if (far.skin && !far.indices.empty()) append_creased(out.far, far);
  }
  return out;
}

// Merged meshes by key while a figure holds them.
std::map<std::string, std::weak_ptr<render::Mesh>>& shared_meshes() {
  static auto* cache = new std::map<std::string, std::weak_ptr<render::Mesh>>;
  return *cache;
}

}  // namespace

FigureMesh::FigureMesh(std::string name) : render::MeshInstance3D(std::move(name)) {}

std::shared_ptr<render::ShaderMaterial> FigureMesh::material() {
  // Never destroyed, as the kit's caches: its programs must not go after the renderer at exit.
  static auto* held = new std::shared_ptr<render::ShaderMaterial>;
  if (!*held) {
    if (auto shader = render::Shader::load(SHADER))
      *held = std::make_shared<render::ShaderMaterial>(std::move(shader));
  }
  return *held;
}

bool FigureMesh::mergeable(const render::MeshInstance3D& part, bool with_levels) {
  if (typeid(part) != typeid(render::MeshInstance3D)) return false;
  if (!part.mesh || !part.is_visible() || !part.cast_shadow || part.material_overlay ||
      part.transparency > 0.0f || !part.instance_parameters().empty() || part.skin_palette ||
      part.visibility_range_begin > 0.0f || part.visibility_range_end > 0.0f ||
      (!with_levels && !part.mesh->lods.empty()))
    return false;
  const auto drawable = [](const render::Surface& surface) {
    return surface.primitive == render::PrimitiveType::TRIANGLES && !surface.skin &&
           surface.valid();
  };
  for (size_t s = 0; s < part.mesh->surfaces.size(); ++s) {
    if (!drawable(part.mesh->surfaces[s])) return false;
    if (!mergeable_material(part.active_material(s).get())) return false;
  }
  for (const render::MeshLod& lod : part.mesh->lods) {
    if (!lod.mesh || lod.mesh->surfaces.size() != part.mesh->surfaces.size() ||
        !std::all_of(lod.mesh->surfaces.begin(), lod.mesh->surfaces.end(), drawable))
      return false;
  }
  return true;
}

FigureMesh* FigureMesh::merge(Node3D& root, const Options& options) {
  auto mat = material();
  if (!mat) return nullptr;
  std::vector<render::MeshInstance3D*> parts;
  root.for_each_descendant([&](Node& n) {
    auto* mi = dynamic_cast<render::MeshInstance3D*>(&n);
    if (mi && mergeable(*mi, options.own_levels)) parts.push_back(mi);
  });
  if (parts.empty()) return nullptr;

  auto figure = std::make_unique<FigureMesh>();
  figure->root_ = &root;
  figure->part_count_ = parts.size();
  std::map<const Node3D*, uint16_t> bone_of;
  const Node3D& middle = options.centre ? *options.centre : root;
  const glm::vec3 middle_at(relative(middle, root)[3]);
  float radius = 0.0f;  // the farthest any pose can carry a vertex from the middle
  // Each part where it hangs: its bone, its transform in the root's frame and how it draws.
  struct Placed {
    const render::MeshInstance3D* part;
    uint16_t joint;
    float bone_reach;
    glm::mat4 m;
    bool blade, solid;
  };
  std::vector<Placed> placed;
  for (render::MeshInstance3D* part : parts) {
    const Node* up = part->parent();
    const Node3D* bone = up ? up->as_node3d() : nullptr;
    if (!bone) bone = &root;
    auto [it, fresh] = bone_of.emplace(bone, static_cast<uint16_t>(figure->bones_.size()));
    const glm::mat4 bind = relative(*bone, root);
    if (fresh) {
      figure->bones_.push_back(const_cast<Node3D*>(bone));
      figure->inverse_bind_.push_back(glm::inverse(bind));
    }
    const float bone_reach = middle.is_ancestor_of(*bone) || bone == &middle
                                 ? reach(*bone, middle)
                                 : reach(*bone, root) + glm::length(middle_at);
    const bool is_blade = part == options.blade;
    if (is_blade) figure->has_blade_ = true;
    placed.push_back({part, it->second, bone_reach, bind * part->transform(), is_blade,
                      options.solid && options.solid->is_ancestor_of(*part)});
  }
  if (figure->bones_.size() > render::SkinPalette::MAX_BONES) return nullptr;

  // Appends `mesh` (the part's own or one of its levels) placed as `p` to `out`, each of its
  // blocks to `blocks`, and widens `reach_of` (when given) to its vertices.
  const auto append = [&figure](render::Surface& out, std::vector<Block>& blocks, const Placed& p,
                                const render::Mesh& mesh, float* reach_of) {
    render::SurfaceSkin& skin = *out.skin;
    const glm::mat4& unbind = figure->inverse_bind_[p.joint];
    const glm::mat3 normal_m = glm::inverseTranspose(glm::mat3(p.m));
    const bool mirrored = glm::determinant(glm::mat3(p.m)) < 0.0f;
    for (size_t s = 0; s < mesh.surfaces.size(); ++s) {
      const render::Surface& src = mesh.surfaces[s];
      const auto& sm = static_cast<const StandardMaterial&>(*p.part->active_material(s));
      const Look look = look_of(sm, p.blade);
      const bool two_sided = sm.state.cull == render::CullMode::DISABLED;
      const bool both = two_sided && !p.solid && open_shape(src);
      std::vector<glm::vec3> pos, nrm;
      std::vector<uint32_t> tris;
      for (size_t v = 0; v < src.positions.size(); ++v) {
        pos.push_back(glm::vec3(p.m * glm::vec4(src.positions[v], 1.0f)));
        const glm::vec3 n = v < src.normals.size() ? normal_m * src.normals[v] : glm::vec3(0.0f);
        nrm.push_back(glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0.0f));
      }
      const size_t count = src.indices.empty() ? src.positions.size() : src.indices.size();
      for (size_t i = 0; i < count - count % 3; ++i)
        tris.push_back(src.indices.empty() ? static_cast<uint32_t>(i) : src.indices[i]);
      orient(pos, nrm, tris,
             two_sided ? (both ? Facing::NORMALS : Facing::OUTWARD)
                       : (mirrored ? Facing::TURNED : Facing::KEPT));
      for (const float facing : {1.0f, -1.0f}) {
        if (facing < 0.0f && !both) break;
        const auto base = static_cast<uint32_t>(out.positions.size());
        blocks.push_back({base, base + static_cast<uint32_t>(pos.size()), out.indices.size(),
                          out.indices.size() + tris.size()});
        for (size_t v = 0; v < pos.size(); ++v) {
          out.positions.push_back(pos[v]);
          out.normals.push_back(nrm[v] * facing);
          out.colors.push_back(look.color);
          out.uvs.push_back(look.uv);
          skin.joints.emplace_back(p.joint, 0, 0, 0);
          skin.weights.emplace_back(1.0f, 0.0f, 0.0f, 0.0f);
          if (reach_of) {
            *reach_of = std::max(
                *reach_of, p.bone_reach + glm::length(glm::vec3(unbind * glm::vec4(pos[v], 1.0f))));
          }
        }
        // The copy facing the other way is wound the other way.
        for (size_t i = 0; i < tris.size(); i += 3) {
          out.indices.push_back(base + tris[i]);
          out.indices.push_back(base + tris[facing > 0.0f ? i + 1 : i + 2]);
          out.indices.push_back(base + tris[facing > 0.0f ? i + 2 : i + 1]);
        }
      }
    }
  };
  render::Surface out;
  out.skin = std::make_shared<render::SurfaceSkin>();
  std::vector<Block> blocks;
  for (const Placed& p : placed) append(out, blocks, p, *p.part->mesh, &radius);
  radius += 0.3f;  // the middle joint itself moves (hip height, sway)
  figure->custom_aabb =
      render::Aabb::of(middle_at - glm::vec3(radius), middle_at + glm::vec3(radius));

  std::shared_ptr<render::Mesh> mesh;
  std::string key;
  if (!options.share_key.empty()) {
    key = options.share_key + "/" + std::to_string(out.positions.size()) + "/" +
          std::to_string(figure->bones_.size());
    if (auto found = shared_meshes().find(key); found != shared_meshes().end())
      mesh = found->second.lock();
  }
  if (!mesh) {
    out.material = mat;
    mesh = std::make_shared<render::Mesh>();
    mesh->add_surface(std::move(out));
    std::vector<std::pair<render::Surface, float>> levels;
    if (options.own_levels) {
      // Each distance a part changes level at: every part as it draws from there on.
      std::vector<float> distances;
      for (const Placed& p : placed) {
        for (const render::MeshLod& lod : p.part->mesh->lods) distances.push_back(lod.distance);
      }
      std::sort(distances.begin(), distances.end());
      distances.erase(std::unique(distances.begin(), distances.end()), distances.end());
      for (const float distance : distances) {
        render::Surface level;
        level.skin = std::make_shared<render::SurfaceSkin>();
        level.material = mat;
        std::vector<Block> unused;
        for (const Placed& p : placed) {
          const render::Mesh* drawn = p.part->mesh.get();
          for (const render::MeshLod& lod : p.part->mesh->lods) {
            if (lod.distance <= distance) drawn = lod.mesh.get();
          }
          append(level, unused, p, *drawn, nullptr);
        }
        levels.emplace_back(std::move(level), distance);
      }
    } else {
      Levels coarse = coarser_levels(mesh->surfaces[0], blocks, LOD_RATIO, LOD_ERROR);
      levels.emplace_back(std::move(coarse.near), LOD_DISTANCE);
      levels.emplace_back(std::move(coarse.far), FAR_DISTANCE);
    }
    size_t last = mesh->triangle_count();
    for (auto& [surface, distance] : levels) {
      if (surface.indices.empty() || surface.triangle_count() >= last) continue;
      last = surface.triangle_count();
      auto level = std::make_shared<render::Mesh>();
      level->add_surface(std::move(surface));
      mesh->lods.push_back({distance, std::move(level)});
    }
    if (!key.empty()) shared_meshes()[key] = mesh;
  }
  figure->mesh = std::move(mesh);
  figure->shadow_range_end = SHADOW_DISTANCE;
  figure->coarse_shadow = true;
  figure->skin_palette = std::make_shared<render::SkinPalette>();
  figure->skin_palette->matrices.assign(figure->bones_.size(), glm::mat4(1.0f));

  for (render::MeshInstance3D* part : parts) part->parent()->remove_child(*part);
  FigureMesh& added = root.add_child(std::move(figure));
  added.update();
  return &added;
}

void FigureMesh::update() {
  if (!root_ || !skin_palette) return;
  std::vector<glm::mat4>& out = skin_palette->matrices;
  out.resize(bones_.size());
  for (size_t i = 0; i < bones_.size(); ++i) {
    bool shown = true;
    const glm::mat4 now = relative(*bones_[i], *root_, &shown);
    out[i] = shown ? now * inverse_bind_[i] : glm::mat4(0.0f);
  }
  ++skin_palette->version;
}

void FigureMesh::set_blade(const render::StandardMaterial* look) {
  if (!look) {
    set_instance_shader_parameter("blade_surface", glm::vec4(0.0f));
    return;
  }
  const float glow = look->emission_enabled ? look->emission_energy : 0.0f;
  set_instance_shader_parameter("blade_look", glm::vec4(glm::vec3(look->albedo_color), glow));
  set_instance_shader_parameter("blade_surface",
                                glm::vec4(look->metallic, look->roughness, 1.0f, 0.0f));
}

}  // namespace zerav
