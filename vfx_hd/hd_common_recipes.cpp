// The common combat effects that belong to no hero and no boss, drawn in the monsters' palette:
// a ground warning that ends in a blast, a bite, a plain hit, a critical hit and a death puff.
#include "vfx_hd/hd_recipes.hpp"

#include <glm/vec3.hpp>

namespace zerav::HdRecipes {

// Layer times count in seconds from the impact at 0, so a negative time starts a layer before the
// blow lands. The number after the time is the priority: HdFx::pick drops a layer whose number is
// above the profile's limit, so a limit of 1 leaves out the layers marked 2.
HdFx::Recipe common(std::string_view kind) {
  // The telegraph starts MARK_SECONDS early and fills over the same MARK_SECONDS, so with no hold
  // it is full at time 0, just as the shock, decal, dust and light go off. Change the two values
  // together.
  if (kind == "marca")
    return {_l("telegraph", -MARK_SECONDS, 1,
               {{"anchor", "ground"},
                {"radius", MARK_RADIUS},
                {"time", MARK_SECONDS},
                {"hold", 0.0},
                {"fade", 0.12},
                {"color", "ff3a2a"},
                {"core", "ffd0a0"}}),
            _l("shock", 0.0, 1,
               {{"anchor", "ground"}, {"radius", 3.6}, {"time", 0.4}, {"color", "ff6a3a"}}),
            _l("decal", 0.0, 1,
               {{"anchor", "ground"}, {"radius", 2.4}, {"color", "2a1008"}, {"core", "ff7a3a"}}),
            _dust(0.0, 2.2, "ground", 18), _light(0.0, 4.0, 7.0, "ground", "ff6a3a")};
  if (kind == "mordida") {
    const Dict bite{{"anchor", "target"}, {"lift", 0.0},  {"radius", 0.8}, {"arc", 100.0},
                    {"width", 0.28},      {"tilt", 70.0}, {"sweep", 0.05}, {"fade", 0.18}};
    // The second slash reuses the same keys 0.03 s after the first and is dropped at a priority
    // limit of 1, which leaves a single cut.
    HdFx::EffectLayer second = _l("slash", -0.03, 2, bite);
    // HdFx::anchor turns this by the yaw and scales it: at scale 1 the cut lies 0.25 to the side
    // of the first.
    second.set("offset", glm::dvec3(0.25, 0.0, 0.0));
    HdFx::Recipe r{_l("slash", -0.06, 1, bite), second};
    append(r, _hit(0.6));
    return r;
  }
  if (kind == "impacto") return _hit(0.8);
  if (kind == "critico") {
    HdFx::Recipe r{_l("flash", 0.0, 1,
                      {{"anchor", "target"}, {"size", 2.2}, {"color", "accent"}, {"rays", 8}}),
                   _l("particles", 0.0, 1,
                      {{"anchor", "target"},
                       {"shape", "shard"},
                       {"count", 16},
                       {"speed", glm::dvec2(4.0, 8.0)},
                       {"life", 0.5},
                       {"size", 0.12},
                       {"color", "main"}}),
                   _light(0.0, 3.0, 5.0, "target", "accent")};
    append(r, _hit(1.3, 0.0, "main"));
    return r;
  }
  if (kind == "muerte")
    return {_l("particles", 0.0, 1,
               {{"anchor", "ground"},
                {"lift", 0.4},
                {"shape", "smoke"},
                {"count", 14},
                {"speed", glm::dvec2(0.6, 1.6)},
                {"spread", 70.0},
                {"dir", glm::dvec3(0.0, 1.0, 0.0)},
                {"life", 1.2},
                {"size", 1.0},
                {"emit_radius", 0.6},
                {"color", "dark"},
                {"gravity", glm::dvec3(0.0, 0.6, 0.0)},
                {"fade_from", 0.2},
                {"size_end", 2.0}}),
            _l("particles", 0.05, 2,
               {{"anchor", "ground"},
                {"lift", 0.4},
                {"shape", "ember"},
                {"count", 20},
                {"speed", glm::dvec2(0.8, 2.0)},
                {"spread", 30.0},
                {"dir", glm::dvec3(0.0, 1.0, 0.0)},
                {"life", 1.4},
                {"size", 0.1},
                {"emit_radius", 0.6},
                {"color", "main"},
                {"gravity", glm::dvec3(0.0, 0.8, 0.0)}}),
            _l("flash", 0.0, 2,
               {{"anchor", "ground"},
                {"lift", 0.6},
                {"size", 1.2},
                {"shape", "glow"},
                {"color", "main"}})};
  // An unknown kind gives an empty recipe, which HdEffect::fire logs and plays as nothing.
  return {};
}

}  // namespace zerav::HdRecipes
