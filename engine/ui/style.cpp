/*
 * Draws flat boxes as coloured triangles on a Canvas and keeps a table of styles, colours, fonts,
 * sizes and constants looked up by type and name. StyleBoxFlat::draw builds rounded outlines with
 * one shared step count, fills them with fan and joins pairs of them with ring, working from the
 * shadow through the fill and border to a soft edge. Theme stores each kind in its own map under a
 * joined key, and its lookups report a missing entry rather than fall back. default_theme fills
 * one such table on first use and returns the same object from then on.
 */
#include "engine/ui/style.hpp"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace zerav::ui {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// The outline of a rounded rect, clockwise from the top-left corner's start, with `steps`
// segments per corner (so that two outlines with the same steps pair point by point).
std::vector<glm::vec2> rounded_outline(const Rect2& r, const glm::vec4& radii, int steps) {
  std::vector<glm::vec2> pts;
  pts.reserve(static_cast<size_t>(steps + 1) * 4);
  const glm::vec2 a = r.position, b = r.end();
  const glm::vec2 corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
  const glm::vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  // No radius may pass half the shorter side, or neighbouring corners would overlap: 15 on a 100
  // by 20 rect becomes 10.
  const float most = std::max(std::min(r.size.x, r.size.y) * 0.5f, 0.0f);
  for (int c = 0; c < 4; ++c) {
    const float rad = std::clamp(radii[c], 0.0f, most);
    const glm::vec2 o = corners[c] + inward[c] * rad;
    // Angle PI points left, and with y growing downwards a quarter turn more points up, so the
    // first corner runs from the left edge to the top edge. The other corners each start a quarter
    // turn further.
    const float start = PI + static_cast<float>(c) * PI * 0.5f;
    // A radius of 0 still adds steps + 1 equal points, which keeps outlines the same length: 2
    // steps give 12 points.
    for (int s = 0; s <= steps; ++s) {
      const float ang = start + PI * 0.5f * static_cast<float>(s) / static_cast<float>(steps);
      pts.push_back(o + glm::vec2(std::cos(ang), std::sin(ang)) * rad);
    }
  }
  return pts;
}

// A ring between two paired outlines, each with its own colour per side of the ring.
void ring(Canvas& c, const std::vector<glm::vec2>& outer, const std::vector<glm::vec2>& inner,
          const Color& outer_color, const Color& inner_color) {
  // Both outlines must have the same number of points, as the inner one is indexed by the outer's
  // size.
  const size_t n = outer.size();
  const uint32_t base = c.begin_shape(nullptr, n * 2);
  const glm::vec2 white = glyph_atlas().white_uv();
  for (size_t i = 0; i < n; ++i) {
    c.add_vertex(outer[i], white, outer_color);
    c.add_vertex(inner[i], white, inner_color);
  }
  for (size_t i = 0; i < n; ++i) {
    // Point i owns vertices 2i (outer) and 2i + 1 (inner); the modulo joins the last pair to the
    // first, so 12 points make 24 triangles.
    const uint32_t a = base + static_cast<uint32_t>(i * 2),
                   b = base + static_cast<uint32_t>(((i + 1) % n) * 2);
    c.add_triangle(a, b, b + 1);
    c.add_triangle(a, b + 1, a + 1);
  }
}

// The triangles all start at the first point, which fills the outline only because it is convex:
// 12 points give 10 triangles.
void fan(Canvas& c, const std::vector<glm::vec2>& pts, const Color& color) {
  const uint32_t base = c.begin_shape(nullptr, pts.size());
  const glm::vec2 white = glyph_atlas().white_uv();
  for (const auto& p : pts) c.add_vertex(p, white, color);
  for (size_t i = 1; i + 1 < pts.size(); ++i)
    c.add_triangle(base, base + static_cast<uint32_t>(i), base + static_cast<uint32_t>(i + 1));
}

}  // namespace

void StyleBoxEmpty::draw(Canvas& canvas, const Rect2& rect) const {
  canvas.record(
      {.kind = CommandKind::STYLE_BOX, .rect = rect, .color = Color(0.0f), .text = "empty"});
}

void StyleBoxFlat::draw(Canvas& canvas, const Rect2& rect) const {
  // Recorded before the size check, so an empty rect also leaves its command.
  canvas.record({.kind = CommandKind::STYLE_BOX,
                 .rect = rect,
                 .colors = {border_color},
                 .color = bg_color,
                 .width = border_width[SIDE_BOTTOM],
                 .text = "flat"});
  if (rect.size.x <= 0.0f || rect.size.y <= 0.0f) return;
  const bool was_recording = canvas.recording();
  // The box is already recorded as one command; recording stays off for the triangles below and is
  // put back at the end. An early return added in between would have to restore it too.
  canvas.set_recording(false);
  const float px = 1.0f / canvas.raster_scale();
  const float rmax = std::max({corner_radius.x, corner_radius.y, corner_radius.z, corner_radius.w});
  // Larger corners, measured in output pixels, get more segments: radius 8 at scale 1 gives 4 + 2
  // = 6, and 16 is the most. Square corners need one.
  const int steps =
      rmax > 0.0f ? std::clamp(static_cast<int>(rmax * canvas.raster_scale() * 0.5f) + 2, 2, 16)
                  : 1;

  // Drawn first so the box covers it. With neither size nor offset it would lie exactly under the
  // box, so it is left out.
  if (shadow_color.a > 0.0f && (shadow_size > 0.0f || shadow_offset != glm::vec2(0.0f))) {
    const Rect2 sr(rect.position + shadow_offset, rect.size);
    const auto inner = rounded_outline(sr, corner_radius, steps);
    fan(canvas, inner, shadow_color);
    if (shadow_size > 0.0f) {
      const auto outer = rounded_outline(sr.grown(shadow_size), corner_radius + shadow_size, steps);
      ring(canvas, outer, inner, with_alpha(shadow_color, 0.0f), shadow_color);
    }
  }

  const auto outer = rounded_outline(rect, corner_radius, steps);
  const bool bordered = border_width != glm::vec4(0.0f) && border_color.a > 0.0f;
  const Rect2 in = rect.grown(-border_width[SIDE_LEFT], -border_width[SIDE_TOP],
                              -border_width[SIDE_RIGHT], -border_width[SIDE_BOTTOM]);
  // Each inner corner loses the wider of the two borders that meet there, down to 0. Radius 4 with
  // borders of 1 and a bottom of 2 leaves 3 at the top and 2 at the bottom.
  const glm::vec4 in_radii = glm::max(
      corner_radius - glm::vec4(std::max(border_width[SIDE_LEFT], border_width[SIDE_TOP]),
                                std::max(border_width[SIDE_RIGHT], border_width[SIDE_TOP]),
                                std::max(border_width[SIDE_RIGHT], border_width[SIDE_BOTTOM]),
                                std::max(border_width[SIDE_LEFT], border_width[SIDE_BOTTOM])),
      glm::vec4(0.0f));
  // Without a visible border the fill takes the whole rect, even when border widths are set with a
  // transparent colour.
  const auto inner = bordered ? rounded_outline(in, in_radii, steps) : outer;
  if (draw_center && bg_color.a > 0.0f && in.size.x > 0.0f && in.size.y > 0.0f)
    fan(canvas, inner, bg_color);
  if (bordered) ring(canvas, outer, inner, border_color, border_color);
  // A fringe one output pixel wide smooths the outer edge.
  if (anti_aliasing) {
    // The fringe continues whichever colour lies at the edge; a box with neither border nor fill
    // gets none.
    const Color edge = bordered ? border_color : (draw_center ? bg_color : Color(0.0f));
    if (edge.a > 0.0f) {
      const auto fringe = rounded_outline(rect.grown(px), corner_radius + px, steps);
      ring(canvas, fringe, outer, with_alpha(edge, 0.0f), edge);
    }
  }
  canvas.set_recording(was_recording);
}

// ---- Theme ---------------------------------------------------------------------------------

std::string Theme::key(std::string_view type, std::string_view name) {
  std::string k(type);
  k += '/';
  k += name;
  return k;
}

void Theme::set_stylebox(std::string_view type, std::string_view name,
                         std::shared_ptr<StyleBox> s) {
  styles_[key(type, name)] = std::move(s);
}
void Theme::set_color(std::string_view type, std::string_view name, Color c) {
  colors_[key(type, name)] = c;
}
void Theme::set_font(std::string_view type, std::string_view name, std::shared_ptr<Font> f) {
  fonts_[key(type, name)] = std::move(f);
}
void Theme::set_font_size(std::string_view type, std::string_view name, float size) {
  font_sizes_[key(type, name)] = size;
}
void Theme::set_constant(std::string_view type, std::string_view name, float value) {
  constants_[key(type, name)] = value;
}

std::shared_ptr<StyleBox> Theme::stylebox(std::string_view type, std::string_view name) const {
  auto it = styles_.find(key(type, name));
  // A missing entry and one stored as null look the same to the caller.
  return it == styles_.end() ? nullptr : it->second;
}
std::optional<Color> Theme::color(std::string_view type, std::string_view name) const {
  auto it = colors_.find(key(type, name));
  if (it == colors_.end()) return std::nullopt;
  return it->second;
}
std::shared_ptr<Font> Theme::font(std::string_view type, std::string_view name) const {
  auto it = fonts_.find(key(type, name));
  return it == fonts_.end() ? nullptr : it->second;
}
std::optional<float> Theme::font_size(std::string_view type, std::string_view name) const {
  auto it = font_sizes_.find(key(type, name));
  if (it == font_sizes_.end()) return std::nullopt;
  return it->second;
}
std::optional<float> Theme::constant(std::string_view type, std::string_view name) const {
  auto it = constants_.find(key(type, name));
  if (it == constants_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<StyleBoxFlat> flat_box(const Color& fill, float margin, const Color& border,
                                       float border_width, float radius) {
  auto b = std::make_shared<StyleBoxFlat>();
  b->bg_color = fill;
  b->border_color = border;
  b->set_border_width_all(border_width);
  b->set_corner_radius_all(radius);
  b->set_content_margin_all(margin);
  return b;
}

std::shared_ptr<StyleBoxFlat> focus_ring(const Color& colour, float width) {
  auto b = flat_box(Color(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, colour, width, 3.0f);
  // Only the border is wanted: LineEdit, for one, draws its focus box over the normal one, and a
  // filled centre would cover it.
  b->draw_center = false;
  return b;
}

const Theme& default_theme() {
  // The lambda runs once, at the first call, and C++ makes other threads wait for it. The style
  // boxes are handed out as shared pointers, so changing one alters it for everything that uses
  // it.
  static const Theme theme = [] {
    Theme t;
    t.default_font = default_font();
    t.default_font_size = 16.0f;
    const Color text = rgb(0xf4ead2), muted = rgb(0xcbbfa6), gold = rgb(0xc9a24e),
                dim = rgb(0x7a6434);
    t.set_color("Label", "font_color", text);
    t.set_color("Label", "font_outline_color", rgb(0x0a0d16));
    t.set_stylebox("Panel", "panel", flat_box(Color(0.03f, 0.045f, 0.08f, 0.9f), 16, dim));
    auto raised = flat_box(Color(0.03f, 0.045f, 0.08f, 0.94f), 16, dim, 1, 4);
    raised->border_width[SIDE_BOTTOM] = 2;
    raised->shadow_color = Color(0, 0, 0, 0.4f);
    raised->shadow_size = 10;
    raised->shadow_offset = {0, 3};
    t.set_stylebox("PanelContainer", "panel", raised);
    // The state boxes share one margin and border width, so the content area keeps its place when
    // the state changes.
    t.set_stylebox("Button", "normal", flat_box(rgb(0x3a2a1c), 10, gold));
    t.set_stylebox("Button", "hover", flat_box(rgb(0x4d3823), 10, gold));
    t.set_stylebox("Button", "pressed", flat_box(rgb(0x2a1f16), 10, gold));
    t.set_stylebox("Button", "disabled", flat_box(rgb(0x1d1925), 10, with_alpha(dim, 0.35f)));
    const Color focus = rgb(0xf2dc9a);
    t.set_stylebox("Button", "focus", focus_ring(focus));
    for (const char* name :
         {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
      t.set_color("Button", name, text);
    t.set_color("Button", "font_disabled_color", with_alpha(muted, 0.5f));
    t.set_stylebox("LineEdit", "normal", flat_box(rgb(0x191520), 10, dim));
    t.set_stylebox("LineEdit", "focus", focus_ring(focus));
    t.set_color("LineEdit", "font_color", text);
    t.set_color("LineEdit", "font_placeholder_color", darkened(muted, 0.1f));
    t.set_color("LineEdit", "caret_color", text);
    t.set_color("LineEdit", "selection_color", with_alpha(gold, 0.35f));
    t.set_stylebox("TextEdit", "normal", flat_box(rgb(0x191520), 10, dim));
    t.set_color("TextEdit", "font_color", text);
    t.set_color("TextEdit", "font_placeholder_color", darkened(muted, 0.1f));
    t.set_color("TextEdit", "caret_color", text);
    t.set_color("TextEdit", "selection_color", with_alpha(gold, 0.35f));
    auto track = flat_box(rgb(0x141d33), 0, dim, 1, 3);
    t.set_stylebox("HSlider", "slider", track);
    // Border width 0 makes draw treat the box as borderless, so its fringe takes the fill colour.
    t.set_stylebox("HSlider", "grabber_area", flat_box(gold, 0, gold, 0, 3));
    t.set_color("HSlider", "grabber_color", rgb(0xf2dc9a));
    t.set_stylebox("ProgressBar", "background", flat_box(rgb(0x070a14), 0, dim, 1, 2));
    t.set_stylebox("ProgressBar", "fill", flat_box(rgb(0x4fbf8f), 0, rgb(0x4fbf8f), 0, 2));
    t.set_color("ProgressBar", "font_color", text);
    t.set_stylebox("TooltipPanel", "panel", flat_box(rgb(0x070a14, 0.95f), 8, dim, 1, 3));
    t.set_color("TooltipLabel", "font_color", text);
    t.set_constant("BoxContainer", "separation", 4);
    t.set_constant("GridContainer", "h_separation", 4);
    t.set_constant("GridContainer", "v_separation", 4);
    t.set_constant("FlowContainer", "h_separation", 4);
    t.set_constant("FlowContainer", "v_separation", 4);
    t.set_constant("MarginContainer", "margin_left", 0);
    t.set_stylebox("PopupPanel", "panel", flat_box(rgb(0x0b1020, 0.97f), 18, gold, 1, 4));
    t.set_color("CheckBox", "font_color", text);
    t.set_color("CheckBox", "check_color", gold);
    return t;
  }();
  return theme;
}

}  // namespace zerav::ui
