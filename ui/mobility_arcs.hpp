// Two curved gauges hugging the upper half of the attack button: the flight air (blue) and the
// dash readiness (gold). Drawn only; pointer input passes through.
#pragma once

#include "engine/ui/control.hpp"

namespace zerav {

class MobilityArcs : public ui::Control {
 public:
  static constexpr float FROM = 196.0f, TO = 336.0f;  // degrees, clockwise from +x
  static constexpr int STEPS = 30;
  struct Band {
    float radius, width;
  };
  static constexpr Band FLIGHT{71.0f, 11.0f};
  static constexpr Band DASH{85.0f, 5.0f};

  MobilityArcs();

  void set_flight(double v);
  void set_dash(double v);
  void set_flying(bool v);
  double flight() const { return flight_; }
  double dash() const { return dash_; }
  bool flying() const { return flying_; }
  // The flight band's opacity: dimmer for a full gauge at rest.
  float flight_alpha() const;
  int redraws() const { return redraws_; }

  // The point at an angle (degrees) and radius around the fan's attack button.
  static glm::vec2 at(float degrees, float radius);
  // The least gap between a band and any fan button.
  static float clearance(const Band& band);
  // Steps of a layer that spans the fraction f of the arc.
  static int steps_for(double f);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void redraw();
  double flight_ = 1.0, dash_ = 1.0;
  bool flying_ = false;
  int redraws_ = 0;
};

}  // namespace zerav
