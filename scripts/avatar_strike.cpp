/*
 * Turns an announced strike into animation, sound and effects on one avatar, and keeps the mining
 * knock in rhythm. strike() fixes elapsed_ and layered_ before anything else needs them, because
 * impact_times() and release() both read them. release() then runs at the moment of the blow,
 * called by StrikeTiming for melee heroes with timing and otherwise at once or after a delay. It
 * either leaves the picture to the layered effects or passes on to the slash, wave, shot and arrow
 * rain helpers. process() is independent of strikes and only advances the mining clock.
 */
#include "scripts/avatar_strike.hpp"

#include "art/arrow.hpp"
#include "art/cast_fx.hpp"
#include "art/effects.hpp"
#include "art/fire_slash.hpp"
#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "art/skill_fx.hpp"
#include "art/strike_timing.hpp"
#include "audio/sfx.hpp"
#include "engine/core/random.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"
#include "scripts/vfx.hpp"
#include "shared/classes.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "vfx_hd/hd_bridge.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

const glm::vec3 UP(0.0f, 1.0f, 0.0f);

bool is_bow(std::string_view hero) {
  return Classes::stats(hero).weapon == "bow";
}

// Unit vector on the ground plane: yaw 0 points along +z and a quarter turn along +x.
glm::vec3 ahead(float yaw) {
  return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

}  // namespace

// The lookup name must stay equal to the node name given in the constructor, or each call would
// add another child with fresh counters and hooks.
AvatarStrike& AvatarStrike::of(AvatarView& view) {
  if (auto* found = dynamic_cast<AvatarStrike*>(view.find_child("Golpe"))) return *found;
  return view.add_child(std::make_unique<AvatarStrike>(view));
}

AvatarStrike::AvatarStrike(AvatarView& view) : Node("Golpe"), view_(view) {
  set_behaviour(true);
  hooks.sound = [this](std::string_view id, const glm::vec3& at, double db, std::string_view bus,
                       double jitter) { Sfx::at(world(), id, at, db, bus, jitter); };
  hooks.layered = [](std::string_view hero, std::string_view slot) {
    return HdBridge::live(hero, slot);
  };
}

// Effects go under the avatar's parent so that they do not follow its movement. Without a parent
// the view itself is returned, so the result is never null; strike() compares against the view to
// detect that case.
Node3D* AvatarStrike::world() const {
  Node3D* w = view_.parent_node3d();
  return w ? w : &view_;
}

void AvatarStrike::play(std::string_view id, const glm::vec3& at, double db, std::string_view bus,
                        double jitter) {
  if (hooks.sound) hooks.sound(id, at, db, bus, jitter);
}

// The local player turns by its own state, the others by the yaw the server reports.
float AvatarStrike::facing() const {
  return static_cast<float>(view_.is_local ? view_.state.yaw : view_.server_yaw);
}

bool AvatarStrike::ranged() const {
  return Classes::ranged(view_.hero);
}

// Ranged heroes are excluded even if they have timing, since their impact also depends on the
// projectile's flight.
bool AvatarStrike::own_impact() const {
  return StrikeTiming::has_timing(view_.hero) && !ranged();
}

double AvatarStrike::flight(const glm::vec3& from, const glm::vec3& to) {
  return CastFx::flight(from, to);
}

// Compares full 3D distance; on a tie the lower index stays.
size_t AvatarStrike::nearest_vein(const glm::vec3& at) {
  size_t best = 0;
  for (size_t i = 1; i < Rules::VEINS.size(); ++i) {
    if (glm::distance(at, Rules::VEINS[i]) < glm::distance(at, Rules::VEINS[best])) best = i;
  }
  return best;
}

// Times start out measured from the start of the strike and become "from now" by subtracting
// elapsed_, so strike() has to run first. The result holds at least one entry, which strike()
// relies on when it takes front().
std::vector<double> AvatarStrike::impact_times(std::string_view kind,
                                               std::optional<glm::vec3> at) const {
  const std::string action = AvatarView::action_for(view_.hero, kind);
  std::vector<double> times = StrikeTiming::hits(view_.hero, action);
  if (times.empty()) times.push_back(0.0);
  if (ranged() && at) {
    const glm::vec3 feet = view_.position();
    // A shot has a single impact: the moment of release plus the flight. The heights match
    // shoot(), which falls back to 1.35 above the feet and aims 0.9 above the target point.
    times = {times.front() + flight(feet + UP * 1.35f, *at + UP * 0.9f)};
  }
  // With a hit at 0.4, elapsed_ 0.1 leaves 0.3 and elapsed_ -0.2 gives 0.6; a hit already past
  // becomes 0.
  for (double& t : times) t = std::max(0.0, t - elapsed_);
  return times;
}

void AvatarStrike::strike(std::string_view kind, std::optional<glm::vec3> at,
                          const StrikeTier& tier) {
  Humanoid* body = view_.model;
  if (body) body->set_trail_life(tier.trail_duration);
  if (at) view_._face(*at);
  const std::string action = AvatarView::action_for(view_.hero, kind);
  // The local prediction may have started this animation already.
  double draw = view_.predicted_draw(action);
  // A negative value means no matching prediction is running, so the animation is started here
  // from zero.
  double elapsed = view_._predicted_elapsed(action);
  if (elapsed < 0.0) {
    draw = body ? body->draw_delay() : 0.0;
    if (body) body->play_action(action);
    elapsed = 0.0;
  }
  // Zero is now the end of the weapon draw. A fresh start with a 0.3 draw gives -0.3, which pushes
  // each impact 0.3 later; a prediction 0.5 in with the same draw gives 0.2.
  elapsed -= draw;
  // Has to follow the two prediction reads above.
  view_.clear_prediction();
  elapsed_ = elapsed;

  const glm::vec3 feet = view_.position();
  const std::string sound = kind == "whirl"  ? "whirl"
                            : kind == "bolt" ? "bolt"
                                             : "atk_" + view_.hero;
  play(sound, feet + UP * 1.2f, 0.0);

  // The ultimate tier replaces the kind only for this lookup; the animation, the sound and
  // release() still go by kind.
  const std::string slot = tier.ultimate ? "ultimate" : std::string(kind);
  layered_ = hooks.layered && hooks.layered(view_.hero, slot);
  if (layered_) {
    ++counter_;
    // Reads elapsed_, so it cannot move above the assignment.
    const std::vector<double> impacts = impact_times(kind, at);
    if (Node3D* w = world(); w && w != &view_) {
      HdBridge::hero_strike(*w, view_.hero, slot, feet, facing(), at, impacts.front(), counter_,
                            HdBridge::HERO_RADIUS, 1.0f, view_.is_local);
    }
  }

  const bool ultimate = tier.ultimate;
  // The callbacks below may run after the caller's string is gone, so they capture an owned copy
  // instead of the view.
  const std::string k(kind);
  if (own_impact()) {
    StrikeTiming::Hooks blows;
    blows.extra_hit_sound = [this](const glm::vec3& p) {
      play("impact_sub", p, StrikeTiming::EXTRA_HIT_DB, "Combat_Heavy", 0.04);
    };
    blows.flare = [this](const glm::vec3& p, const glm::vec3& c, float size) {
      FireSlash::flare(*world(), p, c, size);
    };
    blows.shake = hooks.shake;
    StrikeTiming::play(
        view_, body, view_.hero, action, at, SkillFx::main_color(view_.hero), view_.is_local,
        [this, k, at, ultimate] { release(k, at, ultimate); }, elapsed, blows);
    return;
  }
  // This is the moment of release, so a projectile's flight is not included. A first hit at 0.45
  // with elapsed 0.2 waits 0.25; with elapsed 0.5 it goes off at once.
  const double delay = std::max(0.0, StrikeTiming::first_hit(view_.hero, action) - elapsed);
  if (delay <= 0.0) {
    release(k, at, ultimate);
  } else {
    later(delay, [this, k, at, ultimate] { release(k, at, ultimate); });
  }
}

void AvatarStrike::release(std::string_view kind, std::optional<glm::vec3> at, bool ultimate) {
  const glm::vec3 feet = view_.position();
  if (layered_) {
    // fire_slash() is skipped on this path, so its sound is played here with the same height and
    // level.
    if (!ranged() && kind != "whirl" && kind != "bolt") play("slash_fire", feet + UP * 1.2f, -10.0);
    return;
  }
  // Runs ahead of the branches because it applies to melee and non-bow ranged heroes alike and
  // does its own filtering.
  skill_vfx(kind, at);
  if (is_bow(view_.hero) && kind == "whirl") return arrow_rain();
  if (ranged()) {
    // A ranged hero without a bow sends no projectile for a whirl; skill_vfx() is all that
    // release() adds.
    if (kind != "whirl") shoot(kind, at);
    return;
  }
  if (kind == "whirl" || kind == "bolt") return;
  fire_slash(kind, at, ultimate);
  if (kind == "skill") wave();
}

void AvatarStrike::skill_vfx(std::string_view kind, std::optional<glm::vec3> at) {
  if (is_bow(view_.hero) || kind == "attack") return;
  // A hero with its own effect for the kind gets it from the skill-effect director instead.
  if (!SkillFx::slot_effect(view_.hero, kind).empty()) return;
  Vfx* vfx = Vfx::find(view_);
  if (!vfx) return;
  // The whirl is centred on the avatar and needs no target; the other two show nothing without
  // one.
  if (kind == "whirl") {
    vfx->play("VFX_Torbellino_Zerav", view_.position() + UP * 0.9f);
  } else if (kind == "bolt" && at) {
    vfx->play("VFX_Rayo_Zerav", *at + UP * 0.1f);
  } else if (kind == "skill" && at) {
    vfx->play("VFX_Palma_Zerav", *at + UP * 1.0f);
  }
}

void AvatarStrike::fire_slash(std::string_view kind, std::optional<glm::vec3> at, bool ultimate) {
  const std::string shape = ultimate ? "ultimate" : std::string(kind);
  // Advanced before use so that sweep_for() and slash() get the same number and agree on the
  // sweep.
  ++counter_;
  const glm::vec3 color = SkillFx::main_color(view_.hero);
  const glm::vec3 feet = view_.position();
  const glm::vec3 chest = feet + UP * 1.05f;
  const float yaw = facing();
  Node3D& w = *world();
  if (FireSlash::sweep_for(shape, counter_).thrust) {
    const glm::vec3 from = chest + ahead(yaw) * 0.5f;
    // Without a target the thrust ends THRUST_MIN ahead of the chest.
    const glm::vec3 to = at ? *at + UP * 1.05f : chest + ahead(yaw) * FireSlash::THRUST_MIN;
    FireSlash::thrust(w, from, to, color);
  } else {
    FireSlash::slash(w, chest, yaw, color, shape, counter_);
  }
  if (shape != "attack") FireSlash::scar(w, feet, yaw, color, shape);
  play("slash_fire", feet + UP * 1.2f, -10.0);
  if (shape == "ultimate") {
    // finale() returns the delay until its crack. The sound reads the position when it fires, so
    // it comes from wherever the avatar is by then.
    const double crack = FireSlash::finale(w, feet, yaw, color);
    later(crack,
          [this] { play("impact_sub", view_.position() + UP * 0.5f, 0.0, "Combat_Heavy", 0.04); });
  }
  if (at) FireSlash::flare(w, *at + UP * 1.0f, color, shape == "attack" ? 1.0f : 1.4f);
}

void AvatarStrike::wave() {
  const glm::vec4 tint(SkillFx::main_color(view_.hero), 1.0f);
  // Each wave needs its own material because the tween fades its alpha; a shared one would fade
  // other waves too. The mesh does not change, so it is built once and shared.
  auto mat = std::make_shared<render::StandardMaterial>();
  mat->albedo_color = tint;
  mat->state.unshaded = true;
  mat->state.blend = render::BlendMode::ALPHA;
  mat->state.cull = render::CullMode::DISABLED;
  mat->state.depth_write = false;
  static const auto ring = render::mesh_of(render::torus_surface(0.34f, 0.42f, 40, 6));
  // The pivot carries the heading, which lets the tween move the ring along plain local z while it
  // stays attached to the avatar.
  auto& pivot = view_.make_child<Node3D>("Onda frontal");
  pivot.set_rotation({0.0f, facing(), 0.0f});
  pivot.set_top_level(false);
  auto& wave = pivot.make_child<render::MeshInstance3D>("Aro", ring, mat);
  wave.cast_shadow = false;
  wave.set_rotation({glm::half_pi<float>(), 0.0f, 0.0f});  // upright across the facing
  // The ring starts 0.6 ahead, so the travel is 4.4 and it stops exactly at WAVE_RANGE, 5.0.
  const float travel = WAVE_RANGE - 0.6f;
  render::MeshInstance3D* w = &wave;
  Node3D* p = &pivot;
  w->set_position({0.0f, 1.1f, 0.6f});
  auto& t = pivot.create_tween();
  t.set_parallel(true);
  t.property(
       [w](float z) {
         w->set_position({0.0f, 1.1f, z});
       },
       0.6f, 0.6f + travel, 0.28)
      .ease(Ease::QUART_OUT);
  t.property([w](float s) { w->set_scale(glm::vec3(s)); }, 1.0f, 3.2f, 0.28).ease(Ease::QUART_OUT);
  t.property([mat](float a) { mat->albedo_color.a = a; }, 1.0f, 0.0f, 0.28).ease(Ease::QUART_OUT);
  // Back to sequential, so the callback waits for the three parallel tracks and then frees the
  // pivot together with the ring.
  t.set_parallel(false);
  t.callback([p] { p->queue_free(); });
}

void AvatarStrike::shoot(std::string_view kind, std::optional<glm::vec3> at) {
  const glm::vec3 forward = ahead(facing());
  Humanoid* body = view_.model;
  Node3D* hand = nullptr;
  if (body) {
    if (is_bow(view_.hero)) {
      hand = body->socket("BowSocket_L");
    } else {
      // Tries the cast point, then the orb, then the talisman; if none exists the shot starts 1.35
      // above the feet.
      hand = body->cast_point();
      if (!hand) hand = body->socket("OrbSocket");
      if (!hand) hand = body->socket("TalismanSocket");
    }
  }
  const glm::vec3 start = hand ? hand->global_position() : view_.position() + UP * 1.35f;
  const glm::vec3 from = start + forward * 0.3f;
  // With no target the shot flies 10 units straight ahead, level with its start.
  const glm::vec3 goal = at ? *at + UP * 0.9f : from + forward * 10.0f;
  const glm::vec3 color = SkillFx::main_color(view_.hero);
  if (!is_bow(view_.hero)) return CastFx::play(*world(), from, goal, color, kind, view_.hero);
  const bool heavy = kind != "attack";
  Arrow::shoot(*world(), from, goal, color, heavy);
  if (heavy && at) Effects::burst(*world(), *at + UP * 0.2f, glm::vec4(color, 1.0f), 2.4f);
}

void AvatarStrike::arrow_rain() {
  const glm::vec3 feet = view_.position();
  // A new seed per rain varies the scatter between rains, while each view repeats the same series
  // from seed 1.
  Pcg32 rng(rain_seed_++);
  for (int i = 0; i < RAIN_ARROWS; ++i) {
    // The square root spreads arrows evenly over the area instead of crowding the centre: the
    // first lands about 0.96 out and the last at 3.6. The turn of 2.4 radians is close to the
    // golden angle, so the arrows do not line up in spokes.
    const float len = RAIN_REACH * std::sqrt(static_cast<float>(i + 1) / RAIN_ARROWS);
    const float turn = static_cast<float>(i) * 2.4f;
    const glm::vec3 spot = feet + glm::vec3(std::cos(turn), 0.0f, std::sin(turn)) * len;
    const float up = 7.0f + 2.0f * static_cast<float>(rng.unit());
    const float side = -0.6f + 1.2f * static_cast<float>(rng.unit());
    Arrow::shoot(*world(), spot + glm::vec3(side, up, -0.6f), spot,
                 SkillFx::main_color(view_.hero));
  }
  const glm::vec4 tint(SkillFx::main_color(view_.hero), 1.0f);
  Effects::burst(*world(), feet + UP * 0.15f, tint, RAIN_REACH * 2.0f);
}

void AvatarStrike::mined() {
  const glm::vec3 vein = Rules::VEINS[nearest_vein(view_.position())];
  // The height comes from the terrain under the vein, not from the vein's own y.
  const glm::vec3 at(vein.x, static_cast<float>(Terrain::height(vein.x, vein.z)) + 1.8f, vein.z);
  play("crystal_break", at, 0.0);
  Effects::sparks(*world(), at, Effects::hex("d5bcff"), 40);
  Effects::burst(*world(), at, Effects::hex("b58bff"), 4.0f);
}

void AvatarStrike::process(double delta) {
  if (view_.body_state() != "mine" || !view_.is_visible_in_tree()) {
    // Starting at half a beat makes the first knock come 0.45 seconds after mining begins or the
    // avatar reappears, then one per 0.9.
    mine_clock_ = MINE_BEAT / 2;
    return;
  }
  mine_clock_ += delta;
  if (mine_clock_ < MINE_BEAT) return;
  // Cleared rather than reduced by a beat, so one long frame gives a single knock and no burst of
  // catch-up knocks.
  mine_clock_ = 0.0;
  const glm::vec3 vein = Rules::VEINS[nearest_vein(view_.position())];
  const glm::vec3 at(vein.x, static_cast<float>(Terrain::height(vein.x, vein.z)) + 1.0f, vein.z);
  play("mine_hit", at, view_.is_local ? -8.0 : -13.0);
}

}  // namespace zerav
