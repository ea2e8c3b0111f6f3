/*
 * Runs one playing effect: an emitter child plus the timers for beam power, screen cue, flight and
 * looping, which process advances together. start creates the emitter; until then the setters only
 * store values, and start picks up speed and pause from them. A negative screen_at or
 * flight_elapsed means that timer is off. A handle ends in one of two ways: release stops the
 * emitter and leaves the freeing to its finished signal, while stop halts it and queues the handle
 * for deletion itself.
 */
#include "scripts/vfx_handle.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav {

CombatVfxHandle::CombatVfxHandle() : Node3D("VfxHandle") {
  set_behaviour(true);
}

void CombatVfxHandle::start(std::shared_ptr<const render::EffectFile> resource, bool loop,
                            double period) {
  loop_enabled = loop;
  duration = period;
  auto& e = make_child<render::EffectEmitter3D>("Emisor");
  // The handle decides when the emitter plays and when it is freed, so both automatic behaviours
  // are turned off.
  e.autoplay = false;
  e.auto_free = false;
  e.set_effect(std::move(resource));
  e.set_speed(speed_);
  e.Node::set_paused(paused_);
  // Connected before play, so that even an effect that ends at once is noticed.
  e.finished.connect(*this, [this] { on_finished(); });
  emitter_ = &e;
  e.play();
}

void CombatVfxHandle::on_finished() {
  // A looping handle restarts its emitter by period; only a one-shot one ends here.
  if (!loop_enabled && is_inside_tree()) queue_free();
}

void CombatVfxHandle::fly(const glm::vec3& from, const glm::vec3& to, double seconds, float arc) {
  flight_from = from;
  flight_to = to;
  flight_arc = arc;
  // The floor keeps the division by flight_time in process valid.
  flight_time = std::max(seconds, 0.01);
  flight_elapsed = 0.0;
  set_global_position(from);
}

void CombatVfxHandle::start_beam(float ignite, float fade) {
  beam_mode = true;
  ignite_time = std::max(ignite, 0.0f);
  fade_time = std::max(fade, 0.0f);
  // Without an ignite time the beam starts at full power; otherwise process raises it from 0.
  beam_power = ignite_time > 0.0f ? 0.0f : 1.0f;
  inputs[1] = beam_power;
}

void CombatVfxHandle::aim(const glm::vec3& from, const glm::vec3& to) {
  set_global_position(from);
  const glm::vec3 axis = to - from;
  const float length = glm::length(axis);
  // Points this close give no direction, so only the position changes and the old orientation and
  // length stay.
  if (length < 0.0001f) return;
  const glm::vec3 y = axis / length;
  const glm::vec3 up(0, 1, 0);
  // Within about 11 degrees of vertical, up is nearly parallel to the beam and the cross product
  // would lose its direction, so the X axis stands in.
  const glm::vec3 side = std::abs(glm::dot(y, up)) >= 0.98f ? glm::vec3(1, 0, 0) : up;
  const glm::vec3 x = glm::normalize(glm::cross(side, y));
  const glm::vec3 z = glm::cross(x, y);
  const glm::vec3 s = scale();
  glm::mat4 m = global_transform();
  m[0] = glm::vec4(x * s.x, 0.0f);
  m[1] = glm::vec4(y * s.y, 0.0f);
  m[2] = glm::vec4(z * s.z, 0.0f);
  m[3] = glm::vec4(from, 1.0f);
  set_global_transform(m);
  // The Y column already carries the scale, so the length is given in local units: 10 metres at a
  // Y scale of 2 become 5.
  inputs[0] = length / std::max(s.y, 0.0001f);
}

void CombatVfxHandle::cue(const Dict& value, double at) {
  screen = value;
  // A negative value would mean no cue, so a negative peak becomes 0 and the cue fires on the
  // first frame processed.
  screen_at = std::max(at, 0.0);
}

// Only stores the value, which reaches the emitter at the next push_inputs; set_dynamic_input
// sends it straight away.
void CombatVfxHandle::set_input(int index, float value) {
  if (index >= 0 && index < 4) inputs[static_cast<size_t>(index)] = value;
}

void CombatVfxHandle::push_inputs() {
  if (auto* e = emitter_.get()) {
    for (int i = 0; i < 4; ++i) e->set_dynamic_input(i, inputs[static_cast<size_t>(i)]);
  }
}

void CombatVfxHandle::set_dynamic_input(int index, float value) {
  if (index < 0 || index >= 4) return;
  inputs[static_cast<size_t>(index)] = value;
  if (auto* e = emitter_.get()) e->set_dynamic_input(index, value);
}

void CombatVfxHandle::send_trigger(int index) {
  if (auto* e = emitter_.get()) e->send_trigger(index);
}

void CombatVfxHandle::release() {
  // Must be cleared, or on_finished would not free the handle and process would start the emitter
  // again.
  loop_enabled = false;
  released = true;
  if (auto* e = emitter_.get()) e->stop();
}

void CombatVfxHandle::stop() {
  loop_enabled = false;
  if (auto* e = emitter_.get()) e->halt();
  if (is_inside_tree()) queue_free();
}

void CombatVfxHandle::set_speed(float value) {
  speed_ = value;
  if (auto* e = emitter_.get()) e->set_speed(value);
}

void CombatVfxHandle::set_paused(bool value) {
  paused_ = value;
  // The handle's own frame work stops with the node, and the emitter below it with it.
  Node::set_paused(value);
  if (auto* e = emitter_.get()) e->Node::set_paused(value);
}

void CombatVfxHandle::process(double delta) {
  if (paused_) return;
  // Every timer below uses this scaled step, so at speed 2 a flight of 1 second lasts half a
  // second.
  const double step = delta * speed_;
  if (beam_mode) {
    const float s = static_cast<float>(step);
    if (released) {
      // The fade starts from the current power, so a beam released at 0.5 with a fade time of 0.4
      // is out after 0.2 seconds.
      beam_power =
          fade_time <= 0.0f ? 0.0f : std::max(beam_power - s / std::max(fade_time, 0.001f), 0.0f);
    } else {
      beam_power = ignite_time <= 0.0f
                       ? 1.0f
                       : std::min(beam_power + s / std::max(ignite_time, 0.001f), 1.0f);
    }
    inputs[1] = beam_power;
  }
  push_inputs();
  elapsed += step;
  if (screen_at >= 0.0 && elapsed >= screen_at) {
    // Switched off before the signal, so the cue goes out once even though looping winds elapsed
    // back.
    screen_at = -1.0;
    screen_cue.emit(screen, global_position());
  }
  if (flight_elapsed >= 0.0) {
    flight_elapsed += step;
    const double p = std::min(flight_elapsed / flight_time, 1.0);
    const float pf = static_cast<float>(p);
    // The factor 4p(1-p) is 0 at both ends and 1 halfway, which makes flight_arc the peak height:
    // an arc of 3 lifts the effect 2.25 at a quarter of the way.
    set_global_position(flight_from + (flight_to - flight_from) * pf +
                        glm::vec3(0, 1, 0) * (flight_arc * 4.0f * pf * (1.0f - pf)));
    if (p >= 1.0) {
      flight_elapsed = -1.0;
      arrived.emit(flight_to);
      // Also clears loop_enabled, so the loop check below cannot restart an effect that has
      // landed.
      release();
    }
  }
  if (loop_enabled && duration > 0.0 && elapsed >= duration) {
    // The overshoot is kept so the period does not drift: with a duration of 1.0, an elapsed time
    // of 1.03 carries on from 0.03.
    elapsed = std::fmod(elapsed, duration);
    if (auto* e = emitter_.get()) {
      e->halt();
      e->play();
    }
  }
}

}  // namespace zerav
