// The effect emitter: a node that plays an effect file through one CPUParticles3D per emitter
// of the file, each started after its own delay. The same seed and steps give the same
// particles. Pause it with Node::set_paused (the whole effect stands still, delays included).
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/effect_file.hpp"
#include "engine/render/particles.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace zerav::render {

class EffectEmitter3D : public Node3D {
 public:
  EffectEmitter3D();
  explicit EffectEmitter3D(std::string name);

  // The effect to play; takes effect at the next play().
  void set_effect(std::shared_ptr<const EffectFile> effect);
  const std::shared_ptr<const EffectFile>& effect() const { return effect_; }

  bool autoplay = false;   // plays once it is ready
  bool auto_free = false;  // frees itself once finished
  uint64_t seed = 0;

  // Starts over from the beginning: the previous particles are dropped.
  void play();
  // No new particles; the live ones finish, then `finished` is sent. Delayed emitters that have
  // not started yet never start.
  void stop();
  bool is_playing() const { return playing_; }

  // Time scale of the whole effect (0 holds it still; negative counts as 0).
  void set_speed(float speed);
  float speed() const { return speed_; }

  // Sent once per play when every emitter that started has finished (a looping one only
  // finishes after stop()).
  Signal<> finished;

  // The particle nodes started so far, in the file's order of emitters.
  const std::vector<CPUParticles3D*>& emitters() const { return live_; }
  size_t alive_count() const;

 protected:
  void ready() override;

 private:
  void process(double delta) override;
  void start_due();
  void start_emitter(size_t index);
  void check_finished();

  std::shared_ptr<const EffectFile> effect_;
  std::vector<CPUParticles3D*> live_;
  std::vector<bool> started_;  // by emitter of the file
  std::vector<bool> done_;     // by started emitter, as in live_
  double time_ = 0.0;
  float speed_ = 1.0f;
  bool playing_ = false;
  bool stopped_ = false;
};

}  // namespace zerav::render
