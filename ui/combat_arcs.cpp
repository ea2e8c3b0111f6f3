/*
 * Draws two crescent gauges mirrored about a fixed centre and keeps the two value pairs they show.
 * set_values stores new pairs and asks for a redraw only when a number has really changed. draw
 * then hands each pair to draw_band, which turns it into a ratio, splits the arc with cuts and
 * places the shapes through at. Angles are degrees with y pointing down, so both bands start at
 * their lower end and fill upward.
 */
#include "ui/combat_arcs.hpp"

#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float DEG = PI / 180.0f;
const ui::Color HP_TONE = ui::rgb(0xd9482b);
const ui::Color CHI_TONE = ui::rgb(0x2f9fd0);
const ui::Color TRACK = ui::rgb(0x070a14);

// Drops the fraction, so 99.9 gives 99. Non-finite input gives 0, and the clamp keeps the cast
// inside the int64_t range, beyond which it would be undefined.
int64_t whole(double v) {
  return std::isfinite(v) ? static_cast<int64_t>(std::clamp(v, -9.0e18, 9.0e18)) : 0;
}

// A diamond around `c` with half sizes (w, h), its bottom corner darker.
void diamond(UI::Triangles& t, glm::vec2 c, float w, float h, const ui::Color& col, float top_dark,
             float side_dark, float bottom_dark) {
  // Corner order is top, right, bottom, left; the colours passed to quad follow the same order.
  const std::array<glm::vec2, 4> p = {c + glm::vec2(0, -h), c + glm::vec2(w, 0),
                                      c + glm::vec2(0, h), c + glm::vec2(-w, 0)};
  const ui::Color side = ui::darkened(col, side_dark);
  t.quad(p, {ui::darkened(col, top_dark), side, ui::darkened(col, bottom_dark), side});
}

}  // namespace

CombatArcs::CombatArcs() : ui::Control("ArcosCombate") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  hide();
}

void CombatArcs::set_values(double hp, double max_hp, double chi, double max_chi) {
  // A maximum below 1 is raised to 1, so the later division never meets zero. The current value is
  // kept as given, even above its maximum.
  const glm::dvec2 h{hp, std::max(1.0, max_hp)}, c{chi, std::max(1.0, max_chi)};
  if (UI::approx(h.x, hp_.x) && UI::approx(h.y, hp_.y) && UI::approx(c.x, chi_.x) &&
      UI::approx(c.y, chi_.y)) {
    return;
  }
  hp_ = h;
  chi_ = c;
  ++redraws_;
  queue_redraw();
}

glm::vec2 CombatArcs::at(float degrees, float radius) {
  const float a = degrees * DEG;
  return CENTER + glm::vec2(std::cos(a), std::sin(a)) * radius;
}

std::vector<glm::vec2> CombatArcs::arc(float from, float to, float radius) {
  std::vector<glm::vec2> pts;
  for (int i = 0; i <= STEPS; ++i) pts.push_back(at(from + (to - from) * float(i) / STEPS, radius));
  return pts;
}

float CombatArcs::bottom(bool left) {
  return left ? 180.0f - SPAN / 2.0f : SPAN / 2.0f;
}

float CombatArcs::thickness(double t) {
  // Gives 5 at both ends and 20 at t = 0.5. The clamp keeps the sine from going negative outside
  // the band.
  t = std::clamp(t, 0.0, 1.0);
  return WIDTH_END + (WIDTH - WIDTH_END) * static_cast<float>(std::sin(PI * t));
}

// Returns the sorted segment borders, with the ratio added as its own border so that the fill ends
// exactly there. For 0.51 a cut goes between 14/28 = 0.5 and 15/28, giving 30 cuts; 0.5 is already
// a cut and adds none, which avoids a segment of no width.
std::vector<double> CombatArcs::cuts(double ratio) {
  std::vector<double> out;
  for (int i = 0; i <= STEPS; ++i) out.push_back(double(i) / STEPS);
  if (ratio > 0.0 && ratio < 1.0) {
    const bool known =
        std::any_of(out.begin(), out.end(), [&](double c) { return std::abs(c - ratio) < 1e-9; });
    if (!known) out.insert(std::upper_bound(out.begin(), out.end(), ratio), ratio);
  }
  return out;
}

// An overfull pair such as 120 / 100 counts as 1 here, while amount_text still shows both numbers
// as they are.
double CombatArcs::ratio_of(glm::dvec2 pair) {
  if (!std::isfinite(pair.x) || !std::isfinite(pair.y) || pair.y <= 0.0) return 0.0;
  return std::clamp(pair.x / pair.y, 0.0, 1.0);
}

std::string CombatArcs::amount_text(glm::dvec2 pair) {
  return fmt::format("{} / {}", StatBar::grouped(whole(pair.x)), StatBar::grouped(whole(pair.y)));
}

std::string CombatArcs::percent_text(double ratio) {
  return fmt::format("{}%", static_cast<int64_t>(std::round(ratio * 100.0)));
}

void CombatArcs::draw_band(ui::Canvas& c, bool left, glm::dvec2 pair, const ui::Color& tone,
                           std::string_view label) {
  // Left runs from 138 to 222 degrees, right from 42 to -42: opposite turns, both from bottom to
  // top.
  const float start = bottom(left);
  const float turn = left ? SPAN : -SPAN;
  const double ratio = ratio_of(pair);
  const auto ts = cuts(ratio);
  UI::Triangles t;
  const float rad = DEG;
  for (size_t i = 0; i + 1 < ts.size(); ++i) {
    const double t1 = ts[i], t2 = ts[i + 1];
    // The midpoint decides the colour. No segment straddles the ratio, so each is wholly filled or
    // wholly empty; at ratio 0 even the first midpoint, 1/56, stays empty.
    const bool filled = (t1 + t2) / 2.0 <= ratio;
    const ui::Color edge = filled ? ui::darkened(tone, 0.45f) : ui::with_alpha(TRACK, 0.82f);
    const ui::Color middle = filled ? ui::lightened(tone, 0.18f)
                                    : ui::with_alpha(ui::lightened(UI::PANEL, 0.05f), 0.78f);
    // band_step is given radians and half thicknesses, whereas at() takes degrees.
    t.band_step(CENTER, RADIUS, (start + turn * float(t1)) * rad, thickness(t1) / 2.0f,
                (start + turn * float(t2)) * rad, thickness(t2) / 2.0f, edge, middle);
  }
  // Finials at both ends, pointing away from the band along the arc.
  const ui::Color gold = ui::with_alpha(UI::GOLD_LIGHT, 0.95f);
  const float dir = left ? 1.0f : -1.0f;  // the band's own sense of turning
  // On the left, the lower finial has its tip at 138 - 7 = 131 degrees and the upper one at 222 +
  // 7 = 229, both outside the band.
  for (const auto& [end, out] : {std::pair{start, -dir}, std::pair{start + turn, dir}}) {
    t.quad({at(end, RADIUS + 7.5f), at(end + FINIAL * out, RADIUS), at(end, RADIUS - 7.5f),
            at(end - 1.5f * out, RADIUS)},
           {gold, ui::lightened(gold, 0.3f), gold, ui::darkened(gold, 0.25f)});
    const ui::Color vein = ui::with_alpha(UI::INK, 0.8f);
    t.triangle(at(end, RADIUS + 1.6f), at(end + 4.2f * out, RADIUS), at(end, RADIUS - 1.6f), vein,
               vein, vein);
  }
  // The gem at the middle, with its tick pointing away from the screen centre.
  const float middle_angle = left ? 180.0f : 0.0f;
  // The gem sits at radius 236 + 10 + 5 = 251, just clear of the band's thickest point.
  const glm::vec2 g = at(middle_angle, RADIUS + WIDTH / 2.0f + 5.0f);
  const float away = left ? -1.0f : 1.0f;
  const ui::Color clear = ui::with_alpha(gold, 0.0f);
  t.quad({g + glm::vec2(0, -1.0f), g + glm::vec2(18.0f * away, -0.6f),
          g + glm::vec2(18.0f * away, 0.6f), g + glm::vec2(0, 1.0f)},
         {gold, clear, clear, gold});
  diamond(t, g, 8.0f, 8.0f, gold, 0.0f, 0.0f, 0.2f);
  diamond(t, g, 3.6f, 3.6f, ui::lightened(tone, 0.4f), 0.0f, 0.0f, 0.2f);
  t.draw(c);

  // Runs up the outer edge and back down the inner one, so the points go round the band in order
  // without crossing it.
  std::vector<glm::vec2> outline;
  for (int i = 0; i <= STEPS; ++i) {
    const double f = double(i) / STEPS;
    outline.push_back(at(start + turn * float(f), RADIUS + thickness(f) / 2.0f + 1.0f));
  }
  for (int i = STEPS; i >= 0; --i) {
    const double f = double(i) / STEPS;
    outline.push_back(at(start + turn * float(f), RADIUS - thickness(f) / 2.0f - 1.0f));
  }
  c.draw_polyline(outline, ui::with_alpha(UI::GOLD, 0.95f), 1.4f, true, true);

  const auto& font = *UI::sans();
  // Both text boxes are 170 wide and start 20 from the gem's centre. The left one is placed by its
  // far edge and aligned right, so its text also ends next to the gem.
  const float box_x = left ? g.x - 20.0f - 170.0f : g.x + 20.0f;
  const ui::HAlign align = left ? ui::HAlign::RIGHT : ui::HAlign::LEFT;
  c.draw_string(font, {box_x, g.y - 6.0f}, label, 15.0f, ui::lightened(tone, 0.3f),
                UI::outlined(4.0f, align, 170.0f));
  c.draw_string(font, {box_x, g.y + 15.0f}, amount_text(pair), 14.0f, UI::BONE,
                UI::outlined(4.0f, align, 170.0f));
  const glm::vec2 low = at(start, RADIUS);
  const float inward = left ? 34.0f : -34.0f;
  c.draw_string(font, {low.x + inward - 40.0f, low.y + 10.0f}, percent_text(ratio), 13.0f,
                ui::lightened(tone, 0.35f), UI::outlined(4.0f, ui::HAlign::CENTER, 80.0f));
}

void CombatArcs::draw(ui::Canvas& c) {
  draw_band(c, true, hp_, HP_TONE, "HP");
  draw_band(c, false, chi_, CHI_TONE, "Chi");
}

}  // namespace zerav
