/*
 * Packs a surface's bone influences into an interleaved vertex buffer and keeps one uniform buffer
 * of bone matrices for the draws. The vertex side is upload, which fills the buffer and ends in
 * point, where the attribute state goes into whatever vertex array is bound at the time, so the
 * caller binds that array first. The matrix side is BoneBuffer, whose two use overloads end in one
 * private upload that leaves the buffer on BONES_BINDING, the point bind_block ties a program's
 * block to.
 */
#include "engine/render/skin_gl.hpp"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zerav::render::skin_gl {

namespace {

// Joints as four unsigned shorts, weights as four floats, per vertex and per set.
constexpr size_t SET_BYTES = 4 * sizeof(uint16_t) + 4 * sizeof(float);

}  // namespace

bool upload(const SurfaceSkin& skin, size_t vertex_count, GLuint& vbo, GLenum usage) {
  // Joints are checked against MAX_BONES, not against the palette later drawn with, so an accepted
  // index stays inside the 256 matrices the uniform store holds.
  if (!skin.valid(vertex_count, SkinPalette::MAX_BONES)) return false;
  const size_t sets = skin.eight_weights() ? 2 : 1;
  const size_t stride = SET_BYTES * sets;
  std::vector<uint8_t> data(stride * vertex_count);
  for (size_t i = 0; i < vertex_count; ++i) {
    // A set takes 24 bytes: joints at 0 and weights at 8. With eight influences the second set
    // follows at 24 and 32, and a vertex takes 48 bytes.
    uint8_t* d = &data[i * stride];
    std::memcpy(d, glm::value_ptr(skin.joints[i]), 8);
    std::memcpy(d + 8, glm::value_ptr(skin.weights[i]), 16);
    if (sets == 2) {
      std::memcpy(d + 24, glm::value_ptr(skin.joints2[i]), 8);
      std::memcpy(d + 32, glm::value_ptr(skin.weights2[i]), 16);
    }
  }
  if (vbo == 0) glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), usage);
  point(vbo, sets == 2);
  return true;
}

void point(GLuint vbo, bool eight_weights) {
  const size_t sets = eight_weights ? 2 : 1;
  const auto stride = static_cast<GLsizei>(SET_BYTES * sets);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  for (size_t k = 0; k < sets; ++k) {
    // Set 0 uses locations 10 and 11, set 1 uses 12 and 13.
    const GLuint loc = JOINTS_LOCATION + static_cast<GLuint>(2 * k);
    const size_t base = k * SET_BYTES;
    glEnableVertexAttribArray(loc);
    glVertexAttribPointer(loc, 4, GL_UNSIGNED_SHORT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base));
    glEnableVertexAttribArray(loc + 1);
    glVertexAttribPointer(loc + 1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + 8));
  }
}

void bind_block(GLuint program) {
  const GLuint index = glGetUniformBlockIndex(program, "ZeravBones");
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, BONES_BINDING);
}

BoneBuffer::~BoneBuffer() {
  if (ubo_) glDeleteBuffers(1, &ubo_);
}

void BoneBuffer::use(const SkinPalette& palette) {
  upload(palette.matrices.data(), palette.matrices.size());
}

// The matrices are joined in the order of the pointers, which must be the order of the instances:
// with 60 bones each, instance 2 starts at matrix 120. Four such palettes fill 240 places, and a
// fifth would be cut after 16 matrices by the limit in upload.
void BoneBuffer::use(const SkinPalette* const* palettes, size_t count) {
  joined_.clear();
  for (size_t i = 0; i < count; ++i)
    joined_.insert(joined_.end(), palettes[i]->matrices.begin(), palettes[i]->matrices.end());
  upload(joined_.data(), joined_.size());
}

void BoneBuffer::upload(const glm::mat4* matrices, size_t count) {
  // The store has its full size, 256 matrices of 64 bytes or 16384 bytes, however few are sent;
  // the contents past the last matrix sent are undefined.
  constexpr GLsizeiptr BYTES = SkinPalette::MAX_BONES * sizeof(glm::mat4);
  if (ubo_ == 0) glGenBuffers(1, &ubo_);
  glBindBuffer(GL_UNIFORM_BUFFER, ubo_);
  // A fresh store per draw: the driver need not wait for the draw that read the last one.
  glBufferData(GL_UNIFORM_BUFFER, BYTES, nullptr, GL_STREAM_DRAW);
  const size_t n = std::min(count, SkinPalette::MAX_BONES);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(glm::mat4)), matrices);
  glBindBufferBase(GL_UNIFORM_BUFFER, BONES_BINDING, ubo_);
}

}  // namespace zerav::render::skin_gl
