/*
 * Builds the GLSL text of the renderer's programs: the mesh stages, the sky, rect targets and the
 * post passes from glow and occlusion to tonemapping, antialiasing, upscaling and sharpening. For
 * a mesh, material bits (f) and frame bits (ff) become #define lines, then come the shared uniform
 * block, the global uniforms and the caller's code, and last a main() that fills globals, calls
 * vertex() or fragment() and uses what they left there. vertex_source and fragment_source need the
 * same f and ff, because the defines decide which varyings each stage declares. Sky and tonemap
 * values can be written in as constants instead of uniforms.
 */
#include "engine/render/shader_source.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>
#include <variant>

namespace zerav::render::glsl {

namespace {

// Turns the material and draw bits into the #define lines that the templates below test. Most bits
// give a bare name; the point light slots and the single cascade carry a number, because the
// shader needs it for an array size or a constant index.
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
  add(NORMAL_MAP, "ZERAV_NORMAL_MAP");
  add(TRIPLANAR, "ZERAV_TRIPLANAR");
  add(DEPTH_PASS, "ZERAV_DEPTH_PASS");
  add(SHADER_MATERIAL, "ZERAV_SHADER_MATERIAL");
  add(SKINNED, "ZERAV_SKINNED");
  add(SKIN8, "ZERAV_SKIN8");
  add(SKIN_RIGID, "ZERAV_SKIN_RIGID");
  add(ROUGH, "ZERAV_ROUGH");
  // The number sizes the array zerav_lights, two vec4 per slot, and fragment_source writes one
  // reach test per slot from the same point_slots(f). The two must agree, or the tests would index
  // past the array.
  if (f & POINT_LIGHTS) d += fmt::format("#define ZERAV_POINT_LIGHTS {}\n", point_slots(f));
  // The cascade index sits in two bits, so it is 0 to 3. With 2 there, the shader reads
  // zerav_shadow_matrix[2] by a constant index and the split tests that would pick a cascade per
  // pixel are compiled out.
  if (f & SHADOW_ONE_CASCADE) {
    d += fmt::format("#define ZERAV_SHADOW_CASCADE {}\n", (f >> SHADOW_CASCADE_SHIFT) & 3u);
  }
  return d;
}

// The frame's features as defines (what shader files may test as well).
std::string frame_defines(uint32_t ff) {
  // Defined even when it is 0: the templates test it with #if ZERAV_SUNS > 0 and use it as the
  // bound of the fill light loop, and both need a number.
  std::string d = fmt::format("#define ZERAV_SUNS {}\n", ff & SUNS_MASK);
  // Either filter bit turns shadows on. The cascade count is stored less one, so the two bits 0 to
  // 3 mean 1 to 4 cascades. Without a filter bit neither the count nor the blending is defined,
  // and zerav_sun_shadow is not compiled at all.
  if (ff & (SHADOW_HARD | SHADOW_SOFT)) {
    d += fmt::format("#define ZERAV_SHADOWS\n#define ZERAV_CASCADES {}\n",
                     ((ff >> CASCADES_SHIFT) & 3u) + 1u);
    // Hard wins when both filter bits are set, so exactly one of the two names is defined.
    d += (ff & SHADOW_HARD) ? "#define ZERAV_SHADOW_HARD\n" : "#define ZERAV_SHADOW_SOFT\n";
    if (ff & SHADOW_BLEND) d += "#define ZERAV_SHADOW_BLEND\n";
  }
  auto add = [&](uint32_t bit, const char* name) {
    if (ff & bit) d += fmt::format("#define {}\n", name);
  };
  add(SKY_AMBIENT, "ZERAV_SKY_AMBIENT");
  add(SKY_REFLECTIONS, "ZERAV_SKY_REFLECTIONS");
  add(FOG, "ZERAV_FOG");
  add(FOG_SUN, "ZERAV_FOG_SUN");
  add(FOG_SKY, "ZERAV_FOG_SKY");
  add(FOG_HEIGHT, "ZERAV_FOG_HEIGHT");
  add(HAZE, "ZERAV_HAZE");
  add(LATE_DEPTH_TEST, "ZERAV_LATE_DEPTH_TEST");
  add(FOG_VERTEX, "ZERAV_FOG_VERTEX");
  // The vertex stage outputs v_sky_reflect on this define, and only the reflection code reads it,
  // so without reflections it would be worked out and interpolated for nothing.
  if ((ff & SKY_VERTEX) && (ff & SKY_REFLECTIONS)) d += "#define ZERAV_SKY_VERTEX\n";
  return d;
}

// Whether a shader file's code sets NORMAL (its pixels then leave the vertex normal).
bool writes_normal(const std::string& code) {
  // Matches NORMAL, an optional swizzle, an optional + - * or / and one equals sign not followed
  // by another: "NORMAL.xy *= 2.0" matches, "NORMAL == n" does not. The word boundary keeps out
  // longer names such as MY_NORMAL. It is a plain text search, so an assignment inside a comment
  // matches as well; that only costs the vertex stage shortcut for the reflection. The pattern is
  // static, so it is compiled once.
  static const std::regex assign(R"(\bNORMAL(\.[xyzrgbstpq]+)?\s*([-+*/]?=)(?!=))");
  return std::regex_search(code, assign);
}

// Declares one uniform per global parameter, so that any shader file can read it by name. The list
// is read when the source is built: a global added afterwards is absent from text already made,
// and a shader using it needs its source built again.
std::string globals_block() {
  std::string g;
  for (const auto& [name, value] : globals::all()) {
    const char* type = "float";
    // The numbers are positions in the UniformValue variant: float, int, bool, vec2, vec3, vec4,
    // mat4. constant_literal switches on the same positions, so a change to the variant's order
    // has to be carried into both.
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
      // The continue belongs to the for loop and skips the line that appends the declaration. A
      // break here would declare the value as a float, the type set at the top.
      default:
        continue;
    }
    g += fmt::format("uniform {} {};\n", type, name);
  }
  return g;
}

// Text put ahead of the mesh, sky and rect stages. The std140 layout fixes each offset by
// declaration order: three mat4 take 192 bytes and zerav_camera_time 16, so zerav_light_direction
// starts at byte 208, and a member added in the middle moves all that follow. In ZERAV_SKY_CUBE_AT
// the squares of a unit direction add up to 1, so they serve as weights of the three axis colours;
// a direction of another length would scale the brightness. zerav_equirect puts -z at the centre
// of the panorama and +y in row 0.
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
  mat4 zerav_shadow_matrix[4];  // world to atlas coordinates and depth, per cascade
  vec4 zerav_shadow_splits;     // view depth where each cascade ends
  vec4 zerav_shadow_texel;      // world metres per texel, per cascade
  vec4 zerav_shadow_params;     // cascades, normal bias, depth bias (texels), blur (texels)
  vec4 zerav_shadow_params2;    // shadow distance, blend splits, 1 / atlas size
  vec4 zerav_viewport;          // width, height, 1 / width, 1 / height
  vec4 zerav_fog_height;        // height, height density, sun scatter, aerial perspective
  vec4 zerav_vol_fog;           // albedo (linear), density
  vec4 zerav_vol_params;        // length, on, ambient share from the sky, sky reflections
  // The sky as six axis colours (+x, -x, +y, -y, +z, -z): around a normal, then behind a point.
  vec4 zerav_sky_cube[12];
};
#define TIME (zerav_camera_time.w)
#define zerav_camera_position (zerav_camera_time.xyz)
vec3 to_linear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 to_srgb(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
// The sky along a unit direction from one of the two cubes (first = 0 or 6). A macro, so that
// every index is a constant: an indexed uniform read costs a gather per pixel.
#define ZERAV_SKY_CUBE_AT(first, d)                                                      \
  ((d).x * (d).x * mix(zerav_sky_cube[first + 1].rgb, zerav_sky_cube[first].rgb,          \
                       step(0.0, (d).x)) +                                                \
   (d).y * (d).y * mix(zerav_sky_cube[first + 3].rgb, zerav_sky_cube[first + 2].rgb,      \
                       step(0.0, (d).y)) +                                                \
   (d).z * (d).z * mix(zerav_sky_cube[first + 5].rgb, zerav_sky_cube[first + 4].rgb,      \
                       step(0.0, (d).z)))
// Panorama coordinates of a direction (the sky map).
vec2 zerav_equirect(vec3 d) {
  return vec2(atan(d.x, -d.z) * 0.15915494 + 0.5, acos(clamp(d.y, -1.0, 1.0)) * 0.31830989);
}
)";

// The fog and the haze over world point p, `dist` from the eye along the unit `to_frag`: the
// light they add (rgb) and the share of the surface's own colour they keep (a). Additive
// surfaces only weaken.
const char* const FOG_HAZE = R"(
#if defined(ZERAV_FOG) || defined(ZERAV_HAZE)
vec4 zerav_fog_haze(vec3 p, vec3 to_frag, float dist) {
  vec3 add = vec3(0.0);
  float keep = 1.0;
#ifdef ZERAV_FOG
  vec3 fog_color = zerav_fog_color.rgb;
#ifdef ZERAV_FOG_SUN
  float toward_sun = max(dot(to_frag, -zerav_light_direction[0].xyz), 0.0);
  toward_sun *= toward_sun;
  toward_sun *= toward_sun;
  fog_color += zerav_light_color[0].rgb * zerav_fog_height.z * toward_sun * toward_sun;
#endif
#ifdef ZERAV_FOG_SKY
  fog_color = mix(fog_color, ZERAV_SKY_CUBE_AT(6, to_frag), zerav_fog_height.w);
#endif
  float fog = 1.0 - exp(-zerav_fog_color.w * dist);
#ifdef ZERAV_FOG_HEIGHT
  // Extra density below the fog height, over the part of the ray that runs through it.
  float below = max(zerav_fog_height.x - p.y, 0.0);
  float hfog = (1.0 - exp(-zerav_fog_height.y * below)) * (1.0 - exp(-dist * 0.05));
  fog = 1.0 - (1.0 - fog) * (1.0 - hfog);
#endif
#ifndef ZERAV_ADDITIVE
  add = fog_color * fog;
#endif
  keep = 1.0 - fog;
#endif
#ifdef ZERAV_HAZE
  // A lit haze over the first metres: ambient light plus the sun scattered forward.
  float vf = 1.0 - exp(-zerav_vol_fog.w * min(dist, zerav_vol_params.x));
  vec3 lit = zerav_ambient.rgb;
#if ZERAV_SUNS > 0
  float mu = max(dot(to_frag, -zerav_light_direction[0].xyz), 0.0);
  mu *= mu;
  lit += zerav_light_color[0].rgb * (0.25 + 0.5 * mu * mu);
#endif
#ifndef ZERAV_ADDITIVE
  add = mix(add, zerav_vol_fog.rgb * lit, vf);
#endif
  keep *= 1.0 - vf;
#endif
  return vec4(add, keep);
}
#endif
)";

}  // namespace

// Builds the vertex stage for meshes. `common` and `vertex` are the shader file's code; they may
// use VERTEX, NORMAL, COLOR, UV, the INSTANCE_ values and MODEL_MATRIX, which main() fills before
// calling vertex() and reads back after it.
std::string vertex_source(uint32_t f, uint32_t ff, const std::string& common,
                          const std::string& vertex) {
  // The order matters. GLSL wants #version first, and the defines must precede SHARED and FOG_HAZE
  // since the latter is cut to size by them and uses the block and macros of the former. The frame
  // bits go through frame_features_for here and in fragment_source, which keeps the varyings of
  // both stages in step.
  std::string s = "#version 330 core\n" + defines(f) + frame_defines(frame_features_for(f, ff)) +
                  SHARED + FOG_HAZE + globals_block();
  // A mat4 attribute takes four locations, so a_instance fills 4 to 7 and the instance colour
  // comes at 8. The bone block holds 256 matrices, 16384 bytes, the least that OpenGL 3.3
  // guarantees for a uniform block. A skinned batch has to fit in it: with a stride of 60 bones
  // instance 3 starts at bone 180 and ends before 240, so a fifth instance would run over.
  s += R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
#ifdef ZERAV_INSTANCED
layout(location = 4) in mat4 a_instance;
layout(location = 8) in vec4 a_instance_color;
layout(location = 9) in vec4 a_instance_custom;
#endif
#ifdef ZERAV_SKINNED
layout(location = 10) in vec4 a_joints;
layout(location = 11) in vec4 a_weights;
#ifdef ZERAV_SKIN8
layout(location = 12) in vec4 a_joints2;
layout(location = 13) in vec4 a_weights2;
#endif
layout(std140) uniform ZeravBones {
  mat4 zerav_bones[256];
};
// Instances of a batch read their palettes one after another, this many bones apart.
uniform int zerav_bone_stride;
#endif
uniform mat4 zerav_model;
uniform vec4 zerav_instance_color;
#ifdef ZERAV_DEPTH_PASS
uniform mat4 zerav_shadow_vp;
#endif
out vec3 v_world_position;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
out vec4 v_instance_color;
out vec4 v_instance_custom;
#ifdef ZERAV_FOG_VERTEX
out vec4 v_fog;  // zerav_fog_haze at the vertex
#endif
#if defined(ZERAV_SKY_VERTEX) && !defined(ZERAV_NORMAL_MAP)
out vec3 v_sky_reflect;  // the sky cube in the mirror direction at the vertex
#endif
vec3 VERTEX;
vec3 NORMAL;
vec4 COLOR;
vec2 UV;
vec4 INSTANCE_COLOR;
vec4 INSTANCE_CUSTOM;
mat4 MODEL_MATRIX;
)";
  // The #line directive restarts the count, so compiler messages about the shader file's code
  // number its lines from the start of `common` rather than from the generated text above it.
  // `vertex` follows without a restart, so its numbers run on.
  s += "#line 1\n" + common;
  // main() calls vertex() whether or not the shader file has one, so an empty one is supplied when
  // it is missing. The name is looked up literally: the definition has to be spelled "vertex()",
  // without a space or void between the brackets, or the file's vertex text is left out.
  if (vertex.find("vertex()") != std::string::npos) {
    s += vertex;
  } else {
    s += "void vertex() {}\n";
  }
  // Skinning comes first, so vertex() sees the posed shape, and the billboard turn comes last,
  // using whatever MODEL_MATRIX vertex() left. Billboards replace the three axes and keep the
  // translation in model[3]; the scale survives only with KEEP_SCALE, particles or the fixed y
  // form. For the normal, a scale of (2, 1, 1) gives the cofactor diagonal (1, 2, 2), so (1, 1, 0)
  // tilts to (1, 2, 0) as the inverse transpose would have it. A depth pass differs only at the
  // end, where zerav_shadow_vp takes the place of view and projection.
  s += R"(
void main() {
#ifdef ZERAV_INSTANCED
  MODEL_MATRIX = a_instance;  // placed in the world already
  INSTANCE_COLOR = a_instance_color;
  INSTANCE_CUSTOM = a_instance_custom;
#else
  MODEL_MATRIX = zerav_model;
  INSTANCE_COLOR = zerav_instance_color;
  INSTANCE_CUSTOM = vec4(0.0);
#endif
  VERTEX = a_position;
  NORMAL = a_normal;
#ifdef ZERAV_SKINNED
  {
    // The weighted bone matrices carry the rest shape into the pose, before vertex() runs.
#ifdef ZERAV_INSTANCED
    int first = gl_InstanceID * zerav_bone_stride;
#else
    int first = 0;
#endif
#ifdef ZERAV_SKIN_RIGID
    mat4 skin = zerav_bones[first + int(a_joints.x)];
#else
    mat4 skin = zerav_bones[first + int(a_joints.x)] * a_weights.x +
                zerav_bones[first + int(a_joints.y)] * a_weights.y +
                zerav_bones[first + int(a_joints.z)] * a_weights.z +
                zerav_bones[first + int(a_joints.w)] * a_weights.w;
#endif
#ifdef ZERAV_SKIN8
    skin += zerav_bones[first + int(a_joints2.x)] * a_weights2.x +
            zerav_bones[first + int(a_joints2.y)] * a_weights2.y +
            zerav_bones[first + int(a_joints2.z)] * a_weights2.z +
            zerav_bones[first + int(a_joints2.w)] * a_weights2.w;
#endif
    VERTEX = (skin * vec4(VERTEX, 1.0)).xyz;
    NORMAL = mat3(skin) * NORMAL;
  }
#endif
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
    vec3 right = zerav_inv_view[0].xyz, up = zerav_inv_view[1].xyz;
#ifdef ZERAV_BILLBOARD_PARTICLES
    // A particle's spin about the view axis rides in its transform's x axis.
    vec2 spin = model[0].xy / max(length(model[0].xy), 1e-6);
    vec3 r2 = right * spin.x + up * spin.y;
    up = up * spin.x - right * spin.y;
    right = r2;
#endif
    model[0] = vec4(right * sc.x, 0.0);
    model[1] = vec4(up * sc.y, 0.0);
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
#ifndef ZERAV_SHADER_MATERIAL
  // The standard material takes its colours linear: converted once per vertex, not per pixel.
#ifdef ZERAV_VERTEX_COLOR
  v_color.rgb = to_linear(COLOR.rgb);
#endif
  v_instance_color.rgb = to_linear(INSTANCE_COLOR.rgb);
#endif
  v_instance_custom = INSTANCE_CUSTOM;
#ifdef ZERAV_FOG_VERTEX
  {
    vec3 to_frag = world.xyz - zerav_camera_position;
    float dist = length(to_frag);
    v_fog = zerav_fog_haze(world.xyz, to_frag / max(dist, 1e-6), dist);
  }
#endif
#if defined(ZERAV_SKY_VERTEX) && !defined(ZERAV_NORMAL_MAP)
  {
    // The mirror direction is the same for either face of a two-sided surface.
    vec3 to_eye = normalize(zerav_camera_position - world.xyz);
    vec3 r = reflect(-to_eye, v_normal);
    v_sky_reflect = ZERAV_SKY_CUBE_AT(0, r);
  }
#endif
#ifdef ZERAV_DEPTH_PASS
  gl_Position = zerav_shadow_vp * world;
#else
  gl_Position = zerav_projection * (zerav_view * world);
#endif
}
)";
  return s;
}

// Cuts the frame's bits down to those a material can make use of. Materials that ignore a feature
// then yield the same text whether the frame has it or not, and the programs hold no code or
// varyings for it.
uint32_t frame_features_for(uint32_t f, uint32_t ff) {
  // A depth pass writes no lit colour, so suns, shadows, sky, fog and the late depth test all go.
  // Its source is therefore the same for any ff.
  if (f & DEPTH_PASS) return 0;
  if (f & UNSHADED) {
    // Unlit: only the fog and the haze, and the sun they glow with.
    const uint32_t keep = ff & (FOG | FOG_SUN | FOG_SKY | FOG_HEIGHT | HAZE);
    // The sun count is cut to 0 or 1: the sun glow and the haze read only light 0. A frame with
    // two suns, shadows and plain fog leaves FOG and no suns; with FOG_SUN added, one sun stays.
    // FOG_VERTEX goes when no fog or haze bit is left, since the vertex stage would otherwise call
    // zerav_fog_haze, which is compiled only with fog or haze.
    return keep | ((keep & (FOG_SUN | HAZE)) ? std::min(ff & SUNS_MASK, 1u) : 0u) |
           (ff & LATE_DEPTH_TEST) | (keep ? ff & FOG_VERTEX : 0u);
  }
  return ff;
}

// Builds the fragment stage for meshes. `common` and `fragment` must together define fragment(),
// which writes ALBEDO, ALPHA, NORMAL and the other surface globals; main() lights, fogs and
// outputs the result.
std::string fragment_source(uint32_t f, uint32_t ff, const std::string& common,
                            const std::string& fragment) {
  uint32_t frame = frame_features_for(f, ff);
  // With this bit the draw is compiled without the shadow lookup and counts as fully lit by the
  // sun. Clearing the bits only here still matches the vertex stage, because none of its outputs
  // depends on a shadow define.
  if (f & SHADOW_BEYOND) {
    frame &= ~uint32_t{SHADOW_HARD | SHADOW_SOFT | SHADOW_BLEND | (3u << CASCADES_SHIFT)};
  }
  std::string s = "#version 330 core\n";
  // A shader that can write to a storage buffer has side effects, so OpenGL may not run the depth
  // test ahead of it unless the shader asks for that. The write at the end of main() is never
  // reached, since gl_FragCoord.x does not fall below -1, but its presence is enough. The
  // #extension line has to stand before any ordinary code, hence its place right after #version.
  if (frame & LATE_DEPTH_TEST) {
    s += "#extension GL_ARB_shader_storage_buffer_object : require\n"
         "layout(std430, binding = 0) buffer ZeravNever { int zerav_never; };\n";
  }
  s += defines(f) + frame_defines(frame);
  // The sky reflection from the vertex stage where the pixels keep its normal.
  if ((frame & SKY_VERTEX) && (frame & SKY_REFLECTIONS) && !(f & NORMAL_MAP) &&
      !((f & SHADER_MATERIAL) && writes_normal(common + fragment))) {
    // The conditions repeat those under which the vertex stage declares v_sky_reflect, because an
    // input without a matching output does not link. Where a shader file changes NORMAL per pixel
    // the output stays unread and the reflection is worked out from the pixel's own normal.
    s += "#define ZERAV_SKY_REFLECT_VERTEX\n";
  }
  s += SHARED + std::string(FOG_HAZE) + globals_block();
  // The dither thresholds run from 1/32 to 31/32, so a fade of 0 drops each pixel and a fade of 1
  // drops none. In zerav_brdf the floor of 0.002 keeps D finite: at roughness 0 and ndh 1 the
  // divisor d would be 0. A SPECULAR of 0.5 gives the 0.04 reflectance of common non-metals.
  // Shadows fade over the last tenth of their distance, 90 to 100 m for 100 m, and a blended split
  // mixes over the last 15 percent of its cascade, 27 to 30 m for one from 10 to 30 m.
  s += R"(
in vec3 v_world_position;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
in vec4 v_instance_color;
in vec4 v_instance_custom;
#ifdef ZERAV_FOG_VERTEX
in vec4 v_fog;
#endif
#ifdef ZERAV_SKY_REFLECT_VERTEX
in vec3 v_sky_reflect;
#endif
out vec4 zerav_out;
uniform float zerav_alpha_scale;
#ifdef ZERAV_POINT_LIGHTS
// The point lights that reach this draw, two values each: position and reach, colour and
// falloff. Slots past the draw's lights have no reach.
uniform vec4 zerav_lights[2 * ZERAV_POINT_LIGHTS];
#endif
uniform sampler2DShadow zerav_shadow_map;
uniform sampler2D zerav_sky_map;
uniform sampler2D zerav_screen_texture;
#define SCREEN_TEXTURE zerav_screen_texture
#define SCREEN_UV (gl_FragCoord.xy * zerav_viewport.zw)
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
vec4 INSTANCE_CUSTOM;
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

// Powers as products: pow() costs a logarithm and an exponential per pixel on a software
// rasterizer.
float zerav_pow4(float x) { float x2 = x * x; return x2 * x2; }
float zerav_pow5(float x) { return zerav_pow4(x) * x; }
float zerav_pow8(float x) { float x4 = zerav_pow4(x); return x4 * x4; }

vec3 zerav_brdf(vec3 albedo, vec3 N, vec3 V, vec3 L, vec3 radiance, float spec_share) {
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
  vec3 F = f0 + (1.0 - f0) * zerav_pow5(1.0 - ldh);
  vec3 specular = D * F * 0.25 / max(ldh * ldh, 0.1) * spec_share;
  return (diffuse + specular) * radiance * ndl;
}

#ifdef ZERAV_SHADOWS
// The sun's shadow at a world point, 1 lit .. 0 shadowed: the cascade for its view depth,
// fading out toward the shadow distance. The cascade is picked with constant indices (a
// matrix indexed per pixel is a gather per lane) and only its taps are fetched; near a split
// with blending on, pixels pick the next cascade more often the nearer they are to it (a
// dither), so the two meet without a seam and without two lookups per pixel.
float zerav_sun_shadow(vec3 p, vec3 N, vec3 L) {
  float depth = -(zerav_view * vec4(p, 1.0)).z;
  float max_d = zerav_shadow_params2.x;
  float ndl = dot(N, L);
  float lit;
  // Worked out for every pixel, kept only where the sun reaches the surface within the shadow
  // distance: the software rasterizer runs a branch's body for the whole block whatever its
  // lanes say, and the branch adds a cost of its own. Only draws compiled without shadows skip
  // the lookups.
  {
#ifdef ZERAV_SHADOW_CASCADE
    // The draw lies within this cascade.
    mat4 m = zerav_shadow_matrix[ZERAV_SHADOW_CASCADE];
    float texel = zerav_shadow_texel[ZERAV_SHADOW_CASCADE];
#else
    mat4 m = zerav_shadow_matrix[0];
    float texel = zerav_shadow_texel.x;
#endif
#if ZERAV_CASCADES > 1 && !defined(ZERAV_SHADOW_CASCADE)
#ifdef ZERAV_SHADOW_BLEND
    // Interleaved gradient noise: a threshold per pixel, spread evenly over 0..1.
    float pick = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
#define ZERAV_PAST_SPLIT(end, begin) \
  (smoothstep((end) - ((end) - (begin)) * 0.15, (end), depth) > pick)
#else
#define ZERAV_PAST_SPLIT(end, begin) (depth > (end))
#endif
    if (ZERAV_PAST_SPLIT(zerav_shadow_splits.x, 0.0)) {
      m = zerav_shadow_matrix[1];
      texel = zerav_shadow_texel.y;
    }
#if ZERAV_CASCADES > 2
    if (ZERAV_PAST_SPLIT(zerav_shadow_splits.y, zerav_shadow_splits.x)) {
      m = zerav_shadow_matrix[2];
      texel = zerav_shadow_texel.z;
    }
#endif
#if ZERAV_CASCADES > 3
    if (ZERAV_PAST_SPLIT(zerav_shadow_splits.z, zerav_shadow_splits.y)) {
      m = zerav_shadow_matrix[3];
      texel = zerav_shadow_texel.w;
    }
#endif
#endif
    // Push the point off its surface, more where the light grazes it.
    vec3 q = p + N * texel * zerav_shadow_params.y * (1.0 - 0.5 * ndl);
    // The cascades are orthographic: no division by w.
    vec3 uvz = (m * vec4(q, 1.0)).xyz;
    uvz.z -= zerav_shadow_params.z * zerav_shadow_params2.z;
#ifdef ZERAV_SHADOW_HARD
    // Hard shadows (low quality): one fetch, the sampler's own 2 x 2 filter.
    float s = texture(zerav_shadow_map, uvz);
#else
    float step_uv = zerav_shadow_params2.z * max(zerav_shadow_params.w, 0.5);
    float s = 0.25 * (texture(zerav_shadow_map, uvz + vec3(-step_uv, -step_uv, 0.0)) +
                      texture(zerav_shadow_map, uvz + vec3(step_uv, -step_uv, 0.0)) +
                      texture(zerav_shadow_map, uvz + vec3(-step_uv, step_uv, 0.0)) +
                      texture(zerav_shadow_map, uvz + vec3(step_uv, step_uv, 0.0)));
#endif
    lit = mix(s, 1.0, smoothstep(max_d * 0.9, max_d, depth));
  }
  return depth < max_d && ndl > 0.0 ? lit : 1.0;
}
#endif

vec3 zerav_sky(vec3 dir, float lod) {
  return textureLod(zerav_sky_map, zerav_equirect(dir), lod).rgb;
}
)";
  s += "#line 1\n" + common + fragment;
  // The globals get their defaults before fragment() runs, so a material needs to write only what
  // it changes; an unset GLSL global is undefined. NORMAL is turned toward the viewer on back
  // faces. In a depth pass only shader materials run fragment(), and a pixel is dropped when its
  // scaled alpha is below 0.5. For glossy surfaces the sky map is read at level ROUGHNESS * 6, so
  // 0.5 reads level 3, and between 0.5 and 0.6 it blends into the cube, half and half at 0.55.
  s += R"(
void main() {
  WORLD_POSITION = v_world_position;
  NORMAL = normalize(v_normal) * (gl_FrontFacing ? 1.0 : -1.0);
  UV = v_uv;
  COLOR = v_color;
  INSTANCE_COLOR = v_instance_color;
  INSTANCE_CUSTOM = v_instance_custom;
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
#ifdef ZERAV_DEPTH_PASS
#ifdef ZERAV_SHADER_MATERIAL
  fragment();
  if (ALPHA * zerav_alpha_scale < 0.5) discard;
#endif
  zerav_out = vec4(1.0);
#else
  fragment();
  ALPHA *= zerav_alpha_scale;
  vec3 color;
#ifdef ZERAV_UNSHADED
  color = ALBEDO + EMISSION;
#else
  vec3 N = normalize(NORMAL);
  vec3 V = VIEW_DIR;
  vec3 diffuse_albedo = ALBEDO * (1.0 - METALLIC);
  vec3 ambient = zerav_ambient.rgb;
#ifdef ZERAV_SKY_AMBIENT
  // The sky around the normal, from the sky cube: a few operations per pixel are cheaper
  // than two more values to set up per triangle on the thread that submits them.
  ambient = mix(ambient, ZERAV_SKY_CUBE_AT(0, N) * zerav_ambient.w, zerav_vol_params.z);
#endif
  color = ambient * (diffuse_albedo + mix(vec3(0.04), ALBEDO, METALLIC) * 0.5);
#ifdef ZERAV_SKY_REFLECTIONS
  {
    // The sky in the mirror direction, blurrier and weaker on rough surfaces.
    float ndv = max(dot(N, V), 0.0);
    vec3 f0 = mix(vec3(0.08 * SPECULAR), ALBEDO, METALLIC);
    vec3 F = f0 + (max(vec3(1.0 - ROUGHNESS), f0) - f0) * zerav_pow5(1.0 - ndv);
    // Rough surfaces blur the sky as much as the cube around a normal does: the map itself
    // only for glossy ones. Its read costs every pixel of a program that holds it, whatever
    // their roughness, so materials that are never glossy leave it out (ZERAV_ROUGH).
    vec3 R = reflect(-V, N);
#ifdef ZERAV_SKY_REFLECT_VERTEX
    // The cube is smooth over a surface: interpolated from the vertices, where every
    // fragment of a multisampled target would pay for it.
    vec3 sky = v_sky_reflect;
#else
    vec3 sky = ZERAV_SKY_CUBE_AT(0, R);
#endif
#ifndef ZERAV_ROUGH
    if (ROUGHNESS < 0.6) {
      sky = mix(zerav_sky(R, ROUGHNESS * 6.0), sky, smoothstep(0.5, 0.6, ROUGHNESS));
    }
#endif
    color += sky * F;
  }
#endif
#if ZERAV_SUNS > 0 || defined(ZERAV_POINT_LIGHTS)
  {
#if ZERAV_SUNS > 0
    vec3 L = -zerav_light_direction[0].xyz;
    vec3 radiance = zerav_light_color[0].rgb;
#ifdef ZERAV_SHADOWS
    radiance *= zerav_sun_shadow(WORLD_POSITION, N, L);
#endif
    float spec_share = zerav_light_color[0].w;
#else
    vec3 L = N, radiance = vec3(0.0);
    float spec_share = 0.0;
#endif
#ifdef ZERAV_POINT_LIGHTS
    // The sun, then each point light that reaches this pixel, one per turn of a loop: every
    // instruction runs for a whole block of pixels whatever their lanes say, and only a loop is
    // left once no lane wants more, so a block pays for as many lights as its most lit pixel
    // takes rather than for every slot of the draw. Each turn reads its lanes' slot (position
    // and reach, colour and falloff) by an index that varies per lane: gathers, which measured
    // cheaper than picking among the slots with constant indices (a select of every value for
    // every slot).
    int left = 0;
)";
  // Writes one test per slot instead of a GLSL loop, so that each index into zerav_lights is a
  // constant. The text falls between #ifdef ZERAV_POINT_LIGHTS and its #else, so it is not
  // compiled for draws without point lights.
  const uint32_t slots = point_slots(f);
  for (uint32_t k = 0; k < slots; ++k) {
    // Doubled braces are fmt's escape for a single one. Slot 2 reads zerav_lights[4] and sets bit
    // 4 in `left`. An unused slot has reach 0, and no squared distance is below 0, so its bit
    // stays clear. A light behind the surface is left out too, since zerav_brdf would return black
    // for it.
    s += fmt::format(
        "    {{\n      vec3 d = zerav_lights[{0}].xyz - WORLD_POSITION;\n"
        "      if (dot(d, d) < zerav_lights[{0}].w * zerav_lights[{0}].w && dot(d, N) > 0.0) "
        "left |= {1};\n    }}\n",
        2 * k, 1u << k);
  }
  // Each turn shades with the L and radiance set before it, then loads the next light for the
  // following turn; the first turn is the sun, or black when there is none. That is why the break
  // stands between the shading and the loading. `left & -left` isolates the lowest set bit: 6
  // (110) gives 2, then 4 remains, so the loop ends after as many extra turns as bits were set.
  s += R"(    for (;;) {
      color += zerav_brdf(ALBEDO, N, V, L, radiance, spec_share);
      if (left == 0) break;
      int slot = left & -left;  // the lowest slot left
      left -= slot;
)";
  // The slot's index from its bit (no findLSB before GLSL 4.00).
  if (slots > 1) {
    // Builds twice the slot's number from its bit, since a slot takes two array entries. Each mask
    // holds the bits whose number has a given binary digit set. Bit 0x20 is slot 5: it hits 0xAA
    // (2), misses 0xCC and hits 0xF0 (8), which makes 10. The masks cover eight bits, so more than
    // eight slots would need another term.
    s += "      int i = ((slot & 0xAA) != 0 ? 2 : 0)";
    // Terms for digits that the slot count cannot reach are left out: two slots need only the
    // first mask, three or four the second as well.
    if (slots > 2) s += " | ((slot & 0xCC) != 0 ? 4 : 0)";
    if (slots > 4) s += " | ((slot & 0xF0) != 0 ? 8 : 0)";
    s += ";\n";
  } else {
    // With a single slot the index can only be 0, and a constant spares the indexed read.
    s += "      const int i = 0;\n";
  }
  // The falloff is (1 - distance / reach) to the power of the light's attenuation: halfway out it
  // is 0.5 for an attenuation of 1 and 0.25 for 2. The reach test before the loop keeps the base
  // above 0, where pow is defined. The fill lights start at index 1 because the sun was shaded in
  // the loop or just before it. Fog comes after all lighting and also covers unshaded materials,
  // as it stands outside their #ifdef; it changes colour, not alpha.
  s += R"(      vec4 pos_range = zerav_lights[i], color_att = zerav_lights[i + 1];
      vec3 d = pos_range.xyz - WORLD_POSITION;
      float pd = length(d);
      L = d / max(pd, 1e-4);
      radiance = color_att.rgb * pow(1.0 - pd / pos_range.w, color_att.w);
      spec_share = 1.0;
    }
#else
    color += zerav_brdf(ALBEDO, N, V, L, radiance, spec_share);
#endif
  }
#endif
  // Fill lights.
  for (int i = 1; i < ZERAV_SUNS; ++i) {
    color += zerav_brdf(ALBEDO, N, V, -zerav_light_direction[i].xyz, zerav_light_color[i].rgb,
                        zerav_light_color[i].w);
  }
#if defined(ZERAV_RIM) || defined(ZERAV_SHADER_MATERIAL)
  if (RIM > 0.0) {
    float rim_f = zerav_pow4(1.0 - max(dot(N, V), 0.0)) * RIM;
    vec3 lit = zerav_ambient.rgb;
#if ZERAV_SUNS > 0
    lit += zerav_light_color[0].rgb;
#endif
    color += rim_f * mix(vec3(1.0), ALBEDO, RIM_TINT) * lit;
  }
#endif
  color += EMISSION;
#endif
#ifdef ZERAV_FOG_VERTEX
  color = color * v_fog.a + v_fog.rgb;
#elif defined(ZERAV_FOG) || defined(ZERAV_HAZE)
  {
    vec4 fog = zerav_fog_haze(WORLD_POSITION, -VIEW_DIR,
                              length(zerav_camera_position - WORLD_POSITION));
    color = color * fog.a + fog.rgb;
  }
#endif
  zerav_out = vec4(color, clamp(ALPHA, 0.0, 1.0));
#endif
#ifdef ZERAV_LATE_DEPTH_TEST
  if (gl_FragCoord.x < -1.0) zerav_never = 1;
#endif
}
)";
  return s;
}

// The uniforms that standard_fragment reads, declared whatever the feature bits say. Those that a
// variant does not use are inactive in the linked program and have no location. The string is a
// local static, so the returned reference stays valid between calls.
const std::string& standard_common() {
  static const std::string s = R"(
uniform vec4 albedo_color;  // linear
uniform sampler2D albedo_texture;
uniform sampler2D normal_texture;
uniform float normal_scale;
uniform vec3 uv1_scale;
uniform vec3 uv1_offset;
uniform float triplanar_sharpness;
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

// The standard material's fragment(). Colour is the product of the uniform, the texture, the
// vertex colour and the instance colour, all linear; only the texture still needs converting here.
// The triplanar weights are divided by their sum: a normal of (0.6, 0.8, 0) with sharpness 4
// weighs 0.13 and 0.41, so the x and y projections get 0.24 and 0.76. The sharpness floor avoids
// pow(0, 0), which is undefined. With fade_range.x below fade_range.y, pixels nearer than x vanish
// and those beyond y are complete, with a dither between.
const std::string& standard_fragment() {
  static const std::string s = R"(
void fragment() {
  // Colours arrive linear (the uniform from the CPU, the vertex and instance colours from
  // the vertex stage).
  vec4 c = albedo_color;
#ifdef ZERAV_TRIPLANAR
  // Three projections along the world axes, weighted by the normal.
  vec3 tw = pow(abs(NORMAL), vec3(max(triplanar_sharpness, 0.01)));
  tw /= max(tw.x + tw.y + tw.z, 1e-5);
  vec3 tp = WORLD_POSITION * uv1_scale + uv1_offset;
#ifdef ZERAV_ALBEDO_TEXTURE
  vec4 t = texture(albedo_texture, tp.zy) * tw.x + texture(albedo_texture, tp.xz) * tw.y +
           texture(albedo_texture, tp.xy) * tw.z;
  c *= vec4(to_linear(t.rgb), t.a);
#endif
#ifdef ZERAV_NORMAL_MAP
  {
    // Each projection's tangent normal turned onto its axis, blended (whiteout).
    vec3 nx = texture(normal_texture, tp.zy).xyz * 2.0 - 1.0;
    vec3 ny = texture(normal_texture, tp.xz).xyz * 2.0 - 1.0;
    vec3 nz = texture(normal_texture, tp.xy).xyz * 2.0 - 1.0;
    nx.xy *= normal_scale;
    ny.xy *= normal_scale;
    nz.xy *= normal_scale;
    vec3 n = NORMAL;
    nx = vec3(nx.xy + n.zy, abs(nx.z) * n.x);
    ny = vec3(ny.xy + n.xz, abs(ny.z) * n.y);
    nz = vec3(nz.xy + n.xy, abs(nz.z) * n.z);
    NORMAL = normalize(nx.zyx * tw.x + ny.xzy * tw.y + nz.xyz * tw.z);
  }
#endif
#else
  vec2 uv = UV * uv1_scale.xy + uv1_offset.xy;
#ifdef ZERAV_NORMAL_MAP
  {
    // The tangent frame from screen derivatives: meshes need no tangents.
    vec3 dp1 = dFdx(WORLD_POSITION);
    vec3 dp2 = dFdy(WORLD_POSITION);
    vec2 duv1 = dFdx(uv);
    vec2 duv2 = dFdy(uv);
    vec3 n = NORMAL;
    vec3 dp2perp = cross(dp2, n);
    vec3 dp1perp = cross(n, dp1);
    vec3 T = dp2perp * duv1.x + dp1perp * duv2.x;
    vec3 B = dp2perp * duv1.y + dp1perp * duv2.y;
    float inv = inversesqrt(max(max(dot(T, T), dot(B, B)), 1e-20));
    vec3 m = texture(normal_texture, uv).xyz * 2.0 - 1.0;
    // Image rows run down while the map's green points up.
    m.y = -m.y;
    m.xy *= normal_scale;
    NORMAL = normalize(mat3(T * inv, B * inv, n) * m);
  }
#endif
#ifdef ZERAV_ALBEDO_TEXTURE
  vec4 t = texture(albedo_texture, uv);
  c *= vec4(to_linear(t.rgb), t.a);
#endif
#endif
#ifdef ZERAV_VERTEX_COLOR
  c *= COLOR;
#endif
  c *= INSTANCE_COLOR;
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

// ---- Sky -----------------------------------------------------------------------------------

// The view ray is linear across the screen, so the vertex stage works it out once per corner;
// the panorama works out its direction per pixel.
std::string sky_vertex_source() {
  // Uses no vertex attributes: the corners come from gl_VertexID, so the pass has to be drawn as
  // three vertices. It includes the same shared block and globals as the fragment stage it is
  // paired with.
  std::string s = "#version 330 core\n" + std::string(SHARED) + globals_block();
  // Vertices 0, 1 and 2 land at (-1, -1), (3, -1) and (-1, 3), one triangle that covers the screen
  // without a diagonal seam. The clip distance is taken from the spread ray before the
  // orthographic flag replaces v_dir with a single direction, which would clip all or nothing. A
  // clip of (1, 0) keeps rays at or above the horizon, and (0, 1) keeps the whole screen. The
  // stored depth is 1, the far plane, when the sky is drawn behind what is there.
  s += R"(
out vec3 v_dir;
out vec2 v_uv;
uniform mat3 zerav_sky_basis;
// Tangents of the half field of view x, y; orthographic flag; drawn at the far plane (behind
// the depth already drawn).
uniform vec4 zerav_sky_frustum;
// The part of the screen drawn: where x * (the ray's rise) + y >= 0.
uniform vec2 zerav_sky_clip;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vec2 ndc = p * 2.0 - 1.0;
  v_uv = p;
  v_dir = zerav_sky_basis * vec3(ndc * zerav_sky_frustum.xy, -1.0);
  gl_ClipDistance[0] = zerav_sky_clip.x * v_dir.y + zerav_sky_clip.y;
  if (zerav_sky_frustum.z > 0.5) v_dir = zerav_sky_basis * vec3(0.0, 0.0, -1.0);
  gl_Position = vec4(ndc, zerav_sky_frustum.w > 0.5 ? 1.0 : 0.0, 1.0);
}
)";
  return s;
}

// Rewrites declarations such as "uniform float curve;" to "const float curve = 0.500000000;", so
// the GLSL compiler can fold the value. The value is then fixed in the program: a new value needs
// new source and a new compile, and setting the uniform has no effect.
std::string with_constants(const std::string& code, const Constants& constants) {
  std::string s = code;
  for (const auto& [name, literal] : constants) {
    // The name is pasted into a regular expression below, so it may hold only letters, digits and
    // underscores; any other character could change what the pattern matches or make it invalid.
    const bool identifier = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
    // An empty literal is what constant_literal returns for a value it cannot write, such as a
    // NaN. Skipping it leaves the declaration a uniform, to be set in the usual way.
    if (!identifier || literal.empty()) continue;
    // Allows a precision word before the type and a default value after the name. The type is
    // captured so that it carries over. Arrays and lists such as "uniform float a, b;" do not
    // match and stay uniforms.
    const std::regex decl("\\buniform\\s+(?:(?:lowp|mediump|highp)\\s+)?(\\w+)\\s+" + name +
                          "\\s*(?:=[^;]*)?;");
    // $1 stands for the captured type. A dollar sign in the literal would be read as a reference
    // too; the literals made by constant_literal contain none.
    s = std::regex_replace(s, decl, "const $1 " + name + " = " + literal + ";");
  }
  return s;
}

// Builds the sky's fragment stage. `common` and `fragment` must define fragment(), which reads
// EYEDIR and SKY_UV and writes ALBEDO. With `equirect` the direction comes from the position in
// the image, which renders the panorama; otherwise it is the interpolated view ray.
std::string sky_fragment_source(const std::string& common, const std::string& fragment,
                                bool equirect, bool below_horizon, const Constants& constants) {
  std::string s = "#version 330 core\n";
  if (equirect) s += "#define ZERAV_SKY_EQUIRECT\n";
  // The wrapper below does not test this define itself; only the sky code passed in can use it to
  // leave out work for its lower half.
  if (below_horizon) s += "#define ZERAV_SKY_BELOW_HORIZON\n";
  s += std::string(SHARED) + globals_block();
  s += R"(
in vec3 v_dir;
in vec2 v_uv;
out vec4 zerav_out;
uniform vec4 zerav_sky_fog;  // linear colour, amount
vec3 EYEDIR;
vec2 SKY_UV;
vec3 ALBEDO;
)";
  s += "#line 1\n" + common + fragment;
  // The panorama branch is the inverse of zerav_equirect, so what is written at a texel is found
  // again by the same direction: (0.75, 0.5) gives phi and theta of a quarter turn, direction (1,
  // 0, 0), which zerav_equirect maps back to (0.75, 0.5). The two formulas have to change
  // together. The ray is normalised per pixel because interpolation does not keep its length.
  s += R"(
void main() {
#ifdef ZERAV_SKY_EQUIRECT
  float phi = (v_uv.x - 0.5) * 6.2831853;
  float theta = v_uv.y * 3.14159265;
  EYEDIR = vec3(sin(theta) * sin(phi), cos(theta), -sin(theta) * cos(phi));
#else
  EYEDIR = normalize(v_dir);
#endif
  SKY_UV = v_uv;
  ALBEDO = vec3(0.0);
  fragment();
  zerav_out = vec4(mix(ALBEDO, zerav_sky_fog.rgb, zerav_sky_fog.w), 1.0);
}
)";
  // Applied to the finished text, so the globals and the wrapper's own zerav_sky_fog can be made
  // constant as well as the sky code's uniforms.
  return constants.empty() ? s : with_constants(s, constants);
}

// "#[fragment]" is a marker, not GLSL: the text has to be split there, the first part serving as
// `common` and the second as `fragment`. A curve below 1 reaches the top colour sooner: at a
// height of 0.25 a curve of 0.5 is already halfway. The floor of 0.001 avoids pow(0, 0) at the
// horizon, which is undefined.
const char* const GRADIENT_SKY = R"(
uniform vec3 sky_top;
uniform vec3 sky_horizon;
uniform vec3 ground_horizon;
uniform vec3 ground_bottom;
uniform float curve;
#[fragment]
void fragment() {
  float e = clamp(EYEDIR.y, -1.0, 1.0);
  float k = max(curve, 0.001);
  if (e >= 0.0) {
    ALBEDO = mix(sky_horizon, sky_top, clamp(pow(e, k), 0.0, 1.0));
  } else {
    ALBEDO = mix(ground_horizon, ground_bottom, clamp(pow(-e, k), 0.0, 1.0));
  }
}
)";

// The same attribute-free triangle as the sky's, for passes that read an image through v_uv. The
// text starts with #version on its first line because GLSL allows only blanks and comments before
// it. The flip moves the position and leaves v_uv alone; it also reverses the triangle's winding,
// so face culling would drop one of the two forms.
const char* const FULLSCREEN_VS = R"(#version 330 core
out vec2 v_uv;
uniform float zerav_flip;  // 1: upside down (images read back top row first)
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  v_uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
  if (zerav_flip > 0.5) gl_Position.y = -gl_Position.y;
}
)";

// Builds the fragment stage of an image drawn by a shader file over a whole rect. It expects a
// vertex stage that outputs v_uv. The file's fragment() gets UV and writes ALBEDO and ALPHA, and
// it can use TIME and the globals, but none of the mesh values such as NORMAL.
std::string rect_fragment_source(const std::string& common, const std::string& fragment) {
  std::string s = "#version 330 core\n" + std::string(SHARED) + globals_block();
  s += R"(
in vec2 v_uv;
out vec4 zerav_out;
vec2 UV;
vec3 ALBEDO;
float ALPHA;
)";
  s += "#line 1\n" + common + fragment;
  // v_uv has its origin at the bottom and UV at the top, so the upper edge (v_uv.y = 1) is UV.y =
  // 0. ALPHA starts at 1, so a file that never writes it draws an opaque image.
  s += R"(
void main() {
  UV = vec2(v_uv.x, 1.0 - v_uv.y);
  ALBEDO = vec3(0.0);
  ALPHA = 1.0;
  fragment();
  zerav_out = vec4(ALBEDO, clamp(ALPHA, 0.0, 1.0));
}
)";
  return s;
}

namespace {

// How the post passes read the scene: `scene_at(uv)` filtered like a texture read, and
// `scene_texel(ivec2)`. With samples (SCENE_SAMPLES n) the scene is the multisample image
// itself, each texel the mean of its samples: no separate resolve pass writes and reads it.
const char* const SCENE_READ = R"(
#ifdef SCENE_SAMPLES
uniform sampler2DMS scene;
ivec2 scene_size() { return textureSize(scene); }
vec4 scene_texel(ivec2 p) {
#ifdef SCENE_SAMPLE_PAIR
  // The standard four-sample pattern: 0 and 3 lie a quarter of a pixel apart across and three
  // quarters down, about its centre. Each fetch is a good part of the pass's cost.
  return 0.5 * (texelFetch(scene, p, 0) + texelFetch(scene, p, 3));
#else
  vec4 s = vec4(0.0);
  for (int i = 0; i < SCENE_SAMPLES; ++i) s += texelFetch(scene, p, i);
  return s * (1.0 / float(SCENE_SAMPLES));
#endif
}
vec4 scene_at(vec2 uv) {
  ivec2 size = scene_size();
  vec2 f = uv * vec2(size) - 0.5;
  vec2 w = fract(f);
  ivec2 p0 = clamp(ivec2(floor(f)), ivec2(0), size - 1);
  ivec2 p1 = min(p0 + 1, size - 1);
  return mix(mix(scene_texel(p0), scene_texel(ivec2(p1.x, p0.y)), w.x),
             mix(scene_texel(ivec2(p0.x, p1.y)), scene_texel(p1), w.x), w.y);
}
#else
uniform sampler2D scene;
ivec2 scene_size() { return textureSize(scene, 0); }
vec4 scene_texel(ivec2 p) { return texelFetch(scene, p, 0); }
vec4 scene_at(vec2 uv) { return texture(scene, uv); }
#endif
)";

// Has to be added before SCENE_READ, which chooses its sampler type by this define. For 0 or 1
// samples it is empty and the scene is read as an ordinary texture, so the count must agree with
// the kind of image that is bound.
std::string scene_samples(uint32_t samples) {
  return samples > 1 ? fmt::format("#define SCENE_SAMPLES {}\n", samples) : std::string();
}

}  // namespace

// Writes a value as GLSL source, or returns an empty string when it has no such form. A float of 1
// becomes "1.00000000" and 0.1 becomes "0.100000001": nine significant digits are enough to get
// the same float back.
std::string constant_literal(const UniformValue& value) {
  std::string r;
  bool finite = true;
  // Every digit a float needs and a decimal point, so that each is read back exactly.
  auto num = [&](float x) {
    // Gathers over each component: GLSL has no literal for infinity or NaN, so a single bad
    // component makes the whole value come back empty at the end.
    finite = finite && std::isfinite(x);
    return fmt::format("{:#.9g}", x);
  };
  // Reads n floats in a row from the address of the first, which relies on glm keeping the
  // components next to each other.
  auto vec = [&](const float* x, int n) {
    r = fmt::format("vec{}(", n);
    for (int i = 0; i < n; ++i) r += (i ? ", " : "") + num(x[i]);
    r += ")";
  };
  switch (value.index()) {
    case 0:
      r = num(std::get<float>(value));
      break;
    case 1:
      r = fmt::format("{}", std::get<int>(value));
      break;
    case 2:
      r = std::get<bool>(value) ? "true" : "false";
      break;
    case 3:
      vec(&std::get<glm::vec2>(value).x, 2);
      break;
    case 4:
      vec(&std::get<glm::vec3>(value).x, 3);
      break;
    case 5:
      vec(&std::get<glm::vec4>(value).x, 4);
      break;
    case 6: {
      const glm::mat4& m = std::get<glm::mat4>(value);
      // The sixteen floats are written column by column, the order in which glm stores them and
      // GLSL's mat4 constructor takes them. The helper starts the text with "vec16", five
      // characters, which the next line swaps for "mat4".
      vec(&m[0][0], 16);
      r = "mat4" + r.substr(5);
      break;
    }
    default:
      return {};
  }
  return finite ? r : std::string();
}

// Writes the tonemap's values as constants for tonemap_source. It must be called with the same
// features, since that source drops its uniform declarations once it is given constants and relies
// on finding each name it uses here. An empty result means that the values cannot be written;
// passed on, it makes tonemap_source fall back to uniforms.
std::string tonemap_constants(uint32_t features, const TonemapValues& v) {
  bool ok = true;
  // Notes a value without a literal and carries on; the text, broken by then, is thrown away at
  // the final return.
  auto lit = [&](const UniformValue& x) {
    std::string r = constant_literal(x);
    ok = ok && !r.empty();
    return r;
  };
  std::string s = "const float exposure = " + lit(v.exposure) + ";\n";
  if (features & TONEMAP_ACES) s += "const float white_scale = " + lit(v.white_scale) + ";\n";
  if (features & TONEMAP_GLOW) s += "const float glow_intensity = " + lit(v.glow_intensity) + ";\n";
  if (features & TONEMAP_ADJUST) s += "const vec3 adjust = " + lit(v.adjust) + ";\n";
  const uint32_t stops = tonemap_grade_stops(features);
  // A grade read from a texture needs no constants, and neither does a frame without a grade.
  if (stops > 0 && !(features & TONEMAP_GRADE_LUT)) {
    const GradeSteps& g = v.grade;
    // There is one change and one range per step between neighbouring stops, so three stops need
    // two of each. Any other size would make the loop below read past the lists or leave steps
    // out.
    if (g.delta.size() != stops - 1 || g.range.size() != stops - 1) return {};
    // The whole sum is one macro, so it must stay on a single line until the newline after the
    // loop. With one stop the macro is empty and the result is the base colour alone.
    s += "#define GRADE_BASE " + lit(g.base) + "\n#define GRADE_SUM";
    // Each step adds its share of its own colour change. With stops at 0, 0.25 and 1 the ranges
    // are (4, 0) and (1.333, -0.333): a value of 0.5 gives 2, clamped to 1, for the first step and
    // 0.333 for the second, so the whole first change and a third of the second are added to the
    // base.
    for (size_t i = 0; i + 1 < stops; ++i) {
      s += fmt::format(" gc += clamp(c * {0}.x + {0}.y, 0.0, 1.0) * {1};", lit(g.range[i]),
                       lit(g.delta[i]));
    }
    s += "\n";
  }
  return ok ? s : std::string();
}

// Glow and occlusion are blended in HDR, then exposure and the tonemap, then the colour
// adjustments and the grade in display space. Alpha holds luma for FXAA, or the scene's own
// alpha for views with a transparent background. Only what the frame uses is compiled in: a
// software rasterizer pays for a branch it skips as if it ran.
std::string tonemap_source(uint32_t features, const std::string& constants) {
  // The scene and tonemap defines come before SCENE_READ and the main text, which are cut to size
  // by them. `constants` is the text from tonemap_constants for the same features, or empty to
  // take the values from uniforms.
  std::string s = "#version 330 core\n";
  auto add = [&](uint32_t bit, const char* name) {
    if (features & bit) s += fmt::format("#define {}\n", name);
  };
  add(TONEMAP_AO, "AO");
  add(TONEMAP_GLOW, "GLOW");
  add(TONEMAP_GLOW_SCREEN, "GLOW_SCREEN");
  add(TONEMAP_ACES, "ACES");
  add(TONEMAP_ADJUST, "ADJUST");
  add(TONEMAP_GRADE_LUT, "GRADE_LUT");
  add(TONEMAP_KEEP_ALPHA, "KEEP_ALPHA");
  add(TONEMAP_ONE_TO_ONE, "ONE_TO_ONE");
  s += scene_samples(tonemap_samples(features));
  // The pair reads samples 0 and 3 by number, so it is defined only for a four-sample scene; with
  // other counts all samples are averaged.
  if (tonemap_samples(features) == 4) add(TONEMAP_SAMPLE_PAIR, "SCENE_SAMPLE_PAIR");
  const uint32_t stops = tonemap_grade_stops(features);
  // One stop gives 0 steps. GLSL has no arrays of length 0, which is why the text tests
  // GRADE_STEPS > 0 before it declares the step arrays and loops over them.
  if (stops > 0 && !(features & TONEMAP_GRADE_LUT))
    s += fmt::format("#define GRADE_STEPS {}\n", stops - 1);
  // CONSTANTS goes in together with the values, since it switches off the uniform declarations of
  // the same names; either one without the other would leave names missing or declared twice.
  if (!constants.empty()) s += "#define CONSTANTS\n" + constants;
  s += R"(
in vec2 v_uv;
out vec4 out_color;
#ifndef CONSTANTS
uniform float exposure;
#endif
)";
  s += SCENE_READ;
  // The order of the steps is part of the look. Occlusion darkens the scene before the glow is
  // added, so the glow itself is not darkened, and exposure scales both. The clamp before
  // display_encoded is needed because that fit holds only on 0 to 1. The luma in alpha is taken
  // last, from the colour as shown, for the passes that look for edges in it; with KEEP_ALPHA the
  // scene's alpha goes there instead, and alpha is then no measure of brightness.
  s += R"(
#ifdef AO
uniform sampler2D ao;
#endif
#ifdef GLOW
uniform sampler2D glow;
#ifndef CONSTANTS
uniform float glow_intensity;
#endif
#endif
#ifdef ACES
#ifndef CONSTANTS
uniform float white_scale;  // 1 / aces(white)
#endif
vec3 aces(vec3 x) {
  const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
  return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}
#endif
// x^(1 / 2.2) on 0..1 from the fourth roots of x^1..4, within 0.11 of a level of 255 (a
// power is a logarithm and an exponential per pixel on a software rasterizer, a square root
// one instruction).
vec3 display_encoded(vec3 x) {
  vec3 s = sqrt(x), q = sqrt(s);
  return q * 0.03343094 + s * 1.24119608 - s * q * 0.41552563 + x * 0.14132693;
}
#if defined(ADJUST) && !defined(CONSTANTS)
uniform vec3 adjust;  // brightness, contrast, saturation
#endif
#ifdef GRADE_LUT
uniform sampler2D grade;  // 256 x 1
#elif defined(GRADE_STEPS) && !defined(GRADE_SUM)
// The grade's stops per channel: the first colour, then per step to the next stop its change
// of colour and where along it a value lies (value * x + y, 0 to 1 across the step).
uniform vec3 grade_base;
#if GRADE_STEPS > 0
uniform vec3 grade_delta[GRADE_STEPS];
uniform vec2 grade_range[GRADE_STEPS];
#endif
#endif
void main() {
#ifdef ONE_TO_ONE
  // A pixel per texel of the scene: read it unfiltered.
  vec4 src = scene_texel(ivec2(v_uv * vec2(scene_size())));
#else
  vec4 src = scene_at(v_uv);
#endif
  vec3 c = src.rgb;
#ifdef AO
  // The occlusion is noisy per pixel by design: a small box of it smooths the noise away.
  vec2 at = 1.0 / vec2(textureSize(ao, 0));
  float o = texture(ao, v_uv + vec2(-at.x, -at.y)).r + texture(ao, v_uv + vec2(at.x, -at.y)).r +
            texture(ao, v_uv + vec2(-at.x, at.y)).r + texture(ao, v_uv + vec2(at.x, at.y)).r;
  c *= o * 0.25;
#endif
#ifdef GLOW
  vec3 g = texture(glow, v_uv).rgb * glow_intensity;
#ifdef GLOW_SCREEN
  // Screen: bright parts take less of the glow, so it brightens without burning out.
  c = c + g * (1.0 - clamp(c, 0.0, 1.0));
#else
  c += g;
#endif
#endif
  c *= exposure;
#ifdef ACES
  c = aces(c) * white_scale;
#endif
  c = display_encoded(clamp(c, 0.0, 1.0));
#ifdef ADJUST
  c *= adjust.x;
  c = (c - 0.5) * adjust.y + 0.5;
  float l = dot(c, vec3(0.299, 0.587, 0.114));
  c = clamp(mix(vec3(l), c, adjust.z), 0.0, 1.0);
#endif
#ifdef GRADE_LUT
  // Half-texel inset so 0 and 1 land on the end stops.
  vec3 gi = c * (255.0 / 256.0) + 0.5 / 256.0;
  c = vec3(texture(grade, vec2(gi.r, 0.5)).r, texture(grade, vec2(gi.g, 0.5)).g,
           texture(grade, vec2(gi.b, 0.5)).b);
#elif defined(GRADE_SUM)
  vec3 gc = GRADE_BASE;
  GRADE_SUM
  c = gc;
#elif defined(GRADE_STEPS)
  vec3 gc = grade_base;
#if GRADE_STEPS > 0
  for (int i = 0; i < GRADE_STEPS; ++i) {
    gc += clamp(c * grade_range[i].x + grade_range[i].y, 0.0, 1.0) * grade_delta[i];
  }
#endif
  c = gc;
#endif
#ifdef KEEP_ALPHA
  out_color = vec4(c, clamp(src.a, 0.0, 1.0));
#else
  out_color = vec4(c, dot(c, vec3(0.299, 0.587, 0.114)));
#endif
}
)";
  return s;
}

// The first glow level: what lies above the threshold, its luminance capped, plus the bloom
// share of everything. At half size it filters the average of four taps; a coarser first
// level (the finer ones add nothing) spreads its taps to cover its pixel and filters each,
// as the finer levels would have before halving.
std::string glow_prefilter_source(bool per_tap, uint32_t samples) {
  // `per_tap` decides whether the threshold is applied to each tap or to their average. With a
  // threshold of 1, one tap at 4 and three at 0, the average is 1 and nothing shines, while
  // filtering each gives 3 / 4 = 0.75, so a small bright spot is not lost at a coarse first level.
  std::string s = "#version 330 core\n";
  if (per_tap) s += "#define PER_TAP\n";
  s += scene_samples(samples);
  s += SCENE_READ;
  // In shine() the cap scales the whole colour, which keeps its hue. With threshold 1, cap 4 and
  // bloom 0.1, a white of 8 is cut to 4 and gives 3 + 0.4 = 3.4. In tap() the mix with a boolean
  // vector selects rather than blends, so a NaN does not reach the result. The sample numbers are
  // taken modulo the count, so with two samples they alternate between 0 and 1, and p is at least
  // 1 because the texel before it is read.
  s += R"(
in vec2 v_uv;
out vec4 out_color;
uniform vec2 texel;  // of the source, times the half width of the first level's pixel
uniform vec3 params;  // threshold, luminance cap, bloom
// A NaN or infinite pixel of the scene would spread through every wider level: it counts as dark
// (NaN) or as the brightest half float (infinity).
vec3 tap(vec2 at) {
#if defined(SCENE_SAMPLES) && defined(PER_TAP)
  // The tap lies on a texel corner: the four texels around it, one sample of each, a different
  // one per texel (what shines is blurred wide from here; the image keeps every sample).
  ivec2 p = clamp(ivec2(floor(at * vec2(scene_size()) + 0.5)), ivec2(1), scene_size() - 1);
  vec3 c = 0.25 * (texelFetch(scene, p - ivec2(1, 1), 0).rgb +
                   texelFetch(scene, p - ivec2(0, 1), 1 % SCENE_SAMPLES).rgb +
                   texelFetch(scene, p - ivec2(1, 0), 2 % SCENE_SAMPLES).rgb +
                   texelFetch(scene, p, 3 % SCENE_SAMPLES).rgb);
#else
  vec3 c = scene_at(at).rgb;
#endif
  return mix(min(c, vec3(65504.0)), vec3(0.0), isnan(c));
}
vec3 shine(vec3 c) {
  float l = dot(c, vec3(0.2126, 0.7152, 0.0722));
  if (l > params.y) c *= params.y / l;
  return max(c - vec3(params.x), vec3(0.0)) + c * params.z;
}
void main() {
  vec3 a = tap(v_uv + texel * vec2(-0.5, -0.5)), b = tap(v_uv + texel * vec2(0.5, -0.5));
  vec3 c = tap(v_uv + texel * vec2(-0.5, 0.5)), d = tap(v_uv + texel * vec2(0.5, 0.5));
#ifdef PER_TAP
  out_color = vec4(0.25 * (shine(a) + shine(b) + shine(c) + shine(d)), 1.0);
#else
  out_color = vec4(shine(0.25 * (a + b + c + d)), 1.0);
#endif
}
)";
  return s;
}

// A level of a mipmap straight from the full image: the average of the block of texels its
// pixel covers, as a mipmap's box filter halving level by level takes it. Each bilinear read at
// the corner four texels share is their average; `span` reads across and up (0: a copy).
const char* const HALVE_FS = R"(#version 330 core
out vec4 out_color;
uniform sampler2D image;
uniform ivec2 span;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  if (span.x == 0) {
    out_color = texelFetch(image, p, 0);
    return;
  }
  vec2 texel = 1.0 / vec2(textureSize(image, 0));
  vec2 first = vec2(p * span * 2 + 1);
  vec4 sum = vec4(0.0);
  for (int y = 0; y < span.y; ++y) {
    for (int x = 0; x < span.x; ++x) sum += texture(image, (first + vec2(x, y) * 2.0) * texel);
  }
  out_color = sum / float(span.x * span.y);
}
)";

// Halving: four bilinear taps a texel apart average sixteen texels.
const char* const GLOW_DOWN_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D image;
uniform vec2 texel;  // of the source
void main() {
  out_color = vec4(0.25 * (texture(image, v_uv + texel * vec2(-1.0, -1.0)).rgb +
                           texture(image, v_uv + texel * vec2(1.0, -1.0)).rgb +
                           texture(image, v_uv + texel * vec2(-1.0, 1.0)).rgb +
                           texture(image, v_uv + texel * vec2(1.0, 1.0)).rgb), 1.0);
}
)";

// Doubling: this level's weight times itself plus the wider levels spread by a tent. A level
// of weight 0 is not read, and the widest has nothing wider.
std::string glow_up_source(bool level, bool wider) {
  // The flags leave out a read that would add nothing, together with its cost. With both off the
  // shader would write black.
  std::string s = "#version 330 core\n";
  if (level) s += "#define LEVEL\n";
  if (wider) s += "#define WIDER\n";
  // The passes have to run from the widest level to the finest, because `wider` holds the sum
  // already built from the levels below. The factor 0.25 averages the four diagonal taps, so the
  // spreading blurs the light without adding any; brightness is set by the two weights alone.
  s += R"(
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D level;   // this level
uniform sampler2D wider;   // the sum of the levels below, half this size
uniform vec2 wider_texel;
uniform float wider_weight;  // 1, or the widest level's weight when it is read from the way down
uniform float weight;
void main() {
  vec3 c = vec3(0.0);
#ifdef LEVEL
  c += texture(level, v_uv).rgb * weight;
#endif
#ifdef WIDER
  vec2 t = wider_texel;
  c += (0.25 * wider_weight) *
       (texture(wider, v_uv + vec2(-t.x, -t.y)).rgb + texture(wider, v_uv + vec2(t.x, -t.y)).rgb +
        texture(wider, v_uv + vec2(-t.x, t.y)).rgb + texture(wider, v_uv + vec2(t.x, t.y)).rgb);
#endif
  out_color = vec4(c, 1.0);
}
)";
  return s;
}

// Ambient occlusion at half size from the depth buffer: points around each pixel within the
// radius that lie in front of the surface darken it.
const char* const SSAO_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D depth;
uniform mat4 inv_projection;
uniform mat4 projection;
uniform vec2 params;  // radius (m), intensity
uniform vec2 texel;   // of the depth image
// The view-space point of the depth texel under `uv`, placed at that texel's centre: on
// surfaces seen at a grazing angle depth changes fast across a texel. The occlusion image is
// half the depth's size, so its pixel centres fall on the depth's texel edges: the small nudge
// picks the same side each time, where rounding alone picked either, column by column.
vec3 view_pos(vec2 uv) {
  uv = (floor(uv / texel + 0.01) + 0.5) * texel;
  float d = texture(depth, uv).r;
  vec4 p = inv_projection * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
  return p.xyz / p.w;
}
void main() {
  if (texture(depth, v_uv).r >= 1.0) {
    out_color = vec4(1.0);
    return;
  }
  vec3 p = view_pos(v_uv);
  // The normal from the nearer neighbour on each axis, so edges against the sky or a far
  // surface do not tilt it.
  vec3 l = view_pos(v_uv - vec2(texel.x, 0.0)), r = view_pos(v_uv + vec2(texel.x, 0.0));
  vec3 d = view_pos(v_uv - vec2(0.0, texel.y)), u = view_pos(v_uv + vec2(0.0, texel.y));
  vec3 dx = abs(r.z - p.z) < abs(p.z - l.z) ? r - p : p - l;
  vec3 dy = abs(u.z - p.z) < abs(p.z - d.z) ? u - p : p - d;
  vec3 n = normalize(cross(dx, dy));
  float angle = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
  // Points on a spiral in the surface's own plane, lifted off it: a flat surface hides none.
  vec3 t = normalize(abs(n.y) < 0.9 ? cross(n, vec3(0.0, 1.0, 0.0)) : cross(n, vec3(1.0, 0.0, 0.0)));
  vec3 b = cross(n, t);
  float occlusion = 0.0;
  const int SAMPLES = 8;
  for (int i = 0; i < SAMPLES; ++i) {
    float a = angle + float(i) * 2.3999632;
    float r = params.x * (float(i) + 0.5) / float(SAMPLES);
    vec3 s = p + (t * cos(a) + b * sin(a)) * r + n * r * 0.3;
    vec4 c = projection * vec4(s, 1.0);
    vec2 suv = c.xy / c.w * 0.5 + 0.5;
    vec3 q = view_pos(suv);
    float range = smoothstep(0.0, 1.0, params.x / max(abs(p.z - q.z), 1e-4));
    // The margin grows with distance, where depth holds fewer steps per metre.
    occlusion += (q.z >= s.z + 0.02 - 0.004 * p.z ? 1.0 : 0.0) * range;
  }
  float ao = 1.0 - occlusion / float(SAMPLES);
  out_color = vec4(vec3(pow(clamp(ao, 0.0, 1.0), params.y)), 1.0);
}
)";

// FXAA in the form of a small edge-aware blur along the local luma gradient; alpha holds luma.
// Every read it makes (the scaled pixel, the neighbours' luma, the blur's four taps) lies within
// the 3 x 3 texels around the nearest one, so those nine are fetched once and filtered here: on a
// software rasterizer a fetch costs a fraction of a filtered read, and nine replace five reads
// and four fetches.
const char* const FINAL_FS = R"(#version 330 core
#ifndef LUMA_ALPHA
#define LUMA_ALPHA 0
#endif
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D image;
vec3 t[9];  // the 3 x 3 texels, row by row from below
// Bilinear weights of the texels before, at and after the nearest one, for an offset of -1..1
// from its centre.
vec3 tents(float q) { return vec3(max(-q, 0.0), 1.0 - abs(q), max(q, 0.0)); }
vec3 filtered(vec2 q) {
  vec3 wx = tents(q.x), wy = tents(q.y);
  return (t[0] * wx.x + t[1] * wx.y + t[2] * wx.z) * wy.x +
         (t[3] * wx.x + t[4] * wx.y + t[5] * wx.z) * wy.y +
         (t[6] * wx.x + t[7] * wx.y + t[8] * wx.z) * wy.z;
}
void main() {
  ivec2 size = textureSize(image, 0);
  vec2 p = v_uv * vec2(size);  // a product: a division per pixel costs more
  ivec2 at = ivec2(p);
  ivec2 top = size - 1;
  float l[9];
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      vec4 c = texelFetch(image, clamp(at + ivec2(i - 1, j - 1), ivec2(0), top), 0);
      t[3 * j + i] = c.rgb;
      l[3 * j + i] = c.a;
    }
  }
  // This pixel's offset from the nearest texel's centre; the taps stay within a texel of it.
  vec2 f = p - vec2(at) - 0.5;
  vec3 wx = tents(f.x), wy = tents(f.y);
  vec3 m = filtered(f);
  float lm = dot(vec3(l[0], l[1], l[2]) * wy.x + vec3(l[3], l[4], l[5]) * wy.y +
                 vec3(l[6], l[7], l[8]) * wy.z, wx);
  float ln = l[7], ls = l[1], le = l[5], lw = l[3];
  float lo = min(lm, min(min(ln, ls), min(le, lw)));
  float hi = max(lm, max(max(ln, ls), max(le, lw)));
  vec2 dir = vec2(-(ln - ls), le - lw);
  dir /= max(length(dir), 1e-4);
  vec3 a = 0.5 * (filtered(f + dir * (1.0 / 3.0 - 0.5)) + filtered(f + dir * (2.0 / 3.0 - 0.5)));
  vec3 b = a * 0.5 + 0.25 * (filtered(f - dir * 0.5) + filtered(f + dir * 0.5));
  float lb = dot(b, vec3(0.299, 0.587, 0.114));
  vec3 edge = (lb < lo || lb > hi) ? a : b;
  vec3 c = hi - lo < max(0.0312, hi * 0.125) ? m : edge;
  out_color = vec4(c, LUMA_ALPHA != 0 ? dot(c, vec3(0.299, 0.587, 0.114)) : 1.0);
}
)";

// Gives the antialiasing shader in one of two forms: with luma in alpha, which the upscaler reads
// to find edges, or with alpha 1 for a result that nothing measures further.
std::string final_source(bool luma_alpha) {
  std::string s = FINAL_FS;
  // The define goes in right after the first line: #version has to stay first, and the define has
  // to come before the #ifndef that would otherwise set LUMA_ALPHA to 0.
  if (luma_alpha) s.insert(s.find('\n') + 1, "#define LUMA_ALPHA 1\n");
  return s;
}

// Edge-adaptive upscaling (the first of the upscaler's two passes): each output pixel takes the
// twelve input texels around it, weighted by a windowed lanczos-like kernel that is stretched
// along the local edge and squeezed across it, then clamped to the four nearest texels so the
// kernel's negative lobes cannot ring. Alpha holds the texels' luma (the tonemap writes it).
const char* const UPSCALE_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D image;
uniform vec2 input_size;
// One texel's share of the edge direction and of the edge's strength, from its four neighbours,
// weighted by the texel's bilinear weight `w`.
void edge(inout vec2 dir, inout float len, float w, float lb, float ll, float lc, float lr,
          float ld) {
  float dx = lr - ll, dy = ld - lb;
  float sx = abs(lr - lc) > abs(lc - ll) ? abs(lr - lc) : abs(lc - ll);
  float sy = abs(ld - lc) > abs(lc - lb) ? abs(ld - lc) : abs(lc - lb);
  float lx = clamp(abs(dx) / max(sx, 1e-5), 0.0, 1.0);
  float ly = clamp(abs(dy) / max(sy, 1e-5), 0.0, 1.0);
  dir += vec2(dx, dy) * w;
  len += (lx * lx + ly * ly) * w;
}
void tap(inout vec3 sum, inout float total, vec2 off, vec2 dir, vec2 len2, float lob, float clp,
         vec3 c) {
  vec2 v = vec2(dot(off, dir), dot(off, vec2(-dir.y, dir.x))) * len2;
  float d2 = min(dot(v, v), clp);
  // (25/16 (2/5 x^2 - 1)^2 - (25/16 - 1)) (lob x^2 - 1)^2: lanczos 2 without its sines.
  float wb = 0.4 * d2 - 1.0;
  float wa = lob * d2 - 1.0;
  float w = (1.5625 * wb * wb - 0.5625) * (wa * wa);
  sum += c * w;
  total += w;
}
void main() {
  vec2 p = v_uv * input_size - 0.5;
  vec2 fp = floor(p);
  vec2 f = p - fp;
  ivec2 at = ivec2(fp);
  ivec2 top = ivec2(input_size) - 1;
  //     b c
  //   e f g h
  //   i j k l
  //     n o      (f is the texel at or before p; rows run down the picture)
  vec4 t[12];
  const ivec2 o[12] = ivec2[12](ivec2(0, -1), ivec2(1, -1), ivec2(-1, 0), ivec2(0, 0),
                                ivec2(1, 0), ivec2(2, 0), ivec2(-1, 1), ivec2(0, 1),
                                ivec2(1, 1), ivec2(2, 1), ivec2(0, 2), ivec2(1, 2));
  for (int i = 0; i < 12; ++i) t[i] = texelFetch(image, clamp(at + o[i], ivec2(0), top), 0);
  float b = t[0].a, c = t[1].a, e = t[2].a, F = t[3].a, g = t[4].a, h = t[5].a;
  float I = t[6].a, j = t[7].a, k = t[8].a, l = t[9].a, n = t[10].a, O = t[11].a;
  vec2 dir = vec2(0.0);
  float len = 0.0;
  edge(dir, len, (1.0 - f.x) * (1.0 - f.y), b, e, F, g, j);
  edge(dir, len, f.x * (1.0 - f.y), c, F, g, h, k);
  edge(dir, len, (1.0 - f.x) * f.y, F, I, j, k, n);
  edge(dir, len, f.x * f.y, g, j, k, l, O);
  float d2 = dot(dir, dir);
  dir = d2 < 1.0 / 32768.0 ? vec2(1.0, 0.0) : dir * inversesqrt(d2);
  len *= 0.5;
  len *= len;
  // Along a diagonal the kernel reaches further (the texels lie further apart that way).
  float stretch = dot(dir, dir) / max(abs(dir.x), abs(dir.y));
  vec2 len2 = vec2(1.0 + (stretch - 1.0) * len, 1.0 - 0.5 * len);
  float lob = 0.5 - 0.29 * len;
  float clp = 1.0 / lob;
  vec3 sum = vec3(0.0);
  float total = 0.0;
  for (int i = 0; i < 12; ++i) tap(sum, total, vec2(o[i]) - f, dir, len2, lob, clp, t[i].rgb);
  vec3 lo = min(min(t[3].rgb, t[4].rgb), min(t[7].rgb, t[8].rgb));
  vec3 hi = max(max(t[3].rgb, t[4].rgb), max(t[7].rgb, t[8].rgb));
  out_color = vec4(clamp(sum / total, lo, hi), 1.0);
}
)";

// Contrast-adaptive sharpening (the second pass): each pixel pushed away from its four
// neighbours by the most it can be without leaving their range, less where the neighbourhood
// looks like noise. `sharpness`: the share of that most, 1 the strongest.
const char* const SHARPEN_FS = R"(#version 330 core
in vec2 v_uv;
out vec4 out_color;
uniform sampler2D image;
uniform float sharpness;
float luma(vec3 c) { return c.g + 0.5 * (c.r + c.b); }
void main() {
  ivec2 at = ivec2(gl_FragCoord.xy);
  ivec2 top = textureSize(image, 0) - 1;
  vec3 b = texelFetch(image, clamp(at + ivec2(0, 1), ivec2(0), top), 0).rgb;
  vec3 d = texelFetch(image, clamp(at - ivec2(1, 0), ivec2(0), top), 0).rgb;
  vec3 e = texelFetch(image, at, 0).rgb;
  vec3 f = texelFetch(image, clamp(at + ivec2(1, 0), ivec2(0), top), 0).rgb;
  vec3 h = texelFetch(image, clamp(at - ivec2(0, 1), ivec2(0), top), 0).rgb;
  vec3 mn = min(min(b, d), min(f, h));
  vec3 mx = max(max(b, d), max(f, h));
  // The negative lobe that brings the pixel to 0 or to 1 at most, per channel.
  vec3 hit_lo = min(mn, e) / (4.0 * mx + 1e-5);
  vec3 hit_hi = (1.0 - max(mx, e)) / (4.0 * mn - 4.0 - 1e-5);
  vec3 lobe3 = max(-hit_lo, hit_hi);
  float lobe = max(-0.1875, min(max(lobe3.r, max(lobe3.g, lobe3.b)), 0.0)) * sharpness;
  // Noise: the centre far from the mean of its neighbours against the spread of the five.
  float lb = luma(b), ld = luma(d), le = luma(e), lf = luma(f), lh = luma(h);
  float spread = max(max(max(lb, ld), max(lf, lh)), le) - min(min(min(lb, ld), min(lf, lh)), le);
  float nz = clamp(abs(0.25 * (lb + ld + lf + lh) - le) / max(spread, 1e-5), 0.0, 1.0);
  lobe *= 1.0 - 0.5 * nz;
  out_color = vec4((lobe * (b + d + f + h) + e) / (4.0 * lobe + 1.0), 1.0);
}
)";

}  // namespace zerav::render::glsl
