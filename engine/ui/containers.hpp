// Containers place their children: vertical and horizontal boxes with separation and stretch
// ratios, grids, flow rows, margins, centring, panels with a box style, and a vertical scroll
// area that can follow new content.
#pragma once

#include "engine/ui/control.hpp"

#include <glm/common.hpp>

namespace zerav::ui {

class Container : public Control {
 public:
  explicit Container(std::string name = "Container");
  std::string_view theme_type() const override { return "Container"; }

 protected:
  // The visible control children, in order.
  std::vector<Control*> managed() const;
  // Places `child` inside `area` by its size flags (fill, or shrink to its minimum size at the
  // start, centre or end).
  static void fit_by_flags(Control& child, const Rect2& area);
};

enum class BoxAlign : uint8_t { BEGIN, CENTER, END };

class BoxContainer : public Container {
 public:
  explicit BoxContainer(bool vertical, std::string name = "BoxContainer");
  std::string_view theme_type() const override { return "BoxContainer"; }
  void set_alignment(BoxAlign a);
  BoxAlign alignment() const { return align_; }
  bool vertical() const { return vertical_; }
  float separation() const { return theme_constant("separation"); }
  glm::vec2 get_minimum_size() const override;

 protected:
  void layout_children() override;

 private:
  bool vertical_;
  BoxAlign align_ = BoxAlign::BEGIN;
};

class VBoxContainer : public BoxContainer {
 public:
  explicit VBoxContainer(std::string name = "VBoxContainer")
      : BoxContainer(true, std::move(name)) {}
};
class HBoxContainer : public BoxContainer {
 public:
  explicit HBoxContainer(std::string name = "HBoxContainer")
      : BoxContainer(false, std::move(name)) {}
};

class GridContainer : public Container {
 public:
  explicit GridContainer(std::string name = "GridContainer");
  std::string_view theme_type() const override { return "GridContainer"; }
  void set_columns(int c);
  int columns() const { return columns_; }
  glm::vec2 get_minimum_size() const override;

 protected:
  void layout_children() override;

 private:
  int columns_ = 1;
};

// Children left to right, wrapping to a new row when the width is used up.
class FlowContainer : public Container {
 public:
  explicit FlowContainer(std::string name = "FlowContainer");
  std::string_view theme_type() const override { return "FlowContainer"; }
  glm::vec2 get_minimum_size() const override;

 protected:
  void layout_children() override;
  void on_resized() override { update_minimum_size(); }

 private:
  float height_for(float width) const;
};

class MarginContainer : public Container {
 public:
  explicit MarginContainer(std::string name = "MarginContainer");
  std::string_view theme_type() const override { return "MarginContainer"; }
  // Sets the four theme constants margin_left/top/right/bottom as overrides.
  void set_margins(float left, float top, float right, float bottom);
  void set_margin_all(float m) { set_margins(m, m, m, m); }
  glm::vec2 get_minimum_size() const override;

 protected:
  void layout_children() override;

 private:
  glm::vec4 margins() const;
};

class CenterContainer : public Container {
 public:
  explicit CenterContainer(std::string name = "CenterContainer");
  std::string_view theme_type() const override { return "CenterContainer"; }
  glm::vec2 get_minimum_size() const override;

 protected:
  void layout_children() override;
};

// Draws its "panel" box style and places children inside its content margins.
class PanelContainer : public Container {
 public:
  explicit PanelContainer(std::string name = "PanelContainer");
  std::string_view theme_type() const override { return "PanelContainer"; }
  glm::vec2 get_minimum_size() const override;

 protected:
  void draw(Canvas& canvas) override;
  void layout_children() override;
};

// A plain control that draws its "panel" box style.
class Panel : public Control {
 public:
  explicit Panel(std::string name = "Panel");
  std::string_view theme_type() const override { return "Panel"; }

 protected:
  void draw(Canvas& canvas) override;
};

// A filled rect of one colour.
class ColorRect : public Control {
 public:
  explicit ColorRect(std::string name = "ColorRect", Color color = Color(1.0f));
  void set_color(const Color& c);
  const Color& color() const { return color_; }

 protected:
  void draw(Canvas& canvas) override;

 private:
  Color color_;
};

// A vertical scroll area over its first child: the child keeps the area's width and its own
// minimum height. The wheel, a finger or a mouse drag on the bar scroll it; with following
// on, new content that makes the child taller scrolls to the end when the view was at the end.
class ScrollContainer : public Container {
 public:
  explicit ScrollContainer(std::string name = "ScrollContainer");
  std::string_view theme_type() const override { return "ScrollContainer"; }
  void set_follow_content(bool on) { follow_ = on; }
  bool follow_content() const { return follow_; }
  void set_scroll(float v);
  float scroll() const { return scroll_; }
  float max_scroll() const;
  float content_height() const { return content_h_; }
  void scroll_to_end() { set_scroll(max_scroll()); }
  glm::vec2 get_minimum_size() const override;
  static constexpr float BAR_WIDTH = 6.0f;
  static constexpr float WHEEL_STEP = 48.0f;

 protected:
  void layout_children() override;
  void draw(Canvas& canvas) override;
  void gui_input(input::InputEvent& e) override;

 private:
  float scroll_ = 0.0f;
  float content_h_ = 0.0f;
  bool follow_ = false;
  bool dragging_ = false;
  float drag_from_ = 0.0f;
  float scroll_from_ = 0.0f;
};

}  // namespace zerav::ui
