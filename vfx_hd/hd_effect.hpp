// The way into the layered effects by effect id: `fire` plays an id's recipe with the id's
// palette and the profile's quality; `context_at` places an effect at a transform; the
// placeable effect node plays its effect once where it stands and frees itself, or, as the
// root of the running scene, becomes the preview stage (which the preview tool installs).
#pragma once

#include "engine/core/node3d.hpp"
#include "vfx_hd/hd_types.hpp"

#include <glm/mat4x4.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::HdEffect {

inline constexpr std::string_view DEFAULT_ID = "heroes/kaelen/attack";
inline constexpr float CONTEXT_RADIUS = 3.6f;
inline constexpr double END_MARGIN = 0.5;  // a placed node outlives lead + tail by this

// Plays the recipe of `id` under `world`. A negative impact delay is the recipe's lead; an
// empty profile name (or "auto") follows the override, else the game's profile. Returns the
// nodes made at once; an id without a recipe logs and plays nothing.
std::vector<Node3D*> fire(Node3D& world, std::string_view id, const HdFx::EffectContext& context,
                          double impact_delay = -1.0, std::string_view profile = {});
HdFx::EffectPalette palette_for(std::string_view id);
// The reach of an id from the recipe book (0 without one).
double reach(std::string_view id);
HdFx::EffectContext context_at(const glm::mat4& transform, std::string_view id);

class EffectNode;
// Builds the preview stage under a root effect node (the preview tool sets it).
using StageBuilder = std::function<void(EffectNode& root)>;
void install_stage(StageBuilder builder);

class EffectNode : public Node3D {
 public:
  explicit EffectNode(std::string name = "EfectoHD") : Node3D(std::move(name)) {}

  std::string effect_id{DEFAULT_ID};
  std::string profile = "auto";  // "auto", "alto", "equilibrado", "rendimiento"
  bool autoplay = true;

  void ready() override;
};

}  // namespace zerav::HdEffect
