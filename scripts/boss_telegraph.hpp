// The boss's warnings (scripts/boss_telegraph): a "telegraph" event draws the struck area on the
// ground, filling over the warning time, then erupts with a boom and a camera shake; a
// "boss_phase" event shows a coloured pillar and burst, a roar, a shake and a banner naming the
// boss's new strikes. No state: the server-event show calls it with the world node, the payload,
// the caster's view (or none), the rig and the HUD.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class CameraRig;
class Hud;
class MonsterView;

namespace BossTelegraph {

inline constexpr double ERUPTION_MAX = 4.5;
inline constexpr int DONUT_BLASTS = 4;
inline constexpr double SHAKE = 0.55;
inline constexpr double SHAKE_FAR = 28.0;
inline constexpr std::string_view PHASE_2_COLOR = "ffb347";
inline constexpr std::string_view PHASE_3_COLOR = "ff2a2a";
inline constexpr double PHASE_SHAKE = 0.7;
inline constexpr double PHASE_SHAKE_FLOOR = 0.2;
inline constexpr double PHASE_PILLAR = 2.4;
inline constexpr double PHASE_BURST = 9.0;
inline constexpr double PHASE_CHANNEL = 1.2;
inline constexpr std::string_view PHASE_2_TEXT = "Fase 2: ahora también usa {}";
inline constexpr std::string_view FINAL_TEXT = "¡Fase final! Encadena {} y {}";
inline constexpr std::string_view NO_SPECIAL = "su especial";
inline constexpr std::string_view NO_THIRD = "un golpe nuevo";

struct Eruption {
  glm::vec3 at{0.0f};
  double radius = 0.0;
};

// What a telegraph payload draws, with the defaults filled in.
struct Plan {
  std::string shape = "circle";
  glm::vec3 at{0.0f};
  double radius = 0.0, seconds = 0.0, yaw = 0.0, inner = 0.0, angle = 90.0, width = 3.0;
  glm::vec3 blast{0.0f};            // where the strike lands: the middle of a cone or a line
  std::vector<Eruption> eruptions;  // none when the boss's own special lands instead
};

// The plan of a payload; `special` says the boss's layered special lands in place of eruptions.
Plan plan(const Dict& data, bool special = false);

// The telegraph shake at distance d: 0.55 x clamp(1 - d/28, 0, 1).
double shake_at(double d);
// The phase change's shake at distance d, never below 0.14.
double phase_shake(double d);
// The colour of a phase step (the phase 2 colour for any step but 3).
std::string_view phase_color(int step);
// The banner of a phase step, with the boss's strike names.
std::string phase_text(std::string_view boss_id, int step);
// The layered special the boss draws for a shape; empty for none, no boss or no live special.
std::string special_of(const MonsterView* beast, std::string_view shape);

void show(Node3D& world, const Dict& data, MonsterView* beast, CameraRig* rig);
void phase(Node3D& world, const Dict& data, MonsterView* beast, CameraRig* rig, Hud* hud);
// The boss's enrage sound as an alert at `at`, at roar volume.
void phase_sound(Node3D& world, std::string_view boss_id, const glm::vec3& at);

}  // namespace BossTelegraph
}  // namespace zerav
