// Static batching, run once after a world is built: `merge` turns every group of alike pieces
// in one grid cell into one instanced view (a cluster named "Lote"), and `bake` welds pieces into
// one plain mesh per material. Both free the pieces they take at once, so later passes of the
// same build no longer see them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"

namespace zerav::StaticBatch {

inline constexpr double CELL = 64.0;  // metres
inline constexpr size_t MIN_GROUP = 2;
inline constexpr const char* CLUSTER_NAME = "Lote";

// Pieces may name the material their cluster uses instead of their own (rocks of every tone
// share a white rock material and carry their tone in the "tint" meta). Metas hold plain
// values, so the material is kept in a registry and the "batch_material" meta holds its key.
void set_batch_material(Node& piece, std::shared_ptr<render::Material> material);
// The material named by the piece's "batch_material" meta, else null.
std::shared_ptr<render::Material> batch_material(const Node& piece);

// Mesh pieces and card sets under the roots, skipping subtrees with behaviour of their own,
// hidden ones and non-3D nodes (the roots' own parents are not looked at).
size_t candidates(const std::vector<Node*>& roots);

// Merges the pieces under `roots` into clusters under `host`, cell by cell; groups of fewer than
// MIN_GROUP pieces are left alone. Returns the new clusters in the order of their first piece.
std::vector<render::MultiMeshInstance3D*> merge(Node3D& host, const std::vector<Node*>& roots,
                                                double cell = CELL);

// Welds the parts into one mesh per material override under `holder`, in first-seen order. A
// welded mesh alike in every vertex to one welded before is that same mesh.
std::vector<render::MeshInstance3D*> bake(Node3D& holder,
                                          const std::vector<render::MeshInstance3D*>& parts);

// Pieces drawn in one call: drawables alike in drawing baked into one mesh per material and
// group, whose parts keep each piece's place, box and draw distances (Surface::reach_parts), so
// that a view draws the same pieces as it would one by one. A software renderer's submitting
// thread pays ~20 us for every draw call. The pieces are left in place for the caller to hide.
struct Fused {
  render::MeshInstance3D* view = nullptr;
  std::vector<render::VisualInstance3D*> members;
  std::vector<uint32_t> part_member;  // the member of each part of the view's one surface
};
struct FuseCandidate {
  render::VisualInstance3D* member = nullptr;  // a mesh of one surface or a multimesh
  std::shared_ptr<render::Material> material;  // drawn with this one
  int group = 0;                               // fused only with members of its own group
};
inline constexpr const char* FUSED_NAME = "Fundido";
// The views under `holder`, in the order of their first member; members keep their order.
std::vector<Fused> fuse(Node3D& holder, const std::vector<FuseCandidate>& candidates);
// Every part takes its member's draw distances as they are now, and the view a reach that holds
// them all.
void follow_members(Fused& fused);

}  // namespace zerav::StaticBatch
