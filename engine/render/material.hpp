// Materials: the one standard material (colour, texture, light response, blending and the
// other switches), shader materials from GLSL files with named uniforms, and the cache that
// shares standard materials equal by value.
#pragma once

#include "engine/render/resource.hpp"
#include "engine/render/texture.hpp"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zerav::render {

enum class CullMode : uint8_t { BACK, FRONT, DISABLED };
// OPAQUE draws in the opaque pass; ALPHA and ADD blend in the transparent pass, back to front.
enum class BlendMode : uint8_t { OPAQUE, ALPHA, ADD };
enum class BillboardMode : uint8_t { DISABLED, ENABLED, FIXED_Y, PARTICLES };

// How a material draws, shared by both kinds.
struct RenderState {
  BlendMode blend = BlendMode::OPAQUE;
  CullMode cull = CullMode::BACK;
  bool depth_test = true;
  bool depth_write = true;  // transparent materials never write depth
  bool unshaded = false;
  int render_priority = 0;  // higher draws later within its pass
  bool operator==(const RenderState&) const = default;
};

class Material {
 public:
  enum class Kind : uint8_t { STANDARD, SHADER };
  explicit Material(Kind kind) : kind_(kind) {}
  virtual ~Material() = default;
  Kind kind() const { return kind_; }
  virtual RenderState render_state() const = 0;
  bool transparent() const { return render_state().blend != BlendMode::OPAQUE; }

 private:
  Kind kind_;
};

class StandardMaterial : public Material {
 public:
  StandardMaterial() : Material(Kind::STANDARD) {}

  glm::vec4 albedo_color{1.0f};
  std::shared_ptr<Texture> albedo_texture;
  bool vertex_color_use_as_albedo = false;
  float roughness = 1.0f;
  float metallic = 0.0f;
  float metallic_specular = 0.5f;
  // A tangent-space normal map (green up) over the UVs, strength `normal_scale`.
  bool normal_enabled = false;
  std::shared_ptr<Texture> normal_texture;
  float normal_scale = 1.0f;
  // Texture coordinates: UV times scale plus offset; triplanar projects the textures along
  // the world axes instead (blended by the normal, sharper with a higher sharpness), so rocks
  // and cliffs need no UVs.
  glm::vec3 uv1_scale{1.0f};
  glm::vec3 uv1_offset{0.0f};
  bool uv1_triplanar = false;
  float uv1_triplanar_sharpness = 1.0f;
  bool emission_enabled = false;
  glm::vec3 emission{0.0f};
  float emission_energy = 1.0f;
  bool rim_enabled = false;
  float rim = 1.0f;
  float rim_tint = 0.5f;
  RenderState state;
  // Dithered fade in with distance from the camera: invisible nearer than `fade_min`, whole
  // beyond `fade_max` (the near fade of the world).
  bool distance_fade = false;
  float distance_fade_min = 0.0f;
  float distance_fade_max = 10.0f;
  BillboardMode billboard = BillboardMode::DISABLED;
  bool billboard_keep_scale = false;

  RenderState render_state() const override { return state; }
  std::shared_ptr<StandardMaterial> duplicate() const;
  // Equal by value: every field, the texture by identity.
  bool same_look(const StandardMaterial& other) const;
  size_t look_hash() const;
};

// One standard material per look: asking twice with equal settings gives the same object, so
// batches and comparisons work by pointer. Materials from the cache must not be changed; those
// no one holds any more are let go now and then.
std::shared_ptr<StandardMaterial> shared_material(const StandardMaterial& look);
size_t shared_material_count();

// A uniform value: numbers, vectors, a matrix or a texture.
using UniformValue = std::variant<float, int, bool, glm::vec2, glm::vec3, glm::vec4, glm::mat4,
                                  std::shared_ptr<Texture>>;
bool same_uniform(const UniformValue& a, const UniformValue& b);

enum class UniformType : uint8_t { FLOAT, INT, BOOL, VEC2, VEC3, VEC4, MAT4, SAMPLER2D };

struct UniformInfo {
  std::string name;
  UniformType type = UniformType::FLOAT;
  std::optional<UniformValue> default_value;  // from an initialiser in the source
};

// A GLSL shader file. Code before the first section marker goes to both stages (uniforms and
// helpers); `#[vertex]` starts an optional `void vertex()`, `#[fragment]` a required
// `void fragment()`. A line `#pragma zerav <flags>` sets the default render state: unshaded,
// blend_alpha, blend_add, cull_disabled, cull_front, no_depth_test, no_depth_write.
// The names the stages see are listed in shader_source.hpp.
class Shader : public Resource {
 public:
  std::string path;  // for logs
  std::string common_code, vertex_code, fragment_code;
  std::vector<UniformInfo> uniforms;
  RenderState default_state;
  std::string error;          // non-empty when the source could not be split
  bool reads_screen = false;  // samples SCREEN_TEXTURE: the frame behind it is copied first

  static std::shared_ptr<Shader> from_source(std::string_view source, std::string name = "<code>");
  // Loads from the resource root, cached by path; null when missing or unreadable (logged).
  static std::shared_ptr<Shader> load(std::string_view relative_path);
  const UniformInfo* find_uniform(std::string_view name) const;
};

class ShaderMaterial : public Material {
 public:
  ShaderMaterial() : Material(Kind::SHADER) {}
  explicit ShaderMaterial(std::shared_ptr<Shader> s);

  std::shared_ptr<Shader> shader;
  RenderState state;

  void set_shader_parameter(std::string_view name, UniformValue value);
  // The set value, else the shader's default, else nullopt.
  std::optional<UniformValue> get_shader_parameter(std::string_view name) const;
  const std::map<std::string, UniformValue, std::less<>>& parameters() const { return params_; }

  RenderState render_state() const override { return state; }
  std::shared_ptr<ShaderMaterial> duplicate() const;

 private:
  std::map<std::string, UniformValue, std::less<>> params_;
};

// Global shader uniforms every shader sees (`zerav_focus`). Declared before the first frame is
// drawn; later declarations are refused with a log line because programs are already built.
namespace globals {
bool declare(std::string_view name, UniformValue initial);
bool set(std::string_view name, UniformValue value);
std::optional<UniformValue> get(std::string_view name);
const std::vector<std::pair<std::string, UniformValue>>& all();
// Called by the renderer when it draws its first frame.
void freeze();
bool frozen();
// Tests only: forget everything.
void reset_for_tests();
}  // namespace globals

}  // namespace zerav::render
