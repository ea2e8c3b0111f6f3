/*
 * Turns mouse, touch and key events into presses, and draws the text button, check box and switch.
 * gui_input feeds down() and up(), which keep the held state and emit button_down and button_up;
 * activate() then flips a toggle and emits pressed. The state they share (pressing_, inside_,
 * finger_, on_) is what draw_mode() reduces to one value, from which Button picks its style and
 * font colour. A mouse press and a finger press exclude each other through finger_. CheckBox and
 * CheckButton reuse all the input handling and replace just the measuring and drawing.
 */
#include "engine/ui/button.hpp"

#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"

#include <algorithm>
#include <cmath>

namespace zerav::ui {

// ---- BaseButton ----------------------------------------------------------------------------

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
  set_focus_mode(FocusMode::CLICK);
}

void BaseButton::set_disabled(bool d) {
  if (d == disabled_) return;
  disabled_ = d;
  // Disabling in mid-press drops the press without button_up. If the button is enabled again
  // before the release, up() finds no press and emits nothing.
  if (d) {
    pressing_ = false;
    finger_ = -1;
  }
  queue_redraw();
}

void BaseButton::set_pressed(bool on) {
  // Returning on an unchanged value also stops a toggled handler that sets the same value from
  // looping. Unlike a click, this emits no pressed.
  if (!toggle_ || on == on_) return;
  on_ = on;
  queue_redraw();
  toggled.emit(on_);
}

void BaseButton::set_pressed_no_signal(bool on) {
  // Stored outside toggle mode too, but there it has no effect on draw_mode() or is_pressed().
  on_ = on;
  queue_redraw();
}

DrawMode BaseButton::draw_mode() const {
  if (disabled_) return DrawMode::DISABLED;
  // While held, the pointer counts as over the button only when it is inside it.
  const bool hover = pressing_ && finger_ < 0 ? inside_ : is_hovered();
  // A plain button dragged off while held goes back to NORMAL; a toggle that is on stays PRESSED
  // wherever the pointer is.
  const bool down = (pressing_ && inside_) || (toggle_ && on_);
  if (down) return hover ? DrawMode::HOVER_PRESSED : DrawMode::PRESSED;
  if (hover) return DrawMode::HOVER;
  return DrawMode::NORMAL;
}

void BaseButton::activate() {
  // The toggle flips before either signal, and toggled comes before pressed, so handlers of both
  // read the new state.
  if (toggle_) {
    on_ = !on_;
    toggled.emit(on_);
  }
  pressed.emit();
}

void BaseButton::down() {
  pressing_ = true;
  inside_ = true;
  queue_redraw();
  button_down.emit();
  // With action on press, pressed follows button_down at once, and up() then skips its own
  // activation.
  if (on_press_) activate();
}

void BaseButton::up(bool inside) {
  // The press is cleared before the signals go out, so handlers see a released button. The old
  // value tells a real release from one whose press began elsewhere or was cancelled.
  const bool was = pressing_;
  pressing_ = false;
  finger_ = -1;
  queue_redraw();
  if (!was) return;
  button_up.emit();
  // A release outside the button (after dragging off it) does not activate it.
  if (inside && !on_press_) activate();
}

void BaseButton::gui_input(input::InputEvent& e) {
  using input::EventType;
  // A disabled button still consumes clicks, touches and keys that reach it; motion is let through
  // unaccepted.
  if (disabled_) {
    if (e.type != EventType::MOUSE_MOTION) accept(e);
    return;
  }
  switch (e.type) {
    case EventType::MOUSE_BUTTON:
      if (e.button != input::MOUSE_LEFT) return;
      if (finger_ >= 0) {
        accept(e);  // the finger is already pressing it
        return;
      }
      if (e.pressed) {
        down();
      } else {
        // The release point decides, not inside_, which may date from an earlier motion event.
        up(has_point(e.position));
      }
      accept(e);
      break;
    case EventType::MOUSE_MOTION:
      if (pressing_ && finger_ < 0) {
        const bool in = has_point(e.position);
        // Redraws happen just when the pointer crosses the edge, not on every motion.
        if (in != inside_) {
          inside_ = in;
          queue_redraw();
        }
      }
      break;
    case EventType::TOUCH:
      if (e.pressed) {
        // A second finger, or a touch during a mouse press, is left unaccepted and cannot take
        // over the press.
        if (pressing_) return;
        // Set before down(), whose signal handlers may ask for draw_mode(), which depends on it.
        finger_ = e.finger;
        down();
        accept(e);
      } else if (e.finger == finger_) {
        up(has_point(e.position));
        accept(e);
      }
      break;
    case EventType::TOUCH_DRAG:
      if (e.finger == finger_) {
        inside_ = has_point(e.position);
        queue_redraw();
        accept(e);
      }
      break;
    case EventType::KEY:
      // Keys activate on the way down with no held state, so button_down and button_up are not
      // emitted. Repeats are ignored: holding Enter activates once.
      if (has_focus() && !e.repeat && (e.is_accept() || e.scancode == SDL_SCANCODE_SPACE) &&
          e.pressed) {
        activate();
        accept(e);
      }
      break;
    default:
      break;
  }
}

// ---- Button --------------------------------------------------------------------------------

Button::Button(std::string name, std::string text)
    : BaseButton(std::move(name)), text_(text::valid_utf8(text)) {}

void Button::set_text(std::string_view text) {
  text_ = text::valid_utf8(text);
  update_minimum_size();
}
void Button::set_flat(bool on) {
  flat_ = on;
  queue_redraw();
}
void Button::set_text_align(HAlign a) {
  align_ = a;
  queue_redraw();
}
void Button::set_autowrap(bool on) {
  wrap_ = on;
  update_minimum_size();
}

std::string_view Button::style_name() const {
  switch (draw_mode()) {
    case DrawMode::DISABLED:
      return "disabled";
    case DrawMode::PRESSED:
    case DrawMode::HOVER_PRESSED:
      return "pressed";
    case DrawMode::HOVER:
      return "hover";
    case DrawMode::NORMAL:
      break;
  }
  return "normal";
}

std::string_view Button::font_color_name() const {
  switch (draw_mode()) {
    case DrawMode::DISABLED:
      return "font_disabled_color";
    case DrawMode::PRESSED:
    case DrawMode::HOVER_PRESSED:
      return "font_pressed_color";
    case DrawMode::HOVER:
      return "font_hover_color";
    case DrawMode::NORMAL:
      break;
  }
  return "font_color";
}

glm::vec2 Button::get_minimum_size() const {
  // Margins come from the "normal" box in every state, as in draw(), so the minimum size does not
  // change with hover or press.
  auto box = theme_stylebox("normal");
  const glm::vec2 margins = box ? box->minimum_size() : glm::vec2(0.0f);
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  if (text_.empty()) return margins;
  // A wrapped caption asks for no width beyond the margins, just for the height its lines need at
  // the current width. At width 200 with margins of 16 it wraps to 184; three lines of 20 then add
  // 60 in height.
  if (wrap_) {
    const float inner = std::max(size().x - margins.x, 0.0f);
    const auto ls = wrap_text(*font, text_, px, {.width = inner});
    return margins + glm::vec2(0.0f, lh * static_cast<float>(ls.size()));
  }
  const auto ls = wrap_text(*font, text_, px, {});
  float w = 0.0f;
  for (const auto& l : ls) w = std::max(w, l.width);
  // Rounding up, 63.2 to 64 say, keeps the box from being narrower than its widest line.
  return margins + glm::vec2(std::ceil(w), lh * static_cast<float>(ls.size()));
}

void Button::draw(Canvas& canvas) {
  const Rect2 r({0, 0}, size());
  if (!flat_) {
    if (auto box = theme_stylebox(style_name())) box->draw(canvas, r);
  }
  // Flat ones too: a caption alone gives no sign of where Enter goes.
  if (const Gui* g = gui(); g && has_focus() && g->focus_visible()) {
    if (auto focus = theme_stylebox("focus")) focus->draw(canvas, r);
  }
  if (text_.empty()) return;
  // The caption's area uses the "normal" box whatever the state, so the text does not shift when
  // the style changes.
  auto box = theme_stylebox("normal");
  const Rect2 area = box ? box->content_rect(r) : r;
  const auto font = theme_font();
  const float px = theme_font_size();
  const float lh = font->line_height(px);
  const auto ls = wrap_text(*font, text_, px, {.width = wrap_ ? area.size.x : 0.0f});
  const float block = lh * static_cast<float>(ls.size());
  // A block taller than the area gives a negative offset, so it spills over the top and bottom
  // about equally.
  float y = area.position.y + std::floor((area.size.y - block) * 0.5f);
  TextStyle style;
  style.align = align_;
  style.width = area.size.x;
  style.outline_size = theme_constant("outline_size");
  style.outline_color = theme_color("font_outline_color");
  const Color color = theme_color(font_color_name());
  // Spare line height is split above and below the glyphs: line height 20, ascent 14 and descent 4
  // give a lead of 1 and a baseline 15 below the line's top.
  const float lead = (lh - font->ascent(px) - font->descent(px)) * 0.5f;
  for (const auto& l : ls) {
    canvas.draw_string(*font, {area.position.x, y + lead + font->ascent(px)}, l.text, px, color,
                       style);
    y += lh;
  }
}

// ---- CheckBox and CheckButton --------------------------------------------------------------

CheckBox::CheckBox(std::string name, std::string text) : Button(std::move(name), std::move(text)) {
  set_toggle_mode(true);
}

glm::vec2 CheckBox::get_minimum_size() const {
  const auto font = theme_font();
  const float px = theme_font_size();
  // The same formula as in draw(), and the two must agree: at font size 16 the box is 19 wide, and
  // the text starts 8 further on.
  const float box = std::round(px * 1.2f);
  const float w = text().empty() ? 0.0f : font->measure(text(), px) + 8.0f;
  return {box + w, std::max(box, font->line_height(px))};
}

void CheckBox::draw(Canvas& canvas) {
  const auto font = theme_font();
  const float px = theme_font_size();
  const float side = std::round(px * 1.2f);
  const float y0 = std::floor((size().y - side) * 0.5f);
  const Color gold = theme_color("check_color");
  const bool off = disabled();
  const float a = off ? 0.4f : 1.0f;
  StyleBoxFlat box;
  box.bg_color = rgb(0x191520, a);
  box.border_color = with_alpha(is_hovered() && !off ? lightened(gold, 0.3f) : gold, a);
  box.set_border_width_all(1.5f);
  box.set_corner_radius_all(3.0f);
  box.draw(canvas, Rect2(0, y0, side, side));
  if (is_pressed()) {
    // The tick's points are fractions of the box side, so it scales with the font size.
    const glm::vec2 tick[3] = {{side * 0.24f, y0 + side * 0.52f},
                               {side * 0.43f, y0 + side * 0.72f},
                               {side * 0.78f, y0 + side * 0.3f}};
    canvas.draw_polyline(tick, with_alpha(rgb(0xf2dc9a), a), 2.2f, true);
  }
  if (!text().empty()) {
    const Color c = off ? theme_color("font_disabled_color", "Button") : theme_color("font_color");
    // The baseline sits 0.36 of the font size below the middle, which roughly centres the letters:
    // height 30 and size 16 give floor(20.76) = 20.
    canvas.draw_string(*font, {side + 8.0f, std::floor(size().y * 0.5f + px * 0.36f)}, text(), px,
                       c);
  }
}

CheckButton::CheckButton(std::string name, std::string text)
    : Button(std::move(name), std::move(text)) {
  set_toggle_mode(true);
}

glm::vec2 CheckButton::get_minimum_size() const {
  const auto font = theme_font();
  const float px = theme_font_size();
  // At font size 16 the switch is 20 high and 38 wide, with a gap of 10 between it and the text;
  // draw() repeats these numbers.
  const float h = std::round(px * 1.25f);
  const float w = text().empty() ? 0.0f : font->measure(text(), px) + 10.0f;
  return {w + h * 1.9f, std::max(h, font->line_height(px))};
}

void CheckButton::draw(Canvas& canvas) {
  const auto font = theme_font();
  const float px = theme_font_size();
  const float h = std::round(px * 1.25f);
  const float w = h * 1.9f;
  // The switch is held to the right edge and the text starts at the left, so extra width opens up
  // between them.
  const float x0 = size().x - w;
  const float y0 = std::floor((size().y - h) * 0.5f);
  const bool on = is_pressed();
  const float a = disabled() ? 0.4f : 1.0f;
  const Color track = on ? rgb(0x4fbf8f, a) : rgb(0x191520, a);
  canvas.draw_rounded_rect(Rect2(x0, y0, w, h), glm::vec4(h * 0.5f), rgb(0x7a6434, a));
  // The track is inset by 1 over the first rectangle, which leaves that one showing as a thin
  // border.
  canvas.draw_rounded_rect(Rect2(x0 + 1, y0 + 1, w - 2, h - 2), glm::vec4(h * 0.5f - 1), track);
  // For a 38x20 switch the knob has radius 7, centred 10 from the left end when off and 28 when
  // on.
  const float r = h * 0.5f - 3.0f;
  const float cx = on ? x0 + w - h * 0.5f : x0 + h * 0.5f;
  canvas.draw_circle({cx, y0 + h * 0.5f}, r, with_alpha(rgb(0xf4ead2), a));
  if (!text().empty()) {
    const Color c =
        disabled() ? theme_color("font_disabled_color", "Button") : theme_color("font_color");
    canvas.draw_string(*font, {0.0f, std::floor(size().y * 0.5f + px * 0.36f)}, text(), px, c);
  }
}

}  // namespace zerav::ui
