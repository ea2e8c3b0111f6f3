// A node with a 3D transform: position, Euler rotation (order Ry·Rx·Rz, see transform.hpp) and
// scale relative to its parent 3D node, a cached global transform, top-level placement and a
// visible flag.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace zerav {

class Node3D : public Node {
 public:
  Node3D();
  explicit Node3D(std::string name);

  // --- Local transform (relative to the parent when it is a Node3D) --------------------------
  const glm::vec3& position() const { return position_; }
  void set_position(const glm::vec3& p);
  // Euler angles in radians, applied about z, then x, then y.
  const glm::vec3& rotation() const { return rotation_; }
  void set_rotation(const glm::vec3& r);
  const glm::vec3& scale() const { return scale_; }
  void set_scale(const glm::vec3& s);
  const glm::mat4& transform() const;
  void set_transform(const glm::mat4& m);  // split into position, rotation and scale
  // The local rotation basis (without scale).
  glm::mat3 basis() const;

  // --- Global transform ----------------------------------------------------------------------
  // The parent chain runs through Node3D parents only: a plain Node in between places its
  // children at the origin of the world.
  const glm::mat4& global_transform() const;
  void set_global_transform(const glm::mat4& m);
  glm::vec3 global_position() const { return glm::vec3(global_transform()[3]); }
  void set_global_position(const glm::vec3& p);
  glm::vec3 to_global(const glm::vec3& local_point) const;
  glm::vec3 to_local(const glm::vec3& global_point) const;
  // Turns the node so that its −z axis (or +z with front_plus_z, for bodies that face +z)
  // points at `target`, keeping its global position and scale. Nothing happens when the
  // target is at the node's position.
  void look_at(const glm::vec3& target, const glm::vec3& up = glm::vec3(0, 1, 0),
               bool front_plus_z = false);

  // A top-level node ignores its parent's transform: its transform is in world space. Switching
  // keeps the current world pose.
  void set_top_level(bool on);
  bool is_top_level() const { return top_level_; }

  // The parent as a Node3D, or null.
  Node3D* parent_node3d() const;

  // --- Visibility ----------------------------------------------------------------------------
  void set_visible(bool v);
  bool is_visible() const { return visible_; }
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  // Inside a tree, and this node and every Node3D ancestor on its chain are visible.
  bool is_visible_in_tree() const;
  Signal<> visibility_changed;

 protected:
  void parent_changed() override;

 private:
  friend class Node;
  void mark_global_dirty();
  void set_global_transform_under(const Node* parent, const glm::mat4& m);

  glm::vec3 position_{0.0f};
  glm::vec3 rotation_{0.0f};
  glm::vec3 scale_{1.0f};
  mutable glm::mat4 local_{1.0f};
  mutable glm::mat4 global_{1.0f};
  mutable bool local_dirty_ = false;
  mutable bool global_dirty_ = false;
  bool top_level_ = false;
  bool visible_ = true;
};

}  // namespace zerav
