// The winged emblem above the bottom centre of the game HUD: three fading feathers a side and a
// gem between them. It has no inputs and takes no pointer input.
#pragma once

#include "engine/ui/control.hpp"

namespace zerav {

class WingCrest : public ui::Control {
 public:
  static constexpr glm::vec2 CENTER{0.0f, -100.0f};
  static constexpr float SPAN = 86.0f;
  static constexpr float LINE = 128.0f;
  static constexpr int FEATHERS = 3;

  WingCrest();
  static ui::Rect2 bounds();
  // The five points of feather k on side σ (-1 left, 1 right): root top, bend top, tip, bend
  // bottom, root bottom.
  static std::array<glm::vec2, 5> feather(float side, int k);

 protected:
  void draw(ui::Canvas& c) override;
};

}  // namespace zerav
