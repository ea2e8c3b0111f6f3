/*
 * Draws two arc gauges around the attack button. The setters drop input that changes nothing;
 * otherwise they store it and call redraw(), which counts and queues a repaint. draw() then
 * gathers both gauges, each a dark groove under its coloured fill, into one triangle list and lays
 * the rim line and the label over them.
 */
#include "ui/mobility_arcs.hpp"

#include "ui/skill_fan.hpp"
#include "ui/ui_style.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
const ui::Color FLIGHT_TONE = ui::rgb(0x4fc3ee);
const ui::Color DASH_TONE = ui::rgb(0xe8c25a);

void layer(UI::Triangles& t, const MobilityArcs::Band& band, double span, float half,
           const ui::Color& edge, const ui::Color& middle) {
  // A half-full gauge gets 15 steps over 70 of the 140 degrees and ends at 266, so its curve is as
  // smooth as a full one.
  const int n = MobilityArcs::steps_for(span);
  const float from = MobilityArcs::FROM * DEG;
  const float length = (MobilityArcs::TO - MobilityArcs::FROM) * DEG * static_cast<float>(span);
  for (int i = 0; i < n; ++i) {
    const float a0 = from + length * float(i) / float(n);
    const float a1 = from + length * float(i + 1) / float(n);
    t.band_step(SkillFan::ORIGIN, band.radius, a0, half, a1, half, edge, middle);
  }
}

void gauge(UI::Triangles& t, const MobilityArcs::Band& band, double ratio, const ui::Color& tone,
           float alpha) {
  // The groove reaches 1.5 px past the fill on both sides: flight covers radii 64 to 78 and dash
  // 81 to 89, which leaves 3 px between them.
  const float w = band.width / 2.0f;
  layer(t, band, 1.0, w + 1.5f, ui::with_alpha(UI::NIGHT_LOW, 0.75f),
        ui::with_alpha(UI::NIGHT_LOW, 0.6f));
  if (ratio <= 0.01) return;
  const ui::Color col = ui::with_alpha(tone, alpha);
  layer(t, band, ratio, w, ui::with_alpha(ui::darkened(col, 0.35f), alpha),
        ui::with_alpha(ui::lightened(col, 0.25f), alpha));
}

}  // namespace

MobilityArcs::MobilityArcs() : ui::Control("ArcosMovilidad") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void MobilityArcs::redraw() {
  ++redraws_;
  queue_redraw();
}

void MobilityArcs::set_flight(double v) {
  // NaN passes through std::clamp unchanged, so it has to stop here; the gauge keeps its last
  // value, for infinities too.
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0, 1.0);
  if (UI::approx(v, flight_)) return;
  flight_ = v;
  redraw();
}

void MobilityArcs::set_dash(double v) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, 0.0, 1.0);
  if (UI::approx(v, dash_)) return;
  dash_ = v;
  redraw();
}

void MobilityArcs::set_flying(bool v) {
  if (v == flying_) return;
  flying_ = v;
  redraw();
}

float MobilityArcs::flight_alpha() const {
  return flying_ || flight_ < 0.99 ? 1.0f : 0.7f;
}

glm::vec2 MobilityArcs::at(float degrees, float radius) {
  const float a = degrees * DEG;
  return SkillFan::ORIGIN + glm::vec2(std::cos(a), std::sin(a)) * radius;
}

int MobilityArcs::steps_for(double f) {
  // The tiny subtraction keeps rounding just above a whole number from adding a step. A fraction
  // of 0.02 gives 1, raised to 2.
  return std::max(2, int(std::ceil(double(STEPS) * f - 1e-9)));
}

float MobilityArcs::clearance(const Band& band) {
  float least = 1e9f;
  const auto slots = SkillFan::layout();
  for (int i = 0; i <= STEPS; ++i) {
    const glm::vec2 p = at(FROM + (TO - FROM) * float(i) / float(STEPS), band.radius);
    for (const SkillFan::Slot& s : slots) {
      // Below zero, the band overlaps that button.
      least = std::min(least, glm::distance(p, s.centre) - s.diameter / 2.0f - band.width / 2.0f);
    }
  }
  return least;
}

void MobilityArcs::draw(ui::Canvas& c) {
  UI::Triangles t;
  gauge(t, FLIGHT, flight_, FLIGHT_TONE, flight_alpha());
  gauge(t, DASH, dash_, DASH_TONE, 1.0f);
  t.draw(c);
  std::vector<glm::vec2> rim;
  // 78 is the flight groove's outer edge (71 + 5.5 + 1.5), so a change to that band has to be
  // repeated here.
  for (int i = 0; i <= STEPS; ++i) rim.push_back(at(FROM + (TO - FROM) * float(i) / STEPS, 78.0f));
  c.draw_polyline(rim, ui::with_alpha(UI::GOLD, 0.9f), 1.2f, true);
  const glm::vec2 start = at(FROM, FLIGHT.radius);
  ui::TextStyle style = UI::outlined(4.0f, ui::HAlign::RIGHT, 200.0f);
  c.draw_string(*UI::sans(), {start.x - 8.0f - 200.0f, start.y - 4.0f}, "VUELO", 12.0f,
                ui::lightened(FLIGHT_TONE, 0.3f), style);
}

}  // namespace zerav
