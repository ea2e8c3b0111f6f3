// Status overlays: a small looping ring of sprites on a monster or player under one of seven
// statuses ("stun", "sleep", "root", "poison", "bleed", "burn", "shield"), hung under the
// target's view in its own space, turned slowly and ended by time. Overlays are capped by
// graphics profile and pooled per status. One instance lives under the main scene.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/value.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/particles.hpp"
#include "vfx_hd/status_head.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::StatusFx {

struct Spec {
  std::string_view status;
  std::string_view at;  // "head", "body" or "feet"
  float lift;
  std::string_view shape;
  int count;
  float life;
  float ring;
  float size;
  float speed;
  glm::vec3 gravity;
  float spin;  // turns per second
  float size_end;
  std::string_view color;
  std::string_view core;
  float intensity;
};

inline constexpr std::array<Spec, 7> STATES{{
    {"stun",
     "head",
     0.25f,
     "star",
     5,
     1.0f,
     0.42f,
     0.2f,
     0.0f,
     {0, 0, 0},
     0.7f,
     1.0f,
     "ffd84a",
     "fffbe8",
     2.6f},
    {"sleep",
     "head",
     0.1f,
     "glow",
     4,
     1.8f,
     0.12f,
     0.16f,
     0.45f,
     {0.1f, 0.05f, 0},
     0.0f,
     2.2f,
     "b8c0ff",
     "f0f2ff",
     1.8f},
    {"root",
     "feet",
     0.05f,
     "shard",
     8,
     0.9f,
     0.5f,
     0.26f,
     0.7f,
     {0, -0.6f, 0},
     0.0f,
     1.0f,
     "6f9a2e",
     "d8f0a0",
     1.6f},
    {"poison",
     "body",
     0.0f,
     "smoke",
     6,
     1.4f,
     0.35f,
     0.45f,
     0.35f,
     {0, 0.15f, 0},
     0.0f,
     1.6f,
     "6ad84a",
     "c8ff9a",
     1.2f},
    {"bleed",
     "body",
     0.2f,
     "glow",
     6,
     0.7f,
     0.25f,
     0.09f,
     0.3f,
     {0, -7.0f, 0},
     0.0f,
     1.0f,
     "c0121e",
     "ff6a6a",
     1.8f},
    {"burn",
     "body",
     -0.2f,
     "ember",
     9,
     0.8f,
     0.3f,
     0.14f,
     1.2f,
     {0, 0.6f, 0},
     0.0f,
     1.0f,
     "ff7a1a",
     "ffe08a",
     2.6f},
    {"shield",
     "body",
     0.0f,
     "glow",
     10,
     1.4f,
     0.62f,
     0.42f,
     0.0f,
     {0, 0, 0},
     0.35f,
     1.0f,
     "8ac8ff",
     "f0fbff",
     1.4f},
}};
inline constexpr float HEAD = 2.0f;
inline constexpr size_t POOL = 6;
inline constexpr std::string_view PIVOT = "Estado";
inline constexpr std::string_view HEAD_META = "status_head";

// The spec of a status, or null.
const Spec* spec_of(std::string_view status);
// The most live overlays under a profile: 16, 8, 4 (16 for any other id).
size_t cap(std::string_view profile);

class StatusFx : public Node3D {
 public:
  explicit StatusFx(std::string name = "EstadosHD") : Node3D(std::move(name)) {}
  ~StatusFx() override;

  // Shows or refreshes the overlay of one "effect" notice.
  void on_effect(const Dict& notice, const std::map<int64_t, Node3D*>& monsters,
                 const std::map<int64_t, Node3D*>& players);
  // The overlay node, or null when nothing is shown. A negative `now` is the game clock.
  Node3D* show_on(Node3D* target, const std::string& key, std::string_view status, double left,
                  int64_t now = -1);
  void tick(int64_t now);
  void clear();
  size_t live_count() const { return live_.size(); }
  size_t pooled(std::string_view status) const;

  // The height of a ring in the target's own space.
  static float _height(Node3D& target, const Spec& spec);
  static float _head(Node3D& target);

 private:
  void process(double delta) override;
  int64_t now_ms() const;
  std::unique_ptr<Node3D> _take(const Spec& spec);
  void _give(std::string_view status, Node3D* node);
  std::unique_ptr<Node3D> _build(const Spec& spec);
  static void _tune(render::CPUParticles3D& emitter, const Spec& spec);

  struct Live {
    WeakRef<Node3D> node;
    WeakRef<Node3D> target;
    int64_t until = 0;
  };
  std::map<std::string, Live> live_;
  std::map<std::string, std::vector<std::unique_ptr<Node3D>>, std::less<>> pool_;
};

}  // namespace zerav::StatusFx
