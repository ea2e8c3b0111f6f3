#include "engine/ui/label_3d.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

namespace zerav::ui {

namespace {

void mix(uint64_t& h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

void mix_f(uint64_t& h, float f) {
  mix(h, std::hash<float>{}(f));
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (true) {
    const size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

Label3D::Label3D() : Label3D("Label3D") {}

Label3D::Label3D(std::string name, std::string text)
    : render::MeshInstance3D(std::move(name)), text_(std::move(text)) {
  cast_shadow = false;
  mesh = std::make_shared<render::Mesh>();
}

void Label3D::set_text(std::string text) {
  text_ = std::move(text);
}

uint64_t Label3D::settings_key() const {
  uint64_t h = std::hash<std::string>{}(text_);
  mix(h, std::hash<const void*>{}(font.get()));
  mix_f(h, font_size);
  mix_f(h, outline_size);
  mix_f(h, pixel_size);
  for (int i = 0; i < 4; ++i) {
    mix_f(h, outline_modulate[i]);
    mix_f(h, modulate[i]);
  }
  mix(h, static_cast<uint64_t>(billboard));
  mix(h, no_depth_test);
  mix(h, double_sided);
  mix(h, static_cast<uint64_t>(static_cast<int64_t>(render_priority)));
  mix(h, static_cast<uint64_t>(static_cast<int64_t>(outline_render_priority)));
  return h;
}

void Label3D::process(double) {
  refresh();
}

void Label3D::refresh() {
  const uint64_t key = settings_key();
  if (key == built_key_ && !mesh->surfaces.empty()) return;
  built_key_ = key;
  const std::shared_ptr<Font> f = font ? font : default_font();
  mesh->surfaces.clear();
  size_ = glm::vec2(0.0f);
  if (!f || f->faces().empty() || text_.empty() || font_size <= 0.0f) {
    mesh->changed();
    return;
  }
  const float px = std::min(font_size, 512.0f);
  const float line_h = f->line_height(px);
  const std::vector<std::string_view> lines = lines_of(text_);
  struct Shaped {
    GlyphRun run;
    float y;  // baseline, pixels down from the first line's
  };
  std::vector<Shaped> shaped;
  float width = 0.0f;
  for (size_t i = 0; i < lines.size(); ++i) {
    Shaped s{f->shape(lines[i], px), static_cast<float>(i) * line_h};
    width = std::max(width, s.run.width);
    shaped.push_back(std::move(s));
  }
  // Centred on the node: half the widest line left, half the block's height up.
  const float top = -f->ascent(px);
  const float bottom = shaped.back().y + f->descent(px);
  const float cy = 0.5f * (top + bottom);
  size_ = glm::vec2(width, bottom - top) * pixel_size;

  // One surface per atlas page and layer, outlines first.
  std::map<std::pair<int, int>, render::Surface> surfaces;
  auto add = [&](int layer, const GlyphQuad& q, float x0) {
    render::Surface& s = surfaces[{layer, q.page}];
    const auto base = static_cast<uint32_t>(s.positions.size());
    auto at = [&](glm::vec2 p) {
      return glm::vec3((p.x + x0) * pixel_size, -(p.y - cy) * pixel_size, 0.0f);
    };
    s.positions.push_back(at({q.pos0.x, q.pos1.y}));
    s.positions.push_back(at({q.pos1.x, q.pos1.y}));
    s.positions.push_back(at({q.pos1.x, q.pos0.y}));
    s.positions.push_back(at({q.pos0.x, q.pos0.y}));
    s.uvs.insert(s.uvs.end(),
                 {{q.uv0.x, q.uv1.y}, {q.uv1.x, q.uv1.y}, {q.uv1.x, q.uv0.y}, {q.uv0.x, q.uv0.y}});
    s.normals.insert(s.normals.end(), 4, glm::vec3(0, 0, 1));
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  };
  for (const Shaped& s : shaped) {
    const float x0 = -0.5f * s.run.width;
    const float lift = s.y;
    auto place = [&](std::vector<GlyphQuad> quads, int layer) {
      for (GlyphQuad& q : quads) {
        q.pos0.y += lift;
        q.pos1.y += lift;
        add(layer, q, x0);
      }
    };
    if (outline_size > 0.0f) place(glyph_quads(s.run, 1.0f, outline_size), 0);
    place(glyph_quads(s.run, 1.0f, 0.0f), 1);
  }
  GlyphAtlas& atlas = glyph_atlas();
  for (auto& [k, surf] : surfaces) {
    const bool outline = k.first == 0;
    render::StandardMaterial m;
    m.albedo_texture = atlas.page(k.second);
    glm::vec4 c = outline ? outline_modulate : modulate;
    if (outline) c.a *= modulate.a;
    m.albedo_color = c;
    m.state.unshaded = true;
    m.state.blend = render::BlendMode::ALPHA;
    m.state.cull = double_sided ? render::CullMode::DISABLED : render::CullMode::BACK;
    m.state.depth_test = !no_depth_test;
    m.state.render_priority = outline ? outline_render_priority : render_priority;
    m.billboard = billboard;
    m.billboard_keep_scale = true;
    surf.material = render::shared_material(m);
    mesh->add_surface(std::move(surf));
  }
  mesh->changed();
}

}  // namespace zerav::ui
