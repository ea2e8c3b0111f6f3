// The test bot, compiled in: with the `bot` argument it drives the local player through the
// controller's bot hooks (`bot_move`, `bot_held`) instead of the keys. The argument's value
// picks the drive: "quieto" stands still, "salto" hops in place, anything else walks a slow
// circle. No code is ever loaded from files.
#pragma once

#include "engine/core/node.hpp"

#include <string>
#include <string_view>

namespace zerav {

class LocalPlayer;

class BotDriver : public Node {
 public:
  enum class Drive { CIRCLE, STILL, HOP };
  static constexpr double CIRCLE_SECONDS = 12.0;  // one lap
  static constexpr double HOP_SECONDS = 1.5;

  explicit BotDriver(std::string_view mode);
  static Drive drive_of(std::string_view mode);
  Drive drive() const { return drive_; }
  LocalPlayer* player = nullptr;
  // The drive at `t` seconds: the move vector (length at most 1) and the jump-held flag.
  void step_at(double t);

 private:
  void physics_process(double delta) override;
  Drive drive_;
  double time_ = 0.0;
};

}  // namespace zerav
