/*
 * Keeps a node's placement as three local parts and derives its matrices from them on demand.
 * Setters store a part and mark the cached local matrix stale, and with it the global matrices
 * that depend on it; the next read rebuilds what is stale, ancestors first. Global setters work
 * backwards, turning a world pose into local parts under the parent. Reads can write the mutable
 * caches, so const calls on a shared node need the same locking as writes.
 */
#include "engine/core/node3d.hpp"

#include "engine/core/transform.hpp"

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace zerav {

Node3D::Node3D() {
  mark_node3d();
}

Node3D::Node3D(std::string name) : Node(std::move(name)) {
  mark_node3d();
}

void Node3D::set_position(const glm::vec3& p) {
  position_ = p;
  local_dirty_ = true;
  mark_global_dirty();
}

void Node3D::set_rotation(const glm::vec3& r) {
  rotation_ = r;
  local_dirty_ = true;
  mark_global_dirty();
}

void Node3D::set_scale(const glm::vec3& s) {
  scale_ = s;
  local_dirty_ = true;
  mark_global_dirty();
}

const glm::mat4& Node3D::transform() const {
  if (local_dirty_) {
    local_ = xform::compose(position_, rotation_, scale_);
    local_dirty_ = false;
  }
  return local_;
}

void Node3D::set_transform(const glm::mat4& m) {
  // The cached matrix is rebuilt from the three parts on the next read instead of storing m, so
  // whatever the parts cannot express is dropped from the result.
  xform::decompose(m, position_, rotation_, scale_);
  local_dirty_ = true;
  mark_global_dirty();
}

glm::mat3 Node3D::basis() const {
  return xform::basis_from_euler(rotation_);
}

Node3D* Node3D::parent_node3d() const {
  return parent() ? parent()->as_node3d() : nullptr;
}

const glm::mat4& Node3D::global_transform() const {
  if (global_dirty_) {
    const Node3D* p = top_level_ ? nullptr : parent_node3d();
    // The recursive call refreshes the ancestors first, so a fresh node does not hang under a
    // stale one; the early stop in mark_global_dirty depends on that.
    global_ = p ? p->global_transform() * transform() : transform();
    global_dirty_ = false;
  }
  return global_;
}

void Node3D::set_global_transform_under(const Node* parent, const glm::mat4& m) {
  const Node3D* p = (top_level_ || !parent) ? nullptr : parent->as_node3d();
  // Solves parent * local = m for local. The parent's global matrix must be invertible, so a zero
  // scale above breaks this.
  set_transform(p ? glm::inverse(p->global_transform()) * m : m);
}

void Node3D::set_global_transform(const glm::mat4& m) {
  set_global_transform_under(parent(), m);
}

void Node3D::set_global_position(const glm::vec3& p) {
  const Node3D* par = top_level_ ? nullptr : parent_node3d();
  set_position(par ? glm::vec3(glm::inverse(par->global_transform()) * glm::vec4(p, 1.0f)) : p);
}

glm::vec3 Node3D::to_global(const glm::vec3& local_point) const {
  return glm::vec3(global_transform() * glm::vec4(local_point, 1.0f));
}

glm::vec3 Node3D::to_local(const glm::vec3& global_point) const {
  return glm::vec3(glm::inverse(global_transform()) * glm::vec4(global_point, 1.0f));
}

void Node3D::look_at(const glm::vec3& target, const glm::vec3& up, bool front_plus_z) {
  const glm::mat4& g = global_transform();
  const glm::vec3 origin(g[3]);
  const glm::vec3 forward = target - origin;
  // Written as a negated test so that a NaN length returns here too.
  if (!(glm::length(forward) > 1e-6f)) return;
  const glm::mat3 b = xform::basis_looking(forward, up, front_plus_z);
  const glm::vec3 s(glm::length(glm::vec3(g[0])), glm::length(glm::vec3(g[1])),
                    glm::length(glm::vec3(g[2])));
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(b[0] * s.x, 0.0f);
  m[1] = glm::vec4(b[1] * s.y, 0.0f);
  m[2] = glm::vec4(b[2] * s.z, 0.0f);
  m[3] = glm::vec4(origin, 1.0f);
  set_global_transform(m);
}

void Node3D::set_top_level(bool on) {
  if (on == top_level_) return;
  // Read before the flag flips, since the flag decides whether the parent counts; the same pose is
  // then solved again under the new rule.
  const glm::mat4 g = global_transform();
  top_level_ = on;
  set_global_transform(g);
}

void Node3D::set_visible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  visibility_changed.emit();
}

bool Node3D::is_visible_in_tree() const {
  if (!is_inside_tree()) return false;
  for (const Node3D* n = this; n; n = n->parent_node3d()) {
    if (!n->visible_) return false;
  }
  return true;
}

void Node3D::parent_changed() {
  mark_global_dirty();
}

// Invariant: a node whose global transform is stale has stale dependants too, so the walk can
// stop at a node that is already marked.
void Node3D::mark_global_dirty() {
  if (global_dirty_) return;
  global_dirty_ = true;
  for (Node& c : children()) {
    Node3D* c3 = c.as_node3d();
    if (c3 && !c3->top_level_) c3->mark_global_dirty();
  }
}

}  // namespace zerav
