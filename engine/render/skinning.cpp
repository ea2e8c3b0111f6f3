/*
 * Checks bone influences before they go to the GPU, and tells when a surface needs only one matrix
 * per vertex.
 */
#include "engine/render/skinning.hpp"

#include <cmath>

namespace zerav::render {

namespace {

bool joints_ok(const std::vector<glm::u16vec4>& joints, size_t palette_size) {
  for (const auto& j : joints) {
    for (int k = 0; k < 4; ++k) {
      if (j[k] >= palette_size) return false;
    }
  }
  return true;
}

bool weights_ok(const std::vector<glm::vec4>& weights) {
  for (const auto& w : weights) {
    for (int k = 0; k < 4; ++k) {
      if (!std::isfinite(w[k])) return false;
    }
  }
  return true;
}

}  // namespace

bool SurfaceSkin::rigid() const {
  if (eight_weights()) return false;
  for (const glm::vec4& w : weights) {
    // The comparison is exact: a first weight of 0.999 already makes the whole surface not rigid.
    if (w.x != 1.0f || w.y != 0.0f || w.z != 0.0f || w.w != 0.0f) return false;
  }
  return !weights.empty();
}

bool SurfaceSkin::valid(size_t vertex_count, size_t palette_size) const {
  if (joints.size() != vertex_count || weights.size() != vertex_count) return false;
  // The second set comes whole or not at all: joints without weights, or the reverse, are refused.
  if (!joints2.empty() || !weights2.empty()) {
    if (joints2.size() != vertex_count || weights2.size() != vertex_count) return false;
  }
  // Empty second arrays pass both checks, having no entry to fail.
  return joints_ok(joints, palette_size) && joints_ok(joints2, palette_size) &&
         weights_ok(weights) && weights_ok(weights2);
}

}  // namespace zerav::render
