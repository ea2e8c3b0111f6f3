/*
 * Turns boss event payloads into ground warnings, impacts and phase-change effects. show() first
 * asks for the boss's layered special, since that decides whether plan() adds eruptions, then
 * draws the area and schedules land() for the end of the warning. land() works only from the
 * captured plan, so the payload is not needed again. phase() plays its effects at once, with no
 * delayed step.
 */
#include "scripts/boss_telegraph.hpp"

#include "art/beast.hpp"
#include "art/boss_fx.hpp"
#include "art/effects.hpp"
#include "audio/combat_sounds.hpp"
#include "audio/sfx.hpp"
#include "engine/core/weak_ref.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/monster.hpp"
#include "shared/boss_strikes.hpp"
#include "shared/rules.hpp"
#include "ui/hud.hpp"
#include "ui/ui_style.hpp"
#include "vfx/ravesk_fx.hpp"
#include "vfx_hd/hd_bridge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav::BossTelegraph {

namespace {

glm::vec3 ahead(double yaw) {
  return {static_cast<float>(std::sin(yaw)), 0.0f, static_cast<float>(std::cos(yaw))};
}

// The rig is optional and may be gone by now; the eruptions and the boom do not depend on it.
void land(Node3D& world, const Plan& p, const WeakRef<CameraRig>& rig) {
  for (const Eruption& e : p.eruptions) Ravesk::eruption(world, e.at, e.radius);
  Sfx::at(&world, "boom", p.blast, 0.0, "Combat_Heavy", 0.06);
  if (CameraRig* r = rig.get())
    r->shake(static_cast<float>(shake_at(Rules::flat_distance(r->global_position(), p.blast))));
}

}  // namespace

Plan plan(const Dict& data, bool special) {
  Plan p;
  p.at = glm::vec3(data.get_vec3("pos"));
  p.radius = data.get_float("radius", 0.0);
  p.seconds = data.get_float("seconds", 0.0);
  p.yaw = data.get_float("yaw", 0.0);
  p.shape = data.get_text("shape", "circle");
  p.inner = data.get_float("inner", 0.0);
  p.angle = data.get_float("angle", BossStrikes::DEFAULT_ANGLE);
  p.width = data.get_float("width", BossStrikes::DEFAULT_WIDTH);
  const bool stretched = p.shape == "cone" || p.shape == "line";
  // A cone or line reaches forward from the boss, so its centre is half the reach ahead: radius 8
  // at yaw 0 puts the blast 4 along +z.
  p.blast = stretched ? p.at + ahead(p.yaw) * static_cast<float>(p.radius * 0.5) : p.at;
  // The blast point is already set here because the boom and the shake need it even without
  // eruptions.
  if (special) return p;
  if (p.shape == "donut") {
    // The blasts sit on the middle of the ring, a quarter turn apart. Inner 4 and radius 10 put
    // them 7 out, each with radius 3, half the band's width.
    const double mid = (p.inner + p.radius) * 0.5;
    const double r = std::min((p.radius - p.inner) * 0.5, ERUPTION_MAX);
    for (int i = 0; i < DONUT_BLASTS; ++i) {
      const double a = 2.0 * std::numbers::pi * i / DONUT_BLASTS;
      p.eruptions.push_back({p.at + ahead(a) * static_cast<float>(mid), r});
    }
  } else {
    // A circle of radius 6 is capped to 4.5; a cone or line of radius 10 erupts with radius 3.
    const double r = p.shape == "circle" ? p.radius : p.radius * 0.3;
    p.eruptions.push_back({p.blast, std::min(ERUPTION_MAX, r)});
  }
  return p;
}

// Full at the blast, half (0.275) at 14 and nothing from 28 on.
double shake_at(double d) {
  return SHAKE * std::clamp(1.0 - d / SHAKE_FAR, 0.0, 1.0);
}

// Falls off like shake_at() but stops falling at 22.4, where the factor reaches the floor of 0.2.
double phase_shake(double d) {
  return PHASE_SHAKE * std::clamp(1.0 - d / SHAKE_FAR, PHASE_SHAKE_FLOOR, 1.0);
}

std::string_view phase_color(int step) {
  return step == 3 ? PHASE_3_COLOR : PHASE_2_COLOR;
}

// Bosses lacking a row get the generic wording. The texts are parsed at run time, so a placeholder
// without a matching argument would throw here instead of failing the build.
std::string phase_text(std::string_view boss_id, int step) {
  const BossStrikes::Row* special = BossStrikes::special_row(boss_id);
  const BossStrikes::Row* third = BossStrikes::third_row(boss_id);
  const std::string_view third_name = third ? third->name : NO_THIRD;
  if (step >= 3)
    return fmt::format(fmt::runtime(FINAL_TEXT), special ? special->name : NO_SPECIAL, third_name);
  return fmt::format(fmt::runtime(PHASE_2_TEXT), third_name);
}

std::string special_of(const MonsterView* beast, std::string_view shape) {
  if (!beast || !beast->is_boss()) return {};
  return HdBridge::special_kind(beast->boss_id(), shape);
}

void show(Node3D& world, const Dict& data, MonsterView* beast, CameraRig* rig) {
  const std::string special = special_of(beast, data.get_text("shape", "circle"));
  const Plan p = plan(data, !special.empty());
  if (p.shape == "donut") {
    BossFx::donut(world, p.at, p.inner, p.radius, p.seconds);
  } else if (p.shape == "cone") {
    BossFx::cone(world, p.at, p.yaw, p.radius, p.angle, p.seconds);
  } else if (p.shape == "line") {
    BossFx::line(world, p.at, p.yaw, p.radius, p.width, p.seconds);
  } else {
    Ravesk::aoe(world, p.at, p.radius, p.seconds);
  }
  if (beast && beast->model) beast->model->channel(p.seconds);
  if (!special.empty()) {
    HdBridge::boss_strike(world, beast->boss_id(), p.at, static_cast<float>(p.yaw), p.blast,
                          p.seconds, special,
                          static_cast<float>(HdBridge::special_scale(special, p.radius)));
  }
  // Nothing lands once the world has left the scene (the delayed call needs it in the tree).
  world.later(
      std::max(p.seconds, BossFx::MIN_SPAN),
      [w = WeakRef<Node3D>(world), p, r = rig ? WeakRef<CameraRig>(*rig) : WeakRef<CameraRig>()] {
        // The plan is held by value and both nodes weakly, because either may be freed during the
        // warning.
        if (Node3D* alive = w.get()) land(*alive, p, r);
      });
}

void phase_sound(Node3D& world, std::string_view boss_id, const glm::vec3& at) {
  Sfx::alert(&world, CombatSounds::boss_sound(boss_id, "enrage"), at, 0.0);
}

void phase(Node3D& world, const Dict& data, MonsterView* beast, CameraRig* rig, Hud* hud) {
  // A payload without a phase counts as step 2.
  const int step = static_cast<int>(data.get_int("phase", 2));
  const glm::vec3 at = beast ? beast->global_position() : glm::vec3(0.0f);
  const std::string_view color = phase_color(step);
  const glm::vec4 tone = Effects::hex(color);
  Effects::pillar(world, at, tone, static_cast<float>(PHASE_PILLAR));
  Effects::burst(world, at + glm::vec3(0.0f, 0.3f, 0.0f), tone, static_cast<float>(PHASE_BURST));
  // Only steps below 3 sound the roar from here.
  if (step < 3) phase_sound(world, data.get_text("boss"), at + glm::vec3(0.0f, 2.0f, 0.0f));
  if (rig)
    rig->shake(static_cast<float>(phase_shake(Rules::flat_distance(rig->global_position(), at))));
  if (beast && beast->model) beast->model->channel(PHASE_CHANNEL);
  if (hud) hud->alert(phase_text(data.get_text("boss"), step), UI::hex_color(color));
}

}  // namespace zerav::BossTelegraph
