// What one frame draws, gathered without GL: the camera, the lights, the environment and the
// lists of draw items after culling. The GL back end draws a Frame; tests inspect it.
#pragma once

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zerav::render {

// Instances of one mesh drawn in one call: transforms and colours (float, may exceed 1).
class MultiMesh : public Resource {
 public:
  std::shared_ptr<Mesh> mesh;
  bool use_colors = false;
  bool use_custom_data = false;  // INSTANCE_CUSTOM in shaders

  void set_instance_count(size_t n);
  size_t instance_count() const { return transforms_.size(); }
  // Instances drawn: the first `visible` ones; -1 draws them all.
  void set_visible_instance_count(int visible) {
    visible_ = visible;
    aabb_version_ = 0;
  }
  size_t visible_count() const;
  void set_instance_transform(size_t i, const glm::mat4& t);
  void set_instance_color(size_t i, const glm::vec4& c);
  void set_instance_custom_data(size_t i, const glm::vec4& c);
  const glm::mat4& instance_transform(size_t i) const { return transforms_.at(i); }
  glm::vec4 instance_color(size_t i) const { return colors_.at(i); }
  const std::vector<glm::mat4>& transforms() const { return transforms_; }
  const std::vector<glm::vec4>& colors() const { return colors_; }
  const std::vector<glm::vec4>& custom_data() const { return custom_; }
  // Replaces every instance at once (one upload), e.g. a particle system's frame.
  void set_instances(std::vector<glm::mat4> transforms, std::vector<glm::vec4> colors,
                     std::vector<glm::vec4> custom);
  // The box around every visible instance of the mesh, in the multimesh's own space.
  Aabb aabb() const;

 private:
  std::vector<glm::mat4> transforms_;
  std::vector<glm::vec4> colors_;
  std::vector<glm::vec4> custom_;
  int visible_ = -1;
  mutable Aabb aabb_;
  mutable uint64_t aabb_version_ = 0;
  mutable uint64_t aabb_mesh_version_ = 0;
};

using ParamMap = std::map<std::string, UniformValue, std::less<>>;

// The planes of a view-projection, to test boxes against.
struct Frustum {
  std::array<glm::vec4, 6> planes{};  // inside where dot(plane.xyz, p) + plane.w >= 0
  static Frustum from_matrix(const glm::mat4& view_projection);
  bool intersects(const Aabb& box) const;
};

struct CameraData {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  float near = 0.05f, far = 4000.0f;
  uint32_t cull_mask = 0xFFFFF;
  bool orthographic = false;
  glm::mat4 view_projection() const { return projection * view; }
};

struct DirectionalLightData {
  glm::vec3 direction{0, -1, 0};  // the way the light travels
  glm::vec3 color{1.0f};
  float energy = 1.0f;
  float specular = 1.0f;  // share of the specular highlight
};

struct PointLightData {
  glm::vec3 position{0.0f};
  glm::vec3 color{1.0f};
  float energy = 1.0f;  // after the distance fade
  float range = 5.0f;
  float attenuation = 1.0f;
};

enum class BackgroundMode : uint8_t { COLOR, SKY };
enum class Tonemap : uint8_t { LINEAR, ACES };
enum class GlowBlend : uint8_t { ADD, SCREEN };

// A colour gradient with stops at positions 0..1, linear between them.
struct Gradient {
  struct Stop {
    float position;
    glm::vec3 color;
  };
  std::vector<Stop> stops;  // by position
  glm::vec3 sample(float t) const;
  bool empty() const { return stops.empty(); }
};

// The look of the world around the meshes. Colours are sRGB like material colours.
struct Environment {
  BackgroundMode background = BackgroundMode::COLOR;
  glm::vec3 background_color{0.3f, 0.3f, 0.3f};
  float background_energy = 1.0f;
  // The sky: a shader material whose fragment() sets ALBEDO for the direction EYEDIR; without
  // one, the gradient below: zenith to horizon above, horizon to nadir below, curve shaping it.
  std::shared_ptr<ShaderMaterial> sky_material;
  glm::vec3 sky_top_color{0.38f, 0.45f, 0.55f};
  glm::vec3 sky_horizon_color{0.65f, 0.67f, 0.7f};
  glm::vec3 ground_horizon_color{0.65f, 0.67f, 0.7f};
  glm::vec3 ground_bottom_color{0.2f, 0.17f, 0.13f};
  float sky_curve = 0.15f;
  glm::vec3 ambient_color{0.0f};
  float ambient_energy = 1.0f;
  // Share of the ambient light taken from the sky around the normal (with a sky background).
  float ambient_sky_contribution = 0.0f;
  // Glossy surfaces reflect the sky (with a sky background).
  bool reflections_from_sky = true;

  Tonemap tonemap = Tonemap::LINEAR;
  float exposure = 1.0f;
  float white = 1.0f;
  // Colour adjustments after tonemapping, then the grade: each channel x becomes that channel
  // of the gradient at x.
  bool adjustments_enabled = false;
  float brightness = 1.0f;
  float contrast = 1.0f;
  float saturation = 1.0f;
  Gradient color_grade;

  bool fog_enabled = false;
  glm::vec3 fog_color{0.5f, 0.6f, 0.7f};
  float fog_density = 0.01f;  // exponential, per metre
  float fog_sky_affect = 1.0f;
  float fog_aerial_perspective = 0.0f;  // far fog takes the sky's colour behind it
  float fog_sun_scatter = 0.0f;         // fog looking toward the sun glows with its colour
  // Thicker below `fog_height`: extra density per metre below it.
  float fog_height = 0.0f;
  float fog_height_density = 0.0f;

  // A lit haze of its own colour over the first `length` metres (an approximation of
  // volumetric fog, drawn with the meshes; the sky stays clear of it).
  bool volumetric_fog_enabled = false;
  float volumetric_fog_density = 0.01f;
  glm::vec3 volumetric_fog_albedo{1.0f};
  float volumetric_fog_length = 64.0f;

  // Glow: what shines above the HDR threshold (capped in luminance) is blurred into seven ever
  // wider levels, weighted, and blended back.
  bool glow_enabled = false;
  std::array<float, 7> glow_levels{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  float glow_intensity = 0.8f;
  float glow_bloom = 0.0f;  // share of the whole image that glows regardless of the threshold
  float glow_hdr_threshold = 1.0f;
  float glow_hdr_luminance_cap = 12.0f;
  GlowBlend glow_blend = GlowBlend::SCREEN;

  // Screen-space ambient occlusion from the depth buffer.
  bool ssao_enabled = false;
  float ssao_radius = 1.0f;
  float ssao_intensity = 2.0f;
};

// The render-quality settings: what the machine can afford. Effects the environment asks for
// are drawn only where these allow them.
struct RenderSettings {
  int msaa = 0;  // samples: 0 (off), 2, 4 or 8
  bool fxaa = false;
  int anisotropy = 1;         // 1 (off) to 16
  float render_scale = 1.0f;  // 3D drawn at this share of the output size, then scaled up
  // Below a scale of UPSCALE_BELOW the scene is upscaled edge-adaptively and then sharpened
  // (sharpness in stops below the strongest); from there up it is scaled bilinearly.
  static constexpr float UPSCALE_BELOW = 0.999f;
  float sharpness = 0.2f;
  bool shadows = true;
  int shadow_atlas_size = 2048;  // one cascade takes it all; 2 or 4 share it in 1024 tiles
  int max_shadow_cascades = 4;
  bool soft_shadows = true;  // off: one filtered fetch per pixel instead of four
  bool glow = true;
  bool ssao = true;
  bool volumetric_fog = true;
  // Mesh detail: a detail level is used from `lod_distance / lod_bias` metres on, so a higher
  // bias drops detail sooner; 0 keeps the full mesh everywhere.
  float lod_bias = 1.0f;
  bool operator==(const RenderSettings&) const = default;
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  size_t surface = 0;
  const Material* material = nullptr;
  glm::mat4 transform{1.0f};
  const MultiMesh* multimesh = nullptr;  // drawn instanced when set
  // The multimesh's instances drawn, in order; null: its first visible_count().
  std::shared_ptr<const std::vector<uint32_t>> instances;
  // The runs of the surface's index list drawn (first index, count); null: all of it.
  std::shared_ptr<const std::vector<glm::uvec2>> ranges;
  const ParamMap* instance_params = nullptr;
  const SkinPalette* skin = nullptr;  // bone matrices of a skinned surface, else drawn at rest
  float transparency = 0.0f;          // per instance, 0 opaque .. 1 invisible
  float depth = 0.0f;                 // distance from the camera to the box centre
  int priority = 0;
  bool transparent = false;
  bool overlay = false;  // drawn over the instance's own surfaces
  uint64_t owner = 0;    // instance id, for tests and logs
  // The frame's point lights whose reach touches the item (bit i: point_lights[i]); every
  // fragment of the item loops over these alone.
  uint32_t light_mask = ~0u;
};

// The sun's shadow as one frame draws it: cascades split the view by distance.
struct ShadowCascade {
  glm::mat4 view_projection{1.0f};  // world to the cascade's clip space; depth clamped
  float split_far = 0.0f;           // view depth up to which this cascade is used
  float texel = 0.0f;               // world metres per shadow-map texel
  glm::ivec4 tile{0};               // x, y, width, height in the atlas
  std::vector<DrawItem> casters;
};

struct SunShadow {
  std::vector<ShadowCascade> cascades;  // empty: no shadow
  int atlas_size = 2048;
  float max_distance = 100.0f;
  float normal_bias = 1.0f;  // in texels along the normal
  float bias = 0.1f;         // in texels of depth
  float blur = 1.0f;         // filter radius in texels
  bool blend_splits = false;
};

struct Frame {
  CameraData camera;
  glm::ivec2 size{1};        // the viewport's size in pixels
  float clear_alpha = 1.0f;  // sub-views: the background's alpha
  // The first is the sun; the others are fill lights.
  std::vector<DirectionalLightData> directional_lights;
  std::vector<PointLightData> point_lights;
  Environment environment;
  std::vector<DrawItem> opaque;       // sorted to draw
  std::vector<DrawItem> transparent;  // sorted back to front within priority
  SunShadow shadow;
  // A transparent material samples the colour behind it: the opaque image is copied first.
  bool needs_screen_texture = false;
  double time = 0.0;
  size_t culled = 0;  // instances left out by the frustum, masks or visibility ranges
  // Meshes built while gathering (billboards merged into one draw) that items point at.
  std::vector<std::shared_ptr<const Mesh>> built_meshes;

  static constexpr size_t MAX_POINT_LIGHTS = 16;
  static constexpr size_t MAX_DIRECTIONAL_LIGHTS = 4;
  // Point lights one draw call takes (the first of its mask).
  static constexpr size_t MAX_ITEM_LIGHTS = 8;
  // Sorts both lists into drawing order and keeps the point lights nearest the camera.
  void finish();
};

// Keeps the MAX_POINT_LIGHTS lights whose reach comes nearest `eye`.
void keep_nearest_lights(std::vector<PointLightData>& lights, glm::vec3 eye);
// The lights of `lights` whose sphere of reach touches `box`, as a light_mask.
uint32_t lights_reaching(const std::vector<PointLightData>& lights, const Aabb& box);

}  // namespace zerav::render
