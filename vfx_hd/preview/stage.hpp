// The effect preview stage: a backdrop with a caster dummy (and a target dummy for effects that
// reach), a camera on the effect, and an endless replay of one effect id, with keys 1, 2 and 3
// switching the quality profile between replays.
#pragma once

#include "engine/core/node3d.hpp"
#include "vfx_hd/hd_types.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <string>
#include <string_view>

namespace zerav::ui {
class Label;
}

namespace zerav::HdStage {

inline constexpr double GAP = 0.8;  // between one replay's end and the next start
inline constexpr std::string_view BACKGROUND = "0d1220";
inline constexpr std::string_view CASTER_COLOR = "4a5266";
inline constexpr std::string_view TARGET_COLOR = "6a3a3a";
inline constexpr float FOV = 55.0f;

// What the stage reads from outside: held keys (the digits 1 to 3) and where its label goes.
struct Hooks {
  std::function<bool(int digit)> held;
  ui::Label* label = nullptr;
};

// The label's text for an id under the current profile.
std::string label_text(std::string_view id);
// The camera's place for a context: focus + (3.6, 3.0, -2.6 - 0.45 x reach), focus the middle
// of base and target raised by 1 m.
glm::vec3 camera_at(const HdFx::EffectContext& context, double reach);

// The stage of an id without its effect: backdrop, dummies and the camera, made current.
Node3D& bare(Node3D& root, std::string_view id);
// The stage (bare) with the endless replay of the id's effect under it, from now on.
Node3D& build(Node3D& root, std::string_view id, std::string_view profile, Hooks hooks = {});
void environment(Node3D& stage);
Node3D& dummy(Node3D& parent, const glm::vec3& at, std::string_view color);

}  // namespace zerav::HdStage
