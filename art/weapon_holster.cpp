/*
 * Moves one weight between 0 and 1 through four states. Without clips it changes at a steady rate
 * set by the draw and sheathe times; once use_clip gives a grab moment of zero or more, a clock
 * compared with the grab and release moments sets it instead. engage and tick share the state,
 * weight and clock, so a sheathe can turn back into a draw midway.
 */
#include "art/weapon_holster.hpp"

#include <algorithm>

namespace zerav {

void Holster::use_clip(double grab_moment, double release_moment) {
  grab = grab_moment;
  release = release_moment;
  draw_time = grab_moment;
}

double Holster::engage() {
  calm_ = 0.0;
  if (state_ == State::HOLSTERED || state_ == State::SHEATHING) {
    state_ = State::DRAWING;
    if (clip_driven() && weight_ >= 1.0) {
      // The sheathe clip had not let go yet: the weapon never left the hand.
      state_ = State::COMBAT_READY;
    }
    // Solves the drawing formula in tick for the clock, so the weight carries on without a jump:
    // at weight 0.5 the clock starts 0.03 before the grab.
    clock_ = weight_ <= 0.0 ? 0.0 : grab - SWAP * (1.0 - weight_);
  }
  return draw_left();
}

double Holster::draw_left() const {
  if (state_ == State::COMBAT_READY) return 0.0;
  if (clip_driven() && state_ == State::DRAWING) return std::max(0.0, grab - clock_);
  return (1.0 - weight_) * draw_time;
}

void Holster::tick(double dt, bool idle) {
  if (idle) calm_ += dt;
  if (!clip_driven()) {
    switch (state_) {
      case State::DRAWING:
        weight_ = std::min(1.0, weight_ + dt / std::max(draw_time, 1e-6));
        if (weight_ >= 1.0) state_ = State::COMBAT_READY;
        break;
      case State::COMBAT_READY:
        if (calm_ >= IDLE_TO_SHEATHE) state_ = State::SHEATHING;
        break;
      case State::SHEATHING:
        weight_ = std::max(0.0, weight_ - dt / std::max(sheathe_time, 1e-6));
        if (weight_ <= 0.0) state_ = State::HOLSTERED;
        break;
      case State::HOLSTERED:
        break;
    }
    return;
  }
  switch (state_) {
    case State::DRAWING:
      clock_ += dt;
      // The current weight is the lower bound, so it cannot drop while drawing, even when the
      // clock is still far from the grab.
      weight_ = std::clamp(1.0 - (grab - clock_) / SWAP, weight_, 1.0);
      if (clock_ >= grab) {
        weight_ = 1.0;
        state_ = State::COMBAT_READY;
      }
      break;
    case State::COMBAT_READY:
      if (calm_ >= IDLE_TO_SHEATHE) {
        state_ = State::SHEATHING;
        clock_ = 0.0;
      }
      break;
    case State::SHEATHING:
      clock_ += dt;
      // Stays at 1 until the release moment, then falls to 0 over SWAP: 0.03 after the release it
      // is 0.5.
      weight_ = std::clamp(1.0 - (clock_ - release) / SWAP, 0.0, 1.0);
      if (clock_ >= release + SWAP) {
        weight_ = 0.0;
        state_ = State::HOLSTERED;
      }
      break;
    case State::HOLSTERED:
      break;
  }
}

double Holster::eased() const {
  return weight_ * weight_ * (3.0 - 2.0 * weight_);
}

std::string_view Holster::name_of(State s) {
  switch (s) {
    case State::HOLSTERED:
      return "HOLSTERED";
    case State::DRAWING:
      return "DRAWING";
    case State::COMBAT_READY:
      return "COMBAT_READY";
    case State::SHEATHING:
      return "SHEATHING";
  }
  return "";
}

}  // namespace zerav
