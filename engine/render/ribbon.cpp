/*
 * Builds meshes on the CPU from a few settings: a triangle strip through a list of points, and a
 * quad showing one cell of a sprite sheet. A ribbon is rebuilt on each process() call, because its
 * sides depend on where the current camera stands. A sprite advances its clock in process() and
 * then calls refresh(), which does nothing while the frame and the settings it hashes are
 * unchanged. Both paths end in mesh->changed(), which moves the version on so that the next draw
 * uploads the new vertices.
 */
#include "engine/render/ribbon.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zerav::render {

// ---- current_camera ------------------------------------------------------------------------

Camera3D* current_camera(const Node& n) {
  // With no sub-view above the node, the topmost ancestor stands in for the world.
  const Node* root = view_of(n);
  if (!root) {
    root = &n;
    while (root->parent()) root = root->parent();
  }
  Viewport v(const_cast<Node&>(*root));
  return v.camera();
}

// ---- Ribbon3D ------------------------------------------------------------------------------

Ribbon3D::Ribbon3D() : Ribbon3D("Ribbon3D") {}

Ribbon3D::Ribbon3D(std::string name) : MeshInstance3D(std::move(name)) {
  set_top_level(true);
  cast_shadow = false;
  // rebuild() dereferences the mesh without a check, so it has to exist from construction on.
  mesh = std::make_shared<Mesh>();
}

void Ribbon3D::rebuild(const glm::vec3& eye) {
  Surface s;
  s.primitive = PrimitiveType::TRIANGLE_STRIP;
  const size_t n = points.size();
  // Fewer than two points leave the surface empty; it still replaces the old one, so the strip
  // vanishes.
  if (n >= 2) {
    // Length along the strip, for U.
    std::vector<float> along(n, 0.0f);
    for (size_t i = 1; i < n; ++i) {
      along[i] = along[i - 1] + glm::distance(points[i - 1].position, points[i].position);
    }
    // The floor keeps U finite when all the points coincide.
    const float total = std::max(along.back(), 1e-6f);
    s.positions.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
      const glm::vec3 p = points[i].position;
      // The tangent spans both neighbours, or one at an end: points at x = 0, 1, 3 give 1, 3, 2.
      // Only its direction shapes the strip, since the side is normalized below.
      const glm::vec3 a = points[i > 0 ? i - 1 : i].position;
      const glm::vec3 b = points[i + 1 < n ? i + 1 : i].position;
      glm::vec3 tangent = b - a;
      if (glm::length(tangent) < 1e-6f) tangent = glm::vec3(1, 0, 0);
      const glm::vec3 face = facing == Facing::CAMERA ? eye - p : normal;
      glm::vec3 side = glm::cross(tangent, face);
      // The cross product vanishes when the strip runs straight along the face direction. World up
      // is tried next, then the X axis for a vertical strip, as normalizing a zero vector would
      // give NaN.
      if (glm::length(side) < 1e-6f) side = glm::cross(tangent, glm::vec3(0, 1, 0));
      if (glm::length(side) < 1e-6f) side = glm::vec3(1, 0, 0);
      side = glm::normalize(side) * (points[i].width * 0.5f);
      glm::vec3 nrm = glm::length(face) > 1e-6f ? glm::normalize(face) : glm::vec3(0, 1, 0);
      const float u = along[i] / total;
      // Each point adds a pair of vertices, in the same order along the whole strip: 3 points make
      // 6 vertices and 4 triangles.
      s.positions.push_back(p - side);
      s.positions.push_back(p + side);
      s.normals.push_back(nrm);
      s.normals.push_back(nrm);
      s.colors.push_back(points[i].color);
      s.colors.push_back(points[i].color);
      s.uvs.emplace_back(u, 0.0f);
      s.uvs.emplace_back(u, 1.0f);
    }
  }
  if (mesh->surfaces.empty()) {
    mesh->add_surface(std::move(s));
  } else {
    // The material set on the old surface is carried over before that surface is overwritten.
    s.material = mesh->surfaces[0].material;
    mesh->surfaces[0] = std::move(s);
  }
  mesh->changed();
}

void Ribbon3D::process(double) {
  const Camera3D* cam = current_camera(*this);
  rebuild(cam ? cam->eye_position() : global_position() + glm::vec3(0, 0, 1));
}

// ---- SpriteSheet and AnimatedSprite3D ------------------------------------------------------

int SpriteSheet::frame_count() const {
  if (!regions.empty()) return static_cast<int>(regions.size());
  return std::max(hframes, 1) * std::max(vframes, 1);
}

glm::vec4 SpriteSheet::frame_uv(int frame) const {
  const int count = frame_count();
  frame = std::clamp(frame, 0, count - 1);
  if (!regions.empty()) {
    const glm::vec2 size = texture && !texture->image.empty()
                               ? glm::vec2(texture->image.width, texture->image.height)
                               : glm::vec2(1.0f);
    // A region (32, 0, 16, 16) on a 64x32 image gives (0.5, 0, 0.75, 0.5).
    const glm::ivec4 r = regions[static_cast<size_t>(frame)];
    return glm::vec4(float(r.x) / size.x, float(r.y) / size.y, float(r.x + r.z) / size.x,
                     float(r.y + r.w) / size.y);
  }
  const int h = std::max(hframes, 1), v = std::max(vframes, 1);
  const float w = 1.0f / static_cast<float>(h), ht = 1.0f / static_cast<float>(v);
  // In a 4x2 grid frame 5 is column 1, row 1: (0.25, 0.5, 0.5, 1).
  const float u0 = static_cast<float>(frame % h) * w, v0 = static_cast<float>(frame / h) * ht;
  return glm::vec4(u0, v0, u0 + w, v0 + ht);
}

glm::vec2 SpriteSheet::frame_pixels(int frame) const {
  const glm::vec4 uv = frame_uv(frame);
  const glm::vec2 size = texture && !texture->image.empty()
                             ? glm::vec2(texture->image.width, texture->image.height)
                             : glm::vec2(1.0f);
  return glm::vec2(uv.z - uv.x, uv.w - uv.y) * size;
}

AnimatedSprite3D::AnimatedSprite3D() : AnimatedSprite3D("AnimatedSprite3D") {}

AnimatedSprite3D::AnimatedSprite3D(std::string name) : MeshInstance3D(std::move(name)) {
  cast_shadow = false;
}

void AnimatedSprite3D::play(int from_frame) {
  playing_ = true;
  clock_ = 0.0;
  set_frame(from_frame);
}

void AnimatedSprite3D::set_frame(int f) {
  // The clock is left alone, so a playing sprite keeps its progress towards the next step.
  frame_ = std::clamp(f, 0, std::max(sheet.frame_count() - 1, 0));
  refresh();
}

void AnimatedSprite3D::process(double delta) {
  if (playing_ && fps > 0.0f) {
    clock_ += delta;
    const double step = 1.0 / static_cast<double>(fps);
    const int count = sheet.frame_count();
    // A long delta takes several steps: at 10 fps, 0.25 s from a zero clock advances two frames
    // and keeps about 0.05 s.
    while (clock_ >= step && playing_) {
      clock_ -= step;
      if (frame_ + 1 < count) {
        ++frame_;
      } else if (loop) {
        frame_ = 0;
      } else {
        // Cleared before the signal, so a play() called by a handler is not undone here; the last
        // frame stays shown.
        playing_ = false;
        animation_finished.emit();
      }
    }
  }
  // Runs while stopped too, so a changed tint or size still shows.
  refresh();
}

void AnimatedSprite3D::refresh() {
  // A key over the settings that shape the material, so it is made again only on change.
  size_t key = std::hash<const void*>{}(sheet.texture.get());
  auto mix = [&key](size_t v) { key ^= v + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2); };
  mix(billboard);
  mix(nearest);
  mix(additive);
  mix(shaded);
  mix(no_depth_test);
  mix(static_cast<size_t>(render_priority));
  for (int i = 0; i < 4; ++i) mix(std::hash<float>{}(tint[i]));
  mix(std::hash<float>{}(pixel_size));
  mix(centered);
  if (built_frame_ == frame_ && built_key_ == key && mesh) return;
  built_frame_ = frame_;
  built_key_ = key;
  if (sheet.texture) {
    sheet.texture->filter = nearest ? TextureFilter::NEAREST : TextureFilter::LINEAR;
  }
  const glm::vec4 uv = sheet.frame_uv(frame_);
  const glm::vec2 size = sheet.frame_pixels(frame_) * pixel_size;
  Surface s = quad_surface(size);
  if (!centered) {
    for (auto& p : s.positions) p += glm::vec3(size.x * 0.5f, size.y * 0.5f, 0.0f);
  }
  // The quad's own UVs run 0..1 from the top left: map them onto the frame.
  for (auto& t : s.uvs) t = glm::vec2(uv.x + t.x * (uv.z - uv.x), uv.y + t.y * (uv.w - uv.y));
  if (!mesh) mesh = std::make_shared<Mesh>();
  mesh->surfaces.clear();
  mesh->add_surface(std::move(s));
  mesh->changed();
  StandardMaterial m;
  m.albedo_texture = sheet.texture;
  m.albedo_color = tint;
  m.state.unshaded = !shaded;
  m.state.blend = additive ? BlendMode::ADD : BlendMode::ALPHA;
  m.state.cull = CullMode::DISABLED;
  m.state.depth_test = !no_depth_test;
  m.state.render_priority = render_priority;
  m.billboard = billboard ? BillboardMode::ENABLED : BillboardMode::DISABLED;
  m.billboard_keep_scale = true;
  // active_material() prefers this over the surface's own material, so the quad's surface needs
  // none.
  material_override = shared_material(m);
}

}  // namespace zerav::render
