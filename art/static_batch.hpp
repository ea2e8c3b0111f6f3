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

}  // namespace zerav::StaticBatch
