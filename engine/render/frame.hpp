// What one frame draws, gathered without GL: the camera, the lights, the environment and the
// lists of draw items after culling. The GL back end draws a Frame; tests inspect it.
#pragma once

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/mat4x4.hpp>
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
  const glm::mat4& instance_transform(size_t i) const { return transforms_.at(i); }
  glm::vec4 instance_color(size_t i) const { return colors_.at(i); }
  const std::vector<glm::mat4>& transforms() const { return transforms_; }
  const std::vector<glm::vec4>& colors() const { return colors_; }
  // The box around every visible instance of the mesh, in the multimesh's own space.
  Aabb aabb() const;

 private:
  std::vector<glm::mat4> transforms_;
  std::vector<glm::vec4> colors_;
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
  glm::mat4 view_projection() const { return projection * view; }
};

struct DirectionalLightData {
  glm::vec3 direction{0, -1, 0};  // the way the light travels
  glm::vec3 color{1.0f};
  float energy = 1.0f;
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

// The look of the world around the meshes. Colours are sRGB like material colours.
struct Environment {
  BackgroundMode background = BackgroundMode::COLOR;
  glm::vec3 background_color{0.3f, 0.3f, 0.3f};
  float background_energy = 1.0f;
  // The gradient sky: zenith to horizon above, horizon to nadir below; curve shapes the blend.
  glm::vec3 sky_top_color{0.38f, 0.45f, 0.55f};
  glm::vec3 sky_horizon_color{0.65f, 0.67f, 0.7f};
  glm::vec3 ground_horizon_color{0.65f, 0.67f, 0.7f};
  glm::vec3 ground_bottom_color{0.2f, 0.17f, 0.13f};
  float sky_curve = 0.15f;
  glm::vec3 ambient_color{0.0f};
  float ambient_energy = 1.0f;
  Tonemap tonemap = Tonemap::LINEAR;
  float exposure = 1.0f;
  float white = 1.0f;
  bool fog_enabled = false;
  glm::vec3 fog_color{0.5f, 0.6f, 0.7f};
  float fog_density = 0.01f;  // exponential, per metre
  float fog_sky_affect = 1.0f;
};

struct RenderSettings {
  int msaa = 0;  // samples: 0 (off), 2, 4 or 8
  bool fxaa = false;
  int anisotropy = 1;         // 1 (off) to 16
  float render_scale = 1.0f;  // 3D drawn at this share of the output size, then scaled up
  bool operator==(const RenderSettings&) const = default;
};

struct DrawItem {
  const Mesh* mesh = nullptr;
  size_t surface = 0;
  const Material* material = nullptr;
  glm::mat4 transform{1.0f};
  const MultiMesh* multimesh = nullptr;  // drawn instanced when set
  const ParamMap* instance_params = nullptr;
  float transparency = 0.0f;  // per instance, 0 opaque .. 1 invisible
  float depth = 0.0f;         // distance from the camera to the box centre
  int priority = 0;
  bool transparent = false;
  bool overlay = false;  // drawn over the instance's own surfaces
  uint64_t owner = 0;    // instance id, for tests and logs
};

struct Frame {
  CameraData camera;
  // The first is the sun; the others are fill lights.
  std::vector<DirectionalLightData> directional_lights;
  std::vector<PointLightData> point_lights;
  Environment environment;
  std::vector<DrawItem> opaque;       // sorted to draw
  std::vector<DrawItem> transparent;  // sorted back to front within priority
  double time = 0.0;
  size_t culled = 0;  // instances left out by the frustum, masks or visibility ranges

  static constexpr size_t MAX_POINT_LIGHTS = 16;
  static constexpr size_t MAX_DIRECTIONAL_LIGHTS = 4;
  // Sorts both lists into drawing order and keeps the point lights nearest the camera.
  void finish();
};

}  // namespace zerav::render
