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
  // The opacity is left out: it only changes the material, not the baked text.
  uint64_t h = std::hash<std::string>{}(text_);
  mix(h, std::hash<const void*>{}(font.get()));
  mix_f(h, font_size);
  mix_f(h, outline_size);
  mix_f(h, pixel_size);
  for (int i = 0; i < 4; ++i) mix_f(h, outline_modulate[i]);
  for (int i = 0; i < 3; ++i) mix_f(h, modulate[i]);
  mix(h, static_cast<uint64_t>(billboard));
  mix(h, no_depth_test);
  mix(h, double_sided);
  mix(h, static_cast<uint64_t>(static_cast<int64_t>(render_priority)));
  mix(h, shared_atlas);
  return h;
}

std::shared_ptr<render::StandardMaterial> Label3D::atlas_material(int page) const {
  return LabelAtlas::shared().material(page, !no_depth_test, double_sided, render_priority,
                                       billboard);
}

void Label3D::process(double) {
  refresh();
}

namespace {

struct Blit {
  const render::Image* page;
  int sx, sy, w, h;  // the glyph's block in its atlas page
  int dx, dy;        // where it lands in the label's image
};

// Paints `colour` over `img` through the glyphs' coverage (straight alpha, "over").
void paint(render::Image& img, const std::vector<Blit>& blits, glm::vec4 colour) {
  const glm::vec3 c = glm::clamp(glm::vec3(colour), 0.0f, 1.0f) * 255.0f;
  const float layer_a = std::clamp(colour.a, 0.0f, 1.0f);
  for (const Blit& b : blits) {
    for (int row = 0; row < b.h; ++row) {
      const int y = b.dy + row;
      if (y < 0 || y >= img.height) continue;
      for (int col = 0; col < b.w; ++col) {
        const int x = b.dx + col;
        if (x < 0 || x >= img.width) continue;
        const size_t s = (static_cast<size_t>(b.sy + row) * b.page->width + (b.sx + col)) * 4;
        const float sa = b.page->pixels[s + 3] / 255.0f * layer_a;
        if (sa <= 0.0f) continue;
        uint8_t* d = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
        const float da = d[3] / 255.0f;
        const float oa = sa + da * (1.0f - sa);
        for (int k = 0; k < 3; ++k) {
          const float v = (c[k] * sa + d[k] * da * (1.0f - sa)) / oa;
          d[k] = static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
        }
        d[3] = static_cast<uint8_t>(std::lround(oa * 255.0f));
      }
    }
  }
}

}  // namespace

void Label3D::refresh() {
  const uint64_t key = settings_key();
  if (key == built_key_ && !mesh->surfaces.empty()) {
    if (material_ && material_->albedo_color.a != modulate.a) {
      // A fade: the same baked text under a new opacity (back to the atlas's shared material
      // when whole again).
      std::shared_ptr<render::StandardMaterial> m;
      if (place_ && modulate.a == 1.0f) m = atlas_material(place_->page);
      if (!m) {
        m = material_->duplicate();
        m->albedo_color.a = modulate.a;
      }
      material_ = m;
      mesh->surfaces[0].material = m;
      mesh->changed();
    }
    return;
  }
  built_key_ = key;
  material_.reset();
  place_.reset();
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

  // The whole text is baked into one image of its own and drawn as one quad, mipmapped: far
  // away the letters average into their neighbours instead of thin glyph quads falling between
  // pixels and vanishing. Glyph blocks sit on whole raster pixels, so the bake copies them.
  const int raster = std::clamp(static_cast<int>(std::lround(px)), 1, GlyphAtlas::MAX_PX);
  const float unit = px / static_cast<float>(raster);  // label pixels per raster pixel
  GlyphAtlas& atlas = glyph_atlas();
  constexpr int PAD = 2;
  struct Placed {
    GlyphQuad q;
    int x, y;  // top-left in raster pixels, label-centred
  };
  std::vector<Placed> outline_quads, fill_quads;
  int x_min = 1 << 30, y_min = 1 << 30, x_max = -(1 << 30), y_max = -(1 << 30);
  for (const Shaped& s : shaped) {
    const float x0 = -0.5f * s.run.width;
    auto place = [&](std::vector<GlyphQuad> quads, std::vector<Placed>& out) {
      for (const GlyphQuad& q : quads) {
        const int x = static_cast<int>(std::lround((q.pos0.x + x0) / unit));
        const int y = static_cast<int>(std::lround((q.pos0.y + s.y) / unit));
        const int w = static_cast<int>(std::lround((q.pos1.x - q.pos0.x) / unit));
        const int h = static_cast<int>(std::lround((q.pos1.y - q.pos0.y) / unit));
        if (w <= 0 || h <= 0) continue;
        out.push_back({q, x, y});
        x_min = std::min(x_min, x);
        y_min = std::min(y_min, y);
        x_max = std::max(x_max, x + w);
        y_max = std::max(y_max, y + h);
      }
    };
    if (outline_size > 0.0f) place(glyph_quads(s.run, 1.0f, outline_size), outline_quads);
    place(glyph_quads(s.run, 1.0f, 0.0f), fill_quads);
  }
  if (fill_quads.empty() && outline_quads.empty()) {
    mesh->changed();
    return;
  }
  x_min -= PAD;
  y_min -= PAD;
  x_max += PAD;
  y_max += PAD;
  const int w = x_max - x_min, h = y_max - y_min;
  auto blits_of = [&](const std::vector<Placed>& placed) {
    std::vector<Blit> out;
    for (const Placed& p : placed) {
      const render::Image& page = atlas.page(p.q.page)->image;
      const int sx = static_cast<int>(std::lround(p.q.uv0.x * page.width));
      const int sy = static_cast<int>(std::lround(p.q.uv0.y * page.height));
      const int ex = static_cast<int>(std::lround(p.q.uv1.x * page.width));
      const int ey = static_cast<int>(std::lround(p.q.uv1.y * page.height));
      out.push_back({&page, sx, sy, ex - sx, ey - sy, p.x - x_min, p.y - y_min});
    }
    return out;
  };
  // Clear pixels carry the outline's colour so that filtering toward the edge does not
  // brighten it.
  const glm::vec4 edge = outline_quads.empty() ? modulate : outline_modulate;
  const glm::vec3 e = glm::clamp(glm::vec3(edge), 0.0f, 1.0f) * 255.0f;
  const glm::u8vec4 clear(glm::u8vec3(glm::round(e)), 0);
  render::Image img(w, h, clear);
  if (!outline_quads.empty()) paint(img, blits_of(outline_quads), outline_modulate);
  paint(img, blits_of(fill_quads), glm::vec4(glm::vec3(modulate), 1.0f));
  glm::vec2 uv0(0.0f), uv1(1.0f);
  std::shared_ptr<render::StandardMaterial> m;
  if (shared_atlas) place_ = LabelAtlas::shared().add(img, clear);
  if (place_) m = atlas_material(place_->page);
  if (m) {
    uv0 = place_->uv0;
    uv1 = place_->uv1;
    if (modulate.a != 1.0f) {
      m = m->duplicate();
      m->albedo_color.a = modulate.a;
    }
  } else {
    place_.reset();
    auto tex = render::Texture::from_image(std::move(img));
    tex->mipmaps = true;
    tex->repeat = false;
    tex->filter = render::TextureFilter::LINEAR;
    // A private material: its texture belongs to this label alone, so it stays out of the
    // shared material cache, which keeps what it holds for the whole run.
    m = std::make_shared<render::StandardMaterial>();
    m->albedo_texture = std::move(tex);
    m->albedo_color = glm::vec4(1.0f, 1.0f, 1.0f, modulate.a);
    m->state.unshaded = true;
    m->state.blend = render::BlendMode::ALPHA;
    m->state.cull = double_sided ? render::CullMode::DISABLED : render::CullMode::BACK;
    m->state.depth_test = !no_depth_test;
    m->state.render_priority = render_priority;
    m->billboard = billboard;
    m->billboard_keep_scale = true;
  }

  render::Surface quad;
  auto at = [&](int x, int y) {
    return glm::vec3(static_cast<float>(x) * unit * pixel_size,
                     -(static_cast<float>(y) * unit - cy) * pixel_size, 0.0f);
  };
  quad.positions = {at(x_min, y_max), at(x_max, y_max), at(x_max, y_min), at(x_min, y_min)};
  quad.uvs = {{uv0.x, uv1.y}, {uv1.x, uv1.y}, {uv1.x, uv0.y}, {uv0.x, uv0.y}};
  quad.normals.assign(4, glm::vec3(0, 0, 1));
  quad.indices = {0, 1, 2, 0, 2, 3};
  material_ = m;
  quad.material = m;
  mesh->add_surface(std::move(quad));
  mesh->changed();
}

}  // namespace zerav::ui
