/*
 * Turns one finger's drag into a steering vector and paints the stick under it. A touch that lands
 * while no finger is held claims the stick and fixes its origin; drags of that same finger move
 * the thumb and recompute the vector, and lifting it zeroes the vector. Drawing reads the same
 * finger, origin and thumb, so a change to them has to ask for a redraw.
 */
#include "ui/touch_stick.hpp"

#include "ui/ui_style.hpp"

#include <glm/geometric.hpp>

#include <algorithm>

namespace zerav {

TouchStick::TouchStick(bool enabled) : ui::Control("Palanca") {
  // The area: the left 42 % of the layer from 30 % of its height down.
  set_anchors(0.0f, ZONE_TOP, ZONE_WIDTH, 1.0f);
  set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  set_enabled(enabled);
}

// Measures the offset in radii and rescales it so that the output starts at zero on the edge of
// the dead zone. With radius 64 and dead 0.14, a drag of 32 gives l = 0.5 and a length of 0.36 /
// 0.86, about 0.42.
glm::vec2 TouchStick::direction(glm::vec2 origin, glm::vec2 point, float radius, float dead) {
  const glm::vec2 offset = (point - origin) / radius;
  const float l = glm::length(offset);
  if (!(l >= dead) || l <= 0.0f) return glm::vec2(0.0f);
  return offset / l * std::clamp((l - dead) / (1.0f - dead), 0.0f, 1.0f);
}

void TouchStick::set_enabled(bool on) {
  enabled_ = on;
  set_visible(on);
  set_mouse_filter(on ? ui::MouseFilter::STOP : ui::MouseFilter::IGNORE);
  // A finger still down when the stick is switched off would otherwise leave its last vector
  // steering.
  if (!on) release();
  queue_redraw();
}

void TouchStick::release() {
  finger_ = -1;
  vector_ = glm::vec2(0.0f);
  queue_redraw();
}

void TouchStick::on_resized() {
  queue_redraw();
}

void TouchStick::gui_input(input::InputEvent& e) {
  using input::EventType;
  if (!enabled_) return;
  switch (e.type) {
    case EventType::TOUCH:
      if (e.pressed) {
        if (finger_ < 0) {
          finger_ = e.finger;
          origin_ = thumb_ = e.position;
          vector_ = glm::vec2(0.0f);
          queue_redraw();
        }
      } else if (e.finger == finger_) {
        release();
      }
      accept(e);
      break;
    case EventType::TOUCH_DRAG:
      if (e.finger == finger_) {
        const glm::vec2 d = e.position - origin_;
        const float l = glm::length(d);
        // The thumb stops at the ring, while the vector takes the raw point because direction()
        // caps the length itself.
        thumb_ = l > RADIUS ? origin_ + d / l * RADIUS : e.position;
        vector_ = direction(origin_, e.position);
        queue_redraw();
      }
      accept(e);
      break;
    case EventType::MOUSE_BUTTON:
    case EventType::MOUSE_MOTION:
      // Mouse events, the ones made from the first finger too, are not the stick's.
      accept(e);
      break;
    default:
      break;
  }
}

void TouchStick::draw(ui::Canvas& c) {
  if (!enabled_) return;
  // REST is a point of the layer; the stick's own rect starts lower.
  const glm::vec2 rest = REST - position();
  const bool on = active();
  const glm::vec2 centre = on ? origin_ : rest;
  const float a = on ? 1.0f : REST_ALPHA;
  const glm::vec2 knob = on ? thumb_ : centre;
  c.draw_circle(centre, RADIUS + 6.0f, ui::with_alpha(UI::INK, 0.42f * a));
  UI::lit_ring(c, centre, RADIUS + 6.0f, 2.0f, ui::with_alpha(UI::GOLD_DIM, a),
               ui::with_alpha(UI::GOLD_LIGHT, a));
  UI::ring_ornaments(c, centre, RADIUS + 6.0f, 3.0f, a);
  c.draw_circle(knob, KNOB, ui::rgb(0x0f2126, 0.92f * a));
  UI::lit_ring(c, knob, KNOB, 2.0f, ui::with_alpha(ui::darkened(UI::JADE, 0.3f), a),
               ui::with_alpha(ui::lightened(UI::JADE, 0.4f), a));
}

}  // namespace zerav
