// Two tapering crescent bars left and right of the screen centre: health (red, "HP") and chi
// (blue, "Chi"), shown while a target is. Drawn only; pointer input passes through.
#pragma once

#include "engine/ui/control.hpp"

#include <vector>

namespace zerav {

class CombatArcs : public ui::Control {
 public:
  static constexpr float RADIUS = 236.0f;
  static constexpr glm::vec2 CENTER{0.0f, 8.0f};
  static constexpr float SPAN = 84.0f;  // degrees
  static constexpr float WIDTH = 20.0f, WIDTH_END = 5.0f;
  static constexpr int STEPS = 28;
  static constexpr float FINIAL = 7.0f;

  CombatArcs();

  void set_values(double hp, double max_hp, double chi, double max_chi);
  glm::dvec2 health() const { return hp_; }
  glm::dvec2 chi() const { return chi_; }
  int redraws() const { return redraws_; }

  static glm::vec2 at(float degrees, float radius = RADIUS);
  static std::vector<glm::vec2> arc(float from, float to, float radius = RADIUS);
  // The lower end of a band (degrees): 138 on the left, 42 on the right.
  static float bottom(bool left);
  static float thickness(double t);
  static std::vector<double> cuts(double ratio);
  static double ratio_of(glm::dvec2 pair);
  static std::string amount_text(glm::dvec2 pair);
  static std::string percent_text(double ratio);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void draw_band(ui::Canvas& c, bool left, glm::dvec2 pair, const ui::Color& tone,
                 std::string_view label);
  glm::dvec2 hp_{1.0, 1.0}, chi_{1.0, 1.0};
  int redraws_ = 0;
};

}  // namespace zerav
