#include "engine/render/scene.hpp"

#include "engine/core/scene_tree.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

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

const Mesh* MeshInstance3D::mesh_for_distance(float distance, float lod_bias) const {
  if (!mesh) return nullptr;
  const Mesh* chosen = mesh.get();
  if (lod_bias <= 0.0f) return chosen;
  for (const auto& lod : mesh->lods) {
    if (lod.mesh && distance * lod_bias >= lod.distance) chosen = lod.mesh.get();
  }
  return chosen;
}

// ---- Camera3D ------------------------------------------------------------------------------

namespace {

Node* tree_top(Node& n) {
  Node* top = &n;
  while (top->parent()) top = top->parent();
  return top;
}

// Every camera that is current, in any tree. A view holds one, so the list stays short.
struct CurrentCameras {
  std::mutex lock;
  std::vector<Camera3D*> list;
};

CurrentCameras& current_cameras() {
  static CurrentCameras cameras;
  return cameras;
}

// Whether `world`'s own view holds the camera: it is `world` or below it, with no sub-view
// between them.
bool in_view_of(const Camera3D& cam, const Node& world) {
  for (const Node* n = &cam; n; n = n->parent()) {
    if (n == &world) return true;
    if (dynamic_cast<const SubViewport*>(n)) return false;
  }
  return false;
}

}  // namespace

Camera3D::~Camera3D() {
  set_current(false);
}

void Camera3D::set_current(bool on) {
  if (on == current_) return;
  current_ = on;
  CurrentCameras& all = current_cameras();
  std::lock_guard hold(all.lock);
  if (on) {
    all.list.push_back(this);
  } else {
    all.list.erase(std::remove(all.list.begin(), all.list.end(), this), all.list.end());
  }
}

void Camera3D::make_current() {
  Node* root = view_of(*this);
  if (!root) root = tree_top(*this);
  root->for_each_descendant([this](Node& n) -> bool {
    if (dynamic_cast<SubViewport*>(&n)) return false;  // a view of its own
    if (auto* c = dynamic_cast<Camera3D*>(&n); c && c != this) c->set_current(false);
    return true;
  });
  set_current(true);
}

void Camera3D::clear_current() {
  set_current(false);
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
  aspect = std::max(aspect, 1e-4f);
  const float n = std::max(near, 1e-4f);
  const float f = std::max(far, n * 2.0f);
  if (projection == Projection::ORTHOGONAL) {
    const float half = std::max(size, 1e-4f) * 0.5f;
    const float hx = keep_aspect == KeepAspect::HEIGHT ? half * aspect : half;
    const float hy = keep_aspect == KeepAspect::HEIGHT ? half : half / aspect;
    return glm::ortho(-hx, hx, -hy, hy, n, f);
  }
  float fovy = glm::radians(std::clamp(fov, 1.0f, 179.0f));
  if (keep_aspect == KeepAspect::WIDTH) fovy = 2.0f * std::atan(std::tan(fovy * 0.5f) / aspect);
  return glm::perspective(fovy, aspect, n, f);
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

glm::vec3 Camera3D::project_ray_origin(glm::vec2 pixel, glm::vec2 view) const {
  // Orthogonal rays are parallel: each starts on the near plane under its pixel.
  if (projection == Projection::ORTHOGONAL) return unproject(*this, pixel, view, -1.0f);
  return eye_position();
}

glm::vec3 Camera3D::project_ray_normal(glm::vec2 pixel, glm::vec2 view) const {
  glm::vec3 far_p = unproject(*this, pixel, view, 1.0f);
  glm::vec3 near_p = unproject(*this, pixel, view, -1.0f);
  glm::vec3 d = far_p - near_p;
  float len = glm::length(d);
  return len > 0.0f ? d / len : glm::vec3(0, 0, -1);
}

glm::vec2 Camera3D::unproject_position(const glm::vec3& world, glm::vec2 view) const {
  view = glm::max(view, glm::vec2(1.0f));
  glm::vec4 c = projection_matrix(view.x / view.y) * view_matrix() * glm::vec4(world, 1.0f);
  if (std::abs(c.w) < 1e-8f) return glm::vec2(0.0f);
  glm::vec2 ndc = glm::vec2(c) / c.w;
  return glm::vec2((ndc.x + 1.0f) * 0.5f * view.x, (1.0f - ndc.y) * 0.5f * view.y);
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

// What gathering a frame takes from a node.
enum class Kind : uint8_t { OTHER, MESH, MULTIMESH, SUN, OMNI, ENVIRONMENT, SUB_VIEW };

// Found once per class: a dynamic_cast walks the class hierarchy comparing names, and a frame
// visits every node of the world.
Kind kind_of(const Node& n) {
  thread_local std::unordered_map<const std::type_info*, Kind> kinds;
  const std::type_info* type = &typeid(n);
  if (auto it = kinds.find(type); it != kinds.end()) return it->second;
  Kind k = Kind::OTHER;
  if (dynamic_cast<const MeshInstance3D*>(&n)) {
    k = Kind::MESH;
  } else if (dynamic_cast<const MultiMeshInstance3D*>(&n)) {
    k = Kind::MULTIMESH;
  } else if (dynamic_cast<const DirectionalLight3D*>(&n)) {
    k = Kind::SUN;
  } else if (dynamic_cast<const OmniLight3D*>(&n)) {
    k = Kind::OMNI;
  } else if (dynamic_cast<const WorldEnvironment*>(&n)) {
    k = Kind::ENVIRONMENT;
  } else if (dynamic_cast<const SubViewport*>(&n)) {
    k = Kind::SUB_VIEW;
  }
  kinds.emplace(type, k);
  return k;
}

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
  root.for_each_descendant([&](Node& n) -> bool {
    if (kind_of(n) == Kind::SUB_VIEW) return false;  // draws its own world
    return visit(n);
  });
}

}  // namespace

Camera3D* Viewport::camera() const {
  if (fixed_camera) return const_cast<Camera3D*>(fixed_camera);
  {
    // The one current camera of this view, when there is exactly one, is what the walk below
    // would find; with none (the first camera) or several (the first in tree order) it walks.
    CurrentCameras& all = current_cameras();
    std::lock_guard hold(all.lock);
    Camera3D* found = nullptr;
    int count = 0;
    for (Camera3D* c : all.list) {
      if (in_view_of(*c, *world_)) {
        found = c;
        ++count;
      }
    }
    if (count == 1) return found;
  }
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
  world_->for_each_descendant([&](Node& n) -> bool {
    if (dynamic_cast<SubViewport*>(&n)) return false;
    return look(n);
  });
  return current ? current : first;
}

namespace {

// What the camera sees of one drawable, and whether it draws at all.
struct Visible {
  const VisualInstance3D* node = nullptr;
  Aabb box;
  float depth = 0.0f;
};

// The draw items of a mesh instance, in its material's list.
void mesh_items(const MeshInstance3D& mi, float depth, const RenderSettings& quality,
                std::vector<DrawItem>& opaque, std::vector<DrawItem>* transparent,
                bool coarsest = false) {
  const Mesh* mesh = mi.mesh_for_distance(coarsest ? std::numeric_limits<float>::infinity() : depth,
                                          quality.lod_bias);
  if (!mesh) return;
  for (size_t s = 0; s < mesh->surfaces.size(); ++s) {
    DrawItem item;
    item.mesh = mesh;
    item.surface = s;
    item.transform = mi.global_transform();
    item.instance_params = mi.instance_parameters().empty() ? nullptr : &mi.instance_parameters();
    // A detail level poses with the same palette when its surface kept the bone influences.
    if (mi.skin_palette && (mesh == mi.mesh.get() || mesh->surfaces[s].skin))
      item.skin = mi.skin_palette.get();
    item.transparency = std::clamp(mi.transparency, 0.0f, 1.0f);
    item.transparent = item.transparency > 0.0f;
    item.depth = depth;
    item.owner = reinterpret_cast<uintptr_t>(&mi);
    std::shared_ptr<Material> m = mi.active_material(s);
    const Material& mat = m ? *m : *default_material();
    auto push = [&](DrawItem it, const Material& mt) {
      it.material = &mt;
      it.priority = mt.render_state().render_priority;
      if (mt.transparent() || it.transparent) {
        it.transparent = true;
        if (transparent) transparent->push_back(it);
      } else {
        opaque.push_back(it);
      }
    };
    push(item, mat);
    if (mi.material_overlay && transparent) {
      item.overlay = true;
      push(item, *mi.material_overlay);
    }
  }
}

void multimesh_items(const MultiMeshInstance3D& mm, float depth, std::vector<DrawItem>& opaque,
                     std::vector<DrawItem>* transparent,
                     const std::shared_ptr<const std::vector<uint32_t>>& pieces = nullptr) {
  const Mesh& mesh = *mm.multimesh->mesh;
  for (size_t s = 0; s < mesh.surfaces.size(); ++s) {
    DrawItem item;
    item.mesh = &mesh;
    item.surface = s;
    item.transform = mm.global_transform();
    item.multimesh = mm.multimesh.get();
    item.instances = pieces;
    item.depth = depth;
    item.owner = reinterpret_cast<uintptr_t>(&mm);
    const Material* mat = mm.material_override        ? mm.material_override.get()
                          : mesh.surfaces[s].material ? mesh.surfaces[s].material.get()
                                                      : default_material().get();
    item.material = mat;
    item.priority = mat->render_state().render_priority;
    if (mat->transparent()) {
      item.transparent = true;
      if (transparent) transparent->push_back(item);
    } else {
      opaque.push_back(item);
    }
  }
}

// Where the cascades end, as shares of the shadow distance.
std::vector<float> split_shares(int count) {
  if (count >= 4) return {0.1f, 0.25f, 0.5f, 1.0f};
  if (count >= 2) return {0.25f, 1.0f};
  return {1.0f};
}

// Depth in front of a cascade (toward the light) where casters still count.
constexpr float CASTER_REACH = 400.0f;

// The lowest point the camera sees up to a view depth: no receiver of a cascade that ends
// there lies lower. The view's corners there and at the near plane bound it.
float lowest_seen(const CameraData& cam, float depth) {
  const glm::mat4 inv_view = glm::inverse(cam.view);
  const glm::vec3 right(inv_view[0]), up(inv_view[1]), back(inv_view[2]);
  const float tan_x = 1.0f / std::max(std::abs(cam.projection[0][0]), 1e-6f);
  const float tan_y = 1.0f / std::max(std::abs(cam.projection[1][1]), 1e-6f);
  // How far the lowest corner drops per metre of depth.
  const float drop = -back.y - std::abs(right.y) * tan_x - std::abs(up.y) * tan_y;
  return inv_view[3].y + std::min(drop * cam.near, drop * depth);
}

// Whether a caster's shadow can fall on what a cascade shades: its box swept along the light
// until its top is down at `floor` (the lowest receiver), no further than the caster reach,
// tested against the planes of the cascade and of the slice of the view (a plane that leaves
// the whole sweep outside separates them).
bool casts_into(const Frustum& cascade, const Frustum& slice, const Aabb& box, glm::vec3 light,
                float floor) {
  if (box.empty() || box.max.y < floor) return false;  // light falls: nothing below is shaded
  const float sweep = std::min((box.max.y - floor) / -light.y, CASTER_REACH);
  const glm::vec3 centre = box.center(), half = box.size() * 0.5f;
  for (const Frustum* f : {&cascade, &slice}) {
    for (const glm::vec4& p : f->planes) {
      const glm::vec3 n(p);
      const float reach = glm::dot(n, centre) + glm::dot(glm::abs(n), half) + p.w +
                          std::max(0.0f, sweep * glm::dot(n, light));
      if (reach < 0.0f) return false;
    }
  }
  return true;
}

// Vertices a billboard may have to be merged with its neighbours (plates and bars are a quad
// or two).
constexpr size_t MERGE_VERTICES = 64;
// Gatherings a merged mesh is left alone before it is refilled: the frames still being drawn.
constexpr uint64_t BUILT_LAG = 3;

// The look of a blended, unlit, camera-facing billboard placed by its transform alone, which
// can be drawn merged with its neighbours of the same look; else null.
const StandardMaterial* merge_look(const DrawItem& item) {
  if (!item.transparent || item.skin || item.multimesh || item.ranges || item.instance_params ||
      item.overlay || item.transparency > 0.0f || !item.material ||
      item.material->kind() != Material::Kind::STANDARD) {
    return nullptr;
  }
  const auto& m = static_cast<const StandardMaterial&>(*item.material);
  if (m.billboard != BillboardMode::ENABLED || !m.state.unshaded || m.distance_fade ||
      m.uv1_triplanar || m.normal_enabled) {
    return nullptr;
  }
  const Surface& s = item.mesh->surfaces[item.surface];
  if (s.primitive != PrimitiveType::TRIANGLES || s.skin || s.vertex_count() > MERGE_VERTICES ||
      !s.valid()) {
    return nullptr;
  }
  return &m;
}

// Adds a billboard's vertices to `to`, turned to the camera (basis `right`, `up`, `back`) as
// the vertex stage turns them, so the merged mesh draws with the billboard's look unturned.
void append_billboard(Surface& to, const DrawItem& item, const StandardMaterial& look,
                      const glm::vec3& right, const glm::vec3& up, const glm::vec3& back) {
  const Surface& from = item.mesh->surfaces[item.surface];
  glm::mat4 model = item.transform;
  glm::vec3 sc(1.0f);
  if (look.billboard_keep_scale) {
    sc = glm::vec3(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                   glm::length(glm::vec3(model[2])));
  }
  model[0] = glm::vec4(right * sc.x, 0.0f);
  model[1] = glm::vec4(up * sc.y, 0.0f);
  model[2] = glm::vec4(back * sc.z, 0.0f);
  const glm::mat3 m3(model);
  const glm::mat3 cof(glm::cross(m3[1], m3[2]), glm::cross(m3[2], m3[0]), glm::cross(m3[0], m3[1]));
  const float det_sign = glm::dot(m3[0], cof[0]) < 0.0f ? -1.0f : 1.0f;
  const auto base = static_cast<uint32_t>(to.positions.size());
  for (size_t v = 0; v < from.positions.size(); ++v) {
    to.positions.emplace_back(model * glm::vec4(from.positions[v], 1.0f));
    const glm::vec3 n = cof * (from.normals.empty() ? glm::vec3(0, 1, 0) : from.normals[v]);
    const float len = glm::length(n);
    to.normals.push_back(len > 1e-12f ? n / len * det_sign : back);
    to.colors.push_back(from.colors.empty() ? glm::vec4(1.0f) : from.colors[v]);
    to.uvs.push_back(from.uvs.empty() ? glm::vec2(0.0f) : from.uvs[v]);
  }
  if (from.indices.empty()) {
    for (size_t v = 0; v < from.positions.size(); ++v) {
      to.indices.push_back(base + static_cast<uint32_t>(v));
    }
  } else {
    for (uint32_t i : from.indices) to.indices.push_back(base + i);
  }
}

// Runs of sorted blended billboards of one look become one item each, in the same order (a
// draw's triangles blend one after another as the separate draws did).
template <class Take>
void merge_billboard_runs(Frame& frame, Take&& take) {
  std::vector<DrawItem>& items = frame.transparent;
  const glm::mat4 inv_view = glm::inverse(frame.camera.view);
  const glm::vec3 right(inv_view[0]), up(inv_view[1]), back(inv_view[2]);
  std::vector<DrawItem> out;
  for (size_t i = 0; i < items.size();) {
    const StandardMaterial* look = merge_look(items[i]);
    size_t j = i + 1;
    if (look) {
      while (j < items.size() && items[j].material == items[i].material &&
             items[j].priority == items[i].priority && merge_look(items[j])) {
        ++j;
      }
    }
    if (j - i < 2) {
      if (!out.empty()) out.push_back(std::move(items[i]));
      i = j;
      continue;
    }
    if (out.empty()) {
      out.reserve(items.size());
      out.insert(out.end(), std::make_move_iterator(items.begin()),
                 std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(i)));
    }
    StandardMaterial unturned = *look;
    unturned.billboard = BillboardMode::DISABLED;
    unturned.billboard_keep_scale = false;
    std::shared_ptr<StandardMaterial> mat = shared_material(unturned);
    std::shared_ptr<Mesh> mesh = take();
    if (mesh->surfaces.size() != 1) mesh->surfaces.resize(1);
    Surface& s = mesh->surfaces[0];
    s.positions.clear();
    s.normals.clear();
    s.colors.clear();
    s.uvs.clear();
    s.indices.clear();
    s.material = mat;
    for (size_t k = i; k < j; ++k) append_billboard(s, items[k], *look, right, up, back);
    mesh->changed();
    DrawItem merged;
    merged.mesh = mesh.get();
    merged.material = mat.get();
    merged.transparent = true;
    merged.priority = items[i].priority;
    merged.depth = items[i].depth;
    merged.owner = items[i].owner;
    merged.light_mask = 0;  // unlit
    out.push_back(std::move(merged));
    frame.built_meshes.push_back(std::move(mesh));
    i = j;
  }
  if (!out.empty()) items = std::move(out);
}

}  // namespace

SunShadow build_sun_shadow(const DirectionalLight3D& sun, const CameraData& cam, float tan_half_y,
                           float aspect, const RenderSettings& quality) {
  SunShadow shadow;
  const int wanted = sun.shadow_splits >= 4 ? 4 : sun.shadow_splits >= 2 ? 2 : 1;
  const int count = std::min(wanted, std::max(quality.max_shadow_cascades, 1));
  const int cascades = count >= 4 ? 4 : count >= 2 ? 2 : 1;
  shadow.atlas_size = std::clamp(quality.shadow_atlas_size, 256, 8192);
  shadow.max_distance = std::max(sun.shadow_max_distance, cam.near * 2.0f);
  shadow.normal_bias = sun.shadow_normal_bias;
  shadow.bias = sun.shadow_bias;
  shadow.blur =
      quality.soft_shadows ? std::max(sun.shadow_blur + sun.angular_size * 2.0f, 0.01f) : 0.0f;
  shadow.blend_splits = sun.shadow_blend_splits;
  const int tile = cascades == 1 ? shadow.atlas_size : shadow.atlas_size / 2;

  const glm::mat4 inv_view = glm::inverse(cam.view);
  const glm::vec3 eye = glm::vec3(inv_view[3]);
  const glm::vec3 forward = -glm::normalize(glm::vec3(inv_view[2]));
  const glm::vec3 light = sun.direction();
  const glm::vec3 up = std::abs(light.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // Rotation into light space; the cascade boxes move in whole texels of it, so that turning
  // or moving the camera does not make shadow edges crawl.
  const glm::mat4 light_rot = glm::lookAt(glm::vec3(0.0f), light, up);
  const float k2 = tan_half_y * tan_half_y * (1.0f + aspect * aspect);
  const std::vector<float> shares = split_shares(cascades);
  float split_near = cam.near;
  for (int c = 0; c < cascades; ++c) {
    const float split_far = shadow.max_distance * shares[static_cast<size_t>(c)];
    // The sphere around the slice of the view between the splits: its size does not depend on
    // where the camera looks.
    float z = 0.5f * (split_near + split_far) * (1.0f + k2);
    float radius;
    if (z >= split_far) {
      z = split_far;
      radius = split_far * std::sqrt(k2);
    } else {
      const float dz = split_far - z;
      radius = std::sqrt(dz * dz + split_far * split_far * k2);
    }
    radius = std::ceil(radius * 16.0f) / 16.0f;
    if (cam.orthographic) radius = std::max(radius, split_far);
    const float texel = 2.0f * radius / static_cast<float>(tile);
    glm::vec3 centre = glm::vec3(light_rot * glm::vec4(eye + forward * z, 1.0f));
    centre.x = std::floor(centre.x / texel) * texel;
    centre.y = std::floor(centre.y / texel) * texel;
    const glm::mat4 proj =
        glm::ortho(centre.x - radius, centre.x + radius, centre.y - radius, centre.y + radius,
                   -(centre.z + radius), -(centre.z - radius));
    ShadowCascade cascade;
    cascade.view_projection = proj * light_rot;
    cascade.split_far = split_far;
    cascade.texel = texel;
    cascade.tile = glm::ivec4((c % 2) * tile, (c / 2) * tile, tile, tile);
    shadow.cascades.push_back(std::move(cascade));
    split_near = split_far;
  }
  return shadow;
}

namespace {

// A frame gathered from a world in named steps, each over what the ones before found.
class FrameBuilder {
 public:
  FrameBuilder(double time, glm::ivec2 size, const Environment& environment,
               const RenderSettings& quality)
      : quality_(quality), size_(size) {
    frame_.time = time;
    frame_.size = size;
    frame_.environment = environment;
  }

  void gather_nodes(const Node& world);
  void place_camera(const Camera3D& cam);
  void keep_point_lights();
  void gather_draws();
  void gather_shadow_casters();
  template <class Take>
  Frame finish(bool merge_billboards, Take&& take);
  Frame take_empty() { return std::move(frame_); }

 private:
  using Pieces = std::shared_ptr<const std::vector<uint32_t>>;
  // A surface of many pieces: one item per set of point lights reaching its parts.
  struct Run {
    uint32_t lights = 0;
    float depth = 0.0f;
    std::shared_ptr<std::vector<glm::uvec2>> ranges;
  };
  // What vertex stages sway leaves and grass by: pieces and parts are tested grown by it.
  static constexpr float SWAY_MARGIN = 0.25f;

  bool in_range(const VisualInstance3D& vi, Aabb& box, float& depth) const;
  Pieces pieces_seen(const MultiMeshInstance3D& mm) const;
  // The instances of a multimesh caster whose boxes pass `casts` (null: all do).
  template <class Casts>
  static Pieces pieces_casting(const MultiMeshInstance3D& mm, Casts&& casts);
  bool parts_seen(DrawItem& item, float margin) const;
  void reach_parts_seen(const DrawItem& item, float margin, std::vector<DrawItem>& out, Aabb& seen);
  template <class Emit>
  void visit(const VisualInstance3D& vi, Emit&& emit, const MultiMeshInstance3D* mm);

  const RenderSettings& quality_;
  glm::ivec2 size_;
  Frame frame_;
  std::vector<const MeshInstance3D*> meshes_;
  std::vector<const MultiMeshInstance3D*> multis_;
  std::vector<const OmniLight3D*> omnis_;
  const DirectionalLight3D* sun_ = nullptr;
  float aspect_ = 1.0f;
  glm::vec3 eye_{0.0f};
  Frustum frustum_;
  bool shadows_ = false;
  // Shadow casters are looked for among everything within its visibility range, seen or not.
  std::vector<Visible> casters_;
  std::vector<Aabb> drawn_;  // the boxes of what is drawn: every shadow receiver lies in one
  std::vector<Run> runs_;
  std::vector<DrawItem> split_;
};

void FrameBuilder::gather_nodes(const Node& world) {
  bool env_found = false;
  walk_visible(world, [&](Node& n) {
    switch (kind_of(n)) {
      case Kind::MESH:
        meshes_.push_back(static_cast<MeshInstance3D*>(&n));
        break;
      case Kind::MULTIMESH:
        multis_.push_back(static_cast<MultiMeshInstance3D*>(&n));
        break;
      case Kind::SUN: {
        auto* dir = static_cast<DirectionalLight3D*>(&n);
        if (frame_.directional_lights.empty()) sun_ = dir;
        if (frame_.directional_lights.size() < Frame::MAX_DIRECTIONAL_LIGHTS) {
          frame_.directional_lights.push_back(
              {dir->direction(), dir->color, dir->energy, dir->specular});
        }
        break;
      }
      case Kind::OMNI:
        omnis_.push_back(static_cast<OmniLight3D*>(&n));
        break;
      case Kind::ENVIRONMENT:
        if (!env_found) {
          env_found = true;
          frame_.environment = static_cast<WorldEnvironment*>(&n)->environment;
        }
        break;
      case Kind::OTHER:
      case Kind::SUB_VIEW:
        break;
    }
  });
}

void FrameBuilder::place_camera(const Camera3D& cam) {
  aspect_ = static_cast<float>(size_.x) / static_cast<float>(std::max(size_.y, 1));
  CameraData& c = frame_.camera;
  c.view = cam.view_matrix();
  c.projection = cam.projection_matrix(aspect_);
  c.position = cam.eye_position();
  c.near = cam.near;
  c.far = cam.far;
  c.cull_mask = cam.cull_mask;
  c.orthographic = cam.projection == Camera3D::Projection::ORTHOGONAL;
  eye_ = c.position;
  frustum_ = Frustum::from_matrix(c.view_projection());
  shadows_ = sun_ && sun_->shadow_enabled && quality_.shadows;
}

void FrameBuilder::keep_point_lights() {
  for (const OmniLight3D* o : omnis_) {
    float e = o->energy_from(eye_);
    if (e <= 0.0f || o->range <= 0.0f) continue;
    // A light whose reach lies wholly outside the view lights nothing that is seen.
    const glm::vec3 at = o->global_position(), reach(o->range);
    if (!frame_.camera.orthographic && !frustum_.intersects(Aabb::of(at - reach, at + reach))) {
      continue;
    }
    frame_.point_lights.push_back({o->global_position(), o->color, e, o->range, o->attenuation});
  }
  keep_nearest_lights(frame_.point_lights, eye_);
}

bool FrameBuilder::in_range(const VisualInstance3D& vi, Aabb& box, float& depth) const {
  box = vi.world_aabb();
  if (box.empty()) return false;
  depth = glm::distance(eye_, box.center());
  if (depth < vi.visibility_range_begin) return false;
  if (vi.visibility_range_end > 0.0f && depth >= vi.visibility_range_end) return false;
  return true;
}

float max_scale(const glm::mat4& m) {
  return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])),
                             glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                             glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// The pieces of a multimesh that meet the view; null when all do. A software renderer's
// submitting thread runs every instance it is handed through the whole vertex stage, seen or
// not, so only these are drawn (shadow casters keep them all). A piece is tested by the sphere
// around its box, then by the box where the sphere is across the edge of the view.
FrameBuilder::Pieces FrameBuilder::pieces_seen(const MultiMeshInstance3D& mm) const {
  const MultiMesh& m = *mm.multimesh;
  if (mm.custom_aabb) return nullptr;
  const Aabb local = m.mesh->aabb();
  if (local.empty()) return nullptr;
  const glm::mat4& place = mm.global_transform();
  const glm::vec4 centre(local.center(), 1.0f);
  const float radius = glm::length(local.size()) * 0.5f * max_scale(place);
  const float margin = mm.extra_cull_margin + SWAY_MARGIN;
  const size_t n = m.visible_count();
  auto seen = std::make_shared<std::vector<uint32_t>>();
  seen->reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const glm::mat4& t = m.transforms()[i];
    const glm::vec3 at(place * (t * centre));
    const float reach = radius * max_scale(t) + margin;
    bool out = false, across = false;
    for (const glm::vec4& p : frustum_.planes) {
      const float d = glm::dot(glm::vec3(p), at) + p.w;
      out = out || d < -reach;
      across = across || d < reach;
    }
    // A sphere across a plane: its box tells (a sphere is loose about a flat box).
    if (!out && across) out = !frustum_.intersects(local.transformed(place * t).grown(margin));
    if (!out) seen->push_back(static_cast<uint32_t>(i));
  }
  if (seen->size() == n) return nullptr;
  return seen;
}

// A multimesh caster spread over a wide box (a cell of scattered pieces) throws only the shadows
// of the instances that reach a cascade: the submitting thread pays for every instance it is
// handed in every shadow pass. Each instance's box takes the test the caster's box passed, so
// what is left out could cast nothing there.
template <class Casts>
FrameBuilder::Pieces FrameBuilder::pieces_casting(const MultiMeshInstance3D& mm, Casts&& casts) {
  const MultiMesh& m = *mm.multimesh;
  const size_t n = m.visible_count();
  if (mm.custom_aabb || n < 2) return nullptr;
  const Aabb local = m.mesh->aabb();
  if (local.empty()) return nullptr;
  const glm::mat4& place = mm.global_transform();
  const float margin = mm.extra_cull_margin + SWAY_MARGIN;
  auto kept = std::make_shared<std::vector<uint32_t>>();
  kept->reserve(n);
  for (size_t i = 0; i < n; ++i) {
    if (casts(local.transformed(place * m.transforms()[i]).grown(margin)))
      kept->push_back(static_cast<uint32_t>(i));
  }
  if (kept->size() == n) return nullptr;
  return kept;
}

// A surface kept in parts draws only the parts that meet the view (each part's box, grown as
// the pieces' are), unless its box lies wholly in view. False: no part does.
bool FrameBuilder::parts_seen(DrawItem& item, float margin) const {
  const Surface& s = item.mesh->surfaces[item.surface];
  if (s.parts.size() < 2 || !s.has_parts()) return true;
  glm::mat4 place = item.transform;
  if (item.multimesh) {
    const size_t n = item.instances ? item.instances->size() : item.multimesh->visible_count();
    if (n != 1) return true;
    place = place * item.multimesh->transforms()[item.instances ? (*item.instances)[0] : 0];
  }
  const Aabb whole = item.mesh->aabb().transformed(place).grown(margin);
  const bool inside = std::all_of(frustum_.planes.begin(), frustum_.planes.end(), [&](auto& p) {
    const glm::vec3 v(p.x >= 0 ? whole.min.x : whole.max.x, p.y >= 0 ? whole.min.y : whole.max.y,
                      p.z >= 0 ? whole.min.z : whole.max.z);
    return glm::dot(glm::vec3(p), v) + p.w >= 0.0f;
  });
  if (inside) return true;
  auto ranges = std::make_shared<std::vector<glm::uvec2>>();
  size_t kept = 0;
  for (const SurfacePart& part : s.parts) {
    if (!frustum_.intersects(part.box.transformed(place).grown(margin))) continue;
    ++kept;
    if (!ranges->empty() && ranges->back().x + ranges->back().y == part.first) {
      ranges->back().y += part.count;
    } else {
      ranges->emplace_back(part.first, part.count);
    }
  }
  if (kept == s.parts.size()) return true;
  if (kept == 0) return false;
  item.ranges = std::move(ranges);
  return true;
}

// A surface of many pieces (Surface::reach_parts) draws its parts within their own draw
// distances that meet the view, one item per set of point lights reaching them (by each part's
// box, as a lone piece's box tells its own): the pieces cost one call, and no pixel takes a
// light its own piece would not have. `seen` gathers the boxes drawn.
void FrameBuilder::reach_parts_seen(const DrawItem& item, float margin, std::vector<DrawItem>& out,
                                    Aabb& seen) {
  const Surface& s = item.mesh->surfaces[item.surface];
  const bool placed = item.transform != glm::mat4(1.0f);
  runs_.clear();
  for (const SurfacePart& part : s.parts) {
    const glm::vec3 at =
        placed ? glm::vec3(item.transform * glm::vec4(part.anchor, 1.0f)) : part.anchor;
    const float d = glm::distance(eye_, at);
    if (d < part.begin || (part.end > 0.0f && d >= part.end)) continue;
    const Aabb b = (placed ? part.box.transformed(item.transform) : part.box).grown(margin);
    if (!frustum_.intersects(b)) continue;
    seen.merge(b);
    const uint32_t lights = lights_reaching(frame_.point_lights, b);
    auto run =
        std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.lights == lights; });
    if (run == runs_.end()) {
      runs_.push_back({lights, d, std::make_shared<std::vector<glm::uvec2>>()});
      run = runs_.end() - 1;
    }
    run->depth = std::min(run->depth, d);
    auto& ranges = *run->ranges;
    if (!ranges.empty() && ranges.back().x + ranges.back().y == part.first) {
      ranges.back().y += part.count;
    } else {
      ranges.emplace_back(part.first, part.count);
    }
  }
  for (Run& r : runs_) {
    DrawItem it = item;
    it.ranges = std::move(r.ranges);
    it.light_mask = r.lights;
    it.depth = r.depth;
    out.push_back(std::move(it));
  }
}

bool reach_item(const DrawItem& item) {
  const Surface& s = item.mesh->surfaces[item.surface];
  return s.reach_parts && !item.multimesh && s.has_parts();
}

// One node: a shadow caster when in range, its items when seen (`emit` adds them), cut to the
// parts that meet the view.
template <class Emit>
void FrameBuilder::visit(const VisualInstance3D& vi, Emit&& emit, const MultiMeshInstance3D* mm) {
  Aabb box;
  float depth = 0.0f;
  if (!in_range(vi, box, depth)) {
    ++frame_.culled;
    return;
  }
  if (shadows_ && vi.cast_shadow && (vi.shadow_range_end <= 0.0f || depth < vi.shadow_range_end))
    casters_.push_back({&vi, box, depth});
  if ((vi.layers & frame_.camera.cull_mask) == 0 || !frustum_.intersects(box)) {
    ++frame_.culled;
    return;
  }
  Pieces pieces = mm ? pieces_seen(*mm) : nullptr;
  if (pieces && pieces->empty()) {
    ++frame_.culled;
    return;
  }
  const size_t opaque = frame_.opaque.size(), transparent = frame_.transparent.size();
  emit(depth, pieces);
  const float margin = vi.extra_cull_margin + SWAY_MARGIN;
  const uint32_t lights = lights_reaching(frame_.point_lights, box);
  bool whole = false;  // an item drew within the node's own box
  Aabb seen;
  for (auto [list, from] :
       {std::pair{&frame_.opaque, opaque}, {&frame_.transparent, transparent}}) {
    split_.clear();
    list->erase(std::remove_if(list->begin() + static_cast<std::ptrdiff_t>(from), list->end(),
                               [&](DrawItem& item) {
                                 if (reach_item(item)) {
                                   reach_parts_seen(item, margin, split_, seen);
                                   return true;
                                 }
                                 if (!parts_seen(item, margin)) return true;
                                 item.light_mask = lights;
                                 whole = true;
                                 return false;
                               }),
                list->end());
    list->insert(list->end(), std::make_move_iterator(split_.begin()),
                 std::make_move_iterator(split_.end()));
  }
  if (shadows_ && whole) drawn_.push_back(box);
  if (shadows_ && !seen.empty()) drawn_.push_back(seen);
}

void FrameBuilder::gather_draws() {
  for (const MeshInstance3D* mi : meshes_) {
    if (!mi->mesh || mi->transparency >= 1.0f) continue;
    visit(
        *mi,
        [&](float depth, const Pieces&) {
          mesh_items(*mi, depth, quality_, frame_.opaque, &frame_.transparent);
        },
        nullptr);
  }
  for (const MultiMeshInstance3D* mm : multis_) {
    if (!mm->multimesh || !mm->multimesh->mesh || mm->multimesh->visible_count() == 0) continue;
    visit(
        *mm,
        [&](float depth, const Pieces& pieces) {
          multimesh_items(*mm, depth, frame_.opaque, &frame_.transparent, pieces);
        },
        mm);
  }
}

// The sun's cascades, each with the casters that throw shadows into it.
void FrameBuilder::gather_shadow_casters() {
  if (!shadows_) return;
  const float tan_half_y = 1.0f / std::max(frame_.camera.projection[1][1], 1e-6f);
  frame_.shadow = build_sun_shadow(*sun_, frame_.camera, tan_half_y, aspect_, quality_);
  const glm::vec3 light = sun_->direction();
  // A sun at or below the horizon has no floor its shadows stop at.
  const bool falls = light.y < -0.01f && !frame_.camera.orthographic;
  const glm::mat4 inv_view = glm::inverse(frame_.camera.view);
  const glm::vec3 forward = -glm::normalize(glm::vec3(inv_view[2]));
  for (ShadowCascade& c : frame_.shadow.cascades) {
    // Casters outside the view that throw shadows into the cascade are kept: the box of the
    // cascade stretched toward the light, or with a falling light each caster's shadow swept
    // down to the lowest receiver the cascade shades (a little lower, for the filter) and
    // tested against the cascade and the slice of the view it shades.
    const Frustum f = Frustum::from_matrix(c.view_projection);
    Frustum slice = frustum_;
    slice.planes[5] = glm::vec4(-forward, c.split_far + glm::dot(forward, glm::vec3(inv_view[3])));
    float lowest = std::numeric_limits<float>::max();
    for (const Aabb& b : drawn_) {
      if (b.min.y < lowest && slice.intersects(b)) lowest = b.min.y;
    }
    const float floor =
        std::max(lowest, lowest_seen(frame_.camera, c.split_far)) - 0.25f - 4.0f * c.texel;
    Frustum reach = f;
    reach.planes[4].w += CASTER_REACH;  // the near plane (towards the light) moves back
    const auto casts = [&](const Aabb& box) {
      return falls ? casts_into(f, slice, box, light, floor) : reach.intersects(box);
    };
    for (const Visible& v : casters_) {
      if (!casts(v.box)) continue;
      if (auto* mi = dynamic_cast<const MeshInstance3D*>(v.node)) {
        mesh_items(*mi, v.depth, quality_, c.casters, nullptr, mi->coarse_shadow);
      } else if (auto* mm = dynamic_cast<const MultiMeshInstance3D*>(v.node)) {
        Pieces pieces = pieces_casting(*mm, casts);
        if (pieces && pieces->empty()) continue;
        multimesh_items(*mm, v.depth, c.casters, nullptr, pieces);
      }
    }
  }
}

// Sorted for drawing, and the billboards merged.
template <class Take>
Frame FrameBuilder::finish(bool merge_billboards, Take&& take) {
  frame_.needs_screen_texture =
      std::any_of(frame_.transparent.begin(), frame_.transparent.end(), [](const DrawItem& item) {
        if (item.material->kind() != Material::Kind::SHADER) return false;
        const auto& shm = static_cast<const ShaderMaterial&>(*item.material);
        return shm.shader && shm.shader->reads_screen;
      });
  frame_.finish();
  if (merge_billboards) merge_billboard_runs(frame_, take);
  return std::move(frame_);
}

}  // namespace

Frame Viewport::build_frame(double time) const {
  ++gatherings_;
  FrameBuilder b(time, size_, environment, quality);
  b.gather_nodes(*world_);
  const Camera3D* cam = camera();
  if (!cam) return b.take_empty();
  b.place_camera(*cam);
  b.keep_point_lights();
  b.gather_draws();
  b.gather_shadow_casters();
  return b.finish(merge_billboards, [this] { return built_mesh(); });
}

std::shared_ptr<Mesh> Viewport::built_mesh() const {
  for (Built& b : built_) {
    if (b.mesh.use_count() == 1 && gatherings_ - b.gathering >= BUILT_LAG) {
      b.gathering = gatherings_;
      return b.mesh;
    }
  }
  auto mesh = std::make_shared<Mesh>();
  if (built_.size() < 16) built_.push_back({mesh, gatherings_});
  return mesh;
}

// ---- SubViewport ---------------------------------------------------------------------------

SubViewport::SubViewport(std::string name, glm::ivec2 size) : Node(std::move(name)) {
  view_.set_size(size);
}

// Its own camera lives below the view even when the world it shows is elsewhere.
Camera3D* SubViewport::camera() const {
  return view_.camera();
}

Frame SubViewport::build_frame(double time, const RenderSettings& quality) const {
  Viewport v(shared_world ? *shared_world : const_cast<SubViewport&>(*this), view_.size());
  v.environment = view_.environment;
  v.quality = quality;
  if (shared_world) {
    v.fixed_camera = camera();
    if (!v.fixed_camera) return Frame{};
  }
  Frame f = v.build_frame(time);
  if (f.environment.background == BackgroundMode::COLOR) {
    f.environment.background_color = glm::vec3(clear_color);
    f.environment.background_energy = 1.0f;
  }
  f.clear_alpha = std::clamp(clear_color.a, 0.0f, 1.0f);
  return f;
}

bool SubViewport::take_render() {
  if (update == Update::ALWAYS) {
    pending_ = false;
    return true;
  }
  const bool r = pending_;
  pending_ = false;
  if (update == Update::ONCE && r) update = Update::DISABLED;
  return r;
}

SubViewport* view_of(const Node& n) {
  for (Node* p = n.parent(); p; p = p->parent()) {
    if (auto* v = dynamic_cast<SubViewport*>(p)) return v;
  }
  return nullptr;
}

Aabb subtree_aabb(const Node& root) {
  Aabb box;
  walk_visible(root, [&](Node& n) {
    if (auto* vi = dynamic_cast<VisualInstance3D*>(&n)) box.merge(vi->world_aabb());
  });
  return box;
}

}  // namespace zerav::render
