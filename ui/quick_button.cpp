/*
 * Paints two kinds of round button and handles their pointer input. QuickButton looks up art for
 * its glyph and falls back to a disc with a line-drawn icon; its badge repaints only on a new
 * count. AutoButton is a toggle: the toggled signal runs refresh, which switches per-frame
 * processing on or off, and while on, process calls advance to turn the arc that draw paints. Both
 * share make_round for their square size and drop touch events before the base class sees them.
 */
#include "ui/quick_button.hpp"

#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace zerav {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

// Each id here also has a case in vector_icon, which draws when the art is not; an id added to one
// needs the other to keep that fallback.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> ART = {{
    {"events", "menu/bell"},
    {"missions", "menu/map"},
    {"gear", "menu/bag"},
    {"clan", "accion/clan_banner"},
    {"camera", "menu/camera"},
    {"chat", "menu/chat"},
    {"chat_clan", "menu/chat_clan"},
    {"mail", "menu/mail"},
    {"gift", "menu/gift"},
    {"plus", "menu/plus"},
    {"settings", "menu/settings"},
}};

// Points are offsets from the centre o, at most 12 to either side, which keeps the icons inside
// the 22 radius disc that draw puts behind them. An unknown id draws nothing and leaves the disc
// bare.
void vector_icon(ui::Canvas& c, std::string_view id, glm::vec2 o) {
  const ui::Color col = UI::GOLD_LIGHT;
  const auto p = [&](float x, float y) { return o + glm::vec2(x, y); };
  if (id == "clan") {
    c.draw_line(p(-7, -10), p(-7, 11), col, 2.0f, true);
    const glm::vec2 flag[3] = {p(-6, -10), p(9, -6), p(-6, 0)};
    c.draw_polygon(flag, col, true);
  } else if (id == "gear") {
    // Half a turn to a full turn passes over the top, as y grows downwards, and makes the bag's
    // handle.
    c.draw_arc(p(0, -5), 5.0f, TAU / 2.0f, TAU, 12, col, 2.0f, true);
    const glm::vec2 bag[4] = {p(-9, -4), p(9, -4), p(7, 10), p(-7, 10)};
    c.draw_polygon(bag, col, true);
  } else if (id == "missions") {
    c.draw_rect(ui::Rect2(p(-7, -9), {14, 18}), col, false, 2.0f);
    for (float y : {-4.0f, 0.0f, 4.0f}) c.draw_line(p(-4, y), p(4, y), col, 1.5f, true);
  } else if (id == "camera") {
    c.draw_rect(ui::Rect2(p(-10, -6), {20, 14}), col);
    c.draw_rect(ui::Rect2(p(-4, -9), {8, 4}), col);
    c.draw_circle(p(0, 1), 4.5f, UI::INK);
    c.draw_circle(p(0, 1), 2.5f, col);
  } else if (id == "chat") {
    const glm::vec2 bubble[7] = {p(-10, -8), p(10, -8), p(10, 4), p(-1, 4),
                                 p(-6, 10),  p(-5, 4),  p(-10, 4)};
    c.draw_polygon(bubble, col, true);
    for (float x : {-5.0f, 0.0f, 5.0f}) c.draw_circle(p(x, -2), 1.5f, UI::INK);
  } else if (id == "events") {
    const glm::vec2 bell[7] = {p(-9, 5), p(-6, 0), p(-5, -6), p(0, -10),
                               p(5, -6), p(6, 0),  p(9, 5)};
    c.draw_polygon(bell, col, true);
    c.draw_circle(p(0, 9), 2.5f, col);
  } else if (id == "plus") {
    c.draw_line(p(-9, 0), p(9, 0), col, 3.0f, true);
    c.draw_line(p(0, -9), p(0, 9), col, 3.0f, true);
  } else if (id == "gift") {
    // A box with its lid, the ribbon across both and a bow on top.
    c.draw_rect(ui::Rect2(p(-8, -2), {16, 11}), col);
    c.draw_rect(ui::Rect2(p(-10, -6), {20, 4}), col);
    c.draw_rect(ui::Rect2(p(-1.5f, -6), {3, 15}), UI::INK);
    const glm::vec2 left[3] = {p(0, -7), p(-7, -12), p(-6, -7)};
    const glm::vec2 right[3] = {p(0, -7), p(6, -7), p(7, -12)};
    c.draw_polygon(left, col, true);
    c.draw_polygon(right, col, true);
  } else if (id == "mail") {
    // An envelope: its outline and the flap's fold.
    c.draw_rect(ui::Rect2(p(-10, -7), {20, 14}), col, false, 2.0f);
    c.draw_line(p(-10, -7), p(0, 1), col, 2.0f, true);
    c.draw_line(p(0, 1), p(10, -7), col, 2.0f, true);
  } else if (id == "settings") {
    // A cog: eight teeth round a ring with its hole.
    for (int i = 0; i < 8; ++i) {
      const float a = TAU * float(i) / 8.0f;
      const glm::vec2 d(std::cos(a), std::sin(a));
      c.draw_line(o + d * 5.0f, o + d * 10.0f, col, 3.5f, true);
    }
    // Covers the teeth's inner ends, which start at radius 5, so they show only from 7 to 10.
    c.draw_circle(o, 7.0f, col);
    c.draw_circle(o, 3.0f, UI::INK);
  } else if (id == "chat_clan") {
    // The chat bubble with the clan's pennant standing on it.
    const glm::vec2 bubble[7] = {p(-10, -4), p(8, -4), p(8, 6),  p(-1, 6),
                                 p(-6, 11),  p(-5, 6), p(-10, 6)};
    c.draw_polygon(bubble, col, true);
    c.draw_line(p(4, -12), p(4, -4), col, 1.5f, true);
    const glm::vec2 flag[3] = {p(5, -12), p(11, -10), p(5, -8)};
    c.draw_polygon(flag, col, true);
    for (float x : {-5.0f, -1.0f, 3.0f}) c.draw_circle(p(x, 1), 1.3f, UI::INK);
  }
}

void make_round(ui::BaseButton& b, float size) {
  b.set_focus_mode(ui::FocusMode::NONE);
  b.set_custom_minimum_size({size, size});
  b.set_size({size, size});
  // Scaling works about this middle point; AutoButton's squeeze would otherwise pull the face off
  // centre.
  b.set_pivot_offset({size * 0.5f, size * 0.5f});
}

}  // namespace

// ---- QuickButton -----------------------------------------------------------------------------

QuickButton::QuickButton(std::string g) : ui::BaseButton("BotonRapido"), glyph(std::move(g)) {
  make_round(*this, SIZE);
}

std::string_view QuickButton::art_of(std::string_view id) {
  for (const auto& [key, art] : ART) {
    if (key == id) return art;
  }
  return {};
}

void QuickButton::set_badge(int64_t n) {
  if (n == badge_) return;
  badge_ = n;
  ++redraws_;
  queue_redraw();
}

void QuickButton::gui_input(input::InputEvent& e) {
  using input::EventType;
  // The first finger arrives as the mouse; other fingers do nothing here.
  if (e.type == EventType::TOUCH || e.type == EventType::TOUCH_DRAG) return;
  ui::BaseButton::gui_input(e);
}

void QuickButton::draw(ui::Canvas& c) {
  const glm::vec2 o{SIZE * 0.5f, SIZE * 0.5f};
  const bool hovered = is_hovered();
  const std::string_view art = art_of(glyph);
  // An empty art name skips the glyph call, and a false result from it also counts as not drawn,
  // so either way the vector icon takes over. The 1.2 tint brightens the art under the pointer.
  const bool drawn =
      !art.empty() &&
      UI::glyph(c, art, o, 38.0f, hovered ? ui::Color(1.2f, 1.2f, 1.2f, 1.0f) : ui::Color(1.0f));
  if (!drawn) {
    c.draw_circle(
        o, 22.0f,
        hovered ? ui::with_alpha(UI::NIGHT_TOP, 0.9f) : ui::with_alpha(UI::NIGHT_LOW, 0.85f));
    UI::socket_ring(c, o, 22.0f, 1.8f, hovered);
    vector_icon(c, glyph, o);
  }
  // Zero and negative counts show no badge. The 40 wide text box starts at x 17, so its middle
  // falls on 37, the centre of the badge circle.
  if (badge_ > 0) {
    c.draw_circle(o + glm::vec2(13.0f, -13.0f), 8.0f, UI::VERMILION);
    ui::TextStyle centred;
    centred.align = ui::HAlign::CENTER;
    centred.width = 40.0f;
    c.draw_string(*UI::sans(), {o.x + 13.0f - 20.0f, o.y - 9.0f}, fmt::format("{}", badge_), 12.0f,
                  UI::BONE, centred);
  }
}

// ---- AutoButton ------------------------------------------------------------------------------

AutoButton::AutoButton(std::string k) : ui::BaseButton("BotonAuto"), kind(std::move(k)) {
  make_round(*this, DIAMETER);
  set_toggle_mode(true);
  toggled.connect([this](bool) { refresh(); });
  button_down.connect([this] { squeeze(true); });
  button_up.connect([this] { squeeze(false); });
  mouse_entered.connect([this] { queue_redraw(); });
  mouse_exited.connect([this] { queue_redraw(); });
  set_process(false);
}

void AutoButton::refresh() {
  set_process(on());
  queue_redraw();
}

void AutoButton::advance(double delta) {
  if (!on()) return;
  // SPIN is in turns, so half a second adds 0.55 of a turn, about 3.46 radians. fmod keeps the
  // angle below one turn, and as its result takes the sign of the input, a negative delta needs
  // the lift below. The angle survives switching off, so the arc resumes where it stopped.
  spin_ = std::fmod(spin_ + delta * TAU * SPIN, double(TAU));
  if (spin_ < 0.0) spin_ += TAU;
  queue_redraw();
}

void AutoButton::squeeze(bool down) {
  // The getter supplies the scale of the moment, so a release during the press animation grows
  // from there rather than jumping.
  create_tween()
      .property_from_current([this] { return scale(); }, [this](glm::vec2 s) { set_scale(s); },
                             glm::vec2(down ? 0.94f : 1.0f), 0.1)
      .ease(Ease::QUART_OUT);
}

void AutoButton::gui_input(input::InputEvent& e) {
  using input::EventType;
  // As in QuickButton, the first finger already comes as the mouse, so its touch event must not
  // count again.
  if (e.type == EventType::TOUCH || e.type == EventType::TOUCH_DRAG) return;
  ui::BaseButton::gui_input(e);
}

void AutoButton::draw(ui::Canvas& c) {
  const glm::vec2 o{DIAMETER * 0.5f, DIAMETER * 0.5f};
  const float r = 22.0f;
  const bool lit = on();
  c.draw_circle(o + glm::vec2(0.0f, 3.0f), r + 1.0f, ui::Color(0.0f, 0.0f, 0.0f, 0.4f));
  ui::Color fill = lit ? ui::darkened(UI::JADE, 0.55f) : ui::with_alpha(UI::NIGHT_LOW, 0.92f);
  if (is_hovered()) fill = ui::lightened(fill, 0.08f);
  c.draw_circle(o, r, fill);
  // The default kind "attack" looks up "icon_auto_attack"; a kind without art gets the line-drawn
  // face at the end.
  const auto art = UI::art("icon_auto_" + kind);
  if (art) {
    UI::disc(c, art, o, r - 1.0f, lit ? ui::Color(1.0f) : ui::Color(0.72f, 0.72f, 0.75f, 1.0f));
  }
  if (lit) {
    UI::lit_ring(c, o, r, 2.6f, ui::darkened(UI::JADE, 0.2f), ui::lightened(UI::JADE, 0.55f));
    const float a = static_cast<float>(spin_);
    // The arc covers 1.6 radians, about 92 degrees, at radius 25.5. That is past the 24 of the
    // button's half size, so clipping to its bounds would cut it.
    c.draw_arc(o, r + 3.5f, a, a + SPAN, 16, ui::lightened(UI::JADE, 0.6f), 2.4f, true);
  } else {
    UI::socket_ring(c, o, r, 2.2f);
  }
  if (art) return;
  const ui::Color col = lit ? UI::BONE : UI::GOLD_LIGHT;
  // Raised by 8 to leave room for the word below.
  const glm::vec2 g = o + glm::vec2(0.0f, -8.0f);
  const float s = 9.0f;
  // Any kind but "attack" gets the gem.
  if (kind == "attack") {
    c.draw_line(g + glm::vec2(-s, 0.8f * s), g + glm::vec2(s, -0.8f * s), col, 2.4f, true);
    c.draw_line(g + glm::vec2(-0.75f * s, 0.05f * s), g + glm::vec2(-0.1f * s, 0.75f * s), col,
                2.0f, true);
  } else {
    const glm::vec2 gem[5] = {g + glm::vec2(0, -s), g + glm::vec2(0.62f * s, -0.2f * s),
                              g + glm::vec2(0.3f * s, 0.85f * s),
                              g + glm::vec2(-0.3f * s, 0.85f * s),
                              g + glm::vec2(-0.62f * s, -0.2f * s)};
    c.draw_polygon(gem, col, true);
  }
  c.draw_string(*UI::sans(), {0.0f, o.y + 15.0f}, "AUTO", 14.0f, col,
                UI::outlined(4.0f, ui::HAlign::CENTER, DIAMETER));
}

}  // namespace zerav
