#include "engine/render/effect_emitter.hpp"

#include <algorithm>

namespace zerav::render {

namespace {

// Each emitter gets its own stream, so adding an emitter to a file leaves the others' particles
// as they were.
uint64_t emitter_seed(uint64_t seed, size_t index) {
  uint64_t x = seed + 0x9E3779B97F4A7C15ull * (index + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void apply(const EffectEmitterSpec& s, CPUParticles3D& p) {
  p.set_amount(s.amount);
  p.lifetime = s.lifetime;
  p.lifetime_randomness = s.lifetime_randomness;
  p.one_shot = s.one_shot;
  p.explosiveness = s.explosiveness;
  p.local_coords = s.local_coords;
  p.shape = s.shape;
  p.sphere_radius = s.radius;
  p.ring_radius = s.radius;
  p.box_extents = s.extents;
  p.direction = s.direction;
  p.spread = s.spread;
  p.initial_velocity_min = s.velocity_min;
  p.initial_velocity_max = s.velocity_max;
  p.gravity = s.gravity;
  p.damping_min = s.damping_min;
  p.damping_max = s.damping_max;
  p.scale_min = s.scale_min;
  p.scale_max = s.scale_max;
  p.color = s.color;
  p.scale_curve = s.scale_curve;
  p.color_ramp = s.color_ramp;
}

}  // namespace

EffectEmitter3D::EffectEmitter3D() : EffectEmitter3D("EffectEmitter3D") {}

EffectEmitter3D::EffectEmitter3D(std::string name) : Node3D(std::move(name)) {
  set_behaviour(true);
}

void EffectEmitter3D::set_effect(std::shared_ptr<const EffectFile> effect) {
  effect_ = std::move(effect);
}

void EffectEmitter3D::ready() {
  if (autoplay) play();
}

void EffectEmitter3D::play() {
  for (CPUParticles3D* p : live_) remove_child(*p);
  live_.clear();
  started_.assign(effect_ ? effect_->emitters.size() : 0, false);
  done_.clear();
  time_ = 0.0;
  stopped_ = false;
  playing_ = effect_ != nullptr;
  if (playing_) start_due();
}

void EffectEmitter3D::stop() {
  if (!playing_ || stopped_) return;
  stopped_ = true;
  for (CPUParticles3D* p : live_) p->set_emitting(false);
  // Emitters with nothing alive send no notice of their own.
  check_finished();
}

void EffectEmitter3D::set_speed(float speed) {
  speed_ = std::max(speed, 0.0f);
  for (CPUParticles3D* p : live_) p->speed_scale = speed_;
}

size_t EffectEmitter3D::alive_count() const {
  size_t n = 0;
  for (const CPUParticles3D* p : live_) n += p->alive_count();
  return n;
}

void EffectEmitter3D::process(double delta) {
  if (!playing_ || stopped_) return;
  time_ += delta * speed_;
  start_due();
}

void EffectEmitter3D::start_due() {
  for (size_t i = 0; i < started_.size(); ++i) {
    if (!started_[i] && effect_->emitters[i].delay <= time_) start_emitter(i);
  }
}

void EffectEmitter3D::start_emitter(size_t index) {
  const EffectEmitterSpec& emitter = effect_->emitters[index];
  auto& p = make_child<CPUParticles3D>(emitter.name.empty() ? "Emisor" : emitter.name);
  apply(emitter, p);
  p.seed = emitter_seed(seed, index);
  p.speed_scale = speed_;
  p.restart();
  const size_t slot = live_.size();
  p.finished.connect(*this, [this, slot] {
    if (slot < done_.size()) done_[slot] = true;
    check_finished();
  });
  started_[index] = true;
  live_.push_back(&p);
  done_.push_back(false);
}

void EffectEmitter3D::check_finished() {
  if (!playing_) return;
  const bool all_started = std::all_of(started_.begin(), started_.end(), [](bool b) { return b; });
  if (!(all_started || stopped_)) return;
  for (size_t i = 0; i < live_.size(); ++i) {
    // A stopped emitter with nothing alive sends no notice of its own.
    if (!done_[i] && !(stopped_ && live_[i]->alive_count() == 0)) return;
  }
  playing_ = false;
  finished.emit();
  if (auto_free && is_inside_tree()) queue_free();
}

}  // namespace zerav::render
