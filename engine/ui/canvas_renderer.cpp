#include "engine/ui/canvas_renderer.hpp"

#include "engine/core/log.hpp"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

namespace zerav::ui {

namespace {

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
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    log::error("el programa del lienzo 2D no enlaza");
    glDeleteProgram(prog);
    return nullptr;
  }
  std::unique_ptr<CanvasRenderer> r(new CanvasRenderer());
  r->program_ = prog;
  r->screen_loc_ = glGetUniformLocation(prog, "screen");
  r->tex_loc_ = glGetUniformLocation(prog, "tex");
  glGenVertexArrays(1, &r->vao_);
  glGenBuffers(1, &r->vbo_);
  glGenBuffers(1, &r->ebo_);
  glBindVertexArray(r->vao_);
  glBindBuffer(GL_ARRAY_BUFFER, r->vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->ebo_);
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
  glBindVertexArray(0);
  return r;
}

CanvasRenderer::~CanvasRenderer() {
  if (program_) glDeleteProgram(program_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
}

void CanvasRenderer::draw(const Canvas& canvas, render::Renderer& renderer, glm::ivec2 size,
                          unsigned fbo) {
  draw_calls_ = 0;
  if (canvas.indices().empty()) return;
  // Textures first: uploading binds textures of its own.
  std::vector<GLuint> names;
  names.reserve(canvas.batches().size());
  for (const auto& b : canvas.batches())
    names.push_back(b.gl_texture ? b.gl_texture : renderer.texture_name(b.texture.get()));

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glUseProgram(program_);
  glUniform2f(screen_loc_, static_cast<float>(size.x), static_cast<float>(size.y));
  glUniform1i(tex_loc_, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(canvas.vertices().size() * sizeof(Vertex2D)),
               canvas.vertices().data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(canvas.indices().size() * sizeof(uint32_t)),
               canvas.indices().data(), GL_STREAM_DRAW);
  bool scissor = false;
  for (size_t i = 0; i < canvas.batches().size(); ++i) {
    const CanvasBatch& b = canvas.batches()[i];
    if (b.count == 0) continue;
    if (b.clipped) {
      const int x0 = static_cast<int>(std::floor(b.clip.position.x));
      const int y0 = static_cast<int>(std::floor(b.clip.position.y));
      const int x1 = static_cast<int>(std::ceil(b.clip.end().x));
      const int y1 = static_cast<int>(std::ceil(b.clip.end().y));
      if (x1 <= x0 || y1 <= y0) continue;
      if (!scissor) glEnable(GL_SCISSOR_TEST);
      scissor = true;
      glScissor(x0, size.y - y1, x1 - x0, y1 - y0);
    } else if (scissor) {
      glDisable(GL_SCISSOR_TEST);
      scissor = false;
    }
    if (b.blend == CanvasBlend::ADD) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, names[i]);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(b.first) * sizeof(uint32_t)));
    ++draw_calls_;
  }
  if (scissor) glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  glUseProgram(0);
}

render::Image read_pixels(unsigned fbo, glm::ivec2 size) {
  render::Image img(size.x, size.y);
  if (img.empty()) return img;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> rows(img.pixels.size());
  glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const size_t stride = static_cast<size_t>(size.x) * 4;
  for (int y = 0; y < size.y; ++y) {
    std::memcpy(&img.pixels[static_cast<size_t>(y) * stride],
                &rows[static_cast<size_t>(size.y - 1 - y) * stride], stride);
  }
  return img;
}

}  // namespace zerav::ui
