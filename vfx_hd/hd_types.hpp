// The records of the layered effects, shared by the renderer, the effect entry and the recipe
// catalogue: an effect layer (a string-keyed record), a recipe (an ordered list of layers), the
// effect palette, the effect context, the layer budget of a graphics profile, the recipe
// lengths (`lead`, `tail`) and the recipe book through which the effect entry finds recipes.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::HdFx {

// Master switch of the layered effects: off, every caller keeps its older visuals.
inline constexpr bool ENABLED = true;

// One timed layer of a recipe: `fx`, `at`, `prio` and the keys of its kind.
using EffectLayer = Dict;
using Recipe = std::vector<EffectLayer>;

// The named colours of an effect ("core", "main", "accent", "dark", "trail"), 0..1 as their
// hex texts give them.
struct EffectPalette {
  std::map<std::string, glm::vec3, std::less<>> colors;
  const glm::vec3* find(std::string_view name) const {
    const auto it = colors.find(name);
    return it == colors.end() ? nullptr : &it->second;
  }
  bool empty() const { return colors.empty(); }
};

// Where and for whom an effect plays. Points that recipes and builders test for presence are
// optional; read the defaulted points through the functions below.
struct EffectContext {
  std::optional<glm::vec3> base;  // the caster's feet
  std::optional<glm::vec3> from;  // the caster's chest
  std::optional<glm::vec3> to;    // the target point on the ground
  float yaw = 0.0f;               // forward is (sin yaw, 0, cos yaw)
  std::optional<float> radius;    // stands for sizes given as the text "radius"
  float scale = 1.0f;
  int combo = 0;
  bool own = false;                // the local player's own strike
  std::optional<glm::vec3> clear;  // every shader is cleared out around this point
  std::optional<EffectPalette> pal;
};

// The target point, else the world origin.
glm::vec3 to_of(const EffectContext& c);
// The chest, else 1.1 m up and 2 m behind the target point.
glm::vec3 from_of(const EffectContext& c);
// The feet, else x and z of the chest at the height of the target point.
glm::vec3 base_of(const EffectContext& c);

// What one graphics profile lets the layered effects draw.
struct QualitySpec {
  int prio = 1;            // highest layer priority drawn
  int layers = 4;          // most layers of one effect drawn
  double particles = 1.0;  // factor on every particle count
  bool lights = false;
  bool distort = false;
  bool operator==(const QualitySpec&) const = default;
};

// Seconds by which the earliest layer precedes the impact, never below 0.
double lead(const Recipe& recipe);
// Seconds from the impact to the end of the last layer (each layer's length capped at 4 s).
double tail(const Recipe& recipe);
// The estimated length of one layer: life, time, hold and fade (0.3 when absent), with the
// sweep of ribbons, the travel of strokes and cones, the move of a travelling slash and the
// flight of projectiles counted too, so that nothing outlives the estimate.
double layer_length(const EffectLayer& layer);

// Where the effect entry finds recipes, reaches and palettes. The recipe catalogue installs
// its own at start-up; without one every id is unknown.
struct RecipeBook {
  std::function<Recipe(std::string_view id)> layers;
  std::function<double(std::string_view id)> reach;
  std::function<EffectPalette(std::string_view id)> palette;
};
void install_book(RecipeBook book);
const RecipeBook& book();

}  // namespace zerav::HdFx
