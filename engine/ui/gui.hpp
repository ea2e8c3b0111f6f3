// The interface of one scene tree: the screen's logical size (a 1280 x 720 design scaled by the
// window height, "expand" aspect, logical height 720), the layout pass, the drawing of every
// canvas layer into one batched canvas, and input: hover, capture on press, touches that stay
// with the control they first touched, focus, tooltips, and what is left to the game.
//
// Sections: Gui (screen, frame, input, focus, tooltips), hooks.
#pragma once

#include "engine/core/node.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/canvas_renderer.hpp"
#include "engine/ui/control.hpp"

#include <glm/vec2.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zerav::ui {

class Gui : public Node {
 public:
  static constexpr float DESIGN_WIDTH = 1280.0f;
  static constexpr float DESIGN_HEIGHT = 720.0f;
  static constexpr double TOOLTIP_DELAY = 0.5;
  static constexpr double TOUCH_HOLD_SECONDS = 0.4;
  static constexpr float TOUCH_SLOP = 10.0f;  // logical pixels a held finger may wander

  Gui();
  ~Gui() override;
  // The interface of a tree (the Gui node inside it), or null. An application wires one in
  // with app::attach_gui (engine/app/gui_wiring.hpp).
  static Gui* of(const SceneTree* tree);

  // --- Screen ---------------------------------------------------------------------------------
  // The drawable size in pixels and the window size input positions are given in (zero: the
  // same). Emits screen_resized and lays everything out again when the logical size changes.
  void set_screen_size(glm::ivec2 pixels, glm::ivec2 window = {0, 0});
  glm::ivec2 pixel_size() const { return pixel_size_; }
  // Logical units: the height is always 720 while the content scale is on.
  glm::vec2 logical_size() const { return logical_size_; }
  // Output pixels per logical unit.
  float ui_scale() const { return scale_; }
  // A logical point in the window's coordinates (where input arrives).
  glm::vec2 to_window(glm::vec2 logical) const {
    return logical * glm::vec2(window_size_) / logical_size_;
  }
  // Off: one logical unit per pixel.
  void set_content_scale_enabled(bool on);
  Signal<glm::vec2> screen_resized;

  // --- Frame ----------------------------------------------------------------------------------
  void update_layout();
  // Lays out and draws every visible layer into `out` (pixels).
  void compose(Canvas& out);
  // compose() and draw with GL over framebuffer `fbo`.
  void draw(render::Renderer& renderer, glm::ivec2 size, unsigned fbo);
  // Composes this frame and tells whether it is what draw() drew last: the same triangles and
  // every texture unchanged since. draw() then uses this composition.
  bool frame_unchanged();
  // Whether a visible opaque cover (Control::set_opaque_cover) at full opacity spans the whole
  // screen, so nothing of the 3D world would show.
  bool covers_screen() const;
  // Whether the last composition left `c` out because a full-window opaque cover drawn after it
  // hides it (what lies under such a cover is not composed or drawn at all).
  bool under_cover(const Control& c) const;
  uint64_t draw_calls() const { return drawer_ ? drawer_->draw_calls() : 0; }
  const Canvas& frame() const { return frame_; }

  // --- Input ----------------------------------------------------------------------------------
  // The interface's turn at an event (the router's first handler); true when handled.
  bool input(input::InputEvent& event);
  // The top control that takes mouse input at a logical point.
  // With `hover` the controls that only take hover count too.
  Control* control_at(glm::vec2 logical, bool hover = false) const;
  Control* hovered() const { return hovered_.get(); }
  // The control a finger went down on, while it is down.
  Control* touched_by(int finger) const;
  // Seconds a finger has been held without wandering; negative when it is not down.
  double touch_hold_time(int finger) const;

  // --- Focus ----------------------------------------------------------------------------------
  Control* focus_owner() const { return focus_.get(); }
  void set_focus(Control* c);
  void release_focus() { set_focus(nullptr); }
  // True while a text field (single- or multi-line) has the focus.
  bool is_typing() const;
  // Whether the focus should be drawn: not after the pointer gave it to a button (a clicked
  // button shows no ring; one reached by Tab or given the focus by its screen does).
  bool focus_visible() const { return focus_ && !focus_by_pointer_; }
  // Moves the focus to the next (or previous) ALL control of the focus's scope, in tree order,
  // wrapping; visible, enabled controls only. False when there is nowhere to move.
  bool move_focus(bool backwards);
  // The text caret blinks; typing or moving it shows it again at once.
  static constexpr double CARET_BLINK = 0.53;
  bool caret_visible() const { return caret_on_; }
  void reset_caret_blink();

  // --- Tooltips -------------------------------------------------------------------------------
  const std::string& tooltip_shown() const { return tooltip_text_; }
  void show_tooltip(const std::string& text, glm::vec2 logical);
  void hide_tooltip();

  // Every control entering the tree under the interface, after it entered.
  Signal<Control&> control_added;

 protected:
  void enter_tree() override;
  void exit_tree() override;

 private:
  bool covers(const Control& c, const Xform2D& parent, float alpha) const;
  void process(double delta) override;
  struct Finger {
    WeakRef<Control> control;
    glm::vec2 start{0.0f};
    double down_at = 0.0;
    bool wandered = false;
  };
  glm::vec2 to_logical(glm::vec2 window) const;
  // Delivers to `target` then up through PASS parents; STOP consumes.
  void deliver(Control* target, input::InputEvent& e, glm::vec2 logical, bool consume_on_stop);
  void update_hover(glm::vec2 logical);
  void compose_control(Control& c, const Xform2D& parent, const Color& modulate, Canvas& out);
  // The children of `c` from the last one whose subtree covers the window (null: from the first).
  const Control* last_cover_among(const Node& parent, const Xform2D& xf, float alpha) const;
  Control* hit(Control& c, const Xform2D& parent, glm::vec2 p, bool hover) const;
  std::vector<CanvasLayer*> layers_in_order() const;
  void draw_tooltip(Canvas& out);

  glm::ivec2 pixel_size_{1280, 720};
  glm::ivec2 window_size_{1280, 720};
  glm::vec2 logical_size_{1280, 720};
  float scale_ = 1.0f;
  bool content_scale_ = true;

  WeakRef<Control> hovered_;
  WeakRef<Control> focus_;
  bool focus_by_pointer_ = false;
  WeakRef<Control> capture_;
  int capture_buttons_ = 0;
  std::map<int, Finger> fingers_;
  glm::vec2 mouse_{0.0f};
  double idle_ = 0.0;  // seconds the pointer rested over the hovered control

  std::string tooltip_text_;
  glm::vec2 tooltip_pos_{0.0f};

  Canvas frame_;
  // What draw() drew last, with the versions of its batches' textures.
  Canvas shown_;
  std::vector<uint64_t> shown_versions_;
  bool has_shown_ = false;
  // frame_ holds this frame's composition (set by frame_unchanged, spent by draw).
  uint64_t frames_ = 0;
  uint64_t composed_at_ = UINT64_MAX;
  uint64_t compositions_ = 0;
  std::unique_ptr<CanvasRenderer> drawer_;
  bool drawer_failed_ = false;
  double time_ = 0.0;
  bool caret_on_ = true;
  double caret_clock_ = 0.0;
};

// Calls `fn` for every control of kind T that enters the tree under `gui`, now and later.
template <class T, class F>
Connection on_control_added(Gui& gui, F&& fn) {
  return gui.control_added.connect(gui, [f = std::forward<F>(fn)](Control& c) {
    if (auto* t = dynamic_cast<T*>(&c)) f(*t);
  });
}

}  // namespace zerav::ui
