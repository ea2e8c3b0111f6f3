/*
 * Keeps a bone hierarchy's local poses and turns them into skeleton-space matrices for skins and
 * attachments. Setters write `pose_` and raise `dirty_`; `update_pose()` copies `pose_` to
 * `work_`, lets the modifier children edit it and leaves the result in `global_`, from which
 * palettes and attachments are filled. While `modifying_` is set, the same getters and setters act
 * on `work_` and raise `globals_stale_` instead. All the per-bone vectors share one index, and
 * parents come before their children, so one forward pass computes the globals.
 */
#include "engine/anim/skeleton.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace zerav::anim {

// --- BoneTransform ------------------------------------------------------------------------------

glm::mat4 BoneTransform::matrix() const {
  // Equals translation * rotation * scale without the matrix products: scaling the rotation's
  // columns applies scale first, along the bone's own axes.
  glm::mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = glm::vec4(position, 1.0f);
  return m;
}

BoneTransform BoneTransform::from_matrix(const glm::mat4& m) {
  BoneTransform t;
  t.position = glm::vec3(m[3]);
  glm::vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  t.scale = {glm::length(c0), glm::length(c1), glm::length(c2)};
  // A negative triple product means a mirrored basis, which no quaternion can hold. Columns
  // (2,0,0), (0,1,0), (0,0,-1) give scale (-2,1,1) and a half turn about y, and `matrix()`
  // rebuilds the same columns.
  if (glm::dot(glm::cross(c0, c1), c2) < 0.0f) t.scale.x = -t.scale.x;
  for (int k = 0; k < 3; ++k) {
    // Keeps the divisions below finite when an axis has collapsed to zero length.
    if (std::abs(t.scale[k]) < 1e-12f) t.scale[k] = 1e-12f;
  }
  glm::mat3 r(c0 / t.scale.x, c1 / t.scale.y, c2 / t.scale.z);
  t.rotation = glm::normalize(glm::quat_cast(r));
  return t;
}

BoneTransform BoneTransform::mix(const BoneTransform& a, const BoneTransform& b, float t) {
  BoneTransform out;
  out.position = glm::mix(a.position, b.position, t);
  out.scale = glm::mix(a.scale, b.scale, t);
  glm::quat qb = b.rotation;
  // q and -q are the same rotation; taking the one on a's side makes the interpolation cover the
  // smaller angle.
  if (glm::dot(a.rotation, qb) < 0.0f) qb = -qb;
  out.rotation = glm::normalize(glm::slerp(a.rotation, qb, t));
  return out;
}

// --- Skeleton -----------------------------------------------------------------------------------

// Late in the frame, after the bodies and their helpers set their targets.
constexpr int SKELETON_PRIORITY = 1000;

Skeleton::Skeleton() : Skeleton("Skeleton") {}

Skeleton::Skeleton(std::string name) : Node3D(std::move(name)) {
  set_behaviour(true);
  set_process_priority(SKELETON_PRIORITY);
}

int Skeleton::add_bone(std::string name, int parent, const BoneTransform& rest) {
  const int index = static_cast<int>(bones_.size());
  // The third bone gets index 2, so its parent may be 0, 1 or -1. `compute_globals()` relies on
  // this order, and it also rules out cycles.
  if (parent >= index || parent < -1) {
    log::warn("esqueleto {}: el hueso {} tiene un padre no valido ({})", this->name(), name,
              parent);
    parent = -1;
  }
  // The four vectors grow together so that one index fits them all. `name` is moved from here on,
  // which is why the loop below reads `bones_.back().name`.
  bones_.push_back({std::move(name), parent, rest});
  pose_.push_back(rest);
  work_.push_back(rest);
  global_.emplace_back(1.0f);
  // Skins bound earlier may name the new bone.
  for (auto& s : skins_) {
    for (size_t j = 0; j < s.skin->joints.size(); ++j) {
      // Only unresolved joints are filled, so with duplicate names the earliest bone keeps the
      // joint, as `find_bone()` would choose.
      if (s.bone_of_joint[j] < 0 && s.skin->joints[j] == bones_.back().name) {
        s.bone_of_joint[j] = index;
      }
    }
  }
  mark_dirty();
  return index;
}

std::vector<int> Skeleton::bone_children(int index) const {
  std::vector<int> out;
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].parent == index) out.push_back(static_cast<int>(i));
  }
  return out;
}

int Skeleton::find_bone(std::string_view name) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int Skeleton::find_bone_suffix(std::string_view suffix) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (std::string_view(bones_[i].name).ends_with(suffix)) return static_cast<int>(i);
  }
  return -1;
}

int Skeleton::find_bone_prefix(std::string_view prefix) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (std::string_view(bones_[i].name).starts_with(prefix)) return static_cast<int>(i);
  }
  return -1;
}

int Skeleton::find_last_bone_suffix(std::string_view suffix) const {
  // Counts down with an unsigned index: three bones are visited as 2, 1, 0, and an empty skeleton
  // skips the loop.
  for (size_t i = bones_.size(); i-- > 0;) {
    if (std::string_view(bones_[i].name).ends_with(suffix)) return static_cast<int>(i);
  }
  return -1;
}

// Changes only the rest; the current pose stays until `reset_pose()` copies the rest into it. An
// index out of range, negative ones included, throws from `at()`.
void Skeleton::set_bone_rest(int index, const BoneTransform& rest) {
  bones_.at(static_cast<size_t>(index)).rest = rest;
  mark_dirty();
}

glm::mat4 Skeleton::bone_global_rest(int index) const {
  glm::mat4 m = bone(index).rest.matrix();
  // Climbs to the root, multiplying each parent on the left: for the chain 0, 1, 2 the result is
  // rest0 * rest1 * rest2. Poses play no part.
  for (int p = bone(index).parent; p >= 0; p = bones_[static_cast<size_t>(p)].parent) {
    m = bones_[static_cast<size_t>(p)].rest.matrix() * m;
  }
  return m;
}

// Never triggers an update. Outside a modifier the result lacks the modifiers' changes, which show
// only in the global poses.
const BoneTransform& Skeleton::bone_pose(int index) const {
  const auto i = static_cast<size_t>(index);
  return modifying_ ? work_.at(i) : pose_.at(i);
}

void Skeleton::set_bone_pose(int index, const BoneTransform& pose) {
  const auto i = static_cast<size_t>(index);
  if (modifying_) {
    work_.at(i) = pose;
    // `pose_` and `dirty_` stay untouched here, so the edit lasts for this update only and the
    // next one starts again from the animated pose.
    globals_stale_ = true;
    return;
  }
  pose_.at(i) = pose;
  mark_dirty();
}

void Skeleton::set_bone_pose_position(int index, const glm::vec3& p) {
  // Reading and writing through `bone_pose()` and `set_bone_pose()` keeps the other two parts and
  // picks the working or the animated pose consistently.
  BoneTransform t = bone_pose(index);
  t.position = p;
  set_bone_pose(index, t);
}

void Skeleton::set_bone_pose_rotation(int index, const glm::quat& r) {
  BoneTransform t = bone_pose(index);
  t.rotation = r;
  set_bone_pose(index, t);
}

void Skeleton::set_bone_pose_scale(int index, const glm::vec3& s) {
  BoneTransform t = bone_pose(index);
  t.scale = s;
  set_bone_pose(index, t);
}

void Skeleton::reset_pose() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (modifying_) {
      work_[i] = bones_[i].rest;
    } else {
      pose_[i] = bones_[i].rest;
    }
  }
  if (modifying_) {
    globals_stale_ = true;
  } else {
    mark_dirty();
  }
}

const glm::mat4& Skeleton::bone_global_pose(int index) {
  if (modifying_) {
    // Recomputed only on demand, so a modifier can set several bones and pay for one pass at its
    // next read. The returned reference points into `global_`, whose contents later passes
    // overwrite; copy it to keep a value.
    if (globals_stale_) compute_globals();
  } else if (dirty_) {
    update_pose();
  }
  return global_.at(static_cast<size_t>(index));
}

void Skeleton::set_bone_global_pose(int index, const glm::mat4& global) {
  const int parent = bone(index).parent;
  glm::mat4 local = global;
  // From global = parent * local follows local = inverse(parent) * global. A root bone's local
  // pose is already in skeleton space.
  if (parent >= 0) local = glm::inverse(bone_global_pose(parent)) * global;
  set_bone_pose(index, BoneTransform::from_matrix(local));
}

glm::mat4 Skeleton::bone_world_pose(int index) {
  const glm::mat4& g = bone_global_pose(index);
  return global_transform() * g;
}

void Skeleton::mark_dirty() {
  dirty_ = true;
}

void Skeleton::compute_globals() {
  const std::vector<BoneTransform>& src = work_;
  for (size_t i = 0; i < bones_.size(); ++i) {
    const glm::mat4 local = src[i].matrix();
    const int p = bones_[i].parent;
    // The parent's entry is already final in this pass because its index is lower.
    global_[i] = p >= 0 ? global_[static_cast<size_t>(p)] * local : local;
  }
  globals_stale_ = false;
}

void Skeleton::update_pose() {
  if (modifying_) return;  // a modifier asking for an update reads the working pose instead
  // Starting from a fresh copy and computing the globals first gives the first modifier a complete
  // pose to read.
  work_ = pose_;
  compute_globals();
  modifying_ = true;
  for (Node& child : children()) {
    auto* mod = dynamic_cast<SkeletonModifier*>(&child);
    if (!mod || !mod->active || mod->influence <= 0.0f) continue;
    mod->modify(*this);
    // Brings the globals up to date after each modifier, so the next one, or the skins after the
    // last, see its edits.
    if (globals_stale_) compute_globals();
  }
  // Both flags are cleared before the skins, attachments and signal: a listener that reads a
  // global pose then gets `global_` directly instead of starting another update.
  modifying_ = false;
  dirty_ = false;
  ++updates_;
  refresh_skins();
  move_attachments();
  pose_updated.emit();
}

void Skeleton::process(double /*delta*/) {
  bool has_modifiers = false;
  for (Node& child : children()) {
    if (auto* mod = dynamic_cast<SkeletonModifier*>(&child); mod && mod->active) {
      has_modifiers = true;
      break;
    }
  }
  // Active modifiers force an update even when no bone was written, since their inputs, such as an
  // IK target, can change without marking the pose dirty.
  if (dirty_ || has_modifiers) update_pose();
}

void Skeleton::enter_tree() {
  mark_dirty();
}

void Skeleton::bind_skin(render::MeshInstance3D& mesh, std::shared_ptr<const Skin> skin) {
  if (!skin) return;
  SkinBinding b;
  b.mesh = WeakRef<render::MeshInstance3D>(mesh);
  b.bone_of_joint.reserve(skin->joints.size());
  // Joints are resolved to bone indices once, -1 when missing; `add_bone()` fills the gaps later.
  for (const auto& j : skin->joints) b.bone_of_joint.push_back(find_bone(j));
  b.skin = std::move(skin);
  b.palette = std::make_shared<render::SkinPalette>();
  // The palette is sized here and shared with the mesh, so refreshes write in place. Identity
  // leaves vertices unmoved until the first update.
  b.palette->matrices.assign(b.skin->joints.size(), glm::mat4(1.0f));
  mesh.skin_palette = b.palette;
  skins_.push_back(std::move(b));
  mark_dirty();
}

std::shared_ptr<const Skin> Skeleton::skin_of(const render::MeshInstance3D& mesh) const {
  for (const auto& s : skins_) {
    if (s.mesh.get() == &mesh) return s.skin;
  }
  return nullptr;
}

void Skeleton::refresh_skins() {
  const glm::mat4 skel_world = global_transform();
  for (size_t k = 0; k < skins_.size();) {
    SkinBinding& s = skins_[k];
    render::MeshInstance3D* mesh = s.mesh.get();
    if (!mesh) {
      // Erasing shifts the next binding into slot k, so k is not advanced.
      skins_.erase(skins_.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    // Palette matrices live in the mesh's space: the renderer applies the mesh's transform.
    const glm::mat4 to_mesh = glm::inverse(mesh->global_transform()) * skel_world;
    auto& out = s.palette->matrices;
    for (size_t j = 0; j < out.size(); ++j) {
      const int b = s.bone_of_joint[j];
      const glm::mat4& inv_bind =
          j < s.skin->inverse_binds.size() ? s.skin->inverse_binds[j] : glm::mat4(1.0f);
      if (b < 0) {
        out[j] = glm::mat4(1.0f);
      } else {
        // Read right to left: mesh space to the joint's rest space, then to skeleton space by the
        // current pose, then back to mesh space.
        out[j] = to_mesh * global_[static_cast<size_t>(b)] * inv_bind;
      }
    }
    ++s.palette->version;
    ++k;
  }
}

void Skeleton::move_attachments() {
  for (Node& child : children()) {
    auto* a = dynamic_cast<BoneAttachment*>(&child);
    if (!a) continue;
    // The binding is missing or belongs to another parent, so the name is looked up again before
    // the index is used.
    if (a->bound_to_ != this) a->bind();
    if (a->bone_index_ < 0) continue;
    a->set_transform(global_[static_cast<size_t>(a->bone_index_)]);
  }
}

// --- SkeletonModifier -------------------------------------------------------------------------

Skeleton* SkeletonModifier::skeleton() const {
  return dynamic_cast<Skeleton*>(parent());
}

// --- BoneAttachment ---------------------------------------------------------------------------

BoneAttachment::BoneAttachment(std::string name, std::string bone_name)
    : Node3D(std::move(name)), bone_name_(std::move(bone_name)) {}

void BoneAttachment::bind() {
  auto* skel = dynamic_cast<const Skeleton*>(parent());
  bound_to_ = skel;
  bone_index_ = skel ? skel->find_bone(bone_name_) : -1;
}

void BoneAttachment::enter_tree() {
  bind();
  if (auto* skel = dynamic_cast<Skeleton*>(parent()); skel && bone_index_ >= 0) {
    // Places the attachment at once rather than at the next update; the read may itself run a
    // pending update.
    set_transform(skel->bone_global_pose(bone_index_));
  }
}

// An index from the old skeleton could name a different bone in the new one, so it is dropped
// until `bind()` runs again.
void BoneAttachment::parent_changed() {
  Node3D::parent_changed();
  bound_to_ = nullptr;
  bone_index_ = -1;
}

}  // namespace zerav::anim
