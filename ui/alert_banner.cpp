/*
 * Plays an alert as one tween over opacity and scale: it grows in, waits, fades and hides itself.
 * The tween steps go through the same setter that puts the banner in its starting look, and the
 * drawing code paints only the plate and text, leaving motion to the control's own properties.
 */
#include "ui/alert_banner.hpp"

#include <array>

namespace zerav {

AlertBanner::AlertBanner() : ui::Control("Alerta") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_size(SIZE);
  set_look(0.0f, 1.0f);
  hide();
}

// The pivot is taken from the current size on each call, so the plate scales about its centre and
// not its corner.
void AlertBanner::set_look(float opacity, float scale) {
  set_modulate(ui::Color(1.0f, 1.0f, 1.0f, opacity));
  set_pivot_offset(size() * 0.5f);
  set_scale(glm::vec2(scale));
}

void AlertBanner::show_alert(std::string_view text, const ui::Color& tone) {
  text_ = std::string(text);
  tone_ = tone;
  queue_redraw();
  show();
  // A tween left running would keep writing its own opacity and then hide the new alert.
  tween_.kill();  // stops where it stands
  set_look(0.0f, START_SCALE);
  if (!is_inside_tree()) return;
  Tween& t = create_tween();
  // One value drives both properties: at k = 0.5 the opacity is 0.5 and the scale 0.96 + 0.04 *
  // 0.5 = 0.98.
  t.property([this](float k) { set_look(k, START_SCALE + (1.0f - START_SCALE) * k); }, 0.0f, 1.0f,
             ENTER)
      .ease(Ease::QUART_OUT);
  t.interval(HOLD);
  t.property([this](float a) { set_look(a, 1.0f); }, 1.0f, 0.0f, LEAVE);
  t.callback([this] { hide(); });
  tween_ = t.handle();
}

void AlertBanner::draw(ui::Canvas& c) {
  const ui::Rect2 r({0.0f, 0.0f}, size());
  const auto plate = UI::octagon(r, CUT);
  std::array<ui::Color, 8> fill;
  const ui::Color top = ui::with_alpha(ui::darkened(tone_, 0.78f), 0.9f);
  const ui::Color low = ui::with_alpha(UI::INK, 0.94f);
  // Each corner is coloured by its height on the plate; the floor of 1 avoids dividing by a zero
  // height.
  for (size_t i = 0; i < plate.size(); ++i) {
    fill[i] = ui::blended(top, low, plate[i].y / std::max(r.size.y, 1.0f));
  }
  c.draw_colored_polygon(plate, fill);
  c.draw_polyline(plate, ui::lightened(tone_, 0.15f), 1.6f, true, true);
  // A small diamond at the middle of each short side.
  UI::ornament(c, {0.0f, r.size.y * 0.5f}, 5.0f);
  UI::ornament(c, {r.size.x, r.size.y * 0.5f}, 5.0f);
  const float baseline = r.size.y * 0.5f + FONT_SIZE * 0.36f;
  c.draw_string(*UI::sans(), {0.0f, baseline}, text_, FONT_SIZE, UI::BONE,
                UI::outlined(6.0f, ui::HAlign::CENTER, r.size.x));
}

}  // namespace zerav
