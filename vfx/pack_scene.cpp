/*
 * Wraps one effect emitter in a node that decides when the effect stops. effect_of() loads each
 * kind's file once and shares it; play() resets the clock and picks a stop time, process() acts on
 * it, and the emitter's finished signal ends the run in on_finished(). The optional light is added
 * by instance(), so a scene constructed directly has none.
 */
#include "vfx/pack_scene.hpp"

#include "engine/core/log.hpp"
#include "engine/render/scene.hpp"

#include <algorithm>
#include <map>
#include <mutex>

namespace zerav {

namespace {

struct KindInfo {
  PackKind kind;
  std::string_view file;
  bool light;
  glm::vec3 light_color;
};

// info() indexes this table by the enum's value and does not look at `kind`, so the rows must stay
// in the order of PackKind.
constexpr KindInfo INFO[] = {
    {PackKind::VORTEX, "data/vfx/paquetes/vortice.json", true, {0.7f, 0.55f, 1.0f}},
    {PackKind::LOOT_ORB, "data/vfx/paquetes/orbe.json", true, {1.0f, 0.85f, 0.42f}},
    {PackKind::AREA_WARNING, "data/vfx/paquetes/aviso.json", false, {}},
    {PackKind::LIGHTNING, "data/vfx/paquetes/relampago.json", true, {0.75f, 0.88f, 1.0f}},
    {PackKind::ERUPTION, "data/vfx/paquetes/erupcion.json", true, {1.0f, 0.6f, 0.3f}},
    {PackKind::BURN, "data/vfx/paquetes/quemadura.json", false, {}},
    {PackKind::SWORD_SLASH, "data/vfx/paquetes/tajo.json", false, {}},
    {PackKind::FIREBALL, "data/vfx/paquetes/bola_fuego.json", true, {1.0f, 0.55f, 0.2f}},
    {PackKind::HIT_SPARK, "data/vfx/paquetes/chispa.json", false, {}},
};

const KindInfo& info(PackKind kind) {
  return INFO[size_t(kind)];
}

}  // namespace

std::string_view PackScene::file_of(PackKind kind) {
  return info(kind).file;
}

std::shared_ptr<const render::EffectFile> PackScene::effect_of(PackKind kind) {
  static std::mutex mutex;
  static std::map<PackKind, std::shared_ptr<const render::EffectFile>> cache;
  // Held during the load too, so two threads asking for the same kind cannot both parse it.
  std::lock_guard lock(mutex);
  if (auto it = cache.find(kind); it != cache.end()) return it->second;
  // load_effect logs a refusal; a refused scene is kept as null and plays nothing.
  auto parsed = render::load_effect(file_of(kind));
  auto effect = parsed ? std::make_shared<const render::EffectFile>(std::move(*parsed)) : nullptr;
  cache.emplace(kind, effect);
  return effect;
}

std::unique_ptr<PackScene> PackScene::instance(PackKind kind) {
  auto scene = std::make_unique<PackScene>(kind);
  const KindInfo& i = info(kind);
  if (i.light) {
    auto& light = scene->make_child<render::OmniLight3D>("Luz");
    light.color = i.light_color;
    light.energy = 1.6f;
    light.range = 5.0f;
    light.set_position({0.0f, 0.8f, 0.0f});
  }
  return scene;
}

PackScene::PackScene(PackKind kind) : Node3D("EscenaPaquete"), kind_(kind) {
  set_behaviour(true);
  auto_free = kind == PackKind::HIT_SPARK;
  auto& fx = make_child<render::EffectEmitter3D>("Efecto");
  fx.set_effect(effect_of(kind));
  emitter_ = &fx;
  fx.finished.connect(*this, [this] { on_finished(); });
}

void PackScene::set_quality(int level) {
  quality_ = std::clamp(level, 0, int(QUALITY_CUT.size()) - 1);
  emitter_->set_dynamic_input(0, QUALITY_CUT[size_t(quality_)]);
}

void PackScene::set_emitting(bool on) {
  if (on == emitting_) return;
  // Turning on a scene that is already emitting does nothing, whereas a direct play() starts it
  // over.
  if (on) {
    play();
  } else {
    emitting_ = false;
    emitter_->stop();
  }
}

void PackScene::ready() {
  if (autoplay) play();
}

void PackScene::play() {
  time_ = 0.0;
  playing_ = true;
  emitting_ = true;
  // The fireball's flight is measured from here, so the node must be placed before play().
  start_ = position();
  switch (kind_) {
    case PackKind::VORTEX:
      stop_at_ = OPEN_SECONDS + hold_time;
      break;
    case PackKind::AREA_WARNING:
      stop_at_ = warning_time;
      break;
    case PackKind::LOOT_ORB:
    case PackKind::BURN:
      stop_at_ = -1.0;  // until stopped or freed
      break;
    case PackKind::FIREBALL:
      stop_at_ = FIREBALL_SECONDS;
      break;
    default:
      // Zero and -1 both keep the timer in process() from firing; only a positive value arms it.
      stop_at_ = 0.0;  // one burst: every emitter is one-shot
  }
  emitter_->set_dynamic_input(0, QUALITY_CUT[size_t(quality_)]);
  emitter_->play();
}

void PackScene::process(double delta) {
  if (!playing_) return;
  time_ += delta;
  if (kind_ == PackKind::FIREBALL && stop_at_ >= 0.0) {
    // Flies along its front, then bursts where it stands.
    const double t = std::min(time_ / FIREBALL_SECONDS, 1.0);
    // Dividing the z axis by its scale makes the travel distance independent of the node's size;
    // the floor avoids a division by zero.
    const glm::vec3 front = -glm::vec3(transform()[2]) / std::max(1e-6f, scale().z);
    set_position(start_ + front * (FIREBALL_TRAVEL * float(t)));
  }
  if (stop_at_ > 0.0 && time_ >= stop_at_) {
    // Disarms the timer so that the stop or trigger happens once, and ends the fireball's
    // movement, which needs a value of at least zero.
    stop_at_ = -1.0;
    if (kind_ == PackKind::FIREBALL) {
      // The blast waits for this trigger; the rest is one-shot and dies out by itself.
      emitter_->send_trigger(0);
      return;
    }
    emitter_->stop();
    emitting_ = false;
  }
}

void PackScene::on_finished() {
  // The flags drop before the signals go out, so a handler that calls play() does not have its new
  // run cancelled. Freeing comes last, after the handlers have used the node.
  playing_ = false;
  emitting_ = false;
  if (kind_ == PackKind::VORTEX) closed.emit();
  finished.emit();
  if (auto_free && is_inside_tree()) queue_free();
}

}  // namespace zerav
