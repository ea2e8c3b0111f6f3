/*
 * Builds the common pieces of a start-up screen as children of the control passed in, and hands
 * back a reference to each new child so that the caller can keep adjusting it. The title and the
 * status line both start as captions, so they share the caption's font, colour and pointer
 * settings and add only outline and alignment.
 */
#include "ui/start_kit.hpp"

#include "ui/ui_style.hpp"

namespace zerav::StartKit {

ui::ColorRect& background(ui::Control& screen, const ui::Color& colour) {
  auto& bg = screen.make_child<ui::ColorRect>("Fondo", colour);
  bg.set_anchors_preset(ui::Preset::FULL_RECT);
  bg.set_mouse_filter(ui::MouseFilter::IGNORE);
  // Only a colour with full alpha may count as a cover; a translucent one must let what lies
  // behind it show.
  bg.set_opaque_cover(colour.a >= 1.0f);
  return bg;
}

ui::Button& header(ui::Control& screen, std::string_view title, std::function<void()> back) {
  auto& arrow = screen.make_child<ui::Button>("Volver", "<");
  arrow.set_rect(ui::Rect2(22, 18, 48, 44));
  arrow.set_focus_mode(ui::FocusMode::NONE);
  arrow.add_theme_font_size_override("font_size", 22);
  arrow.set_tooltip_text("Volver");
  arrow.pressed.connect(screen, std::move(back));
  auto& t = caption(screen, title, 30, UI::GOLD_LIGHT);
  t.add_theme_font_override("font", UI::serif());
  t.set_outline_size(4);
  t.set_rect(ui::Rect2(84, 20, 640, 44));
  t.set_v_align(ui::VAlign::CENTER);
  return arrow;
}

void place(ui::Control& c, float x0, float y0, float x1, float y1) {
  c.set_anchors(x0, y0, x1, y1);
  // With zero offsets the edges fall exactly on the fractions: x0 = 0.25 and x1 = 0.75 span the
  // middle half of the parent at any size.
  c.set_offsets(0, 0, 0, 0);
}

ui::Label& caption(ui::Control& parent, std::string_view text, float size,
                   const ui::Color& colour) {
  auto& l = parent.make_child<ui::Label>("Texto", std::string(text));
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  l.set_mouse_filter(ui::MouseFilter::IGNORE);
  return l;
}

ui::Button& button(ui::Control& parent, std::string_view name, std::string_view text, float size) {
  auto& b = parent.make_child<ui::Button>(std::string(name), std::string(text));
  b.add_theme_font_size_override("font_size", size);
  b.set_focus_mode(ui::FocusMode::NONE);
  return b;
}

void chosen_look(ui::Button& b, int margin) {
  b.add_theme_stylebox_override("pressed", UI::box(CHOSEN_FILL, margin, UI::GOLD_LIGHT));
}

ui::Label& status_line(ui::Control& screen) {
  auto& l = caption(screen, "", 17, STATUS);
  l.set_h_align(ui::HAlign::CENTER);
  l.set_v_align(ui::VAlign::CENTER);
  l.set_outline_size(4);
  return l;
}

}  // namespace zerav::StartKit
