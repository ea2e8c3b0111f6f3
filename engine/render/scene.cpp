#include "engine/render/scene.hpp"

#include "engine/core/scene_tree.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::render {

// ---- VisualInstance3D ----------------------------------------------------------------------

void VisualInstance3D::set_layer(int bit, bool on) {
  if (bit < 0 || bit >= 20) return;
  const uint32_t m = 1u << bit;
  layers = on ? (layers | m) : (layers & ~m);
}

Aabb VisualInstance3D::local_aabb() const {
  return custom_aabb ? *custom_aabb : computed_aabb();
}

Aabb VisualInstance3D::world_aabb() const {
  return local_aabb().transformed(global_transform()).grown(extra_cull_margin);
}

// ---- MeshInstance3D ------------------------------------------------------------------------

MeshInstance3D::MeshInstance3D(std::string name, std::shared_ptr<Mesh> m,
                               std::shared_ptr<Material> mat)
    : VisualInstance3D(std::move(name)), mesh(std::move(m)), material_override(std::move(mat)) {}

void MeshInstance3D::set_surface_override_material(size_t surface, std::shared_ptr<Material> m) {
  if (surface >= 4096) return;  // no mesh has that many surfaces; refuse a runaway index
  if (surface_overrides_.size() <= surface) surface_overrides_.resize(surface + 1);
  surface_overrides_[surface] = std::move(m);
}

std::shared_ptr<Material> MeshInstance3D::surface_override_material(size_t surface) const {
  return surface < surface_overrides_.size() ? surface_overrides_[surface] : nullptr;
}

std::shared_ptr<Material> MeshInstance3D::active_material(size_t surface) const {
  if (auto m = surface_override_material(surface)) return m;
  if (material_override) return material_override;
  if (mesh && surface < mesh->surfaces.size()) return mesh->surfaces[surface].material;
  return nullptr;
}

void MeshInstance3D::set_instance_shader_parameter(const std::string& name, UniformValue v) {
  instance_params_[name] = std::move(v);
}

std::optional<UniformValue> MeshInstance3D::instance_shader_parameter(
    const std::string& name) const {
  auto it = instance_params_.find(name);
  if (it == instance_params_.end()) return std::nullopt;
  return it->second;
}

// ---- Camera3D ------------------------------------------------------------------------------

namespace {

Node* tree_top(Node& n) {
  Node* top = &n;
  while (top->parent()) top = top->parent();
  return top;
}

}  // namespace

void Camera3D::make_current() {
  tree_top(*this)->for_each_descendant([this](Node& n) {
    if (auto* c = dynamic_cast<Camera3D*>(&n); c && c != this) c->current_ = false;
  });
  current_ = true;
}

void Camera3D::clear_current() {
  current_ = false;
}

glm::mat4 Camera3D::view_matrix() const {
  glm::mat4 g = global_transform();
  // Cameras are not scaled: keep only the rotation.
  glm::mat4 pose(1.0f);
  pose[0] = glm::vec4(glm::normalize(glm::vec3(g[0])), 0.0f);
  pose[1] = glm::vec4(glm::normalize(glm::vec3(g[1])), 0.0f);
  pose[2] = glm::vec4(glm::normalize(glm::vec3(g[2])), 0.0f);
  pose[3] = g[3];
  pose = pose * glm::translate(glm::mat4(1.0f), glm::vec3(h_offset, v_offset, 0.0f));
  return glm::inverse(pose);
}

glm::mat4 Camera3D::projection_matrix(float aspect) const {
  const float f = std::clamp(fov, 1.0f, 179.0f);
  const float n = std::max(near, 1e-4f);
  return glm::perspective(glm::radians(f), std::max(aspect, 1e-4f), n, std::max(far, n * 2.0f));
}

glm::vec3 Camera3D::eye_position() const {
  return glm::vec3(glm::inverse(view_matrix())[3]);
}

namespace {

glm::vec3 unproject(const Camera3D& cam, glm::vec2 pixel, glm::vec2 size, float ndc_z) {
  size = glm::max(size, glm::vec2(1.0f));
  const glm::vec2 ndc(pixel.x / size.x * 2.0f - 1.0f, 1.0f - pixel.y / size.y * 2.0f);
  const glm::mat4 inv = glm::inverse(cam.projection_matrix(size.x / size.y) * cam.view_matrix());
  glm::vec4 p = inv * glm::vec4(ndc, ndc_z, 1.0f);
  return glm::vec3(p) / p.w;
}

}  // namespace

glm::vec3 Camera3D::project_ray_origin(glm::vec2, glm::vec2) const {
  return eye_position();
}

glm::vec3 Camera3D::project_ray_normal(glm::vec2 pixel, glm::vec2 size) const {
  glm::vec3 far_p = unproject(*this, pixel, size, 1.0f);
  glm::vec3 near_p = unproject(*this, pixel, size, -1.0f);
  glm::vec3 d = far_p - near_p;
  float len = glm::length(d);
  return len > 0.0f ? d / len : glm::vec3(0, 0, -1);
}

glm::vec2 Camera3D::unproject_position(const glm::vec3& world, glm::vec2 size) const {
  size = glm::max(size, glm::vec2(1.0f));
  glm::vec4 c = projection_matrix(size.x / size.y) * view_matrix() * glm::vec4(world, 1.0f);
  if (std::abs(c.w) < 1e-8f) return glm::vec2(0.0f);
  glm::vec2 ndc = glm::vec2(c) / c.w;
  return glm::vec2((ndc.x + 1.0f) * 0.5f * size.x, (1.0f - ndc.y) * 0.5f * size.y);
}

bool Camera3D::is_position_behind(const glm::vec3& world) const {
  glm::vec4 v = view_matrix() * glm::vec4(world, 1.0f);
  return v.z > -near;
}

// ---- Lights --------------------------------------------------------------------------------

glm::vec3 DirectionalLight3D::direction() const {
  glm::vec3 d = -glm::vec3(global_transform()[2]);
  float len = glm::length(d);
  return len > 0.0f ? d / len : glm::vec3(0, -1, 0);
}

float OmniLight3D::energy_from(const glm::vec3& eye) const {
  if (!distance_fade_enabled) return energy;
  const float d = glm::distance(eye, global_position());
  if (d <= distance_fade_begin) return energy;
  if (distance_fade_length <= 0.0f) return 0.0f;
  return energy * std::clamp(1.0f - (d - distance_fade_begin) / distance_fade_length, 0.0f, 1.0f);
}

// ---- Viewport ------------------------------------------------------------------------------

const std::shared_ptr<StandardMaterial>& default_material() {
  static const std::shared_ptr<StandardMaterial> m = std::make_shared<StandardMaterial>();
  return m;
}

namespace {

// Walks the visible part of a subtree (an invisible Node3D hides everything below it).
template <class F>
void walk_visible(const Node& root, F&& f) {
  auto visit = [&](Node& n) -> bool {
    if (const Node3D* n3 = n.as_node3d(); n3 && !n3->is_visible()) return false;
    f(n);
    return true;
  };
  if (const Node3D* r3 = root.as_node3d(); r3 && !r3->is_visible()) return;
  f(const_cast<Node&>(root));
  root.for_each_descendant(visit);
}

}  // namespace

Camera3D* Viewport::camera() const {
  Camera3D* first = nullptr;
  Camera3D* current = nullptr;
  auto look = [&](Node& n) -> bool {
    if (current) return false;
    if (auto* c = dynamic_cast<Camera3D*>(&n)) {
      if (c->is_current()) current = c;
      if (!first) first = c;
    }
    return true;
  };
  look(*world_);
  world_->for_each_descendant(look);
  return current ? current : first;
}

Frame Viewport::build_frame(double time) const {
  Frame frame;
  frame.time = time;
  frame.environment = environment;
  Camera3D* cam = camera();
  std::vector<const MeshInstance3D*> meshes;
  std::vector<const MultiMeshInstance3D*> multis;
  bool env_found = false;
  std::vector<const OmniLight3D*> omnis;
  walk_visible(*world_, [&](Node& n) {
    if (auto* mi = dynamic_cast<MeshInstance3D*>(&n)) {
      meshes.push_back(mi);
    } else if (auto* mm = dynamic_cast<MultiMeshInstance3D*>(&n)) {
      multis.push_back(mm);
    } else if (auto* dir = dynamic_cast<DirectionalLight3D*>(&n)) {
      if (frame.directional_lights.size() < Frame::MAX_DIRECTIONAL_LIGHTS) {
        frame.directional_lights.push_back({dir->direction(), dir->color, dir->energy});
      }
    } else if (auto* omni = dynamic_cast<OmniLight3D*>(&n)) {
      omnis.push_back(omni);
    } else if (auto* we = dynamic_cast<WorldEnvironment*>(&n)) {
      if (!env_found) {
        env_found = true;
        frame.environment = we->environment;
      }
    }
  });
  if (!cam) return frame;

  const float aspect = static_cast<float>(size_.x) / static_cast<float>(std::max(size_.y, 1));
  frame.camera.view = cam->view_matrix();
  frame.camera.projection = cam->projection_matrix(aspect);
  frame.camera.position = cam->eye_position();
  frame.camera.near = cam->near;
  frame.camera.far = cam->far;
  frame.camera.cull_mask = cam->cull_mask;
  const glm::vec3 eye = frame.camera.position;
  const Frustum frustum = Frustum::from_matrix(frame.camera.view_projection());

  for (const OmniLight3D* o : omnis) {
    float e = o->energy_from(eye);
    if (e <= 0.0f || o->range <= 0.0f) continue;
    frame.point_lights.push_back({o->global_position(), o->color, e, o->range, o->attenuation});
  }

  auto passes = [&](const VisualInstance3D& vi, Aabb& box, float& depth) {
    if ((vi.layers & frame.camera.cull_mask) == 0) return false;
    box = vi.world_aabb();
    if (box.empty() || !frustum.intersects(box)) return false;
    depth = glm::distance(eye, box.center());
    if (depth < vi.visibility_range_begin) return false;
    if (vi.visibility_range_end > 0.0f && depth >= vi.visibility_range_end) return false;
    return true;
  };
  auto push = [&](DrawItem item, const Material& mat) {
    item.material = &mat;
    item.priority = mat.render_state().render_priority;
    if (mat.transparent() || item.transparent) {
      item.transparent = true;
      frame.transparent.push_back(item);
    } else {
      frame.opaque.push_back(item);
    }
  };

  for (const MeshInstance3D* mi : meshes) {
    if (!mi->mesh || mi->transparency >= 1.0f) continue;
    Aabb box;
    float depth = 0.0f;
    if (!passes(*mi, box, depth)) {
      ++frame.culled;
      continue;
    }
    for (size_t s = 0; s < mi->mesh->surfaces.size(); ++s) {
      DrawItem item;
      item.mesh = mi->mesh.get();
      item.surface = s;
      item.transform = mi->global_transform();
      item.instance_params =
          mi->instance_parameters().empty() ? nullptr : &mi->instance_parameters();
      item.transparency = std::clamp(mi->transparency, 0.0f, 1.0f);
      item.transparent = item.transparency > 0.0f;
      item.depth = depth;
      item.owner = reinterpret_cast<uintptr_t>(mi);
      std::shared_ptr<Material> mat = mi->active_material(s);
      push(item, mat ? *mat : *default_material());
      if (mi->material_overlay) {
        item.overlay = true;
        push(item, *mi->material_overlay);
      }
    }
  }
  for (const MultiMeshInstance3D* mm : multis) {
    if (!mm->multimesh || !mm->multimesh->mesh || mm->multimesh->visible_count() == 0) continue;
    Aabb box;
    float depth = 0.0f;
    if (!passes(*mm, box, depth)) {
      ++frame.culled;
      continue;
    }
    const Mesh& mesh = *mm->multimesh->mesh;
    for (size_t s = 0; s < mesh.surfaces.size(); ++s) {
      DrawItem item;
      item.mesh = &mesh;
      item.surface = s;
      item.transform = mm->global_transform();
      item.multimesh = mm->multimesh.get();
      item.depth = depth;
      item.owner = reinterpret_cast<uintptr_t>(mm);
      const Material* mat = mm->material_override       ? mm->material_override.get()
                            : mesh.surfaces[s].material ? mesh.surfaces[s].material.get()
                                                        : default_material().get();
      push(item, *mat);
    }
  }
  frame.finish();
  return frame;
}

Aabb subtree_aabb(const Node& root) {
  Aabb box;
  walk_visible(root, [&](Node& n) {
    if (auto* vi = dynamic_cast<VisualInstance3D*>(&n)) box.merge(vi->world_aabb());
  });
  return box;
}

}  // namespace zerav::render
