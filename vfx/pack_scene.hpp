// The ready-made effect scenes of the effect packs: a portal vortex, a legendary loot orb, a
// circular area warning, a lightning bolt, a rock eruption, a burn, a sword slash, a fireball
// and a hit spark. Each is a node made any number of times that plays its effect file (from
// data/vfx/paquetes/, drawn by tools/data/gen_vfx.py) with the settings a caller writes: a
// one-shot flag, the vortex's hold time, the warning time, the burn's emitting switch, a
// quality level (0 the richest), autoplay and auto-free; it says when it has finished, and the
// vortex when it has closed. Some hold a light.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/effect_emitter.hpp"
#include "engine/render/effect_file.hpp"

#include <array>
#include <memory>
#include <string_view>

namespace zerav {

enum class PackKind : uint8_t {
  VORTEX,
  LOOT_ORB,
  AREA_WARNING,
  LIGHTNING,
  ERUPTION,
  BURN,
  SWORD_SLASH,
  FIREBALL,
  HIT_SPARK,
};

class PackScene : public Node3D {
 public:
  // In the order of the warm-up.
  static constexpr std::array<PackKind, 9> KINDS = {
      PackKind::VORTEX,      PackKind::LOOT_ORB, PackKind::AREA_WARNING,
      PackKind::LIGHTNING,   PackKind::ERUPTION, PackKind::BURN,
      PackKind::SWORD_SLASH, PackKind::FIREBALL, PackKind::HIT_SPARK};
  static constexpr double OPEN_SECONDS = 0.35;     // the vortex opens, then holds
  static constexpr double FIREBALL_SECONDS = 0.5;  // flight before the blast
  static constexpr float FIREBALL_TRAVEL = 9.0f;   // metres along its front
  // Share of every emitter's amount each quality level leaves out.
  static constexpr std::array<float, 3> QUALITY_CUT = {0.0f, 0.4f, 0.65f};

  static std::string_view file_of(PackKind kind);
  // A new scene of the kind, not yet in a tree.
  static std::unique_ptr<PackScene> instance(PackKind kind);
  // The kind's effect file, read once (null when refused; logged once).
  static std::shared_ptr<const render::EffectFile> effect_of(PackKind kind);

  explicit PackScene(PackKind kind);

  PackKind kind() const { return kind_; }
  bool one_shot = false;
  double hold_time = 0.9;     // vortex
  double warning_time = 1.0;  // area warning
  bool autoplay = true;
  bool auto_free = false;

  int quality() const { return quality_; }
  void set_quality(int level);
  // The burn's switch: on starts it over when it has stopped, off lets it die out.
  void set_emitting(bool on);
  bool emitting() const { return emitting_; }

  // Starts the scene from the beginning.
  void play();

  Signal<> finished;
  Signal<> closed;  // the vortex, after its hold

  render::EffectEmitter3D* emitter() const { return emitter_; }

 private:
  void ready() override;
  void process(double delta) override;
  void on_finished();

  PackKind kind_;
  render::EffectEmitter3D* emitter_ = nullptr;
  int quality_ = 0;
  bool emitting_ = false;
  bool playing_ = false;
  double time_ = 0.0;
  double stop_at_ = -1.0;  // seconds into the play at which emission stops; -1: never
  glm::vec3 start_{0.0f};
};

}  // namespace zerav
