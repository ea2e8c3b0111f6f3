/*
 * Plays an effect by making one child node for each emitter as it falls due or is triggered, and
 * reports when all of them have run out. play() resets the clock, process() advances it and starts
 * what is due, and start_emitter() records every child as a Part that holds its index into the
 * effect. Particles and sprites run on their own and report their end by signal, while ribbons are
 * aged and rebuilt here. Both routes meet in part_done() and check_finished(), which ends playback
 * once. Dynamic inputs scale values read afresh from the effect, so repeated changes do not pile
 * up.
 */
#include "engine/render/effect_emitter.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::render {

namespace {

// Each emitter gets its own stream, so adding an emitter to a file leaves the others' particles
// as they were.
uint64_t emitter_seed(uint64_t seed, size_t index) {
  // The index is offset by one because the mixing steps below map 0 to 0: seed 0 with emitter 0
  // would otherwise come out as 0.
  uint64_t x = seed + 0x9E3779B97F4A7C15ull * (index + 1);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Copies the values that hold before any dynamic input; apply_inputs() later starts again from the
// same spec for those it scales. The one radius serves both the sphere and the ring.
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
  p.ring_axis = s.axis;
  p.ring_height = 0.0f;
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
  p.cast_shadow = false;
  p.material_override = particle_material(s.soft, s.additive);
}

// A linear map from input to multiplier: offset 1, factor 0.5 and input 2 give 2, and an input of
// 0 leaves just the offset.
float factor_of(const InputBinding& b, const std::array<float, EffectFile::INPUTS>& inputs) {
  return b.offset + b.factor * inputs[static_cast<size_t>(b.input)];
}

}  // namespace

// Built on the first call and shared from then on.
const std::shared_ptr<Texture>& soft_dot_texture() {
  static const std::shared_ptr<Texture> dot = [] {
    constexpr int N = 32;
    Image img(N, N, {255, 255, 255, 0});
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        const float dx = (static_cast<float>(x) + 0.5f) / N * 2.0f - 1.0f;
        const float dy = (static_cast<float>(y) + 0.5f) / N * 2.0f - 1.0f;
        // Distance from the centre is capped at 1, so the corners of the square come out fully
        // transparent instead of rising again when squared. The four middle pixels have r of about
        // 0.044 and get alpha 233; halfway out the alpha is a quarter of full.
        const float r = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
        const float a = (1.0f - r) * (1.0f - r);
        img.set(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255.0f))});
      }
    }
    auto t = Texture::from_image(std::move(img));
    t->repeat = false;
    return t;
  }();
  return dot;
}

std::shared_ptr<Material> particle_material(bool soft, bool additive) {
  StandardMaterial m;
  if (soft) m.albedo_texture = soft_dot_texture();
  m.state.unshaded = true;
  m.state.blend = additive ? BlendMode::ADD : BlendMode::ALPHA;
  m.state.cull = CullMode::DISABLED;
  // Overlapping transparent quads would cut holes in each other if they wrote depth.
  m.state.depth_write = false;
  m.billboard = BillboardMode::PARTICLES;
  m.billboard_keep_scale = true;
  return shared_material(m);
}

namespace {

// A ribbon builds its camera-facing strip in world space and colours it per point: it must not
// be turned again as a billboard about its node (whose origin is the world's), and it takes its
// vertex colours.
std::shared_ptr<Material> ribbon_material(bool additive) {
  StandardMaterial m;
  m.vertex_color_use_as_albedo = true;
  m.state.unshaded = true;
  m.state.blend = additive ? BlendMode::ADD : BlendMode::ALPHA;
  m.state.cull = CullMode::DISABLED;
  m.state.depth_write = false;
  return shared_material(m);
}

}  // namespace

EffectEmitter3D::EffectEmitter3D() : EffectEmitter3D("EffectEmitter3D") {}

EffectEmitter3D::EffectEmitter3D(std::string name) : Node3D(std::move(name)) {
  set_behaviour(true);
}

// Starts nothing by itself: started_ and the parts are matched to the effect's emitters by index,
// and play() is what rebuilds them.
void EffectEmitter3D::set_effect(std::shared_ptr<const EffectFile> effect) {
  effect_ = std::move(effect);
}

void EffectEmitter3D::ready() {
  if (autoplay) play();
}

// Restarts from scratch, dropping whatever still runs. Emitters without a delay start within this
// call, not at the next process(). Input values and speed are kept from before.
void EffectEmitter3D::play() {
  halt();
  started_.assign(effect_ ? effect_->emitters.size() : 0, false);
  time_ = 0.0;
  stopped_ = false;
  playing_ = effect_ != nullptr;
  if (playing_) start_due();
}

// Cuts everything off at once and does not emit finished, unlike stop(), which lets the parts run
// out. The lists go together with the children because they hold raw pointers to them.
void EffectEmitter3D::halt() {
  for (const Part& p : parts_) remove_child(*p.node);
  parts_.clear();
  particles_.clear();
  playing_ = false;
}

// Lets what is alive run out: particles cease emitting, sprites play to their end and ribbons
// finish their current cycle. Emitters still waiting for their delay no longer start.
void EffectEmitter3D::stop() {
  if (!playing_ || stopped_) return;
  stopped_ = true;
  for (Part& p : parts_) {
    p.looping = false;
    if (p.particles) p.particles->set_emitting(false);
    if (p.sprite) p.sprite->loop = false;
  }
  // Emitters with nothing alive send no notice of their own.
  check_finished();
}

void EffectEmitter3D::set_speed(float speed) {
  speed_ = std::max(speed, 0.0f);
  for (Part& p : parts_) {
    if (p.particles) p.particles->speed_scale = speed_;
    // Taken from the effect's own rate, not the current one, so that repeated calls do not
    // multiply up. Ribbons need nothing here, since process() scales their step.
    if (p.sprite) p.sprite->fps = effect_->emitters[p.index].fps * speed_;
  }
}

// Values that are out of range or not finite are ignored, and an unchanged value does no work. The
// value outlives the parts, so emitters started later receive it too.
void EffectEmitter3D::set_dynamic_input(int index, float value) {
  if (index < 0 || index >= EffectFile::INPUTS || !std::isfinite(value)) return;
  if (inputs_[static_cast<size_t>(index)] == value) return;
  inputs_[static_cast<size_t>(index)] = value;
  for (Part& p : parts_) apply_inputs(p);
}

float EffectEmitter3D::dynamic_input(int index) const {
  return index >= 0 && index < EffectFile::INPUTS ? inputs_[static_cast<size_t>(index)] : 0.0f;
}

// Starts the matching emitters over, replacing any run of theirs still in progress. It does
// nothing once the effect has finished or been stopped; play() has to come first.
void EffectEmitter3D::send_trigger(int index) {
  if (!playing_ || stopped_) return;
  for (size_t i = 0; i < effect_->emitters.size(); ++i) {
    if (effect_->emitters[i].trigger != index) continue;
    drop_part(i);
    start_emitter(i);
  }
}

// Ribbons that have run out are still listed, since their parts stay until they are replaced or
// halted. The pointers are good only until then.
std::vector<Ribbon3D*> EffectEmitter3D::ribbons() const {
  std::vector<Ribbon3D*> out;
  for (const Part& p : parts_)
    if (p.ribbon) out.push_back(p.ribbon);
  return out;
}

std::vector<AnimatedSprite3D*> EffectEmitter3D::sprites() const {
  std::vector<AnimatedSprite3D*> out;
  for (const Part& p : parts_)
    if (p.sprite) out.push_back(p.sprite);
  return out;
}

size_t EffectEmitter3D::alive_count() const {
  size_t n = 0;
  for (const Part& p : parts_) {
    if (p.particles)
      n += p.particles->alive_count();
    else if (!p.done)
      ++n;  // a ribbon or a sprite counts as one
  }
  return n;
}

void EffectEmitter3D::process(double delta) {
  if (!playing_) return;
  // Ribbon ages and start delays both run on this scaled time, so a speed of 0 freezes them.
  const double step = delta * speed_;
  for (Part& p : parts_) {
    if (p.ribbon && !p.done) step_ribbon(p, step);
  }
  // Ribbons above still age after a stop, or they would never run out, but the clock no longer
  // moves.
  if (stopped_) return;
  time_ += step;
  // Starting comes after the ribbon loop because it appends to parts_, which could invalidate that
  // loop's references. It also means a ribbon started now first ages in the next call.
  start_due();
}

void EffectEmitter3D::start_due() {
  for (size_t i = 0; i < started_.size(); ++i) {
    const EffectEmitterSpec& e = effect_->emitters[i];
    // Triggered emitters wait for their trigger and never hold the finished notice back.
    if (!started_[i] && e.trigger < 0 && e.delay <= time_) start_emitter(i);
  }
}

// An emitter has at most one part, so the search ends at the first match. The particle list is
// cleaned before the node goes, leaving no stale pointer in it.
void EffectEmitter3D::drop_part(size_t index) {
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (parts_[i].index != index) continue;
    if (parts_[i].particles)
      particles_.erase(std::find(particles_.begin(), particles_.end(), parts_[i].particles));
    remove_child(*parts_[i].node);
    parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// Creates the child, connects its end notice and records the part. This may reallocate parts_, so
// no reference to a Part may be held across the call.
void EffectEmitter3D::start_emitter(size_t index) {
  using Kind = EffectEmitterSpec::Kind;
  const EffectEmitterSpec& e = effect_->emitters[index];
  const std::string name = e.name.empty() ? "Emisor" : e.name;
  Part part;
  part.index = index;
  part.looping = !e.one_shot;
  if (e.kind == Kind::RIBBON) {
    part.ribbon = &make_child<Ribbon3D>(name);
    part.ribbon->cast_shadow = false;
    part.ribbon->material_override = ribbon_material(e.additive);
    part.node = part.ribbon;
  } else if (e.kind == Kind::SPRITE) {
    auto& s = make_child<AnimatedSprite3D>(name);
    s.sheet.texture = Texture::load(e.texture);
    s.sheet.hframes = e.hframes;
    s.sheet.vframes = e.vframes;
    s.fps = e.fps * speed_;
    s.loop = !e.one_shot;
    s.pixel_size = e.pixel_size;
    s.billboard = e.billboard;
    s.additive = e.additive;
    s.tint = e.color;
    Node3D* self = &s;
    s.animation_finished.connect(*this, [this, self] { part_done(self); });
    s.play();
    part.sprite = &s;
    part.node = &s;
  } else {
    auto& p = make_child<CPUParticles3D>(name);
    apply(e, p);
    p.seed = emitter_seed(seed, index);
    p.speed_scale = speed_;
    p.restart();
    Node3D* self = &p;
    p.finished.connect(*this, [this, self] { part_done(self); });
    part.particles = &p;
    part.node = &p;
    particles_.push_back(&p);
  }
  started_[index] = true;
  parts_.push_back(part);
  // Works on the stored element, not the local part, which is only a copy from here on.
  apply_inputs(parts_.back());
  // A step of zero gives the ribbon its points at once, without ageing it.
  if (part.ribbon) step_ribbon(parts_.back(), 0.0);
}

// Resets the driven values to the effect's own before multiplying, so the result depends only on
// the current inputs. Several bindings on one target multiply together.
void EffectEmitter3D::apply_inputs(Part& part) {
  const EffectEmitterSpec& e = effect_->emitters[part.index];
  if (e.inputs.empty()) return;
  if (CPUParticles3D* p = part.particles) {
    p->box_extents = e.extents;
    p->color = e.color;
    p->scale_min = e.scale_min;
    p->scale_max = e.scale_max;
    p->initial_velocity_min = e.velocity_min;
    p->initial_velocity_max = e.velocity_max;
    int amount = e.amount;
    for (const InputBinding& b : e.inputs) {
      const float k = factor_of(b, inputs_);
      switch (b.target) {
        case InputTarget::LENGTH:
          p->box_extents.y *= k;
          break;
        case InputTarget::WIDTH:
          p->box_extents.x *= k;
          p->box_extents.z *= k;
          break;
        case InputTarget::ALPHA:
          p->color.a *= k;
          break;
        case InputTarget::SCALE:
          p->scale_min *= k;
          p->scale_max *= k;
          break;
        case InputTarget::VELOCITY:
          p->initial_velocity_min *= k;
          p->initial_velocity_max *= k;
          break;
        case InputTarget::AMOUNT:
          // Rounded and clamped after each binding, so at least one particle remains: 10 with a
          // factor of 0.25 becomes 3, and with 0 becomes 1.
          amount = std::clamp(static_cast<int>(std::lround(static_cast<float>(amount) * k)), 1,
                              EffectFile::MAX_AMOUNT);
          break;
      }
    }
    // A box driven by length runs from the emitter up its +y axis, like a ribbon.
    const bool by_length = std::any_of(e.inputs.begin(), e.inputs.end(), [](const auto& b) {
      return b.target == InputTarget::LENGTH;
    });
    // Extents reach both ways from the centre, so the node is lifted by one extent: 2 scaled by
    // 1.5 gives 3, and the box spans 0 to 6.
    if (by_length) p->set_position({0.0f, p->box_extents.y, 0.0f});
    p->box_extents = glm::max(p->box_extents, glm::vec3(0.0f));
    if (amount != p->amount()) p->set_amount(amount);
  } else if (AnimatedSprite3D* s = part.sprite) {
    s->tint = e.color;
    glm::vec3 scale(1.0f);
    for (const InputBinding& b : e.inputs) {
      const float k = factor_of(b, inputs_);
      if (b.target == InputTarget::ALPHA) s->tint.a *= k;
      if (b.target == InputTarget::SCALE) scale *= k;
      if (b.target == InputTarget::LENGTH) scale.y *= k;
    }
    // The small floor keeps a zero or negative factor from collapsing or mirroring the sprite.
    s->set_scale(glm::max(scale, glm::vec3(1e-4f)));
  }
  // Ribbons read their inputs as they are rebuilt.
}

// Ages the ribbon and rebuilds all its points, so movement of the node and new inputs show up at
// the next step.
void EffectEmitter3D::step_ribbon(Part& part, double delta) {
  const EffectEmitterSpec& e = effect_->emitters[part.index];
  part.age += delta;
  if (part.age > e.lifetime) {
    if (part.looping) {
      // Wrapping keeps the overshoot: with a lifetime of 2, an age of 2.3 continues at 0.3.
      part.age = std::fmod(part.age, static_cast<double>(e.lifetime));
    } else {
      part.ribbon->points.clear();
      part.ribbon->set_visible(false);
      part_done(part.ribbon);
      return;
    }
  }
  float length = e.length, width = e.width, alpha = 1.0f;
  for (const InputBinding& b : e.inputs) {
    const float k = factor_of(b, inputs_);
    if (b.target == InputTarget::LENGTH) length *= k;
    if (b.target == InputTarget::WIDTH) width *= k;
    if (b.target == InputTarget::ALPHA) alpha *= k;
  }
  const float life = static_cast<float>(part.age / std::max(e.lifetime, 0.01f));
  const glm::vec4 tint = e.color * e.color_ramp.sample(std::clamp(life, 0.0f, 1.0f));
  // A negative end width means no taper. Otherwise it follows the driven width: width 2 and end
  // width 1, with a factor of 0.5, give 1 and 0.5.
  const float width_end =
      e.width_end < 0.0f ? width : e.width_end * (width / std::max(e.width, 1e-6f));
  // Length runs in the emitter's own units along +y, so the node's scale stretches it.
  const glm::mat4& g = global_transform();
  // Left unnormalised on purpose of scale: its length is the node's scale along y. Points are in
  // world space, as the ribbon material expects.
  const glm::vec3 axis(g[1]);
  const glm::vec3 from(g[3]);
  auto& points = part.ribbon->points;
  points.clear();
  const int n = std::max(e.segments, 1);
  // One more point than segments, so both ends are included: 4 segments give t of 0, 0.25, 0.5,
  // 0.75 and 1.
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    Ribbon3D::Point pt;
    pt.position = from + axis * (length * t);
    pt.width = std::max(width + (width_end - width) * t, 0.0f);
    pt.color = glm::vec4(glm::vec3(tint), tint.a * alpha * e.scale_curve.sample(t));
    points.push_back(pt);
  }
}

// Finished parts are only marked, not removed, because this can run while process() is looping
// over parts_.
void EffectEmitter3D::part_done(Node3D* node) {
  for (Part& p : parts_) {
    if (p.node == node) p.done = true;
  }
  check_finished();
}

// Called whenever a part ends and on stop(). Without a stop, every untriggered emitter must have
// started and every part be done, triggered ones included; after a stop, particle parts with
// nothing alive count as ended too.
void EffectEmitter3D::check_finished() {
  if (!playing_) return;
  const bool all_started = [&] {
    for (size_t i = 0; i < started_.size(); ++i) {
      if (!started_[i] && effect_->emitters[i].trigger < 0) return false;
    }
    return true;
  }();
  if (!(all_started || stopped_)) return;
  for (const Part& p : parts_) {
    // A stopped emitter with nothing alive sends no notice of its own.
    const bool empty = p.particles ? p.particles->alive_count() == 0 : p.done;
    if (!p.done && !(stopped_ && empty)) return;
    // A looping ribbon or sprite only ends once stopped and run out.
    if (p.looping && !stopped_) return;
  }
  // Cleared before the signal, so a nested call returns at the top and the notice is not sent
  // twice.
  playing_ = false;
  finished.emit();
  if (auto_free && is_inside_tree()) queue_free();
}

}  // namespace zerav::render
