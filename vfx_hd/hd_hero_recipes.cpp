// The strikes of the eight heroes, one recipe for each of their five slots. Keys the lists do
// not name take values within the ranges the recipes share (crescents sweep in 0.04 to 0.14 s,
// rings expand in 0.32 to 0.55 s, and so on), chosen so that each recipe's lead and tail are the
// ones its hero's timing was designed for.
#include "vfx_hd/hd_recipes.hpp"

#include <glm/vec3.hpp>

#include <cmath>
#include <numbers>

namespace zerav::HdRecipes {

namespace {

using HdFx::EffectLayer;
using HdFx::Recipe;

// The y axis is vertical throughout: a positive y in a dir or gravity vector points up, a negative
// one down.
constexpr glm::dvec3 UP{0.0, 1.0, 0.0};
constexpr glm::dvec3 DOWN{0.0, -1.0, 0.0};

// The offset of spot i of a ring of n spots of radius r (x across the facing, z along it).
glm::dvec3 ring_spot(int i, int n, double r) {
  // The product is a double before it meets n, so no integer division takes place. Spots run from
  // i = 0 to n - 1, since i = n lands on spot 0 again, and n must not be zero. The callers use
  // rings of 3, 4 and 5.
  const double a = 2.0 * std::numbers::pi * i / n;
  // Spot 0 lies at (r, 0, 0). With n = 4 and r = 2, spot 1 has an angle of a quarter turn and lies
  // at about (0, 0, 2), and spot 2 at about (-2, 0, 0). The height is left at zero, so a ring is
  // flat.
  return {r * std::cos(a), 0.0, r * std::sin(a)};
}

// The common shapes, with their shared lengths.
EffectLayer slash(double at, int prio, Dict keys) {
  // The sweep of 0.08 sets the timing of the recipes below: a slash placed at -0.08 finishes its
  // sweep at 0.0, and slashes spaced 0.08 apart follow each other without a gap. Changing this
  // default shifts the rhythm of every recipe that doesn't name its own sweep.
  Dict k{{"sweep", 0.08}, {"fade", 0.22}, {"color", "main"}, {"core", "core"}, {"tail", "accent"}};
  // The caller's keys are set after the defaults so that they win. This relies on set replacing a
  // key that is already there, and the same order is kept in the other builders that take keys.
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("slash", at, prio, k);
}
// There is no default size here, so each caller has to name one. The sizes used range from 1.3 to
// 4.5.
EffectLayer flash(double at, int prio, Dict keys) {
  Dict k{{"fade", 0.25}, {"color", "main"}, {"rays", 6}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("flash", at, prio, k);
}
EffectLayer burst(double at, int prio, std::string_view shape, int count, double life, Dict keys) {
  // Shape, count and life come from the parameters, but they go in before the caller's keys, so a
  // key of the same name would still override them. The shape names passed in are string literals,
  // which outlive the call.
  Dict k{{"shape", shape}, {"count", count}, {"life", life}, {"color", "accent"}};
  // Each shape brings its own speed range, size and gravity. A shape that matches no branch isn't
  // rejected: it leaves with just the four keys above plus whatever the caller gives, so a new
  // shape needs a branch here or a full set of keys from its callers.
  if (shape == "spark") {
    k.set("speed", glm::dvec2(4.0, 9.0));
    k.set("size", 0.07);
    k.set("gravity", glm::dvec3(0.0, -9.0, 0.0));
  } else if (shape == "shard") {
    k.set("speed", glm::dvec2(3.0, 7.0));
    k.set("size", 0.12);
    k.set("gravity", glm::dvec3(0.0, -8.0, 0.0));
  } else if (shape == "petal") {
    // Petals drift: a low speed, a gravity of -0.6 against the -9.0 of sparks, and damping, which
    // no other shape here sets.
    k.set("speed", glm::dvec2(1.0, 3.0));
    k.set("size", 0.16);
    k.set("gravity", glm::dvec3(0.0, -0.6, 0.0));
    k.set("damping", 1.5);
  } else if (shape == "smoke") {
    k.set("speed", glm::dvec2(0.8, 2.0));
    k.set("size", 1.0);
    // This replaces the accent colour set above, so it must come after the first dictionary is
    // built and before the caller's keys.
    k.set("color", "dark");
    k.set("gravity", glm::dvec3(0.0, 0.4, 0.0));
    k.set("size_end", 1.8);
    k.set("fade_from", 0.3);
  } else if (shape == "glow") {
    // Glow is the one shape with a direction of its own. Both dir and gravity point up, so the
    // motes rise instead of scattering and falling.
    k.set("speed", glm::dvec2(0.4, 1.4));
    k.set("size", 0.18);
    k.set("dir", UP);
    k.set("gravity", glm::dvec3(0.0, 0.8, 0.0));
  } else if (shape == "talisman") {
    k.set("speed", glm::dvec2(2.0, 4.5));
    k.set("size", 0.3);
    k.set("core", "trail");
    k.set("gravity", glm::dvec3(0.0, -1.0, 0.0));
  }
  // These go in after the shape's values, so a caller can change any of them. A spark burst given
  // the keys from falling gets the gravity of -14.0 in place of -9.0, along with its downward dir.
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("particles", at, prio, k);
}
// A burst aimed straight down from above.
Dict falling(Dict keys) {
  // Here the order is the reverse of the builders: the three fixed keys are set last and replace
  // any dir, spread or gravity the caller passed. The dictionary is taken by value, so the
  // caller's copy is untouched. The callers add a lift of 7.0 or 9.0 so that the burst starts high
  // enough to fall.
  keys.set("dir", DOWN);
  keys.set("spread", 12.0);
  keys.set("gravity", glm::dvec3(0.0, -14.0, 0.0));
  return keys;
}
// The radius is a parameter because it differs in nearly every recipe, while the time of 0.4 suits
// rings up to about 5.5. The rings of radius 7.0 mostly raise it to 0.5, so that the wider ring
// doesn't race outwards.
EffectLayer shock(double at, int prio, double radius, Dict keys = {}) {
  Dict k{{"radius", radius}, {"time", 0.4}, {"thickness", 0.16}, {"color", "main"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("shock", at, prio, k);
}
EffectLayer sigil(double at, int prio, double radius, int points, Dict keys = {}) {
  // The default time, hold and fade add up to 0.9. A recipe that wants the sigil drawn by time 0.0
  // starts it at least 0.2 earlier, since that is the length of its time key.
  Dict k{{"radius", radius}, {"points", points}, {"time", 0.2},     {"hold", 0.3},
         {"fade", 0.4},      {"spin", 1.0},      {"color", "main"}, {"core", "accent"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("sigil", at, prio, k);
}
// Life is a parameter without a default because it varies widely, from 0.45 after a quick strike
// to 2.6 after an ultimate.
EffectLayer decal(double at, int prio, double radius, double life, Dict keys = {}) {
  Dict k{{"radius", radius}, {"life", life}, {"color", "dark"}, {"core", "accent"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("decal", at, prio, k);
}
EffectLayer column(double at, int prio, double radius, double height, Dict keys = {}) {
  // The time of 0.15 matters when placing a column: one that starts at -0.15 has run through that
  // key by 0.0.
  Dict k{{"radius", radius}, {"height", height}, {"time", 0.15},  {"hold", 0.3},
         {"fade", 0.4},      {"color", "main"},  {"core", "core"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("column", at, prio, k);
}
EffectLayer distort(double at, double radius, Dict keys = {}) {
  Dict k{{"radius", radius}, {"strength", 0.05}, {"time", 0.4}};
  for (const auto& [key, v] : keys) k.set(key, v);
  // The priority is fixed at 3 instead of being a parameter, so no caller can raise a distortion
  // to the level of the main layers. The one distort layer below that is built without this helper
  // also uses 3.
  return _l("distort", at, 3, k);
}
EffectLayer beam(double at, int prio, Dict keys) {
  // A beam needs 0.08 to travel, so one that should arrive at 0.0 starts at -0.08. Its length and
  // width have no default here; recipes give the width each time, but the length just in some.
  Dict k{{"travel", 0.08}, {"hold", 0.05}, {"fade", 0.2}, {"color", "main"}, {"core", "core"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("beam", at, prio, k);
}
EffectLayer bolt_of_lightning(double at, int prio, Dict keys) {
  // Unlike slashes and beams, lightning takes the accent colour by default. Its life of 0.28 is
  // longer than the gaps between the strikes in the recipes, so bolts in a series overlap.
  Dict k{{"life", 0.28}, {"jag", 0.35}, {"flickers", 3}, {"color", "accent"}, {"core", "core"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("lightning", at, prio, k);
}
EffectLayer helix(double at, int prio, Dict keys) {
  // The sweep is 0.14, longer than that of a slash, so a helix must start earlier to be complete
  // at 0.0. It takes the trail colour unless a recipe says otherwise.
  Dict k{{"sweep", 0.14}, {"fade", 0.3}, {"width", 0.18}, {"color", "trail"}, {"core", "core"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("helix", at, prio, k);
}
EffectLayer projectile(double at, int prio, std::string_view shape, double size, double flight,
                       Dict keys = {}) {
  // The flight is not tied to the start time: the caller has to pass a start of minus the flight
  // for the projectile to arrive at 0.0. Changing one without the other separates the arrival from
  // the flash and shock that go with it.
  Dict k{{"shape", shape}, {"size", size}, {"flight", flight},       {"color", "main"},
         {"core", "core"}, {"trail", 10},  {"trail_color", "trail"}, {"trail_shape", "glow"}};
  for (const auto& [key, v] : keys) k.set(key, v);
  return _l("projectile", at, prio, k);
}
EffectLayer light(double at, double energy, double reach_m, std::string_view anchor = "target",
                  bool accent = false) {
  // The flag picks one of two palette names, so no other colour can be asked for through this
  // helper. As it comes last, a caller who wants the accent must also write out the anchor, even
  // when it is the default target.
  return _light(at, energy, reach_m, anchor, accent ? "accent" : "main");
}
// The recipe is taken by value, extended with the layers of a standard hit and returned, which
// lets a recipe be written as one expression. Every call passes 0.0 as the time, the moment at
// which the strikes around it are aimed.
Recipe with_hit(Recipe r, double size, double at, std::string_view spark) {
  append(r, _hit(size, at, spark));
  return r;
}

// The slot is compared by exact text, and each branch builds a fresh recipe. The other hero
// functions follow the same pattern with the same five slot names.
Recipe kaelen(std::string_view slot) {
  // The slash starts at -0.06 and sweeps for 0.08, so it is still moving until 0.02 and passes
  // through the hit at 0.0. The five heroes who attack with slashes set combo_flip on them; the
  // other three send projectiles.
  if (slot == "attack")
    return with_hit({slash(-0.06, 1,
                           {{"anchor", "caster"},
                            {"radius", 1.6},
                            {"arc", 140.0},
                            {"tilt", 28.0},
                            {"combo_flip", true}}),
                     light(0.0, 1.5, 4.0)},
                    0.9, 0.0, "main");
  if (slot == "skill")
    return {
        // The first slash ends its sweep at -0.09 + 0.08 = -0.01, just before the flash, sparks
        // and shock at 0.0. A second, smaller slash then starts on the target, so the blow reads
        // as leaving the caster and landing elsewhere.
        slash(-0.09, 1, {{"anchor", "caster"}, {"radius", 2.5}, {"arc", 170.0}, {"tilt", 18.0}}),
        beam(-0.06, 1, {{"anchor", "caster"}, {"length", 3.4}, {"width", 0.55}}),
        flash(0.0, 1, {{"size", 2.8}}),
        burst(0.0, 1, "spark", 34, 0.5, {}),
        shock(0.0, 2, 3.2),
        sigil(-0.04, 2, 2.3, 4),
        slash(
            0.0, 2,
            {{"anchor", "target"}, {"lift", 0.2}, {"radius", 1.6}, {"arc", 130.0}, {"tilt", 45.0}}),
        burst(0.0, 2, "shard", 26, 0.7, {}),
        decal(0.0, 2, 1.8, 0.6),
        distort(0.0, 3.0),
        light(0.0, 4.0, 6.0, "target", true)};
  // In every hero's whirl all layers are anchored to the feet, so the whole effect surrounds the
  // hero and needs no target. A layer added without that anchor would fall back to whatever its
  // kind uses by default; for light that is the target.
  if (slot == "whirl")
    return {
        // The first slash is done at -0.04 and the second, wider and mirrored, starts at 0.0
        // together with the shock. The arc of 340 degrees stops short of a full circle.
        slash(-0.12, 1, {{"anchor", "feet"}, {"lift", 0.9}, {"radius", 2.4}, {"arc", 340.0}}),
        slash(
            0.0, 1,
            {{"anchor", "feet"}, {"lift", 0.7}, {"radius", 3.0}, {"arc", 340.0}, {"mirror", true}}),
        shock(0.0, 1, 3.8, {{"anchor", "feet"}}),
        _dust(0.0, 2.2, "feet", 14),
        burst(0.0, 2, "spark", 30, 0.5, {{"anchor", "feet"}, {"lift", 0.9}}),
        distort(0.0, 4.0, {{"anchor", "feet"}}),
        light(0.0, 3.0, 6.0, "feet")};
  // The tilt of 90 and the lift of 1.4 turn the slash upright above the target, unlike the flatter
  // cuts of the attack and skill. Its sweep ends at -0.04, and the ground layers follow at 0.0.
  if (slot == "bolt")
    return with_hit({slash(-0.12, 1,
                           {{"anchor", "target"},
                            {"lift", 1.4},
                            {"radius", 2.4},
                            {"arc", 130.0},
                            {"tilt", 90.0}}),
                     shock(0.0, 1, 3.4), decal(0.0, 1, 2.2, 2.2), _dust(0.0, 2.0, "ground", 18),
                     burst(0.0, 2, "shard", 22, 0.7, {{"anchor", "ground"}, {"lift", 0.2}}),
                     distort(0.0, 3.6), light(0.0, 3.0, 6.0, "target", true)},
                    1.5, 0.0, "accent");
  if (slot == "ultimate")
    return {
        // The build-up is staged: sigil at -0.45, column at -0.22, slash at -0.08, whose sweep
        // ends exactly at 0.0. The second ring starts 0.14 later but is smaller and quicker,
        // ending at 0.54 against 0.5 for the first, so the two finish almost together.
        sigil(-0.45, 1, 3.6, 4),
        column(-0.22, 2, 0.45, 7.0),
        slash(
            -0.08, 1,
            {{"anchor", "target"}, {"lift", 1.6}, {"radius", 3.8}, {"arc", 150.0}, {"tilt", 90.0}}),
        flash(0.0, 1, {{"size", 4.5}}),
        shock(0.0, 1, 7.0, {{"time", 0.5}}),
        shock(0.14, 2, 5.0),
        decal(0.0, 1, 3.4, 2.6),
        burst(0.0, 2, "shard", 50, 0.9, {}),
        _dust(0.05, 3.0, "ground", 24),
        distort(0.0, 7.0),
        light(0.0, 7.0, 10.0, "target", true)};
  // A slot that matches none of the names gives an empty recipe, not an error. The same holds at
  // the end of each hero function.
  return {};
}

Recipe lyra(std::string_view slot) {
  // Start and flight use the same constant, so the projectile arrives at 0.0, when the petals,
  // light and hit begin, whatever value FLIGHT has.
  if (slot == "attack")
    return with_hit({projectile(-FLIGHT, 1, "glow", 0.75, FLIGHT),
                     burst(0.0, 2, "petal", 10, 0.7, {}), light(0.0, 1.5, 4.0)},
                    1.0, 0.0, "accent");
  // The glow at the caster comes 0.06 before the projectile leaves at -0.28. The flight of 0.28
  // brings it to the target at 0.0, where the second flash and the bursts wait. To make the flight
  // longer, move both its start and the caster's flash back by the same amount.
  if (slot == "skill")
    return {flash(-0.34, 2, {{"anchor", "caster"}, {"shape", "glow"}, {"size", 1.3}}),
            projectile(-0.28, 1, "glow", 1.15, 0.28),
            flash(0.0, 1, {{"lift", 0.4}, {"size", 3.4}}),
            column(-0.02, 1, 0.75, 5.0),
            sigil(-0.06, 1, 2.7, 8),
            burst(0.0, 1, "spark", 34, 0.5, {}),
            shock(0.0, 2, 3.2),
            burst(0.0, 2, "petal", 26, 1.0, {}),
            distort(0.0, 2.8),
            light(0.0, 3.5, 6.0)};
  if (slot == "whirl")
    return {
        // With its time of 0.2 the sigil is drawn exactly when the ring, petals and column start.
        sigil(-0.2, 1, 3.6, 8, {{"anchor", "feet"}}),
        shock(0.0, 1, 3.8, {{"anchor", "feet"}}),
        burst(0.0, 1, "petal", 36, 1.2, {{"anchor", "feet"}, {"lift", 0.3}, {"emit_radius", 2.6}}),
        column(0.0, 2, 1.0, 3.0, {{"anchor", "feet"}}),
        distort(0.0, 4.0, {{"anchor", "feet"}}),
        light(0.0, 3.0, 6.0, "feet")};
  // The start of -0.32 and the flight of 0.32 must stay equal in size, as the hit, shock and light
  // are all placed at the arrival.
  if (slot == "bolt")
    return with_hit({projectile(-0.32, 1, "glow", 1.2, 0.32, {{"arc", 1.2}}), shock(0.0, 1, 3.4),
                     decal(0.0, 2, 1.8, 1.0), burst(0.0, 2, "petal", 24, 0.8, {}),
                     distort(0.0, 3.6), light(0.0, 4.0, 6.0)},
                    1.6, 0.0, "accent");
  // Three rings leave 0.12 apart with radii of 7.0, 5.5 and 4.0, each smaller than the one before.
  // The petals come from the ground over a radius of 3.0 instead of from a single point.
  if (slot == "ultimate")
    return {sigil(-0.5, 1, 5.0, 8),
            column(-0.18, 1, 2.2, 6.0),
            flash(0.0, 1, {{"lift", 0.5}, {"size", 4.0}}),
            shock(0.0, 1, 7.0, {{"time", 0.5}}),
            shock(0.12, 2, 5.5),
            shock(0.24, 3, 4.0),
            burst(0.0, 1, "petal", 80, 1.4, {{"anchor", "ground"}, {"emit_radius", 3.0}}),
            decal(0.0, 2, 3.0, 2.4),
            distort(0.0, 7.0),
            light(0.0, 6.0, 10.0)};
  return {};
}

Recipe thorne(std::string_view slot) {
  // The beam runs along with the sweep: it starts at -0.05 and has travelled by 0.03, while the
  // slash is done at 0.01. Its narrow width of 0.26 keeps it secondary to the slash.
  if (slot == "attack")
    return with_hit({slash(-0.07, 1,
                           {{"anchor", "caster"},
                            {"radius", 2.5},
                            {"arc", 120.0},
                            {"tilt", 12.0},
                            {"combo_flip", true}}),
                     beam(-0.05, 2, {{"anchor", "caster"}, {"length", 2.6}, {"width", 0.26}}),
                     light(0.0, 1.5, 4.0, "target", true)},
                    0.9, 0.0, "accent");
  // The beam starts at -0.08 and arrives at 0.0; the helix starts earlier, at -0.12, but needs
  // 0.14 and so closes at 0.02. The slash at 0.04 comes after the impact as a follow-through.
  if (slot == "skill")
    return {beam(-0.08, 1, {{"anchor", "caster"}, {"length", 3.6}, {"width", 0.6}}),
            helix(-0.12, 1, {{"anchor", "caster"}, {"turns", 3.0}, {"helix_radius", 0.6}}),
            flash(0.0, 1, {{"size", 3.0}}),
            burst(0.0, 1, "spark", 34, 0.5, {}),
            shock(0.0, 2, 3.0),
            sigil(-0.04, 2, 2.3, 3),
            slash(0.04, 2, {{"anchor", "caster"}, {"radius", 2.4}, {"arc", 150.0}, {"tilt", 14.0}}),
            burst(0.0, 2, "shard", 24, 0.7, {}),
            decal(0.0, 3, 1.6, 0.6),
            distort(0.0, 2.6),
            light(0.0, 3.5, 5.0, "target", true)};
  // The second slash starts at 0.02, lower, wider and mirrored, after the first has ended its
  // sweep at -0.04.
  if (slot == "whirl")
    return {
        slash(-0.12, 1, {{"anchor", "feet"}, {"lift", 1.0}, {"radius", 2.6}, {"arc", 350.0}}),
        slash(
            0.02, 1,
            {{"anchor", "feet"}, {"lift", 0.8}, {"radius", 3.2}, {"arc", 350.0}, {"mirror", true}}),
        shock(0.0, 1, 3.8, {{"anchor", "feet"}}),
        _dust(0.0, 2.4, "feet", 14),
        burst(0.0, 2, "spark", 26, 0.5, {{"anchor", "feet"}, {"lift", 0.8}}),
        light(0.0, 3.0, 6.0, "feet", true)};
  // Nothing here is anchored to the target: the layers sit on the caster or in front, so the line
  // is drawn along the facing. Beam, helix and lightning share the length of 9.0 and have to be
  // changed together. The ring and distortion sit 4.0 ahead, a little short of the middle of that
  // line.
  if (slot == "bolt")
    return {beam(-0.1, 1, {{"anchor", "caster"}, {"length", 9.0}, {"width", 0.7}}),
            helix(-0.1, 1,
                  {{"anchor", "caster"}, {"length", 9.0}, {"turns", 5.0}, {"helix_radius", 0.55}}),
            bolt_of_lightning(-0.06, 2, {{"anchor", "caster"}, {"length", 9.0}, {"width", 0.22}}),
            burst(0.0, 2, "spark", 30, 0.45, {{"anchor", "caster"}, {"dir_forward", true}}),
            shock(0.0, 2, 2.2, {{"anchor", "front"}, {"ahead", 4.0}}),
            distort(0.0, 3.0, {{"anchor", "front"}, {"ahead", 4.0}}),
            light(0.0, 3.0, 7.0, "caster", true)};
  if (slot == "ultimate")
    return {
        // The three slashes at -0.16, -0.04 and 0.1 sink from a lift of 1.4 to 0.5 while their
        // radius grows from 3.0 to 4.6, giving a spiral that opens towards the ground. The later
        // ones must keep the larger radius for this to hold.
        sigil(-0.45, 1, 4.2, 3, {{"anchor", "feet"}}),
        slash(-0.16, 1,
              {{"anchor", "feet"}, {"lift", 1.4}, {"radius", 3.0}, {"arc", 350.0}, {"tilt", 12.0}}),
        slash(-0.04, 1,
              {{"anchor", "feet"},
               {"lift", 0.9},
               {"radius", 3.8},
               {"arc", 350.0},
               {"tilt", -12.0},
               {"mirror", true}}),
        slash(0.1, 2, {{"anchor", "feet"}, {"lift", 0.5}, {"radius", 4.6}, {"arc", 350.0}}),
        column(0.0, 1, 2.4, 6.5, {{"anchor", "feet"}, {"color", "trail"}}),
        shock(0.0, 1, 7.0, {{"anchor", "feet"}, {"time", 0.5}}),
        decal(0.0, 2, 3.6, 2.4, {{"anchor", "feet"}}),
        _dust(0.0, 3.5, "feet", 24),
        distort(0.0, 7.0, {{"anchor", "feet"}}),
        light(0.0, 6.0, 10.0, "feet", true)};
  return {};
}

Recipe sora(std::string_view slot) {
  // Two cuts with opposite tilts, 35 and -35, form a cross, the second starting 0.06 after the
  // first. No standard hit is appended, so the flash, smoke and sparks listed here make up the
  // whole impact.
  if (slot == "attack")
    return {slash(-0.07, 1,
                  {{"anchor", "target"},
                   {"lift", 0.15},
                   {"radius", 1.0},
                   {"arc", 120.0},
                   {"tilt", 35.0},
                   {"combo_flip", true}}),
            slash(-0.01, 1,
                  {{"anchor", "target"},
                   {"radius", 1.0},
                   {"arc", 120.0},
                   {"tilt", -35.0},
                   {"mirror", true},
                   {"combo_flip", true}}),
            burst(0.0, 2, "smoke", 6, 0.6, {}), flash(0.0, 1, {{"size", 1.3}}),
            burst(0.0, 2, "spark", 14, 0.5, {})};
  // Four cuts start 0.05 apart, from -0.15 to 0.0, and each sweeps for 0.08, so each overlaps the
  // next by 0.03. Different tilts and yaw offsets keep them from lying on one another. Flash, ring
  // and sparks wait until 0.02, when the fourth cut is under way.
  if (slot == "skill")
    return {slash(-0.15, 1,
                  {{"anchor", "target"},
                   {"lift", 0.15},
                   {"radius", 2.1},
                   {"arc", 150.0},
                   {"tilt", 40.0}}),
            slash(-0.1, 1,
                  {{"anchor", "target"},
                   {"lift", 0.1},
                   {"radius", 2.1},
                   {"arc", 150.0},
                   {"tilt", -40.0},
                   {"yaw_off", 20.0},
                   {"mirror", true}}),
            slash(-0.05, 2,
                  {{"anchor", "target"},
                   {"lift", 0.05},
                   {"radius", 2.1},
                   {"arc", 150.0},
                   {"tilt", 75.0},
                   {"yaw_off", -30.0}}),
            slash(0.0, 2,
                  {{"anchor", "target"},
                   {"lift", 0.0},
                   {"radius", 2.1},
                   {"arc", 150.0},
                   {"tilt", -10.0},
                   {"yaw_off", 60.0},
                   {"mirror", true}}),
            flash(0.02, 1, {{"size", 2.6}}),
            sigil(-0.12, 1, 1.8, 2),
            shock(0.02, 2, 2.8),
            burst(0.0, 2, "smoke", 14, 0.8, {}),
            burst(0.02, 2, "spark", 28, 0.5, {}),
            light(0.0, 2.5, 4.5, "target", true)};
  // The smoke comes first, at -0.1, so the slashes at -0.04 and 0.04 cut through a cloud that is
  // already there.
  if (slot == "whirl")
    return {burst(-0.1, 1, "smoke", 18, 0.9, {{"anchor", "feet"}, {"lift", 0.4}}),
            slash(-0.04, 1, {{"anchor", "feet"}, {"lift", 0.9}, {"radius", 2.6}, {"arc", 340.0}}),
            slash(0.04, 2,
                  {{"anchor", "feet"},
                   {"lift", 1.1},
                   {"radius", 3.0},
                   {"arc", 340.0},
                   {"tilt", 15.0},
                   {"mirror", true}}),
            shock(0.0, 1, 3.6, {{"anchor", "feet"}}),
            burst(0.0, 2, "spark", 24, 0.5, {{"anchor", "feet"}, {"lift", 0.9}}),
            light(0.0, 2.0, 5.0, "feet")};
  if (slot == "bolt")
    return {
        // The sparks start at -0.25 from a lift of 7.0, giving them time to come down before the
        // crossed cuts at -0.03 and 0.03. Their emit radius of 2.6 keeps them inside the sigil's
        // 3.0.
        sigil(-0.3, 2, 3.0, 2),
        burst(-0.25, 1, "spark", 36, 0.6,
              falling({{"anchor", "ground"}, {"lift", 7.0}, {"emit_radius", 2.6}})),
        slash(
            -0.03, 1,
            {{"anchor", "target"}, {"lift", 0.1}, {"radius", 1.4}, {"arc", 140.0}, {"tilt", 50.0}}),
        slash(0.03, 2,
              {{"anchor", "target"},
               {"lift", 0.1},
               {"radius", 1.4},
               {"arc", 140.0},
               {"tilt", -50.0},
               {"mirror", true}}),
        burst(0.0, 1, "smoke", 14, 0.9,
              {{"anchor", "ground"}, {"lift", 0.3}, {"emit_radius", 2.0}}),
        shock(0.0, 2, 3.2)};
  if (slot == "ultimate") {
    // The longer keys keep the sigil present through the whole flurry: time, hold and fade add up
    // to 1.7 in place of the default 0.9, counted from -0.5.
    Recipe r{sigil(-0.5, 1, 4.4, 2, {{"time", 0.3}, {"hold", 0.9}, {"fade", 0.5}, {"spin", 1.2}}),
             _l("particles", -0.45, 1,
                {{"anchor", "ground"},
                 {"shape", "smoke"},
                 {"count", 26},
                 {"speed", glm::dvec2(0.8, 2.0)},
                 {"spread", 60.0},
                 {"dir", UP},
                 {"life", 1.4},
                 {"size", 1.4},
                 {"emit_radius", 2.6},
                 {"color", "dark"},
                 {"gravity", glm::dvec3(0.0, 0.4, 0.0)},
                 {"fade_from", 0.3},
                 {"size_end", 2.0}})};
    // One tilt for each pass of the loop below. The count of 6 is written in both places, so a
    // longer loop without more entries would read past the end of the array.
    constexpr double TILTS[6] = {60.0, -60.0, 10.0, -80.0, 30.0, -20.0};
    for (int i = 0; i < 6; ++i) {
      // This goes straight to _l and not through slash, so every key has to be written out,
      // including the shorter sweep of 0.05. The radius cycles through 1.8, 2.0 and 2.2, and the
      // yaw steps by 60 degrees, so six cuts spread evenly around the full circle.
      Dict k{{"anchor", "target"},  {"lift", 0.2},    {"radius", 1.8 + 0.2 * (i % 3)},
             {"arc", 150.0},        {"width", 0.45},  {"tilt", TILTS[i]},
             {"yaw_off", 60.0 * i}, {"sweep", 0.05},  {"fade", 0.22},
             {"color", "main"},     {"core", "core"}, {"tail", "accent"}};
      if (i % 2 == 1) k.set("mirror", true);
      // Cuts start 0.07 apart from -0.3 to 0.05. For i = 4 that gives a start of -0.02, a radius
      // of 2.0, a yaw of 240 and priority 1, unmirrored. Odd cuts get priority 2, so the two
      // priorities alternate through the flurry instead of splitting it into halves.
      r.push_back(_l("slash", -0.3 + 0.07 * i, i % 2 == 0 ? 1 : 2, k));
    }
    // The finishing layers all start at 0.08, after the last cut has begun at 0.05. If the loop
    // gains passes or a wider spacing, this shared time has to move with it.
    r.push_back(_l("flash", 0.08, 1, {{"size", 3.5}, {"color", "accent"}, {"rays", 4}}));
    r.push_back(_l("shock", 0.08, 1, {{"radius", 6.5}, {"time", 0.5}, {"color", "main"}}));
    r.push_back(_l("decal", 0.08, 2,
                   {{"radius", 3.0}, {"color", "dark"}, {"core", "main"}, {"life", 2.2}}));
    r.push_back(_l("distort", 0.08, 3, {{"radius", 6.0}, {"strength", 0.05}}));
    r.push_back(_light(0.08, 5.0, 9.0, "target", "accent"));
    return r;
  }
  return {};
}

Recipe vael(std::string_view slot) {
  // The three shots leave together at -0.16. The middle one arrives at 0.0 with the hit; the side
  // ones, shifted by 1.1 to either side, fly 0.01 longer and arrive just after it.
  if (slot == "attack")
    return with_hit(
        {projectile(-0.16, 1, "spark", 0.5, 0.16),
         projectile(-0.16, 1, "spark", 0.42, 0.17, {{"offset", glm::dvec3(-1.1, 0.0, 0.0)}}),
         projectile(-0.16, 2, "spark", 0.42, 0.17, {{"offset", glm::dvec3(1.1, 0.0, 0.0)}}),
         light(0.0, 1.2, 3.5)},
        0.7, 0.0, "accent");
  // Beam and projectile start together at -0.16. The beam has travelled by -0.08, so the
  // projectile follows a line already drawn and arrives at 0.0.
  if (slot == "skill")
    return {beam(-0.16, 1, {{"anchor", "caster"}, {"width", 0.42}}),
            projectile(-0.16, 1, "spark", 1.1, 0.16),
            flash(0.0, 1, {{"size", 3.0}}),
            sigil(-0.04, 1, 2.5, 12),
            burst(0.0, 1, "spark", 32, 0.5, {}),
            shock(0.0, 2, 3.0),
            column(-0.02, 2, 0.55, 5.0),
            burst(0.02, 2, "glow", 16, 0.8, {}),
            distort(0.0, 2.6),
            light(0.0, 3.0, 5.0, "target", true)};
  if (slot == "whirl")
    return {
        // The sparks fall from a lift of 7.0 above the feet, starting at -0.25. The glow rises
        // from near the ground at 0.05 over the same radius of 3.0, as if answering the rain.
        sigil(-0.3, 1, 3.6, 12, {{"anchor", "feet"}}),
        burst(-0.25, 1, "spark", 40, 0.6,
              falling({{"anchor", "feet"}, {"lift", 7.0}, {"emit_radius", 3.0}})),
        shock(0.0, 1, 3.8, {{"anchor", "feet"}}),
        burst(0.05, 2, "glow", 20, 0.7, {{"anchor", "feet"}, {"lift", 0.1}, {"emit_radius", 3.0}}),
        light(0.0, 2.5, 6.0, "feet")};
  // As with the other straight-line bolt above, no layer depends on the target. The beam starts at
  // -0.08 and arrives at 0.0, when the ring opens 5.0 ahead, past the middle of its 9.0 length.
  if (slot == "bolt")
    return {beam(-0.08, 1, {{"anchor", "caster"}, {"length", 9.0}, {"width", 0.4}}),
            burst(-0.06, 2, "spark", 26, 0.35, {{"anchor", "caster"}, {"dir_forward", true}}),
            shock(0.0, 2, 2.0, {{"anchor", "front"}, {"ahead", 5.0}, {"time", 0.35}}),
            distort(0.0, 2.6, {{"anchor", "front"}, {"ahead", 5.0}, {"time", 0.35}}),
            light(0.0, 3.0, 7.0, "caster")};
  if (slot == "ultimate") {
    Recipe r{sigil(-0.5, 1, 5.0, 12),
             burst(-0.35, 1, "spark", 70, 0.8,
                   falling({{"anchor", "ground"}, {"lift", 9.0}, {"emit_radius", 4.0}}))};
    // The four beams are spaced 0.08 apart, the same as a beam's travel, so each starts as the one
    // before arrives. The array must have an entry for each pass of the loop.
    constexpr double AT[4] = {-0.1, -0.02, 0.06, 0.14};
    // The offsets put the beams at quarter turns on a ring of radius 2.0. The first two get
    // priority 1 and the others 2. The flash and first ring at 0.0 fall between the second and
    // third beams, and the second ring at 0.16 follows the start of the last.
    for (int i = 0; i < 4; ++i)
      r.push_back(beam(AT[i], i < 2 ? 1 : 2,
                       {{"anchor", "ground"},
                        {"from_sky", true},
                        {"height", 10.0},
                        {"width", 0.5},
                        {"offset", ring_spot(i, 4, 2.0)}}));
    r.push_back(flash(0.0, 1, {{"size", 3.8}}));
    r.push_back(shock(0.0, 1, 7.0, {{"time", 0.5}}));
    r.push_back(shock(0.16, 2, 5.0));
    r.push_back(decal(0.0, 2, 3.0, 2.2));
    r.push_back(distort(0.0, 7.0));
    r.push_back(light(0.0, 6.0, 10.0, "target", true));
    return r;
  }
  return {};
}

Recipe bram(std::string_view slot) {
  // The slash starts at -0.08 and ends its sweep as the lightning starts at 0.0. The sigil's keys
  // are cut to a total of 0.54 from the default 0.9, so that it doesn't linger over a basic attack
  // that may soon be repeated.
  if (slot == "attack")
    return with_hit(
        {slash(-0.08, 1,
               {{"anchor", "caster"},
                {"radius", 1.5},
                {"arc", 130.0},
                {"tilt", 25.0},
                {"combo_flip", true}}),
         flash(-0.01, 1, {{"size", 1.8}}),
         bolt_of_lightning(0.0, 1, {{"anchor", "caster"}, {"length", 2.4}, {"width", 0.18}}),
         sigil(-0.03, 2, 1.2, 6, {{"time", 0.12}, {"hold", 0.12}, {"fade", 0.3}}),
         light(0.0, 1.8, 4.0, "target", true)},
        1.0, 0.0, "accent");
  // The nearly upright slash is done at -0.02, and the main bolt falls at 0.0. A second bolt
  // follows at 0.06, thinner and set off to one side, so that it reads as a separate strike and
  // not as a flicker of the first.
  if (slot == "skill")
    return {
        slash(
            -0.1, 1,
            {{"anchor", "target"}, {"lift", 1.4}, {"radius", 2.2}, {"arc", 150.0}, {"tilt", 88.0}}),
        bolt_of_lightning(
            0.0, 1, {{"anchor", "target"}, {"from_sky", true}, {"height", 9.0}, {"width", 0.6}}),
        flash(0.0, 1, {{"size", 3.0}}),
        burst(0.0, 1, "spark", 34, 0.5, {}),
        shock(0.0, 2, 3.4),
        sigil(-0.05, 2, 2.6, 6),
        bolt_of_lightning(0.06, 2,
                          {{"anchor", "target"},
                           {"from_sky", true},
                           {"height", 8.0},
                           {"offset", glm::dvec3(0.9, 0.0, -0.6)},
                           {"width", 0.4}}),
        decal(0.0, 2, 1.8, 0.56),
        distort(0.0, 3.0),
        light(0.0, 4.5, 6.5, "target", true)};
  if (slot == "whirl") {
    Recipe r{sigil(-0.22, 1, 3.6, 6, {{"anchor", "feet"}}),
             slash(-0.06, 1, {{"anchor", "feet"}, {"lift", 0.9}, {"radius", 2.8}, {"arc", 345.0}}),
             shock(0.0, 1, 3.8, {{"anchor", "feet"}}), _dust(0.0, 2.4, "feet", 14)};
    // The small steps of 0.02 make the three bolts seem almost simultaneous; with a life of 0.28
    // they are visible together.
    constexpr double AT[3] = {0.0, 0.02, 0.04};
    // The bolts stand 120 degrees apart on a ring of radius 2.4. For i = 1 the offset is about
    // (-1.2, 0, 2.08). The first has priority 1, the other two 2.
    for (int i = 0; i < 3; ++i)
      r.push_back(bolt_of_lightning(AT[i], i == 0 ? 1 : 2,
                                    {{"anchor", "feet"},
                                     {"from_sky", true},
                                     {"height", 7.0},
                                     {"width", 0.35},
                                     {"offset", ring_spot(i, 3, 2.4)}}));
    r.push_back(light(0.0, 4.0, 7.0, "feet", true));
    return r;
  }
  if (slot == "bolt")
    return {
        // The first bolt leaves the caster at -0.04 and lives 0.28, so it is still there when the
        // second comes down on the target at 0.0 and the two link caster, target and sky.
        bolt_of_lightning(-0.04, 1, {{"anchor", "caster"}, {"width", 0.4}}),
        bolt_of_lightning(
            0.0, 1, {{"anchor", "target"}, {"from_sky", true}, {"height", 9.0}, {"width", 0.55}}),
        flash(0.0, 1, {{"size", 2.4}}),
        shock(0.0, 1, 3.2),
        decal(0.0, 2, 1.8, 0.45),
        burst(0.0, 2, "spark", 28, 0.45, {}),
        distort(0.0, 3.4),
        light(0.0, 5.0, 7.0, "target", true)};
  if (slot == "ultimate") {
    Recipe r{sigil(-0.55, 1, 5.0, 6), column(-0.25, 1, 1.6, 7.0)};
    // The times lie evenly around 0.0, so the middle bolt falls with the flash and the first ring,
    // two bolts come before it and two after.
    constexpr double AT[5] = {-0.12, -0.06, 0.0, 0.06, 0.12};
    // The five spots are 72 degrees apart, and even ones sit at radius 1.5, odd ones at 2.7, which
    // breaks up the circle. As five is odd, spots 4 and 0 are neighbours that both lie on the
    // inner radius. The first three bolts get priority 1, the last two 2.
    for (int i = 0; i < 5; ++i)
      r.push_back(bolt_of_lightning(AT[i], i < 3 ? 1 : 2,
                                    {{"anchor", "ground"},
                                     {"from_sky", true},
                                     {"height", 10.0},
                                     {"width", 0.55},
                                     {"offset", ring_spot(i, 5, i % 2 == 0 ? 1.5 : 2.7)}}));
    r.push_back(flash(0.0, 1, {{"size", 4.5}}));
    r.push_back(shock(0.0, 1, 7.0, {{"time", 0.5}}));
    r.push_back(shock(0.18, 2, 5.5));
    r.push_back(decal(0.0, 1, 3.6, 2.6));
    r.push_back(_dust(0.05, 3.2, "ground", 24));
    r.push_back(distort(0.0, 7.0));
    r.push_back(light(0.0, 7.0, 11.0, "target", true));
    return r;
  }
  return {};
}

Recipe mei(std::string_view slot) {
  // The slash starts as early as -0.2 because it also moves: it carries a travel of 6.0. In the
  // defaults of beam the same key is 0.08, so values can't be carried over from one kind of layer
  // to the other.
  if (slot == "attack")
    return with_hit({slash(-0.2, 1,
                           {{"anchor", "caster"},
                            {"radius", 1.3},
                            {"arc", 120.0},
                            {"tilt", 10.0},
                            {"travel", 6.0},
                            {"combo_flip", true}}),
                     burst(0.0, 2, "petal", 12, 0.8, {}), sigil(-0.02, 2, 1.1, 5),
                     light(0.0, 1.2, 3.5, "target", true)},
                    0.9, 0.0, "accent");
  // Three travelling slashes fan out at yaw offsets of -16, 0 and 16, leaving 0.03 apart. The
  // middle one just omits the key. They share every other number, so a change to one has to be
  // made in all three to keep the fan even.
  if (slot == "skill")
    return {slash(-0.22, 1,
                  {{"anchor", "caster"},
                   {"radius", 1.5},
                   {"arc", 125.0},
                   {"tilt", 8.0},
                   {"yaw_off", -16.0},
                   {"travel", 6.5}}),
            slash(-0.19, 1,
                  {{"anchor", "caster"},
                   {"radius", 1.5},
                   {"arc", 125.0},
                   {"tilt", 8.0},
                   {"travel", 6.5}}),
            slash(-0.16, 1,
                  {{"anchor", "caster"},
                   {"radius", 1.5},
                   {"arc", 125.0},
                   {"tilt", 8.0},
                   {"yaw_off", 16.0},
                   {"travel", 6.5}}),
            flash(0.0, 1, {{"size", 2.8}}),
            burst(0.0, 1, "petal", 30, 1.1, {}),
            shock(0.0, 2, 3.0),
            sigil(-0.04, 2, 2.5, 8),
            column(0.0, 2, 0.9, 4.5),
            distort(0.0, 2.6),
            light(0.0, 2.8, 5.5, "target", true)};
  if (slot == "whirl")
    return {
        // The upright helix starts at -0.15 and closes its sweep at -0.01, just before the wide
        // slash and petals begin at 0.0.
        helix(-0.15, 1,
              {{"anchor", "feet"},
               {"lift", 0.2},
               {"vertical", true},
               {"tall", 3.0},
               {"turns", 3.0},
               {"helix_radius", 2.4}}),
        slash(0.0, 1, {{"anchor", "feet"}, {"lift", 0.8}, {"radius", 3.0}, {"arc", 340.0}}),
        burst(0.0, 1, "petal", 34, 1.2, {{"anchor", "feet"}, {"lift", 0.3}, {"emit_radius", 2.6}}),
        shock(0.0, 2, 3.8, {{"anchor", "feet"}}), light(0.0, 2.5, 6.0, "feet", true)};
  // No slash or hit is used here; the helix around the ground spot carries the strike. It is
  // complete at -0.06, and the petals start at -0.1, while it is still winding.
  if (slot == "bolt")
    return {sigil(-0.3, 2, 3.0, 5),
            helix(-0.2, 1,
                  {{"anchor", "ground"},
                   {"vertical", true},
                   {"tall", 3.6},
                   {"turns", 3.5},
                   {"helix_radius", 2.0}}),
            burst(-0.1, 1, "petal", 34, 1.2,
                  {{"anchor", "ground"}, {"lift", 0.3}, {"emit_radius", 2.2}}),
            shock(0.0, 1, 3.2),
            distort(0.0, 3.4),
            light(0.0, 3.0, 6.0, "target", true)};
  if (slot == "ultimate")
    return {
        // Four slashes of 300 degrees climb by 0.3 in lift and grow by 0.4 in radius, starting
        // 0.08 apart, so each begins as the one before ends its sweep. The last starts at 0.08,
        // and flash, ring, distortion and light are held back to that time; just the petals are
        // released at 0.0.
        sigil(-0.5, 1, 5.0, 5),
        column(-0.2, 1, 2.0, 6.0),
        slash(
            -0.16, 1,
            {{"anchor", "target"}, {"lift", 0.4}, {"radius", 2.4}, {"arc", 300.0}, {"tilt", 10.0}}),
        slash(-0.08, 1,
              {{"anchor", "target"},
               {"lift", 0.7},
               {"radius", 2.8},
               {"arc", 300.0},
               {"tilt", -15.0},
               {"mirror", true}}),
        slash(
            0.0, 2,
            {{"anchor", "target"}, {"lift", 1.0}, {"radius", 3.2}, {"arc", 300.0}, {"tilt", 20.0}}),
        slash(0.08, 2,
              {{"anchor", "target"},
               {"lift", 1.3},
               {"radius", 3.6},
               {"arc", 300.0},
               {"tilt", -5.0},
               {"mirror", true}}),
        burst(0.0, 1, "petal", 100, 1.8, {{"anchor", "ground"}, {"emit_radius", 3.5}}),
        flash(0.08, 1, {{"size", 3.6}}),
        shock(0.08, 1, 7.0, {{"time", 0.4}}),
        distort(0.08, 7.0),
        light(0.08, 5.0, 10.0, "target", true)};
  return {};
}

Recipe suyin(std::string_view slot) {
  // The look shared by this hero's projectiles, passed as caller's keys so that it replaces the
  // builder's colours, trail shape and trail length of 10. It is constant, so a branch that needs
  // different keys works on a copy.
  const Dict talisman{{"color", "accent"},
                      {"core", "trail"},
                      {"trail_color", "accent"},
                      {"trail_shape", "talisman"},
                      {"trail", 14}};
  // As with the other projectile attacks, the start of -0.24 and the flight of 0.24 cancel out at
  // the hit.
  if (slot == "attack")
    return with_hit(
        {projectile(-0.24, 1, "talisman", 0.65, 0.24, talisman), sigil(-0.01, 2, 1.2, 8),
         burst(0.0, 2, "glow", 10, 0.7, {}), light(0.0, 1.5, 4.0, "target", true)},
        0.9, 0.0, "accent");
  if (slot == "skill")
    return {
        // Two groups run side by side: sigil, glow and column at the feet, and the projectile with
        // its flash, second sigil and ring around its arrival at 0.0. The feet layers name their
        // anchor; the others leave it to the defaults.
        projectile(-0.26, 1, "talisman", 0.8, 0.26, talisman),
        flash(0.0, 1, {{"size", 2.6}}),
        sigil(-0.25, 1, 2.6, 8, {{"anchor", "feet"}}),
        burst(0.0, 1, "glow", 22, 1.1, {{"anchor", "feet"}, {"lift", 0.1}, {"emit_radius", 1.8}}),
        sigil(-0.03, 2, 2.0, 8),
        shock(0.0, 2, 2.8),
        burst(0.0, 2, "spark", 26, 0.5, {}),
        column(-0.05, 2, 0.9, 3.2, {{"anchor", "feet"}}),
        distort(0.0, 2.6),
        light(0.0, 2.5, 6.0, "target", true)};
  // The talismans come out at -0.15 around the feet, before the slash at -0.04, so the cut sweeps
  // through them.
  if (slot == "whirl")
    return {burst(-0.15, 1, "talisman", 18, 1.0,
                  {{"anchor", "feet"}, {"lift", 0.8}, {"emit_radius", 1.2}}),
            slash(-0.04, 1, {{"anchor", "feet"}, {"lift", 0.9}, {"radius", 2.8}, {"arc", 340.0}}),
            sigil(-0.2, 2, 3.6, 8, {{"anchor", "feet"}}), shock(0.0, 1, 3.8, {{"anchor", "feet"}}),
            light(0.0, 2.5, 6.0, "feet", true)};
  if (slot == "bolt") {
    Recipe r;
    for (int i = 0; i < 5; ++i) {
      // A fresh copy on each pass keeps the arc and lift of one talisman from reaching the next.
      Dict k = talisman;
      // The arc cycles through 0.4, 0.7 and 1.0, and the lift runs from -0.6 to 0.6 with the
      // middle talisman at zero, so the five fly on separate paths.
      k.set("arc", 0.4 + 0.3 * (i % 3));
      k.set("lift", 0.3 * (i - 2));
      // Starts are 0.04 apart and the flight is 0.3, so the talismans arrive at -0.04, 0.0, 0.04,
      // 0.08 and 0.12. The sigil, ring and hit below therefore begin while the volley is still
      // landing.
      r.push_back(projectile(-0.34 + 0.04 * i, i < 3 ? 1 : 2, "talisman", 0.5, 0.3, k));
    }
    r.push_back(_l("sigil", 0.0, 1,
                   {{"radius", 2.6},
                    {"points", 8},
                    {"time", 0.2},
                    {"hold", 0.4},
                    {"fade", 0.4},
                    {"color", "accent"},
                    {"core", "trail"}}));
    r.push_back(_l("shock", 0.02, 1, {{"radius", 3.2}, {"time", 0.4}, {"color", "accent"}}));
    r.push_back(_l("decal", 0.0, 2, {{"radius", 1.8}, {"color", "main"}, {"core", "accent"}}));
    r.push_back(_light(0.0, 3.5, 6.0, "target", "accent"));
    // The hit shares the time of 0.02 with the ring above. It is appended directly because this
    // recipe is built up in a variable, where the wrapper would gain nothing.
    append(r, _hit(1.3, 0.02, "accent"));
    return r;
  }
  if (slot == "ultimate")
    return {
        // The outer sigil lasts 1.7 in total and holds through the whole strike. The inner one
        // starts 0.15 later with a negative spin, against the default of 1.0, so the two turn in
        // opposite directions. All layers stay at the feet, light and distortion included.
        sigil(-0.55, 1, 6.0, 8, {{"anchor", "feet"}, {"time", 0.3}, {"hold", 0.9}, {"fade", 0.5}}),
        sigil(-0.4, 2, 3.0, 8, {{"anchor", "feet"}, {"spin", -1.4}}),
        column(-0.15, 1, 2.6, 6.0, {{"anchor", "feet"}}),
        burst(0.0, 1, "talisman", 40, 1.6,
              {{"anchor", "feet"}, {"lift", 0.4}, {"emit_radius", 3.0}}),
        flash(0.0, 1, {{"anchor", "feet"}, {"lift", 1.2}, {"size", 3.6}}),
        shock(0.0, 1, 7.0, {{"anchor", "feet"}, {"time", 0.5}}),
        shock(0.16, 2, 5.0, {{"anchor", "feet"}}),
        distort(0.0, 7.0, {{"anchor", "feet"}}),
        light(0.0, 5.0, 10.0, "feet", true)};
  return {};
}

}  // namespace

// The only way into the recipes above, which are private to this source. Names match by exact
// lower-case text. An unknown name and an unknown slot both give an empty recipe, so a caller
// can't tell them apart, and a new hero stays without effects until a line is added here.
HdFx::Recipe hero(std::string_view name, std::string_view slot) {
  if (name == "kaelen") return kaelen(slot);
  if (name == "lyra") return lyra(slot);
  if (name == "thorne") return thorne(slot);
  if (name == "sora") return sora(slot);
  if (name == "vael") return vael(slot);
  if (name == "bram") return bram(slot);
  if (name == "mei") return mei(slot);
  if (name == "suyin") return suyin(slot);
  return {};
}

}  // namespace zerav::HdRecipes
