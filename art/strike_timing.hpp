// Strike timing: the measured timing of every hero's attack, skill and whirl (length, the
// moments its blows land, the weapon-trail window, camera shake, weapon aim), each hero's trail
// style, and the hit sequencer that freezes the caster at each blow, runs the strike's impact at
// the first and sounds, flares and shakes the later ones.
#pragma once

#include "engine/core/node3d.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace zerav::StrikeTiming {

inline constexpr double HIT_PAUSE = 0.06;     // the caster's freeze at each blow, seconds
inline constexpr double EXTRA_HIT_DB = -8.0;  // sound of the second and later blows
inline constexpr float FLARE_SIZE = 0.8f;
inline constexpr double NO_END = std::numeric_limits<double>::infinity();

struct Timing {
  std::string_view hero, action;
  double time = 0.0;
  std::vector<double> hits;                  // seconds from the action start, ascending
  double trail_from = 0.0, trail_to = -1.0;  // to < from: no trail in this action
  double shake = 0.0;
  std::optional<glm::vec3> aim;  // in the body's frame; +z is its front
};

struct TrailStyle {
  std::string_view hero;
  std::string_view tone;  // hex colour
  double glow = 1.0;
  std::optional<std::array<double, 2>> span;  // metres along the weapon
};

const std::vector<Timing>& HEROES();
const std::vector<TrailStyle>& TRAILS();

const Timing* timing(std::string_view hero, std::string_view action);
const TrailStyle* trail_style(std::string_view hero);

bool has_timing(std::string_view hero);
bool custom_clips(std::string_view hero);
double action_time(std::string_view hero, std::string_view action, double fallback);
std::vector<double> hits(std::string_view hero, std::string_view action);
double first_hit(std::string_view hero, std::string_view action);
// [from, to]; empty when the action has no trail; [0, NO_END] for an action without a row.
std::vector<double> trail_window(std::string_view hero, std::string_view action);
bool trail_on(std::string_view hero, std::string_view action, double elapsed);
glm::vec3 aim(std::string_view hero, std::string_view action);
double shake(std::string_view hero, std::string_view action);
// Flares and shakes of blows are left out on "rendimiento" (the profile in force).
bool lively();

// What a blow does beyond freezing, given by the caller so the sequencer needs no sound player,
// effect module or camera of its own.
struct Hooks {
  // "impact_sub" at a point (target + 1 m), EXTRA_HIT_DB, bus "Combat_Heavy", jitter 0.04.
  std::function<void(const glm::vec3& at)> extra_hit_sound;
  std::function<void(const glm::vec3& at, const glm::vec3& color, float size)> flare;
  // The local player's camera rig, by strength.
  std::function<void(double strength)> shake;
};

// The hit sequencer. `owner` is the caster's view; `model` its body. `already` is how much of
// the action has played (negative while a weapon is still being drawn).
void play(Node3D& owner, Node3D* model, std::string_view hero, std::string_view action,
          std::optional<glm::vec3> at, const glm::vec3& color, bool local,
          std::function<void()> on_first, double already = 0.0, const Hooks& hooks = {});

}  // namespace zerav::StrikeTiming
