/*
 * Brings meshes, textures and multimeshes to the GPU when a draw first asks for them, and again
 * when their version has moved on. The GL objects hang from the resource itself in its gpu slot,
 * next to the version they were made from, and every request compares the two before reusing them.
 * Vertex arrays are built on top: one per surface, one for batches that reads instances from the
 * stream buffer, and one per multimesh surface, which depends on mesh_part having brought the mesh
 * up to date first.
 */
#include "engine/render/uploads.hpp"

#include "engine/render/skin_gl.hpp"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zerav::render {

using gl::bind_vertex_attributes;
using gl::g_generation;
using gl::GlKind;
using gl::GpuMesh;
using gl::GpuMulti;
using gl::GpuTexture;
using gl::GpuViewTarget;
using gl::INSTANCE_FLOATS;
using gl::queue_delete;
using gl::set_instance_attributes;
using gl::set_vertex_attributes;
using gl::slot_of;
using gl::VERTEX_FLOATS;
using gl::write_vertex;

// Uploads all surfaces of the mesh when it is out of date, then picks the one asked for. The
// result points into the slot's vector, so it must not be kept past a later upload that resizes
// it. Null means there is nothing to draw.
gl::GpuMesh::Part* Uploads::mesh_part(const Mesh& mesh, size_t surface) {
  auto* slot = slot_of<GpuMesh>(mesh);
  if (!slot || mesh.gpu_version != mesh.version()) {
    // A mesh changed after its first upload (ribbons, rebuilt shapes) keeps its GL objects and
    // only refills them.
    const bool refill = slot != nullptr;
    if (!slot) {
      mesh.gpu = std::make_unique<GpuMesh>();
      slot = static_cast<GpuMesh*>(mesh.gpu.get());
    }
    mesh.gpu_version = mesh.version();
    // A second upload is taken as a sign of more to come, so the refill asks for dynamic storage.
    const GLenum usage = refill ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    // When the mesh has lost surfaces, the GL names of the surplus parts are queued for deletion
    // before the resize drops the parts that hold them.
    for (size_t si = mesh.surfaces.size(); si < slot->parts.size(); ++si) {
      GpuMesh::Part& extra = slot->parts[si];
      queue_delete(slot->generation, GlKind::VERTEX_ARRAY, extra.vao);
      queue_delete(slot->generation, GlKind::VERTEX_ARRAY, extra.batch_vao);
      queue_delete(slot->generation, GlKind::BUFFER, extra.vbo);
      queue_delete(slot->generation, GlKind::BUFFER, extra.ebo);
      queue_delete(slot->generation, GlKind::BUFFER, extra.skin_vbo);
    }
    slot->parts.resize(mesh.surfaces.size());
    for (size_t si = 0; si < mesh.surfaces.size(); ++si) {
      const Surface& s = mesh.surfaces[si];
      GpuMesh::Part& part = slot->parts[si];
      // A surface that is invalid or empty now keeps its place and any GL objects, but with a
      // count of 0, which the test at the end turns into null.
      part.count = 0;
      part.triangles = 0;
      if (!s.valid() || s.positions.empty()) continue;
      const size_t n = s.positions.size();
      std::vector<float> data(n * VERTEX_FLOATS);
      for (size_t i = 0; i < n; ++i) write_vertex(s, i, &data[i * VERTEX_FLOATS]);
      const bool fresh = part.vao == 0;
      if (fresh) {
        glGenVertexArrays(1, &part.vao);
        glGenBuffers(1, &part.vbo);
      }
      glBindVertexArray(part.vao);
      glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                   data.data(), usage);
      // Needed only once: the vertex array remembers the buffer and layout, and later refills keep
      // the same buffer name.
      if (fresh) set_vertex_attributes();
      // Must run while part.vao is bound, as the upload points the influence attributes in it. A
      // skin that is refused leaves the surface drawn as an unskinned one.
      part.skinned = s.skin && skin_gl::upload(*s.skin, n, part.skin_vbo, usage);
      part.skin8 = part.skinned && s.skin->eight_weights();
      part.skin_rigid = part.skinned && s.skin->rigid();
      part.indexed = !s.indices.empty();
      if (part.indexed) {
        if (part.ebo == 0) {
          glGenBuffers(1, &part.ebo);
          // The batch VAO was built without an index buffer: build it again on use.
          queue_delete(slot->generation, GlKind::VERTEX_ARRAY, part.batch_vao);
          part.batch_vao = 0;
        }
        // The index buffer binding is part of the vertex array's state, so it is made before the
        // array is unbound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(s.indices.size() * sizeof(uint32_t)), s.indices.data(),
                     usage);
      }
      glBindVertexArray(0);
      part.count = static_cast<GLsizei>(s.element_count());
      part.mode = s.primitive == PrimitiveType::TRIANGLES        ? GL_TRIANGLES
                  : s.primitive == PrimitiveType::TRIANGLE_STRIP ? GL_TRIANGLE_STRIP
                                                                 : GL_LINES;
      part.triangles = s.triangle_count();
    }
  }
  if (surface >= slot->parts.size() || slot->parts[surface].vao == 0 ||
      slot->parts[surface].count == 0) {
    return nullptr;
  }
  return &slot->parts[surface];
}

// Made at the first batch that uses the part, then kept. It reads the same vertex and influence
// buffers as part.vao, with the instance attributes taken from the stream buffer.
GLuint Uploads::batch_vao(gl::GpuMesh::Part& part) {
  if (part.batch_vao == 0) {
    glGenVertexArrays(1, &part.batch_vao);
    glBindVertexArray(part.batch_vao);
    bind_vertex_attributes(part);
    set_instance_attributes(stream_buffer_);
    if (part.skinned) skin_gl::point(part.skin_vbo, part.skin8);
    glBindVertexArray(0);
  }
  return part.batch_vao;
}

GLuint Uploads::texture(const Texture* tex, int anisotropy) {
  if (tex) {
    // A sub-view's or a rect target's image lives on the GPU only.
    if (auto* view = dynamic_cast<GpuViewTarget*>(tex->gpu.get())) {
      // An image made under another generation is passed over, and the texture then falls to its
      // CPU pixels or to white.
      if (view->generation == g_generation && view->tex) return view->tex;
    }
  }
  if (!tex || tex->image.empty()) return white_;
  auto* slot = slot_of<GpuTexture>(*tex);
  if (!slot || tex->gpu_version != tex->version()) {
    // Any change makes a new texture object instead of refilling the old one, so the remembered
    // anisotropy starts over too and is applied again below.
    tex->gpu = std::make_unique<GpuTexture>();
    slot = static_cast<GpuTexture*>(tex->gpu.get());
    tex->gpu_version = tex->version();
    glGenTextures(1, &slot->tex);
    glBindTexture(GL_TEXTURE_2D, slot->tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->image.width, tex->image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, tex->image.pixels.data());
    const bool linear = tex->filter == TextureFilter::LINEAR;
    if (tex->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    tex->mipmaps ? (linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                                 : (linear ? GL_LINEAR : GL_NEAREST));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    const GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  // Kept apart from the upload so that a changed setting reaches textures already on the GPU
  // without sending their pixels again. Textures without mipmaps are left alone.
  if (has_anisotropy_ && slot->anisotropy != anisotropy && tex->mipmaps) {
    glBindTexture(GL_TEXTURE_2D, slot->tex);
    // A setting of 0 becomes 1, which means no anisotropic filtering.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    std::clamp(static_cast<float>(anisotropy), 1.0f, max_anisotropy_));
    slot->anisotropy = anisotropy;
  }
  return slot->tex;
}

namespace {

// A multimesh's instance buffer holds its instances placed in the world (the node's transform
// times each instance's), so instanced programs take one matrix per vertex, not a product.
struct PlacedMulti : GpuMulti {
  glm::mat4 place{1.0f};
};

}  // namespace

void write_placed(float* d, const glm::mat4& place, bool identity, const glm::mat4& local) {
  if (identity) {
    std::memcpy(d, glm::value_ptr(local), 16 * sizeof(float));
  } else {
    // The instance's own transform applies first, then the node's: an instance at x = 2 under a
    // node moved by 10 lands at 12.
    const glm::mat4 m = place * local;
    std::memcpy(d, glm::value_ptr(m), 16 * sizeof(float));
  }
}

GLuint Uploads::multimesh_vao(const MultiMesh& mm, size_t surface, const glm::mat4& place) {
  if (!mm.mesh) return 0;
  // Comes before the comparison below, since it may replace the mesh's slot or move its
  // gpu_version on.
  const gl::GpuMesh::Part* part = mesh_part(*mm.mesh, surface);
  if (!part) return 0;
  auto* slot = slot_of<PlacedMulti>(mm);
  const GpuSlot* mesh_slot = mm.mesh->gpu.get();
  // The vertex arrays refer to the mesh's buffers by name, so a new slot or a refilled mesh
  // discards them all together with the instance buffer.
  if (!slot || slot->mesh_slot != mesh_slot || slot->mesh_version != mm.mesh->gpu_version) {
    mm.gpu = std::make_unique<PlacedMulti>();
    slot = static_cast<PlacedMulti*>(mm.gpu.get());
    slot->mesh_slot = mesh_slot;
    slot->mesh_version = mm.mesh->gpu_version;
    glGenBuffers(1, &slot->instance_buffer);
    // The new buffer is still empty, so the version noted for the old one must not pass for it.
    mm.gpu_version = 0;
  }
  // The placement is baked into the buffer, so moving the node sends every instance again. The
  // surfaces share one buffer: the first call fills it and the others find it current. A multimesh
  // drawn at two placements in turn is refilled at each switch.
  if (mm.gpu_version != mm.version() || slot->place != place) {
    mm.gpu_version = mm.version();
    slot->place = place;
    const bool identity = place == glm::mat4(1.0f);
    const size_t n = mm.instance_count();
    std::vector<float> data(n * INSTANCE_FLOATS);
    for (size_t i = 0; i < n; ++i) {
      float* d = &data[i * INSTANCE_FLOATS];
      // An instance is 24 floats: the matrix at 0, the colour at 16 and the custom data at 20.
      // Colours not in use go out as white, custom data as zeros.
      write_placed(d, place, identity, mm.transforms()[i]);
      const glm::vec4 c = mm.use_colors ? mm.colors()[i] : glm::vec4(1.0f);
      std::memcpy(d + 16, glm::value_ptr(c), 4 * sizeof(float));
      const glm::vec4 u = mm.use_custom_data ? mm.custom_data()[i] : glm::vec4(0.0f);
      std::memcpy(d + 20, glm::value_ptr(u), 4 * sizeof(float));
    }
    glBindBuffer(GL_ARRAY_BUFFER, slot->instance_buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_DYNAMIC_DRAW);
  }
  // New entries are 0, meaning not built yet. The resize must come before the reference below is
  // taken, as it can move the elements.
  if (slot->vaos.size() <= surface) slot->vaos.resize(surface + 1, 0);
  GLuint& vao = slot->vaos[surface];
  if (vao == 0) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    bind_vertex_attributes(*part);
    set_instance_attributes(slot->instance_buffer);
    glBindVertexArray(0);
  }
  return vao;
}

}  // namespace zerav::render
