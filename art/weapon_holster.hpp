// Where a hero's weapon is: in the hand, on its way, or put away, as one weight from 0
// (carried) to 1 (in the hand). It puts the weapon away after a few calm seconds and draws it
// when engaged, on timers or on the grab and release moments of the body's draw and sheathe
// clips. It has no node of its own: the body ticks it every frame.
#pragma once

#include <string_view>

namespace zerav {

class Holster {
 public:
  enum class State { HOLSTERED, DRAWING, COMBAT_READY, SHEATHING };
  // Gathered idle time before the weapon goes away.
  static constexpr double IDLE_TO_SHEATHE = 3.0;
  // In clip mode the weapon passes between carry spot and hand within this much of the clip.
  static constexpr double SWAP = 0.06;

  explicit Holster(double draw_seconds = 0.165, double sheathe_seconds = 0.22)
      : draw_time(draw_seconds), sheathe_time(sheathe_seconds) {}

  double draw_time;
  double sheathe_time;
  double grab = -1.0;
  double release = -1.0;

  void use_clip(double grab_moment, double release_moment);
  bool clip_driven() const { return grab >= 0.0; }
  // Starts a draw when the weapon is away or going away and restarts the calm time; the
  // seconds until the weapon is in the hand.
  double engage();
  double draw_left() const;
  void tick(double dt, bool idle);
  // The weight through smoothstep.
  double eased() const;
  State state() const { return state_; }
  double weight() const { return weight_; }
  double calm() const { return calm_; }
  static std::string_view name_of(State s);

 private:
  State state_ = State::COMBAT_READY;
  double weight_ = 1.0;
  double calm_ = 0.0;
  double clock_ = 0.0;
};

}  // namespace zerav
