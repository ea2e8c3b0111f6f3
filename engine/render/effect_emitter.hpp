// The effect emitter: a node that plays an effect file, one child per emitter of the file (CPU
// particles, a ribbon or a sprite-sheet animation), each started after its own delay or when
// its trigger comes. Four dynamic inputs drive the values the file binds to them. The same
// seed and steps give the same particles. Pause it with Node::set_paused (the whole effect
// stands still, delays included).
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/effect_file.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/ribbon.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zerav::render {

// A soft round dot, white in the middle and clear at the rim: the texture of every spark.
const std::shared_ptr<Texture>& soft_dot_texture();
// The billboard particle material of that dot (shared; additive or alpha-blended), in white:
// the particles' own colours tint it.
std::shared_ptr<Material> particle_material(bool soft, bool additive);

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
  // Stop-root: nothing new is made; the live particles finish, then `finished` is sent.
  // Delayed emitters that have not started yet never start.
  void stop();
  // Stops at once: everything drawn goes, and no `finished` is sent.
  void halt();
  bool is_playing() const { return playing_; }

  // Time scale of the whole effect (0 holds it still; negative counts as 0).
  void set_speed(float speed);
  float speed() const { return speed_; }

  // Dynamic inputs 0..3 (others are ignored): the values the file binds to them follow at once.
  void set_dynamic_input(int index, float value);
  float dynamic_input(int index) const;
  // Starts every emitter waiting for trigger `index` over (ignored while not playing).
  void send_trigger(int index);

  // Sent once per play when every emitter that started has finished (a looping one only
  // finishes after stop()).
  Signal<> finished;

  // The particle nodes started so far, in the order they started.
  const std::vector<CPUParticles3D*>& emitters() const { return particles_; }
  // Ribbons and sprites started so far.
  std::vector<Ribbon3D*> ribbons() const;
  std::vector<AnimatedSprite3D*> sprites() const;
  size_t alive_count() const;

 protected:
  void ready() override;

 private:
  // One started emitter of the file.
  struct Part {
    size_t index = 0;  // in the file
    Node3D* node = nullptr;
    CPUParticles3D* particles = nullptr;
    Ribbon3D* ribbon = nullptr;
    AnimatedSprite3D* sprite = nullptr;
    double age = 0.0;
    bool looping = false;
    bool done = false;
  };

  void process(double delta) override;
  void start_due();
  void start_emitter(size_t index);
  void drop_part(size_t index);
  void apply_inputs(Part& part);
  void step_ribbon(Part& part, double delta);
  void part_done(Node3D* node);
  void check_finished();

  std::shared_ptr<const EffectFile> effect_;
  std::vector<Part> parts_;
  std::vector<CPUParticles3D*> particles_;
  std::vector<bool> started_;  // by emitter of the file
  std::array<float, EffectFile::INPUTS> inputs_{};
  double time_ = 0.0;
  float speed_ = 1.0f;
  bool playing_ = false;
  bool stopped_ = false;
};

}  // namespace zerav::render
