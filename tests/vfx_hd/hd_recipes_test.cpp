// The recipe catalogue, the palettes and the hero recipes: ids, reaches and palette keys, the
// shared builders, every hero recipe's layer count, lead and tail, and the trims per profile.
#include "vfx_hd/hd_recipes.hpp"

#include "tests/vfx_hd/hd_scene.hpp"
#include "vfx_hd/hd_effect.hpp"
#include "vfx_hd/hd_fx.hpp"
#include "vfx_hd/hd_palette.hpp"
#include "vfx_hd/hd_world_recipes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace zerav;
using HdFx::EffectLayer;
using HdFx::Recipe;

namespace {

// Reduces a recipe to its layers' kinds, in order. Comparing two such lists checks which layers
// are there and also their sequence, which a count alone would not.
std::vector<std::string> kinds(const Recipe& r) {
  std::vector<std::string> out;
  for (const EffectLayer& l : r) out.push_back(l.get_text("fx"));
  return out;
}
using Kinds = std::vector<std::string>;

// The ids are checked at the places where the list passes from one family to another: eight heroes
// with five slots fill 0 to 39, so the bosses begin at 40. A new id in the middle shifts the later
// positions.
TEST(HdRecipes, EveryIdInItsOrderWithItsReachAndPalette) {
  const std::vector<std::string> ids = HdRecipes::all_ids();
  ASSERT_EQ(ids.size(), 100u);
  EXPECT_EQ(ids[0], "heroes/kaelen/attack");
  EXPECT_EQ(ids[39], "heroes/suyin/ultimate");
  EXPECT_EQ(ids[40], "jefes/shadow_phantom_swordsman/golpe");
  EXPECT_EQ(ids[87], "comunes/marca");
  EXPECT_EQ(ids[99], "mundo/viaje_llegada");
  // A set drops repeats, so equal sizes mean that no id is listed twice.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());

  // Having a reach doesn't mean having a recipe: "heroes/kaelen/dash" and the slotless
  // "heroes/kaelen" get a distance here, while the next test finds no layers for either.
  const struct {
    const char* id;
    double reach;
  } reaches[] = {{"heroes/lyra/bolt", 8.0},
                 {"heroes/kaelen/bolt", 5.5},
                 {"heroes/mei/attack", 7.0},
                 {"heroes/sora/whirl", 0.0},
                 {"heroes/kaelen/dash", 2.0},
                 {"jefes/frost_lotus_empress/enojo", 0.0},
                 {"jefes/frost_lotus_empress/loto", 3.2},
                 {"mundo/nivel", 0.0},
                 {"comunes/marca", 1.6},
                 {"heroes/kaelen", 1.6}};
  for (const auto& r : reaches) EXPECT_DOUBLE_EQ(HdRecipes::reach(r.id), r.reach) << r.id;
  for (std::string_view w : HdRecipes::WORLD_KINDS)
    EXPECT_EQ(HdRecipes::reach("mundo/" + std::string(w)), 0.0);

  // The key is a family and a name within it. The common effects share one monster palette, so
  // their name is left empty.
  EXPECT_EQ(HdRecipes::palette_key("comunes/marca"), (HdRecipes::PaletteKey{"monster", ""}));
  EXPECT_EQ(HdRecipes::palette_key("mundo/botin"), (HdRecipes::PaletteKey{"world", "botin"}));
  EXPECT_EQ(HdRecipes::palette_key("heroes/vael/bolt"), (HdRecipes::PaletteKey{"hero", "vael"}));
  EXPECT_EQ(HdRecipes::palette_key("jefes/bloodmoon_wolf_lord/golpe"),
            (HdRecipes::PaletteKey{"boss", "bloodmoon_wolf_lord"}));
  // The length depends on the kind alone, without the boss. An ordinary blow is no special and
  // gives zero.
  EXPECT_DOUBLE_EQ(HdRecipes::special_length("aliento"), 16.0);
  EXPECT_DOUBLE_EQ(HdRecipes::special_length("golpe"), 0.0);
}

TEST(HdRecipes, IdsOutsideTheSchemeHaveNoRecipe) {
  // Covers each way an id can miss the scheme: an unknown family, hero, boss or slot, too few
  // parts, too many, and no text at all. The answer is an empty recipe, not an error.
  for (const char* id : {"heroes/kaelen/dash", "heroes/nadie/attack", "heroes/kaelen", "",
                         "otros/kaelen/attack", "heroes/kaelen/attack/extra", "jefes/nadie",
                         "comunes/nada", "mundo/nada", "comunes", "mundo/nivel/extra"}) {
    EXPECT_TRUE(HdRecipes::layers(id).empty()) << id;
  }
  EXPECT_TRUE(HdRecipes::hero("kaelen", "dash").empty());
  // An empty recipe has no lead and no tail, so callers can add up its times without testing for
  // layers first.
  EXPECT_EQ(HdFx::lead({}), 0.0);
  EXPECT_EQ(HdFx::tail({}), 0.0);
}

TEST(HdRecipes, SharedBuilders) {
  // The first argument scales the blow. Divided by 0.9, the expected values give a flash size of
  // 1.3, speeds of 4 and 9 and a shock radius of 1.2.
  const Recipe hit = HdRecipes::_hit(0.9);
  ASSERT_EQ(kinds(hit), (Kinds{"flash", "particles", "shock"}));
  EXPECT_NEAR(hit[0].get_float("size"), 1.17, 1e-9);
  EXPECT_EQ(hit[0].get_int("rays"), 6);
  EXPECT_EQ(hit[1].get_int("count"), 19);
  EXPECT_NEAR(hit[1].get("speed").as_vec2().x, 3.6, 1e-9);
  EXPECT_NEAR(hit[1].get("speed").as_vec2().y, 8.1, 1e-9);
  EXPECT_EQ(hit[2].get_text("anchor"), "ground");
  EXPECT_NEAR(hit[2].get_float("radius"), 1.08, 1e-9);
  // The shock lies on the ground unless the fourth argument names another anchor.
  EXPECT_EQ(HdRecipes::_hit(1.0, 0.0, "accent", "feet")[2].get_text("anchor"), "feet");

  // A key of the extra record wins, even the three every layer has.
  const EffectLayer l = HdRecipes::_l("slash", 0.1, 2, {{"prio", 3}, {"radius", 2.0}});
  EXPECT_EQ(l.get_int("prio"), 3);
  EXPECT_EQ(l.get_float("radius"), 2.0);
  // A light gets priority 3 by default, the last rank, so it is among the first layers a profile
  // gives up.
  const EffectLayer light = HdRecipes::_light(0.0, 2.0, 5.0);
  EXPECT_EQ(light.get_int("prio"), 3);
  EXPECT_EQ(light.get_float("life"), 0.35);
  const EffectLayer dust = HdRecipes::_dust(0.0, 2.0);
  EXPECT_EQ(dust.get_text("color"), "b8a888");
  EXPECT_EQ(dust.get_int("count"), 14);

  // A layer longer than 4 s counts 4 s.
  EXPECT_DOUBLE_EQ(HdFx::tail({HdRecipes::_l("decal", 0.5, 1, {{"life", 9.0}})}), 4.5);
}

TEST(HdRecipes, EveryHeroRecipeHasItsLayersLeadAndTail) {
  // Layer times are relative to the effect's moment zero and may be negative. The lead is the
  // stretch needed before zero and the tail the stretch after it, so retiming the earliest or the
  // last-ending layer changes a row here.
  const struct {
    const char* hero;
    const char* slot;
    size_t layers;
    double lead, tail;
  } rows[] = {
      {"kaelen", "attack", 5, 0.06, 0.70},    {"kaelen", "skill", 11, 0.09, 1.00},
      {"kaelen", "whirl", 7, 0.12, 1.20},     {"kaelen", "bolt", 10, 0.12, 2.50},
      {"kaelen", "ultimate", 11, 0.45, 2.90}, {"lyra", "attack", 6, 0.22, 1.00},
      {"lyra", "skill", 10, 0.34, 1.30},      {"lyra", "whirl", 6, 0.20, 1.50},
      {"lyra", "bolt", 9, 0.32, 1.30},        {"lyra", "ultimate", 10, 0.50, 2.70},
      {"thorne", "attack", 6, 0.07, 0.70},    {"thorne", "skill", 11, 0.12, 1.00},
      {"thorne", "whirl", 6, 0.12, 1.20},     {"thorne", "bolt", 7, 0.10, 0.75},
      {"thorne", "ultimate", 10, 0.45, 2.70}, {"sora", "attack", 5, 0.07, 0.90},
      {"sora", "skill", 10, 0.15, 1.10},      {"sora", "whirl", 6, 0.10, 1.10},
      {"sora", "bolt", 6, 0.30, 1.20},        {"sora", "ultimate", 13, 0.50, 2.58},
      {"vael", "attack", 7, 0.16, 0.70},      {"vael", "skill", 10, 0.16, 1.12},
      {"vael", "whirl", 5, 0.30, 1.05},       {"vael", "bolt", 5, 0.08, 0.65},
      {"vael", "ultimate", 12, 0.50, 2.50},   {"bram", "attack", 8, 0.08, 0.70},
      {"bram", "skill", 10, 0.10, 0.86},      {"bram", "whirl", 8, 0.22, 1.20},
      {"bram", "bolt", 8, 0.04, 0.75},        {"bram", "ultimate", 14, 0.55, 2.90},
      {"mei", "attack", 7, 0.20, 1.10},       {"mei", "skill", 10, 0.22, 1.40},
      {"mei", "whirl", 5, 0.15, 1.50},        {"mei", "bolt", 6, 0.30, 1.40},
      {"mei", "ultimate", 11, 0.50, 2.10},    {"suyin", "attack", 7, 0.24, 1.00},
      {"suyin", "skill", 10, 0.26, 1.40},     {"suyin", "whirl", 5, 0.20, 1.15},
      {"suyin", "bolt", 12, 0.34, 1.00},      {"suyin", "ultimate", 9, 0.55, 1.90},
  };
  for (const auto& row : rows) {
    const std::string id = std::string("heroes/") + row.hero + "/" + row.slot;
    const Recipe r = HdRecipes::layers(id);
    EXPECT_EQ(r.size(), row.layers) << id;
    EXPECT_NEAR(HdFx::lead(r), row.lead, 1e-9) << id;
    EXPECT_NEAR(HdFx::tail(r), row.tail, 1e-9) << id;
    // Priorities run from 1, kept longest, to 3. Profiles compare them with their own limit, so a
    // value outside this range would upset the trimming.
    for (const EffectLayer& l : r) {
      EXPECT_GE(l.get_int("prio"), 1) << id;
      EXPECT_LE(l.get_int("prio"), 3) << id;
    }
  }
  // The full values of suyin's volley: five talismans landing staggered around the target.
  const Recipe volley = HdRecipes::hero("suyin", "bolt");
  for (int i = 0; i < 5; ++i) {
    // A talisman lands at its start plus its flight. The first lands at -0.04 s, the third at 0.04
    // s and the fifth at 0.12 s; their lifts run from -0.6 to 0.6, with the third at zero. The
    // loop relies on the talismans being the recipe's first five layers.
    EXPECT_NEAR(volley[i].get_float("at") + volley[i].get_float("flight"), -0.04 + 0.04 * i, 1e-9);
    EXPECT_NEAR(volley[i].get_float("lift"), 0.3 * (i - 2), 1e-9);
  }
}

TEST(HdRecipes, HeroRecipesTrimmedPerProfile) {
  const HdFx::QualitySpec alto = HdFx::quality("alto");
  const HdFx::QualitySpec low = HdFx::quality("rendimiento");
  auto trimmed = [](const char* hero, const char* slot, const HdFx::QualitySpec& q) {
    return kinds(HdFx::pick(HdRecipes::hero(hero, slot), q));
  };
  // Fourteen layers come down to the ten that "alto" allows, and those kept stay in the recipe's
  // order.
  EXPECT_EQ(trimmed("bram", "ultimate", alto),
            (Kinds{"sigil", "column", "lightning", "lightning", "lightning", "lightning", "flash",
                   "shock", "shock", "decal"}));
  // Here thirteen layers become ten, and none of the three kinds below is among those that stay.
  EXPECT_EQ(trimmed("sora", "ultimate", alto).size(), 10u);
  for (const char* k : {"decal", "distort", "light"}) {
    const Kinds s = trimmed("sora", "ultimate", alto);
    EXPECT_EQ(std::count(s.begin(), s.end(), k), 0) << k;
  }
  // A decal isn't always given up: this recipe goes from twelve layers to ten and still ends with
  // its own.
  EXPECT_EQ(trimmed("vael", "ultimate", alto).back(), "decal");
  EXPECT_EQ(trimmed("suyin", "bolt", alto),
            (Kinds{"projectile", "projectile", "projectile", "projectile", "projectile", "sigil",
                   "shock", "flash", "particles", "shock"}));
  // Each of these four recipes has eleven layers, one over the budget, so exactly one must go and
  // it has to be the light. Only the first pair names its type; the braced ones after it take the
  // same.
  for (const auto& [h, s] : {std::pair{"kaelen", "skill"},
                             {"kaelen", "ultimate"},
                             {"thorne", "skill"},
                             {"mei", "ultimate"}}) {
    const Kinds k = trimmed(h, s, alto);
    EXPECT_EQ(k.size(), 10u) << h << " " << s;
    EXPECT_EQ(std::count(k.begin(), k.end(), "light"), 0) << h << " " << s;
  }
  // Five layers are well within the budget, so nothing is taken.
  EXPECT_EQ(trimmed("kaelen", "attack", alto).size(), 5u);

  // The lowest profile keeps what makes the effect recognisable: vael's bolt goes from five layers
  // to its beam, thorne's from seven to two, and kaelen's ultimate from eleven to four.
  EXPECT_EQ(trimmed("vael", "bolt", low), (Kinds{"beam"}));
  EXPECT_EQ(trimmed("thorne", "bolt", low), (Kinds{"beam", "helix"}));
  EXPECT_EQ(trimmed("kaelen", "ultimate", low), (Kinds{"sigil", "slash", "flash", "shock"}));
  EXPECT_EQ(trimmed("mei", "skill", low), (Kinds{"slash", "slash", "slash", "flash"}));
}

TEST(HdPalette, RowsFallbacksAndTrails) {
  const auto& kaelen = HdPalette::hero("kaelen").colors;
  // Unknown names still get colours, so a lookup by name needs no check: heroes fall back to
  // kaelen's palette and bosses to the ironclad_demon_general's.
  EXPECT_EQ(HdPalette::hero("nadie").colors, kaelen);
  EXPECT_EQ(HdPalette::boss("nadie").colors, HdPalette::boss("ironclad_demon_general").colors);
  EXPECT_EQ(*HdPalette::boss("nadie").find("trail"), *HdFx::hex_color("ffcf5a"));
  EXPECT_EQ(*HdPalette::monster().find("trail"), *HdFx::hex_color("ff7a4a"));
  EXPECT_EQ(HdPalette::monster().colors.size(), 5u);
  for (const HdPalette::Row& b : HdPalette::BOSSES)
    EXPECT_EQ(HdPalette::boss(b.id).colors.size(), 5u) << b.id;
  EXPECT_EQ(*HdPalette::hero("vael").find("trail"), *HdFx::hex_color("a8ffc4"));

  // The last row is the fallback for an unknown hero. It has kaelen's three colours but ends in
  // 1.3 where his row has 1.4, so it isn't simply his row returned again.
  const struct {
    const char* hero;
    HdPalette::TrailLook look;
  } trails[] = {
      {"kaelen", {"dfe7f5", "fff4e6", "e0283c", 1.4}},
      {"lyra", {"a463ff", "fbf0ff", "ff82dc", 1.1}},
      {"thorne", {"3fdca2", "fff5d6", "f4c24e", 1.5}},
      {"sora", {"5a2f6e", "f3e6ff", "d79bff", 1.2}},
      {"vael", {"a8ffc4", "f8fff0", "fff0a8", 1.1}},
      {"bram", {"ffd36a", "fff6dc", "62b8ff", 1.5}},
      {"mei", {"8cf0c8", "ffffff", "2fc38c", 1.1}},
      {"suyin", {"f5e6c4", "effffb", "3fd4b2", 1.2}},
      {"nadie", {"dfe7f5", "fff4e6", "e0283c", 1.3}},
  };
  for (const auto& t : trails) EXPECT_EQ(HdPalette::weapon_trail(t.hero), t.look) << t.hero;
}

TEST(HdRecipes, BossBlowsRageAndMotifs) {
  const HdFx::QualitySpec alto = HdFx::quality("alto");
  const HdFx::QualitySpec mid = HdFx::quality("equilibrado");
  const HdFx::QualitySpec low = HdFx::quality("rendimiento");
  for (std::string_view b : HdRecipes::BOSSES) {
    const std::string boss(b);
    // Rage is one layer with the same size and timing for each boss.
    const Recipe rage = HdRecipes::layers("jefes/" + boss + "/enojo");
    ASSERT_EQ(kinds(rage), (Kinds{"rage"})) << boss;
    EXPECT_EQ(rage[0].get_float("radius"), 1.6);
    EXPECT_EQ(rage[0].get_float("height"), 3.6);
    EXPECT_DOUBLE_EQ(HdFx::lead(rage), 0.0);
    EXPECT_DOUBLE_EQ(HdFx::tail(rage), 3.3);
    // Any kind that is neither rage nor a special gives the ordinary blow, the empty kind
    // included. Its eleven layers are the boss's motif of four and the base of seven that all
    // blows share.
    for (const char* kind : {"golpe", "", "cualquiera"}) {
      const Recipe blow = HdRecipes::boss(boss, kind);
      ASSERT_EQ(blow.size(), 11u) << boss << " " << kind;
      EXPECT_EQ(HdRecipes::_boss_motif(boss).size(), 4u) << boss;
      EXPECT_NEAR(HdFx::tail(blow), 2.7, 1e-9) << boss;
      // The budget on "alto" takes the base's light; "equilibrado" the base's sparks too.
      const Kinds a = kinds(HdFx::pick(blow, alto));
      EXPECT_EQ(a.size(), 10u) << boss;
      EXPECT_EQ(std::count(a.begin(), a.end(), "light"), 0) << boss;
    }
  }
  // A boss without a motif gets the bare base, which shows the seven shared layers in order. Two
  // of them are particles, which matters when they are told apart further down.
  EXPECT_EQ(kinds(HdRecipes::boss("nadie", "golpe")),
            (Kinds{"flash", "shock", "decal", "particles", "particles", "distort", "light"}));
  EXPECT_EQ(kinds(HdRecipes::boss("nadie", "enojo")), (Kinds{"rage"}));
  EXPECT_TRUE(HdRecipes::_boss_motif("nadie").empty());

  const Recipe wolf = HdRecipes::boss("bloodmoon_wolf_lord", "golpe");
  const double at[] = {-0.08, -0.055, -0.03}, across[] = {-0.45, 0.0, 0.45};
  // The motif comes before the base, so the wolf's three claws are layers 0 to 2. They start 0.025
  // s apart and sweep from one side to the other in steps of 0.45.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(wolf[i].get_text("fx"), "slash");
    EXPECT_NEAR(wolf[i].get_float("at"), at[i], 1e-9);
    EXPECT_NEAR(wolf[i].get("offset").as_vec3().x, across[i], 1e-9);
  }

  // "equilibrado" keeps nine of the blow's layers and drops the base's sparks to its budget.
  const Recipe swordsman = HdRecipes::boss("shadow_phantom_swordsman", "golpe");
  // Eleven layers pass through two cuts: priority and kind leave nine, and the budget of eight
  // takes one more.
  const Recipe m = HdFx::pick(swordsman, mid);
  EXPECT_EQ(m.size(), 8u);
  // The base has two particle layers, so the kind alone can't say which was dropped; the shape
  // picks out the sparks.
  EXPECT_EQ(std::count_if(m.begin(), m.end(),
                          [](const EffectLayer& l) {
                            return l.get_text("fx") == "particles" &&
                                   l.get_text("shape") == "spark";
                          }),
            0);
  EXPECT_EQ(kinds(HdFx::pick(swordsman, low)), (Kinds{"slash", "slash", "flash", "shock"}));
}

TEST(HdRecipes, TheSpecialsKeepTheirInvariants) {
  // Each row gives a boss, a kind, a shape and a length. The checks below tie the recipe to that
  // row, so a row's length can't change without its layers following.
  for (const HdRecipes::Special& s : HdRecipes::BOSS_EXTRA) {
    const std::string id = "jefes/" + std::string(s.boss) + "/" + std::string(s.kind);
    const Recipe r = HdRecipes::layers(id);
    ASSERT_FALSE(r.empty()) << id;
    // Whatever the boss, the special's kind gives it.
    EXPECT_EQ(r, HdRecipes::boss("nadie", s.kind)) << id;
    // The counts are cumulative: p12 includes the layers in p1, as a lower profile also draws
    // whatever ranks above its limit.
    int p1 = 0, p12 = 0;
    bool has_decal = false;
    double outer = 0.0, farthest = 0.0;
    for (const EffectLayer& l : r) {
      const int prio = static_cast<int>(l.get_int("prio"));
      p1 += prio == 1;
      p12 += prio <= 2;
      const std::string fx = l.get_text("fx");
      // Lights and distortions must be in the last rank, so that no special depends on a layer
      // that some profiles switch off by kind.
      if (fx == "light" || fx == "distort") {
        EXPECT_EQ(prio, 3) << id;
      }
      has_decal |= fx == "decal";
      if (fx == "shock") outer = std::max(outer, l.get_float("radius"));
      if (l.get_text("anchor") == "front") farthest = std::max(farthest, l.get_float("ahead"));
      const std::string anchor = l.get_text("anchor");
      // Round specials are laid around a point on the ground or at the target, while lines and
      // cones start from the boss. A layer with the wrong kind of anchor would be drawn away from
      // the special's area.
      const bool round = s.shape == "circle" || s.shape == "donut";
      const bool placed = round ? anchor == "ground" || anchor == "target"
                                : anchor == "caster" || anchor == "feet" || anchor == "front";
      EXPECT_TRUE(placed) << id << " " << fx << " at " << anchor;
    }
    // Ten layers in all and eight of the first two ranks are the sizes to which "alto" and
    // "equilibrado" cut the larger recipes. Staying within them is what lets the budget check at
    // the end of the loop hold.
    EXPECT_LE(r.size(), 10u) << id;
    EXPECT_LE(p12, 8) << id;
    EXPECT_LE(p1, 4) << id;
    // What is drawn must reach as far as the row says: a line's farthest front layer lies exactly
    // at the length, and a circle's or donut's largest shock has it as its radius.
    if (s.shape == "line") {
      EXPECT_DOUBLE_EQ(farthest, s.length) << id;
    } else if (s.shape == "circle" || s.shape == "donut") {
      EXPECT_DOUBLE_EQ(outer, s.length) << id;
    }
    // Cones are measured by their widest slash, between 80% and 82.5% of the length: a 9 m cone
    // allows 7.2 to 7.425 m. A cone with no slash leaves widest at zero and fails. The "aliento"
    // is left out, being drawn with a cone layer.
    if (s.shape == "cone" && s.kind != "aliento") {
      double widest = 0.0;
      for (const EffectLayer& l : r)
        if (l.get_text("fx") == "slash") widest = std::max(widest, l.get_float("radius"));
      EXPECT_GE(widest / s.length, 0.8 - 1e-9) << id;
      EXPECT_LE(widest / s.length, 0.825) << id;  // 7.4 m of 9 m is 0.822
    }
    const double tail = HdFx::tail(r);
    // A decal lingers and sets the tail, hence the longer range. Only donuts may go without one,
    // and they end within 1.3 s.
    if (has_decal) {
      EXPECT_GE(tail, 2.5 - 1e-9) << id;
      EXPECT_LE(tail, 3.1 + 1e-9) << id;
    } else {
      EXPECT_EQ(s.shape, "donut") << id;
      EXPECT_GE(tail, 0.8 - 1e-9) << id;
      EXPECT_LE(tail, 1.3 + 1e-9) << id;
    }
    // No profile trims a special by its budget: only by priority and kind.
    for (const char* profile : {"alto", "equilibrado", "rendimiento"}) {
      const HdFx::QualitySpec q = HdFx::quality(profile);
      // Counts what priority and the light and distortion switches let through, without using
      // pick. If pick returns the same number, its budget took nothing.
      size_t eligible = 0;
      for (const EffectLayer& l : r) {
        const std::string fx = l.get_text("fx");
        eligible += l.get_int("prio") <= q.prio && (fx != "light" || q.lights) &&
                    (fx != "distort" || q.distort);
      }
      EXPECT_EQ(HdFx::pick(r, q).size(), eligible) << id << " " << profile;
    }
  }
  EXPECT_EQ(kinds(HdFx::pick(HdRecipes::boss("abyssal_void_dragon", "aliento"),
                             HdFx::quality("rendimiento"))),
            (Kinds{"cone", "particles", "shock"}));
  // The first crown bolt of the thunder ring: 6.75 m out at 0.4 rad.
  const Recipe ring = HdRecipes::boss("thunderous_oni_monk", "anillo");
  ASSERT_EQ(ring.size(), 8u);
  // The offset is the polar point worked out: 6.75 × cos 0.4 = 6.217 for x and 6.75 × sin 0.4 =
  // 2.629 for z.
  EXPECT_NEAR(ring[1].get("offset").as_vec3().x, 6.217, 1e-3);
  EXPECT_NEAR(ring[1].get("offset").as_vec3().z, 2.629, 1e-3);
  // The bolts are layers 1 to 4, starting at -0.04, -0.01, 0.02 and 0.05 s. The first two have
  // priority 1 and the others 2, so a profile limited to the first rank still draws half of them.
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(ring[1 + i].get_float("at"), -0.04 + 0.03 * i, 1e-9);
    EXPECT_EQ(ring[1 + i].get_int("prio"), i < 2 ? 1 : 2);
  }
}

TEST(HdRecipes, CommonAndWorldRecipes) {
  EXPECT_EQ(HdRecipes::layers("comunes/impacto")[1].get_int("count"), 17);
  EXPECT_EQ(HdRecipes::layers("comunes/mordida")[3].get_int("count"), 13);
  EXPECT_EQ(HdRecipes::layers("comunes/critico")[4].get_int("count"), 28);
  const Recipe mark = HdRecipes::common("marca");
  EXPECT_EQ(mark[0].get_text("fx"), "telegraph");
  // The mark's circle takes its radius from the shared constant, so the warning and whatever else
  // uses that constant can't drift apart.
  EXPECT_DOUBLE_EQ(mark[0].get_float("radius"), HdRecipes::MARK_RADIUS);
  EXPECT_EQ(kinds(HdFx::pick(HdRecipes::common("muerte"), HdFx::quality("rendimiento"))),
            (Kinds{"particles"}));
  const auto has_light = [](const Recipe& r) {
    const Kinds k = kinds(r);
    return std::count(k.begin(), k.end(), "light") > 0;
  };
  // The critical hit is small enough to keep its light on "alto", where the larger boss blows lose
  // theirs to the budget; "equilibrado" drops it.
  const Recipe crit = HdRecipes::common("critico");
  EXPECT_TRUE(has_light(HdFx::pick(crit, HdFx::quality("alto"))));
  EXPECT_FALSE(has_light(HdFx::pick(crit, HdFx::quality("equilibrado"))));

  // The main colour is looked up through the full id, so each row also checks that "mundo/" ids
  // lead to the world palettes.
  const struct {
    const char* kind;
    double lead, tail;
    const char* main;
  } world[] = {{"nivel", 0.25, 1.75, "ffd27a"},        {"cofre", 0.0, 1.95, "ffc84a"},
               {"aparicion_jefe", 1.5, 3.3, "ff3a2a"}, {"botin", 0.0, 4.0, "5ab8ff"},
               {"curacion", 0.0, 1.4, "5fe0a0"},       {"revivir", 0.4, 1.75, "ffd27a"},
               {"viaje_salida", 0.6, 0.7, "7fd8ff"},   {"viaje_llegada", 0.12, 0.85, "7fd8ff"}};
  for (const auto& w : world) {
    const std::string id = std::string("mundo/") + w.kind;
    const Recipe r = HdRecipes::layers(id);
    ASSERT_FALSE(r.empty()) << id;
    EXPECT_NEAR(HdFx::lead(r), w.lead, 1e-9) << id;
    EXPECT_NEAR(HdFx::tail(r), w.tail, 1e-9) << id;
    EXPECT_EQ(*HdRecipes::palette(id).find("main"), *HdFx::hex_color(w.main)) << id;
  }
  // The second argument is the loot's rarity. It recolours main, trail and accent alike and leaves
  // core and dark as they are.
  const HdFx::EffectPalette epic = HdWorldRecipes::palette("botin", "epico");
  for (const char* name : {"main", "trail", "accent"})
    EXPECT_EQ(*epic.find(name), *HdFx::hex_color("b06cff")) << name;
  EXPECT_EQ(*epic.find("core"), *HdFx::hex_color("ffffff"));
  EXPECT_EQ(*epic.find("dark"), *HdFx::hex_color("202020"));
  // An unknown rarity gives the plain loot colour, the same as in the table above. Other kinds
  // ignore the rarity, and an unknown kind gets the palette of "nivel".
  EXPECT_EQ(*HdWorldRecipes::palette("botin", "nada").find("main"), *HdFx::hex_color("5ab8ff"));
  EXPECT_EQ(HdWorldRecipes::palette("cofre", "epico").colors,
            HdWorldRecipes::palette("cofre").colors);
  EXPECT_EQ(HdWorldRecipes::palette("nada").colors, HdWorldRecipes::palette("nivel").colors);
  EXPECT_EQ(*HdWorldRecipes::palette("botin", "mitico").find("main"), *HdFx::hex_color("ff4a5a"));
  const Recipe arrival = HdRecipes::layers("mundo/aparicion_jefe");
  EXPECT_EQ(kinds(HdFx::pick(arrival, HdFx::quality("rendimiento"))),
            (Kinds{"telegraph", "particles", "flash", "shock"}));
  EXPECT_EQ(HdFx::pick(arrival, HdFx::quality("equilibrado")).size(), 8u);
}

// Every id fired at each profile makes one node for each layer the profile draws, over the
// effect's whole length, and no more.
TEST(HdRecipes, EveryIdPlaysTheLayersItsProfileDraws) {
  // This test plays the real recipes, so it installs their book itself and empties it at the end.
  HdRecipes::install();
  for (const char* profile : {"alto", "equilibrado", "rendimiento"}) {
    const HdFx::QualitySpec q = HdFx::quality(profile);
    for (const std::string& id : HdRecipes::all_ids()) {
      // A new scene for each id and profile keeps the nodes of one effect out of the next one's
      // count.
      test::HdScene s;
      const Recipe r = HdRecipes::layers(id);
      const HdFx::EffectContext c = HdEffect::context_at(glm::mat4(1.0f), id);
      HdEffect::fire(s.world, id, c, -1.0, profile);
      size_t made = 0;
      // The extra 0.3 s runs past the last layer's end, so a node made late or once too often
      // would still be counted.
      const double length = HdFx::lead(r) + HdFx::tail(r) + 0.3;
      for (double t = 0.0; t < length; t += test::HdScene::STEP) {
        for (Node& n : s.world.children()) {
          // Layers appear and vanish at different times, so no single child count would give the
          // total. Each node is marked when first seen and counted once. Looking before each step
          // also catches the nodes that exist as soon as the effect is fired.
          if (n.has_meta("visto")) continue;
          n.set_meta("visto", Value(true));
          ++made;
        }
        s.tree.step(test::HdScene::STEP);
      }
      EXPECT_EQ(made, HdFx::pick(r, q).size()) << id << " " << profile;
    }
  }
  HdFx::install_book({});
}

}  // namespace
