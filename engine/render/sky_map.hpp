// The sky as a small panorama with mipmaps: reflections read it, and the sky cubes (ambient
// light and the fog's sky behind) are worked out from it. Every BANDS frames it is drawn into
// the back map, which turns front; its cubes are read back once the GPU is done with it. A
// change of the sky's settings draws the front map at once.
// Internal to engine/render; needs a current context.
#pragma once

#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"

#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace zerav::render {

// What the sky map was drawn from: when it changes, the map is drawn again at once.
struct SkyKey {
  const void* material = nullptr;
  ParamMap params;
  std::array<glm::vec3, 4> colors{};
  float energy = 0.0f, curve = 0.0f;
  bool operator==(const SkyKey&) const = default;
};
SkyKey sky_key(const Environment& env);

// The two sky cubes (six axis colours each: the light around a normal, then the sky behind a
// point) from an equirectangular RGBA image, rows top first.
std::array<glm::vec4, 12> sky_cubes(const std::vector<float>& rgba, int w, int h);

class SkyMap {
 public:
  static constexpr int WIDTH = 128;
  static constexpr int BANDS = 8;
  static constexpr int CUBE_LEVEL = 3;  // the map's mip level the cubes are worked out from

  // `black`: a 1x1 black texture the map's unit is left on.
  explicit SkyMap(GLuint black = 0) : black_(black) {}
  void set_black(GLuint black) { black_ = black; }
  SkyMap(const SkyMap&) = delete;
  SkyMap& operator=(const SkyMap&) = delete;
  ~SkyMap() { release(); }
  void release();

  // Draws the map when it is due (`draw_sky` draws the panorama into the framebuffer bound,
  // WIDTH x WIDTH/2). True when its cubes were read anew for this frame.
  bool update(const Environment& env, GLuint empty_vao, const std::function<void()>& draw_sky);
  // The cubes of a map turned front a few frames ago, once the GPU is done with it (no wait).
  void poll();
  // After every read of the map this frame: a fence for the cubes of a map drawn in it.
  void end_frame();

  bool ready() const { return ready_; }
  GLuint front() const { return tex_[static_cast<size_t>(front_)]; }
  const std::array<glm::vec4, 12>& cubes() const { return cube_; }

 private:
  void make();
  void levels(size_t map, GLuint empty_vao);
  void read_cubes();

  GLuint black_ = 0;
  std::array<GLuint, 2> fbo_{}, tex_{};
  // The sky is drawn into a scratch image of the map's size first, and every level of the map
  // from there: the GL's own mipmap making waits for the rasterizer to finish everything handed
  // to it before, and so would a draw reading the image it draws into; draws reading another
  // image just queue behind the one that drew it.
  GLuint scratch_tex_ = 0, scratch_fbo_ = 0;
  std::array<std::vector<GLuint>, 2> level_fbo_;  // each level of each map
  gl::Program halve_;
  int front_ = 0, band_ = 0;  // band_: frames since the map was drawn
  bool ready_ = false;
  SkyKey drawn_;
  GLsync fence_ = nullptr;  // the front map is whole once it signals: read its cubes
  bool fence_pending_ = false;
  bool fence_wanted_ = false;  // set at the end of the frame, after every read of the map
  std::array<glm::vec4, 12> cube_{};
  std::vector<float> readback_;
};

}  // namespace zerav::render
