/*
 * Builds the OpenGL objects the renderer draws with and sees that they are deleted on the right
 * context. Names let go anywhere pass through one locked queue: queue_delete fills it,
 * take_deletes empties it, and flush_deletes turns its entries into GL delete calls. Shader text
 * goes through compile_stage and link_program to a program name, after which init_program looks up
 * its uniforms and fixes its texture units. Targets::ensure must run before the other ensure
 * calls, because they take their dimensions from the size it stores. Many helpers work on whatever
 * is bound and leave their own object bound, so the order of calls matters.
 */
#include "engine/render/gl_objects.hpp"

#include "engine/core/log.hpp"
#include "engine/render/shader_source.hpp"
#include "engine/render/skin_gl.hpp"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <mutex>
#include <type_traits>
#include <utility>
#include <variant>

namespace zerav::render::gl {

std::atomic<uint64_t> g_generation{0};
// While this is false, queue_delete discards names instead of keeping them.
std::atomic<bool> g_context_alive{false};

namespace {

// Names waiting for deletion; the functions below touch the list only with the mutex held.
struct LetGo {
  std::mutex mutex;
  Names names;
};

// Never destroyed: meshes held by function statics elsewhere may be released after it at exit.
LetGo& let_go() {
  static auto* q = new LetGo;
  return *q;
}

}  // namespace

// Drops the name when it is 0 (never created), when no context is alive, or when it comes from
// another generation. In the last case the same number may belong to a live object of the current
// context, so deleting it would destroy the wrong thing.
void queue_delete(uint64_t generation, GlKind kind, GLuint name) {
  if (name == 0 || !g_context_alive || generation != g_generation) return;
  LetGo& q = let_go();
  std::lock_guard lock(q.mutex);
  q.names.emplace_back(kind, name);
}

Names take_deletes() {
  LetGo& q = let_go();
  std::lock_guard lock(q.mutex);
  // Swaps in an empty list under the lock, so the caller can work through the names without
  // holding up threads that are queueing more.
  return std::exchange(q.names, {});
}

// Appends without checking any generation, so the names must still belong to the current context.
void give_back_deletes(const Names& names) {
  if (names.empty()) return;
  LetGo& q = let_go();
  std::lock_guard lock(q.mutex);
  q.names.insert(q.names.end(), names.begin(), names.end());
}

void drop_deletes() {
  LetGo& q = let_go();
  std::lock_guard lock(q.mutex);
  q.names.clear();
}

// Makes GL calls, but only after take_deletes has released the lock. Names queued while the loop
// runs wait for the next flush.
void flush_deletes() {
  for (auto [kind, name] : take_deletes()) {
    switch (kind) {
      case GlKind::BUFFER:
        glDeleteBuffers(1, &name);
        break;
      case GlKind::VERTEX_ARRAY:
        glDeleteVertexArrays(1, &name);
        break;
      case GlKind::TEXTURE:
        glDeleteTextures(1, &name);
        break;
      case GlKind::PROGRAM:
        glDeleteProgram(name);
        break;
      case GlKind::FRAMEBUFFER:
        glDeleteFramebuffers(1, &name);
        break;
      case GlKind::RENDERBUFFER:
        glDeleteRenderbuffers(1, &name);
        break;
    }
  }
}

// Fills the VERTEX_FLOATS floats at d in the order VERTEX_LAYOUT describes; the two must change
// together. A surface without normals, colours or UVs gets an upward normal, white and (0, 0). An
// array that is not empty must have an entry for i.
void write_vertex(const Surface& s, size_t i, float* d) {
  const glm::vec3 p = s.positions[i];
  const glm::vec3 n = s.normals.empty() ? glm::vec3(0, 1, 0) : s.normals[i];
  const glm::vec4 c = s.colors.empty() ? glm::vec4(1.0f) : s.colors[i];
  const glm::vec2 uv = s.uvs.empty() ? glm::vec2(0.0f) : s.uvs[i];
  d[0] = p.x, d[1] = p.y, d[2] = p.z;
  d[3] = n.x, d[4] = n.y, d[5] = n.z;
  d[6] = c.r, d[7] = c.g, d[8] = c.b, d[9] = c.a;
  d[10] = uv.x, d[11] = uv.y;
}

void set_vertex_attributes() {
  // 12 floats make a stride of 48 bytes; the UV, at float 10, starts at byte 40.
  constexpr GLsizei stride = VERTEX_FLOATS * sizeof(float);
  for (const auto& a : VERTEX_LAYOUT) {
    glEnableVertexAttribArray(a.location);
    glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(a.offset * sizeof(float)));
  }
}

// Feeds six vec4s per instance to locations 4 to 9. The pointers are recorded in the bound vertex
// array, so that must be bound first. For k = 5 the location is 9 and the offset 5 * 4 * 4 = 80
// bytes, within a stride of 96.
void set_instance_attributes(GLuint buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  constexpr GLsizei stride = INSTANCE_FLOATS * sizeof(float);
  for (GLuint k = 0; k < INSTANCE_VEC4S; ++k) {
    glEnableVertexAttribArray(INSTANCE_LOCATION + k);
    glVertexAttribPointer(INSTANCE_LOCATION + k, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(k * 4 * sizeof(float)));
    // Advances once per instance; with the default divisor of 0 the values would advance with each
    // vertex.
    glVertexAttribDivisor(INSTANCE_LOCATION + k, 1);
  }
}

// Returns 0 on failure, with the driver's log in error and the shader object already deleted. On
// success error is left untouched and the caller owns the shader.
GLuint compile_stage(GLenum type, const std::string& src, const std::string& name,
                     std::string& error) {
  GLuint sh = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(sh, 1, &p, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[4096];
    GLsizei len = 0;
    glGetShaderInfoLog(sh, sizeof buf, &len, buf);
    error = fmt::format("{} ({}): {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
                        std::string(buf, static_cast<size_t>(len)));
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

GLuint link_program(const std::string& vs, const std::string& fs, const std::string& name) {
  std::string error;
  GLuint v = compile_stage(GL_VERTEX_SHADER, vs, name, error);
  // The fragment stage is not tried once the vertex stage has failed, so error holds the log of
  // the first failure.
  GLuint f = v ? compile_stage(GL_FRAGMENT_SHADER, fs, name, error) : 0;
  if (!v || !f) {
    if (v) glDeleteShader(v);
    log::error("shader {} no compila: {}", name, error);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked for deletion here; GL frees it when the program goes.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[4096];
    GLsizei len = 0;
    glGetProgramInfoLog(p, sizeof buf, &len, buf);
    log::error("shader {} no enlaza: {}", name, std::string(buf, static_cast<size_t>(len)));
    glDeleteProgram(p);
    return 0;
  }
  // Block bindings are set on the linked program, so this comes after the link check. A program
  // that does not use the block reports GL_INVALID_INDEX and is left as it is.
  GLuint block = glGetUniformBlockIndex(p, "ZeravFrame");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(p, block, 0);
  skin_gl::bind_block(p);
  return p;
}

// Needs a linked program in prog.id and leaves it in use. Uniforms the program lacks or the linker
// removed get location -1, which GL ignores when a value is written to it.
void init_program(Program& prog, const std::vector<UniformInfo>* samplers) {
  prog.model = glGetUniformLocation(prog.id, "zerav_model");
  prog.instance_color = glGetUniformLocation(prog.id, "zerav_instance_color");
  prog.alpha_scale = glGetUniformLocation(prog.id, "zerav_alpha_scale");
  prog.albedo_color = glGetUniformLocation(prog.id, "albedo_color");
  prog.albedo_texture = glGetUniformLocation(prog.id, "albedo_texture");
  prog.roughness = glGetUniformLocation(prog.id, "roughness");
  prog.metallic = glGetUniformLocation(prog.id, "metallic");
  prog.metallic_specular = glGetUniformLocation(prog.id, "metallic_specular");
  prog.emission = glGetUniformLocation(prog.id, "emission");
  prog.rim = glGetUniformLocation(prog.id, "rim");
  prog.rim_tint = glGetUniformLocation(prog.id, "rim_tint");
  prog.fade_range = glGetUniformLocation(prog.id, "fade_range");
  prog.normal_texture = glGetUniformLocation(prog.id, "normal_texture");
  prog.normal_scale = glGetUniformLocation(prog.id, "normal_scale");
  prog.uv1_scale = glGetUniformLocation(prog.id, "uv1_scale");
  prog.uv1_offset = glGetUniformLocation(prog.id, "uv1_offset");
  prog.triplanar_sharpness = glGetUniformLocation(prog.id, "triplanar_sharpness");
  prog.shadow_vp = glGetUniformLocation(prog.id, "zerav_shadow_vp");
  prog.lights = glGetUniformLocation(prog.id, "zerav_lights");
  // glUniform1i writes to the program in use, so the sampler units below depend on this call.
  glUseProgram(prog.id);
  if (prog.albedo_texture >= 0) glUniform1i(prog.albedo_texture, 0);
  if (prog.normal_texture >= 0) glUniform1i(prog.normal_texture, 1);
  const std::pair<const char*, int> own_units[] = {{"zerav_shadow_map", glsl::SHADOW_UNIT},
                                                   {"zerav_sky_map", glsl::SKY_UNIT},
                                                   {"zerav_screen_texture", glsl::SCREEN_UNIT}};
  for (auto [name, unit] : own_units) {
    const GLint loc = glGetUniformLocation(prog.id, name);
    if (loc >= 0) glUniform1i(loc, unit);
  }
  if (samplers) {
    GLint unit = 0;
    for (const auto& u : *samplers) {
      if (u.type != UniformType::SAMPLER2D) continue;
      GLint loc = glGetUniformLocation(prog.id, u.name.c_str());
      // A sampler the program does not use takes no unit: of a, b and c with b unused, a gets 0
      // and c gets 1. Units from SHADOW_UNIT up are kept for the renderer's own textures.
      if (loc < 0 || unit >= glsl::SHADOW_UNIT) continue;
      glUniform1i(loc, unit);
      // Material and instance binding read this list to know which unit each named texture goes
      // to.
      prog.sampler_units.emplace_back(u.name, unit);
      ++unit;
    }
  }
}

// Writes to the program in use, so loc must come from that program. A value whose type has no
// branch below, such as a texture, writes nothing.
void set_uniform(GLint loc, const UniformValue& v) {
  if (loc < 0) return;
  std::visit(
      [loc](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, float>) {
          glUniform1f(loc, x);
        } else if constexpr (std::is_same_v<T, int>) {
          glUniform1i(loc, x);
        } else if constexpr (std::is_same_v<T, bool>) {
          glUniform1i(loc, x ? 1 : 0);
        } else if constexpr (std::is_same_v<T, glm::vec2>) {
          glUniform2fv(loc, 1, glm::value_ptr(x));
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
          glUniform3fv(loc, 1, glm::value_ptr(x));
        } else if constexpr (std::is_same_v<T, glm::vec4>) {
          glUniform4fv(loc, 1, glm::value_ptr(x));
        } else if constexpr (std::is_same_v<T, glm::mat4>) {
          glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(x));
        }
      },
      v);
}

// Approximates sRGB decoding with a 2.2 power, so 0.5 becomes about 0.22. Negative channels are
// raised to 0 first, since pow is undefined for them; values above 1 are kept.
glm::vec3 to_linear(glm::vec3 c) {
  return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f));
}

// The vertex array to fill must already be bound, because it records both the attribute pointers
// and the index buffer.
void bind_vertex_attributes(const GpuMesh::Part& part) {
  glBindBuffer(GL_ARRAY_BUFFER, part.vbo);
  set_vertex_attributes();
  if (part.ebo) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part.ebo);
}

// Overwrites tex without deleting what it named, so release the old texture first. The contents
// are undefined until something draws into them, and the new texture stays bound.
void make_texture(GLuint& tex, glm::ivec2 sz, GLint internal, GLenum format, GLenum type,
                  GLint filter) {
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, sz.x, sz.y, 0, format, type, nullptr);
  // With a single level, the filter must not be a mipmap one; GL's default minifying filter is,
  // and would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Leaves the new framebuffer bound; Targets::ensure relies on that to attach depth straight
// afterwards.
GLuint color_fbo(GLuint tex, GLint level) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, level);
  return fbo;
}

void delete_fbo(GLuint& fbo) {
  if (fbo) glDeleteFramebuffers(1, &fbo);
  // Zeroing the name makes a second delete harmless and lets ensure_screen and ensure_ao see that
  // they must build again.
  fbo = 0;
}

void delete_tex(GLuint& tex) {
  if (tex) glDeleteTextures(1, &tex);
  tex = 0;
}

void Targets::release() {
  for (GLuint* f : {&scene_fbo, &resolve_fbo, &ldr_fbo, &screen_fbo, &ao_fbo}) delete_fbo(*f);
  for (GLuint* x : {&resolve_tex, &depth_tex, &ldr_tex, &screen_tex, &ao_tex, &scene_color_ms}) {
    delete_tex(*x);
  }
  if (scene_depth_rb) glDeleteRenderbuffers(1, &scene_depth_rb);
  scene_depth_rb = 0;
  for (Level& l : glow) {
    delete_fbo(l.down_fbo);
    delete_fbo(l.up_fbo);
    delete_tex(l.down_tex);
    delete_tex(l.up_tex);
  }
  glow.clear();
  size = glm::ivec2(0);
  // A wanted sample count is never negative, so -1 makes the next ensure rebuild even at an equal
  // size.
  samples = asked_samples = -1;
}

// Makes no GL calls. Names are swapped for 0 as they are queued, so a later release or let_go
// finds nothing to delete twice.
void Targets::let_go(uint64_t generation) {
  for (GLuint* f : {&scene_fbo, &resolve_fbo, &ldr_fbo, &screen_fbo, &ao_fbo}) {
    queue_delete(generation, GlKind::FRAMEBUFFER, std::exchange(*f, 0));
  }
  for (GLuint* x : {&resolve_tex, &depth_tex, &ldr_tex, &screen_tex, &ao_tex, &scene_color_ms}) {
    queue_delete(generation, GlKind::TEXTURE, std::exchange(*x, 0));
  }
  queue_delete(generation, GlKind::RENDERBUFFER, std::exchange(scene_depth_rb, 0));
  for (const Level& l : glow) {
    queue_delete(generation, GlKind::FRAMEBUFFER, l.down_fbo);
    queue_delete(generation, GlKind::FRAMEBUFFER, l.up_fbo);
    queue_delete(generation, GlKind::TEXTURE, l.down_tex);
    queue_delete(generation, GlKind::TEXTURE, l.up_tex);
  }
  glow.clear();
  size = glm::ivec2(0);
  samples = asked_samples = -1;
}

void Targets::ensure(glm::ivec2 sz, int want_samples, GLint max_samples) {
  GLint texture_samples = 0;
  glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &texture_samples);
  // The count must suit both limits: with 8 wanted, max_samples 8 and texture_samples 4, the scene
  // asks for 4.
  const int most = std::max(std::min(max_samples, texture_samples), 1);
  int s = want_samples > 1 ? std::min(want_samples, most) : 0;
  // One sample is the same as none, so both take the path without multisampling and switching
  // between them rebuilds nothing.
  if (s == 1) s = 0;
  // Compares with the count asked for, not the one given: if 2 was asked and the driver made 4,
  // comparing with samples would rebuild on every call.
  if (sz == size && s == asked_samples) return;
  release();
  size = sz;
  samples = asked_samples = s;
  make_texture(resolve_tex, sz, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
  make_texture(depth_tex, sz, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
               GL_NEAREST);
  resolve_fbo = color_fbo(resolve_tex);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_tex, 0);

  if (samples > 1) {
    glGenFramebuffers(1, &scene_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, scene_fbo);
    glGenTextures(1, &scene_color_ms);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, scene_color_ms);
    // Fixed sample locations are required because this texture shares a framebuffer with a
    // renderbuffer.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA16F, sz.x, sz.y, GL_TRUE);
    // The driver may give more samples than asked (llvmpipe makes 2 into 4): the post passes
    // average the ones there are.
    GLint given = samples;
    glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &given);
    if (given > 1) samples = given;
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                           scene_color_ms, 0);
    glGenRenderbuffers(1, &scene_depth_rb);
    glBindRenderbuffer(GL_RENDERBUFFER, scene_depth_rb);
    // Uses the count read back above, since colour and depth must have equal sample counts for the
    // framebuffer to be complete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, sz.x, sz.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              scene_depth_rb);
  } else {
    // Without samples the scene draws straight into the resolved images.
    scene_fbo = color_fbo(resolve_tex);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth_tex,
                           0);
  }
  // Checks scene_fbo, which both branches leave bound.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::error("el búfer de la escena no está completo ({}x{}, {} muestras)", sz.x, sz.y, samples);
  }
  make_texture(ldr_tex, sz, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
  ldr_fbo = color_fbo(ldr_tex);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Built once per ensure at the full size; release clears screen_fbo, so a resize builds it anew.
// The new framebuffer stays bound.
void Targets::ensure_screen() {
  if (screen_fbo) return;
  make_texture(screen_tex, size, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
  screen_fbo = color_fbo(screen_tex);
}

void Targets::ensure_ao() {
  if (ao_fbo) return;
  // Half the size in each direction, but at least one pixel: 1281x1 gives 640x1.
  make_texture(ao_tex, glm::max(size / 2, glm::ivec2(1)), GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
  ao_fbo = color_fbo(ao_tex);
}

// Adds only the levels still lacking and never removes any. Each is half the one before: from
// 1920x1080 come 960x540, then 480x270, stopping at one pixel a side.
void Targets::ensure_glow(size_t levels) {
  glm::ivec2 sz = size;
  while (glow.size() < levels) {
    sz = glm::max((glow.empty() ? size : glow.back().size) / 2, glm::ivec2(1));
    Level l;
    l.size = sz;
    make_texture(l.down_tex, sz, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    l.down_fbo = color_fbo(l.down_tex);
    make_texture(l.up_tex, sz, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    l.up_fbo = color_fbo(l.up_tex);
    glow.push_back(l);
  }
}

}  // namespace zerav::render::gl
