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

  void set_surface_override_material(size_t surface, std::shared_ptr<Material> m);
  std::shared_ptr<Material> surface_override_material(size_t surface) const;
  // The material a surface draws with: per-surface override, else the instance override, else
  // the surface's own, else null (the default material).
  std::shared_ptr<Material> active_material(size_t surface) const;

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

  float fov = 75.0f;  // vertical, degrees
  float near = 0.05f;
  float far = 4000.0f;
  uint32_t cull_mask = ALL_LAYERS;
  // Shifts the view along the camera's own right and up axes (camera shake).
  float h_offset = 0.0f;
  float v_offset = 0.0f;

  // Becomes the camera its viewport draws with; every other camera of the tree stops being
  // current.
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
  bool current_ = false;
};

class Light3D : public Node3D {
 public:
  using Node3D::Node3D;
  glm::vec3 color{1.0f};
  float energy = 1.0f;
  bool shadow_enabled = false;  // kept for the shadow pass; nothing casts shadows yet
};

// Shines along its −z axis.
class DirectionalLight3D : public Light3D {
 public:
  using Light3D::Light3D;
  glm::vec3 direction() const;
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

  // The current camera of the subtree, else its first camera, else null.
  Camera3D* camera() const;
  // Frustum culling, masks and visibility ranges done; lists sorted for drawing. Without a
  // camera the frame is empty (only the background).
  Frame build_frame(double time = 0.0) const;

 private:
  Node* world_;
  glm::ivec2 size_;
};

// The box around every visible drawable at or below `root`, in world space.
Aabb subtree_aabb(const Node& root);

// The material used for surfaces that have none.
const std::shared_ptr<StandardMaterial>& default_material();

}  // namespace zerav::render
