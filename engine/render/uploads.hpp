// Meshes, textures and multimeshes uploaded on first use and again when they change; their GL
// objects live in their resources' GPU slots. Internal to engine/render; needs a current
// context.
#pragma once

#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"

#include <glm/mat4x4.hpp>

#include <cstddef>

namespace zerav::render {

// An instance's transform placed by the node's into an instance record; the node's is most
// often the identity.
void write_placed(float* d, const glm::mat4& place, bool identity, const glm::mat4& local);

class Uploads {
 public:
  // `stream_buffer`: the buffer batched instances stream through; `white`: the texture of
  // images with nothing in them.
  void init(GLuint stream_buffer, GLuint white, bool anisotropy, float max_anisotropy) {
    stream_buffer_ = stream_buffer;
    white_ = white;
    has_anisotropy_ = anisotropy;
    max_anisotropy_ = max_anisotropy;
  }
  // Null when the surface has nothing to draw.
  gl::GpuMesh::Part* mesh_part(const Mesh& mesh, size_t surface);
  // The part's vertex array for instances streamed through the stream buffer.
  GLuint batch_vao(gl::GpuMesh::Part& part);
  GLuint texture(const Texture* tex, int anisotropy);
  // The multimesh's instances placed by `place`, over the surface's vertices; 0 for none.
  GLuint multimesh_vao(const MultiMesh& mm, size_t surface, const glm::mat4& place);

 private:
  GLuint stream_buffer_ = 0, white_ = 0;
  bool has_anisotropy_ = false;
  float max_anisotropy_ = 1.0f;
};

}  // namespace zerav::render
