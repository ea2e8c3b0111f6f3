// The effect player (scripts/Vfx): one process-wide node named "Vfx" under the root. It reads the
// effect manifest at start, loads every effect file in the background, plays entries by id as
// handles, caps the live handles by the graphics profile in force and passes on their screen
// cues.
#pragma once

#include "engine/core/node.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/effect_library.hpp"
#include "scripts/vfx_handle.hpp"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class Vfx : public Node {
 public:
  static constexpr std::string_view NODE_NAME = "Vfx";
  static constexpr std::string_view MANIFEST = "data/vfx_manifest.json";
  static constexpr float MIN_SPEED = 0.05f;
  static constexpr float MAX_SPEED = 4.0f;

  struct Entry {
    std::string id;
    std::string file;
    bool loop = false;
    double duration = 1.0;
    std::vector<float> inputs;  // start values of inputs 0..3
    std::optional<Dict> screen;
    double peak = 0.0;
    double time_scale = 1.0;  // "scale" {"time"}: beam ignite and fade factor
    double flight = 0.5;
    float arc = 0.0f;
  };
  struct Manifest {
    std::vector<Entry> entries;  // in file order
  };

  struct PlayOptions {
    std::optional<bool> loop;
  };
  struct BeamOptions {
    std::optional<float> ignite, fade;
  };
  struct LaunchOptions {
    std::optional<double> flight, speed;
    std::optional<float> arc;
  };

  // Live handles allowed by profile: "alto" 48, "equilibrado" 28, "rendimiento" 16, else 48.
  static int max_active(std::string_view profile);
  // By the profile in force now (the saved one may not be applied yet, or may differ).
  static int max_active();
  // The manifest from its JSON: entries without "id", "file", "loop" or "duration", with more
  // than 4 inputs or a looping period of 0 are left out, each with a line in `problems`.
  static Manifest parse_manifest(const Value& raw, std::vector<std::string>& problems);
  // The player under the tree's root, or null.
  static Vfx* find(const Node& any);
  // The player under the root of `any`'s tree, made there when missing.
  static Vfx& ensure(Node& any);

  Vfx();

  // Where new handles go: the running scene, else the root.
  Node* scene = nullptr;

  CombatVfxHandle* play(std::string_view id, const glm::vec3& position,
                        const glm::vec3& rotation = glm::vec3(0.0f),
                        const glm::vec3& effect_scale = glm::vec3(1.0f), PlayOptions options = {});
  CombatVfxHandle* beam(std::string_view id, const glm::vec3& from, const glm::vec3& to,
                        BeamOptions options = {});
  CombatVfxHandle* launch(std::string_view id, const glm::vec3& from, const glm::vec3& to,
                          LaunchOptions options = {});
  void stop_all();
  void set_speed(float value);
  float speed() const { return speed_; }
  void set_paused(bool value);
  bool paused() const { return paused_; }

  bool has(std::string_view id) const { return effects_.count(id) != 0; }
  const Entry* entry(std::string_view id) const;
  const std::vector<Entry>& manifest() const { return manifest_.entries; }
  // The live handles, oldest first.
  std::vector<CombatVfxHandle*> active() const;

  // (id, screen, position): a playing entry with a screen cue reached its peak.
  Signal<const std::string&, const Dict&, const glm::vec3&> screen_cue;

 protected:
  void enter_tree() override;
  void exit_tree() override;

 private:
  void process(double delta) override;
  std::shared_ptr<const render::EffectFile> resource(const Entry& e);
  void make_room();

  Manifest manifest_;
  std::map<std::string, const Entry*, std::less<>> effects_;
  std::map<std::string, std::shared_ptr<const render::EffectFile>, std::less<>> cache_;
  std::unique_ptr<render::EffectLibrary> library_;
  std::vector<WeakRef<CombatVfxHandle>> active_;
  float speed_ = 1.0f;
  bool paused_ = false;
};

}  // namespace zerav
