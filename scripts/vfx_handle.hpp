// One playing authored effect (scripts/VfxHandle): a 3D node that owns an effect emitter and adds
// looping by period, a flight along an arc, beam ignite and fade, four dynamic inputs pushed
// every frame and a timed screen cue.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/effect_emitter.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <memory>

namespace zerav {

class CombatVfxHandle : public Node3D {
 public:
  static constexpr float IGNITE_TIME = 0.08f;
  static constexpr float FADE_TIME = 0.12f;

  CombatVfxHandle();

  // Screen cue: `screen` fires at `screen_at` seconds of scaled time; -1 means none pending.
  Dict screen;
  double screen_at = -1.0;
  // Input 0 carries a beam's length in effect units, input 1 its power 0..1.
  std::array<float, 4> inputs{};
  bool beam_mode = false;
  float beam_power = 1.0f;
  float ignite_time = IGNITE_TIME;
  float fade_time = FADE_TIME;
  bool loop_enabled = false;
  double duration = 1.0;
  double elapsed = 0.0;  // scaled time
  bool released = false;
  glm::vec3 flight_from{0.0f}, flight_to{0.0f};
  double flight_time = 0.0;
  float flight_arc = 0.0f;
  double flight_elapsed = -1.0;  // -1: not flying

  Signal<const glm::vec3&> arrived;
  Signal<const Dict&, const glm::vec3&> screen_cue;

  void start(std::shared_ptr<const render::EffectFile> resource, bool loop, double period);
  void fly(const glm::vec3& from, const glm::vec3& to, double seconds, float arc = 0.0f);
  void start_beam(float ignite, float fade);
  void aim(const glm::vec3& from, const glm::vec3& to);
  void cue(const Dict& value, double at);
  // Stored now, reaches the emitter on the next frame.
  void set_input(int index, float value);
  void push_inputs();
  void set_dynamic_input(int index, float value);
  void send_trigger(int index);
  // Ends emission and lets the effect finish; the finished notice then frees the handle.
  void release();
  // Ends the effect at once; the handle goes at the end of the frame.
  void stop();

  void set_speed(float value);
  float speed() const { return speed_; }
  void set_paused(bool value);
  bool paused() const { return paused_; }

  render::EffectEmitter3D* emitter() const { return emitter_.get(); }

 private:
  void process(double delta) override;
  void on_finished();

  WeakRef<render::EffectEmitter3D> emitter_;
  float speed_ = 1.0f;
  bool paused_ = false;
};

}  // namespace zerav
