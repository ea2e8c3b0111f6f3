/*
 * Holds the shared look of the interface: fonts, cached art, and helpers that paint frames,
 * plates, rings and gems on a canvas. Fonts and the dot image are built on first use and kept,
 * while art goes through a cache by name that forget_art() empties. Larger pieces are made from
 * smaller ones, as frame() does with octagon() and corners(), and both shaded rings take their
 * light from shine(). Triangles gathers points, colours and indices over several calls and hands
 * them over in one draw.
 */
#include "ui/ui_style.hpp"

#include "engine/core/files.hpp"
#include "engine/core/hex_colour.hpp"
#include "engine/ui/text_layout.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <vector>

namespace zerav::UI {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

std::map<std::string, std::shared_ptr<render::Texture>, std::less<>>& art_cache() {
  static std::map<std::string, std::shared_ptr<render::Texture>, std::less<>> cache;
  return cache;
}
// Counts cache misses, not calls to art().
int lookups = 0;

std::shared_ptr<ui::Font> make_font(std::span<const std::string_view> families, int weight) {
  std::vector<std::string> list(families.begin(), families.end());
  return ui::system_font(list, weight);
}

// The two points of a diamond of reach r about p: top, right, bottom, left.
std::array<glm::vec2, 4> diamond(glm::vec2 p, float r) {
  return {p + glm::vec2(0, -1.5f * r), p + glm::vec2(r, 0), p + glm::vec2(0, 1.5f * r),
          p + glm::vec2(-r, 0)};
}

// Each diamond adds four points, so its two triangles index from the current point count: the
// second diamond starts at 4. The outline covers just the left-to-top edge, the side that shine()
// lights most.
void add_diamonds(std::span<const glm::vec2> centres, float r, const Color& fill, const Color& edge,
                  ui::Canvas& c) {
  std::vector<glm::vec2> pts;
  std::vector<uint32_t> idx;
  std::vector<glm::vec2> edges;
  for (glm::vec2 p : centres) {
    const auto d = diamond(p, r);
    const auto base = static_cast<uint32_t>(pts.size());
    pts.insert(pts.end(), d.begin(), d.end());
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    edges.push_back(d[3]);
    edges.push_back(d[0]);
  }
  std::vector<Color> per(pts.size(), fill);
  c.draw_triangles(pts, per, idx);
  c.draw_multiline(edges, edge, 1.0f, true);
}

}  // namespace

const std::shared_ptr<ui::Font>& serif() {
  static const std::shared_ptr<ui::Font> font = make_font(SERIF_FAMILIES, SERIF_WEIGHT);
  return font;
}

const std::shared_ptr<ui::Font>& sans() {
  static const std::shared_ptr<ui::Font> font = make_font(SANS_FAMILIES, SANS_WEIGHT);
  return font;
}

// A missing file is cached as a null texture, so its existence is checked once per name until
// forget_art(). Callers must test the result.
std::shared_ptr<render::Texture> art(std::string_view name) {
  auto& cache = art_cache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  ++lookups;
  std::shared_ptr<render::Texture> tex;
  const std::string rel = "assets/ui/" + std::string(name) + ".png";
  if (files::resource_exists(rel)) tex = render::Texture::load(rel);
  cache.emplace(std::string(name), tex);
  return tex;
}

int art_lookups() {
  return lookups;
}

void forget_art() {
  art_cache().clear();
  lookups = 0;
}

std::shared_ptr<ui::StyleBoxFlat> box(const Color& fill, int margin, const Color& border) {
  auto b = std::make_shared<ui::StyleBoxFlat>();
  b->bg_color = fill;
  b->border_color = border;
  b->border_width = {1.0f, 1.0f, 1.0f, 2.0f};
  b->set_corner_radius_all(2.0f);
  b->set_content_margin_all(float(margin));
  b->shadow_color = Color(0.0f, 0.0f, 0.0f, 0.35f);
  b->shadow_size = 6.0f;
  return b;
}

bool glyph(ui::Canvas& c, std::string_view path, glm::vec2 centre, float side, const Color& tint) {
  auto tex = art(std::string(path) + "_64");
  if (!tex) return false;
  c.draw_texture_rect(tex, Rect2(centre - glm::vec2(side * 0.5f), glm::vec2(side)), tint);
  return true;
}

// The hole is a fraction of the image's half side, and the image is scaled until that hole has the
// radius inner. With inner 30 and hole 0.75 the half side is 40, so the image is drawn 80 wide.
bool frame_ring(ui::Canvas& c, std::string_view name, glm::vec2 centre, float inner, float hole,
                const Color& tint) {
  auto tex = art("frames/" + std::string(name));
  if (!tex || hole <= 0.0f) return false;
  const float half = inner / hole;
  c.draw_texture_rect(tex, Rect2(centre - glm::vec2(half), glm::vec2(2.0f * half)), tint);
  return true;
}

void disc(ui::Canvas& c, const std::shared_ptr<render::Texture>& texture, glm::vec2 centre,
          float radius, const Color& tint) {
  std::vector<glm::vec2> pts, uvs;
  for (int k = 0; k < 40; ++k) {
    const float a = 2.0f * PI * float(k) / 40.0f;
    const glm::vec2 d{std::cos(a), std::sin(a)};
    pts.push_back(centre + d * radius);
    // A radius of 0.46 keeps the samples between 0.04 and 0.96, just inside the texture's borders.
    uvs.push_back(glm::vec2(0.5f) + 0.46f * d);
  }
  c.draw_textured_polygon(texture, pts, uvs, tint);
}

// Runs clockwise on screen from the left end of the top side. A 100 by 50 rect at the origin with
// cut 7 starts (7, 0), (93, 0), (100, 7), (100, 43). A cut above half the shorter side would make
// the sides cross.
std::array<glm::vec2, 8> octagon(const Rect2& r, float cut) {
  const float ax = r.position.x, ay = r.position.y, bx = r.end().x, by = r.end().y;
  return {glm::vec2(ax + cut, ay), {bx - cut, ay}, {bx, ay + cut}, {bx, by - cut},
          {bx - cut, by},          {ax + cut, by}, {ax, by - cut}, {ax, ay + cut}};
}

void frame(ui::Canvas& c, const Rect2& rect, float cut, float alpha) {
  // Keeps t finite for a rect of no height.
  const float h = std::max(rect.size.y, 1.0f);
  auto shadow = octagon(rect.grown(2.0f), cut + 1.0f);
  c.draw_polygon(shadow, Color(0.0f, 0.0f, 0.0f, 0.35f * alpha), true);
  auto body = octagon(rect, cut);
  std::array<Color, 8> fill, edge;
  for (size_t i = 0; i < body.size(); ++i) {
    // Shade follows each corner's height, 0 at the top and 1 at the bottom; a cut of 7 on a height
    // of 70 puts the lower end of the upper cuts at 0.1.
    const float t = (body[i].y - rect.position.y) / h;
    fill[i] = ui::with_alpha(ui::blended(NIGHT_TOP, NIGHT_LOW, t), 0.9f * alpha);
    edge[i] = ui::with_alpha(ui::blended(GOLD_LIGHT, GOLD_DIM, std::clamp(t, 0.0f, 1.0f)), alpha);
  }
  c.draw_colored_polygon(body, fill);
  c.draw_polyline(body, edge, 1.5f, true, true);
  auto inner = octagon(rect.grown(-3.5f), std::max(cut - 2.0f, 0.0f));
  c.draw_polyline(inner, ui::with_alpha(CYAN, 0.22f * alpha), 1.0f, true, true);
  // On small rects the cap holds the two arms along the shorter side to at most 80 % of it.
  corners(c, rect, std::min(CORNER, 0.4f * std::min(rect.size.x, rect.size.y)), alpha);
}

void corners(ui::Canvas& c, const Rect2& rect, float arm, float alpha) {
  const glm::vec2 pts[4] = {
      rect.position, {rect.end().x, rect.position.y}, rect.end(), {rect.position.x, rect.end().y}};
  const glm::vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  std::vector<glm::vec2> arms;
  std::vector<glm::vec2> gems;
  for (int i = 0; i < 4; ++i) {
    // The inset of 1.5 keeps the 2 wide stroke inside the rect. The gems, centred 4.5 in with a
    // reach of 3.5, span 1 to 8 from each side.
    const glm::vec2 o = pts[i] + inward[i] * 1.5f;
    arms.insert(arms.end(), {o, o + glm::vec2(inward[i].x * arm, 0.0f)});
    arms.insert(arms.end(), {o, o + glm::vec2(0.0f, inward[i].y * arm)});
    gems.push_back(pts[i] + inward[i] * 4.5f);
  }
  c.draw_multiline(arms, ui::with_alpha(GOLD_LIGHT, 0.95f * alpha), 2.0f);
  std::vector<glm::vec2> tri;
  std::vector<uint32_t> idx;
  for (glm::vec2 g : gems) {
    const auto base = static_cast<uint32_t>(tri.size());
    tri.insert(tri.end(), {g + glm::vec2(0, -3.5f), g + glm::vec2(3.5f, 0), g + glm::vec2(0, 3.5f),
                           g + glm::vec2(-3.5f, 0)});
    idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  std::vector<Color> cols(tri.size(), ui::with_alpha(GOLD, alpha));
  c.draw_triangles(tri, cols, idx);
}

// The ends are points at mid-height with slants as wide as half the height, 9 for a height of 18,
// so a plate narrower than its height would fold over itself. The baseline sits 0.36 of the font
// size below the middle to centre the capitals by eye.
void title_plate(ui::Canvas& c, const Rect2& rect, std::string_view text, float font_size,
                 float alpha) {
  const float h = rect.size.y * 0.5f, cy = rect.position.y + h;
  const float l = rect.position.x, r = rect.end().x, t = rect.position.y, b = rect.end().y;
  const glm::vec2 plate[6] = {{l, cy}, {l + h, t}, {r - h, t}, {r, cy}, {r - h, b}, {l + h, b}};
  c.draw_polygon(plate, ui::with_alpha(NIGHT_LOW, 0.92f * alpha), true);
  c.draw_polyline(plate, ui::with_alpha(GOLD, alpha), 1.2f, true, true);
  ui::TextStyle style;
  style.align = ui::HAlign::CENTER;
  style.width = rect.size.x;
  style.outline_size = 4.0f;
  style.outline_color = INK;
  c.draw_string(*serif(), {l, cy + 0.36f * font_size}, ui::to_upper(text), font_size, GOLD_LIGHT,
                style);
}

// Brightness from 0 to 1 around a ring, greatest at angle -0.7 pi, which is the upper left with y
// down. Squaring narrows the bright part: a quarter turn away gives 0.5, squared to 0.25.
float shine(float angle) {
  const float s = 0.5f + 0.5f * std::cos(angle + 0.7f * PI);
  return s * s;
}

// Two concentric lines in 40 short steps, each step in the one shade of its starting angle. The
// cyan path lies 1.5 inside the gold line's inner edge: radius 30 and width 4 put it at 26.5.
void socket_ring(ui::Canvas& c, glm::vec2 centre, float radius, float width, bool lit, float lift) {
  std::vector<glm::vec2> pts;
  std::vector<Color> cols;
  const float inner = radius - width * 0.5f - 1.5f;
  for (int i = 0; i < 40; ++i) {
    const float a0 = 2.0f * PI * float(i) / 40.0f, a1 = 2.0f * PI * float(i + 1) / 40.0f;
    const float s = shine(a0);
    Color gold = ui::blended(ui::darkened(GOLD_DIM, 0.25f), GOLD_LIGHT, s);
    if (lift > 0.0f) gold = ui::lightened(gold, lift);
    const Color cyan =
        ui::blended(ui::with_alpha(CYAN, 0.12f), ui::with_alpha(CYAN, lit ? 0.6f : 0.3f), s);
    const glm::vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    pts.insert(pts.end(), {centre + d0 * radius, centre + d1 * radius});
    cols.insert(cols.end(), {gold, gold});
    pts.insert(pts.end(), {centre + d0 * inner, centre + d1 * inner});
    cols.insert(cols.end(), {cyan, cyan});
  }
  // Segments with their own colours: one batch of two-point polylines.
  for (size_t i = 0; i + 1 < pts.size(); i += 2) {
    const glm::vec2 seg[2] = {pts[i], pts[i + 1]};
    const Color sc[2] = {cols[i], cols[i + 1]};
    c.draw_polyline(seg, sc, width, true);
  }
}

void lit_ring(ui::Canvas& c, glm::vec2 centre, float radius, float width, const Color& dim,
              const Color& light, float lift) {
  std::vector<glm::vec2> pts;
  std::vector<Color> cols;
  // Step 48 repeats the first point, which closes the ring.
  for (int k = 0; k <= 48; ++k) {
    const float a = 2.0f * PI * float(k) / 48.0f;
    pts.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * radius);
    Color col = ui::blended(dim, light, shine(a));
    if (lift > 0.0f) col = ui::lightened(col, lift);
    cols.push_back(col);
  }
  c.draw_polyline(pts, cols, width, true);
}

// White, so that the tint in dot() alone sets the colour. Solid out to 0.78 of the radius, then
// fading to nothing at the edge: 0.89 gives about half alpha.
const std::shared_ptr<render::Texture>& dot_texture() {
  static const std::shared_ptr<render::Texture> tex = [] {
    render::Image img(32, 32, {255, 255, 255, 0});
    const glm::vec2 centre{16.0f, 16.0f};
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        const float r = glm::length(glm::vec2(float(x) + 0.5f, float(y) + 0.5f) - centre) / 16.0f;
        const float a = r <= 0.78f ? 1.0f : std::clamp(1.0f - (r - 0.78f) / 0.22f, 0.0f, 1.0f);
        img.set(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0f))});
      }
    }
    auto t = render::Texture::from_image(std::move(img));
    t->repeat = false;
    return t;
  }();
  return tex;
}

void dot(ui::Canvas& c, glm::vec2 centre, float radius, const Color& colour) {
  c.draw_texture_rect(dot_texture(), Rect2(centre - glm::vec2(radius), glm::vec2(2.0f * radius)),
                      colour);
}

void ring_ornaments(ui::Canvas& c, glm::vec2 centre, float radius, float reach, float alpha) {
  const glm::vec2 at[4] = {centre + glm::vec2(radius, 0), centre + glm::vec2(0, radius),
                           centre + glm::vec2(-radius, 0), centre + glm::vec2(0, -radius)};
  add_diamonds(at, reach, ui::with_alpha(GOLD, alpha), ui::with_alpha(GOLD_LIGHT, alpha), c);
}

void ornament(ui::Canvas& c, glm::vec2 centre, float reach, float alpha) {
  const glm::vec2 at[1] = {centre};
  add_diamonds(at, reach, ui::with_alpha(GOLD, alpha), ui::with_alpha(GOLD_LIGHT, alpha), c);
}

Color hex_color(std::string_view text, const Color& fallback) {
  const auto v = hex::parse(text);
  return v ? ui::rgb(*v) : fallback;
}

// The tolerance is 1e-5 up to magnitude 1 and relative above it: 1000 and 1000.005 match (limit
// 0.01), 0 and 0.00002 do not. The equality test comes first because equal infinities differ by
// NaN.
bool approx(double a, double b) {
  if (a == b) return true;
  return std::abs(a - b) <= 1e-5 * std::max({1.0, std::abs(a), std::abs(b)});
}

ui::TextStyle outlined(float size, ui::HAlign align, float width) {
  ui::TextStyle s;
  s.align = align;
  s.width = width;
  s.outline_size = size;
  s.outline_color = INK;
  return s;
}

// Adds one slice of a curved band between two angles. Each h is the half width at its end, so
// unequal values taper the slice, and the colours blend from the middle line out to both rims.
// Slices share no points, so each call adds six.
void Triangles::band_step(glm::vec2 centre, float radius, float a0, float h0, float a1, float h1,
                          const Color& edge, const Color& middle) {
  const auto base = static_cast<uint32_t>(points.size());
  for (const auto& [a, h] : {std::pair{a0, h0}, std::pair{a1, h1}}) {
    const glm::vec2 d{std::cos(a), std::sin(a)};
    points.insert(points.end(),
                  {centre + d * (radius + h), centre + d * radius, centre + d * (radius - h)});
    colors.insert(colors.end(), {edge, middle, edge});
  }
  // Outer to middle, then middle to inner.
  for (uint32_t k = 0; k < 2; ++k) {
    // Points run outer, middle, inner at each angle, so base + 3 + k is the partner of base + k at
    // the second angle. From base 0, k = 0 gives triangles 0, 3, 1 and 1, 3, 4.
    const uint32_t a = base + k, b = base + k + 1, c = base + 3 + k, d = base + 4 + k;
    indices.insert(indices.end(), {a, c, b, b, c, d});
  }
}

void Triangles::triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& ca, const Color& cb,
                         const Color& cc) {
  const auto base = static_cast<uint32_t>(points.size());
  points.insert(points.end(), {a, b, c});
  colors.insert(colors.end(), {ca, cb, cc});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Corners must go round the outline in order, as the split runs along the diagonal from p[0] to
// p[2].
void Triangles::quad(const std::array<glm::vec2, 4>& p, const std::array<Color, 4>& col) {
  const auto base = static_cast<uint32_t>(points.size());
  points.insert(points.end(), p.begin(), p.end());
  colors.insert(colors.end(), col.begin(), col.end());
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Draws without clearing, so the same batch can be drawn again or added to.
void Triangles::draw(ui::Canvas& c) const {
  if (!indices.empty()) c.draw_triangles(points, colors, indices);
}

}  // namespace zerav::UI
