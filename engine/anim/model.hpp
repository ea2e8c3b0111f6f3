// A rigged model as plain data: its node tree with skeletons, skinned meshes, materials and clips.
// Imported files and our own scene files both become a Model, kept as a prototype; every
// instance() builds a fresh node tree from it (meshes shared, clips copied, so no two bodies
// share a clip), and capture() turns a node tree back into a Model for saving.
//
// An instance: a Node3D root; Node3D, MeshInstance3D and Skeleton nodes as the model has them;
// nodes hanging from a bone sit under a BoneAttachment of that bone; a model with clips gets an
// AnimationPlayer named "AnimationPlayer" under the root; a clip named "lib/clip" goes into the
// library "lib", any other into the library "".
#pragma once

#include "engine/anim/clip.hpp"
#include "engine/anim/skeleton.hpp"
#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <memory>
#include <string>
#include <vector>

namespace zerav::anim {

enum class ModelNodeKind : uint8_t { NODE3D, MESH, SKELETON, ATTACHMENT };

struct ModelNode {
  std::string name;
  int parent = -1;  // an earlier node, or -1 for the root (node 0 is always the root)
  ModelNodeKind kind = ModelNodeKind::NODE3D;
  BoneTransform transform;
  int mesh = -1;      // MESH: index into meshes
  int skin = -1;      // MESH: index into skins, or -1 for a rigid mesh
  int skeleton = -1;  // SKELETON: index into skeletons; MESH with a skin: the skeleton it follows
  std::string bone;   // ATTACHMENT: the bone it follows (its parent is a SKELETON node)
};

struct ModelSkeleton {
  std::vector<Bone> bones;
  std::vector<BoneTransform> pose;  // one per bone; the rest when empty
};

struct Model {
  std::vector<ModelNode> nodes;
  std::vector<ModelSkeleton> skeletons;
  std::vector<std::shared_ptr<render::Mesh>> meshes;
  std::vector<std::shared_ptr<const Skin>> skins;
  std::vector<std::shared_ptr<Clip>> clips;

  bool has_skeleton() const { return !skeletons.empty(); }
  // Parents before children, indices in range, every reference valid, surfaces and skins whole.
  // A decoder or importer checks this before a Model is instanced.
  bool valid(std::string* why = nullptr) const;
};

// A fresh node tree (see above); null for an invalid model.
std::unique_ptr<Node3D> instance(const Model& model);

// The model below and including `root`: Node3D, MeshInstance3D (with their skin when the mesh
// is skinned to a skeleton of the same tree), Skeleton (with the current pose), BoneAttachment
// and the clips of every AnimationPlayer. Other node kinds become plain Node3D nodes, and
// nodes that are not 3D are left out with their subtrees.
Model capture(const Node3D& root);

// The first skeleton below `root`, depth first (the root included), or null.
Skeleton* first_skeleton(Node& root);
// The first clip player below `root`, or null.
class AnimationPlayer;
AnimationPlayer* first_player(Node& root);

}  // namespace zerav::anim
