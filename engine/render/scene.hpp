// The drawable nodes: mesh instances, multi-mesh instances, cameras, lights and the world
// environment, and the viewport that gathers a Frame from a subtree (culling included).
//
// Sections: VisualInstance3D, MeshInstance3D, MultiMeshInstance3D, Camera3D, lights,
// WorldEnvironment, Viewport, subtree bounds.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/frame.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zerav::render {

constexpr uint32_t ALL_LAYERS = 0xFFFFF;  // the 20 render layers

// Anything drawn: render layers, shadow flag, visibility range, cull margin.
class VisualInstance3D : public Node3D {
 public:
  using Node3D::Node3D;

  uint32_t layers = 1;
  bool cast_shadow = true;
  // Drawn while the camera is at least `begin` and (when end > 0) less than `end` metres from
  // the centre of its box.
  float visibility_range_begin = 0.0f;
  float visibility_range_end = 0.0f;
  // When > 0, casts its shadow only while the camera is less than this from its box centre.
  float shadow_range_end = 0.0f;
  float extra_cull_margin = 0.0f;
  std::optional<Aabb> custom_aabb;  // replaces the computed local box for culling

  void set_layer(int bit, bool on);
  bool layer(int bit) const { return (layers >> bit) & 1u; }
  // The local box used for culling (custom or computed).
  Aabb local_aabb() const;
  Aabb world_aabb() const;

 protected:
  virtual Aabb computed_aabb() const { return {}; }
};

class MeshInstance3D : public VisualInstance3D {
 public:
  MeshInstance3D() = default;
  explicit MeshInstance3D(std::string name) : VisualInstance3D(std::move(name)) {}
  MeshInstance3D(std::string name, std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat = {});

  std::shared_ptr<Mesh> mesh;
  std::shared_ptr<Material> material_override;  // every surface
  std::shared_ptr<Material> material_overlay;   // drawn again over every surface
  float transparency = 0.0f;                    // 0 opaque .. 1 invisible
  // Bone matrices of a skinned mesh (engine/anim writes them); null draws the rest shape.
  std::shared_ptr<SkinPalette> skin_palette;
  // Casts its shadow from the mesh's coarsest detail level at any distance (a shade shows
  // only the outline); off, the shadow passes draw the level the view draws.
  bool coarse_shadow = false;

  void set_surface_override_material(size_t surface, std::shared_ptr<Material> m);
  std::shared_ptr<Material> surface_override_material(size_t surface) const;
  // The material a surface draws with: per-surface override, else the instance override, else
  // the surface's own, else null (the default material).
  std::shared_ptr<Material> active_material(size_t surface) const;

  // The mesh drawn at `distance` metres from the camera: the coarsest detail level of the mesh
  // whose distance is reached by `distance` times `lod_bias` (higher drops detail sooner; 0
  // keeps the full mesh).
  const Mesh* mesh_for_distance(float distance, float lod_bias) const;

  // Values for this instance only, over the shader material's own.
  void set_instance_shader_parameter(const std::string& name, UniformValue v);
  std::optional<UniformValue> instance_shader_parameter(const std::string& name) const;
  const ParamMap& instance_parameters() const { return instance_params_; }

 protected:
  Aabb computed_aabb() const override { return mesh ? mesh->aabb() : Aabb{}; }

 private:
  std::vector<std::shared_ptr<Material>> surface_overrides_;
  ParamMap instance_params_;
};

class MultiMeshInstance3D : public VisualInstance3D {
 public:
  MultiMeshInstance3D() = default;
  explicit MultiMeshInstance3D(std::string name) : VisualInstance3D(std::move(name)) {}

  std::shared_ptr<MultiMesh> multimesh;
  std::shared_ptr<Material> material_override;

 protected:
  Aabb computed_aabb() const override { return multimesh ? multimesh->aabb() : Aabb{}; }
};

class Camera3D : public Node3D {
 public:
  using Node3D::Node3D;
  ~Camera3D() override;

  enum class Projection : uint8_t { PERSPECTIVE, ORTHOGONAL };
  enum class KeepAspect : uint8_t { HEIGHT, WIDTH };
  Projection projection = Projection::PERSPECTIVE;
  // The field of view (perspective) or the extent in metres (orthogonal) is kept along this
  // axis whatever the aspect.
  KeepAspect keep_aspect = KeepAspect::HEIGHT;
  float fov = 75.0f;  // degrees
  float size = 1.0f;  // orthogonal extent, metres
  float near = 0.05f;
  float far = 4000.0f;
  uint32_t cull_mask = ALL_LAYERS;
  // Shifts the view along the camera's own right and up axes (camera shake).
  float h_offset = 0.0f;
  float v_offset = 0.0f;

  // Becomes the camera its view draws with; every other camera of the same view (the main
  // world or one sub-view) stops being current.
  void make_current();
  void clear_current();
  bool is_current() const { return current_; }

  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;
  glm::vec3 eye_position() const;
  // The ray through a pixel (origin top left) of a viewport of `size` pixels.
  glm::vec3 project_ray_origin(glm::vec2 pixel, glm::vec2 size) const;
  glm::vec3 project_ray_normal(glm::vec2 pixel, glm::vec2 size) const;
  // Where a world point lands on screen, in pixels from the top left.
  glm::vec2 unproject_position(const glm::vec3& world, glm::vec2 size) const;
  bool is_position_behind(const glm::vec3& world) const;

 private:
  // Current cameras are also listed apart, so finding a view's camera walks no tree.
  void set_current(bool on);
  bool current_ = false;
};

class Light3D : public Node3D {
 public:
  using Node3D::Node3D;
  glm::vec3 color{1.0f};
  float energy = 1.0f;
  bool shadow_enabled = false;
  float specular = 1.0f;  // share of the specular highlight
};

// Shines along its −z axis. The first one in a world is the sun: only it casts shadows.
class DirectionalLight3D : public Light3D {
 public:
  using Light3D::Light3D;
  glm::vec3 direction() const;

  int shadow_splits = 1;  // cascades: 1, 2 or 4
  float shadow_max_distance = 100.0f;
  bool shadow_blend_splits = false;
  float shadow_normal_bias = 1.0f;  // texels along the receiver's normal
  float shadow_bias = 0.1f;         // texels of depth
  float shadow_blur = 1.0f;         // filter radius in texels
  // The sun's apparent size in degrees; a larger sun softens the shadow edge.
  float angular_size = 0.0f;
};

class OmniLight3D : public Light3D {
 public:
  using Light3D::Light3D;
  float range = 5.0f;
  float attenuation = 1.0f;
  // Fades out between `begin` and `begin + length` metres from the camera.
  bool distance_fade_enabled = false;
  float distance_fade_begin = 40.0f;
  float distance_fade_length = 10.0f;
  // Energy after the distance fade for a camera at `eye`.
  float energy_from(const glm::vec3& eye) const;
};

class WorldEnvironment : public Node {
 public:
  using Node::Node;
  Environment environment;
};

// Gathers what a subtree draws through its current camera.
class Viewport {
 public:
  explicit Viewport(Node& world, glm::ivec2 size = {1280, 720}) : world_(&world), size_(size) {}

  Node& world() const { return *world_; }
  glm::ivec2 size() const { return size_; }
  void set_size(glm::ivec2 s) { size_ = glm::max(s, glm::ivec2(1)); }
  // Used when the subtree holds no WorldEnvironment.
  Environment environment;
  // The quality the frame is built for (shadow atlas, cascades, mesh detail).
  RenderSettings quality;
  // Draws through this camera instead of the world's current one (a sub-view looking at a
  // world it does not hold).
  const Camera3D* fixed_camera = nullptr;

  // The fixed camera, else the current camera of the subtree, else its first camera, else
  // null. Sub-views below the world are views of their own and are not searched.
  Camera3D* camera() const;
  // Blended billboards of few vertices that draw one after another with one material (a
  // crowd's name plates and bars) are turned to the camera here and drawn as one mesh: a
  // software renderer's submitting thread pays for each draw call in full.
  bool merge_billboards = true;

  // Frustum culling, masks and visibility ranges done; lists sorted for drawing. Without a
  // camera the frame is empty (only the background).
  Frame build_frame(double time = 0.0) const;

 private:
  // Meshes of merged billboards, refilled once no frame holds them and a few gatherings have
  // passed (the GPU may still be drawing the last ones).
  struct Built {
    std::shared_ptr<Mesh> mesh;
    uint64_t gathering = 0;
  };
  std::shared_ptr<Mesh> built_mesh() const;
  Node* world_;
  glm::ivec2 size_;
  mutable std::vector<Built> built_;
  mutable uint64_t gatherings_ = 0;
};

// A view of its own drawn into a texture that the UI draws: its children are its world (or
// `shared_world` when set, drawn through the view's own camera), with its own current camera,
// size, environment and clear colour. The hero viewer, the gear portrait and the effect
// warm-up view are sub-views.
class SubViewport : public Node {
 public:
  enum class Update : uint8_t { DISABLED, ONCE, ALWAYS };
  SubViewport() = default;
  explicit SubViewport(std::string name, glm::ivec2 size = {256, 256});

  glm::ivec2 size() const { return view_.size(); }
  void set_size(glm::ivec2 s) { view_.set_size(s); }
  // sRGB colour and alpha the view starts from; alpha 0 gives a transparent background.
  glm::vec4 clear_color{0.0f, 0.0f, 0.0f, 0.0f};
  Update update = Update::ALWAYS;
  int msaa = 0;
  Node* shared_world = nullptr;  // not owned; must outlive the view
  Environment& environment() { return view_.environment; }

  // The view's current camera (cameras of the view's own world only).
  Camera3D* camera() const;
  Frame build_frame(double time, const RenderSettings& quality) const;
  // What the renderer draws into; empty on the CPU side.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Draw once more (for Update::ONCE and DISABLED views).
  void request_render() { pending_ = true; }
  // The renderer asks whether to draw this frame; a pending request is used up.
  bool take_render();

 private:
  Viewport view_{*this, {256, 256}};
  std::shared_ptr<Texture> texture_ = std::make_shared<Texture>();
  bool pending_ = true;
};

// An image drawn on request by a shader material over its whole rect, on a transparent
// background (a body's recolour bakes its texture this way). It is drawn once per request.
class ShaderRectTarget : public Node {
 public:
  ShaderRectTarget() = default;
  explicit ShaderRectTarget(std::string name, glm::ivec2 rect_size = {256, 256})
      : Node(std::move(name)), size(rect_size) {}
  glm::ivec2 size{256, 256};
  std::shared_ptr<ShaderMaterial> material;
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void request_render() { pending_ = true; }
  bool take_render() {
    const bool r = pending_;
    pending_ = false;
    return r;
  }

 private:
  std::shared_ptr<Texture> texture_ = std::make_shared<Texture>();
  bool pending_ = true;
};

// The nearest sub-view holding `n`, else null (the main world).
SubViewport* view_of(const Node& n);

// The sun's cascades for a camera (tan_half_y: tangent of half the vertical field of view);
// casters are left to the caller.
SunShadow build_sun_shadow(const DirectionalLight3D& sun, const CameraData& camera,
                           float tan_half_y, float aspect, const RenderSettings& quality);

// The box around every visible drawable at or below `root`, in world space.
Aabb subtree_aabb(const Node& root);

// The material used for surfaces that have none.
const std::shared_ptr<StandardMaterial>& default_material();

}  // namespace zerav::render
