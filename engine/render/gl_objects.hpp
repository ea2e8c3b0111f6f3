// The GL back end's own objects: name bookkeeping across contexts, the one vertex layout,
// what each uploaded resource keeps on the GPU, compiled programs, the state cache and the
// render targets of a view. Internal to engine/render (renderer.cpp); needs a current context.
//
// Sections: GL name bookkeeping, vertex layout, uploaded resources, programs, state cache,
// targets.
#pragma once

#include "engine/render/frame.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/resource.hpp"

#include <epoxy/gl.h>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zerav::render::gl {

// ---- GL name bookkeeping -------------------------------------------------------------------

// Uploads belong to one context; a new renderer (new context) starts a new generation and
// uploads again instead of using names from a context that is gone. Resources are let go on
// any thread (a frame's overlay may free a texture on the finishing thread), so these are
// atomic and the names let go are kept under a lock until the context's thread deletes them.
extern std::atomic<uint64_t> g_generation;
extern std::atomic<bool> g_context_alive;
enum class GlKind : uint8_t { BUFFER, VERTEX_ARRAY, TEXTURE, PROGRAM, FRAMEBUFFER, RENDERBUFFER };
using Names = std::vector<std::pair<GlKind, GLuint>>;

// Names of the current generation let go since the last take.
void queue_delete(uint64_t generation, GlKind kind, GLuint name);
Names take_deletes();
// Names taken and held back (frames in flight may still draw them), to be deleted after all.
void give_back_deletes(const Names& names);
void drop_deletes();  // a new context: the names of the old one are gone with it
// Deletes the names let go; on the context's thread.
void flush_deletes();

// ---- Vertex layout -------------------------------------------------------------------------

// One interleaved vertex: position, normal, colour and UV at locations 0-3. Instances add a
// transform, a colour and custom data at locations 4-9 from a stream of their own. The upload and
// every vertex array read these.
struct VertexAttribute {
  GLuint location;
  GLint components;
  size_t offset;  // in floats
};

constexpr size_t VERTEX_FLOATS = 12;

constexpr std::array<VertexAttribute, 4> VERTEX_LAYOUT{
    {{0, 3, 0}, {1, 3, 3}, {2, 4, 6}, {3, 2, 10}}};

// A column-major transform, the colour, then free data for shaders (a particle's age).
constexpr size_t INSTANCE_FLOATS = 24;

constexpr GLuint INSTANCE_VEC4S = 6;

constexpr GLuint INSTANCE_LOCATION = 4;

void write_vertex(const Surface& s, size_t i, float* d);

// Points the vertex attributes at the bound array buffer.
void set_vertex_attributes();

void set_instance_attributes(GLuint buffer);

// ---- Uploaded resources --------------------------------------------------------------------

struct GpuMesh : GpuSlot {
  struct Part {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint batch_vao = 0;  // with the renderer's instance stream, for batched instances
    GLuint skin_vbo = 0;   // bone influences of a skinned surface
    bool skinned = false, skin8 = false, skin_rigid = false;
    bool indexed = false;
    GLsizei count = 0;
    GLenum mode = GL_TRIANGLES;
    size_t triangles = 0;
  };
  uint64_t generation = g_generation;
  std::vector<Part> parts;
  ~GpuMesh() override {
    for (auto& p : parts) {
      queue_delete(generation, GlKind::VERTEX_ARRAY, p.vao);
      queue_delete(generation, GlKind::VERTEX_ARRAY, p.batch_vao);
      queue_delete(generation, GlKind::BUFFER, p.vbo);
      queue_delete(generation, GlKind::BUFFER, p.ebo);
      queue_delete(generation, GlKind::BUFFER, p.skin_vbo);
    }
  }
};

struct GpuTexture : GpuSlot {
  uint64_t generation = g_generation;
  GLuint tex = 0;
  int anisotropy = -1;
  ~GpuTexture() override { queue_delete(generation, GlKind::TEXTURE, tex); }
};

struct GpuMulti : GpuSlot {
  uint64_t generation = g_generation;
  GLuint instance_buffer = 0;
  const GpuSlot* mesh_slot = nullptr;  // the mesh upload the VAOs were built on
  uint64_t mesh_version = 0;
  std::vector<GLuint> vaos;
  ~GpuMulti() override {
    queue_delete(generation, GlKind::BUFFER, instance_buffer);
    for (GLuint v : vaos) queue_delete(generation, GlKind::VERTEX_ARRAY, v);
  }
};

struct Program {
  GLuint id = 0;
  bool failed = false;
  GLint model = -1, instance_color = -1, alpha_scale = -1;
  // Standard material uniforms.
  GLint albedo_color = -1, albedo_texture = -1, roughness = -1, metallic = -1,
        metallic_specular = -1, emission = -1, rim = -1, rim_tint = -1, fade_range = -1,
        normal_texture = -1, normal_scale = -1, uv1_scale = -1, uv1_offset = -1,
        triplanar_sharpness = -1;
  GLint shadow_vp = -1;
  GLint lights = -1;  // the point lights of the draw (zerav_lights)
  std::unordered_map<std::string, GLint> locations;
  std::vector<std::pair<std::string, GLint>> sampler_units;  // shader materials, by unit
  uint64_t globals_frame = 0;
  uint64_t shadow_cascade_id = 0;  // the cascade whose matrix zerav_shadow_vp holds

  GLint location(const std::string& name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint loc = glGetUniformLocation(id, name.c_str());
    locations.emplace(name, loc);
    return loc;
  }
};

struct GpuShader : GpuSlot {
  uint64_t generation = g_generation;
  // Keyed by the frame's features (high half) and the program's own (low half).
  std::unordered_map<uint64_t, Program> programs;
  ~GpuShader() override {
    for (auto& [k, p] : programs) queue_delete(generation, GlKind::PROGRAM, p.id);
  }
};

template <class T>
T* slot_of(const Resource& r) {
  auto* s = dynamic_cast<T*>(r.gpu.get());
  if (s && s->generation != g_generation) {
    // Left from a context that is gone: forget it without deleting anything.
    r.gpu.reset();
    return nullptr;
  }
  return s;
}

GLuint compile_stage(GLenum type, const std::string& src, const std::string& name,
                     std::string& error);

GLuint link_program(const std::string& vs, const std::string& fs, const std::string& name);

void init_program(Program& prog, const std::vector<UniformInfo>* samplers);

void set_uniform(GLint loc, const UniformValue& v);

glm::vec3 to_linear(glm::vec3 c);

// ---- State cache ---------------------------------------------------------------------------

struct StateCache {
  int blend = -1, cull = -1, depth_test = -1, depth_write = -1, depth_func = -1, front = -1;
  // A mirrored transform turns the winding round; front faces then wind clockwise.
  void front_face(bool mirrored) {
    if (static_cast<int>(mirrored) == front) return;
    front = mirrored;
    glFrontFace(mirrored ? GL_CW : GL_CCW);
  }
  void reset() { *this = StateCache{}; }
  void apply(BlendMode b, CullMode c, bool dt, bool dw, bool lequal) {
    int bi = static_cast<int>(b);
    if (bi != blend) {
      blend = bi;
      if (b == BlendMode::OPAQUE) {
        glDisable(GL_BLEND);
      } else {
        glEnable(GL_BLEND);
        if (b == BlendMode::ADD) {
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        } else {
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
      }
    }
    int ci = static_cast<int>(c);
    if (ci != cull) {
      cull = ci;
      if (c == CullMode::DISABLED) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(c == CullMode::BACK ? GL_BACK : GL_FRONT);
      }
    }
    if (static_cast<int>(dt) != depth_test) {
      depth_test = dt;
      if (dt) {
        glEnable(GL_DEPTH_TEST);
      } else {
        glDisable(GL_DEPTH_TEST);
      }
    }
    if (static_cast<int>(dw) != depth_write) {
      depth_write = dw;
      glDepthMask(dw ? GL_TRUE : GL_FALSE);
    }
    if (static_cast<int>(lequal) != depth_func) {
      depth_func = lequal;
      glDepthFunc(lequal ? GL_LEQUAL : GL_LESS);
    }
  }
};

// The images one view draws through: the HDR scene (with MSAA when asked), its resolved
// colour and depth, the LDR image for FXAA, the copy transparent surfaces sample, the
// occlusion and the glow levels. Created when first needed, at the view's size.
struct Targets {
  glm::ivec2 size{0};
  int samples = -1;  // those the scene has (a driver may give more than asked)
  int asked_samples = -1;
  // With samples the scene's colour is a multisample texture the post passes read themselves;
  // resolve_tex then stays unused.
  GLuint scene_fbo = 0, scene_color_ms = 0, scene_depth_rb = 0;
  GLuint resolve_fbo = 0, resolve_tex = 0, depth_tex = 0;
  GLuint ldr_fbo = 0, ldr_tex = 0;
  GLuint screen_fbo = 0, screen_tex = 0;
  GLuint ao_fbo = 0, ao_tex = 0;
  struct Level {
    glm::ivec2 size{0};
    GLuint down_fbo = 0, down_tex = 0, up_fbo = 0, up_tex = 0;
  };
  std::vector<Level> glow;

  void ensure(glm::ivec2 sz, int want_samples, GLint max_samples);
  void ensure_screen();
  void ensure_ao();
  void ensure_glow(size_t levels);
  // Deletes every image now; needs the context current.
  void release();
  // Lets every image go to be deleted by the context's own thread (see queue_delete): for an
  // owner that may be freed anywhere.
  void let_go(uint64_t generation);
};

// A sub-view's own targets and the texture it ends in.
struct GpuViewTarget : GpuSlot {
  uint64_t generation = g_generation;
  Targets targets;
  GLuint fbo = 0, tex = 0;
  glm::ivec2 size{0};
  // Freed wherever the texture goes (any thread, any context current): its names are deleted
  // by the renderer, as every upload's are.
  ~GpuViewTarget() override {
    targets.let_go(generation);
    queue_delete(generation, GlKind::TEXTURE, tex);
    queue_delete(generation, GlKind::FRAMEBUFFER, fbo);
  }
};

void bind_vertex_attributes(const GpuMesh::Part& part);

void make_texture(GLuint& tex, glm::ivec2 sz, GLint internal, GLenum format, GLenum type,
                  GLint filter = GL_LINEAR);

GLuint color_fbo(GLuint tex, GLint level = 0);

void delete_fbo(GLuint& fbo);

void delete_tex(GLuint& tex);

}  // namespace zerav::render::gl
