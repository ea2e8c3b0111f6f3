/*
 * Turns a canvas into GL draw calls in two stages. The first runs in the caller: it copies the
 * geometry, resolves each batch's texture name and scissor box, and hands the copy to the renderer
 * as an overlay callback. The second is that callback, which uploads both buffers and issues one
 * indexed draw per batch, in canvas order. The callback shares ownership of the program and
 * buffers with the drawer. A separate helper reads a framebuffer back and flips its rows.
 */
#include "engine/ui/canvas_renderer.hpp"

#include "engine/core/log.hpp"

#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace zerav::ui {

namespace {

// Maps pixels with a top-left origin to clip space. On a screen 800 wide, x = 200 gives 200 / 800
// * 2 - 1 = -0.5. Clip space points up, so y is negated and pixel row 0 lands at +1.
const char* VS = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  vec2 p = a_position / screen * 2.0 - 1.0;
  gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
}
)";

// Colours above 1 brighten the texture (tints of 1.2); the output clamps.
const char* FS = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D tex;
out vec4 frag;
void main() {
  frag = texture(tex, v_uv) * v_color;
}
)";

// Returns 0 on failure, which GL never hands out as a shader name, so create() can test the result
// directly. The caller owns a nonzero result.
GLuint compile(GLenum type, const char* src) {
  GLuint sh = glCreateShader(type);
  glShaderSource(sh, 1, &src, nullptr);
  glCompileShader(sh);
  GLint ok = 0;
  glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    GLsizei len = 0;
    glGetShaderInfoLog(sh, sizeof buf, &len, buf);
    log::error("el sombreador del lienzo 2D no compila: {}", std::string(buf, size_t(len)));
    glDeleteShader(sh);
    return 0;
  }
  return sh;
}

}  // namespace

std::unique_ptr<CanvasRenderer> CanvasRenderer::create() {
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  GLuint vs = compile(GL_VERTEX_SHADER, VS), fs = compile(GL_FRAGMENT_SHADER, FS);
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return nullptr;
  }
  GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // A shader still attached is only marked for deletion and goes away with the program, so from
  // here on the program is all there is to free.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    log::error("el programa del lienzo 2D no enlaza");
    glDeleteProgram(prog);
    return nullptr;
  }
  // The constructor is private, which rules out make_unique.
  std::unique_ptr<CanvasRenderer> r(new CanvasRenderer());
  r->gl_ = std::make_shared<Objects>();
  Objects& o = *r->gl_;
  o.program = prog;
  o.screen_loc = glGetUniformLocation(prog, "screen");
  o.tex_loc = glGetUniformLocation(prog, "tex");
  glGenBuffers(1, &o.vbo);
  glGenBuffers(1, &o.ebo);
  return r;
}

// Runs when the last holder lets go, either the drawer or a pending overlay callback, so a GL
// context that shares these names must be current there.
CanvasRenderer::Objects::~Objects() {
  if (program) glDeleteProgram(program);
  if (vbo) glDeleteBuffers(1, &vbo);
  if (ebo) glDeleteBuffers(1, &ebo);
}

void CanvasRenderer::draw(const Canvas& canvas, render::Renderer& renderer, glm::ivec2 size,
                          unsigned fbo) {
  // Reset before the early return, so an empty canvas reports zero draws and queues no overlay.
  draw_calls_ = 0;
  if (canvas.indices().empty()) return;
  // Textures are uploaded here, on the thread that owns them; the copy names them.
  auto copy = std::make_shared<Copy>();
  copy->vertices = canvas.vertices();
  copy->indices = canvas.indices();
  copy->batches.reserve(canvas.batches().size());
  for (const auto& b : canvas.batches()) {
    if (b.count == 0) continue;
    Batch out;
    // A raw GL name on the batch wins; the renderer is asked only when that name is 0.
    out.texture = b.gl_texture ? b.gl_texture : renderer.texture_name(b.texture.get());
    out.add = b.blend == CanvasBlend::ADD;
    out.first = b.first;
    out.count = b.count;
    if (b.clipped) {
      // The clip is rounded outwards so that partly covered edge pixels stay visible: 10.4 to 20.2
      // becomes 10 to 21.
      const int x0 = static_cast<int>(std::floor(b.clip.position.x));
      const int y0 = static_cast<int>(std::floor(b.clip.position.y));
      const int x1 = static_cast<int>(std::ceil(b.clip.end().x));
      const int y1 = static_cast<int>(std::ceil(b.clip.end().y));
      // An empty clip hides the whole batch. Skipping it also keeps negative sizes away from
      // glScissor, which rejects them.
      if (x1 <= x0 || y1 <= y0) continue;
      out.clipped = true;
      // GL measures the scissor from the bottom: with a height of 600, a clip from y = 50 to 150
      // starts at 450 and is 100 high. execute() takes its viewport from target.size, so both
      // heights have to agree.
      out.scissor = {x0, size.y - y1, x1 - x0, y1 - y0};
    }
    copy->batches.push_back(out);
  }
  draw_calls_ = copy->batches.size();
  // Captures the shared pointers and not `this`, so the callback does not depend on the drawer or
  // the canvas still existing.
  renderer.overlay(fbo, size, [gl = gl_, copy](const render::OverlayTarget& target) {
    execute(*gl, *copy, target);
  });
}

void CanvasRenderer::execute(const Objects& gl, const Copy& copy,
                             const render::OverlayTarget& target) {
  const glm::ivec2 size = target.size;
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glUseProgram(gl.program);
  glUniform2f(gl.screen_loc, static_cast<float>(size.x), static_cast<float>(size.y));
  glUniform1i(gl.tex_loc, 0);
  glActiveTexture(GL_TEXTURE0);
  // Attribute pointers and the index buffer binding are recorded in the bound vertex array, so it
  // has to be bound before they are set.
  glBindVertexArray(target.vertex_array);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(copy.vertices.size() * sizeof(Vertex2D)),
               copy.vertices.data(), GL_STREAM_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(Vertex2D));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex2D, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex2D, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(offsetof(Vertex2D, color)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(copy.indices.size() * sizeof(uint32_t)), copy.indices.data(),
               GL_STREAM_DRAW);
  // Mirrors the scissor test to avoid needless toggles; it starts false, so the test is expected
  // to be off on entry.
  bool scissor = false;
  for (const Batch& b : copy.batches) {
    if (b.clipped) {
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(b.scissor.x, b.scissor.y, b.scissor.z, b.scissor.w);
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    if (b.add) {
      // Adds the source colour scaled by its alpha and leaves the target's alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      // Source alpha is weighted by one, not by itself, so coverage builds up correctly: 0.5 over
      // an empty target gives 0.5, not 0.25.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, b.texture);
    // With an index buffer bound, the last argument is a byte offset: first = 6 becomes 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.first) * sizeof(uint32_t)));
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  // The vertex array is the context's empty one again for the full-screen passes.
  for (GLuint i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
  // Must come before the vertex array is unbound, or that array would keep the index buffer
  // attached.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Returns an empty image without touching GL when there is nothing to read; otherwise `fbo` stays
// bound as the read framebuffer.
render::Image read_pixels(unsigned fbo, glm::ivec2 size) {
  render::Image img(size.x, size.y);
  if (img.empty()) return img;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> rows(img.pixels.size());
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = static_cast<size_t>(size.x) * 4;
  // GL returns the bottom row first, so with a height of 3 output row 0 is copied from row 2.
  for (int y = 0; y < size.y; ++y) {
    std::memcpy(&img.pixels[static_cast<size_t>(y) * stride],
                &rows[static_cast<size_t>(size.y - 1 - y) * stride], stride);
  }
  return img;
}

}  // namespace zerav::ui
