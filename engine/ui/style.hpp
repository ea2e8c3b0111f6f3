// Box styles and themes: flat boxes (fill, per-side borders, per-corner radii, content
// margins, a soft shadow) and empty boxes; a theme holds styles, colours, fonts, font sizes and
// constants by control type and name, inherited down the control tree.
#pragma once

#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"

#include <glm/vec4.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zerav::ui {

enum Side : uint8_t { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };

class StyleBox {
 public:
  virtual ~StyleBox() = default;
  virtual void draw(Canvas& canvas, const Rect2& rect) const = 0;
  // Space kept free for the content, per side (left, top, right, bottom).
  glm::vec4 content_margin{0.0f};
  float margin(Side s) const { return content_margin[s]; }
  void set_content_margin_all(float m) { content_margin = glm::vec4(m); }
  glm::vec2 minimum_size() const {
    return {content_margin[SIDE_LEFT] + content_margin[SIDE_RIGHT],
            content_margin[SIDE_TOP] + content_margin[SIDE_BOTTOM]};
  }
  // The rect left for content inside `rect`.
  Rect2 content_rect(const Rect2& rect) const {
    return rect.grown(-content_margin[SIDE_LEFT], -content_margin[SIDE_TOP],
                      -content_margin[SIDE_RIGHT], -content_margin[SIDE_BOTTOM]);
  }
};

// Draws nothing (a focus style with no ring, a flat button).
class StyleBoxEmpty : public StyleBox {
 public:
  void draw(Canvas& canvas, const Rect2& rect) const override;
};

class StyleBoxFlat : public StyleBox {
 public:
  Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
  bool draw_center = true;
  glm::vec4 border_width{0.0f};  // left, top, right, bottom
  Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
  glm::vec4 corner_radius{0.0f};  // top-left, top-right, bottom-right, bottom-left
  Color shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
  float shadow_size = 0.0f;
  glm::vec2 shadow_offset{0.0f};
  bool anti_aliasing = true;

  void set_border_width_all(float w) { border_width = glm::vec4(w); }
  void set_corner_radius_all(float r) { corner_radius = glm::vec4(r); }
  void draw(Canvas& canvas, const Rect2& rect) const override;
};

class Theme {
 public:
  void set_stylebox(std::string_view type, std::string_view name, std::shared_ptr<StyleBox> s);
  void set_color(std::string_view type, std::string_view name, Color c);
  void set_font(std::string_view type, std::string_view name, std::shared_ptr<Font> f);
  void set_font_size(std::string_view type, std::string_view name, float size);
  void set_constant(std::string_view type, std::string_view name, float value);

  // Null or nullopt when the theme has no such item for that type.
  std::shared_ptr<StyleBox> stylebox(std::string_view type, std::string_view name) const;
  std::optional<Color> color(std::string_view type, std::string_view name) const;
  std::shared_ptr<Font> font(std::string_view type, std::string_view name) const;
  std::optional<float> font_size(std::string_view type, std::string_view name) const;
  std::optional<float> constant(std::string_view type, std::string_view name) const;

  // Used by every control type that the theme has no font or size for.
  std::shared_ptr<Font> default_font;
  float default_font_size = 0.0f;  // 0: none here

 private:
  static std::string key(std::string_view type, std::string_view name);
  std::map<std::string, std::shared_ptr<StyleBox>, std::less<>> styles_;
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts_;
  std::map<std::string, float, std::less<>> font_sizes_;
  std::map<std::string, float, std::less<>> constants_;
};

// The theme every tree falls back on: dark panels, warm buttons, light text.
const Theme& default_theme();

// A flat box with a fill, a content margin on every side and a border.
std::shared_ptr<StyleBoxFlat> flat_box(const Color& fill, float margin, const Color& border,
                                       float border_width = 1.0f, float radius = 2.0f);
// The keyboard focus drawn over a control: a bright border and no fill.
std::shared_ptr<StyleBoxFlat> focus_ring(const Color& colour, float width = 2.0f);

}  // namespace zerav::ui
