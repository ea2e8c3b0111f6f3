// Skeletons: bones with rest and pose transforms, lookups by name, suffix or prefix, the pose
// modifiers that refine the pose after animation, bone attachments that follow the final pose,
// and the bone matrices of the meshes skinned to the skeleton.
//
// Sections: BoneTransform, Skeleton (bones, pose, update, skins), SkeletonModifier,
// BoneAttachment.
//
// A pose update: animation (or any caller) writes local bone poses; update_pose() then copies
// them into the working pose, runs every active modifier child in child order on it, computes
// the global poses, refreshes the skin palettes and moves the attachments. Modifiers work on
// the copy, so they never accumulate from one update to the next. Reading a global pose while
// the pose is out of date updates it first, so "seek, then read" works within one frame; the
// skeleton also updates itself late in each frame when anything changed or it has modifiers.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/skinning.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::anim {

// --- BoneTransform ------------------------------------------------------------------------------

// A bone's transform relative to its parent bone (or to the skeleton for a root bone).
struct BoneTransform {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};

  glm::mat4 matrix() const;
  // Splits an affine matrix (shear is dropped; a mirrored basis folds the sign into x).
  static BoneTransform from_matrix(const glm::mat4& m);
  // Linear for position and scale, shortest-path spherical for the rotation.
  static BoneTransform mix(const BoneTransform& a, const BoneTransform& b, float t);
  bool operator==(const BoneTransform&) const = default;
};

// --- Skeleton -----------------------------------------------------------------------------------

struct Bone {
  std::string name;
  int parent = -1;  // always an earlier bone, or -1
  BoneTransform rest;
};

// The joints of a skinned mesh: skeleton bone names and the matrices that carry mesh space into
// each joint's rest space (the inverse bind matrices).
struct Skin {
  std::vector<std::string> joints;
  std::vector<glm::mat4> inverse_binds;
};

class SkeletonModifier;

class Skeleton : public Node3D {
 public:
  Skeleton();
  explicit Skeleton(std::string name);

  // --- Bones -----------------------------------------------------------------------------------
  // Adds a bone and returns its index; the parent must be an earlier bone or -1 (else the bone
  // becomes a root and a line is logged). The pose starts at the rest.
  int add_bone(std::string name, int parent, const BoneTransform& rest);
  size_t bone_count() const { return bones_.size(); }
  const Bone& bone(int index) const { return bones_.at(static_cast<size_t>(index)); }
  const std::string& bone_name(int index) const { return bone(index).name; }
  int bone_parent(int index) const { return bone(index).parent; }
  // Direct children of a bone, in bone order.
  std::vector<int> bone_children(int index) const;
  // -1 when missing. Suffix and prefix lookups give the first bone in bone order.
  int find_bone(std::string_view name) const;
  int find_bone_suffix(std::string_view suffix) const;
  int find_bone_prefix(std::string_view prefix) const;
  // The last bone whose name ends with `suffix`, or -1.
  int find_last_bone_suffix(std::string_view suffix) const;

  // --- Rest --------------------------------------------------------------------------------------
  const BoneTransform& bone_rest(int index) const { return bone(index).rest; }
  void set_bone_rest(int index, const BoneTransform& rest);
  // The rest of a bone in skeleton space.
  glm::mat4 bone_global_rest(int index) const;

  // --- Pose --------------------------------------------------------------------------------------
  // The local pose. Inside a modifier these read and write the working pose of the running
  // update; elsewhere they read and write the animated pose that the next update starts from.
  const BoneTransform& bone_pose(int index) const;
  void set_bone_pose(int index, const BoneTransform& pose);
  void set_bone_pose_position(int index, const glm::vec3& p);
  void set_bone_pose_rotation(int index, const glm::quat& r);
  void set_bone_pose_scale(int index, const glm::vec3& s);
  // Every bone back to its rest.
  void reset_pose();
  // The pose in skeleton space after the modifiers (updating first when out of date). Inside
  // a modifier: the working pose as it stands.
  const glm::mat4& bone_global_pose(int index);
  // Sets a bone's local pose so that its skeleton-space pose becomes `global` (parents as they
  // stand). Meant for modifiers; outside them it writes the animated pose.
  void set_bone_global_pose(int index, const glm::mat4& global);
  // The same in world space.
  glm::mat4 bone_world_pose(int index);
  glm::vec3 bone_world_position(int index) { return glm::vec3(bone_world_pose(index)[3]); }

  // --- Update ------------------------------------------------------------------------------------
  // Runs the modifiers, then computes globals, palettes and attachments now.
  void update_pose();
  bool pose_dirty() const { return dirty_; }
  uint64_t pose_updates() const { return updates_; }
  // Emitted after each update (after the attachments moved).
  Signal<> pose_updated;

  // --- Skins -------------------------------------------------------------------------------------
  // Skins `mesh` to this skeleton: every update writes its palette (joints the skeleton lacks
  // stay at their bind pose). The mesh is held weakly; a freed mesh is dropped.
  void bind_skin(render::MeshInstance3D& mesh, std::shared_ptr<const Skin> skin);
  size_t skin_count() const { return skins_.size(); }
  // The skin `mesh` is bound with, or null.
  std::shared_ptr<const Skin> skin_of(const render::MeshInstance3D& mesh) const;

 protected:
  void enter_tree() override;

 private:
  friend class SkeletonModifier;
  void process(double delta) override;
  void mark_dirty();
  void compute_globals();
  void refresh_skins();
  void move_attachments();

  struct SkinBinding {
    WeakRef<render::MeshInstance3D> mesh;
    std::shared_ptr<const Skin> skin;
    std::vector<int> bone_of_joint;
    std::shared_ptr<render::SkinPalette> palette;
  };

  std::vector<Bone> bones_;
  std::vector<BoneTransform> pose_;
  std::vector<BoneTransform> work_;
  std::vector<glm::mat4> global_;
  std::vector<SkinBinding> skins_;
  bool dirty_ = true;
  bool modifying_ = false;
  bool globals_stale_ = false;  // within a modifier run
  uint64_t updates_ = 0;
};

// --- SkeletonModifier -------------------------------------------------------------------------

// A child of a skeleton that changes the working pose on every pose update, after animation
// and before attachments and skins read it. Active modifiers run in child order (the order in
// which they were added).
class SkeletonModifier : public Node {
 public:
  using Node::Node;
  bool active = true;
  // 0 leaves the pose as animated, 1 applies the modifier fully; what the share means between
  // is the modifier's own (the IK blends each bone's rotation).
  float influence = 1.0f;

  // The skeleton this modifier works on: its parent, or null.
  Skeleton* skeleton() const;

 protected:
  friend class Skeleton;
  virtual void modify(Skeleton& skeleton) = 0;
};

// A modifier from a function, for small custom steps.
class FunctionModifier : public SkeletonModifier {
 public:
  using Step = std::function<void(Skeleton&, float influence)>;
  FunctionModifier(std::string name, Step step)
      : SkeletonModifier(std::move(name)), step_(std::move(step)) {}

 protected:
  void modify(Skeleton& skeleton) override {
    if (step_) step_(skeleton, influence);
  }

 private:
  Step step_;
};

// --- BoneAttachment ---------------------------------------------------------------------------

// A point that follows one bone's final pose: add it as a child of the skeleton (several per
// bone are fine). Its own transform is overwritten on every pose update; put the things it
// carries under it.
class BoneAttachment : public Node3D {
 public:
  BoneAttachment(std::string name, std::string bone_name);
  const std::string& bone_name() const { return bone_name_; }
  // The bone index on its skeleton, -1 when the skeleton lacks the bone.
  int bone_index() const { return bone_index_; }

 protected:
  void enter_tree() override;
  void parent_changed() override;

 private:
  friend class Skeleton;
  void bind();
  std::string bone_name_;
  int bone_index_ = -1;
  const Skeleton* bound_to_ = nullptr;
};

}  // namespace zerav::anim
