// What a status overlay's target may tell about itself: its head height in its own space, so
// the overlay stands on the body rather than on what floats above it (name plates, bars).
#pragma once

namespace zerav::StatusFx {

class HeadHeight {
 public:
  virtual ~HeadHeight() = default;
  virtual float head_height() const = 0;
};

}  // namespace zerav::StatusFx
