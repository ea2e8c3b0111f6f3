/*
 * Turns a kind name into the layers of an effect, and separately into its colours. layers picks
 * one of eight builders, which returns a list of _l entries: a layer kind, an offset, a small
 * whole number and named settings. The offsets share one zero, where each recipe has its flash,
 * and a negative offset puts a layer ahead of it. Recipes name colours by role, such as main or
 * accent, and hold no hex values; palette fills the roles from the header's tables. A caller
 * therefore asks both functions for the same kind. Nothing is kept between calls.
 */
#include "vfx_hd/hd_world_recipes.hpp"

#include "vfx_hd/hd_recipes.hpp"

#include <glm/vec3.hpp>

#include <algorithm>

namespace zerav::HdWorldRecipes {

namespace {

using HdFx::Recipe;
using HdRecipes::_l;

// Direction shared by the particle layers below. A gravity with a positive y works along it, so
// those particles gain speed as they rise; a negative y works against it.
constexpr glm::dvec3 UP{0.0, 1.0, 0.0};

// The sigil leads by 0.25 and its time is 0.2, so it is drawn by -0.05, just before the column,
// flash and first shock at 0. Its time, hold and fade add up to 1.8, which takes it to 1.55, past
// the embers that start at 0.05 and live 1.4. The second shock comes 0.18 later with a smaller
// radius, 2.2 against 3.2, and reads as an echo of the first.
Recipe nivel() {
  return {_l("sigil", -0.25, 1,
             {{"radius", 2.4},
              {"points", 12},
              {"time", 0.2},
              {"hold", 1.0},
              {"fade", 0.6},
              {"spin", 1.0},
              {"color", "main"},
              {"core", "accent"}}),
          _l("column", 0.0, 1,
             {{"radius", 0.9},
              {"height", 5.0},
              {"time", 0.15},
              {"hold", 0.6},
              {"fade", 0.4},
              {"color", "main"},
              {"core", "core"}}),
          _l("flash", 0.0, 1, {{"lift", 1.1}, {"size", 2.4}, {"rays", 12}, {"color", "accent"}}),
          _l("shock", 0.0, 1, {{"radius", 3.2}, {"time", 0.4}}),
          _l("shock", 0.18, 2, {{"radius", 2.2}, {"time", 0.4}, {"color", "accent"}}),
          _l("particles", 0.05, 2,
             {{"lift", 0.2},
              {"shape", "ember"},
              {"count", 40},
              {"speed", glm::dvec2(1.0, 2.6)},
              {"spread", 25.0},
              {"dir", UP},
              {"life", 1.4},
              {"size", 0.12},
              {"emit_radius", 0.9},
              {"gravity", glm::dvec3(0.0, 1.2, 0.0)},
              {"color", "accent"}}),
          _l("light", 0.0, 3, {{"lift", 1.5}, {"energy", 4.0}, {"range", 6.0}, {"life", 0.8}})};
}

// No offset is negative, so the effect has no build-up. The two particle layers differ by gravity:
// shards are pulled down at 9, so one sent straight up at 6 climbs 6 * 6 / 18 = 2 and turns after
// about 0.67 of its 0.9 life, while the glow drifts upward and is the last to go, at 0.05 + 1.6 =
// 1.65.
Recipe cofre() {
  return {_l("flash", 0.0, 1, {{"lift", 0.7}, {"size", 2.0}, {"rays", 8}}),
          _l("beam", 0.0, 1,
             {{"from_sky", true},
              {"height", 7.0},
              {"width", 0.9},
              {"travel", 0.1},
              {"hold", 0.7},
              {"fade", 0.3},
              {"intensity", 2.4}}),
          _l("particles", 0.02, 1,
             {{"lift", 0.6},
              {"shape", "shard"},
              {"count", 30},
              {"speed", glm::dvec2(3.0, 6.0)},
              {"spread", 35.0},
              {"dir", UP},
              {"life", 0.9},
              {"size", 0.14},
              {"gravity", glm::dvec3(0.0, -9.0, 0.0)},
              {"color", "main"}}),
          _l("sigil", 0.0, 2,
             {{"radius", 1.8},
              {"points", 8},
              {"time", 0.2},
              {"hold", 0.8},
              {"fade", 0.4},
              {"spin", 1.0},
              {"color", "accent"}}),
          _l("particles", 0.05, 2,
             {{"lift", 0.4},
              {"shape", "glow"},
              {"count", 20},
              {"speed", glm::dvec2(0.3, 0.9)},
              {"spread", 40.0},
              {"dir", UP},
              {"life", 1.6},
              {"size", 0.18},
              {"emit_radius", 0.6},
              {"gravity", glm::dvec3(0.0, 0.3, 0.0)}}),
          _l("light", 0.0, 3, {{"lift", 1.0}, {"energy", 3.5}, {"range", 5.0}, {"life", 1.0}})};
}

// The long build-up is timed to end at zero. The telegraph starts at -1.5 with a time of 1.5 and
// no hold, and the column starts at -0.2 with a time of 0.2, so a change to either time needs the
// same change to its offset. The two lightning strikes live 0.25 each, from -0.6 to -0.35 and from
// -0.25 to 0, on opposite sides of the centre and without overlap. The shock and the distort share
// radius 8 and time 0.6 so that they spread together.
Recipe aparicion_jefe() {
  return {_l("telegraph", -1.5, 1,
             {{"radius", 5.0}, {"time", 1.5}, {"hold", 0.0}, {"fade", 0.15}, {"core", "accent"}}),
          _l("particles", -1.4, 1,
             {{"lift", 0.2},
              {"shape", "smoke"},
              {"count", 24},
              {"speed", glm::dvec2(0.6, 1.6)},
              {"spread", 30.0},
              {"dir", UP},
              {"life", 1.6},
              {"size", 1.4},
              {"emit_radius", 3.5},
              {"color", "dark"},
              {"gravity", glm::dvec3(0.0, 0.4, 0.0)},
              {"fade_from", 0.3},
              {"size_end", 2.2},
              {"explosive", 0.3}}),
          _l("lightning", -0.6, 2,
             {{"offset", glm::dvec3(2.5, 0.0, 1.0)},
              {"from_sky", true},
              {"height", 10.0},
              {"width", 0.4},
              {"life", 0.25},
              {"color", "accent"}}),
          _l("lightning", -0.25, 2,
             {{"offset", glm::dvec3(-2.0, 0.0, -1.5)},
              {"from_sky", true},
              {"height", 10.0},
              {"width", 0.4},
              {"life", 0.25},
              {"color", "accent"}}),
          _l("column", -0.2, 1,
             {{"radius", 2.6},
              {"height", 7.0},
              {"time", 0.2},
              {"hold", 0.2},
              {"fade", 0.5},
              {"rise", 3.0},
              {"core", "accent"}}),
          _l("flash", 0.0, 1, {{"lift", 1.5}, {"size", 5.0}, {"rays", 8}, {"color", "accent"}}),
          _l("shock", 0.0, 1, {{"radius", 8.0}, {"time", 0.6}, {"color", "accent"}}),
          _l("decal", 0.0, 2, {{"radius", 4.0}, {"life", 3.0}, {"core", "main"}}),
          _l("distort", 0.0, 3, {{"radius", 8.0}, {"time", 0.6}, {"strength", 0.06}}),
          _l("light", 0.0, 3, {{"lift", 2.0}, {"energy", 6.0}, {"range", 12.0}, {"life", 0.6}})};
}

Recipe botin() {
  return {_l("beam", 0.0, 1,
             {{"from_sky", true},
              {"height", 4.5},
              {"width", 0.4},
              {"travel", 0.15},
              {"hold", 2.5},
              {"fade", 0.6},
              {"intensity", 2.4}}),
          _l("shock", 0.0, 1, {{"radius", 1.4}, {"time", 0.5}}),
          _l("sigil", 0.0, 2,
             {{"radius", 0.8},
              {"points", 4},
              {"time", 0.2},
              {"hold", 2.4},
              {"fade", 0.5},
              {"spin", 0.8}}),
          _l("particles", 0.0, 2,
             {{"lift", 0.1},
              {"shape", "glow"},
              {"count", 20},
              {"speed", glm::dvec2(0.4, 1.1)},
              {"spread", 15.0},
              {"dir", UP},
              {"life", 1.4},
              {"size", 0.2},
              {"emit_radius", 0.45},
              {"gravity", glm::dvec3(0.0)},
              {"explosive", 0.0},
              {"loop", true},
              {"hold", 2.5}}),
          _l("flash", 0.0, 2, {{"lift", 0.3}, {"size", 0.9}, {"shape", "glow"}})};
}

// Short and soft: the column ends at 0.85, the sigil at 0.9, the petals at 0.1 + 0.9 = 1.0 and the
// glow at 1.1. The glow is pushed upward, while the petals have a weak downward pull: one sent
// straight up at 0.4 loses 0.36 over its life and is still just rising when it ends.
Recipe curacion() {
  return {
      _l("particles", 0.0, 1,
         {{"lift", 0.1},
          {"shape", "glow"},
          {"count", 28},
          {"speed", glm::dvec2(0.6, 1.6)},
          {"spread", 20.0},
          {"dir", UP},
          {"life", 1.1},
          {"size", 0.16},
          {"emit_radius", 0.8},
          {"gravity", glm::dvec3(0.0, 1.0, 0.0)}}),
      _l("column", 0.0, 1,
         {{"radius", 0.9},
          {"height", 3.0},
          {"time", 0.15},
          {"hold", 0.3},
          {"fade", 0.4},
          {"intensity", 1.5}}),
      _l("flash", 0.0, 2, {{"lift", 1.0}, {"size", 1.4}, {"shape", "glow"}, {"color", "accent"}}),
      _l("sigil", 0.0, 1,
         {{"radius", 1.6},
          {"points", 6},
          {"time", 0.2},
          {"hold", 0.3},
          {"fade", 0.4},
          {"spin", 0.8},
          {"color", "main"},
          {"core", "accent"}}),
      _l("particles", 0.1, 2,
         {{"lift", 0.6},
          {"shape", "petal"},
          {"count", 8},
          {"speed", glm::dvec2(0.4, 1.2)},
          {"spread", 60.0},
          {"dir", UP},
          {"life", 0.9},
          {"size", 0.16},
          {"emit_radius", 0.5},
          {"gravity", glm::dvec3(0.0, -0.4, 0.0)},
          {"color", "accent"}})};
}

// The layers hand over to one another around zero. The sigil is drawn by -0.4 + 0.2 = -0.2, the
// beam leaves at -0.15, lands at -0.07 and holds until -0.02, and its fade then runs under the
// column, flash, shock and light that begin at 0. Moving the beam's offset without its travel and
// hold would break that join.
Recipe revivir() {
  return {_l("sigil", -0.4, 1,
             {{"radius", 2.0},
              {"points", 8},
              {"time", 0.2},
              {"hold", 1.0},
              {"fade", 0.6},
              {"spin", 1.0}}),
          _l("beam", -0.15, 1,
             {{"from_sky", true},
              {"height", 9.0},
              {"width", 1.0},
              {"travel", 0.08},
              {"hold", 0.05},
              {"fade", 0.2},
              {"intensity", 2.6}}),
          _l("column", 0.0, 2,
             {{"radius", 0.8}, {"height", 3.5}, {"time", 0.15}, {"hold", 0.3}, {"fade", 0.4}}),
          _l("flash", 0.0, 1, {{"lift", 1.0}, {"size", 2.2}, {"rays", 8}, {"color", "accent"}}),
          _l("shock", 0.0, 1, {{"radius", 2.6}, {"time", 0.4}}),
          _l("particles", 0.05, 2,
             {{"lift", 0.2},
              {"shape", "ember"},
              {"count", 30},
              {"speed", glm::dvec2(1.0, 2.4)},
              {"spread", 25.0},
              {"dir", UP},
              {"life", 1.4},
              {"size", 0.12},
              {"emit_radius", 0.8},
              {"gravity", glm::dvec3(0.0, 1.2, 0.0)},
              {"color", "accent"}}),
          _l("light", 0.0, 3, {{"lift", 1.5}, {"energy", 3.0}, {"range", 5.0}, {"life", 0.8}})};
}

// The motion gathers before zero: the sigil is drawn by -0.2, and the helix sweeps from -0.5 to
// -0.05, just ahead of the beam and flash at 0. The rising glow starts with the helix and lives
// 0.8, so it carries on to 0.3 and bridges the two halves.
Recipe viaje_salida() {
  return {_l("sigil", -0.6, 1,
             {{"radius", 1.8},
              {"points", 6},
              {"time", 0.4},
              {"hold", 0.4},
              {"fade", 0.3},
              {"spin", 1.6}}),
          _l("helix", -0.5, 1,
             {{"turns", 3.0},
              {"helix_radius", 1.2},
              {"width", 0.3},
              {"sweep", 0.45},
              {"fade", 0.35},
              {"color", "main"},
              {"tail", "accent"},
              {"vertical", true},
              {"tall", 3.2}}),
          _l("particles", -0.5, 2,
             {{"lift", 0.1},
              {"shape", "glow"},
              {"count", 26},
              {"speed", glm::dvec2(1.5, 3.0)},
              {"spread", 12.0},
              {"dir", UP},
              {"life", 0.8},
              {"size", 0.14},
              {"emit_radius", 1.0},
              {"gravity", glm::dvec3(0.0, 2.0, 0.0)},
              {"explosive", 0.2}}),
          _l("beam", 0.0, 1,
             {{"from_sky", true},
              {"height", 10.0},
              {"width", 0.8},
              {"travel", 0.06},
              {"hold", 0.12},
              {"fade", 0.3},
              {"intensity", 2.6}}),
          _l("flash", 0.0, 1, {{"lift", 1.0}, {"size", 2.4}, {"rays", 6}, {"color", "accent"}}),
          _l("light", 0.0, 3, {{"lift", 1.2}, {"energy", 3.0}, {"range", 5.0}, {"life", 0.4}})};
}

// Here the beam comes first: it lands at -0.12 + 0.06 = -0.06 and holds until 0.04, so it stands
// at full length when the flash, shock, sparks and sigil start at 0. The sigil's spin is negative,
// the one recipe here where it turns against the others. The sparks are pulled down and live 0.55,
// which keeps the end brief.
Recipe viaje_llegada() {
  return {_l("beam", -0.12, 1,
             {{"from_sky", true},
              {"height", 10.0},
              {"width", 0.8},
              {"travel", 0.06},
              {"hold", 0.1},
              {"fade", 0.3},
              {"intensity", 2.6}}),
          _l("flash", 0.0, 1, {{"lift", 1.0}, {"size", 2.0}, {"rays", 6}, {"color", "accent"}}),
          _l("shock", 0.0, 1, {{"radius", 2.6}, {"time", 0.45}}),
          _l("particles", 0.0, 2,
             {{"lift", 0.3},
              {"shape", "spark"},
              {"count", 24},
              {"speed", glm::dvec2(2.0, 5.0)},
              {"spread", 60.0},
              {"dir", UP},
              {"life", 0.55},
              {"size", 0.07},
              {"gravity", glm::dvec3(0.0, -6.0, 0.0)},
              {"color", "accent"}}),
          _l("sigil", 0.0, 2,
             {{"radius", 1.6},
              {"points", 6},
              {"time", 0.15},
              {"hold", 0.1},
              {"fade", 0.3},
              {"spin", -1.0}})};
}

}  // namespace

// The match is exact, case included. The names are written out here as well as in KINDS and
// PALETTES, so a new kind has to go into all three: with a palette row alone it would get its
// colours but an empty recipe. The empty result is also how a caller can tell an unknown kind,
// since nothing is logged or thrown.
HdFx::Recipe layers(std::string_view kind) {
  if (kind == "nivel") return nivel();
  if (kind == "cofre") return cofre();
  if (kind == "aparicion_jefe") return aparicion_jefe();
  if (kind == "botin") return botin();
  if (kind == "curacion") return curacion();
  if (kind == "revivir") return revivir();
  if (kind == "viaje_salida") return viaje_salida();
  if (kind == "viaje_llegada") return viaje_llegada();
  return {};
}

HdFx::EffectPalette palette(std::string_view kind, std::string_view rarity) {
  // The search compares whole ids, so its result is either the kind's own row or the end of the
  // table.
  const auto it = std::find_if(PALETTES.begin(), PALETTES.end(),
                               [&](const HdPalette::Row& r) { return r.id == kind; });
  // A copy, because the table is constant and the tint below overwrites fields. The fallback is
  // simply the first row, so reordering PALETTES would change the colours of unknown kinds.
  HdPalette::Row row = it == PALETTES.end() ? PALETTES.front() : *it;
  // Tests the row found, not the kind asked for; a fallback row is therefore never tinted.
  if (row.id == "botin") {
    // Stays in use when the rarity is empty or not in the table. It repeats the table's own value
    // for that name, so the two have to be changed together.
    std::string_view tint = "5ab8ff";  // "raro"
    for (const auto& [name, hex] : RARITY)
      if (name == rarity) tint = hex;
    // With "epico" the three fields become b06cff, while the row's other colours stay as they are
    // in the table. The tint has to be set before the conversion below, which reads the finished
    // row.
    row.main = row.accent = row.trail = tint;
  }
  return HdPalette::colors(row);
}

}  // namespace zerav::HdWorldRecipes
