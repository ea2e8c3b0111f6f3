/*
 * Builds the beam, motes, rune, light and hum once in ready(), then moves beam and motes from one
 * clock. process() advances that clock while the node is shown, calls place() and throws an arc at
 * a fixed interval. place() reads `from` and `to` afresh each time, so the owner can move the ends
 * between frames. Changes of visibility go through shown_changed(), which drives the sounds.
 */
#include "art/channel_fx.hpp"

#include <cmath>
#include <numbers>

#include "art/effects.hpp"
#include "art/energy_shapes.hpp"
#include "art/kit.hpp"
#include "audio/sfx.hpp"
#include "engine/audio/players.hpp"

namespace zerav {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr glm::vec3 UP{0.0f, 1.0f, 0.0f};

}  // namespace

ChannelFx::ChannelFx() : Node3D("Canalizacion") {
  set_behaviour(true);
}

glm::vec3 ChannelFx::side_of(const glm::vec3& f, const glm::vec3& t) {
  const glm::vec3 c = glm::cross(t - f, UP);
  const float n = glm::length(c);
  // Ends that coincide or stand one above the other have no side: any level one serves.
  return n > 1e-5f ? c / n : glm::vec3(1.0f, 0.0f, 0.0f);
}

ChannelFx::Mote ChannelFx::mote_at(const glm::vec3& f, const glm::vec3& t, double clock, int i) {
  // The position depends on nothing but clock and index, so no mote keeps state. A trip takes
  // 1/0.75 = 1.33 s and the motes are spread evenly over it: at clock 1, mote 13 has raw 1.25 and
  // is a quarter of the way along.
  const double raw = 0.75 * clock + double(i) / MOTES;
  const auto u = static_cast<float>(raw - std::floor(raw));
  const float lift = std::sin(PI * u);
  // Scaling by lift makes the swirl vanish at both ends, so motes leave and arrive exactly on the
  // end points.
  const float swirl = 0.35f * lift * std::sin(4.0f * PI * u + float(i));
  return {f + (t - f) * u + UP * (1.1f * lift + 0.5f * swirl) + side_of(f, t) * swirl, 0.4f + lift};
}

void ChannelFx::ready() {
  if (beam_) return;
  const auto quad = render::mesh_of(render::quad_surface({0.14f, 0.14f}));
  const auto spark = Effects::spark(Kit::color("c9a8ff"));
  for (auto& m : motes_) {
    m = &make_child<render::MeshInstance3D>("Mota", quad, spark);
    m->cast_shadow = false;
  }
  if (EnergyShapes* energy = EnergyShapes::installed())
    energy->rune(*this, glm::vec3(0.0f), Kit::color(TONE), 1.4f, 0.8f).cast_shadow = false;
  render::StandardMaterial glow;
  glow.albedo_color = glm::vec4(glm::vec3(Kit::color(TONE)), 0.5f);
  glow.state.unshaded = true;
  // Additive light without depth writes brightens what lies behind and does not hide the motes.
  glow.state.blend = render::BlendMode::ADD;
  glow.state.depth_write = false;
  glow.state.cull = render::CullMode::DISABLED;
  beam_ = &make_child<render::MeshInstance3D>(
      "Haz", render::mesh_of(render::cylinder_surface(0.035f, 0.075f, 1.0f, 8, 1, false, false)),
      render::shared_material(glow));
  beam_->cast_shadow = false;
  auto& light = make_child<render::OmniLight3D>("Luz");
  light.color = glm::vec3(Kit::color(TONE));
  light.energy = 2.2f;
  light.range = 4.5f;
  light.set_position(to);
  hum_ = Sfx::loop(this, "crystal_loop", -4.0);
  if (hum_) hum_->play();
  // Recorded before connecting, so that shown_changed() has a true state to compare with.
  was_visible_ = is_visible();
  visibility_changed.connect(*this, [this] { shown_changed(); });
  place();
}

void ChannelFx::shown_changed() {
  // A signal that brings no real change must not restart the hum or repeat the rising sound.
  if (is_visible() == was_visible_) return;
  was_visible_ = is_visible();
  if (!was_visible_) {
    if (hum_) hum_->stop();
    return;
  }
  if (hum_) hum_->play();
  if (auto* world = parent() ? parent()->as_node3d() : nullptr) {
    Node3D* holder = world->parent() ? world->parent()->as_node3d() : nullptr;
    // The sound hangs on the grandparent when that is a 3D node, otherwise on the parent, and is
    // placed at the parent's position either way.
    Sfx::at(holder ? holder : world, "crystal_rise", world->global_position(), -6.0);
  }
}

void ChannelFx::process(double delta) {
  if (!is_visible() || !beam_) return;
  clock_ += delta;
  place();
  arc_left_ -= delta;
  if (arc_left_ > 0.0) return;
  // Reset rather than topped up, so a long frame yields one arc and not a burst.
  arc_left_ = ARC_EVERY;
  EnergyShapes* energy = EnergyShapes::installed();
  if (!energy) return;
  const auto share = static_cast<float>(rng_.range(0.35, 0.7));
  const glm::vec3 jitter(float(rng_.unit() - 0.5), float(rng_.unit()), float(rng_.unit() - 0.5));
  // Each arc starts at the hands and reaches 35 to 70% of the way to the vein, before the jitter.
  energy->arc(*this, to, to + (from - to) * share + jitter, Kit::color("d5bcff"), 0.035f, 0.16);
}

void ChannelFx::place() {
  const glm::vec3 span = from - to;
  const float length = glm::length(span);
  // Ends that coincide have no direction: the beam is not drawn, the motes gather there.
  beam_->set_visible(length > 1e-4f);
  if (length > 1e-4f) {
    const glm::vec3 axis = span / length;
    glm::vec3 x = side_of(from, to);
    // For a nearly vertical channel side_of() returns plain +x, which need not be square to the
    // axis; this removes the part along it.
    x = glm::normalize(x - axis * glm::dot(x, axis));
    const glm::vec3 z = glm::cross(x, axis);
    // The beam's width pulses between 0.65 and 1.35 times its size, nearly three times a second.
    const float r = 1.0f + 0.35f * std::sin(18.0f * static_cast<float>(clock_));
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(x * r, 0.0f);
    m[1] = glm::vec4(axis * length, 0.0f);
    m[2] = glm::vec4(z * r, 0.0f);
    m[3] = glm::vec4((from + to) * 0.5f, 1.0f);
    beam_->set_transform(m);
  }
  for (int i = 0; i < MOTES; ++i) {
    const Mote mt = mote_at(from, to, clock_, i);
    motes_[static_cast<size_t>(i)]->set_position(mt.at);
    motes_[static_cast<size_t>(i)]->set_scale(glm::vec3(mt.scale));
  }
}

}  // namespace zerav
