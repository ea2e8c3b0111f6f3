// The floating movement stick of touch devices: it covers the lower left of the game layer,
// draws itself under the finger that touches down there and turns the finger's offset from that
// point into a movement vector of length at most 1. Only touches on free space reach it; on a
// device without a touch screen it is hidden and inert.
#pragma once

#include "engine/ui/control.hpp"

#include <glm/vec2.hpp>

namespace zerav {

class TouchStick : public ui::Control {
 public:
  static constexpr float RADIUS = 64.0f;
  static constexpr float KNOB = 30.0f;
  static constexpr float DEAD = 0.14f;
  static constexpr glm::vec2 REST{150.0f, 452.0f};
  static constexpr float ZONE_WIDTH = 0.42f;
  static constexpr float ZONE_TOP = 0.3f;
  static constexpr float REST_ALPHA = 0.32f;

  explicit TouchStick(bool enabled);

  // The direction the player steers, screen axes (y down), length 0..1.
  glm::vec2 vector() const { return vector_; }
  void set_enabled(bool on);
  bool enabled() const { return enabled_; }
  bool active() const { return finger_ >= 0; }
  glm::vec2 origin() const { return origin_; }
  glm::vec2 thumb() const { return thumb_; }

  static glm::vec2 direction(glm::vec2 origin, glm::vec2 point, float radius = RADIUS,
                             float dead = DEAD);

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;
  void on_resized() override;

 private:
  void release();
  void place();

  glm::vec2 vector_{0.0f}, origin_{0.0f}, thumb_{0.0f};
  int finger_ = -1;
  bool enabled_ = false;
};

}  // namespace zerav
