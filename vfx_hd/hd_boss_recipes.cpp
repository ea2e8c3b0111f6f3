// The bosses' layered effects: each boss's blow (its motif, then the base every boss shares),
// rage, and the 23 specials that land when a telegraphed attack resolves. Keys the lists leave
// out take values within the ranges the bosses share (cuts sweep in 0.05 to 0.07 s and fade in
// 0.3 to 0.34 s, rings of 5.5 m last 0.55 s, bursts live 0.7 to 1.2 s).
#include "vfx_hd/hd_recipes.hpp"

#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav::HdRecipes {

namespace {

using HdFx::EffectLayer;
using HdFx::Recipe;

constexpr glm::dvec3 UP{0.0, 1.0, 0.0};

// Lays keys over a copy of base: a key present in both takes the value from keys, the others stay.
// The builders below depend on this for their overridable defaults, and since base is taken by
// value, a dictionary shared by several layers is not changed.
Dict merged(Dict base, const Dict& keys) {
  for (const auto& [key, v] : keys) base.set(key, v);
  return base;
}

// A slash with the bosses' usual timing and colours. Anchor, radius, arc and tilt have no default
// here, so the caller gives them in keys, which can also replace a default: cone_cut passes a
// sweep of 0.07 over the 0.06 here.
EffectLayer cut(double at, int prio, Dict keys) {
  return _l("slash", at, prio,
            merged({{"sweep", 0.06},
                    {"hold", 0.03},
                    {"fade", 0.32},
                    {"width", 0.7},
                    {"intensity", 3.0},
                    {"color", "main"},
                    {"core", "core"},
                    {"tail", "accent"}},
                   keys));
}
// The radius goes in as a default, so a "radius" in keys would win over the argument. No anchor is
// set here; callers that need one pass it, often through front().
EffectLayer ring(double at, int prio, double radius, Dict keys = {}) {
  return _l(
      "shock", at, prio,
      merged({{"radius", radius}, {"time", 0.5}, {"thickness", 0.18}, {"color", "main"}}, keys));
}
// The ring of radius 5.5 most motifs end with.
EffectLayer motif_ring(double at, std::string_view color = "main") {
  // Replaces the 0.5 s and 0.18 of ring with 0.55 s and 0.2; the anchor is left unset.
  return ring(at, 2, 5.5, {{"time", 0.55}, {"thickness", 0.2}, {"color", color}});
}
// Particles built in three steps: the arguments, then the values that suit the shape, then the
// caller's keys. A shape not named below keeps just the first four keys and whatever the caller
// adds.
EffectLayer burst(double at, int prio, std::string_view shape, int count, double life,
                  Dict keys = {}) {
  // The "main" colour is a starting value: smoke turns it to "dark" and ember, petal and glow to
  // "accent", while shard and spark keep it.
  Dict k{{"shape", shape}, {"count", count}, {"life", life}, {"color", "main"}};
  if (shape == "smoke") {
    k.set("speed", glm::dvec2(1.0, 2.5));
    k.set("size", 1.0);
    k.set("color", "dark");
    // Positive gravity makes the smoke rise slowly while size_end doubles its starting size.
    k.set("gravity", glm::dvec3(0.0, 0.5, 0.0));
    k.set("fade_from", 0.2);
    k.set("size_end", 2.0);
  } else if (shape == "shard") {
    k.set("speed", glm::dvec2(4.0, 8.0));
    k.set("size", 0.22);
    k.set("spread", 50.0);
    k.set("dir", UP);
    // Shards are thrown upwards and pulled back by strong gravity: one leaving straight up at 8
    // m/s slows by 12 m/s each second and turns after about 0.67 s, within the 0.8 to 0.9 s of
    // life that most shard bursts here are given.
    k.set("gravity", glm::dvec3(0.0, -12.0, 0.0));
  } else if (shape == "spark") {
    k.set("speed", glm::dvec2(5.0, 10.0));
    k.set("size", 0.08);
    k.set("gravity", glm::dvec3(0.0, -9.0, 0.0));
  } else if (shape == "ember") {
    k.set("speed", glm::dvec2(2.0, 5.0));
    k.set("size", 0.14);
    k.set("color", "accent");
    k.set("dir", UP);
    k.set("gravity", glm::dvec3(0.0, 1.5, 0.0));
  } else if (shape == "petal") {
    k.set("speed", glm::dvec2(1.0, 3.0));
    k.set("size", 0.18);
    k.set("color", "accent");
    k.set("gravity", glm::dvec3(0.0, -0.6, 0.0));
    // Weak gravity together with damping makes petals float down instead of dropping like shards.
    k.set("damping", 1.5);
  } else if (shape == "glow") {
    k.set("speed", glm::dvec2(0.5, 1.6));
    k.set("size", 0.2);
    k.set("color", "accent");
    k.set("dir", UP);
    k.set("gravity", glm::dvec3(0.0, 0.8, 0.0));
  }
  // The caller's keys go on last and beat the shape's values. For a cone_spray of embers the speed
  // is 2 to 5 from the shape, 12 to 18 from spray and finally 10 to 16 from cone_spray.
  return _l("particles", at, prio, merged(std::move(k), keys));
}
// Size has no default, so each caller passes one; the colour, the fade and the six rays can be
// replaced, as "haz" does with ten rays.
EffectLayer flash_at(double at, int prio, Dict keys) {
  return _l("flash", at, prio, merged({{"fade", 0.3}, {"color", "main"}, {"rays", 6}}, keys));
}
// The wind-up glow at the caster.
EffectLayer wind_up(double at, double lift, double size) {
  // Written directly instead of through flash_at, so no "rays" key goes with the glow shape.
  // Callers start it at -0.18 to -0.3 s, ahead of the strike layers; with its fade of 0.4 s, a
  // glow begun at -0.3 lasts until 0.1.
  return _l("flash", at, 2,
            {{"anchor", "caster"},
             {"lift", lift},
             {"size", size},
             {"shape", "glow"},
             {"color", "accent"},
             {"fade", 0.4}});
}
EffectLayer decal_at(double at, int prio, Dict keys) {
  // The life of 2.4 s equals that of the scorch in blow_base, which starts at 0. A motif's decal
  // starting at 0.02 with this default would end at 2.42, after that scorch; the golem's passes
  // 2.2 and ends at 2.22.
  return _l("decal", at, prio, merged({{"life", 2.4}, {"color", "dark"}, {"core", "main"}}, keys));
}
EffectLayer distort_at(double at, Dict keys) {
  // The priority is fixed at 3; the caller gives the anchor and the radius.
  return _l("distort", at, 3, merged({{"strength", 0.05}}, keys));
}
// Time, hold and fade add up to 0.75 s, so a sigil started at -0.3 is gone at 0.45. Callers start
// it 0.25 to 0.3 s early, so that it has formed before the strike at 0.
EffectLayer sigil_at(double at, int prio, double radius, int points, Dict keys = {}) {
  return _l("sigil", at, prio,
            merged({{"radius", radius},
                    {"points", points},
                    {"time", 0.2},
                    {"hold", 0.15},
                    {"fade", 0.4},
                    {"color", "main"},
                    {"core", "core"},
                    {"spin", 1.0}},
                   keys));
}
// A line strike from the caster's chest to `ahead`: `soft` is the wide glowing one.
EffectLayer line_beam(double at, double ahead, double lift, double width, bool soft,
                      Dict keys = {}) {
  // Travel takes 0.1 s, so a beam started at -0.04 reaches its far end at 0.06. The end flashes,
  // rings and cuts of the line specials are timed after that arrival; a longer travel here means
  // moving them as well.
  Dict k{{"anchor", "front"}, {"ahead", ahead},
         {"from_lift", lift}, {"width", width},
         {"travel", 0.1},     {"hold", 0.12},
         {"fade", 0.3},       {"color", "main"},
         {"core", "core"},    {"intensity", soft ? 1.6 : 3.0}};
  // The key is added just for the soft beam; the narrow one leaves glow_pow to the effect's own
  // value.
  if (soft) k.set("glow_pow", 0.7);
  return _l("beam", at, 1, merged(std::move(k), keys));
}
// A narrow burst forward from the caster.
EffectLayer spray(double at, int prio, std::string_view shape, int count, double lift,
                  double spread, Dict keys = {}) {
  // The shape's gravity, size and colour stay, while its speed and spread are replaced, so shards
  // still fall and embers still rise as they fly forward. Life is fixed at 0.7 s unless keys carry
  // another.
  return burst(at, prio, shape, count, 0.7,
               merged({{"anchor", "caster"},
                       {"lift", lift},
                       {"dir_forward", true},
                       {"spread", spread},
                       {"speed", glm::dvec2(12.0, 18.0)},
                       {"damping", 1.5}},
                      keys));
}
// The two keys that place a layer a number of metres ahead. Used alone as a ring's keys, or as the
// base of merged when the layer needs more.
Dict front(double ahead) {
  return {{"anchor", "front"}, {"ahead", ahead}};
}

// ---- Specials ------------------------------------------------------------------------------

Recipe line_special(std::string_view kind) {
  // The line specials share one layout: beams and spray leave the caster, a flash or cut and a
  // ring stand at the far end, and the decal lies at half the distance, here 8 of 16 m. Changing a
  // reach means changing the beams, the end layers and the decal together.
  if (kind == "lanza")
    return {wind_up(-0.3, 0.6, 2.0),
            line_beam(-0.04, 16.0, 0.9, 3.5, true),
            line_beam(-0.04, 16.0, 0.9, 1.4, false),
            spray(-0.04, 1, "ember", 50, 0.9, 8.0),
            flash_at(0.1, 1, merged(front(16.0), {{"lift", 0.8}, {"size", 3.2}})),
            ring(0.1, 2, 3.8, front(16.0)),
            decal_at(0.05, 2, merged(front(8.0), {{"radius", 2.6}})),
            _l("column", 0.1, 2,
               merged(front(16.0), {{"radius", 1.3},
                                    {"height", 4.0},
                                    {"time", 0.12},
                                    {"hold", 0.2},
                                    {"fade", 0.4},
                                    {"color", "main"},
                                    {"core", "core"}})),
            distort_at(0.0, merged(front(10.0), {{"radius", 4.0}})),
            _light(0.0, 5.0, 10.0, "caster")};
  // Smoke starts within 3 m of the midpoint at 7 m, so it covers about 4 to 10 m of the path. Its
  // DUST colour replaces the "dark" that burst gives smoke.
  if (kind == "carga")
    return {wind_up(-0.25, 1.0, 2.2),
            line_beam(-0.05, 14.0, 0.7, 4.0, true),
            line_beam(-0.05, 14.0, 0.7, 1.4, false),
            spray(-0.05, 1, "spark", 50, 0.3, 10.0),
            flash_at(0.15, 1, merged(front(14.0), {{"lift", 0.8}, {"size", 3.2}})),
            ring(0.15, 2, 4.2, front(14.0)),
            burst(0.0, 2, "smoke", 18, 1.0,
                  merged(front(7.0), {{"emit_radius", 3.0}, {"color", DUST}})),
            decal_at(0.05, 2, merged(front(7.0), {{"radius", 2.8}})),
            distort_at(0.0, merged(front(10.0), {{"radius", 4.0}})),
            _light(0.0, 5.0, 10.0, "caster")};
  // Two bolts take the place of the narrow beam, over a single soft one. The thinner starts 0.03 s
  // later but lives 0.04 s less, so they end almost together, at 0.27 and 0.26 s. The last
  // argument switches the light to "accent", matching the bolts.
  if (kind == "rayo")
    return {wind_up(-0.22, 1.4, 2.0),
            _l("lightning", -0.03, 1,
               merged(front(16.0), {{"from_lift", 1.0},
                                    {"width", 0.8},
                                    {"life", 0.3},
                                    {"color", "accent"},
                                    {"core", "core"}})),
            _l("lightning", 0.0, 2,
               merged(front(16.0), {{"from_lift", 0.8},
                                    {"width", 0.4},
                                    {"life", 0.26},
                                    {"color", "accent"},
                                    {"core", "core"}})),
            line_beam(-0.03, 16.0, 0.8, 3.0, true),
            spray(-0.03, 1, "spark", 40, 0.8, 6.0),
            flash_at(0.08, 1, merged(front(16.0), {{"lift", 0.8}, {"size", 3.2}})),
            ring(0.08, 2, 3.6, front(16.0)),
            decal_at(0.04, 2, merged(front(8.0), {{"radius", 2.4}})),
            distort_at(0.0, merged(front(10.0), {{"radius", 3.5}})),
            _light(0.0, 5.0, 10.0, "caster", "accent")};
  // The narrow beam is a thread of 0.25 m drawn in "core" for both colour and core; the soft beam,
  // twelve times wider, follows 0.02 s later. Both have arrived by 0.06, before the flash at 0.08.
  if (kind == "hilo")
    return {wind_up(-0.22, 0.8, 1.8),
            line_beam(-0.06, 15.0, 0.8, 0.25, false, {{"color", "core"}, {"core", "core"}}),
            line_beam(-0.04, 15.0, 0.6, 3.0, true),
            spray(-0.04, 1, "glow", 36, 0.6, 5.0),
            burst(0.0, 2, "smoke", 18, 1.0, merged(front(7.5), {{"emit_radius", 3.0}})),
            flash_at(0.08, 1, merged(front(15.0), {{"lift", 0.6}, {"size", 2.8}})),
            ring(0.08, 2, 3.5, front(15.0)),
            decal_at(0.04, 2, merged(front(7.5), {{"radius", 2.4}})),
            distort_at(0.0, merged(front(10.0), {{"radius", 3.5}})),
            _light(0.0, 4.0, 9.0, "caster")};
  // The longest line, 18 m. A sigil at the feet replaces the wind-up glow; started at -0.3 with
  // 0.2 s to form, it is complete at -0.1, before the first beam leaves at -0.04.
  if (kind == "haz")
    return {sigil_at(-0.3, 2, 2.4, 8, {{"anchor", "feet"}}),
            line_beam(-0.04, 18.0, 1.0, 1.1, false),
            line_beam(-0.03, 18.0, 0.8, 3.0, true),
            spray(-0.03, 1, "glow", 36, 0.9, 5.0),
            flash_at(0.1, 1, merged(front(18.0), {{"lift", 0.8}, {"size", 3.2}, {"rays", 10}})),
            ring(0.1, 2, 3.6, front(18.0)),
            decal_at(0.05, 2, merged(front(9.0), {{"radius", 2.4}})),
            distort_at(0.0, merged(front(10.0), {{"radius", 3.5}})),
            _light(0.0, 5.0, 11.0, "caster")};
  if (kind == "embestida")
    return {
        // The only line special that ends in a cut and not a flash. The cut begins at 0.1, after
        // the beams started at -0.05 have arrived at 0.05.
        wind_up(-0.22, 1.0, 2.2),
        line_beam(-0.05, 14.0, 0.7, 3.5, true),
        line_beam(-0.05, 14.0, 0.8, 1.2, false),
        spray(-0.05, 1, "spark", 40, 0.5, 8.0),
        cut(0.1, 1,
            merged(front(14.0), {{"lift", 1.0}, {"radius", 2.2}, {"arc", 120.0}, {"tilt", 70.0}})),
        ring(0.1, 2, 3.4, front(14.0)),
        decal_at(0.05, 2, merged(front(7.0), {{"radius", 2.6}})),
        distort_at(0.0, merged(front(8.0), {{"radius", 3.5}})),
        _light(0.0, 4.5, 10.0, "caster")};
  // The shortest and widest line: 13 m with a soft beam of 5 m, and a decal of 3 m to match. Its
  // spray is of shards, which keep their strong downward gravity and so drop along the way.
  if (kind == "caparazon")
    return {wind_up(-0.25, 1.0, 2.6),
            line_beam(-0.05, 13.0, 0.7, 5.0, true),
            line_beam(-0.05, 13.0, 0.8, 1.6, false),
            spray(-0.05, 1, "shard", 40, 0.4, 12.0),
            flash_at(0.12, 1, merged(front(13.0), {{"lift", 0.8}, {"size", 3.4}})),
            ring(0.12, 2, 4.0, front(13.0)),
            decal_at(0.05, 2, merged(front(6.5), {{"radius", 3.0}})),
            distort_at(0.0, merged(front(7.0), {{"radius", 4.0}})),
            _light(0.0, 4.5, 11.0, "caster")};
  // A kind without a branch gives an empty recipe, so a line entry added to BOSS_EXTRA draws
  // nothing until it has a branch above.
  return {};
}

// A flat cut at the caster's feet sweeping the cone.
EffectLayer cone_cut(double at, int prio, double lift, double radius, double arc, double width) {
  // Tilt 0 keeps the cut level, and the sweep and fade replace those of cut; hold, intensity and
  // colours stay as cut sets them. The recipes stack these cuts, each later one higher, shorter
  // and narrower than the one before.
  return cut(at, prio,
             {{"anchor", "feet"},
              {"lift", lift},
              {"radius", radius},
              {"arc", arc},
              {"tilt", 0.0},
              {"width", width},
              {"sweep", 0.07},
              {"fade", 0.34}});
}
// A wide burst forward from the caster over the cone.
EffectLayer cone_spray(double at, std::string_view shape, int count, double lift, double spread) {
  // Slower than the 12 to 18 of a plain spray. The recipes pass a spread no wider than half the
  // arc of their first cut, such as 60 for an arc of 120, which keeps the particles about within
  // the swept cone.
  return spray(at, 1, shape, count, lift, spread, {{"speed", glm::dvec2(10.0, 16.0)}});
}

Recipe cone_special(std::string_view kind) {
  // The one cone special without cuts, written out key by key, so the defaults of the helpers do
  // not apply. The cone opens 10.5 m over 16 m of length, a half angle of about 33 degrees; the
  // spreads of 32 and 30 keep smoke and embers just inside it. If the cone is resized, the spreads
  // have to follow.
  if (kind == "aliento")
    return {_l("flash", -0.35, 2,
               {{"anchor", "caster"},
                {"lift", 1.8},
                {"size", 2.2},
                {"shape", "glow"},
                {"color", "accent"},
                {"fade", 0.4}}),
            _l("cone", -0.05, 1,
               {{"anchor", "front"},
                {"ahead", 16.0},
                {"from_lift", 1.6},
                {"spread_radius", 10.5},
                {"spread_up", 1.8},
                {"travel", 0.22},
                {"hold", 0.5},
                {"fade", 0.45},
                {"color", "main"},
                {"core", "accent"},
                {"intensity", 2.2},
                {"fill", 0.45}}),
            _l("particles", -0.05, 1,
               {{"anchor", "caster"},
                {"lift", 1.6},
                {"shape", "smoke"},
                {"count", 36},
                {"speed", glm::dvec2(15.0, 21.0)},
                {"spread", 32.0},
                {"dir_forward", true},
                {"dir_down", 0.26},
                {"life", 0.85},
                {"size", 1.4},
                {"color", "accent"},
                {"gravity", glm::dvec3(0.0, 0.6, 0.0)},
                {"fade_from", 0.3},
                {"size_end", 3.6},
                {"explosive", 0.25},
                {"damping", 2.0}}),
            _l("particles", -0.05, 2,
               {{"anchor", "caster"},
                {"lift", 1.6},
                {"shape", "ember"},
                {"count", 56},
                {"speed", glm::dvec2(17.0, 24.0)},
                {"spread", 30.0},
                {"dir_forward", true},
                {"dir_down", 0.26},
                {"life", 0.75},
                {"size", 0.2},
                {"color", "main"},
                {"gravity", glm::dvec3(0.0)},
                {"explosive", 0.15}}),
            _l("beam", -0.04, 2,
               {{"anchor", "front"},
                {"ahead", 14.0},
                {"from_lift", 1.6},
                {"width", 1.1},
                {"travel", 0.18},
                {"hold", 0.45},
                {"fade", 0.35},
                {"color", "accent"},
                {"core", "core"},
                {"intensity", 2.6}}),
            _l("shock", 0.1, 1,
               {{"anchor", "front"},
                {"ahead", 9.0},
                {"radius", 6.5},
                {"time", 0.55},
                {"color", "accent"},
                {"thickness", 0.16}}),
            _l("decal", 0.12, 2,
               {{"anchor", "front"},
                {"ahead", 8.0},
                {"radius", 5.0},
                {"color", "dark"},
                {"core", "main"},
                {"life", 2.4}}),
            _l("distort", 0.0, 3, {{"anchor", "front"}, {"ahead", 7.0}, {"radius", 6.0}}),
            _light(0.0, 5.0, 12.0, "caster", "main")};
  // The second cut starts at 0.0, just before the first ends its 0.07 s sweep at 0.01, so the two
  // read as one movement. Ring, smoke, decal and distortion are centred 5 m ahead, inside the 8 m
  // reach.
  if (kind == "ala")
    return {wind_up(-0.25, 1.4, 2.0),
            cone_cut(-0.06, 1, 0.5, 8.0, 120.0, 3.4),
            cone_cut(0.0, 1, 0.9, 5.0, 115.0, 2.0),
            cone_spray(-0.04, "ember", 56, 0.8, 60.0),
            ring(0.05, 2, 6.0, front(5.0)),
            burst(0.0, 2, "smoke", 18, 1.0, merged(front(5.0), {{"emit_radius", 4.0}})),
            decal_at(0.06, 2, merged(front(5.0), {{"radius", 4.2}})),
            distort_at(0.0, merged(front(5.0), {{"radius", 5.0}})),
            _light(0.0, 5.0, 10.0, "caster")};
  // The narrowest first cut, 90 degrees. The second starts at 0.04, after the first has finished
  // sweeping at 0.02, so they show as two separate strokes.
  if (kind == "tajo")
    return {wind_up(-0.2, 1.4, 2.0),
            cone_cut(-0.05, 1, 0.6, 7.4, 90.0, 3.0),
            cone_cut(0.04, 1, 1.0, 4.6, 85.0, 1.8),
            cone_spray(-0.02, "shard", 40, 0.9, 40.0),
            ring(0.04, 2, 4.8, front(4.5)),
            burst(0.02, 2, "smoke", 16, 1.0, merged(front(4.5), {{"emit_radius", 3.2}})),
            decal_at(0.05, 2, merged(front(4.5), {{"radius", 3.4}})),
            distort_at(0.0, merged(front(4.5), {{"radius", 4.5}})),
            _light(0.0, 4.0, 9.0, "caster")};
  // The widest cone, 140 degrees, with a spread of 68 to fill it. The decal takes "main" and
  // "core" in place of the default "dark" and "main", so it shows as coloured light and not as a
  // scorch.
  if (kind == "abanico")
    return {wind_up(-0.22, 1.4, 2.0),
            cone_cut(-0.05, 1, 0.4, 8.2, 140.0, 3.6),
            cone_cut(0.04, 1, 0.7, 5.0, 135.0, 2.2),
            cone_spray(-0.03, "shard", 48, 0.8, 68.0),
            ring(0.05, 2, 6.0, front(5.0)),
            burst(0.04, 2, "petal", 22, 1.1, merged(front(4.0), {{"emit_radius", 3.5}})),
            decal_at(0.06, 2,
                     merged(front(5.0), {{"radius", 4.4}, {"color", "main"}, {"core", "core"}})),
            distort_at(0.0, merged(front(5.0), {{"radius", 5.0}})),
            _light(0.0, 4.0, 10.0, "caster")};
  // The longest first cut, 9 m, so the ground layers move out to 5.5 m ahead. The spray already
  // carries the petals; no second burst is added.
  if (kind == "flor")
    return {wind_up(-0.22, 1.4, 2.2),
            cone_cut(-0.05, 1, 0.4, 9.0, 100.0, 3.4),
            cone_cut(0.04, 1, 0.7, 5.5, 95.0, 2.0),
            cone_spray(-0.03, "petal", 44, 0.9, 45.0),
            ring(0.05, 2, 6.0, front(5.5)),
            decal_at(0.06, 2, merged(front(5.5), {{"radius", 4.6}})),
            distort_at(0.0, merged(front(5.5), {{"radius", 5.0}})),
            _light(0.0, 4.0, 11.0, "caster")};
  // Three cuts 0.03 s apart, each sweeping for 0.07 s, so they overlap like the marks of one
  // swipe. Each is 1.8 m shorter, 0.4 m higher and 4 degrees narrower than the one before; the
  // last has priority 2.
  if (kind == "zarpazo")
    return {wind_up(-0.18, 1.4, 2.0),
            cone_cut(-0.05, 1, 0.4, 7.4, 100.0, 3.2),
            cone_cut(-0.02, 1, 0.8, 5.6, 96.0, 2.2),
            cone_cut(0.01, 2, 1.2, 3.8, 92.0, 1.6),
            cone_spray(-0.02, "spark", 40, 0.8, 36.0),
            ring(0.05, 2, 5.0, front(4.5)),
            decal_at(0.05, 2, merged(front(4.5), {{"radius", 3.8}})),
            distort_at(0.0, merged(front(4.5), {{"radius", 4.5}})),
            _light(0.0, 4.0, 9.0, "caster")};
  // As with the lines, a cone kind without a branch draws nothing.
  return {};
}

// The beam comes down in 0.07 s, so callers start it that much before the impact: at -0.07 it
// lands at 0.0, together with the flash and ring. A changed travel needs the same change in those
// start times.
EffectLayer sky_beam(double at, double height, double width) {
  return _l("beam", at, 1,
            {{"anchor", "ground"},
             {"from_sky", true},
             {"height", height},
             {"width", width},
             {"travel", 0.07},
             {"hold", 0.06},
             {"fade", 0.3},
             {"color", "main"},
             {"core", "core"},
             {"intensity", 3.8}});
}
// Rises in 0.1 s from a start at -0.04, so it reaches full height at 0.06, just after the flash
// and ring of the impact.
EffectLayer strike_column(double at, double radius) {
  return _l("column", at, 1,
            {{"anchor", "ground"},
             {"radius", radius},
             {"height", 4.0},
             {"time", 0.1},
             {"hold", 0.15},
             {"fade", 0.4},
             {"color", "main"},
             {"core", "core"}});
}
EffectLayer drifting_petals(double at) {
  // Petals start 1.5 m up over a radius of 3 m and float down. Begun at 0.05, they last until 1.45
  // s, longer than the other particles of the circle specials.
  return burst(at, 3, "petal", 24, 1.4,
               {{"anchor", "ground"}, {"lift", 1.5}, {"emit_radius", 3.0}});
}

Recipe circle_special(std::string_view kind) {
  // In each circle special the distortion has the same radius as the ring, 4.5 m here; keep the
  // two equal when resizing one.
  if (kind == "caida")
    return {
        // Turns the other way and faster than the sigils from sigil_at, -1.4 against 1.0. It is
        // written out because its time and hold are longer too.
        _l("sigil", -0.3, 2,
           {{"anchor", "ground"},
            {"radius", 4.3},
            {"points", 6},
            {"time", 0.25},
            {"hold", 0.2},
            {"fade", 0.4},
            {"color", "main"},
            {"core", "core"},
            {"spin", -1.4}}),
        sky_beam(-0.08, 11.0, 1.5),
        _l("flash", 0.0, 1,
           {{"anchor", "ground"}, {"lift", 0.6}, {"size", 3.4}, {"color", "core"}, {"rays", 6}}),
        _l("shock", 0.0, 1,
           {{"anchor", "ground"},
            {"radius", 4.5},
            {"time", 0.42},
            {"color", "main"},
            {"thickness", 0.18}}),
        _l("particles", 0.0, 2,
           {{"anchor", "ground"},
            {"lift", 0.2},
            {"shape", "shard"},
            {"count", 30},
            {"speed", glm::dvec2(4.0, 9.0)},
            {"spread", 55.0},
            {"dir", UP},
            {"life", 0.8},
            {"size", 0.2},
            {"color", "main"},
            {"gravity", glm::dvec3(0.0, -12.0, 0.0)}}),
        _dust(0.02, 3.0, "ground", 16),
        _l("decal", 0.03, 2,
           {{"anchor", "ground"},
            {"radius", 3.0},
            {"color", "dark"},
            {"core", "main"},
            {"life", 2.2}}),
        _l("distort", 0.0, 3, {{"anchor", "ground"}, {"radius", 4.5}}),
        _light(0.0, 4.5, 8.0, "target", "main")};
  // The anchor keys shared by the recipes below. merged works on a copy, so they can be the base
  // of many layers.
  const Dict at_ground{{"anchor", "ground"}};
  // The sigil of 5.2 m lies just inside the ring of 5.5 m and starts to fade at 0.05, as the
  // falling petals begin. The decal is recoloured to "main" and "core", so it glows instead of
  // looking burnt.
  if (kind == "loto")
    return {sigil_at(-0.3, 2, 5.2, 8, at_ground),
            strike_column(-0.04, 1.6),
            flash_at(0.0, 1, merged(at_ground, {{"lift", 0.8}, {"size", 3.6}})),
            ring(0.0, 1, 5.5, at_ground),
            burst(0.0, 2, "shard", 34, 0.9, merged(at_ground, {{"lift", 0.3}})),
            drifting_petals(0.05),
            decal_at(0.03, 2,
                     merged(at_ground, {{"radius", 3.6}, {"color", "main"}, {"core", "core"}})),
            distort_at(0.0, merged(at_ground, {{"radius", 5.5}})),
            _light(0.0, 4.5, 9.0, "target")};
  // Without a sigil, the beam from the sky is the only early layer; it starts at -0.07 and lands
  // at 0.0. The spark shape sets no direction of its own, so the upward one and its spread are
  // given here.
  if (kind == "martillo")
    return {sky_beam(-0.07, 10.0, 1.8),
            flash_at(0.0, 1, merged(at_ground, {{"lift", 0.6}, {"size", 3.6}})),
            ring(0.0, 1, 5.0, at_ground),
            burst(0.0, 1, "shard", 28, 0.9, merged(at_ground, {{"lift", 0.3}})),
            burst(0.0, 2, "spark", 36, 0.6,
                  merged(at_ground, {{"lift", 0.3}, {"dir", UP}, {"spread", 70.0}})),
            _dust(0.03, 3.4, "ground", 18),
            decal_at(0.02, 2, merged(at_ground, {{"radius", 3.2}})),
            distort_at(0.0, merged(at_ground, {{"radius", 5.0}})),
            _light(0.0, 5.0, 9.0, "target")};
  // The decal has priority 1 here, against 2 in most of the circle specials. The three bursts
  // start 0.05 s apart, and smoke and sparks are emitted over 3.2 and 3 m, inside the 3.6 m of the
  // decal.
  if (kind == "charco")
    return {sigil_at(-0.25, 2, 4.8, 8, at_ground),
            flash_at(0.0, 1, merged(at_ground, {{"lift", 0.5}, {"size", 3.2}})),
            ring(0.0, 1, 5.0, at_ground),
            decal_at(0.02, 1, merged(at_ground, {{"radius", 3.6}})),
            burst(0.0, 2, "glow", 30, 1.0, merged(at_ground, {{"lift", 0.2}})),
            burst(0.05, 2, "smoke", 18, 1.2, merged(at_ground, {{"emit_radius", 3.2}})),
            burst(0.1, 2, "spark", 16, 0.7, merged(at_ground, {{"emit_radius", 3.0}, {"dir", UP}})),
            distort_at(0.0, merged(at_ground, {{"radius", 5.0}})),
            _light(0.0, 4.0, 8.0, "target")};
  // Built like "loto" but a little smaller, with a ring of 5 m against 5.5. Petals thrown up
  // replace the shards, and the decal keeps the default dark look.
  if (kind == "petalos")
    return {sigil_at(-0.3, 2, 4.8, 8, at_ground),
            strike_column(-0.04, 1.5),
            flash_at(0.0, 1, merged(at_ground, {{"lift", 0.8}, {"size", 3.4}})),
            ring(0.0, 1, 5.0, at_ground),
            burst(0.0, 2, "petal", 34, 1.0, merged(at_ground, {{"lift", 0.4}, {"dir", UP}})),
            drifting_petals(0.05),
            decal_at(0.03, 2, merged(at_ground, {{"radius", 3.6}})),
            distort_at(0.0, merged(at_ground, {{"radius", 5.0}})),
            _light(0.0, 4.5, 9.0, "target")};
  // The largest circle: ring and distortion of 6 m, a sigil of 5.8 and a decal of 4.2. No column
  // or beam comes down, so the impact spreads along the ground.
  if (kind == "pisoton")
    return {sigil_at(-0.25, 2, 5.8, 6, at_ground),
            flash_at(0.0, 1, merged(at_ground, {{"lift", 0.6}, {"size", 3.6}})),
            ring(0.0, 1, 6.0, at_ground),
            decal_at(0.02, 1, merged(at_ground, {{"radius", 4.2}})),
            burst(0.0, 1, "shard", 32, 0.9, merged(at_ground, {{"lift", 0.2}})),
            _dust(0.05, 4.0, "ground", 16),
            distort_at(0.0, merged(at_ground, {{"radius", 6.0}})),
            _light(0.0, 4.5, 9.0, "target")};
  // A circle kind without a branch draws nothing.
  return {};
}

// The numbers that differ between the ring-shaped specials, which otherwise share one recipe in
// donut_special. Radii are in metres from the ground point, times in seconds.
struct Donut {
  std::string_view kind;
  // A little less than outer_radius, so the drawing on the ground stays inside the outer ring.
  double sigil_radius;
  int points;
  double spin;
  // Four strikes stand at radius crown, turned by phase radians, the earliest at time first. The
  // crown lies about midway between the rings: for "anillo" (3.6 + 10.0) / 2 is 6.8, against 6.75.
  double crown, phase, first;
  // The outer ring comes at its own time; the inner one starts at 0.08 for each kind.
  double outer_at, outer_radius, outer_thickness;
  double inner_radius, inner_thickness;
  // Passed to the light at the target.
  double energy, range;
};
// Filled by position, so a new field or a changed order in Donut must be matched in each row. In
// the first row 6.75, 0.4 and -0.04 are crown, phase and first, and 0.02, 10.0 and 0.16 describe
// the outer ring.
constexpr Donut DONUTS[] = {
    {"anillo", 9.8, 12, 1.0, 6.75, 0.4, -0.04, 0.02, 10.0, 0.16, 3.6, 0.14, 5.0, 12.0},
    {"astral", 11.6, 12, 0.8, 8.5, 0.8, -0.06, 0.03, 12.0, 0.14, 5.1, 0.14, 5.0, 13.0},
    {"temblor", 9.6, 8, 0.5, 7.0, 0.4, -0.04, 0.03, 10.0, 0.14, 4.1, 0.14, 4.5, 11.0},
    {"puno", 8.6, 6, 0.3, 6.0, 0.6, -0.02, 0.03, 9.0, 0.16, 3.1, 0.16, 4.5, 10.0},
};

// The keys of one crown strike, without its place: donut_special adds anchor and offset. The "fx"
// key must be present, because the layer's effect name is read from it.
Dict crown_strike(std::string_view kind) {
  if (kind == "anillo")
    return {{"fx", "lightning"}, {"from_sky", true}, {"height", 11.0},
            {"width", 0.6},      {"life", 0.3},      {"flickers", 3}};
  // The beam takes 0.06 s to come down; with the first strike of this kind at -0.06, it lands at
  // 0.0.
  if (kind == "astral")
    return {{"fx", "beam"},   {"from_sky", true}, {"height", 12.0}, {"width", 1.0},
            {"travel", 0.06}, {"hold", 0.06},     {"fade", 0.28},   {"color", "main"},
            {"core", "core"}, {"intensity", 3.6}};
  if (kind == "temblor")
    return {{"fx", "column"}, {"radius", 1.0},   {"height", 3.6},  {"time", 0.08}, {"hold", 0.1},
            {"fade", 0.3},    {"color", "main"}, {"core", "core"}, {"rise", 2.0}};
  // The fallback, reached by "puno" and by a new row of DONUTS without a branch above. The narrow
  // spread of 25 and strong gravity send the shards up in a tight column that soon falls back.
  return {{"fx", "particles"},
          {"lift", 0.2},
          {"shape", "shard"},
          {"count", 14},
          {"speed", glm::dvec2(4.0, 8.0)},
          {"spread", 25.0},
          {"dir", UP},
          {"life", 0.9},
          {"size", 0.4},
          {"color", "accent"},
          {"core", "main"},
          {"gravity", glm::dvec3(0.0, -16.0, 0.0)}};
}

// Finds the row for the kind and builds sigil, four crown strikes, outer ring, inner ring and
// light from it. Only the strikes change their effect with the kind.
Recipe donut_special(std::string_view kind) {
  for (const Donut& d : DONUTS) {
    if (d.kind != kind) continue;
    // Shorter than sigil_at: 0.15 + 0.05 + 0.25 s from -0.2 ends at 0.25, so the sigil is gone
    // while the rings are still spreading.
    Recipe r{_l("sigil", -0.2, 2,
                {{"anchor", "ground"},
                 {"radius", d.sigil_radius},
                 {"points", d.points},
                 {"spin", d.spin},
                 {"time", 0.15},
                 {"hold", 0.05},
                 {"fade", 0.25},
                 {"color", "main"},
                 {"core", "accent"}})};
    const Dict strike = crown_strike(kind);
    for (int i = 0; i < 4; ++i) {
      // A quarter turn per strike plus the phase. For "anillo", strike 0 stands at 0.4 rad, which
      // is an offset of about (6.22, 0, 2.63), and strike 1 a quarter turn on, at about (-2.63, 0,
      // 6.22).
      const double a = i * std::numbers::pi / 2.0 + d.phase;
      // A copy for each strike, so that the offset set here does not reach the shared keys.
      Dict k = strike;
      k.set("anchor", "ground");
      k.set("offset", glm::dvec3(d.crown * std::cos(a), 0.0, d.crown * std::sin(a)));
      // The strikes run round the crown 0.03 s apart: from a first time of -0.04 they start at
      // -0.04, -0.01, 0.02 and 0.05. The first two have priority 1, the last two 2.
      r.push_back(_l(strike.get_text("fx"), d.first + 0.03 * i, i < 2 ? 1 : 2, k));
    }
    r.push_back(_l("shock", d.outer_at, 1,
                   {{"anchor", "ground"},
                    {"radius", d.outer_radius},
                    {"time", 0.5},
                    {"thickness", d.outer_thickness},
                    {"color", "main"}}));
    // Starts after the outer ring but is shorter, so it ends first: 0.08 + 0.35 is 0.43, against
    // 0.02 + 0.5 = 0.52 for "anillo".
    r.push_back(_l("shock", 0.08, 2,
                   {{"anchor", "ground"},
                    {"radius", d.inner_radius},
                    {"time", 0.35},
                    {"thickness", d.inner_thickness},
                    {"color", "accent"}}));
    r.push_back(_light(0.0, d.energy, d.range, "target", "main"));
    return r;
  }
  // Reached when the kind has no row in DONUTS; the recipe is then empty.
  return {};
}

// Finds the kind in BOSS_EXTRA and lets its shape choose the builder, which looks the kind up
// again. A new special therefore needs both its entry there and a branch or row in the builder for
// that shape.
Recipe special(std::string_view kind) {
  for (const Special& s : BOSS_EXTRA) {
    if (s.kind != kind) continue;
    if (s.shape == "line") return line_special(kind);
    if (s.shape == "cone") return cone_special(kind);
    if (s.shape == "circle") return circle_special(kind);
    // Any shape other than the three above is taken as a donut.
    return donut_special(kind);
  }
  return {};
}

// Asked by boss before it calls special, so that a kind outside the table becomes an ordinary blow
// and not an empty recipe.
bool is_special(std::string_view kind) {
  return std::any_of(BOSS_EXTRA.begin(), BOSS_EXTRA.end(),
                     [&](const Special& s) { return s.kind == kind; });
}

// The seven layers that follow the motif in an ordinary blow, each starting at 0.0, while most
// motifs open slightly earlier. The decal's 2.4 s makes it the longest of the layers timed here.
Recipe blow_base() {
  Recipe r{
      _l("flash", 0.0, 1, {{"anchor", "target"}, {"size", 2.6}, {"color", "main"}, {"rays", 6}}),
      _l("shock", 0.0, 1, {{"anchor", "ground"}, {"radius", 4.0}, {"time", 0.45}}),
      _l("decal", 0.0, 1,
         {{"anchor", "ground"},
          {"radius", 2.2},
          {"color", "dark"},
          {"core", "main"},
          {"life", 2.4}}),
      _dust(0.0, 1.8, "ground", 18),
      _l("particles", 0.0, 2,
         {{"anchor", "target"},
          {"shape", "spark"},
          {"count", 30},
          {"speed", glm::dvec2(6.0, 11.0)},
          {"life", 0.45},
          {"size", 0.09},
          {"color", "main"}}),
      _l("distort", 0.0, 3, {{"anchor", "ground"}, {"radius", 4.0}, {"strength", 0.05}}),
      _light(0.0, 4.0, 8.0, "target", "main")};
  return r;
}

}  // namespace

// Parallel slashes side by side, centred on the target and started one after another. A count of
// zero gives an empty recipe.
HdFx::Recipe _claws(int count, double radius) {
  HdFx::Recipe r;
  for (int i = 0; i < count; ++i) {
    // For three claws the starts are -0.08, -0.055 and -0.03 and the offsets -0.45, 0 and 0.45 m.
    // Dividing by 2.0 keeps the half steps: two claws stand at -0.225 and 0.225. Colour, core,
    // hold and intensity are not set, as this does not go through cut.
    r.push_back(_l("slash", -0.08 + 0.025 * i, 1,
                   {{"anchor", "target"},
                    {"lift", 0.8},
                    {"offset", glm::dvec3(0.45 * (i - (count - 1) / 2.0), 0.0, 0.0)},
                    {"radius", radius},
                    {"arc", 110.0},
                    {"tilt", 70.0},
                    {"width", 0.35},
                    {"sweep", 0.06},
                    {"fade", 0.3},
                    {"tail", "accent"}}));
  }
  return r;
}

// The layers that tell one boss's blow from another's, chosen by exact id. An unknown id gives an
// empty recipe, and boss then draws the shared base alone.
HdFx::Recipe _boss_motif(std::string_view id) {
  // Two cuts cross, one nearly upright at 85 degrees and one at 25. The first has swept by -0.03
  // and the second by 0.0, so the cross is complete at the moment of impact. The colours step down
  // from "core" with a "main" tail to "main" with an "accent" tail.
  if (id == "shadow_phantom_swordsman")
    return {_l("slash", -0.1, 1,
               {{"anchor", "target"},
                {"lift", 1.2},
                {"radius", 2.8},
                {"arc", 150.0},
                {"tilt", 85.0},
                {"width", 0.85},
                {"sweep", 0.07},
                {"hold", 0.03},
                {"fade", 0.34},
                {"color", "core"},
                {"tail", "main"},
                {"intensity", 3.4}}),
            _l("slash", -0.06, 1,
               {{"anchor", "target"},
                {"lift", 1.1},
                {"radius", 2.5},
                {"arc", 140.0},
                {"tilt", 25.0},
                {"width", 0.7},
                {"sweep", 0.06},
                {"hold", 0.03},
                {"fade", 0.3},
                {"color", "main"},
                {"tail", "accent"},
                {"intensity", 3.0}}),
            _l("shock", 0.08, 2,
               {{"anchor", "ground"},
                {"radius", 5.5},
                {"time", 0.55},
                {"color", "main"},
                {"thickness", 0.2}}),
            _l("particles", 0.0, 2,
               {{"anchor", "target"},
                {"shape", "smoke"},
                {"count", 12},
                {"speed", glm::dvec2(1.0, 2.5)},
                {"life", 1.0},
                {"size", 1.0},
                {"color", "dark"},
                {"gravity", glm::dvec3(0.0, 0.5, 0.0)},
                {"fade_from", 0.2},
                {"size_end", 2.0}})};
  if (id == "abyssal_void_dragon") {
    // Shared by the three cuts; the outer two lay a sideways offset over a copy of it.
    const Dict rake{
        {"anchor", "target"}, {"lift", 1.0}, {"radius", 2.6}, {"arc", 120.0}, {"tilt", 70.0}};
    // Starts 0.025 s apart with a sweep of 0.06 s overlap, so the marks 0.6 m apart read as one
    // rake from side to side. The ring follows once the last sweep has ended at 0.02.
    return {cut(-0.09, 1, merged(rake, {{"offset", glm::dvec3(-0.6, 0.0, 0.0)}})),
            cut(-0.065, 1, rake),
            cut(-0.04, 2, merged(rake, {{"offset", glm::dvec3(0.6, 0.0, 0.0)}})),
            motif_ring(0.08, "accent")};
  }
  if (id == "ancient_stone_golem_guardian")
    return {
        // No cut here: flash, ring, shards and decal make it a heavy ground impact. The flash
        // takes "core" over the default "main".
        flash_at(0.0, 1, {{"anchor", "ground"}, {"lift", 0.5}, {"size", 2.8}, {"color", "core"}}),
        ring(0.05, 1, 4.5, {{"thickness", 0.22}}),
        burst(0.0, 1, "shard", 26, 0.9, {{"anchor", "ground"}, {"lift", 0.2}}),
        // Shorter than the base's scorch, which sets the blow's length.
        decal_at(0.02, 2, {{"anchor", "ground"}, {"radius", 2.4}, {"life", 2.2}})};
  if (id == "bloodmoon_wolf_lord") {
    HdFx::Recipe r = _claws(3, 1.6);
    // The same 4 m and 0.45 s as the base's own ring, but 0.05 s later, so a second ring follows
    // the first outwards. It is smaller than the 5.5 m of motif_ring.
    r.push_back(_l("shock", 0.05, 2,
                   {{"anchor", "ground"},
                    {"radius", 4.0},
                    {"time", 0.45},
                    {"color", "main"},
                    {"thickness", 0.2}}));
    return r;
  }
  // The sigil has formed by -0.1, and the beam started at -0.06 comes down in 0.06 s to land at
  // 0.0. It is not sky_beam, whose travel, hold and intensity differ.
  if (id == "celestial_astral_sage")
    return {sigil_at(-0.3, 2, 3.4, 12, {{"anchor", "ground"}}),
            _l("beam", -0.06, 1,
               {{"anchor", "ground"},
                {"from_sky", true},
                {"height", 10.0},
                {"width", 1.3},
                {"travel", 0.06},
                {"hold", 0.05},
                {"fade", 0.3},
                {"color", "main"},
                {"core", "core"}}),
            motif_ring(0.08, "accent"),
            burst(0.0, 1, "glow", 22, 1.0, {{"anchor", "ground"}, {"lift", 0.3}})};
  // Two rings: 5 m at 0.05, then a smaller "accent" one of 3 m at 0.12, so a second wave is seen
  // inside the first.
  if (id == "colossal_jade_tortoise_spirit")
    return {flash_at(0.0, 1, {{"anchor", "ground"}, {"lift", 0.6}, {"size", 3.0}, {"rays", 8}}),
            ring(0.05, 1, 5.0), ring(0.12, 2, 3.0, {{"color", "accent"}}),
            burst(0.0, 1, "shard", 26, 0.9, {{"anchor", "ground"}, {"lift", 0.3}})};
  // The beam arrives after its travel of 0.07 s, at 0.0, exactly when the column starts to rise.
  // The embers are emitted over 1.6 m, the radius of the column, so they seem to come off it;
  // change both together.
  if (id == "crimson_phoenix_demon_warlord")
    return {_l("beam", -0.07, 1,
               {{"anchor", "target"},
                {"lift", 0.9},
                {"width", 1.0},
                {"travel", 0.07},
                {"hold", 0.05},
                {"fade", 0.3},
                {"color", "main"},
                {"core", "core"}}),
            _l("column", 0.0, 1,
               {{"anchor", "ground"},
                {"radius", 1.6},
                {"height", 4.5},
                {"time", 0.12},
                {"hold", 0.2},
                {"fade", 0.4},
                {"color", "main"},
                {"core", "core"}}),
            burst(0.0, 2, "ember", 44, 1.0, {{"anchor", "ground"}, {"emit_radius", 1.6}}),
            motif_ring(0.08, "accent")};
  if (id == "frost_lotus_empress")
    return {
        // The cut has finished sweeping at -0.02, so shards and then petals appear as its result.
        // The petals, at 0.05, hang on the target and the shards on the ground.
        cut(-0.08, 1,
            {{"anchor", "target"}, {"lift", 1.1}, {"radius", 2.6}, {"arc", 140.0}, {"tilt", 60.0}}),
        burst(0.0, 1, "shard", 26, 0.9, {{"anchor", "ground"}, {"lift", 0.3}}), motif_ring(0.08),
        burst(0.05, 2, "petal", 18, 1.1, {{"anchor", "target"}})};
  // A nearly upright cut whose "accent" colour equals the default tail, so it does not shift in
  // hue along its length. Column and embers follow at 0.0, the embers emitted over slightly more
  // than the column's radius, 1.2 against 1.1.
  if (id == "ironclad_demon_general")
    return {cut(-0.09, 1,
                {{"anchor", "target"},
                 {"lift", 1.3},
                 {"radius", 2.4},
                 {"arc", 130.0},
                 {"tilt", 88.0},
                 {"color", "accent"}}),
            _l("column", 0.0, 2,
               {{"anchor", "ground"},
                {"radius", 1.1},
                {"height", 2.8},
                {"time", 0.1},
                {"hold", 0.15},
                {"fade", 0.4},
                {"color", "main"},
                {"core", "core"}}),
            motif_ring(0.08),
            burst(0.0, 1, "ember", 30, 0.9, {{"anchor", "ground"}, {"emit_radius", 1.2}})};
  // After a nearly upright cut, the main bolt strikes at -0.02 and a thinner one 0.06 s later,
  // about 1.8 m to the side. The second lives a little less, so they end close together, at 0.28
  // and 0.30 s.
  if (id == "thunderous_oni_monk")
    return {_l("slash", -0.08, 1,
               {{"anchor", "target"},
                {"lift", 1.3},
                {"radius", 2.2},
                {"arc", 120.0},
                {"tilt", 88.0},
                {"width", 0.9},
                {"sweep", 0.06},
                {"hold", 0.03},
                {"fade", 0.28},
                {"color", "core"},
                {"tail", "main"},
                {"intensity", 3.4}}),
            _l("lightning", -0.02, 1,
               {{"anchor", "ground"},
                {"from_sky", true},
                {"height", 10.0},
                {"width", 0.7},
                {"life", 0.3}}),
            _l("lightning", 0.04, 2,
               {{"anchor", "ground"},
                {"offset", glm::dvec3(1.6, 0.0, 0.8)},
                {"from_sky", true},
                {"height", 9.0},
                {"width", 0.4},
                {"life", 0.26}}),
            _l("shock", 0.08, 2,
               {{"anchor", "ground"},
                {"radius", 5.5},
                {"time", 0.55},
                {"color", "main"},
                {"thickness", 0.2}})};
  if (id == "underworld_blood_lotus_king") {
    // Kept in a variable because cut puts a "hold" in each layer, and keys passed to it can
    // replace that value but not remove it. The erase has to come after the call and before the
    // layer goes into the list.
    EffectLayer c =
        cut(-0.06, 1,
            {{"anchor", "target"}, {"lift", 0.9}, {"radius", 1.8}, {"arc", 130.0}, {"tilt", 60.0}});
    c.erase("hold");  // the kind's own hold
    return {sigil_at(-0.25, 2, 3.0, 8, {{"anchor", "ground"}}), c,
            burst(0.0, 1, "petal", 28, 1.0, {{"anchor", "ground"}, {"lift", 0.4}, {"dir", UP}}),
            ring(0.06, 2, 4.5, {{"color", "accent"}})};
  }
  // Two mirrored cuts that close on the target like fangs: offsets of -0.4 and 0.4 m, tilts of 75
  // and -75, the second 0.02 s later. The tails differ so that the two can be told apart.
  if (id == "venomsilk_spider_matriarch")
    return {cut(-0.08, 1,
                {{"anchor", "target"},
                 {"lift", 1.0},
                 {"offset", glm::dvec3(-0.4, 0.0, 0.0)},
                 {"radius", 2.2},
                 {"arc", 110.0},
                 {"tilt", 75.0},
                 {"color", "core"},
                 {"tail", "main"}}),
            cut(-0.06, 1,
                {{"anchor", "target"},
                 {"lift", 1.0},
                 {"offset", glm::dvec3(0.4, 0.0, 0.0)},
                 {"radius", 2.2},
                 {"arc", 110.0},
                 {"tilt", -75.0},
                 {"color", "core"},
                 {"tail", "accent"}}),
            motif_ring(0.08),
            burst(0.0, 2, "glow", 20, 1.0, {{"anchor", "ground"}, {"lift", 0.3}})};
  return {};
}

// Chooses the recipe for a boss and an attack kind. Rage and the specials depend on the kind
// alone; the id matters just for ordinary blows, which are what any other kind becomes.
HdFx::Recipe boss(std::string_view id, std::string_view kind) {
  if (kind == "enojo")
    return {_l("rage", 0.0, 1, {{"radius", 1.6}, {"height", 3.6}, {"hold", 3.0}})};
  // Must come before the motif, since a special replaces the whole blow and gets neither motif nor
  // base.
  if (is_special(kind)) return special(kind);
  HdFx::Recipe r = _boss_motif(id);
  // The base goes after the motif, so the boss's own layers stand first in the list; for an
  // unknown id the base is the whole blow.
  append(r, blow_base());
  return r;
}

}  // namespace zerav::HdRecipes
