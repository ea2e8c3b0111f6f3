/*
 * Adds up physics time and turns it into the local player's move and jump hooks, with the drive
 * fixed at construction.
 */
#include "scripts/bot_driver.hpp"

#include "scripts/local_player.hpp"

#include <cmath>
#include <numbers>

namespace zerav {

BotDriver::BotDriver(std::string_view mode) : Node("Bot"), drive_(drive_of(mode)) {}

BotDriver::Drive BotDriver::drive_of(std::string_view mode) {
  if (mode == "quieto") return Drive::STILL;
  if (mode == "salto") return Drive::HOP;
  return Drive::CIRCLE;
}

void BotDriver::step_at(double t) {
  if (!player) return;
  switch (drive_) {
    case Drive::STILL:
      player->bot_move = {0.0f, 0.0f};
      player->bot_held = false;
      break;
    case Drive::HOP:
      player->bot_move = {0.0f, 0.0f};
      // Held for the first 0.2 seconds of each 1.5, so the release in between allows a new press.
      player->bot_held = std::fmod(t, HOP_SECONDS) < 0.2;
      break;
    case Drive::CIRCLE: {
      // At 3 seconds, a quarter lap, the move is (0, 1); its length stays 1.
      const double a = 2.0 * std::numbers::pi * t / CIRCLE_SECONDS;
      player->bot_move = {float(std::cos(a)), float(std::sin(a))};
      player->bot_held = false;
      break;
    }
  }
}

void BotDriver::physics_process(double delta) {
  time_ += delta;
  step_at(time_);
}

}  // namespace zerav
