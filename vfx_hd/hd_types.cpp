#include "vfx_hd/hd_types.hpp"

#include <algorithm>
#include <utility>

namespace zerav::HdFx {

namespace {

constexpr double MAX_LAYER_LENGTH = 4.0;

// A ribbon's sweep, a stroke's or cone's travel time and a projectile's flight, with the
// kinds' own defaults when the layer leaves them out.
double motion_of(const EffectLayer& l) {
  const std::string fx = l.get_text("fx");
  if (fx == "slash") {
    double t = l.get_float("sweep", 0.1);
    // A travelling slash holds only once its move (sweep + hold + 0.6 fade) is over.
    if (l.get_float("travel", 0.0) > 0.0)
      t = std::max(t, t + l.get_float("hold", 0.05) + 0.6 * l.get_float("fade", 0.28));
    return t;
  }
  if (fx == "helix") return l.get_float("sweep", 0.14);
  if (fx == "beam") return l.get_float("travel", 0.08);
  if (fx == "cone") return l.get_float("travel", 0.18);
  if (fx == "projectile") return l.get_float("flight", 0.25);
  return 0.0;
}

RecipeBook& installed() {
  static RecipeBook b;
  return b;
}

}  // namespace

glm::vec3 to_of(const EffectContext& c) {
  return c.to.value_or(glm::vec3(0.0f));
}

glm::vec3 from_of(const EffectContext& c) {
  return c.from.value_or(to_of(c) + glm::vec3(0.0f, 1.1f, 2.0f));
}

glm::vec3 base_of(const EffectContext& c) {
  if (c.base) return *c.base;
  const glm::vec3 f = from_of(c);
  return {f.x, to_of(c).y, f.z};
}

double layer_length(const EffectLayer& l) {
  const double len = l.get_float("life", 0.0) + l.get_float("time", 0.0) +
                     l.get_float("fade", 0.3) + l.get_float("hold", 0.0) + motion_of(l);
  return std::min(len, MAX_LAYER_LENGTH);
}

double lead(const Recipe& recipe) {
  double earliest = 0.0;
  for (const EffectLayer& l : recipe) earliest = std::min(earliest, l.get_float("at", 0.0));
  return std::max(0.0, -earliest);
}

double tail(const Recipe& recipe) {
  double end = 0.0;
  for (const EffectLayer& l : recipe) end = std::max(end, l.get_float("at", 0.0) + layer_length(l));
  return end;
}

void install_book(RecipeBook book) {
  installed() = std::move(book);
}

const RecipeBook& book() {
  return installed();
}

}  // namespace zerav::HdFx
