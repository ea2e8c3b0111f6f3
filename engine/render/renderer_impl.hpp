// What the renderer holds between frames and what one frame's passes share: the program
// cache, the shadow maps, the sky map and the frame pipeline each keep their own; the passes
// (renderer.cpp), the drawing of items (item_draw.cpp) and the views (views.cpp) work over
// them. Internal to engine/render.
#pragma once

#include "engine/render/constant_sets.hpp"
#include "engine/render/finisher.hpp"
#include "engine/render/frame_pipeline.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/post.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shadow_maps.hpp"
#include "engine/render/skin_gl.hpp"
#include "engine/render/sky_map.hpp"
#include "engine/render/uploads.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zerav::render {

struct Renderer::Impl {
  GLuint frame_ubo = 0;
  GLuint empty_vao = 0;
  GLuint white_tex = 0, black_tex = 0, dummy_depth_tex = 0;
  // Instances of one mesh surface with one material are drawn as one instanced call; their
  // transforms stream through this buffer.
  GLuint stream_buffer = 0;
  std::vector<float> stream_data;
  skin_gl::BoneBuffer bones;  // the bone matrices of the skinned item being drawn
  std::vector<const SkinPalette*> batch_palettes;
  Uploads uploads;
  ProgramCache programs;
  ShadowMaps shadows;
  SkyMap sky{0};
  FramePipeline pipeline;
  PostChain post;
  bool late_depth = false;  // multisampled targets test depth after shading (see LATE_DEPTH_TEST)
  GLint max_samples = 0;
  gl::Targets* t = nullptr;  // the targets of the view being drawn
  // The sky materials' values compiled into their programs: few sets, each once it is steady.
  ConstantSets sky_sets{8};
  std::shared_ptr<ShaderMaterial> gradient_sky;
  gl::StateCache state;
  uint64_t frame_number = 0;
  uint64_t cascade_counter = 0;

  // What one frame's passes share; set by begin_frame.
  RenderSettings settings;
  FrameStats* stats = nullptr;
  bool keep_alpha = false;  // the output keeps the scene's alpha (sub-views)
  bool shadows_on = false;  // the frame's shadow atlas holds its cascades
  bool sky_on = false;      // the frame's sky map holds its sky
  bool ao_on = false, glow_on = false;
  // The sun's cascades as the programs pick them: where each ends in view depth, whether
  // the picks blend across splits, and the view they are measured in.
  std::array<float, 4> shadow_ends{};
  float shadow_reach = 0.0f;  // the shadow distance
  size_t shadow_cascades = 0;
  bool shadow_blend = false;
  glm::mat4 shadow_view{1.0f};
  uint32_t point_light_count = 0;  // in the frame block
  // The frame's point lights as the programs take them: position and reach, colour and falloff.
  std::array<glm::vec4, 2 * Frame::MAX_POINT_LIGHTS> point_light_data{};
  size_t glow_levels = 0;
  // What the current pass has bound, so that alike draws skip the binding.
  struct PassState {
    gl::Program* program = nullptr;
    const Material* material = nullptr;
    bool params_dirty = false;
    bool depth = false;  // the shadow pass
    uint64_t cascade = 0;
    glm::mat4 cascade_vp{1.0f};
  } pass;

  // One whole frame into `output_fbo`: the scene's passes, then the post passes.
  void draw_frame(const Frame& frame, glm::ivec2 internal, glm::ivec2 output_size,
                  unsigned output_fbo);
  void draw_scene(const Frame& frame, glm::ivec2 internal);
  void draw_post(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo);
  void begin_frame(const Frame& frame, glm::ivec2 internal);
  void end_frame();
  // Pass timing (benchmarks): each pass of the main frame waits for the GPU before and after,
  // so its wall time is its own. Timer queries are no help on the software renderer: it
  // reports the time between its own flushes.
  bool timing = false;
  template <class F>
  void time_pass(Pass p, F&& run) {
    const bool on = timing && !keep_alpha;
    if (!on) {
      run();
      return;
    }
    time_gl_pass(stats->pass_ms[static_cast<size_t>(p)], stats->pass_cpu_ms[static_cast<size_t>(p)],
                 run);
  }
  // The passes of a frame, in order.
  void upload_frame_block(const Frame& frame);
  void shadow_pass(const Frame& frame);
  void sky_map_pass(const Frame& frame);
  void background_pass(const Frame& frame);
  void opaque_pass(const Frame& frame);
  void sky_pass(const Frame& frame);
  void screen_copy_pass(const Frame& frame);
  void transparent_pass(const Frame& frame);
  void resolve_pass();
  void ssao_pass(const Frame& frame);
  void glow_pass(const Frame& frame);
  void tonemap_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo);
  void fxaa_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo);
  void upscale_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo);
  bool upscaled() const {
    return !keep_alpha && settings.render_scale < RenderSettings::UPSCALE_BELOW;
  }
  PostInputs post_inputs(const Frame& frame) const;
  // Helpers of the passes.
  // `behind`: only where the depth buffer still holds the far plane.
  void draw_sky(const Frame& frame, bool equirect, float fog_amount, bool behind = false);
  void bind_frame_textures();

  // Drawing items (item_draw.cpp).
  // piece > 0: the work so far is handed to the rasterizer, once at least `piece` draws are
  // waiting, whenever it has run out of work.
  void draw_items(const std::vector<DrawItem>& items, bool batch, size_t piece = 0);
  static constexpr size_t OPAQUE_PIECE = 40;    // single-sampled targets
  static constexpr size_t OPAQUE_PIECE_MS = 8;  // multisampled ones
  static constexpr size_t PIECE_CHECK = 8;      // draws between two looks at the rasterizer
  GLsync piece_fence = nullptr;  // the last piece handed over is drawn once it signals
  bool rasterizer_busy();
  void hand_over_piece();
  void draw_item(const DrawItem& item, const DrawItem* batch, size_t batch_count);
  gl::Program* item_program(const Material& mat, bool instanced, uint32_t skin_features = 0,
                            uint32_t point_lights = 0, uint32_t shadow = 0);
  GLuint item_geometry(const DrawItem& item, gl::GpuMesh::Part& part, const DrawItem* batch,
                       size_t batch_count, size_t& instances);
  void use_program(gl::Program& prog);
  void bind_material(gl::Program& prog, const Material& mat);
  void bind_instance_params(gl::Program& prog, const ParamMap& params);
  void submit(const gl::GpuMesh::Part& part, GLuint vao, bool instanced, size_t instances,
              const std::vector<glm::uvec2>* ranges = nullptr);
  // A draw's runs of its index list, as the call takes them.
  std::vector<GLsizei> range_counts;
  std::vector<const void*> range_offsets;
  void bind_lights(gl::Program& prog, uint32_t mask, uint32_t slots);
  uint32_t shadow_features(const DrawItem* items, size_t count) const;
};

}  // namespace zerav::render
