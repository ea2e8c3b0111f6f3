// The GL side of skinning, internal to the back end: the bone-influence buffer of a skinned
// surface (vertex locations 10 to 13 beside the common layout) and the uniform block that
// carries an instance's bone matrices to the vertex stage.
#pragma once

#include "engine/render/skinning.hpp"

#include <epoxy/gl.h>

#include <cstddef>
#include <vector>

namespace zerav::render::skin_gl {

constexpr GLuint JOINTS_LOCATION = 10;  // then weights, then the second joints and weights
// The uniform block binding point the vertex stage reads `ZeravBones` from.
constexpr GLuint BONES_BINDING = 3;

// Fills `vbo` (made when 0) with the influences of `skin` and points the attributes of the
// bound vertex array at it. False (nothing bound) when the skin does not fit `vertex_count`.
bool upload(const SurfaceSkin& skin, size_t vertex_count, GLuint& vbo, GLenum usage);
// Points the attributes of the bound vertex array at an uploaded influence buffer (another
// vertex array of the same surface, such as its batch array).
void point(GLuint vbo, bool eight_weights);

// Ties a program's `ZeravBones` block (when it has one) to the binding point.
void bind_block(GLuint program);

// One uniform buffer shared by every skinned draw of a renderer.
class BoneBuffer {
 public:
  BoneBuffer() = default;
  ~BoneBuffer();
  BoneBuffer(const BoneBuffer&) = delete;
  BoneBuffer& operator=(const BoneBuffer&) = delete;
  // Uploads the palette (at most SkinPalette::MAX_BONES matrices) and binds the buffer.
  void use(const SkinPalette& palette);
  // The palettes of a batch one after another (at most SkinPalette::MAX_BONES matrices in
  // all): instance i reads its bones from i times the palette size on.
  void use(const SkinPalette* const* palettes, size_t count);

 private:
  void upload(const glm::mat4* matrices, size_t count);
  GLuint ubo_ = 0;
  std::vector<glm::mat4> joined_;
};

}  // namespace zerav::render::skin_gl
