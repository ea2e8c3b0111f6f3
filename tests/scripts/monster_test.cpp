// The monster view: plate texts and heights by kind and look, hiding on death and coming back
// without sliding, the boss catalogue applied (and an unknown id refused), the rage flag, the
// health bar, sleeping far from the player, and gliding toward the server position.
#include "scripts/monster.hpp"

#include "art/beast.hpp"
#include "art/boss_looks.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label_3d.hpp"
#include "scripts/plate_bar.hpp"
#include "scripts/raid_view.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "vfx_hd/hd_bridge.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <gtest/gtest.h>

using namespace zerav;

namespace {

constexpr double DT = 1.0 / 60.0;

// Kind, spot and level are set before the view joins the tree, because its plate is read right
// after add, with no step between. The tree owns the view, so the returned reference is good only
// while the tree lives.
MonsterView& add(SceneTree& tree, const std::string& kind, Dict spot = {}, int level = 3) {
  auto v = std::make_unique<MonsterView>();
  v->kind = kind;
  v->spot_info = std::move(spot);
  v->fixed_level = level;
  return tree.root().add_child(std::move(v));
}

// A row as the server sends it for one monster. The id and yaw are fixed, since these tests vary
// only position, health and death.
Dict row(glm::vec3 pos, double hp, bool dead = false) {
  Dict r;
  r.set("id", int64_t{3});
  r.set("pos", glm::dvec3(pos));
  r.set("yaw", 0.0);
  r.set("hp", hp);
  r.set("dead", dead);
  return r;
}

TEST(MonsterView, PlatesByKindAndLook) {
  SceneTree tree;
  // With an empty spot the name comes from the kind and the level from fixed_level, here the
  // default 3.
  MonsterView& wolf = add(tree, "wolf");
  EXPECT_EQ(wolf.name_label().text(), "Lobo espiritual  Nv. 3");
  EXPECT_EQ(wolf.title_label(), nullptr);
  EXPECT_DOUBLE_EQ(wolf.plate_top(), 1.65);
  EXPECT_FLOAT_EQ(wolf.health_bar().size().x, 0.9f);
  MonsterView& elite = add(tree, "golem");
  ASSERT_NE(elite.title_label(), nullptr);
  EXPECT_EQ(elite.title_label()->text(), "< Élite >");
  EXPECT_DOUBLE_EQ(elite.plate_top(), 3.5);
  // A spot's own data wins over the kind: this golem takes the spot's name, shows level 12 instead
  // of 3, and gets its plate height from the treant look, 7.6 against a plain golem's 3.5.
  Dict lair{{"name_es", "Rey Bambú"},
            {"level", 12},
            {"max_hp", 900.0},
            {"look", "treant"},
            {"boss", true}};
  MonsterView& king = add(tree, "golem", lair);
  EXPECT_EQ(king.name_label().text(), "Rey Bambú  Nv. 12");
  EXPECT_EQ(king.title_label()->text(), "< Jefe de las Ruinas >");
  EXPECT_DOUBLE_EQ(king.plate_top(), 7.6);
  EXPECT_TRUE(king.is_boss());
  Dict bandit{{"name_es", "Bandido"}, {"level", 4}, {"max_hp", 80.0}, {"look", "bandit"}};
  // The look also sets the height for common monsters: a wolf drawn as a bandit carries its plate
  // at 2.2, not 1.65.
  EXPECT_DOUBLE_EQ(add(tree, "wolf", bandit).plate_top(), 2.2);
  MonsterView& boss = add(tree, "boss");
  EXPECT_EQ(boss.title_label()->text(), "< Jefe del Valle >");
  EXPECT_FLOAT_EQ(boss.model->scale().x, 1.9f);
}

TEST(MonsterView, DeathHidesAndALivingRowComesBackWithoutSliding) {
  SceneTree tree;
  MonsterView& v = add(tree, "wolf");
  v.sync(row({1, 0, 1}, 30));
  EXPECT_TRUE(v.is_visible());
  EXPECT_DOUBLE_EQ(v.health_bar().fill(), 30.0 / v.max_hp());
  v.sync(row({1, 0, 1}, 0, true));
  EXPECT_FALSE(v.is_visible());
  // The first living row after a dead one sets the position directly. No step runs before the
  // check, so a glide would still show x near 1.
  v.sync(row({20, 0, 5}, v.max_hp()));
  EXPECT_TRUE(v.is_visible());
  EXPECT_FLOAT_EQ(v.position().x, 20.0f) << "placed at once, not slid in";
}

TEST(MonsterView, GlidesTowardTheServerAndSleepsFarAway) {
  SceneTree tree;
  MonsterView& v = add(tree, "wolf");
  v.sync(row({0, 0, 0}, 30));
  // The second row only moves the target. Three frames later the view must be under way, past 0
  // but short of 3.
  v.sync(row({3, 0, 0}, 30));
  for (int i = 0; i < 3; ++i) v.step(DT);
  EXPECT_GT(v.position().x, 0.0f);
  EXPECT_LT(v.position().x, 3.0f);
  EXPECT_TRUE(v.model->moving);
  // The argument is the player's position. Falling asleep hides the model and ends the glide at
  // once, so x jumps to the server's 3.
  v.set_awake({100, 0, 0});
  EXPECT_FALSE(v.awake());
  EXPECT_FALSE(v.model->is_visible());
  EXPECT_FLOAT_EQ(v.position().x, 3.0f);
  v.set_awake({10, 0, 0});
  EXPECT_TRUE(v.model->is_visible());
  MonsterView& boss = add(tree, "boss");
  boss.set_awake({500, 0, 0});
  EXPECT_TRUE(boss.awake()) << "bosses never sleep";
}

TEST(MonsterView, BossCatalogueAndRage) {
  SceneTree tree;
  MonsterView& v = add(tree, "boss");
  // An unknown id leaves the definition empty, so the view stays a plain boss and can still take a
  // real one afterwards.
  v.apply_boss("no_such_boss");
  EXPECT_TRUE(v.boss_def.empty());
  const auto all = BossEncounterManager::all();
  ASSERT_FALSE(all->empty());
  const Dict& def = all->front().dict();
  v.apply_boss(def.get_text("id"));
  EXPECT_EQ(v.boss_id(), def.get_text("id"));
  EXPECT_EQ(v.display_name(), def.get_text("name_es"));
  EXPECT_EQ(v.title_label()->text(),
            "< " + std::string(BossEncounterManager::title_of(def)) + " >");
  const double max = v.max_hp();
  // Rage follows the health of the latest row and is not latched: off at 50 %, on at 29 %, off
  // again at 40 %.
  v.sync(row({0, 0, 0}, max * 0.5));
  EXPECT_FALSE(v.raging());
  v.sync(row({0, 0, 0}, max * 0.29));
  EXPECT_TRUE(v.raging());
  v.sync(row({0, 0, 0}, max * 0.4));
  EXPECT_FALSE(v.raging());
}

// A boss drawn in layered effects: its arrival plays on its ground, its rage wears the layered
// aura (the body's own smoke not doubled under it) until the rage ends.
TEST(MonsterView, LayeredBossArrivesAndRages) {
  HdBridge::install();
  SceneTree tree;
  // The boss gets a parent of its own because its arrival effects are added beside it; each child
  // of this node other than the boss counts as a layer.
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  auto owned = std::make_unique<MonsterView>();
  owned->kind = "boss";
  MonsterView& v = world.add_child(std::move(owned));
  v.apply_boss("abyssal_void_dragon");
  // The rest only makes sense if this boss has layered rage drawing, so that is asserted first.
  ASSERT_TRUE(HdBridge::boss_live(v.boss_id(), "enojo"));
  ASSERT_NE(v.model, nullptr);
  const double max = v.max_hp();
  auto layers = [&] {
    int n = 0;
    for (const Node& c : world.children()) n += &c != &v;
    return n;
  };
  // The first row is a dead one, so the next living row is a return and must start the arrival.
  v.sync(row({4, 0, 2}, 0.0, true));
  EXPECT_EQ(layers(), 0) << "a boss seen dead plays nothing";
  v.sync(row({4, 0, 2}, max));
  EXPECT_GT(layers(), 0) << "its arrival plays when it comes back";
  v.sync(row({4, 0, 2}, max * 0.29));
  ASSERT_TRUE(v.raging());
  EXPECT_NE(v.model->find_child(HdFx::RAGE_NODE), nullptr);
  EXPECT_EQ(v.model->aura_smoke()->amount(), BossLooks::AURA_SMOKE);
  // A further row inside the same rage must not start a second aura. The children are counted by
  // name, as find_child would be content with one or more.
  v.sync(row({4, 0, 2}, max * 0.28));
  int auras = 0;
  for (const Node& c : v.model->children()) auras += c.name() == HdFx::RAGE_NODE;
  EXPECT_EQ(auras, 1) << "one aura for one rage";
  v.sync(row({4, 0, 2}, max * 0.5));
  // The aura may take time to go: ninety frames give it a second and a half.
  for (int i = 0; i < 90; ++i) tree.step(DT);
  EXPECT_EQ(v.model->find_child(HdFx::RAGE_NODE), nullptr) << "released when the rage ends";
  HdFx::shutdown();
}

TEST(RaidView, TakesTheRaidsHealthOnACopyOfTheCatalogueBoss) {
  SceneTree tree;
  MonsterView& v = add(tree, "boss");
  const Dict& def = BossEncounterManager::all()->front().dict();
  const std::string id = def.get_text("id");
  // A raid without a boss leaves the view untouched.
  RaidView::apply(v, {});
  EXPECT_TRUE(v.boss_def.empty());
  RaidView::apply(v, Dict{{"boss", id}});
  EXPECT_DOUBLE_EQ(v.max_hp(), def.get_float("max_hp")) << "no max_hp keeps the catalogue's";
  RaidView::apply(v, Dict{{"boss", id}, {"max_hp", 12345.0}});
  EXPECT_DOUBLE_EQ(v.max_hp(), 12345.0);
  // Looked up again after the raid's 12345 was applied: the catalogue must keep its own value, or
  // other views of this boss would inherit the raid's health.
  EXPECT_DOUBLE_EQ(BossEncounterManager::by_id(id).get_float("max_hp"), def.get_float("max_hp"));
  MonsterView& other = add(tree, "boss");
  // An unknown boss is refused as a whole, even though the raid brings a max_hp.
  RaidView::apply(other, Dict{{"boss", "no_such_boss"}, {"max_hp", 5.0}});
  EXPECT_TRUE(other.boss_def.empty());
}

}  // namespace
