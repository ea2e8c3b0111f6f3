// Controls: nodes of the interface with a rect placed by anchors and offsets, minimum sizes and
// size flags for containers, modulate, scale and rotation about a pivot, themes inherited down
// the tree, their own drawing (redrawn on request) and input. Child order is draw order; later
// children get input first. Canvas layers hold top-level controls with a drawing order number.
//
// Sections: enums, Control (layout, transform, visibility, drawing, theme, input, focus),
// CanvasLayer.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/style.hpp"

#include <glm/vec2.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zerav::ui {

class Gui;

enum SizeFlags : uint8_t {
  SIZE_SHRINK_BEGIN = 0,
  SIZE_FILL = 1,
  SIZE_EXPAND = 2,
  SIZE_EXPAND_FILL = 3,
  SIZE_SHRINK_CENTER = 4,
  SIZE_SHRINK_END = 8,
};

// HOVER: hovered (and its tooltip shown) like PASS, but never the target of a press, a wheel or a
// touch, which go to what lies below it.
enum class MouseFilter : uint8_t { STOP, PASS, IGNORE, HOVER };
// CLICK: focus from the pointer only; ALL: from the pointer and from Tab and Shift+Tab.
enum class FocusMode : uint8_t { NONE, CLICK, ALL };

enum class Preset : uint8_t {
  TOP_LEFT,
  TOP_RIGHT,
  BOTTOM_LEFT,
  BOTTOM_RIGHT,
  CENTER_LEFT,
  CENTER_TOP,
  CENTER_RIGHT,
  CENTER_BOTTOM,
  CENTER,
  LEFT_WIDE,
  TOP_WIDE,
  RIGHT_WIDE,
  BOTTOM_WIDE,
  VCENTER_WIDE,
  HCENTER_WIDE,
  FULL_RECT,
};

class Control : public Node {
 public:
  explicit Control(std::string name = "Control");
  ~Control() override;

  // --- Layout ---------------------------------------------------------------------------------
  // Anchors are fractions of the parent's size; offsets are pixels from the anchors.
  void set_anchor(Side side, float value, bool keep_offset = false);
  float anchor(Side side) const { return anchors_[side]; }
  void set_offset(Side side, float value);
  float offset(Side side) const { return offsets_[side]; }
  void set_anchors(float left, float top, float right, float bottom);
  void set_offsets(float left, float top, float right, float bottom);
  // Anchors of a preset; the offsets are kept (or zeroed with keep_offsets false).
  void set_anchors_preset(Preset preset, bool keep_offsets = false);
  // Anchors and offsets so that the control sits at the preset with its minimum size (the
  // wide and full presets stretch; `margin` keeps it off the edges).
  void set_anchors_and_offsets_preset(Preset preset, float margin = 0.0f);

  // Position in the parent and size; both move the offsets and keep the anchors.
  void set_position(glm::vec2 p);
  void set_size(glm::vec2 s);
  void set_rect(const Rect2& r);
  glm::vec2 position() const { return rect_.position; }
  glm::vec2 size() const { return rect_.size; }
  Rect2 rect() const { return rect_; }
  // The parent control's size, or the screen's for a top-level control.
  glm::vec2 parent_size() const;

  void set_custom_minimum_size(glm::vec2 s);
  glm::vec2 custom_minimum_size() const { return custom_min_; }
  // The size the content needs (overridden by each kind).
  virtual glm::vec2 get_minimum_size() const { return {0.0f, 0.0f}; }
  glm::vec2 combined_minimum_size() const;
  // Content changed its minimum size: redo the layout.
  void update_minimum_size();

  void set_h_size_flags(uint8_t f);
  void set_v_size_flags(uint8_t f);
  uint8_t h_size_flags() const { return h_flags_; }
  uint8_t v_size_flags() const { return v_flags_; }
  void set_stretch_ratio(float r);
  float stretch_ratio() const { return stretch_ratio_; }

  // Runs the layout of this subtree now (the interface also runs it every frame).
  void update_layout();

  // --- Transform ------------------------------------------------------------------------------
  void set_scale(glm::vec2 s);
  glm::vec2 scale() const { return scale_; }
  // Radians, clockwise on screen.
  void set_rotation(float r);
  float rotation() const { return rotation_; }
  void set_pivot_offset(glm::vec2 p);
  glm::vec2 pivot_offset() const { return pivot_; }
  // In the parent's units.
  Xform2D transform() const { return Xform2D::make(rect_.position, scale_, rotation_, pivot_); }
  // In the interface's logical units (the layer's space).
  Xform2D global_transform() const;
  glm::vec2 global_position() const { return global_transform().origin; }
  // The axis-aligned box around the control in logical units.
  Rect2 global_rect() const;

  // --- Visibility and colour ------------------------------------------------------------------
  void set_visible(bool v);
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  bool is_visible() const { return visible_; }
  bool is_visible_in_tree() const;
  // Tints this control and everything below it; values above 1 brighten.
  void set_modulate(const Color& c);
  const Color& modulate() const { return modulate_; }
  // Tints only this control's own drawing.
  void set_self_modulate(const Color& c);
  const Color& self_modulate() const { return self_modulate_; }
  // Children are cut to this control's rect.
  void set_clip_contents(bool on);
  bool clip_contents() const { return clip_contents_; }
  // This control's own drawing fills its whole rect opaquely (a screen's backdrop): while one
  // covers the window at full opacity, the 3D world behind the interface is not drawn.
  void set_opaque_cover(bool on) { opaque_cover_ = on; }
  bool opaque_cover() const { return opaque_cover_; }

  // --- Drawing --------------------------------------------------------------------------------
  // The control's drawing is kept and replayed; this asks for it to be made again.
  void queue_redraw();
  // Emitted while the control draws, after its own drawing: custom drawing goes here.
  Signal<Canvas&> drawing;
  // Draws the control's own content into `canvas` in its local units (tests record this).
  void draw_into(Canvas& canvas);

  // --- Theme ----------------------------------------------------------------------------------
  void set_theme(std::shared_ptr<Theme> theme);
  const std::shared_ptr<Theme>& theme() const { return theme_; }
  void add_theme_color_override(std::string_view name, const Color& c);
  void add_theme_font_override(std::string_view name, std::shared_ptr<Font> font);
  void add_theme_font_size_override(std::string_view name, float size);
  void add_theme_stylebox_override(std::string_view name, std::shared_ptr<StyleBox> box);
  void add_theme_constant_override(std::string_view name, float value);
  void remove_theme_overrides();
  // Overrides first, then the themes of this control and its ancestors, then the default.
  Color theme_color(std::string_view name, std::string_view type = {}) const;
  std::shared_ptr<Font> theme_font(std::string_view name = "font",
                                   std::string_view type = {}) const;
  float theme_font_size(std::string_view name = "font_size", std::string_view type = {}) const;
  std::shared_ptr<StyleBox> theme_stylebox(std::string_view name, std::string_view type = {}) const;
  float theme_constant(std::string_view name, std::string_view type = {}) const;
  // The theme type this kind reads its items under ("Button", "Label", ...).
  virtual std::string_view theme_type() const { return "Control"; }

  // --- Input ----------------------------------------------------------------------------------
  void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
  MouseFilter mouse_filter() const { return mouse_filter_; }
  void set_tooltip_text(std::string t) { tooltip_ = std::move(t); }
  const std::string& tooltip_text() const { return tooltip_; }
  // Input that reached this control, in its local units; emitted before gui_input runs.
  Signal<input::InputEvent&> input_received;
  // Whether a point in local units is on the control (for input).
  virtual bool has_point(glm::vec2 local) const;
  bool is_hovered() const { return hovered_; }

  // --- Focus ----------------------------------------------------------------------------------
  void set_focus_mode(FocusMode m);
  FocusMode focus_mode() const { return focus_mode_; }
  void grab_focus();
  void release_focus();
  bool has_focus() const;
  // Tab and Shift+Tab cycle among the ALL controls of the nearest scope above the focus (a
  // screen or a form); without one, of the whole top-level control.
  void set_focus_scope(bool on) { focus_scope_ = on; }
  bool focus_scope() const { return focus_scope_; }

  Signal<> focus_entered;
  Signal<> focus_exited;
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  Signal<> resized;
  Signal<> minimum_size_changed;
  Signal<> visibility_changed;

  // The interface this control is under (null outside a tree with one).
  Gui* gui() const;

  // Called by the interface with the event in local units.
  void deliver_input(input::InputEvent& event) {
    input_received.emit(event);
    if (!event.handled) gui_input(event);
  }
  void notify_hover(bool on);
  void notify_focus(bool on);

 protected:
  // Own drawing in local units; children draw after (over) it.
  virtual void draw(Canvas& canvas) { (void)canvas; }
  virtual void gui_input(input::InputEvent& event) { (void)event; }
  // Containers place their children here.
  virtual void layout_children() {}
  virtual void on_resized() {}
  virtual void on_theme_changed() {}
  virtual void on_focus_changed(bool focused) { (void)focused; }
  virtual void on_hover_changed(bool hovered) { (void)hovered; }
  // Marks the event handled.
  static void accept(input::InputEvent& event) { event.handled = true; }

  void enter_tree() override;
  void exit_tree() override;

  // Places a child in a rect of this control's units (containers).
  static void fit_child(Control& child, const Rect2& rect);

 private:
  friend class Gui;
  void recompute_rect();
  void layout_pass();
  void theme_changed_below();
  void set_rect_exact(const Rect2& r);

  // The interface's last composition left this control out, hidden under a full-window cover.
  uint64_t covered_in_ = 0;
  std::array<float, 4> anchors_{0, 0, 0, 0};
  std::array<float, 4> offsets_{0, 0, 0, 0};
  Rect2 rect_;
  glm::vec2 custom_min_{0.0f};
  uint8_t h_flags_ = SIZE_FILL, v_flags_ = SIZE_FILL;
  float stretch_ratio_ = 1.0f;
  glm::vec2 scale_{1.0f};
  float rotation_ = 0.0f;
  glm::vec2 pivot_{0.0f};
  bool visible_ = true;
  bool clip_contents_ = false;
  bool opaque_cover_ = false;
  bool hovered_ = false;
  Color modulate_{1.0f};
  Color self_modulate_{1.0f};
  MouseFilter mouse_filter_ = MouseFilter::STOP;
  FocusMode focus_mode_ = FocusMode::NONE;
  bool focus_scope_ = false;
  std::string tooltip_;

  std::shared_ptr<Theme> theme_;
  std::map<std::string, Color, std::less<>> color_overrides_;
  std::map<std::string, std::shared_ptr<Font>, std::less<>> font_overrides_;
  std::map<std::string, float, std::less<>> font_size_overrides_;
  std::map<std::string, std::shared_ptr<StyleBox>, std::less<>> style_overrides_;
  std::map<std::string, float, std::less<>> constant_overrides_;

  // The kept drawing and the raster scale it was made at.
  Canvas cache_;
  float cache_scale_ = 0.0f;
  bool dirty_ = true;
  // The combined minimum size, kept until the content or a child says it changed.
  mutable glm::vec2 min_cache_{0.0f};
  mutable bool min_valid_ = false;
};

// A layer of top-level controls drawn in order of `layer` (higher on top, equal layers in tree
// order): the HUD at 0, cinematics at 60, the on-screen keyboard at 120.
class CanvasLayer : public Node {
 public:
  explicit CanvasLayer(std::string name = "CanvasLayer", int layer = 0);
  void set_layer(int layer);
  int layer() const { return layer_; }
  void set_visible(bool v);
  bool is_visible() const { return visible_; }
  // Drawn with additive blending (glows).
  void set_additive(bool on) { additive_ = on; }
  bool additive() const { return additive_; }
  // The theme every control of this layer inherits unless nearer themes say otherwise.
  void set_theme(std::shared_ptr<Theme> theme);
  const std::shared_ptr<Theme>& theme() const { return theme_; }

 protected:
  void enter_tree() override;
  void exit_tree() override;

 private:
  int layer_;
  bool visible_ = true;
  bool additive_ = false;
  std::shared_ptr<Theme> theme_;
};

}  // namespace zerav::ui
