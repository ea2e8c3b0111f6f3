// The refuge's people: one body per NPC on the ground facing the centre with its labels, the
// "!" of one giver at a time (grey while locked), and the profile rules: shadows and no draw
// limit at "alto" only, labels untouched, the same profile twice changes nothing, and a profile
// saved elsewhere is picked up by the poll.
#include "art/npcs.hpp"

#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/npc_db.hpp"
#include "shared/terrain.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;

namespace {

// Graphics is reached through static calls, so its state outlives a test's tree; resetting it
// before and after each test keeps one test's profile out of the next.
class Folk : public test::UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    Graphics::reset();
  }
  void TearDown() override {
    // The tree goes first, so its nodes are destroyed before Graphics is reset and the base
    // fixture tears down, the reverse of SetUp.
    tree_.reset();
    Graphics::reset();
    UserDirTest::TearDown();
  }
  TownFolk& build() { return tree_->root().make_child<TownFolk>(); }
  std::unique_ptr<SceneTree> tree_ = std::make_unique<SceneTree>();
};

// Adds the visibility flags as 0 or 1. The mark is dereferenced unchecked, so each table row must
// have one.
int shown_marks(const TownFolk& f) {
  int n = 0;
  for (const NpcDb::Npc& npc : NpcDb::TABLE) n += f.mark_of(npc.id)->is_visible();
  return n;
}

TEST_F(Folk, EveryNpcStandsOnTheGroundFacingTheCentreWithItsLabels) {
  TownFolk& f = build();
  for (const NpcDb::Npc& npc : NpcDb::TABLE) {
    Humanoid* body = f.body_of(npc.id);
    ASSERT_NE(body, nullptr) << npc.id;
    EXPECT_EQ(body->hero, npc.look);
    EXPECT_EQ(body->skin, npc.skin);
    const glm::vec3 feet = Terrain::on_ground(npc.pos.x, npc.pos.z);
    EXPECT_EQ(body->position(), feet);
    // Its forward (+z) points at the origin.
    const glm::vec3 fwd = glm::vec3(body->global_transform()[2]);
    // Only x and z are compared, so the ground's height cannot tilt the result; 0.999 allows about
    // 2.6 degrees. An NPC standing exactly at the origin has no direction and would fail here.
    EXPECT_GT(glm::dot(glm::normalize(glm::vec2(fwd.x, fwd.z)),
                       glm::normalize(glm::vec2(-feet.x, -feet.z))),
              0.999f);
    ui::Label3D* bang = f.mark_of(npc.id);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(bang->text(), "!");
    EXPECT_FALSE(bang->is_visible());
    EXPECT_EQ(bang->parent(), &f) << "labels hang from the node, not the body";
    EXPECT_NEAR(bang->position().y - feet.y, 2.95f, 1e-5f);
  }
  int names = 0;
  for (Node& c : f.children()) {
    if (auto* l = dynamic_cast<ui::Label3D*>(&c); l && l->name() == "Nombre") {
      ++names;
      EXPECT_EQ(l->modulate, Kit::color("9fe8c8"));
    }
  }
  EXPECT_EQ(names, int(NpcDb::TABLE.size()));
}

TEST_F(Folk, MarksShowOneGiverGreyWhileLocked) {
  TownFolk& f = build();
  f.mark("drakkon", true);
  EXPECT_EQ(shown_marks(f), 1);
  EXPECT_TRUE(f.mark_of("drakkon")->is_visible());
  EXPECT_EQ(f.mark_of("drakkon")->modulate, Kit::color("8d8794"));
  f.mark("drakkon", false);
  EXPECT_TRUE(f.mark_of("drakkon")->is_visible());
  EXPECT_EQ(f.mark_of("drakkon")->modulate, Kit::color("ffd27a"));
  // Moving the mark to another giver must hide the previous one without a separate clearing call.
  f.mark("vane", false);
  EXPECT_FALSE(f.mark_of("drakkon")->is_visible());
  EXPECT_TRUE(f.mark_of("vane")->is_visible());
  // An empty id and an unknown one both clear the mark.
  for (const char* none : {"", "nadie"}) {
    f.mark(none, false);
    EXPECT_EQ(shown_marks(f), 0) << none;
  }
}

TEST_F(Folk, TheProfileSetsShadowsAndRangeOnGeometryButNotLabels) {
  TownFolk& f = build();
  tree_->step(0.016);
  auto check = [&](bool high) {
    int geometry = 0;
    f.for_each_descendant([&](Node& n) {
      auto* v = dynamic_cast<render::VisualInstance3D*>(&n);
      if (!v) return;
      // A label is a VisualInstance3D too, so it has to be sorted out before the geometry checks.
      // A range end of 0 means no draw limit.
      if (dynamic_cast<ui::Label3D*>(v)) {
        EXPECT_FALSE(v->cast_shadow);
        EXPECT_EQ(v->visibility_range_end, 0.0f);
        return;
      }
      ++geometry;
      EXPECT_EQ(v->cast_shadow, high) << v->name();
      EXPECT_EQ(v->visibility_range_end, high ? 0.0f : 40.0f) << v->name();
    });
    // Without this, a tree with no geometry would pass unchecked.
    EXPECT_GT(geometry, 0);
  };
  f.set_profile(Graphics::HIGH);
  check(true);
  f.set_profile("equilibrado");
  check(false);
  // The same profile again writes nothing.
  Humanoid* body = f.body_of("shen_yun");
  render::VisualInstance3D* some = nullptr;
  body->for_each_descendant([&](Node& n) {
    if (!some) some = dynamic_cast<render::VisualInstance3D*>(&n);
  });
  ASSERT_NE(some, nullptr);
  // This profile turns shadows off, so a shadow switched on by hand survives only if the repeated
  // call skips its writes.
  some->cast_shadow = true;
  f.set_profile("equilibrado");
  EXPECT_TRUE(some->cast_shadow);
}

TEST_F(Folk, AProfileSavedElsewhereIsPickedUpWithinHalfASecond) {
  TownFolk& f = build();
  tree_->step(0.016);
  EXPECT_EQ(f.profile(), Graphics::saved()) << "the first poll is on the first frame";
  // The new profile must differ from the saved one, or the last check would pass without a poll.
  const std::string other = Graphics::saved() == Graphics::HIGH ? "rendimiento" : "alto";
  Graphics::save(other);
  // 31 frames of 1/60 s make about 0.517 s, just past the half second, so rounding at exactly 30
  // frames cannot decide the result.
  for (int i = 0; i < 31; ++i) tree_->step(1.0 / 60.0);
  EXPECT_EQ(f.profile(), other);
}

}  // namespace
