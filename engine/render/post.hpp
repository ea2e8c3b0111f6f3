// The chain after the scene is drawn: occlusion from depth, the glow levels, the tonemap with
// grading and the adjustments, and FXAA, each a full-screen pass over a view's targets.
// Internal to engine/render (renderer.cpp); needs a current context.
#pragma once

#include "engine/render/constant_sets.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/shader_source.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace zerav::render {

// What one frame's post passes read.
struct PostInputs {
  gl::Targets& t;
  const Environment& env;
  const CameraData& camera;
  bool ao = false;
  bool glow = false;
  size_t glow_levels = 0;
  bool fxaa = false;
  bool keep_alpha = false;  // a view's output keeps the scene's alpha
  GLuint white_tex = 0, black_tex = 0, empty_vao = 0;
  // Below full scale the scene is upscaled edge-adaptively and sharpened, not bilinearly;
  // `sharpness` in stops below the strongest (0).
  bool upscale = false;
  float sharpness = 0.0f;
};

class PostChain {
 public:
  // Sets of the tonemap's values compiled in at most: a value that keeps changing is read from
  // uniforms once these are used.
  static constexpr size_t BAKED_SETS_MAX = 8;
  // Compiles the passes; false (logged) when one fails.
  bool create();
  void release();
  // Each returns the draw calls it made.
  int ssao(const PostInputs& in);
  int glow(const PostInputs& in);
  void tonemap(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo);
  // FXAA into the output, scaling bilinearly; when upscaling, at the scene's size for the
  // upscaler instead.
  void fxaa(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo);
  // The upscaler's two passes into the output; nothing unless the frame is upscaled.
  void upscale(const PostInputs& in, glm::ivec2 output_size, unsigned output_fbo);

 private:
  void update_grade(const Gradient& g);
  // The tonemap compiled for one set of features (glsl::TonemapFeature), or null (logged).
  gl::Program* tonemap_program(uint32_t features);
  // The tonemap with `values` compiled in once they have been steady for a while, else null
  // (not yet, too many sets of values seen, or it fails: logged).
  gl::Program* baked_program(uint32_t features, const glsl::TonemapValues& values);
  // The glow's first filter at half size or a coarser first level, reading the scene with
  // `samples` (0: the plain image); null (logged) when it fails.
  gl::Program* prefilter_program(bool coarser, int samples);
  static void fullscreen(gl::Program& p, GLuint empty_vao);
  static void bind_scene(const gl::Targets& t);

  std::map<uint32_t, gl::Program> tonemap_;
  // By features and the index of their set of values.
  std::map<std::pair<uint32_t, int>, gl::Program> baked_;
  ConstantSets baked_sets_{BAKED_SETS_MAX};
  // Glow's doubling by what it reads: index 2 * (this level) + (a wider one).
  std::array<gl::Program, 4> up_;
  std::map<uint32_t, gl::Program> prefilter_;
  gl::Program final_, down_, ssao_;
  gl::Program final_luma_, upscale_, sharpen_;
  // The upscaler's images: FXAA's at the scene's size, the upscaled one at the output's.
  struct Image {
    glm::ivec2 size{0};
    GLuint fbo = 0, tex = 0;
    void ensure(glm::ivec2 s);
    void release();
  };
  Image aa_image_, upscaled_;
  // The colour grade as a 256 x 1 texture, rebuilt when the gradient changes.
  GLuint grade_tex_ = 0;
  std::vector<Gradient::Stop> grade_stops_;
};

}  // namespace zerav::render
