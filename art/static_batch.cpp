/*
 * Cuts the number of separate drawables in three ways. Merging replaces alike pieces in the same
 * floor cell with one instanced cluster, and baking welds parts of one material into a single
 * mesh; both destroy the nodes they took in, so pointers to those nodes must be dropped. Fusing
 * copies its members into one surface split into parts but leaves the members alive, because their
 * visibility ranges are read again whenever the view is told to follow them. Batch materials and
 * welded meshes are shared across the process through tables guarded by locks.
 */
#include "art/static_batch.hpp"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <typeinfo>

#include "art/kit.hpp"
#include "art/nature.hpp"

namespace zerav::StaticBatch {
namespace {

constexpr const char* BATCH_MATERIAL = "batch_material";
constexpr const char* TINT = "tint";

// Node metadata carries just a number, and this table turns it back into a material. by_key holds
// a strong reference that is not released here, so an address in key_of cannot come to mean
// another material later.
struct Registry {
  std::mutex lock;
  std::map<int64_t, std::shared_ptr<render::Material>> by_key;
  std::map<const render::Material*, int64_t> key_of;
  int64_t next = 1;
};

Registry& registry() {
  static Registry r;
  return r;
}

enum class Kind : uint8_t { MESH, CARDS };

// `kind` decides which class `node` is cast to, so the two must be set together, as collect does
// after its exact type check.
struct Piece {
  Node3D* node = nullptr;
  Kind kind = Kind::MESH;
};

// A cluster has one material override and no skin, so a mesh with a skin, an overlay or
// per-surface overrides cannot be carried over. Children rule a mesh out too, since merging
// destroys the node and they would go with it.
bool opaque_mesh_piece(const render::MeshInstance3D& m) {
  if (!m.mesh || m.child_count() > 0 || m.skin_palette || m.material_overlay) return false;
  if (m.transparency > 0.0f) return false;
  for (size_t s = 0; s < m.mesh->surface_count(); ++s) {
    if (m.mesh->surfaces[s].skin || m.surface_override_material(s)) return false;
  }
  return true;
}

// merge copies instances up to instance_count, so a set that shows just some of them would gain
// the hidden ones.
bool whole_card_set(const render::MultiMeshInstance3D& m) {
  return m.multimesh && m.multimesh->mesh && m.child_count() == 0 &&
         m.multimesh->visible_count() == m.multimesh->instance_count();
}

// A node that is hidden, has behaviour or is not 3D ends the search for its whole subtree. A
// drawable that fails its test is left as it is, but its children are still searched.
void collect(Node& n, std::vector<Piece>& out) {
  if (!n.is_node3d() || n.has_behaviour()) return;
  Node3D& n3 = *n.as_node3d();
  if (!n3.is_visible()) return;
  // Exact classes only: subclasses of the drawables (particles and the like) keep their own
  // drawing.
  if (typeid(n) == typeid(render::MeshInstance3D)) {
    if (opaque_mesh_piece(static_cast<render::MeshInstance3D&>(n))) {
      out.push_back({&n3, Kind::MESH});
      return;
    }
  } else if (typeid(n) == typeid(render::MultiMeshInstance3D)) {
    if (whole_card_set(static_cast<render::MultiMeshInstance3D&>(n))) {
      out.push_back({&n3, Kind::CARDS});
      return;
    }
  }
  for (Node& c : n.children()) collect(c, out);
}

// Null roots are skipped. The roots must not overlap: a piece reached twice would be listed twice,
// and merge destroys what is listed.
std::vector<Piece> pieces_under(const std::vector<Node*>& roots) {
  std::vector<Piece> out;
  for (Node* r : roots) {
    if (r) collect(*r, out);
  }
  return out;
}

std::shared_ptr<render::Material> own_material(const Piece& p) {
  if (p.kind == Kind::CARDS) {
    return static_cast<render::MultiMeshInstance3D*>(p.node)->material_override;
  }
  return static_cast<render::MeshInstance3D*>(p.node)->material_override;
}

// The batch material wins over the piece's own, so pieces with different overrides can share a
// cluster when they were given the same batch material.
std::shared_ptr<render::Material> cluster_material(const Piece& p) {
  if (auto m = batch_material(*p.node)) return m;
  return own_material(p);
}

std::shared_ptr<render::Mesh> piece_mesh(const Piece& p) {
  if (p.kind == Kind::CARDS) {
    return static_cast<render::MultiMeshInstance3D*>(p.node)->multimesh->mesh;
  }
  return static_cast<render::MeshInstance3D*>(p.node)->mesh;
}

// A text colour goes through the kit, a vector becomes an opaque colour, and a value of another
// type counts as no tint.
std::optional<glm::vec4> tint_of(const Node& n) {
  if (!n.has_meta(TINT)) return std::nullopt;
  const Value& v = n.get_meta(TINT);
  if (v.is_text()) return Kit::color(v.as_text());
  if (v.type() == Value::Type::VEC3) return glm::vec4(glm::vec3(v.as_vec3()), 1.0f);
  return std::nullopt;
}

// Whole centimetres make ranges comparable as keys despite float noise: 39.998 and 40.0 both give
// 4000.
int64_t centi(float metres) {
  return std::llround(static_cast<double>(metres) * 100.0);
}

using Key =
    std::tuple<int64_t, int64_t, const void*, const void*, bool, bool, int64_t, int64_t, uint32_t>;

// `transforms` and `colors` run in parallel, one entry per instance, while `members` has one entry
// per node: a card set of 200 instances adds 200 to the first two and 1 to the last.
struct Group {
  Piece sample;
  std::shared_ptr<render::Material> material;
  std::vector<Node3D*> members;
  std::vector<glm::mat4> transforms;
  std::vector<glm::vec4> colors;
  bool tinted = false;
};

// The cluster stands at the mean of its instance positions and the instances are shifted back by
// the same amount, so nothing moves in the host's space. The group must have at least one
// transform, or the mean divides by zero; merge checks this first.
render::MultiMeshInstance3D& emit(Node3D& host, const Group& g) {
  const auto& sample = static_cast<const render::VisualInstance3D&>(*g.sample.node);
  const bool colors = g.sample.kind == Kind::CARDS || g.tinted;
  glm::vec3 centre(0.0f);
  for (const glm::mat4& t : g.transforms) centre += glm::vec3(t[3]);
  centre /= static_cast<float>(g.transforms.size());

  auto mm = std::make_shared<render::MultiMesh>();
  mm->mesh = piece_mesh(g.sample);
  mm->use_colors = colors;
  std::vector<glm::mat4> shifted = g.transforms;
  double reach = 0.0, scale_sum = 0.0;
  for (glm::mat4& t : shifted) {
    t[3] -= glm::vec4(centre, 0.0f);
    // Farthest instance origin from the centre: origins at x 0 and 10 give a centre of 5 and a
    // reach of 5.
    reach = std::max(reach, static_cast<double>(glm::length(glm::vec3(t[3]))));
    const glm::vec3 s(glm::length(glm::vec3(t[0])), glm::length(glm::vec3(t[1])),
                      glm::length(glm::vec3(t[2])));
    // Dividing by the root of 3 gives the root mean square of the three axis scales, so a uniform
    // scale of 2 counts as 2.
    scale_sum += glm::length(s) / std::sqrt(3.0);
  }
  const double diagonal = glm::length(mm->mesh->aabb().size());
  // Mean size of one piece: a mesh diagonal of 1.5 at an average scale of 2 gives 3.0. The count
  // is read here because the next line moves `shifted` away.
  const double piece = diagonal * scale_sum / static_cast<double>(shifted.size());
  mm->set_instances(std::move(shifted), colors ? g.colors : std::vector<glm::vec4>{}, {});

  auto view = std::make_unique<render::MultiMeshInstance3D>(CLUSTER_NAME);
  view->multimesh = std::move(mm);
  view->material_override = g.material;
  // The sample can speak for the group because these settings are part of the grouping key, the
  // ranges to the centimetre.
  view->cast_shadow = sample.cast_shadow;
  view->visibility_range_begin = sample.visibility_range_begin;
  view->visibility_range_end = sample.visibility_range_end;
  view->layers = sample.layers;
  view->set_position(centre);
  view->set_meta("piece", piece);
  view->set_meta("reach", reach);
  return host.add_child(std::move(view));
}

// Does nothing to a node without a parent. Otherwise the pointer is dead on return, so whatever is
// needed from the node has to be read before.
void destroy(Node& n) {
  if (Node* parent = n.parent()) {
    std::unique_ptr<Node> owned = parent->remove_child(n);  // freed here, not at frame end
  }
}

// The part's transform in the holder's space: through the world when the holder is in one,
// else through the local transforms up to the holder.
glm::mat4 relative_to(const Node3D& holder, const Node3D& part) {
  if (holder.is_inside_tree())
    return glm::inverse(holder.global_transform()) * part.global_transform();
  glm::mat4 m(1.0f);
  // Each ancestor multiplies from the left, and nodes that are not 3D are passed over. If the
  // holder is not above the part, the walk ends at the root and the result is in the root's space.
  for (const Node* n = &part; n && n != &holder; n = n->parent()) {
    if (const Node3D* n3 = n->as_node3d()) m = n3->transform() * m;
  }
  return m;
}

// Materials are compared by identity and vertex data exactly, without a tolerance.
bool same_surface(const render::Surface& a, const render::Surface& b) {
  return a.primitive == b.primitive && a.material == b.material && a.skin == b.skin &&
         a.positions == b.positions && a.normals == b.normals && a.colors == b.colors &&
         a.uvs == b.uvs && a.indices == b.indices;
}

// Meshes with detail levels are not compared further and count as different.
bool same_mesh(const render::Mesh& a, const render::Mesh& b) {
  if (a.surfaces.size() != b.surfaces.size() || !a.lods.empty() || !b.lods.empty()) return false;
  for (size_t i = 0; i < a.surfaces.size(); ++i) {
    if (!same_surface(a.surfaces[i], b.surfaces[i])) return false;
  }
  return true;
}

// Welded meshes alike in every vertex (alike holders: two crystal veins) become one mesh, which
// the renderer then draws as instances of one call.
std::shared_ptr<render::Mesh> shared_weld(std::shared_ptr<render::Mesh> mesh) {
  // The key is a cheap first filter of triangle count, surface count and width; same_mesh then
  // decides. Weak references let a mesh die with its last user, and dead entries are swept when
  // their key is looked up again. A returned mesh may be in use by other holders, so editing it in
  // place would change them too.
  struct Welds {
    std::mutex lock;
    std::multimap<std::tuple<size_t, size_t, float>, std::weak_ptr<render::Mesh>> by_size;
  };
  static Welds welds;
  const std::tuple<size_t, size_t, float> key{mesh->triangle_count(), mesh->surfaces.size(),
                                              mesh->aabb().size().x};
  // Held over both search and insertion, so two threads cannot each add the same mesh as new.
  std::lock_guard guard(welds.lock);
  auto [from, to] = welds.by_size.equal_range(key);
  for (auto it = from; it != to;) {
    if (auto known = it->second.lock()) {
      if (same_mesh(*known, *mesh)) return known;
      ++it;
    } else {
      it = welds.by_size.erase(it);
    }
  }
  welds.by_size.emplace(key, mesh);
  return mesh;
}

}  // namespace

// A null material removes the mark. Giving the same material again reuses its number, since `next`
// advances just when the entry is new.
void set_batch_material(Node& piece, std::shared_ptr<render::Material> material) {
  if (!material) {
    piece.remove_meta(BATCH_MATERIAL);
    return;
  }
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  auto [it, added] = r.key_of.try_emplace(material.get(), r.next);
  if (added) {
    r.by_key[r.next] = material;
    ++r.next;
  }
  piece.set_meta(BATCH_MATERIAL, it->second);
}

// Null when the piece has no mark, the mark is not an integer or its number is unknown;
// cluster_material then falls back to the piece's own.
std::shared_ptr<render::Material> batch_material(const Node& piece) {
  if (!piece.has_meta(BATCH_MATERIAL)) return nullptr;
  const Value& v = piece.get_meta(BATCH_MATERIAL);
  if (!v.is_int()) return nullptr;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.by_key.find(v.as_int());
  return it == r.by_key.end() ? nullptr : it->second;
}

// Counts pieces before grouping, so merge may take fewer: groups below MIN_GROUP stay as they are.
size_t candidates(const std::vector<Node*>& roots) {
  return pieces_under(roots).size();
}

// Works in two passes: group the pieces by key, then emit and destroy. Nothing is freed until
// grouping is done, which keeps the raw pointers in the keys valid.
std::vector<render::MultiMeshInstance3D*> merge(Node3D& host, const std::vector<Node*>& roots,
                                                double cell) {
  std::vector<render::MultiMeshInstance3D*> clusters;
  const std::vector<Piece> pieces = pieces_under(roots);
  // Written as a negated comparison so that a NaN cell is refused along with zero and negative
  // ones.
  if (pieces.empty() || !(cell > 0.0)) return clusters;
  const glm::mat4 to_host = glm::inverse(host.global_transform());

  std::map<Key, size_t> index;
  std::vector<Group> groups;
  for (const Piece& p : pieces) {
    const glm::mat4 t = to_host * p.node->global_transform();
    const auto& view = static_cast<const render::VisualInstance3D&>(*p.node);
    auto material = cluster_material(p);
    // The cell comes from the host's x and z, so height does not separate pieces. Rounding down
    // keeps cells equal across zero: with a cell of 8, x 7.9 falls in cell 0 and x -0.5 in cell
    // -1, where truncation would put both in 0.
    const Key key{static_cast<int64_t>(std::floor(t[3].x / cell)),
                  static_cast<int64_t>(std::floor(t[3].z / cell)),
                  piece_mesh(p).get(),
                  material.get(),
                  view.cast_shadow,
                  p.kind == Kind::CARDS,
                  centi(view.visibility_range_end),
                  centi(view.visibility_range_begin),
                  view.layers};
    // The map finds a group and the vector keeps them in order of first appearance, so the order
    // of the clusters does not depend on pointer values.
    auto [it, added] = index.try_emplace(key, groups.size());
    if (added) {
      Group fresh;
      fresh.sample = p;
      fresh.material = std::move(material);
      groups.push_back(std::move(fresh));
    }
    Group& g = groups[it->second];
    g.members.push_back(p.node);
    if (p.kind == Kind::MESH) {
      g.transforms.push_back(t);
      const auto tint = tint_of(*p.node);
      if (tint) g.tinted = true;
      // An untinted mesh still adds white, which keeps colours in step with transforms if a later
      // member turns out to be tinted.
      g.colors.push_back(tint.value_or(glm::vec4(1.0f)));
    } else {
      const auto& mm = *static_cast<render::MultiMeshInstance3D*>(p.node)->multimesh;
      const bool has_colors = mm.use_colors && mm.colors().size() == mm.instance_count();
      for (size_t i = 0; i < mm.instance_count(); ++i) {
        // The instance transform is applied first, then the set's own place in the host.
        g.transforms.push_back(t * mm.instance_transform(i));
        g.colors.push_back(has_colors ? mm.instance_color(i) : glm::vec4(1.0f));
      }
    }
  }

  for (const Group& g : groups) {
    if (g.members.size() < MIN_GROUP || g.transforms.empty()) continue;
    // Emitted before the members go, because the cluster reads its mesh and settings from the
    // sample node, which is one of them.
    clusters.push_back(&emit(host, g));
    for (Node3D* m : g.members) destroy(*m);
  }
  return clusters;
}

// Makes one mesh per material override, in order of first use; parts without an override share a
// bin. The given parts are destroyed, including those that had no mesh to add. No part may sit
// beneath another, since it would go with its parent before being read.
std::vector<render::MeshInstance3D*> bake(Node3D& holder,
                                          const std::vector<render::MeshInstance3D*>& parts) {
  struct Bin {
    std::shared_ptr<render::Material> material;
    std::vector<render::MeshInstance3D*> parts;
  };
  std::vector<Bin> bins;
  for (render::MeshInstance3D* p : parts) {
    if (!p) continue;
    auto it = std::find_if(bins.begin(), bins.end(),
                           [&](const Bin& b) { return b.material == p->material_override; });
    if (it == bins.end()) {
      bins.push_back({p->material_override, {}});
      it = std::prev(bins.end());
    }
    it->parts.push_back(p);
  }

  std::vector<render::MeshInstance3D*> out;
  for (const Bin& b : bins) {
    auto mesh = std::make_shared<render::Mesh>();
    for (render::MeshInstance3D* p : b.parts) {
      if (p->mesh) mesh->append(*p->mesh, relative_to(holder, *p));
    }
    auto view = std::make_unique<render::MeshInstance3D>("Horneado", shared_weld(std::move(mesh)),
                                                         b.material);
    // The first part's shadow setting stands for the whole bin.
    view->cast_shadow = b.parts.front()->cast_shadow;
    out.push_back(&holder.add_child(std::move(view)));
    for (render::MeshInstance3D* p : b.parts) destroy(*p);
  }
  return out;
}

namespace {

// One piece baked into `to` as parts of its member: its own parts when it has them, else its
// triangles by the square they lie in.
void add_piece(render::Surface& to, std::vector<uint32_t>& part_member, uint32_t member,
               const render::Surface& from, const glm::mat4& place, const glm::vec4& tint,
               float margin, const glm::vec3& anchor) {
  render::Surface piece;
  render::append_baked(piece, from, place, tint);
  // The piece's own parts are ranges of indices, so they still fit just when baking kept the index
  // count. Their boxes are rebuilt from the baked positions.
  if (from.has_parts() && from.indices.size() == piece.indices.size()) {
    piece.parts = from.parts;
    for (render::SurfacePart& part : piece.parts) {
      part.box = render::Aabb{};
      for (uint32_t i = part.first; i < part.first + part.count; ++i)
        part.box.add(piece.positions[piece.indices[i]]);
    }
  } else {
    piece.split_into_parts(Nature::PART_CELL);
  }
  // Offsets are taken before anything is appended. With 100 vertices and 300 indices already
  // there, index 5 becomes 105 and a part starting at 0 starts at 300.
  const auto vertex = static_cast<uint32_t>(to.positions.size());
  const auto index = static_cast<uint32_t>(to.indices.size());
  to.positions.insert(to.positions.end(), piece.positions.begin(), piece.positions.end());
  to.normals.insert(to.normals.end(), piece.normals.begin(), piece.normals.end());
  to.colors.insert(to.colors.end(), piece.colors.begin(), piece.colors.end());
  to.uvs.insert(to.uvs.end(), piece.uvs.begin(), piece.uvs.end());
  for (const uint32_t i : piece.indices) to.indices.push_back(vertex + i);
  for (render::SurfacePart part : piece.parts) {
    part.first += index;
    part.box = part.box.grown(margin);
    // The anchor is the whole member's centre, not the part's, so the parts of one member share
    // one point for their distances.
    part.anchor = anchor;
    to.parts.push_back(part);
    // Pushed together with the part: part_member[i] must name the member of parts[i].
    part_member.push_back(member);
  }
}

}  // namespace

// Makes one view per pair of material and group. Members stay in the tree untouched, and the
// result keeps raw pointers to them, so they must outlive each later call of follow_members.
std::vector<Fused> fuse(Node3D& holder, const std::vector<FuseCandidate>& candidates) {
  struct Bin {
    const render::Material* material;
    int group;
    std::shared_ptr<render::Material> shared;
    std::vector<render::VisualInstance3D*> members;
  };
  std::vector<Bin> bins;
  for (const FuseCandidate& c : candidates) {
    if (!c.member || !c.material) continue;
    auto it = std::find_if(bins.begin(), bins.end(), [&](const Bin& b) {
      return b.material == c.material.get() && b.group == c.group;
    });
    if (it == bins.end()) {
      bins.push_back({c.material.get(), c.group, c.material, {}});
      it = std::prev(bins.end());
    }
    it->members.push_back(c.member);
  }
  std::vector<Fused> out;
  for (Bin& b : bins) {
    render::Surface s;
    Fused f;
    for (render::VisualInstance3D* m : b.members) {
      // The index this member will have if it is accepted. The skips below come before anything is
      // added to the surface, so a refused member leaves no gap in the numbering.
      const auto member = static_cast<uint32_t>(f.members.size());
      const glm::mat4 place = relative_to(holder, *m);
      const glm::vec3 anchor = m->local_aabb().transformed(place).center();
      const float margin = m->extra_cull_margin;
      if (auto* mi = m->as<render::MeshInstance3D>()) {
        if (!mi->mesh || mi->mesh->surfaces.size() != 1) continue;
        add_piece(s, f.part_member, member, mi->mesh->surfaces[0], place, glm::vec4(1.0f), margin,
                  anchor);
      } else if (auto* mm = m->as<render::MultiMeshInstance3D>()) {
        const render::MultiMesh& multi = *mm->multimesh;
        if (!multi.mesh || multi.mesh->surfaces.size() != 1) continue;
        // Unlike merge, this takes just the visible instances, so a partly shown set is allowed.
        for (size_t i = 0; i < multi.visible_count(); ++i) {
          add_piece(s, f.part_member, member, multi.mesh->surfaces[0],
                    place * multi.transforms()[i],
                    multi.use_colors ? multi.colors()[i] : glm::vec4(1.0f), margin, anchor);
        }
      } else {
        continue;
      }
      f.members.push_back(m);
    }
    // A bin that gave no triangles yields no entry, so the result can be shorter than the list of
    // bins.
    if (s.indices.empty()) continue;
    s.reach_parts = true;
    auto view = std::make_unique<render::MeshInstance3D>(FUSED_NAME, render::mesh_of(std::move(s)),
                                                         b.shared);
    view->cast_shadow = false;
    f.view = &holder.add_child(std::move(view));
    // Needs the view and its mesh in place, since it returns at once without them.
    follow_members(f);
    out.push_back(std::move(f));
  }
  return out;
}

// Copies the members' current ranges into the parts and widens the view's range to cover them.
// Call it again after a member's range changes, as the parts hold copies.
void follow_members(Fused& fused) {
  if (!fused.view || !fused.view->mesh) return;
  render::Surface& s = fused.view->mesh->surfaces[0];
  // The view is added without a transform of its own, so its local centre and the anchors are both
  // in the holder's space.
  const glm::vec3 centre = fused.view->local_aabb().center();
  float reach = 0.0f;
  bool endless = false;
  for (size_t i = 0; i < s.parts.size() && i < fused.part_member.size(); ++i) {
    const render::VisualInstance3D& m = *fused.members[fused.part_member[i]];
    render::SurfacePart& part = s.parts[i];
    part.begin = m.visibility_range_begin;
    part.end = m.visibility_range_end;
    // An end of 0 or less means no limit, and one such part leaves the whole view without one.
    endless = endless || part.end <= 0.0f;
    // A part ending at 40 whose anchor is 6 from the centre needs 46; one ending at 45 with an
    // offset of 0.5 needs 45.5, so the view reaches 46.
    reach = std::max(reach, part.end + glm::distance(part.anchor, centre));
  }
  // No part draws farther from the view's centre than its own end and its anchor's offset.
  fused.view->visibility_range_begin = 0.0f;
  fused.view->visibility_range_end = endless ? 0.0f : reach;
}

}  // namespace zerav::StaticBatch
