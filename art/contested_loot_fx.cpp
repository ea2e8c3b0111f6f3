/*
 * Builds a chest with its light, ring and label once, drives them from a local countdown, and
 * plays one of two endings. The fields for kind and seconds are read in ready, so they must be set
 * before it runs. From then on process recolours the three kept materials each frame, until claim
 * or fizzle sets claimed_. That flag lets only the first ending run and stops process, which
 * leaves the materials, the light and the scale to the closing tweens.
 */
#include "art/contested_loot_fx.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/effects.hpp"
#include "art/kit.hpp"
#include "audio/sfx.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/events_db.hpp"

namespace zerav {
namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

glm::vec4 lighten(glm::vec4 c, float f) {
  return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a};
}

// Makes a new material per call, because process and the claim tweens rewrite its colour; a shared
// one would change other chests as well. The strength goes into alpha.
std::shared_ptr<render::StandardMaterial> additive(glm::vec4 color, float strength) {
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = glm::vec4(glm::vec3(color), strength);
  m->state.unshaded = true;
  m->state.blend = render::BlendMode::ADD;
  m->state.cull = render::CullMode::DISABLED;
  m->state.depth_write = false;
  return m;
}

// A flat disc facing up: the centre and a ring of `sides` points.
std::shared_ptr<render::Mesh> disc(float radius, int sides) {
  render::Surface s;
  s.positions.emplace_back(0.0f);
  s.normals.emplace_back(0.0f, 1.0f, 0.0f);
  for (int i = 0; i < sides; ++i) {
    const double a = TAU * i / sides;
    s.positions.emplace_back(float(std::cos(a)) * radius, 0.0f, float(std::sin(a)) * radius);
    s.normals.emplace_back(0.0f, 1.0f, 0.0f);
  }
  // The order centre, next, current winds counter-clockwise seen from above, matching the upward
  // normals. The modulo closes the ring: with 48 sides the last triangle joins point 48 to point
  // 1.
  for (uint32_t i = 0; i < uint32_t(sides); ++i)
    s.indices.insert(s.indices.end(), {0u, 1u + (i + 1) % uint32_t(sides), 1u + i});
  return render::mesh_of(std::move(s));
}

// A one-shot fountain that frees itself when its last particle ends. Gravity of 6 sets the height:
// a card launched straight up at 7 climbs 49 / 12, about 4.1, before it falls.
void burst_cards(Node3D& parent, const glm::vec4& color, int amount, float v_min, float v_max) {
  auto& p = parent.make_child<render::CPUParticles3D>("Fuente");
  p.set_position({0.0f, 1.0f, 0.0f});
  p.set_amount(amount);
  p.lifetime = 2.6f;
  p.one_shot = true;
  p.explosiveness = 0.75f;
  p.direction = {0.0f, 1.0f, 0.0f};
  p.spread = 35.0f;
  p.initial_velocity_min = v_min;
  p.initial_velocity_max = v_max;
  p.gravity = {0.0f, -6.0f, 0.0f};
  p.multimesh->mesh = render::mesh_of(render::quad_surface({0.17f, 0.17f}));
  p.material_override = Effects::spark(color);
  p.finished.connect(p, [&p] { p.queue_free(); });
  p.restart();
}

}  // namespace

ContestedLoot::ContestedLoot() : Node3D("CofreDisputado"), calm_(Kit::color(CALM)) {
  set_behaviour(true);
}

// Returns a flat 1.2 above URGENT, then steps to 2.5 at 10 s and rises evenly to 6.0 at zero: 5 s
// left gives 4.25. The clamp holds 6.0 while the time is negative.
double ContestedLoot::pulse_rate(double left) {
  if (left > URGENT) return 1.2;
  return 6.0 + (2.5 - 6.0) * std::clamp(left / URGENT, 0.0, 1.0);
}

// Steps from the calm colour to a 40% mix of HOT at 10 s, then goes on to 70% at 5 s and 100% at
// zero. The clamp keeps the mix from overshooting once the countdown is negative.
glm::vec4 ContestedLoot::color_at(double left) const {
  if (left > URGENT) return calm_;
  const auto f = static_cast<float>(std::clamp(1.0 - 0.6 * left / URGENT, 0.0, 1.0));
  return glm::mix(calm_, Kit::color(HOT), f);
}

// Hands Sfx the parent as the world and the chest's place as the position; without a Node3D parent
// nothing plays.
void ContestedLoot::sound(std::string_view id, double db, std::string_view bus) {
  auto* world = parent() ? parent()->as_node3d() : nullptr;
  if (world) Sfx::at(world, id, global_position(), db, bus, 0.01);
}

void ContestedLoot::ready() {
  if (built_) return;
  built_ = true;
  left_ = seconds;
  // Takes the part before the first colon, or the whole kind when it has none, since substr
  // accepts npos as a length.
  const std::string colour = kind.substr(0, kind.find(':'));
  // An empty or unknown kind keeps the generic title and the CALM colour set by the constructor.
  const bool known = !kind.empty() && !BossChests::color_def(colour).empty();
  if (known) {
    calm_ = Kit::color(BossChests::tint(colour));
    title_ = fmt::format("{} en disputa", BossChests::title_of_kind(kind));
  }
  const glm::vec4 tint = Kit::color(BossChests::tint(colour));
  // Darkens the tint to 35% and writes it as six hex digits: a full channel gives 0.35 * 255 = 89,
  // or "59". Channels must lie in 0..1 for each to fit two digits.
  const auto wood =
      kind.empty()
          ? Kit::material("4a2a18")
          : Kit::material(fmt::format("{:02x}{:02x}{:02x}", int(std::lround(tint.r * 0.35f * 255)),
                                      int(std::lround(tint.g * 0.35f * 255)),
                                      int(std::lround(tint.b * 0.35f * 255))));
  const auto gold = Kit::material(kind.empty() ? std::string(CALM) : BossChests::tint(colour), 1.6);
  Kit::part(*this, Kit::box({1.5f, 0.8f, 1.0f}), wood, {0.0f, 0.45f, 0.0f});
  // The node sits on the chest's rear top edge and the lid mesh is shifted forward by the same
  // 0.55, so turning the node swings the lid as on a hinge.
  lid_ = &make_child<Node3D>("Tapa");
  lid_->set_position({0.0f, 0.85f, -0.55f});
  Kit::part(*lid_, Kit::box({1.6f, 0.28f, 1.1f}), gold, {0.0f, 0.13f, 0.55f});

  beam_ = additive(calm_, 0.14f);
  auto& beam = make_child<render::MeshInstance3D>(
      "Haz", render::mesh_of(render::cylinder_surface(0.35f, 0.9f, 14.0f, 48, 1, false, false)),
      beam_);
  beam.set_position({0.0f, 7.0f, 0.0f});
  beam.cast_shadow = false;
  ring_ = additive(calm_, 0.55f);
  // Ring and zone share this radius from the event rules, so the area drawn follows the rule when
  // it changes.
  const auto r = static_cast<float>(EventsDb::CHEST_RADIUS);
  ring_view_ = &make_child<render::MeshInstance3D>(
      "Anillo", render::mesh_of(render::torus_surface(r - 0.18f, r, 64, 4)), ring_);
  ring_view_->set_position({0.0f, 0.15f, 0.0f});
  ring_view_->cast_shadow = false;
  zone_ = additive(calm_, 0.07f);
  auto& zone = make_child<render::MeshInstance3D>("Zona", disc(r, 48), zone_);
  zone.set_position({0.0f, 0.1f, 0.0f});
  zone.cast_shadow = false;

  light_ = &make_child<render::OmniLight3D>("Luz");
  light_->color = glm::vec3(calm_);
  light_->range = 9.0f;
  light_->set_position({0.0f, 2.0f, 0.0f});

  motes_ = &make_child<render::CPUParticles3D>("Motas");
  motes_->set_amount(60);
  motes_->lifetime = 2.2f;
  motes_->shape = render::CPUParticles3D::Shape::RING;
  motes_->ring_axis = {0.0f, 1.0f, 0.0f};
  motes_->ring_radius = 2.0f;
  motes_->ring_inner_radius = 0.9f;
  motes_->ring_height = 0.2f;
  motes_->direction = {0.0f, 1.0f, 0.0f};
  motes_->spread = 8.0f;
  motes_->initial_velocity_min = 0.6f;
  motes_->initial_velocity_max = 1.6f;
  motes_->gravity = {0.0f, 0.6f, 0.0f};
  motes_->multimesh->mesh = render::mesh_of(render::quad_surface({0.14f, 0.14f}));
  motes_->material_override = Effects::spark(calm_);

  label_ = &make_child<ui::Label3D>("Cuenta");
  label_->set_position({0.0f, 3.3f, 0.0f});
  label_->font_size = 44.0f;
  label_->outline_size = 12.0f;
  label_->pixel_size = 0.006f;
  label_->no_depth_test = true;
  label_->render_priority = 5;
  label_->cast_shadow = false;
  sound("loot_start", -2.0);
  tick_left_ = 1.0;
}

void ContestedLoot::process(double delta) {
  if (claimed_) return;
  clock_ += delta;
  left_ -= delta;
  // The countdown runs on below zero for CLAIM_WAIT, giving a late claim time to arrive: a 30 s
  // chest fizzles at 31.2 s.
  if (left_ <= -CLAIM_WAIT) {
    fizzle();
    return;
  }
  const bool urgent = left_ <= URGENT;
  const auto pulse = static_cast<float>(0.5 + 0.5 * std::sin(clock_ * TAU * pulse_rate(left_)));
  const glm::vec4 c = color_at(left_);
  beam_->albedo_color = glm::vec4(glm::vec3(c), 0.07f + 0.13f * pulse);
  ring_->albedo_color = glm::vec4(glm::vec3(c), 0.35f + 0.45f * pulse);
  zone_->albedo_color = glm::vec4(glm::vec3(c), 0.04f + 0.07f * pulse);
  light_->color = glm::vec3(c);
  light_->energy = 1.5f + (urgent ? 2.5f : 1.0f) * pulse;
  ring_view_->set_scale(glm::vec3(1.0f + (urgent ? 0.04f : 0.012f) * pulse));
  label_->modulate = lighten(c, 0.3f);
  // Rounds up, so 0.3 s left still reads 1, and the max keeps the label at 0 during the wait after
  // the end.
  label_->set_text(
      fmt::format("{}  {} s", title_, std::max<int64_t>(0, int64_t(std::ceil(left_)))));
  tick_left_ -= delta;
  if (tick_left_ <= 0.0 && left_ > 0.0) {
    // Ticks come every second, and every half second from 5 s down. The timer is reset rather than
    // topped up, so one long frame gives a single tick, not a burst of them.
    tick_left_ = left_ <= 5.0 ? 0.5 : 1.0;
    if (urgent) {
      sound("loot_urgent", -10.0);
    } else {
      sound("loot_tick", -15.0);
    }
  }
}

void ContestedLoot::claim() {
  if (claimed_ || !built_) return;
  claimed_ = true;
  std::string plain = title_;
  if (const auto at = plain.find(" en disputa"); at != std::string::npos) plain.erase(at);
  label_->set_text(fmt::format("{} reclamado", plain));
  label_->modulate = lighten(calm_, 0.5f);
  sound("loot_claim", 2.0, "Combat_Heavy");
  motes_->set_emitting(false);
  burst_cards(*this, Kit::color("ffd76a"), 140, 3.5f, 7.0f);
  burst_cards(*this, Kit::color("b98cff"), 60, 4.5f, 9.0f);
  auto* world = parent() ? parent()->as_node3d() : nullptr;
  const glm::vec3 at = global_position();
  if (world) {
    Effects::pillar(*world, world->to_local(at), calm_, 1.4f);
    // The later rings fire from tween callbacks, so they hold a weak reference and do nothing if
    // the chest or its parent is gone by then. Position and colour are copied now.
    const WeakRef<ContestedLoot> self(this);
    const glm::vec4 calm = calm_;
    // Three rings at 0, 0.25 and 0.5 s, each 0.2 higher and 3 larger than the last: sizes 9, 12
    // and 15.
    for (int n = 0; n < 3; ++n) {
      auto ring_burst = [self, n, calm, at] {
        ContestedLoot* me = self.get();
        auto* w = me && me->parent() ? me->parent()->as_node3d() : nullptr;
        if (w)
          Effects::burst(*w, w->to_local(at + glm::vec3(0.0f, 0.3f + 0.2f * float(n), 0.0f)), calm,
                         9.0f + 3.0f * float(n));
      };
      if (n == 0) {
        ring_burst();
      } else {
        create_tween().interval(0.25 * n).callback(ring_burst);
      }
    }
  }
  // The tweens below, including the one that frees the chest, are made only inside the tree.
  if (!is_inside_tree()) return;
  create_tween()
      .property(
          [this](float v) {
            lid_->set_rotation({v, 0.0f, 0.0f});
          },
          0.0f, -1.9f, 0.45)
      .ease(Ease::QUART_OUT);
  const glm::vec3 calm3(calm_);
  // The beam flashes for 0.15 s, then beam and light fade over CLAIM_TAIL - 1 = 3 s while ring and
  // zone fade in 1 s from the strengths they were built with. A further second passes before the
  // chest is freed.
  create_tween()
      .property([this](glm::vec4 v) { beam_->albedo_color = v; }, beam_->albedo_color,
                glm::vec4(calm3, 0.55f), 0.15)
      .chain()
      .property([this](float v) { beam_->albedo_color.a = v; }, 0.55f, 0.0f, CLAIM_TAIL - 1.0)
      .parallel()
      .property([this](float v) { light_->energy = v; }, 7.0f, 0.0f, CLAIM_TAIL - 1.0)
      .parallel()
      .property(
          [this](float v) {
            ring_->albedo_color.a = v * 0.55f;
            zone_->albedo_color.a = v * 0.07f;
          },
          1.0f, 0.0f, 1.0)
      .chain()
      .interval(1.0)
      .callback([this] { queue_free(); });
}

// Reached from process after the wait, or called from outside. It does nothing after a claim;
// otherwise it flattens the chest to 5% of its height in half a second and then frees it.
void ContestedLoot::fizzle() {
  if (claimed_ || !built_) return;
  claimed_ = true;
  motes_->set_emitting(false);
  if (!is_inside_tree()) return;
  create_tween()
      .property([this](glm::vec3 s) { set_scale(s); }, scale(), glm::vec3(0.7f, 0.05f, 0.7f), 0.5)
      .ease(Ease::QUART_OUT)
      .on_finished([this] { queue_free(); });
}

}  // namespace zerav
