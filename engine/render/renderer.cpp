#include "engine/render/renderer.hpp"

#include "engine/core/log.hpp"
#include "engine/render/constant_sets.hpp"
#include "engine/render/finisher.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/post.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/shader_source.hpp"
#include "engine/render/skin_gl.hpp"

#include <epoxy/gl.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

// Sections: Impl, uploads and programs, shadow atlas, Renderer, passes, views, read-back.

namespace zerav::render {

// The back end's own objects (gl_objects.hpp).
using gl::bind_vertex_attributes;
using gl::color_fbo;
using gl::delete_fbo;
using gl::delete_queue;
using gl::delete_tex;
using gl::flush_deletes;
using gl::g_context_alive;
using gl::g_generation;
using gl::GlKind;
using gl::GpuMesh;
using gl::GpuMulti;
using gl::GpuShader;
using gl::GpuTexture;
using gl::GpuViewTarget;
using gl::init_program;
using gl::INSTANCE_FLOATS;
using gl::link_program;
using gl::make_texture;
using gl::Program;
using gl::queue_delete;
using gl::set_instance_attributes;
using gl::set_uniform;
using gl::set_vertex_attributes;
using gl::slot_of;
using gl::StateCache;
using gl::Targets;
using gl::to_linear;
using gl::VERTEX_FLOATS;
using gl::write_vertex;

namespace {

// std140 mirror of the ZeravFrame block.
struct FrameBlock {
  glm::mat4 view, projection, inv_view;
  glm::vec4 camera_time;
  glm::vec4 light_direction[Frame::MAX_DIRECTIONAL_LIGHTS];
  glm::vec4 light_color[Frame::MAX_DIRECTIONAL_LIGHTS];
  glm::vec4 ambient;
  glm::vec4 fog_color;
  glm::vec4 fog_params;
  glm::ivec4 counts;
  glm::vec4 point_pos_range[Frame::MAX_POINT_LIGHTS];
  glm::vec4 point_color_att[Frame::MAX_POINT_LIGHTS];
  glm::mat4 shadow_matrix[4];
  glm::vec4 shadow_splits;
  glm::vec4 shadow_texel;
  glm::vec4 shadow_params;
  glm::vec4 shadow_params2;
  glm::vec4 viewport;
  glm::vec4 fog_height;
  glm::vec4 vol_fog;
  glm::vec4 vol_params;
  // The sky seen from the scene as two cubes of six axis colours (+x, -x, +y, -y, +z, -z):
  // the light around a normal, then the sky behind a point.
  glm::vec4 sky_cube[12];
};

constexpr int SKY_CUBE_LEVEL = 3;  // the sky map's mip level the cubes are worked out from

// The two sky cubes from the sky map's level SKY_CUBE_LEVEL (RGBA rows, top first).
std::array<glm::vec4, 12> sky_cubes(const std::vector<float>& rgba, int w, int h) {
  std::array<glm::vec4, 12> out{};
  if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w * h * 4)) return out;
  auto texel = [&](int x, int y) {
    x = ((x % w) + w) % w;
    y = std::clamp(y, 0, h - 1);
    const float* p = &rgba[static_cast<size_t>((y * w + x) * 4)];
    return glm::vec3(p[0], p[1], p[2]);
  };
  const std::array<glm::vec3, 6> axes = {glm::vec3(1, 0, 0), glm::vec3(-1, 0, 0),
                                         glm::vec3(0, 1, 0), glm::vec3(0, -1, 0),
                                         glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)};
  // Around a normal: the sky over its hemisphere, weighted by the cosine and the solid angle.
  std::array<glm::vec3, 6> sum{};
  std::array<float, 6> weight{};
  constexpr float PI = 3.14159265f;
  for (int y = 0; y < h; ++y) {
    const float theta = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) * PI;
    const float st = std::sin(theta);
    for (int x = 0; x < w; ++x) {
      const float phi = ((static_cast<float>(x) + 0.5f) / static_cast<float>(w) - 0.5f) * 2.0f * PI;
      const glm::vec3 d(std::sin(phi) * st, std::cos(theta), -std::cos(phi) * st);
      const glm::vec3 c = texel(x, y);
      for (size_t a = 0; a < 6; ++a) {
        const float k = std::max(glm::dot(d, axes[a]), 0.0f) * st;
        sum[a] += c * k;
        weight[a] += k;
      }
    }
  }
  for (size_t a = 0; a < 6; ++a) {
    out[a] = glm::vec4(weight[a] > 0.0f ? sum[a] / weight[a] : glm::vec3(0.0f), 0.0f);
  }
  // Behind a point: the map itself along each axis (bilinear; the poles are whole rows).
  auto sample = [&](float u, float v) {
    const float fx = u * static_cast<float>(w) - 0.5f, fy = v * static_cast<float>(h) - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    return glm::mix(glm::mix(texel(x0, y0), texel(x0 + 1, y0), tx),
                    glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), tx), ty);
  };
  auto row = [&](int y) {
    glm::vec3 c(0.0f);
    for (int x = 0; x < w; ++x) c += texel(x, y);
    return c / static_cast<float>(w);
  };
  out[6] = glm::vec4(sample(0.75f, 0.5f), 0.0f);
  out[7] = glm::vec4(sample(0.25f, 0.5f), 0.0f);
  out[8] = glm::vec4(row(0), 0.0f);
  out[9] = glm::vec4(row(h - 1), 0.0f);
  out[10] = glm::vec4(sample(0.0f, 0.5f), 0.0f);
  out[11] = glm::vec4(sample(0.5f, 0.5f), 0.0f);
  return out;
}

// What the sky map was drawn from: when it changes, the map is drawn again at once.
struct SkyKey {
  const void* material = nullptr;
  ParamMap params;
  std::array<glm::vec3, 4> colors{};
  float energy = 0.0f, curve = 0.0f;
  bool operator==(const SkyKey&) const = default;
};

SkyKey sky_key(const Environment& env) {
  SkyKey k;
  if (env.sky_material && env.sky_material->shader) {
    k.material = env.sky_material.get();
    k.params = env.sky_material->parameters();
  } else {
    k.colors = {env.sky_top_color, env.sky_horizon_color, env.ground_horizon_color,
                env.ground_bottom_color};
    k.energy = env.background_energy;
    k.curve = env.sky_curve;
  }
  return k;
}

}  // namespace

// ---- Impl ----------------------------------------------------------------------------------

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
  std::unordered_map<uint64_t, Program> standard_programs;
  PostChain post;
  bool has_anisotropy = false;
  bool late_depth = false;  // multisampled targets test depth after shading (see LATE_DEPTH_TEST)
  float max_anisotropy = 1.0f;
  GLint max_samples = 0;

  // The main view's targets: with a finishing thread, frames take turns, so that one is drawn
  // while the others are finished.
  std::array<Targets, FRAMES_IN_FLIGHT> main_slots;
  size_t main_slot = 0;
  Targets* t = &main_slots[0];  // the view being drawn
  std::unique_ptr<Finisher> finisher;
  // Frames handed over and not yet taken back: the slot each drew into and its job number.
  std::array<uint64_t, FRAMES_IN_FLIGHT> slot_job{};
  GLsync last_done = nullptr;  // the newest finished frame's passes are drawn once it signals
  // Names let go while jobs up to `first` were handed over: deleted once those are finished.
  std::deque<std::pair<uint64_t, std::vector<std::pair<gl::GlKind, GLuint>>>> held_deletes;
  int last_post_calls = 0;
  void take_finished();
  void hold_deletes();
  void wait_job(uint64_t number);
  // The texture a framebuffer of this context draws its colour into (0: none, or the window).
  GLuint output_texture(GLuint fbo) const;

  // The sun's shadow atlas, shared by every view (drawn again for each).
  GLuint shadow_fbo = 0, shadow_tex = 0;
  int shadow_size = 0;
  // The still casters of each cascade, kept in an atlas of their own while the cascade and
  // they stand still (the sun does not move within a domain): a frame then copies them and
  // draws only the moving casters over the copy, or nothing when there are none.
  GLuint still_fbo = 0, still_tex = 0;
  struct CascadeMemo {
    glm::mat4 view_projection{0.0f};
    glm::ivec4 tile{0};
    uint64_t digest = 0;
    bool valid = false;
    bool atlas_still = false;  // the atlas tile holds the still casters alone
  };
  std::array<CascadeMemo, 4> cascade_memo{};
  std::vector<DrawItem> still_casters, moving_casters;
  // Whether a shader's code follows time or globals, by shader while it lives (a new shader at
  // a freed one's address is asked again); the dead are swept as the map doubles.
  struct ShaderMoves {
    std::weak_ptr<const Shader> shader;
    bool moves = false;
  };
  std::unordered_map<const Shader*, ShaderMoves> shader_moves;
  size_t shader_moves_sweep = 64;
  bool caster_moves(const DrawItem& item);
  // The sky as a panorama with mipmaps: reflections read it, and the sky cubes (ambient light
  // and the fog's sky behind) are worked out from it. Every SKY_BANDS frames it is drawn into
  // the back map, which turns front; its cubes are read back once the GPU is done with it. A
  // change of the sky's settings draws the front map at once.
  static constexpr int SKY_MAP_WIDTH = 128;
  static constexpr int SKY_BANDS = 8;
  std::array<GLuint, 2> sky_fbo{}, sky_tex{};
  // The sky is drawn into a scratch image of the map's size first, and every level of the map
  // from there: the GL's own mipmap making waits for the rasterizer to finish everything handed
  // to it before, and so would a draw reading the image it draws into; draws reading another
  // image just queue behind the one that drew it.
  GLuint sky_scratch_tex = 0, sky_scratch_fbo = 0;
  std::array<std::vector<GLuint>, 2> sky_level_fbo;  // each level of each map
  Program halve;
  void sky_levels(size_t map);
  int sky_front = 0, sky_band = 0;  // sky_band: frames since the map was drawn
  bool sky_map_ready = false;
  SkyKey sky_drawn;
  GLsync sky_fence = nullptr;  // the front map is whole once it signals: read its cubes
  bool sky_fence_pending = false;
  bool sky_fence_wanted = false;  // set at the end of the frame, after every read of the map
  std::array<glm::vec4, 12> sky_cube{};
  std::vector<float> sky_readback;
  void read_sky_cubes();
  std::shared_ptr<ShaderMaterial> gradient_sky;

  StateCache state;
  uint64_t frame_number = 0;
  uint64_t cascade_counter = 0;

  GpuMesh::Part* mesh_part(const Mesh& mesh, size_t surface);
  GLuint batch_vao(GpuMesh::Part& part);
  GLuint texture(const Texture* tex, int anisotropy);
  GLuint multimesh_vao(const MultiMesh& mm, size_t surface, const glm::mat4& place);
  Program* standard_program(uint32_t features);
  Program* shader_program(const Shader& shader, uint32_t features);
  // World programs are compiled for the frame's features (glsl::FrameFeature): those of the
  // last few feature sets drawn stay, older ones are deleted as new programs join their map.
  static constexpr size_t LIVE_FRAME_SETS = 4;
  struct FrameSet {
    uint32_t features = 0;
    uint64_t last_frame = 0;
  };
  std::array<FrameSet, LIVE_FRAME_SETS> live_sets{};
  uint32_t frame_features = 0;  // of the view being drawn
  void use_frame_features(uint32_t ff);
  uint64_t program_key(uint32_t features) const;
  void forget_stale_programs(std::unordered_map<uint64_t, Program>& programs);
  // With `constants` (the set numbered `set` in sky_sets) those uniforms are compiled in.
  Program* sky_program(const Shader& shader, bool equirect, bool below_horizon = false,
                       const glsl::Constants* constants = nullptr, int set = -1);
  // The sky materials' values compiled into their programs: few sets, each once it is steady.
  ConstantSets sky_sets{8};
  Program* rect_program(const Shader& shader);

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
  uint32_t shadow_features(const DrawItem* items, size_t count) const;
  uint32_t point_light_count = 0;  // in the frame block
  // The frame's point lights as the programs take them: position and reach, colour and falloff.
  std::array<glm::vec4, 2 * Frame::MAX_POINT_LIGHTS> point_light_data{};
  size_t glow_levels = 0;
  // What the current pass has bound, so that alike draws skip the binding.
  struct PassState {
    Program* program = nullptr;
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
  PostInputs post_inputs(const Frame& frame) const;
  // Drawing one item.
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
  Program* item_program(const Material& mat, bool instanced, uint32_t skin_features = 0,
                        uint32_t point_lights = 0, uint32_t shadow = 0);
  GLuint item_geometry(const DrawItem& item, GpuMesh::Part& part, const DrawItem* batch,
                       size_t batch_count, size_t& instances);
  void use_program(Program& prog);
  void bind_material(Program& prog, const Material& mat);
  void bind_instance_params(Program& prog, const ParamMap& params);
  void submit(const GpuMesh::Part& part, GLuint vao, bool instanced, size_t instances,
              const std::vector<glm::uvec2>* ranges = nullptr);
  // A draw's runs of its index list, as the call takes them.
  std::vector<GLsizei> range_counts;
  std::vector<const void*> range_offsets;
  void bind_lights(Program& prog, uint32_t mask, uint32_t slots);
  // Helpers of the passes.
  // `behind`: only where the depth buffer still holds the far plane.
  void draw_sky(const Frame& frame, bool equirect, float fog_amount, bool behind = false);
  void ensure_shadow_atlas(int size);
  void bind_frame_textures();
};

GpuMesh::Part* Renderer::Impl::mesh_part(const Mesh& mesh, size_t surface) {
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
    const GLenum usage = refill ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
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
      if (fresh) set_vertex_attributes();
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

GLuint Renderer::Impl::batch_vao(GpuMesh::Part& part) {
  if (part.batch_vao == 0) {
    glGenVertexArrays(1, &part.batch_vao);
    glBindVertexArray(part.batch_vao);
    bind_vertex_attributes(part);
    set_instance_attributes(stream_buffer);
    if (part.skinned) skin_gl::point(part.skin_vbo, part.skin8);
    glBindVertexArray(0);
  }
  return part.batch_vao;
}

GLuint Renderer::Impl::texture(const Texture* tex, int anisotropy) {
  if (tex) {
    // A sub-view's or a rect target's image lives on the GPU only.
    if (auto* view = dynamic_cast<GpuViewTarget*>(tex->gpu.get())) {
      if (view->generation == g_generation && view->tex) return view->tex;
    }
  }
  if (!tex || tex->image.empty()) return white_tex;
  auto* slot = slot_of<GpuTexture>(*tex);
  if (!slot || tex->gpu_version != tex->version()) {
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
  if (has_anisotropy && slot->anisotropy != anisotropy && tex->mipmaps) {
    glBindTexture(GL_TEXTURE_2D, slot->tex);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    std::clamp(static_cast<float>(anisotropy), 1.0f, max_anisotropy));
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

// An instance's transform placed by the node's; the node's is most often the identity.
void write_placed(float* d, const glm::mat4& place, bool identity, const glm::mat4& local) {
  if (identity) {
    std::memcpy(d, glm::value_ptr(local), 16 * sizeof(float));
  } else {
    const glm::mat4 m = place * local;
    std::memcpy(d, glm::value_ptr(m), 16 * sizeof(float));
  }
}

}  // namespace

GLuint Renderer::Impl::multimesh_vao(const MultiMesh& mm, size_t surface, const glm::mat4& place) {
  if (!mm.mesh) return 0;
  const GpuMesh::Part* part = mesh_part(*mm.mesh, surface);
  if (!part) return 0;
  auto* slot = slot_of<PlacedMulti>(mm);
  const GpuSlot* mesh_slot = mm.mesh->gpu.get();
  if (!slot || slot->mesh_slot != mesh_slot || slot->mesh_version != mm.mesh->gpu_version) {
    mm.gpu = std::make_unique<PlacedMulti>();
    slot = static_cast<PlacedMulti*>(mm.gpu.get());
    slot->mesh_slot = mesh_slot;
    slot->mesh_version = mm.mesh->gpu_version;
    glGenBuffers(1, &slot->instance_buffer);
    mm.gpu_version = 0;
  }
  if (mm.gpu_version != mm.version() || slot->place != place) {
    mm.gpu_version = mm.version();
    slot->place = place;
    const bool identity = place == glm::mat4(1.0f);
    const size_t n = mm.instance_count();
    std::vector<float> data(n * INSTANCE_FLOATS);
    for (size_t i = 0; i < n; ++i) {
      float* d = &data[i * INSTANCE_FLOATS];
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

void Renderer::Impl::use_frame_features(uint32_t ff) {
  frame_features = ff;
  FrameSet* oldest = &live_sets[0];
  for (auto& set : live_sets) {
    if (set.last_frame != 0 && set.features == ff) {
      set.last_frame = frame_number;
      return;
    }
    if (set.last_frame < oldest->last_frame) oldest = &set;
  }
  *oldest = FrameSet{ff, frame_number};
}

uint64_t Renderer::Impl::program_key(uint32_t features) const {
  return (uint64_t{glsl::frame_features_for(features, frame_features)} << 32) | features;
}

void Renderer::Impl::forget_stale_programs(std::unordered_map<uint64_t, Program>& programs) {
  std::erase_if(programs, [&](const auto& entry) {
    const auto ff = static_cast<uint32_t>(entry.first >> 32);
    if (ff == 0) return false;  // depends on no frame feature
    for (const auto& set : live_sets) {
      if (set.last_frame != 0 && glsl::frame_features_for(0, set.features) == ff) return false;
      if (set.last_frame != 0 && glsl::frame_features_for(glsl::UNSHADED, set.features) == ff) {
        return false;
      }
    }
    if (entry.second.id != 0) glDeleteProgram(entry.second.id);
    return true;
  });
}

Program* Renderer::Impl::standard_program(uint32_t features) {
  const uint64_t key = program_key(features);
  if (!standard_programs.contains(key)) forget_stale_programs(standard_programs);
  auto [it, fresh] = standard_programs.try_emplace(key);
  Program& p = it->second;
  if (fresh) {
    const auto ff = static_cast<uint32_t>(key >> 32);
    p.id = link_program(
        glsl::vertex_source(features, ff, glsl::standard_common(), ""),
        glsl::fragment_source(features, ff, glsl::standard_common(), glsl::standard_fragment()),
        fmt::format("standard#{:x}.{:x}", features, ff));
    p.failed = p.id == 0;
    if (!p.failed) init_program(p, nullptr);
  }
  return p.failed ? nullptr : &p;
}

Program* Renderer::Impl::shader_program(const Shader& shader, uint32_t features) {
  if (!shader.error.empty()) return nullptr;
  auto* slot = slot_of<GpuShader>(shader);
  if (!slot || shader.gpu_version != shader.version()) {
    shader.gpu = std::make_unique<GpuShader>();
    shader.gpu_version = shader.version();
    slot = static_cast<GpuShader*>(shader.gpu.get());
  }
  const uint64_t key = program_key(features);
  if (!slot->programs.contains(key)) forget_stale_programs(slot->programs);
  auto [it, fresh] = slot->programs.try_emplace(key);
  Program& p = it->second;
  if (fresh) {
    const auto ff = static_cast<uint32_t>(key >> 32);
    p.id = link_program(
        glsl::vertex_source(features, ff, shader.common_code, shader.vertex_code),
        glsl::fragment_source(features, ff, shader.common_code, shader.fragment_code), shader.path);
    p.failed = p.id == 0;
    if (!p.failed) init_program(p, &shader.uniforms);
  }
  return p.failed ? nullptr : &p;
}

Program* Renderer::Impl::sky_program(const Shader& shader, bool equirect, bool below_horizon,
                                     const glsl::Constants* constants, int set) {
  if (!constants || set < 0) {
    constants = nullptr;
    set = -1;
  }
  if (!shader.error.empty()) return nullptr;
  auto* slot = slot_of<GpuShader>(shader);
  if (!slot || shader.gpu_version != shader.version()) {
    shader.gpu = std::make_unique<GpuShader>();
    shader.gpu_version = shader.version();
    slot = static_cast<GpuShader*>(shader.gpu.get());
  }
  constexpr uint64_t SKY_KEY = 1u << 31;
  auto [it, fresh] =
      slot->programs.try_emplace(SKY_KEY | (equirect ? 1u : 0u) | (below_horizon ? 2u : 0u) |
                                 (static_cast<uint64_t>(set + 1) << 2));
  Program& p = it->second;
  if (fresh) {
    p.id = link_program(
        glsl::sky_vertex_source(),
        glsl::sky_fragment_source(shader.common_code, shader.fragment_code, equirect, below_horizon,
                                  constants ? *constants : glsl::Constants{}),
        shader.path);
    p.failed = p.id == 0;
    if (!p.failed) init_program(p, &shader.uniforms);
  }
  return p.failed ? nullptr : &p;
}

Program* Renderer::Impl::rect_program(const Shader& shader) {
  if (!shader.error.empty()) return nullptr;
  auto* slot = slot_of<GpuShader>(shader);
  if (!slot || shader.gpu_version != shader.version()) {
    shader.gpu = std::make_unique<GpuShader>();
    shader.gpu_version = shader.version();
    slot = static_cast<GpuShader*>(shader.gpu.get());
  }
  constexpr uint64_t RECT_KEY = 1u << 30;
  auto [it, fresh] = slot->programs.try_emplace(RECT_KEY);
  Program& p = it->second;
  if (fresh) {
    p.id = link_program(glsl::FULLSCREEN_VS,
                        glsl::rect_fragment_source(shader.common_code, shader.fragment_code),
                        shader.path);
    p.failed = p.id == 0;
    if (!p.failed) init_program(p, &shader.uniforms);
  }
  return p.failed ? nullptr : &p;
}

// ---- Targets -------------------------------------------------------------------------------

void Renderer::Impl::ensure_shadow_atlas(int size) {
  if (size == shadow_size && shadow_fbo) return;
  delete_fbo(shadow_fbo);
  delete_tex(shadow_tex);
  delete_fbo(still_fbo);
  delete_tex(still_tex);
  cascade_memo = {};
  shadow_size = size;
  glGenTextures(1, &still_tex);
  glBindTexture(GL_TEXTURE_2D, still_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenFramebuffers(1, &still_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, still_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, still_tex, 0);
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  glGenTextures(1, &shadow_tex);
  glBindTexture(GL_TEXTURE_2D, shadow_tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  // Compared in the sampler: one fetch filters four texels.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &shadow_fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
  // Depth only: complete under 3.3 only without draw and read buffers.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    log::error("el mapa de sombras no está completo ({0}x{0})", size);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// ---- Renderer ------------------------------------------------------------------------------

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

namespace {

GLuint pixel_texture(GLint internal, GLenum format, GLenum type, const void* data) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, internal, 1, 1, 0, format, type, data);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return tex;
}

}  // namespace

std::unique_ptr<Renderer> Renderer::create() {
  if (epoxy_gl_version() < 33) {
    log::error("se necesita OpenGL 3.3 (hay {})", epoxy_gl_version());
    return nullptr;
  }
  ++g_generation;
  g_context_alive = true;
  delete_queue().clear();
  std::unique_ptr<Renderer> r(new Renderer());
  Impl& im = *r->impl_;
  glGenBuffers(1, &im.frame_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, im.frame_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glGenVertexArrays(1, &im.empty_vao);
  glGenBuffers(1, &im.stream_buffer);
  const uint8_t white[4] = {255, 255, 255, 255};
  const uint8_t black[4] = {0, 0, 0, 255};
  const uint32_t far_depth = 0xFFFFFFFFu;
  im.white_tex = pixel_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, white);
  im.black_tex = pixel_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, black);
  im.dummy_depth_tex =
      pixel_texture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far_depth);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  im.has_anisotropy = epoxy_gl_version() >= 46 ||
                      epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                      epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  if (im.has_anisotropy) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &im.max_anisotropy);
  // The software rasterizer filters anisotropically at a cost of seconds per frame on ground
  // seen at grazing angles; there plain trilinear filtering is used.
  if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
      name && std::string_view(name).find("llvmpipe") != std::string_view::npos) {
    im.has_anisotropy = false;
    im.late_depth =
        epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_shader_storage_buffer_object");
  }
  glGetIntegerv(GL_MAX_SAMPLES, &im.max_samples);
  const bool ok = im.post.create();
  im.gradient_sky = std::make_shared<ShaderMaterial>(
      Shader::from_source(glsl::GRADIENT_SKY, "<cielo degradado>"));
  if (!ok || !im.sky_program(*im.gradient_sky->shader, false)) return nullptr;
  return r;
}

Renderer::~Renderer() {
  Impl& im = *impl_;
  // Every frame handed over is finished and its fences deleted before the thread stops.
  wait_idle();
  im.finisher.reset();
  if (im.last_done) glDeleteSync(im.last_done);
  for (const auto& [job, names] : im.held_deletes) {
    delete_queue().insert(delete_queue().end(), names.begin(), names.end());
  }
  flush_deletes();
  for (Targets& slot : im.main_slots) slot.release();
  for (auto& [k, p] : im.standard_programs) glDeleteProgram(p.id);
  im.post.release();
  im.gradient_sky.reset();
  flush_deletes();
  glDeleteBuffers(1, &im.frame_ubo);
  glDeleteVertexArrays(1, &im.empty_vao);
  glDeleteBuffers(1, &im.stream_buffer);
  for (GLuint* tex : {&im.white_tex, &im.black_tex, &im.dummy_depth_tex, &im.shadow_tex,
                      &im.sky_tex[0], &im.sky_tex[1]}) {
    delete_tex(*tex);
  }
  delete_fbo(im.shadow_fbo);
  delete_tex(im.still_tex);
  delete_fbo(im.still_fbo);
  for (GLuint& fbo : im.sky_fbo) delete_fbo(fbo);
  for (auto& levels : im.sky_level_fbo) {
    for (GLuint& fbo : levels) delete_fbo(fbo);
  }
  if (im.halve.id) glDeleteProgram(im.halve.id);
  delete_fbo(im.sky_scratch_fbo);
  delete_tex(im.sky_scratch_tex);
  if (im.sky_fence) glDeleteSync(im.sky_fence);
  if (im.piece_fence) glDeleteSync(im.piece_fence);
  g_context_alive = false;
}

unsigned Renderer::texture_name(const Texture* tex) {
  return impl_->texture(tex, settings_.anisotropy);
}

std::string Renderer::gl_renderer_name() const {
  const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return s ? s : "";
}

namespace {

uint32_t standard_features(const StandardMaterial& m) {
  using namespace glsl;
  uint32_t f = 0;
  if (m.state.unshaded) f |= UNSHADED;
  if (m.albedo_texture) f |= ALBEDO_TEXTURE;
  if (m.vertex_color_use_as_albedo) f |= VERTEX_COLOR;
  if (m.distance_fade) f |= DISTANCE_FADE;
  if (m.rim_enabled) f |= RIM;
  switch (m.billboard) {
    case BillboardMode::DISABLED:
      break;
    case BillboardMode::ENABLED:
      f |= BILLBOARD_ENABLED;
      break;
    case BillboardMode::FIXED_Y:
      f |= BILLBOARD_FIXED_Y;
      break;
    case BillboardMode::PARTICLES:
      f |= BILLBOARD_PARTICLES;
      break;
  }
  if (m.billboard_keep_scale) f |= KEEP_SCALE;
  if (m.state.blend == BlendMode::ADD) f |= ADDITIVE;
  if (m.normal_enabled && m.normal_texture) f |= NORMAL_MAP;
  if (m.uv1_triplanar) f |= TRIPLANAR;
  if (m.roughness >= 0.6f) f |= ROUGH;
  return f;
}

}  // namespace

// ---- Passes --------------------------------------------------------------------------------

void Renderer::draw(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  Impl& im = *impl_;
  output_size = glm::max(output_size, glm::ivec2(1));
  output_size_ = output_size;
  output_fbo_ = output_fbo;
  const float scale = std::clamp(settings_.render_scale, 0.1f, 2.0f);
  internal_size_ = glm::max(glm::ivec2(glm::round(glm::vec2(output_size) * scale)), glm::ivec2(1));
  stats_ = FrameStats{0, 0, stats_.frames + 1, 0, 0};
  im.settings = settings_;
  im.stats = &stats_;
  im.keep_alpha = false;
  GLuint output_tex = 0;
  const bool handed =
      im.finisher && (output_fbo == 0 || (output_tex = im.output_texture(output_fbo)));
  if (!handed) {
    if (im.finisher) wait_idle();
    im.t = &im.main_slots[0];
    im.draw_frame(frame, internal_size_, output_size, output_fbo);
    return;
  }
  // The next slot, once the frame that last drew into it is finished.
  im.main_slot = (im.main_slot + 1) % im.main_slots.size();
  im.wait_job(im.slot_job[im.main_slot]);
  im.hold_deletes();
  im.t = &im.main_slots[im.main_slot];
  im.draw_scene(frame, internal_size_);
  auto job = std::make_unique<FinishJob>();
  job->slot = im.main_slot;
  job->scene = im.t;
  job->env = frame.environment;
  job->camera = frame.camera;
  job->ao = im.ao_on;
  job->glow = im.glow_on;
  job->glow_levels = im.glow_levels;
  job->fxaa = im.settings.fxaa;
  job->timing = im.timing;
  job->output_size = output_size;
  job->output_tex = output_tex;
  job->scene_done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  im.end_frame();
  glFlush();
  FinishJob* handed_job = job.get();
  im.finisher->push(std::move(job));
  im.slot_job[im.main_slot] = im.finisher->last_pushed();
  if (im.timing) {
    // Each pass timed on its own: the frame is finished before the next starts.
    im.finisher->seal(false);
    im.finisher->wait(im.slot_job[im.main_slot]);
    for (size_t p = static_cast<size_t>(Pass::SSAO); p < PASS_COUNT; ++p) {
      stats_.pass_ms[p] = handed_job->pass_ms[p];
      stats_.pass_cpu_ms[p] = handed_job->pass_cpu_ms[p];
    }
  }
  im.take_finished();
  stats_.draw_calls += static_cast<uint64_t>(im.last_post_calls);
}

bool Renderer::start_finisher(FinishContext ctx) {
  Impl& im = *impl_;
  if (im.finisher) return true;
  auto f = std::make_unique<Finisher>();
  // The software rasterizer's threads take every context's work in the order it is flushed.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const bool in_order = name && std::string_view(name).find("llvmpipe") != std::string_view::npos;
  if (!f->start(std::move(ctx), im.white_tex, im.black_tex, in_order)) return false;
  im.finisher = std::move(f);
  return true;
}

bool Renderer::finishing() const {
  return impl_->finisher != nullptr;
}

void Renderer::overlay(unsigned fbo, glm::ivec2 size,
                       std::function<void(const OverlayTarget&)> draw) {
  Impl& im = *impl_;
  if (im.finisher && fbo == output_fbo_ && size == output_size_ && im.finisher->add_overlay(draw))
    return;
  wait_idle();
  draw(OverlayTarget{fbo, size, im.empty_vao});
  glBindVertexArray(0);
  im.state.reset();
}

void Renderer::end_output(bool present) {
  if (impl_->finisher) impl_->finisher->seal(present);
}

void Renderer::wait_idle() {
  Impl& im = *impl_;
  if (!im.finisher) return;
  im.finisher->wait_all();
  im.take_finished();
  // No frame can draw what was let go before now.
  for (const auto& [job, names] : im.held_deletes) {
    delete_queue().insert(delete_queue().end(), names.begin(), names.end());
  }
  im.held_deletes.clear();
}

void Renderer::run_finishing(std::function<void()> fn) {
  Impl& im = *impl_;
  if (!im.finisher) {
    fn();
    return;
  }
  auto job = std::make_unique<FinishJob>();
  job->call = std::move(fn);
  job->sealed = true;
  im.finisher->push(std::move(job));
}

// What was let go since the last frame may still be drawn by the frames being finished (their
// overlays): those names are deleted once every job handed over so far is finished.
void Renderer::Impl::hold_deletes() {
  held_deletes.emplace_back(finisher->last_pushed(), std::move(delete_queue()));
  delete_queue().clear();
  const uint64_t finished = finisher->finished_through();
  while (!held_deletes.empty() && held_deletes.front().first <= finished) {
    const auto& names = held_deletes.front().second;
    delete_queue().insert(delete_queue().end(), names.begin(), names.end());
    held_deletes.pop_front();
  }
}

void Renderer::Impl::take_finished() {
  if (!finisher) return;
  for (auto& job : finisher->take_finished()) {
    if (job->scene_done) glDeleteSync(job->scene_done);
    if (job->call) continue;
    if (last_done) glDeleteSync(last_done);
    last_done = job->done;
    last_post_calls = job->post_calls;
  }
}

// Until the job is handed to the GL, whose work then comes before ours (the next frame draws
// over what it read).
void Renderer::Impl::wait_job(uint64_t number) {
  if (!finisher || number == 0) return;
  finisher->wait(number);
  take_finished();
  if (last_done && !finisher->in_order()) glWaitSync(last_done, 0, GL_TIMEOUT_IGNORED);
}

GLuint Renderer::Impl::output_texture(GLuint fbo) const {
  GLint type = GL_NONE, name = 0;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_TEXTURE) {
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return type == GL_TEXTURE ? static_cast<GLuint>(name) : 0;
}

const char* pass_name(Pass pass) {
  static constexpr std::array<const char*, PASS_COUNT> NAMES = {
      "shadow",      "sky_map", "background", "opaque", "sky",     "screen_copy",
      "transparent", "resolve", "ssao",       "glow",   "tonemap", "fxaa"};
  const auto i = static_cast<size_t>(pass);
  return i < PASS_COUNT ? NAMES[i] : "?";
}

void Renderer::set_pass_timing(bool on) {
  impl_->timing = on;
}

void Renderer::Impl::draw_frame(const Frame& frame, glm::ivec2 internal, glm::ivec2 output_size,
                                unsigned output_fbo) {
  draw_scene(frame, internal);
  draw_post(frame, output_size, output_fbo);
  end_frame();
}

void Renderer::Impl::draw_scene(const Frame& frame, glm::ivec2 internal) {
  begin_frame(frame, internal);
  upload_frame_block(frame);
  time_pass(Pass::SHADOW, [&] { shadow_pass(frame); });
  time_pass(Pass::SKY_MAP, [&] { sky_map_pass(frame); });
  bind_frame_textures();
  time_pass(Pass::BACKGROUND, [&] { background_pass(frame); });
  time_pass(Pass::OPAQUE, [&] { opaque_pass(frame); });
  time_pass(Pass::SKY, [&] { sky_pass(frame); });
  time_pass(Pass::SCREEN_COPY, [&] { screen_copy_pass(frame); });
  time_pass(Pass::TRANSPARENT, [&] { transparent_pass(frame); });
  time_pass(Pass::RESOLVE, [&] { resolve_pass(); });
}

void Renderer::Impl::draw_post(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  time_pass(Pass::SSAO, [&] { ssao_pass(frame); });
  time_pass(Pass::GLOW, [&] { glow_pass(frame); });
  time_pass(Pass::TONEMAP, [&] { tonemap_pass(frame, output_size, output_fbo); });
  time_pass(Pass::FXAA, [&] { fxaa_pass(frame, output_size, output_fbo); });
}

void Renderer::Impl::begin_frame(const Frame& frame, glm::ivec2 internal) {
  flush_deletes();
  globals::freeze();
  ++frame_number;
  t->ensure(internal, settings.msaa, max_samples);
  state.reset();
  pass = PassState{};
  const Environment& env = frame.environment;
  shadows_on = settings.shadows && !frame.shadow.cascades.empty();
  sky_on = env.background == BackgroundMode::SKY;
  ao_on = env.ssao_enabled && settings.ssao && !frame.camera.orthographic;
  glow_levels = 0;
  if (env.glow_enabled && settings.glow) {
    for (size_t i = 0; i < env.glow_levels.size(); ++i) {
      if (env.glow_levels[i] > 0.0f) glow_levels = i + 1;
    }
  }
  glow_on = glow_levels > 0;
}

void Renderer::Impl::end_frame() {
  if (sky_fence_wanted) {
    sky_fence_wanted = false;
    if (sky_fence) glDeleteSync(sky_fence);
    sky_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    sky_fence_pending = true;
  }
  glBindVertexArray(0);
  glUseProgram(0);
  stats = nullptr;
}

namespace {

// Atlas coordinates and 0..1 depth of a cascade from its clip space.
glm::mat4 atlas_matrix(const ShadowCascade& c, int atlas) {
  const float inv = 1.0f / static_cast<float>(std::max(atlas, 1));
  const glm::vec2 scale = glm::vec2(c.tile.z, c.tile.w) * 0.5f * inv;
  const glm::vec2 offset =
      (glm::vec2(c.tile.x, c.tile.y) + glm::vec2(c.tile.z, c.tile.w) * 0.5f) * inv;
  glm::mat4 m(1.0f);
  m[0][0] = scale.x;
  m[1][1] = scale.y;
  m[2][2] = 0.5f;
  m[3] = glm::vec4(offset, 0.5f, 1.0f);
  return m * c.view_projection;
}

}  // namespace

void Renderer::Impl::upload_frame_block(const Frame& frame) {
  const Environment& env = frame.environment;
  FrameBlock fb{};
  fb.view = frame.camera.view;
  fb.projection = frame.camera.projection;
  fb.inv_view = glm::inverse(frame.camera.view);
  fb.camera_time = glm::vec4(frame.camera.position, static_cast<float>(frame.time));
  const size_t suns = std::min(frame.directional_lights.size(), Frame::MAX_DIRECTIONAL_LIGHTS);
  for (size_t i = 0; i < suns; ++i) {
    const auto& l = frame.directional_lights[i];
    const float len = glm::length(l.direction);
    fb.light_direction[i] = glm::vec4(len > 0.0f ? l.direction / len : glm::vec3(0, -1, 0), 0.0f);
    fb.light_color[i] = glm::vec4(to_linear(l.color) * l.energy, std::max(l.specular, 0.0f));
  }
  fb.ambient = glm::vec4(to_linear(env.ambient_color) * env.ambient_energy, env.ambient_energy);
  fb.fog_color = glm::vec4(to_linear(env.fog_color), env.fog_density);
  fb.fog_params = glm::vec4(env.fog_enabled ? 1.0f : 0.0f, env.fog_sky_affect, 0, 0);
  const size_t lights = std::min(frame.point_lights.size(), Frame::MAX_POINT_LIGHTS);
  point_light_count = static_cast<uint32_t>(lights);
  fb.counts = glm::ivec4(static_cast<int>(lights), static_cast<int>(suns), 0, 0);
  for (size_t i = 0; i < lights; ++i) {
    const auto& l = frame.point_lights[i];
    fb.point_pos_range[i] = glm::vec4(l.position, std::max(l.range, 1e-3f));
    fb.point_color_att[i] =
        glm::vec4(to_linear(l.color) * l.energy, std::max(l.attenuation, 0.01f));
    point_light_data[2 * i] = fb.point_pos_range[i];
    point_light_data[2 * i + 1] = fb.point_color_att[i];
  }
  uint32_t ff = static_cast<uint32_t>(suns);
  shadow_cascades = 0;
  if (shadows_on) {
    const SunShadow& sh = frame.shadow;
    ff |= sh.blur > 0.0f ? glsl::SHADOW_SOFT : glsl::SHADOW_HARD;
    if (sh.blend_splits) ff |= glsl::SHADOW_BLEND;
    ff |= static_cast<uint32_t>(std::min<size_t>(sh.cascades.size(), 4) - 1)
          << glsl::CASCADES_SHIFT;
    const size_t n = std::min<size_t>(sh.cascades.size(), 4);
    shadow_cascades = n;
    shadow_blend = sh.blend_splits;
    shadow_reach = sh.max_distance;
    shadow_view = frame.camera.view;
    for (size_t c = 0; c < n; ++c) {
      shadow_ends[c] = sh.cascades[c].split_far;
      fb.shadow_matrix[c] = atlas_matrix(sh.cascades[c], sh.atlas_size);
      fb.shadow_splits[static_cast<int>(c)] = sh.cascades[c].split_far;
      fb.shadow_texel[static_cast<int>(c)] = sh.cascades[c].texel;
    }
    fb.shadow_params = glm::vec4(static_cast<float>(n), sh.normal_bias, sh.bias, sh.blur);
    fb.shadow_params2 = glm::vec4(sh.max_distance, sh.blend_splits ? 1.0f : 0.0f,
                                  1.0f / static_cast<float>(std::max(sh.atlas_size, 1)), 0.0f);
  }
  const glm::vec2 vs(t->size);
  fb.viewport = glm::vec4(vs, 1.0f / vs.x, 1.0f / vs.y);
  fb.fog_height = glm::vec4(env.fog_height, std::max(env.fog_height_density, 0.0f),
                            std::max(env.fog_sun_scatter, 0.0f),
                            sky_on ? std::clamp(env.fog_aerial_perspective, 0.0f, 1.0f) : 0.0f);
  const bool vol = env.volumetric_fog_enabled && settings.volumetric_fog;
  fb.vol_fog =
      glm::vec4(to_linear(env.volumetric_fog_albedo), std::max(env.volumetric_fog_density, 0.0f));
  fb.vol_params = glm::vec4(std::max(env.volumetric_fog_length, 0.0f), vol ? 1.0f : 0.0f,
                            sky_on ? std::clamp(env.ambient_sky_contribution, 0.0f, 1.0f) : 0.0f,
                            sky_on && env.reflections_from_sky ? 1.0f : 0.0f);
  if (sky_fence_pending && glClientWaitSync(sky_fence, 0, 0) != GL_TIMEOUT_EXPIRED) {
    // The map turned front a few frames ago and the GPU is done with it: no wait.
    sky_fence_pending = false;
    read_sky_cubes();
  }
  std::copy(sky_cube.begin(), sky_cube.end(), fb.sky_cube);
  // The same tests the shaders made on the block, now made once for the frame's programs.
  if (fb.vol_params.z > 0.0f) ff |= glsl::SKY_AMBIENT;
  if (fb.vol_params.w > 0.5f) ff |= glsl::SKY_REFLECTIONS;
  if (env.fog_enabled) {
    ff |= glsl::FOG;
    if (suns > 0 && fb.fog_height.z > 0.0f) ff |= glsl::FOG_SUN;
    if (fb.fog_height.w > 0.0f) ff |= glsl::FOG_SKY;
    if (fb.fog_height.y > 0.0f) ff |= glsl::FOG_HEIGHT;
  }
  if (vol) ff |= glsl::HAZE;
  if (late_depth && t->samples > 1) ff |= glsl::LATE_DEPTH_TEST;
  if (t->samples > 1 && (ff & (glsl::FOG | glsl::HAZE))) ff |= glsl::FOG_VERTEX;
  if (t->samples > 1 && (ff & glsl::SKY_REFLECTIONS)) ff |= glsl::SKY_VERTEX;
  use_frame_features(ff);
  glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof fb, &fb);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, frame_ubo);
}

namespace {

// FNV-1a over raw bytes.
void mix_bytes(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}

template <class T>
void mix(uint64_t& h, const T& v) {
  mix_bytes(h, &v, sizeof v);
}

// What a still caster's depth depends on: its geometry, placement, material and parameters.
void mix_caster(uint64_t& h, const DrawItem& item) {
  mix(h, item.mesh);
  mix(h, item.mesh ? item.mesh->version() : 0);
  mix(h, item.surface);
  mix(h, item.material);
  mix(h, item.transform);
  mix(h, item.transparency);
  mix(h, item.multimesh);
  if (item.multimesh) {
    mix(h, item.multimesh->version());
    mix(h, item.multimesh->visible_count());
  }
  if (item.material && item.material->kind() == Material::Kind::SHADER) {
    const auto& shm = static_cast<const ShaderMaterial&>(*item.material);
    mix(h, shm.shader.get());
    for (const auto& [name, value] : shm.parameters()) {
      mix_bytes(h, name.data(), name.size());
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::shared_ptr<Texture>>) {
              mix(h, v.get());
              mix(h, v ? v->version() : 0);
            } else {
              mix(h, v);
            }
          },
          value);
    }
  }
}

}  // namespace

// Casters whose depth can change while nothing in the frame says so: posed bodies, per-instance
// parameters, billboards (they turn with the camera) and shaders that follow time or globals.
bool Renderer::Impl::caster_moves(const DrawItem& item) {
  if (item.skin || item.instance_params || !item.material) return true;
  if (item.material->kind() == Material::Kind::STANDARD) {
    return static_cast<const StandardMaterial&>(*item.material).billboard !=
           BillboardMode::DISABLED;
  }
  const std::shared_ptr<Shader>& held = static_cast<const ShaderMaterial&>(*item.material).shader;
  const Shader* shader = held.get();
  if (!shader) return false;
  auto [it, fresh] = shader_moves.try_emplace(shader);
  if (!fresh && it->second.shader.lock() != held) fresh = true;
  if (fresh) {
    if (shader_moves.size() >= shader_moves_sweep) {
      std::erase_if(shader_moves,
                    [&](const auto& e) { return e.first != shader && e.second.shader.expired(); });
      shader_moves_sweep = std::max<size_t>(64, shader_moves.size() * 2);
      it = shader_moves.find(shader);
    }
    it->second.shader = held;
    auto uses = [&](std::string_view name) {
      return shader->common_code.find(name) != std::string::npos ||
             shader->vertex_code.find(name) != std::string::npos ||
             shader->fragment_code.find(name) != std::string::npos;
    };
    bool moves = uses("TIME");
    for (const auto& [name, value] : globals::all()) moves = moves || uses(name);
    it->second.moves = moves;
  }
  return it->second.moves;
}

// Each cascade's casters in its tile of the atlas, depth only. Still casters come from their
// own atlas while the cascade and they are as they were drawn.
void Renderer::Impl::shadow_pass(const Frame& frame) {
  if (!shadows_on) return;
  const SunShadow& sh = frame.shadow;
  ensure_shadow_atlas(sh.atlas_size);
  // Never sample the atlas while drawing into it.
  glActiveTexture(GL_TEXTURE0 + glsl::SHADOW_UNIT);
  glBindTexture(GL_TEXTURE_2D, dummy_depth_tex);
  glDepthMask(GL_TRUE);
  glClearDepth(1.0);
  glEnable(GL_SCISSOR_TEST);
  // Casters between the light and the cascade box flatten onto its near plane.
  glEnable(GL_DEPTH_CLAMP);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.0f, 1.0f);
  state.reset();
  pass = PassState{};
  pass.depth = true;
  const uint64_t draws = stats->draw_calls, tris = stats->triangles;
  for (size_t ci = 0; ci < sh.cascades.size() && ci < cascade_memo.size(); ++ci) {
    const ShadowCascade& c = sh.cascades[ci];
    still_casters.clear();
    moving_casters.clear();
    uint64_t digest = 14695981039346656037ull;
    for (const DrawItem& item : c.casters) {
      if (caster_moves(item)) {
        moving_casters.push_back(item);
      } else {
        still_casters.push_back(item);
        mix_caster(digest, item);
      }
    }
    CascadeMemo& memo = cascade_memo[ci];
    const glm::ivec4& r = c.tile;
    glViewport(r.x, r.y, r.z, r.w);
    glScissor(r.x, r.y, r.z, r.w);
    pass.cascade = ++cascade_counter;
    pass.cascade_vp = c.view_projection;
    if (!memo.valid || memo.digest != digest || memo.tile != r ||
        memo.view_projection != c.view_projection) {
      glBindFramebuffer(GL_FRAMEBUFFER, still_fbo);
      glClear(GL_DEPTH_BUFFER_BIT);
      draw_items(still_casters, true);
      memo = CascadeMemo{c.view_projection, r, digest, true, false};
    }
    if (memo.atlas_still && moving_casters.empty()) continue;  // the tile is as it should be
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still_fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_fbo);
    glBlitFramebuffer(r.x, r.y, r.x + r.z, r.y + r.w, r.x, r.y, r.x + r.z, r.y + r.w,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    draw_items(moving_casters, true);
    memo.atlas_still = moving_casters.empty();
  }
  stats->shadow_draw_calls += stats->draw_calls - draws;
  stats->shadow_triangles += stats->triangles - tris;
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_CLAMP);
  glDisable(GL_POLYGON_OFFSET_FILL);
  state.reset();
  pass = PassState{};
}

// The sky drawn into a small panorama with mipmaps: the whole back map every SKY_BANDS frames,
// the whole front map when the sky's settings changed. (A software rasterizer pays a pass's
// fixed cost for the smallest band: the map drawn whole once costs about what one band did.)
void Renderer::Impl::sky_map_pass(const Frame& frame) {
  if (!sky_on) return;
  constexpr int H = SKY_MAP_WIDTH / 2;
  if (!sky_fbo[0]) {
    for (size_t i = 0; i < 2; ++i) {
      make_texture(sky_tex[i], {SKY_MAP_WIDTH, H}, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
      glGenerateMipmap(GL_TEXTURE_2D);
      sky_fbo[i] = color_fbo(sky_tex[i]);
    }
    make_texture(sky_scratch_tex, {SKY_MAP_WIDTH, H}, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    sky_scratch_fbo = color_fbo(sky_scratch_tex);
    halve.id = link_program(glsl::FULLSCREEN_VS, glsl::HALVE_FS, "halve");
    halve.failed = halve.id == 0;
  }
  SkyKey key = sky_key(frame.environment);
  const bool whole = !sky_map_ready || !(key == sky_drawn);
  if (whole) {
    sky_band = 0;
  } else {
    sky_band = (sky_band + 1) % SKY_BANDS;
    if (sky_band != 0) return;
  }
  const int target = whole ? sky_front : 1 - sky_front;
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D, black_tex);
  glBindFramebuffer(GL_FRAMEBUFFER,
                    halve.failed ? sky_fbo[static_cast<size_t>(target)] : sky_scratch_fbo);
  glViewport(0, 0, SKY_MAP_WIDTH, H);
  draw_sky(frame, true, 0.0f);
  if (halve.failed) {
    glBindTexture(GL_TEXTURE_2D, sky_tex[static_cast<size_t>(target)]);
    glGenerateMipmap(GL_TEXTURE_2D);
  } else {
    sky_levels(static_cast<size_t>(target));
  }
  sky_front = target;
  sky_drawn = std::move(key);
  sky_map_ready = true;
  if (whole) {
    // Read at once: this frame's ambient light and fog need it.
    read_sky_cubes();
    glBindBuffer(GL_UNIFORM_BUFFER, frame_ubo);
    glBufferSubData(GL_UNIFORM_BUFFER, offsetof(FrameBlock, sky_cube), sizeof sky_cube,
                    sky_cube.data());
  } else if (sky_band == 0) {
    sky_fence_wanted = true;
  }
}

void Renderer::Impl::sky_levels(size_t map) {
  const GLuint tex = sky_tex[map];
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D, sky_scratch_tex);
  glUseProgram(halve.id);
  glUniform1i(halve.location("image"), glsl::SKY_UNIT);
  const GLint span_at = halve.location("span");
  glBindVertexArray(empty_vao);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  auto& fbos = sky_level_fbo[map];
  const glm::ivec2 full(SKY_MAP_WIDTH, SKY_MAP_WIDTH / 2);
  glm::ivec2 size = full;
  for (GLint level = 0;; ++level) {
    if (fbos.size() <= static_cast<size_t>(level)) fbos.push_back(color_fbo(tex, level));
    glBindFramebuffer(GL_FRAMEBUFFER, fbos[static_cast<size_t>(level)]);
    glViewport(0, 0, size.x, size.y);
    const glm::ivec2 span = level == 0 ? glm::ivec2(0) : full / size / 2;
    glUniform2i(span_at, span.x, span.y);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    if (size == glm::ivec2(1)) break;
    size = glm::max(size / 2, glm::ivec2(1));
  }
  glBindVertexArray(0);
  glUseProgram(0);
  pass.program = nullptr;
  pass.material = nullptr;
  state.reset();
}

void Renderer::Impl::read_sky_cubes() {
  constexpr int W = SKY_MAP_WIDTH >> SKY_CUBE_LEVEL, H = (SKY_MAP_WIDTH / 2) >> SKY_CUBE_LEVEL;
  sky_readback.resize(static_cast<size_t>(W * H * 4));
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D, sky_tex[static_cast<size_t>(sky_front)]);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, SKY_CUBE_LEVEL, GL_RGBA, GL_FLOAT, sky_readback.data());
  glBindTexture(GL_TEXTURE_2D, black_tex);
  glActiveTexture(GL_TEXTURE0);
  // Row 0 of the texture is the panorama's top (direction +y), as sky_cubes takes it.
  sky_cube = sky_cubes(sky_readback, W, H);
}

void Renderer::Impl::bind_frame_textures() {
  glActiveTexture(GL_TEXTURE0 + glsl::SHADOW_UNIT);
  glBindTexture(GL_TEXTURE_2D, shadows_on ? shadow_tex : dummy_depth_tex);
  glActiveTexture(GL_TEXTURE0 + glsl::SKY_UNIT);
  glBindTexture(GL_TEXTURE_2D,
                sky_on && sky_map_ready ? sky_tex[static_cast<size_t>(sky_front)] : black_tex);
  glActiveTexture(GL_TEXTURE0 + glsl::SCREEN_UNIT);
  glBindTexture(GL_TEXTURE_2D, black_tex);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::draw_sky(const Frame& frame, bool equirect, float fog_amount, bool behind) {
  const Environment& env = frame.environment;
  ShaderMaterial* mat =
      env.sky_material && env.sky_material->shader ? env.sky_material.get() : gradient_sky.get();
  if (mat == gradient_sky.get()) {
    const float e = env.background_energy;
    mat->set_shader_parameter("sky_top", to_linear(env.sky_top_color) * e);
    mat->set_shader_parameter("sky_horizon", to_linear(env.sky_horizon_color) * e);
    mat->set_shader_parameter("ground_horizon", to_linear(env.ground_horizon_color) * e);
    mat->set_shader_parameter("ground_bottom", to_linear(env.ground_bottom_color) * e);
    mat->set_shader_parameter("curve", env.sky_curve);
  }
  const glm::mat3 basis(glm::inverse(frame.camera.view));
  const glm::mat4& proj = frame.camera.projection;
  const glm::vec2 tangents(1.0f / proj[0][0], 1.0f / proj[1][1]);
  // The view's ray before normalizing rises by `rise` per pixel across the screen (it is
  // linear in screen position), so the horizon is a straight line. A multisampled target
  // shades every pixel the sky covers, hidden or not; below the horizon a sky may need much
  // less work, so that part is drawn on its own, clipped to 2 pixels under the line (the part
  // above reaches 3 pixels under it: no pixel is left out).
  const glm::vec2 rise(basis[0].y * tangents.x * 2.0f / static_cast<float>(t->size.x),
                       basis[1].y * tangents.y * 2.0f / static_cast<float>(t->size.y));
  const float per_pixel = glm::length(rise);
  const bool split =
      behind && t->samples > 1 && !equirect && !frame.camera.orthographic && per_pixel > 1e-6f;
  if (behind) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  state.reset();
  pass.program = nullptr;
  glBindVertexArray(empty_vao);
  if (split) glEnable(GL_CLIP_DISTANCE0);
  // The material's values and the fog as constants, once they have stayed the same a while.
  const glm::vec4 fog(to_linear(env.fog_color), fog_amount);
  glsl::Constants constants{{"zerav_sky_fog", glsl::constant_literal(fog)}};
  std::string key;
  for (const UniformInfo& u : mat->shader->uniforms) {
    const std::optional<UniformValue> v = mat->get_shader_parameter(u.name);
    if (u.type == UniformType::SAMPLER2D || !v || v->index() != static_cast<size_t>(u.type))
      continue;
    constants.emplace_back(u.name, glsl::constant_literal(*v));
  }
  for (const auto& [name, literal] : constants) key += name + "=" + literal + ";";
  const int set = sky_sets.use(key);
  auto draw = [&](bool below, glm::vec2 clip) {
    Program* prog = sky_program(*mat->shader, equirect, below, &constants, set);
    if (!prog) prog = sky_program(*mat->shader, equirect, below);
    if (!prog) prog = sky_program(*gradient_sky->shader, equirect, below);
    if (!prog) return false;
    glUseProgram(prog->id);
    if (prog->globals_frame != frame_number) {
      prog->globals_frame = frame_number;
      for (const auto& [name, value] : globals::all()) set_uniform(prog->location(name), value);
    }
    bind_material(*prog, *mat);
    glUniformMatrix3fv(prog->location("zerav_sky_basis"), 1, GL_FALSE, glm::value_ptr(basis));
    glUniform4f(prog->location("zerav_sky_frustum"), tangents.x, tangents.y,
                frame.camera.orthographic ? 1.0f : 0.0f, behind ? 1.0f : 0.0f);
    glUniform2f(prog->location("zerav_sky_clip"), clip.x, clip.y);
    glUniform4fv(prog->location("zerav_sky_fog"), 1, glm::value_ptr(fog));
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
  };
  bool drawn = false;
  if (split) {
    // Clip distance in pixels above the horizon, shifted by the margins.
    drawn = draw(false, {1.0f / per_pixel, 3.0f});
    if (drawn) draw(true, {-1.0f / per_pixel, -2.0f});
    glDisable(GL_CLIP_DISTANCE0);
  } else {
    drawn = draw(false, {0.0f, 1.0f});
  }
  if (drawn) ++stats->draw_calls;
  glDepthMask(GL_TRUE);
  if (behind) {
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    state.reset();
  }
}

// Clears to the background colour; the sky comes after the opaque pass.
void Renderer::Impl::background_pass(const Frame& frame) {
  const Environment& env = frame.environment;
  glBindFramebuffer(GL_FRAMEBUFFER, t->scene_fbo);
  glViewport(0, 0, t->size.x, t->size.y);
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  const glm::vec3 bg = to_linear(env.background_color) * env.background_energy;
  glClearColor(bg.r, bg.g, bg.b, keep_alpha ? frame.clear_alpha : 1.0f);
  glClearDepth(1.0);
  // The sky is drawn wherever no surface is, so every pixel is written: clearing the colour
  // would be one more full write of the (multisampled, half float) image.
  const bool sky_covers = sky_on && !keep_alpha;
  // Stencil is cleared with depth although nothing reads it: a depth-only clear of the combined
  // image would keep each texel's stencil byte, a read and a write instead of a plain fill.
  glStencilMask(0xFF);
  glClearStencil(0);
  glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | (sky_covers ? 0u : GL_COLOR_BUFFER_BIT));
}

// The sky where no opaque surface was drawn: the pixels the world covers are never shaded.
void Renderer::Impl::sky_pass(const Frame& frame) {
  if (!sky_on) return;
  const Environment& env = frame.environment;
  // Fog at the far plane, weighted by how much the sky takes it.
  const float far_fog =
      env.fog_enabled ? (1.0f - std::exp(-env.fog_density * frame.camera.far)) * env.fog_sky_affect
                      : 0.0f;
  draw_sky(frame, false, far_fog, true);
}

namespace {

// A palette the vertex stage can take, or none.
size_t bones_of(const DrawItem& item) {
  if (!item.skin) return 0;
  const size_t n = item.skin->matrices.size();
  return n <= SkinPalette::MAX_BONES ? n : 0;
}

// Items drawn as instances of one call: same surface, material and winding, nothing of their
// own (overlays, parameters, an opacity of their own); skinned items also need palettes of one
// size, which the call reads one after another. Blended items next to each other in the drawing
// order may be instances too: a call's instances draw and blend one after another.
bool batchable(const DrawItem& a, const DrawItem& b) {
  if ((a.skin != nullptr) != (b.skin != nullptr)) return false;
  if (a.skin && (bones_of(a) == 0 || bones_of(a) != bones_of(b))) return false;
  if (a.transparent != b.transparent || (a.transparent && a.transparency != b.transparency))
    return false;
  return !a.multimesh && !b.multimesh && !a.ranges && !b.ranges && !a.overlay && !b.overlay &&
         !a.instance_params && !b.instance_params && a.mesh == b.mesh && a.surface == b.surface &&
         a.material == b.material && a.priority == b.priority &&
         (glm::determinant(glm::mat3(a.transform)) < 0.0f) ==
             (glm::determinant(glm::mat3(b.transform)) < 0.0f);
}

constexpr size_t MAX_BATCH = 4096;
// Metres a draw's box is grown by before its cascades are told (leaves and grass sway).
constexpr float SHADOW_BOX_MARGIN = 0.5f;

}  // namespace

void Renderer::Impl::draw_items(const std::vector<DrawItem>& items, bool batch, size_t piece) {
  if (!batch) {
    for (const auto& item : items) draw_item(item, nullptr, 0);
    return;
  }
  size_t draws = 0, handed = 0;
  for (size_t i = 0; i < items.size();) {
    if (piece > 0 && draws - handed >= piece && draws % PIECE_CHECK == 0 && !rasterizer_busy()) {
      hand_over_piece();
      handed = draws;
    }
    ++draws;
    size_t j = i + 1;
    // Skinned instances share the one bone block.
    const size_t palette = bones_of(items[i]);
    const size_t most =
        palette > 0 ? std::max<size_t>(1, SkinPalette::MAX_BONES / palette) : MAX_BATCH;
    while (j < items.size() && j - i < most && batchable(items[i], items[j])) ++j;
    draw_item(items[i], &items[i], j - i);
    i = j;
  }
}

// Whether work handed to the GL (this thread's pieces, the frames being finished) is still
// being drawn.
bool Renderer::Impl::rasterizer_busy() {
  const auto pending = [](GLsync s) {
    return s && glClientWaitSync(s, 0, 0) == GL_TIMEOUT_EXPIRED;
  };
  if (pending(piece_fence)) return true;
  if (finisher && finisher->drawing()) return true;
  return pending(last_done);
}

void Renderer::Impl::hand_over_piece() {
  if (piece_fence) glDeleteSync(piece_fence);
  piece_fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
}

void Renderer::Impl::opaque_pass(const Frame& frame) {
  // A software rasterizer bins a whole pass before its threads start on it, and each piece
  // handed over costs a pass over every tile (and every sample) of the target, and a wait at its
  // end for the slowest tile. So the pass is handed over in pieces only when the rasterizer has
  // run out of work (the earlier frames, the passes being finished): it shades the first draws
  // while the rest are still being submitted instead of standing idle.
  draw_items(frame.opaque, true, t->samples <= 1 ? OPAQUE_PIECE : OPAQUE_PIECE_MS);
}

// What lies behind the transparent surfaces, for those that sample it.
void Renderer::Impl::screen_copy_pass(const Frame& frame) {
  if (!frame.needs_screen_texture) return;
  t->ensure_screen();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->screen_fbo);
  glBlitFramebuffer(0, 0, t->size.x, t->size.y, 0, 0, t->size.x, t->size.y, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, t->scene_fbo);
  glActiveTexture(GL_TEXTURE0 + glsl::SCREEN_UNIT);
  glBindTexture(GL_TEXTURE_2D, t->screen_tex);
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::transparent_pass(const Frame& frame) {
  draw_items(frame.transparent, true);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  state.reset();
}

// The program an item draws with, for its material and how it is instanced.
Program* Renderer::Impl::item_program(const Material& mat, bool instanced, uint32_t skin_features,
                                      uint32_t point_lights, uint32_t shadow) {
  uint32_t features = (instanced ? uint32_t{glsl::INSTANCED} : 0u) | skin_features;
  if (pass.depth) features |= glsl::DEPTH_PASS;
  // Unlit and depth programs take no light. Billboards turn away from the box they were
  // placed by, so they keep every cascade.
  constexpr uint32_t billboards =
      glsl::BILLBOARD_ENABLED | glsl::BILLBOARD_FIXED_Y | glsl::BILLBOARD_PARTICLES;
  const auto lit = [&](uint32_t f) {
    if (f & (glsl::DEPTH_PASS | glsl::UNSHADED)) return f;
    return f | glsl::point_light_features(point_lights) | ((f & billboards) ? 0u : shadow);
  };
  if (mat.kind() == Material::Kind::STANDARD) {
    features |= standard_features(static_cast<const StandardMaterial&>(mat));
    return standard_program(lit(features));
  }
  const auto& shm = static_cast<const ShaderMaterial&>(mat);
  if (!shm.shader) return nullptr;
  const RenderState rs = mat.render_state();
  features |= glsl::SHADER_MATERIAL;
  if (rs.unshaded) features |= glsl::UNSHADED;
  if (rs.blend == BlendMode::ADD) features |= glsl::ADDITIVE;
  return shader_program(*shm.shader, lit(features));
}

// The vertex array of an item and how many instances it draws; 0 when nothing to draw.
GLuint Renderer::Impl::item_geometry(const DrawItem& item, GpuMesh::Part& part,
                                     const DrawItem* batch, size_t batch_count, size_t& instances) {
  instances = 1;
  if (batch && batch_count > 1) {
    instances = batch_count;
    stream_data.resize(batch_count * INSTANCE_FLOATS);
    for (size_t i = 0; i < batch_count; ++i) {
      float* d = &stream_data[i * INSTANCE_FLOATS];
      std::memcpy(d, glm::value_ptr(batch[i].transform), 16 * sizeof(float));
      d[16] = d[17] = d[18] = d[19] = 1.0f;
      d[20] = d[21] = d[22] = d[23] = 0.0f;
    }
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    const auto bytes = static_cast<GLsizeiptr>(stream_data.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan the last batch
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, stream_data.data());
    return batch_vao(part);
  }
  if (item.multimesh && item.instances) {
    // Some of the instances: streamed like a batch, each with its own colour and data.
    const MultiMesh& mm = *item.multimesh;
    instances = item.instances->size();
    if (instances == 0) return 0;
    stream_data.resize(instances * INSTANCE_FLOATS);
    const bool identity = item.transform == glm::mat4(1.0f);
    for (size_t i = 0; i < instances; ++i) {
      const size_t k = (*item.instances)[i];
      float* d = &stream_data[i * INSTANCE_FLOATS];
      write_placed(d, item.transform, identity, mm.transforms()[k]);
      const glm::vec4 c = mm.use_colors ? mm.colors()[k] : glm::vec4(1.0f);
      std::memcpy(d + 16, glm::value_ptr(c), 4 * sizeof(float));
      const glm::vec4 u = mm.use_custom_data ? mm.custom_data()[k] : glm::vec4(0.0f);
      std::memcpy(d + 20, glm::value_ptr(u), 4 * sizeof(float));
    }
    glBindBuffer(GL_ARRAY_BUFFER, stream_buffer);
    const auto bytes = static_cast<GLsizeiptr>(stream_data.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, stream_data.data());
    return batch_vao(part);
  }
  if (item.multimesh) {
    instances = item.multimesh->visible_count();
    if (instances == 0) return 0;
    return multimesh_vao(*item.multimesh, item.surface, item.transform);
  }
  return part.vao;
}

void Renderer::Impl::bind_material(Program& prog, const Material& mat) {
  if (mat.kind() == Material::Kind::STANDARD) {
    if (pass.depth) return;  // depth alone needs none of it
    const auto& sm = static_cast<const StandardMaterial&>(mat);
    const glm::vec4 albedo(to_linear(glm::vec3(sm.albedo_color)), sm.albedo_color.a);
    glUniform4fv(prog.albedo_color, 1, glm::value_ptr(albedo));
    glUniform1f(prog.roughness, sm.roughness);
    glUniform1f(prog.metallic, sm.metallic);
    glUniform1f(prog.metallic_specular, sm.metallic_specular);
    const glm::vec3 em =
        sm.emission_enabled ? to_linear(sm.emission) * sm.emission_energy : glm::vec3(0.0f);
    glUniform3fv(prog.emission, 1, glm::value_ptr(em));
    glUniform1f(prog.rim, sm.rim);
    glUniform1f(prog.rim_tint, sm.rim_tint);
    glUniform2f(prog.fade_range, sm.distance_fade_min, sm.distance_fade_max);
    glUniform1f(prog.normal_scale, sm.normal_scale);
    glUniform3fv(prog.uv1_scale, 1, glm::value_ptr(sm.uv1_scale));
    glUniform3fv(prog.uv1_offset, 1, glm::value_ptr(sm.uv1_offset));
    glUniform1f(prog.triplanar_sharpness, sm.uv1_triplanar_sharpness);
    if (prog.normal_texture >= 0) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, texture(sm.normal_texture.get(), settings.anisotropy));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture(sm.albedo_texture.get(), settings.anisotropy));
    return;
  }
  const auto& shm = static_cast<const ShaderMaterial&>(mat);
  for (const auto& u : shm.shader->uniforms) {
    if (u.type == UniformType::SAMPLER2D) continue;
    auto v = shm.get_shader_parameter(u.name);
    if (v) set_uniform(prog.location(u.name), *v);
  }
  for (const auto& [name, unit] : prog.sampler_units) {
    auto v = shm.get_shader_parameter(name);
    const Texture* tex = nullptr;
    if (v) {
      if (auto* tp = std::get_if<std::shared_ptr<Texture>>(&*v)) tex = tp->get();
    }
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture(tex, settings.anisotropy));
  }
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::bind_instance_params(Program& prog, const ParamMap& params) {
  for (const auto& [name, value] : params) {
    if (auto* tp = std::get_if<std::shared_ptr<Texture>>(&value)) {
      for (const auto& [sname, unit] : prog.sampler_units) {
        if (sname != name) continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture(tp->get(), settings.anisotropy));
      }
      continue;
    }
    set_uniform(prog.location(name), value);
  }
  glActiveTexture(GL_TEXTURE0);
}

void Renderer::Impl::use_program(Program& prog) {
  if (&prog != pass.program) {
    glUseProgram(prog.id);
    pass.program = &prog;
    pass.material = nullptr;
  }
  if (prog.globals_frame != frame_number) {
    prog.globals_frame = frame_number;
    for (const auto& [name, value] : globals::all()) set_uniform(prog.location(name), value);
  }
  if (pass.depth && prog.shadow_cascade_id != pass.cascade) {
    prog.shadow_cascade_id = pass.cascade;
    glUniformMatrix4fv(prog.shadow_vp, 1, GL_FALSE, glm::value_ptr(pass.cascade_vp));
  }
}

// `batch` items (all alike, see batchable) are drawn as instances of the first.
void Renderer::Impl::draw_item(const DrawItem& item, const DrawItem* batch, size_t batch_count) {
  if (!item.mesh || !item.material) return;
  if (item.surface >= item.mesh->surfaces.size()) return;
  const Material& mat = *item.material;
  const bool batched = batch && batch_count > 1;
  // Geometry first: a surface that cannot be drawn costs no state changes.
  GpuMesh::Part* part = mesh_part(*item.mesh, item.surface);
  if (!part) return;
  // A batch of skinned items reads its palettes one after another; without a usable palette
  // the surface draws at rest.
  const bool skinned = item.skin && part->skinned && !item.multimesh &&
                       !item.skin->matrices.empty() &&
                       item.skin->matrices.size() <= SkinPalette::MAX_BONES;
  const uint32_t skin_features = skinned
                                     ? (glsl::SKINNED | (part->skin8 ? uint32_t{glsl::SKIN8} : 0u) |
                                        (part->skin_rigid ? uint32_t{glsl::SKIN_RIGID} : 0u))
                                     : 0u;
  // The point lights that reach the draw (a batch: any of its items).
  uint32_t light_mask = item.light_mask;
  for (size_t i = 1; batched && i < batch_count; ++i) light_mask |= batch[i].light_mask;
  light_mask &= (1u << point_light_count) - 1u;
  const uint32_t lights =
      std::min<uint32_t>(static_cast<uint32_t>(std::popcount(light_mask)), Frame::MAX_ITEM_LIGHTS);
  Program* prog = item_program(
      mat, item.multimesh || batched, skin_features, lights,
      pass.depth ? 0u : shadow_features(batched ? batch : &item, batched ? batch_count : 1));
  if (!prog) return;
  size_t instances = 1;
  const GLuint vao = item_geometry(item, *part, batch, batch_count, instances);
  if (!vao) return;
  use_program(*prog);
  if (skinned && batched) {
    batch_palettes.clear();
    for (size_t i = 0; i < batch_count; ++i) batch_palettes.push_back(batch[i].skin);
    bones.use(batch_palettes.data(), batch_palettes.size());
    glUniform1i(prog->location("zerav_bone_stride"),
                static_cast<GLint>(item.skin->matrices.size()));
  } else if (skinned) {
    bones.use(*item.skin);
    glUniform1i(prog->location("zerav_bone_stride"), 0);
  }
  if (pass.material != &mat || pass.params_dirty) {
    pass.material = &mat;
    pass.params_dirty = false;
    bind_material(*prog, mat);
  }
  if (item.instance_params && !item.instance_params->empty()) {
    bind_instance_params(*prog, *item.instance_params);
    pass.params_dirty = true;  // the next draw puts the material's values back
  }
  if (prog->lights >= 0)
    bind_lights(*prog, light_mask, glsl::point_slots(glsl::point_light_features(lights)));
  // Instanced programs read the whole transform per instance.
  if (!item.multimesh && !batched) {
    glUniformMatrix4fv(prog->model, 1, GL_FALSE, glm::value_ptr(item.transform));
  }
  glUniform4f(prog->instance_color, 1, 1, 1, 1);
  glUniform1f(prog->alpha_scale, std::clamp(1.0f - item.transparency, 0.0f, 1.0f));

  const RenderState rs = mat.render_state();
  if (pass.depth) {
    state.apply(BlendMode::OPAQUE, rs.cull, true, true, false);
  } else {
    BlendMode blend = rs.blend;
    if (item.transparent && blend == BlendMode::OPAQUE) blend = BlendMode::ALPHA;
    const bool depth_write = blend == BlendMode::OPAQUE && rs.depth_write;
    state.apply(blend, rs.cull, rs.depth_test, depth_write, item.overlay);
  }
  state.front_face(glm::determinant(glm::mat3(item.transform)) < 0.0f);
  submit(*part, vao, item.multimesh || batched, instances, item.ranges.get());
}

// Where a draw (`count` alike items) lies among the sun's cascades (glsl::SHADOW_BEYOND,
// glsl::SHADOW_ONE_CASCADE), from the view depths of its boxes; 0 when it may reach several. A
// pixel's shadow is left alone only where the programs would give the same: past the shadow
// distance the shadow has faded out, and past a split (or short of its blend band) the pick
// always falls on the same cascade. The boxes are grown a little for what vertex stages sway.
uint32_t Renderer::Impl::shadow_features(const DrawItem* items, size_t count) const {
  if (shadow_cascades == 0) return 0;
  float near = std::numeric_limits<float>::max(), far = std::numeric_limits<float>::lowest();
  for (size_t i = 0; i < count; ++i) {
    const DrawItem& it = items[i];
    if (it.skin || !it.mesh) return 0;  // posed away from its rest box
    const Aabb local = it.multimesh ? it.multimesh->aabb() : it.mesh->aabb();
    if (local.empty()) return 0;
    // The box in view space: its depths run from -max.z to -min.z.
    const Aabb seen =
        local.transformed(it.transform).grown(SHADOW_BOX_MARGIN).transformed(shadow_view);
    near = std::min(near, -seen.max.z);
    far = std::max(far, -seen.min.z);
  }
  if (near >= shadow_reach) return glsl::SHADOW_BEYOND;
  for (size_t k = 0; k < shadow_cascades; ++k) {
    const float begin = k == 0 ? 0.0f : shadow_ends[k - 1];
    // Past the split before it, every pixel takes this cascade; short of its own split's blend
    // band, none takes the next.
    const bool after = k == 0 || near > begin;
    const float end = shadow_ends[k] - (shadow_blend ? (shadow_ends[k] - begin) * 0.15f : 0.0f);
    const bool before = k + 1 == shadow_cascades || far < end;
    if (after && before) {
      return glsl::SHADOW_ONE_CASCADE | (static_cast<uint32_t>(k) << glsl::SHADOW_CASCADE_SHIFT);
    }
  }
  return 0;
}

// The draw's point lights into the program's `slots`: the frame's lights of `mask`, the first
// of them; slots left over get no reach.
void Renderer::Impl::bind_lights(Program& prog, uint32_t mask, uint32_t slots) {
  std::array<glm::vec4, 2 * Frame::MAX_ITEM_LIGHTS> data{};
  uint32_t n = 0;
  mask &= (1u << point_light_count) - 1u;
  for (size_t i = 0; mask != 0 && n < slots; ++i, mask >>= 1) {
    if (!(mask & 1u)) continue;
    data[2 * n] = point_light_data[2 * i];
    data[2 * n + 1] = point_light_data[2 * i + 1];
    ++n;
  }
  glUniform4fv(prog.lights, static_cast<GLsizei>(2 * slots), glm::value_ptr(data[0]));
}

void Renderer::Impl::submit(const GpuMesh::Part& part, GLuint vao, bool instanced, size_t instances,
                            const std::vector<glm::uvec2>* ranges) {
  glBindVertexArray(vao);
  if (ranges && part.indexed && part.mode == GL_TRIANGLES) {
    // Some runs of the index list: one call for all of them when there is one instance (a
    // plain draw reads the first instance's attributes).
    range_counts.clear();
    range_offsets.clear();
    size_t indices = 0;
    for (const glm::uvec2& r : *ranges) {
      if (r.y == 0 || r.x + r.y > static_cast<uint32_t>(part.count)) continue;
      range_counts.push_back(static_cast<GLsizei>(r.y));
      range_offsets.push_back(reinterpret_cast<const void*>(size_t{r.x} * sizeof(uint32_t)));
      indices += r.y;
    }
    if (range_counts.empty()) return;
    if (instances == 1) {
      glMultiDrawElements(part.mode, range_counts.data(), GL_UNSIGNED_INT, range_offsets.data(),
                          static_cast<GLsizei>(range_counts.size()));
    } else {
      for (size_t i = 0; i < range_counts.size(); ++i) {
        glDrawElementsInstanced(part.mode, range_counts[i], GL_UNSIGNED_INT, range_offsets[i],
                                static_cast<GLsizei>(instances));
      }
    }
    ++stats->draw_calls;
    stats->triangles += indices / 3 * instances;
    return;
  }
  if (instanced) {
    if (part.indexed) {
      glDrawElementsInstanced(part.mode, part.count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(instances));
    } else {
      glDrawArraysInstanced(part.mode, 0, part.count, static_cast<GLsizei>(instances));
    }
  } else if (part.indexed) {
    glDrawElements(part.mode, part.count, GL_UNSIGNED_INT, nullptr);
  } else {
    glDrawArrays(part.mode, 0, part.count);
  }
  ++stats->draw_calls;
  stats->triangles += part.triangles * instances;
}

// The post passes read the colour's samples themselves; occlusion reads depth, resolved here
// (nearest sample).
void Renderer::Impl::resolve_pass() {
  if (t->samples <= 1 || !ao_on) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, t->scene_fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t->resolve_fbo);
  const glm::ivec2 sz = t->size;
  glBlitFramebuffer(0, 0, sz.x, sz.y, 0, 0, sz.x, sz.y, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
}

void Renderer::Impl::ssao_pass(const Frame& frame) {
  if (ao_on) stats->draw_calls += post.ssao(post_inputs(frame));
}

void Renderer::Impl::glow_pass(const Frame& frame) {
  if (glow_on) stats->draw_calls += post.glow(post_inputs(frame));
}

void Renderer::Impl::tonemap_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  post.tonemap(post_inputs(frame), output_size, output_fbo);
}

void Renderer::Impl::fxaa_pass(const Frame& frame, glm::ivec2 output_size, unsigned output_fbo) {
  post.fxaa(post_inputs(frame), output_size, output_fbo);
}

PostInputs Renderer::Impl::post_inputs(const Frame& frame) const {
  return PostInputs{*t,
                    frame.environment,
                    frame.camera,
                    ao_on,
                    glow_on,
                    glow_levels,
                    settings.fxaa && !keep_alpha,
                    keep_alpha,
                    white_tex,
                    black_tex,
                    empty_vao};
}

// ---- Views ---------------------------------------------------------------------------------

namespace {

// The texture a view or rect target ends in, made or resized on use.
GpuViewTarget& view_target(const Texture& tex, glm::ivec2 size) {
  auto* slot = slot_of<GpuViewTarget>(tex);
  if (!slot) {
    tex.gpu = std::make_unique<GpuViewTarget>();
    slot = static_cast<GpuViewTarget*>(tex.gpu.get());
  }
  if (slot->size != size || !slot->fbo) {
    if (slot->tex) glDeleteTextures(1, &slot->tex);
    if (slot->fbo) glDeleteFramebuffers(1, &slot->fbo);
    slot->tex = slot->fbo = 0;
    slot->size = size;
    make_texture(slot->tex, size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    slot->fbo = color_fbo(slot->tex);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  return *slot;
}

}  // namespace

void Renderer::draw_to_texture(const Frame& frame, const Texture& target, int msaa) {
  Impl& im = *impl_;
  const glm::ivec2 size = glm::max(frame.size, glm::ivec2(1));
  GpuViewTarget& vt = view_target(target, size);
  const FrameStats before = stats_;
  FrameStats view_stats;
  im.settings = settings_;
  im.settings.msaa = msaa;
  im.settings.fxaa = false;
  im.stats = &view_stats;
  im.keep_alpha = true;
  im.t = &vt.targets;
  im.draw_frame(frame, size, size, vt.fbo);
  im.t = &im.main_slots[0];
  stats_ = before;
  stats_.draw_calls += view_stats.draw_calls;
  stats_.triangles += view_stats.triangles;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw_shader_rect(const ShaderMaterial& material, const Texture& target,
                                glm::ivec2 size) {
  Impl& im = *impl_;
  size = glm::max(size, glm::ivec2(1));
  GpuViewTarget& vt = view_target(target, size);
  if (!material.shader) return;
  Program* prog = im.rect_program(*material.shader);
  glBindFramebuffer(GL_FRAMEBUFFER, vt.fbo);
  glViewport(0, 0, size.x, size.y);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  if (prog) {
    ++im.frame_number;
    glUseProgram(prog->id);
    im.pass = Impl::PassState{};
    im.settings = settings_;
    for (const auto& [name, value] : globals::all()) set_uniform(prog->location(name), value);
    im.bind_material(*prog, material);
    glUniform1f(prog->location("zerav_flip"), 1.0f);
    glBindVertexArray(im.empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
  }
  glUseProgram(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  im.state.reset();
}

size_t Renderer::draw_targets(Node& root, double time) {
  std::vector<Node*> nodes;
  auto collect = [&](Node& n) {
    if (dynamic_cast<SubViewport*>(&n) || dynamic_cast<ShaderRectTarget*>(&n)) nodes.push_back(&n);
  };
  collect(root);
  root.for_each_descendant(collect);
  // Parents come before children in the walk: draw from the end so inner views go first.
  size_t drawn = 0;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (auto* view = dynamic_cast<SubViewport*>(*it)) {
      if (!view->take_render()) continue;
      Frame f = view->build_frame(time, settings_);
      draw_to_texture(f, *view->texture(), view->msaa);
      ++drawn;
    } else if (auto* rect = dynamic_cast<ShaderRectTarget*>(*it)) {
      if (!rect->material || !rect->take_render()) continue;
      draw_shader_rect(*rect->material, *rect->texture(), rect->size);
      ++drawn;
    }
  }
  return drawn;
}

Image Renderer::read_texture(const Texture& tex) {
  auto* slot = dynamic_cast<GpuViewTarget*>(tex.gpu.get());
  if (!slot || slot->generation != g_generation || !slot->fbo) return tex.image;
  Image img(slot->size.x, slot->size.y);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, slot->fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // Row 0 of the texture is the image's top row already.
  glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  return img;
}

RenderTarget::~RenderTarget() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (tex_) glDeleteTextures(1, &tex_);
}

void RenderTarget::ensure(glm::ivec2 size) {
  size = glm::max(size, glm::ivec2(1));
  if (size == size_ && fbo_) return;
  if (!fbo_) glGenFramebuffers(1, &fbo_);
  if (!tex_) glGenTextures(1, &tex_);
  size_ = size;
  glBindTexture(GL_TEXTURE_2D, tex_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex_, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::draw_cleared(glm::ivec2 output_size, unsigned output_fbo) {
  stats_ = FrameStats{0, 0, stats_.frames + 1, 0, 0};
  output_size_ = output_size;
  output_fbo_ = output_fbo;
  Impl& im = *impl_;
  GLuint output_tex = 0;
  if (im.finisher && (output_fbo == 0 || (output_tex = im.output_texture(output_fbo)))) {
    // A screen held over the world for minutes lets go of names too (its text, its images):
    // they go as they would with drawn frames.
    im.hold_deletes();
    flush_deletes();
    auto job = std::make_unique<FinishJob>();
    job->clear_only = true;
    job->output_size = output_size;
    job->output_tex = output_tex;
    im.finisher->push(std::move(job));
    im.take_finished();
    return;
  }
  wait_idle();
  flush_deletes();
  glBindFramebuffer(GL_FRAMEBUFFER, output_fbo);
  glViewport(0, 0, output_size.x, output_size.y);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

size_t Renderer::frames_in_flight() const {
  return impl_->finisher ? impl_->finisher->frames_in_flight() : 0;
}

Image Renderer::read_frame() const {
  if (output_size_.x <= 0 || output_size_.y <= 0) return {};
  Image img(output_size_.x, output_size_.y);
  std::vector<uint8_t> rows(img.pixels.size());
  auto read = [&](GLuint fbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  };
  if (Impl& im = *impl_; im.finisher) {
    auto& self = const_cast<Renderer&>(*this);
    if (output_fbo_ == 0) {
      // The window's surface is the finishing thread's: read there, after the frame.
      self.run_finishing([&] { read(0); });
      self.wait_idle();
    } else {
      self.wait_idle();
      if (im.last_done)
        glClientWaitSync(im.last_done, GL_SYNC_FLUSH_COMMANDS_BIT, 10'000'000'000ull);
      read(output_fbo_);
    }
  } else {
    read(output_fbo_);
  }
  const size_t stride = static_cast<size_t>(img.width) * 4;
  for (int y = 0; y < img.height; ++y) {
    std::memcpy(&img.pixels[static_cast<size_t>(y) * stride],
                &rows[static_cast<size_t>(img.height - 1 - y) * stride], stride);
  }
  // Alpha of the output is not meaningful for a window; report opaque pixels.
  for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  return img;
}

}  // namespace zerav::render
