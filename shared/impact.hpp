// Camera shake and hit-stop of the local player's strikes and of damage the local player takes.
#pragma once

#include <array>
#include <string_view>

namespace zerav::Impact {

struct Feel {
  double shake = 0.0;  // camera shake strength, 0 to 1
  double pause = 0.0;  // hit-stop in seconds, 0 for none
};

struct StrikeFeel {
  std::string_view kind;
  Feel feel;
};

constexpr Feel NONE{0.0, 0.0};
constexpr std::array<StrikeFeel, 3> STRIKES = {
    {{"skill", {0.34, 0.07}}, {"whirl", {0.42, 0.08}}, {"bolt", {0.45, 0.09}}}};
constexpr Feel ULTIMATE{0.75, 0.14};

constexpr double HURT_SHAKE_FROM = 0.08;  // least share of maximum health that is felt
constexpr double HURT_SHAKE_GAIN = 2.5;
constexpr double HURT_SHAKE_MAX = 0.8;
constexpr double HURT_PAUSE_FROM = 0.2;  // share from which a pause is added
constexpr double HURT_PAUSE = 0.09;

// own_feel: the caster's hero stops on each hit through its own timing and is not ranged.
Feel for_strike(std::string_view kind, bool ultimate, bool connected, bool own_feel = false);
Feel for_damage(double amount, double max_hp);

}  // namespace zerav::Impact
