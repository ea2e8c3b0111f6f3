// GLSL text of the shared stage templates, the standard material written in the shader-file
// form, and the full-screen passes. Internal to the GL back end.
//
// What a shader file's stages see:
//   both:     TIME, zerav_view, zerav_projection, zerav_inv_view, zerav_camera_position,
//             every declared global (zerav_focus), to_linear(vec3), to_srgb(vec3)
//   fragment: SCREEN_TEXTURE and SCREEN_UV (the opaque frame behind a transparent surface)
//   vertex:   VERTEX, NORMAL (model space, in/out), COLOR, UV, INSTANCE_COLOR,
//             INSTANCE_CUSTOM (a particle's life share, random, angle), MODEL_MATRIX
//   fragment: ALBEDO, ALPHA, EMISSION, ROUGHNESS, METALLIC, SPECULAR, RIM, RIM_TINT (outputs,
//             linear colours); NORMAL (world), UV, COLOR, INSTANCE_COLOR, INSTANCE_CUSTOM,
//             WORLD_POSITION,
//             VIEW_DIR, FRAGCOORD (inputs)
#pragma once

#include "engine/render/material.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zerav::render::glsl {

// Feature bits of a compiled program.
enum Feature : uint32_t {
  INSTANCED = 1u << 0,
  UNSHADED = 1u << 1,
  ALBEDO_TEXTURE = 1u << 2,
  VERTEX_COLOR = 1u << 3,
  DISTANCE_FADE = 1u << 4,
  BILLBOARD_ENABLED = 1u << 5,
  BILLBOARD_FIXED_Y = 1u << 6,
  BILLBOARD_PARTICLES = 1u << 7,
  KEEP_SCALE = 1u << 8,
  ADDITIVE = 1u << 9,
  RIM = 1u << 10,
  NORMAL_MAP = 1u << 11,
  TRIPLANAR = 1u << 12,
  DEPTH_PASS = 1u << 13,  // the shadow pass: depth only, through zerav_shadow_vp
  SHADER_MATERIAL = 1u << 14,
  SKINNED = 1u << 15,       // bone influences at locations 10-11 and the ZeravBones block
  SKIN8 = 1u << 16,         // a second set of four at 12-13
  SKIN_RIGID = 1u << 17,    // one influence per vertex, weight 1: the first joint alone
  POINT_LIGHTS = 1u << 18,  // the draw is reached by point lights (slots above)
  // Where the draw lies among the sun's cascades, from the view depths its box spans: wholly
  // past the shadow distance (no shadow lookups), or within one cascade (its index in the two
  // bits above; no pick between cascades).
  SHADOW_BEYOND = 1u << 21,
  SHADOW_ONE_CASCADE = 1u << 22,
  // A standard material whose roughness blurs the sky as the cube around a normal does: no
  // sharp reflection from the sky map (shader files say so with `#define ZERAV_ROUGH`).
  ROUGH = 1u << 25,
};
constexpr uint32_t SHADOW_CASCADE_SHIFT = 23;
// A lit program's point-light slots, 1, 2, 4 or 8, as a power of two in the two bits above
// POINT_LIGHTS: the program reads each slot with constant indices.
constexpr uint32_t POINT_SLOTS_SHIFT = 19;
constexpr uint32_t point_slots(uint32_t features) {
  return (features & POINT_LIGHTS) ? 1u << ((features >> POINT_SLOTS_SHIFT) & 3u) : 0u;
}
// The feature bits of a program for `lights` point lights (none for 0, at most 8 slots).
constexpr uint32_t point_light_features(uint32_t lights) {
  if (lights == 0) return 0;
  const uint32_t shift = lights <= 1 ? 0u : lights <= 2 ? 1u : lights <= 4 ? 2u : 3u;
  return POINT_LIGHTS | (shift << POINT_SLOTS_SHIFT);
}

// What the frame shows, compiled into each world program: the software rasterizer pays for
// every branch a pixel could take, so what a frame does not show is left out of its programs.
enum FrameFeature : uint32_t {
  SUNS_MASK = 7u,  // directional lights, 0..4 (the first is the sun)
  SHADOW_HARD = 1u << 3,
  SHADOW_SOFT = 1u << 4,
  SHADOW_BLEND = 1u << 5,  // blended across cascade splits
  CASCADES_SHIFT = 6,      // cascades - 1, two bits
  SKY_AMBIENT = 1u << 8,   // ambient light from the sky around the normal
  SKY_REFLECTIONS = 1u << 9,
  FOG = 1u << 10,
  FOG_SUN = 1u << 11,     // the sun's glow in the fog
  FOG_SKY = 1u << 12,     // the fog takes the sky's colour behind the point
  FOG_HEIGHT = 1u << 13,  // denser below a height
  HAZE = 1u << 14,        // the lit haze over the first metres
  // The depth test after shading (a never-taken buffer store asks for it, so no buffer is
  // bound). The software rasterizer shades the hidden fragments of a multisampled target
  // anyway; with the test late it also passes over the blocks no sample of a triangle covers.
  LATE_DEPTH_TEST = 1u << 15,
  // The fog and the haze worked out per vertex: where every fragment is shaded (a multisampled
  // target) the pixels pay several times over for what changes slowly over a surface; elsewhere
  // the vertex stage would add to the thread that submits, the frame's floor.
  FOG_VERTEX = 1u << 16,
  // The sky in the mirror direction worked out per vertex, on multisampled targets as the fog,
  // for programs whose pixels keep the vertex normal (no normal map, no NORMAL of their own).
  SKY_VERTEX = 1u << 17,
};
// The frame features a program with `features` depends on (none for depth, fog alone unlit).
uint32_t frame_features_for(uint32_t features, uint32_t frame_features);

// Texture units the back end keeps for itself; materials use the units below them.
constexpr int SHADOW_UNIT = 13;
constexpr int SKY_UNIT = 14;
constexpr int SCREEN_UNIT = 15;

// The frame's features reach the vertex stage too: it works out the fog and the haze.
std::string vertex_source(uint32_t features, uint32_t frame_features, const std::string& common,
                          const std::string& vertex);
std::string fragment_source(uint32_t features, uint32_t frame_features, const std::string& common,
                            const std::string& fragment);

// A sky shader file's stages: a full-screen pass whose fragment() sets ALBEDO (linear) for the
// unit direction EYEDIR; `equirect` draws the whole sphere into a panorama instead (a
// program of its own: the view's sky never pays for the panorama's directions).
// `below_horizon` defines ZERAV_SKY_BELOW_HORIZON: the program draws only pixels whose
// direction points under the horizon, so a sky may leave out what only shows above it.
// `constants` (name, GLSL literal) turn those uniforms of the code, and the template's
// zerav_sky_fog, into constants: on a software rasterizer each uniform read costs per pixel, and
// known values let whole terms fold away.
using Constants = std::vector<std::pair<std::string, std::string>>;
std::string sky_vertex_source();
std::string sky_fragment_source(const std::string& common, const std::string& fragment,
                                bool equirect, bool below_horizon = false,
                                const Constants& constants = {});
// `code` with each "uniform <type> <name> [= ...];" of a name in `constants` declared a constant
// of that value instead.
std::string with_constants(const std::string& code, const Constants& constants);
// A 2D rect target's fragment stage: fragment() sets ALBEDO and ALPHA (stored as they are)
// for UV, 0..1 from the top left. Its vertex stage is FULLSCREEN_VS.
std::string rect_fragment_source(const std::string& common, const std::string& fragment);
// The gradient sky as a sky shader (uniforms sky_top, sky_horizon, ground_horizon,
// ground_bottom, curve; linear colours).
extern const char* const GRADIENT_SKY;

// The standard material as shader-file code (common part and fragment part).
const std::string& standard_common();
const std::string& standard_fragment();

extern const char* const FULLSCREEN_VS;

// What a frame's tonemap applies; each is compiled in only when used. Above the bits: the
// grade's stop count (at most TONEMAP_GRADE_STOPS_MAX, else the grade is read from a 256 x 1
// image), then the scene's samples when it is read from its multisample image.
enum TonemapFeature : uint32_t {
  TONEMAP_AO = 1u << 0,
  TONEMAP_GLOW = 1u << 1,
  TONEMAP_GLOW_SCREEN = 1u << 2,
  TONEMAP_ACES = 1u << 3,
  TONEMAP_ADJUST = 1u << 4,
  TONEMAP_GRADE_LUT = 1u << 5,
  TONEMAP_KEEP_ALPHA = 1u << 6,
  TONEMAP_ONE_TO_ONE = 1u << 7,  // the output is the scene's size
};
constexpr uint32_t TONEMAP_GRADE_SHIFT = 8;
constexpr uint32_t TONEMAP_GRADE_STOPS_MAX = 8;
constexpr uint32_t TONEMAP_SAMPLES_SHIFT = 12;
constexpr uint32_t tonemap_grade_stops(uint32_t features) {
  return (features >> TONEMAP_GRADE_SHIFT) & 0xfu;
}
constexpr uint32_t tonemap_samples(uint32_t features) {
  return (features >> TONEMAP_SAMPLES_SHIFT) & 0xffu;
}
// With four samples: read only the two that lie opposite each other about the pixel's centre
// (for a target asked for two that the driver made with four).
constexpr uint32_t TONEMAP_SAMPLE_PAIR = 1u << 20;
// A grade of few stops as the tonemap applies it: the first colour, then per step to the next
// stop its change of colour and where along it a value lies (value * x + y, 0 to 1 across it).
struct GradeSteps {
  glm::vec3 base{0.0f};
  std::vector<glm::vec3> delta;
  std::vector<glm::vec2> range;
  bool operator==(const GradeSteps&) const = default;
};
// What a tonemap reads besides its images.
struct TonemapValues {
  float exposure = 1.0f;
  float white_scale = 1.0f;  // 1 / aces(white)
  float glow_intensity = 1.0f;
  glm::vec3 adjust{1.0f};  // brightness, contrast, saturation
  GradeSteps grade;        // a grade of few stops
};
// A value as a GLSL constant expression read back exactly; empty for a texture or a number that
// is not finite.
std::string constant_literal(const UniformValue& value);
// The values a tonemap with `features` reads, as GLSL constants (empty when one has no exact
// literal). Given to tonemap_source they take the place of its uniforms: on a software
// rasterizer each uniform costs per pixel (the grade's were a fifth of the pass).
std::string tonemap_constants(uint32_t features, const TonemapValues& values);
std::string tonemap_source(uint32_t features, const std::string& constants = {});
// `samples` > 1: the scene is read from its multisample image (as the tonemap with them).
std::string glow_prefilter_source(bool per_tap, uint32_t samples);
extern const char* const GLOW_DOWN_FS;
// A mipmap level drawn straight from the full image (`span`: bilinear reads across and up).
extern const char* const HALVE_FS;
std::string glow_up_source(bool level, bool wider);
extern const char* const SSAO_FS;
extern const char* const FINAL_FS;
// FXAA at 1:1 for the upscaler: alpha holds the result's luma.
std::string final_source(bool luma_alpha);
// The upscaler's two passes: edge-adaptive upscaling from an image whose alpha holds luma
// (`input_size` its size), then sharpening (`sharpness` 0..1) at the output's size.
extern const char* const UPSCALE_FS;
extern const char* const SHARPEN_FS;

}  // namespace zerav::render::glsl
