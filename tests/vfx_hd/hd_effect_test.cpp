// The effect entry: recipes from the book, delays from the lead, palettes, profiles, contexts
// from a transform, the placed node, and the recipe lengths that decide when it goes.
#include "vfx_hd/hd_effect.hpp"

#include "tests/vfx_hd/hd_scene.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

using namespace zerav;
using namespace zerav::test;
using HdFx::EffectLayer;
using HdFx::Recipe;

namespace {

// A small book: "prueba/rapida" starts 0.2 s before its impact, "prueba/lenta" 0.45 s, and
// "mundo/x" plays on the caster (reach 0).
struct Book {
  Book() {
    HdFx::RecipeBook b;
    b.layers = [](std::string_view id) -> Recipe {
      if (id == "prueba/rapida")
        return {EffectLayer{{"fx", "flash"}, {"at", -0.2}}, EffectLayer{{"fx", "shock"}}};
      if (id == "prueba/lenta")
        return {EffectLayer{{"fx", "flash"}, {"at", -0.45}}, EffectLayer{{"fx", "decal"}}};
      if (id == "mundo/x") return {EffectLayer{{"fx", "shock"}}};
      return {};
    };
    b.reach = [](std::string_view id) { return id.starts_with("mundo/") ? 0.0 : 2.0; };
    b.palette = [](std::string_view id) {
      HdFx::EffectPalette p;
      p.colors["main"] = id.starts_with("mundo/") ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
      return p;
    };
    HdFx::install_book(std::move(b));
  }
  ~Book() { HdFx::install_book({}); }
};

TEST(HdEffect, FireStartsLayersByTheImpactDelayOrTheLead) {
  HdScene s;
  Book book;
  // Delay 0: the layer at -0.2 starts at once, so does the one at 0.
  EXPECT_EQ(HdEffect::fire(s.world, "prueba/rapida", {}, 0.0).size(), 2u);
  // The default delay is the lead: the first layer at once, the impact 0.45 s later.
  auto& w = s.tree.root().make_child<Node3D>("Lenta");
  EXPECT_EQ(HdEffect::fire(w, "prueba/lenta", {}).size(), 1u);
  s.run(0.44);
  EXPECT_EQ(HdFx::live_decals(), 0u);
  s.run(0.02);
  EXPECT_EQ(HdFx::live_decals(), 1u);
}

TEST(HdEffect, FireFillsThePaletteAndTheProfileOnlyWhenAbsent) {
  HdScene s;
  Book book;
  auto main_of = [&](const HdFx::EffectContext& c) {
    return vparam(HdEffect::fire(s.world, "mundo/x", c, 0.0)[0], "main_color");
  };
  EXPECT_EQ(main_of({}), glm::vec3(0, 1, 0));
  HdFx::EffectContext own;
  own.pal = HdFx::EffectPalette{};
  own.pal->colors["main"] = {0, 0, 1};
  EXPECT_EQ(main_of(own), glm::vec3(0, 0, 1));
  EXPECT_EQ(own.pal->colors.size(), 1u);  // the caller's record is unchanged

  // "auto" and an empty name alike follow the override.
  HdFx::set_profile("rendimiento");
  const Recipe six(6, EffectLayer{{"fx", "flash"}});
  HdFx::RecipeBook b = HdFx::book();
  b.layers = [six](std::string_view) { return six; };
  HdFx::install_book(b);
  EXPECT_EQ(HdEffect::fire(s.world, "a", {}, 0.0, "auto").size(), 4u);
  EXPECT_EQ(HdEffect::fire(s.world, "a", {}, 0.0, "").size(), 4u);
  EXPECT_EQ(HdEffect::fire(s.world, "a", {}, 0.0, "alto").size(), 6u);
}

TEST(HdEffect, AnUnknownIdIsLoggedAndPlaysNothing) {
  HdScene s;
  Book book;
  LogCatcher logs;
  EXPECT_TRUE(HdEffect::fire(s.world, "heroes/nadie/dash", {}).empty());
  EXPECT_EQ(logs.count("Efecto HD desconocido: heroes/nadie/dash"), 1u);
  EXPECT_EQ(s.world.child_count(), 0u);
}

TEST(HdEffect, ContextAtATransform) {
  Book book;
  // A transform whose local z is vertical: ahead (0, 0, 1), yaw 0.
  const glm::mat4 up = glm::rotate(glm::mat4(1.0f), -glm::half_pi<float>(), glm::vec3(1, 0, 0));
  const HdFx::EffectContext c =
      HdEffect::context_at(glm::translate(glm::mat4(1.0f), {1, 2, 3}) * up, "x");
  EXPECT_FLOAT_EQ(c.yaw, 0.0f);
  EXPECT_EQ(*c.base, glm::vec3(1, 2, 3));
  EXPECT_EQ(*c.from, glm::vec3(1, 3.1f, 3));
  EXPECT_EQ(*c.to, glm::vec3(1, 2, 5));
  EXPECT_EQ(*c.radius, 3.6f);
  EXPECT_FALSE(c.pal.has_value());
  EXPECT_FALSE(c.clear.has_value());
  const HdFx::EffectContext w = HdEffect::context_at(glm::mat4(1.0f), "mundo/x");
  EXPECT_EQ(*w.to, *w.base);
  const glm::mat4 east = glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 1, 0));
  EXPECT_NEAR(HdEffect::context_at(east, "x").yaw, glm::half_pi<float>(), 1e-6f);
}

TEST(HdEffect, APlacedNodePlaysOnceAndGoes) {
  HdScene s;
  Book book;
  auto& idle = s.world.make_child<HdEffect::EffectNode>();
  idle.effect_id = "prueba/rapida";
  idle.autoplay = false;
  s.run(0.02);
  EXPECT_EQ(s.world.child_count(), 1u);  // did nothing

  auto node = std::make_unique<HdEffect::EffectNode>();
  node->effect_id = "prueba/rapida";
  WeakRef<Node3D> placed(s.world.add_child(std::move(node)));
  EXPECT_GT(s.world.child_count(), 2u);  // its first layer, fired into the parent
  // Lead 0.2 plus tail 0.3 (the shock's default fade: the estimate reads keys) plus 0.5 s.
  s.run(0.98);
  EXPECT_TRUE(placed);
  s.run(0.04);
  EXPECT_FALSE(placed);
}

TEST(HdEffect, LeadAndTailCountEveryTimedKey) {
  EXPECT_DOUBLE_EQ(HdFx::lead({EffectLayer{{"fx", "shock"}, {"at", 0.1}}}), 0.0);
  EXPECT_DOUBLE_EQ(HdFx::lead({EffectLayer{{"fx", "x"}, {"at", -0.45}}, EffectLayer{}}), 0.45);
  EXPECT_DOUBLE_EQ(HdFx::tail({}), 0.0);
  EXPECT_DOUBLE_EQ(HdFx::lead({}), 0.0);
  struct Row {
    EffectLayer layer;
    double length;
  };
  const Row rows[] = {
      // life + the default fade
      {{{"fx", "particles"}, {"life", 0.4}}, 0.7},
      // a slash draws its sweep (0.1 by default) before it holds and fades
      {{{"fx", "slash"}, {"hold", 0.05}, {"fade", 0.28}}, 0.43},
      // ... and a travelling one moves for sweep + hold + 0.6 fade before its hold
      {{{"fx", "slash"}, {"travel", 6.0}, {"hold", 0.05}, {"fade", 0.28}},
       0.1 + 0.05 + 0.168 + 0.05 + 0.28},
      {{{"fx", "helix"}, {"sweep", 0.2}, {"fade", 0.3}}, 0.5},
      {{{"fx", "beam"}, {"travel", 0.3}, {"hold", 0.06}, {"fade", 0.22}}, 0.58},
      {{{"fx", "cone"}, {"hold", 0.4}, {"fade", 0.4}}, 0.98},
      {{{"fx", "projectile"}, {"flight", 0.6}}, 0.9},
      {{{"fx", "decal"}, {"life", 9.0}}, 4.0},  // capped
  };
  for (const Row& r : rows)
    EXPECT_NEAR(HdFx::layer_length(r.layer), r.length, 1e-9) << r.layer.get_text("fx");
  EffectLayer late{{"fx", "projectile"}, {"at", 0.5}, {"flight", 0.6}};
  EXPECT_NEAR(HdFx::tail({late}), 1.4, 1e-9);
}

}  // namespace
