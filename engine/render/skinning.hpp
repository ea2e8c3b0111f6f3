// What a skinned surface needs beyond the common vertex arrays: up to eight bone influences per
// vertex, and the bone matrices its instance draws with (written by engine/anim every pose).
#pragma once

#include <glm/gtc/type_precision.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace zerav::render {

// Influences of one surface, one entry per vertex: joints index the palette of the instance,
// weights sum to 1. `joints2`/`weights2` are empty for four influences, else one per vertex.
struct SurfaceSkin {
  std::vector<glm::u16vec4> joints;
  std::vector<glm::vec4> weights;
  std::vector<glm::u16vec4> joints2;
  std::vector<glm::vec4> weights2;

  bool eight_weights() const { return !weights2.empty(); }
  // Every vertex follows one joint alone (weight 1 on its first, none on the others): the
  // vertex stage then reads one bone matrix instead of four.
  bool rigid() const;
  // False when an array has the wrong length for `vertex_count`, a joint is at or beyond
  // `palette_size`, or a weight is not finite.
  bool valid(size_t vertex_count, size_t palette_size) const;
};

// Skinning matrices of one mesh instance, in the mesh's own space: a vertex moves by the weighted
// sum of the matrices of its joints. The version moves on with every change.
struct SkinPalette {
  // Palettes larger than this are not drawn skinned (the vertex stage keeps them in one block).
  static constexpr size_t MAX_BONES = 256;
  std::vector<glm::mat4> matrices;
  uint64_t version = 0;
};

}  // namespace zerav::render
