#include "engine/render/shader_source.hpp"

#include <fmt/format.h>

namespace zerav::render::glsl {

namespace {

std::string defines(uint32_t f) {
  std::string d;
  auto add = [&](uint32_t bit, const char* name) {
    if (f & bit) d += fmt::format("#define {}\n", name);
  };
  add(INSTANCED, "ZERAV_INSTANCED");
  add(UNSHADED, "ZERAV_UNSHADED");
  add(ALBEDO_TEXTURE, "ZERAV_ALBEDO_TEXTURE");
  add(VERTEX_COLOR, "ZERAV_VERTEX_COLOR");
  add(DISTANCE_FADE, "ZERAV_DISTANCE_FADE");
  add(BILLBOARD_ENABLED, "ZERAV_BILLBOARD_ENABLED");
  add(BILLBOARD_FIXED_Y, "ZERAV_BILLBOARD_FIXED_Y");
  add(BILLBOARD_PARTICLES, "ZERAV_BILLBOARD_PARTICLES");
  add(KEEP_SCALE, "ZERAV_KEEP_SCALE");
  add(ADDITIVE, "ZERAV_ADDITIVE");
  add(RIM, "ZERAV_RIM");
  return d;
}

std::string globals_block() {
  std::string g;
  for (const auto& [name, value] : globals::all()) {
    const char* type = "float";
    switch (value.index()) {
      case 0:
        type = "float";
        break;
      case 1:
        type = "int";
        break;
      case 2:
        type = "bool";
        break;
      case 3:
        type = "vec2";
        break;
      case 4:
        type = "vec3";
        break;
      case 5:
        type = "vec4";
        break;
      case 6:
        type = "mat4";
        break;
      default:
        continue;
    }
    g += fmt::format("uniform {} {};\n", type, name);
  }
  return g;
}

const char* const SHARED = R"(
layout(std140) uniform ZeravFrame {
  mat4 zerav_view;
  mat4 zerav_projection;
  mat4 zerav_inv_view;
  vec4 zerav_camera_time;
  vec4 zerav_light_direction[4];
  vec4 zerav_light_color[4];
  vec4 zerav_ambient;
  vec4 zerav_fog_color;
  vec4 zerav_fog_params;
  ivec4 zerav_counts;
  vec4 zerav_point_pos_range[16];
  vec4 zerav_point_color_att[16];
};
#define TIME (zerav_camera_time.w)
#define zerav_camera_position (zerav_camera_time.xyz)
vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 to_srgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
)";

}  // namespace

std::string vertex_source(uint32_t f, const std::string& common, const std::string& vertex) {
  std::string s = "#version 330 core\n" + defines(f) + SHARED + globals_block();
  s += R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
#ifdef ZERAV_INSTANCED
layout(location = 4) in mat4 a_instance;
layout(location = 8) in vec4 a_instance_color;
#endif
uniform mat4 zerav_model;
uniform vec4 zerav_instance_color;
out vec3 v_world_position;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_instance_color;
vec3 VERTEX;
vec3 NORMAL;
vec4 COLOR;
vec2 UV;
vec4 INSTANCE_COLOR;
mat4 MODEL_MATRIX;
)";
  s += "#line 1\n" + common;
  if (vertex.find("vertex()") != std::string::npos) {
    s += vertex;
  } else {
    s += "void vertex() {}\n";
  }
  s += R"(
void main() {
#ifdef ZERAV_INSTANCED
  MODEL_MATRIX = zerav_model * a_instance;
  INSTANCE_COLOR = a_instance_color;
#else
  MODEL_MATRIX = zerav_model;
  INSTANCE_COLOR = zerav_instance_color;
#endif
  VERTEX = a_position;
  NORMAL = a_normal;
  COLOR = a_color;
  UV = a_uv;
  vertex();
  mat4 model = MODEL_MATRIX;
#if defined(ZERAV_BILLBOARD_ENABLED) || defined(ZERAV_BILLBOARD_PARTICLES)
  {
    vec3 sc = vec3(1.0);
#if defined(ZERAV_KEEP_SCALE) || defined(ZERAV_BILLBOARD_PARTICLES)
    sc = vec3(length(model[0].xyz), length(model[1].xyz), length(model[2].xyz));
#endif
    model[0] = vec4(zerav_inv_view[0].xyz * sc.x, 0.0);
    model[1] = vec4(zerav_inv_view[1].xyz * sc.y, 0.0);
    model[2] = vec4(zerav_inv_view[2].xyz * sc.z, 0.0);
  }
#elif defined(ZERAV_BILLBOARD_FIXED_Y)
  {
    vec3 up = model[1].xyz;
    vec3 upn = normalize(up);
    vec3 to_cam = zerav_inv_view[2].xyz;
    vec3 side = cross(upn, to_cam);
    if (dot(side, side) < 1e-8) side = zerav_inv_view[0].xyz;
    side = normalize(side);
    vec3 front = cross(side, upn);
    model[0] = vec4(side * length(model[0].xyz), 0.0);
    model[1] = vec4(up, 0.0);
    model[2] = vec4(front * length(model[2].xyz), 0.0);
  }
#endif
  vec4 world = model * vec4(VERTEX, 1.0);
  v_world_position = world.xyz;
  // The cofactor matrix is the inverse transpose times the determinant; normalising removes
  // the size and the determinant's sign is put back: right for non-uniform and mirrored
  // scale at a fraction of the cost of inverse().
  mat3 m3 = mat3(model);
  mat3 cof = mat3(cross(m3[1], m3[2]), cross(m3[2], m3[0]), cross(m3[0], m3[1]));
  float det_sign = dot(m3[0], cof[0]) < 0.0 ? -1.0 : 1.0;  // mirrored transforms
  v_normal = normalize(cof * NORMAL) * det_sign;
  v_color = COLOR;
  v_uv = UV;
  v_instance_color = INSTANCE_COLOR;
  gl_Position = zerav_projection * (zerav_view * world);
}
)";
  return s;
}

std::string fragment_source(uint32_t f, const std::string& common, const std::string& fragment) {
  std::string s = "#version 330 core\n" + defines(f) + SHARED + globals_block();
  s += R"(
in vec3 v_world_position;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec4 v_instance_color;
out vec4 zerav_out;
uniform float zerav_alpha_scale;
vec3 ALBEDO;
float ALPHA;
vec3 EMISSION;
float ROUGHNESS;
float METALLIC;
float SPECULAR;
float RIM;
float RIM_TINT;
vec3 NORMAL;
vec2 UV;
vec4 COLOR;
vec4 INSTANCE_COLOR;
vec3 WORLD_POSITION;
vec3 VIEW_DIR;
vec4 FRAGCOORD;

float zerav_dither(vec2 p) {
  // 4x4 ordered dither thresholds.
  int x = int(mod(p.x, 4.0)), y = int(mod(p.y, 4.0));
  int i = x + y * 4;
  const float m[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0,
                                3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
  return (m[i] + 0.5) / 16.0;
}

vec3 zerav_brdf(vec3 albedo, vec3 N, vec3 V, vec3 L, vec3 radiance) {
  float ndl = max(dot(N, L), 0.0);
  if (ndl <= 0.0) return vec3(0.0);
  vec3 diffuse = albedo * (1.0 - METALLIC);
  vec3 f0 = mix(vec3(0.08 * SPECULAR), albedo, METALLIC);
  vec3 H = normalize(L + V);
  float ndh = max(dot(N, H), 0.0);
  float ldh = max(dot(L, H), 0.0);
  float a = max(ROUGHNESS * ROUGHNESS, 0.002);
  float a2 = a * a;
  float d = ndh * ndh * (a2 - 1.0) + 1.0;
  float D = a2 / (3.14159265 * d * d);
  vec3 F = f0 + (1.0 - f0) * pow(1.0 - ldh, 5.0);
  vec3 specular = D * F * 0.25 / max(ldh * ldh, 0.1);
  return (diffuse + specular) * radiance * ndl;
}
)";
  s += "#line 1\n" + common + fragment;
  s += R"(
void main() {
  WORLD_POSITION = v_world_position;
  NORMAL = normalize(v_normal) * (gl_FrontFacing ? 1.0 : -1.0);
  UV = v_uv;
  COLOR = v_color;
  INSTANCE_COLOR = v_instance_color;
  VIEW_DIR = normalize(zerav_camera_position - WORLD_POSITION);
  FRAGCOORD = gl_FragCoord;
  ALBEDO = vec3(1.0);
  ALPHA = 1.0;
  EMISSION = vec3(0.0);
  ROUGHNESS = 1.0;
  METALLIC = 0.0;
  SPECULAR = 0.5;
  RIM = 0.0;
  RIM_TINT = 0.5;
  fragment();
  ALPHA *= zerav_alpha_scale;
  vec3 color;
#ifdef ZERAV_UNSHADED
  color = ALBEDO + EMISSION;
#else
  vec3 N = normalize(NORMAL);
  vec3 V = VIEW_DIR;
  vec3 diffuse_albedo = ALBEDO * (1.0 - METALLIC);
  color = zerav_ambient.rgb * (diffuse_albedo + mix(vec3(0.04), ALBEDO, METALLIC) * 0.5);
  for (int i = 0; i < zerav_counts.y; ++i) {
    color += zerav_brdf(ALBEDO, N, V, -zerav_light_direction[i].xyz, zerav_light_color[i].rgb);
  }
  for (int i = 0; i < zerav_counts.x; ++i) {
    vec3 d = zerav_point_pos_range[i].xyz - WORLD_POSITION;
    float dist = length(d);
    float range = zerav_point_pos_range[i].w;
    if (dist >= range) continue;
    float att = pow(1.0 - dist / range, zerav_point_color_att[i].w);
    color += zerav_brdf(ALBEDO, N, V, d / max(dist, 1e-4), zerav_point_color_att[i].rgb * att);
  }
  if (RIM > 0.0) {
    float rim_f = pow(1.0 - max(dot(N, V), 0.0), 4.0) * RIM;
    vec3 lit = zerav_ambient.rgb;
    if (zerav_counts.y > 0) lit += zerav_light_color[0].rgb;
    color += rim_f * mix(vec3(1.0), ALBEDO, RIM_TINT) * lit;
  }
  color += EMISSION;
#endif
  if (zerav_fog_params.x > 0.5) {
    float dist = length(zerav_camera_position - WORLD_POSITION);
    float fog = 1.0 - exp(-zerav_fog_color.w * dist);
#ifdef ZERAV_ADDITIVE
    color *= 1.0 - fog;
#else
    color = mix(color, zerav_fog_color.rgb, fog);
#endif
  }
  zerav_out = vec4(color, clamp(ALPHA, 0.0, 1.0));
}
)";
  return s;
}

const std::string& standard_common() {
  static const std::string s = R"(
uniform vec4 albedo_color;
uniform sampler2D albedo_texture;
uniform float roughness;
uniform float metallic;
uniform float metallic_specular;
uniform vec3 emission;
uniform float rim;
uniform float rim_tint;
uniform vec2 fade_range;
)";
  return s;
}

const std::string& standard_fragment() {
  static const std::string s = R"(
void fragment() {
  vec4 c = vec4(to_linear(albedo_color.rgb), albedo_color.a);
#ifdef ZERAV_ALBEDO_TEXTURE
  vec4 t = texture(albedo_texture, UV);
  c *= vec4(to_linear(t.rgb), t.a);
#endif
#ifdef ZERAV_VERTEX_COLOR
  c *= vec4(to_linear(COLOR.rgb), COLOR.a);
#endif
  c *= vec4(to_linear(INSTANCE_COLOR.rgb), INSTANCE_COLOR.a);
#ifdef ZERAV_DISTANCE_FADE
  float fade = smoothstep(fade_range.x, fade_range.y, length(zerav_camera_position - WORLD_POSITION));
  if (fade < zerav_dither(FRAGCOORD.xy)) discard;
#endif
  ALBEDO = c.rgb;
  ALPHA = c.a;
  ROUGHNESS = roughness;
  METALLIC = metallic;
  SPECULAR = metallic_specular;
  EMISSION = emission;
#ifdef ZERAV_RIM
  RIM = rim;
  RIM_TINT = rim_tint;
#endif
}
)";
  return s;
}

const char* const FULLSCREEN_VS = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The view ray is linear across the screen, so the vertex stage works it out once per corner.
const char* const SKY_VS = R"(#version 330 core
out vec3 v_dir;
uniform mat3 camera_basis;
uniform vec2 tan_half;  // tangents of the half field of view, x and y
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = p * 2.0 - 1.0;
  v_dir = camera_basis * vec3(ndc * tan_half, -1.0);
  gl_Position = vec4(ndc, 0.0, 1.0);
}
)";

const char* const SKY_FS = R"(#version 330 core
in vec3 v_dir;
out vec4 out_color;
uniform vec3 sky_top;
uniform vec3 sky_horizon;
uniform vec3 ground_horizon;
uniform vec3 ground_bottom;
uniform float curve;
uniform vec4 fog;  // rgb, w: amount
void main() {
  float e = clamp(normalize(v_dir).y, -1.0, 1.0);
  float k = max(curve, 0.001);
  vec3 c;
  if (e >= 0.0) {
    c = mix(sky_horizon, sky_top, clamp(pow(e, k), 0.0, 1.0));
  } else {
    c = mix(ground_horizon, ground_bottom, clamp(pow(-e, k), 0.0, 1.0));
  }
  out_color = vec4(mix(c, fog.rgb, fog.w), 1.0);
}
)";

const char* const TONEMAP_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D scene;
uniform float exposure;
uniform float white;
uniform int mode;  // 0 linear, 1 ACES
vec3 aces(vec3 x) {
  const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
  return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}
void main() {
  vec3 c = texture(scene, v_uv).rgb * exposure;
  if (mode == 1) {
    c = aces(c) / aces(vec3(max(white, 1.0)));
  }
  c = pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
  out_color = vec4(c, dot(c, vec3(0.299, 0.587, 0.114)));
}
)";

// FXAA in the form of a small edge-aware blur along the local luma gradient; alpha holds luma.
const char* const FINAL_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D image;
uniform vec2 texel;
uniform int fxaa;
void main() {
  vec4 m = texture(image, v_uv);
  if (fxaa == 0) {
    out_color = vec4(m.rgb, 1.0);
    return;
  }
  float lm = m.a;
  float ln = texture(image, v_uv + vec2(0.0, texel.y)).a;
  float ls = texture(image, v_uv - vec2(0.0, texel.y)).a;
  float le = texture(image, v_uv + vec2(texel.x, 0.0)).a;
  float lw = texture(image, v_uv - vec2(texel.x, 0.0)).a;
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  if (hi - lo < max(0.0312, hi * 0.125)) {
    out_color = vec4(m.rgb, 1.0);
    return;
  }
  vec2 dir = vec2(-((ln) - (ls)), (le) - (lw));
  float len = max(length(dir), 1e-4);
  dir = dir / len * texel;
  vec3 a = 0.5 * (texture(image, v_uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                  texture(image, v_uv + dir * (2.0 / 3.0 - 0.5)).rgb);
  vec3 b = a * 0.5 + 0.25 * (texture(image, v_uv - dir * 0.5).rgb +
                             texture(image, v_uv + dir * 0.5).rgb);
  float lb = dot(b, vec3(0.299, 0.587, 0.114));
  out_color = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
)";

}  // namespace zerav::render::glsl
