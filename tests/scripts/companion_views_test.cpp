// Companion and mount views against avatar views: a companion made, swapped and dropped with
// the player entries, following at its offset and dashing toward a strike; a mount under its
// rider with its seat, following the rider's body and made again for a re-created view.
#include "scripts/companion_views.hpp"
#include "scripts/mount_views.hpp"

#include "art/beast.hpp"
#include "art/figure_mesh.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/collision_world.hpp"
#include "scripts/avatar.hpp"
#include "scripts/player_rows.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

using namespace zerav;

namespace {

constexpr double DT = 1.0 / 60.0;

class Views : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.add_height_field(0.0, 0.0, 61, std::vector<double>(61 * 61, 0.0));
    world_.finish();
    pets = &tree_.root().make_child<CompanionViews>();
    mounts = &tree_.root().make_child<MountViews>();
  }
  AvatarView& make(int64_t id, glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
    auto v = std::make_unique<AvatarView>();
    v->collision = &world_;
    v->set_position(at);
    v->server_position = at;
    AvatarView& view = tree_.root().add_child(std::move(v));
    avatars[id] = &view;
    return view;
  }
  void sync(const List& entries) {
    entries_ = entries;
    const auto rows = PlayerRows::over(entries_);
    pets->sync(rows, avatars);
    mounts->sync(rows, avatars);
  }
  static Dict entry(int64_t id, std::string pet, std::string mount = "") {
    Dict d;
    d.set("id", Value(id));
    d.set("pos", Value(glm::dvec3(0.0)));
    if (!pet.empty()) d.set("pet", Value(pet));
    if (!mount.empty()) d.set("mount", Value(mount));
    return d;
  }
  physics::CollisionWorld world_;
  SceneTree tree_;
  CompanionViews* pets = nullptr;
  MountViews* mounts = nullptr;
  std::map<int64_t, AvatarView*> avatars;
  List entries_;
};

TEST_F(Views, ACompanionIsMadeSwappedAndDroppedWithTheEntries) {
  make(7, {10.0f, 0.0f, 5.0f});
  sync({Value(entry(7, "jade_fox"))});
  ASSERT_TRUE(pets->has_pet(7));
  Beast* fox = pets->body_of(7);
  EXPECT_EQ(fox->look, "mist_fox");
  EXPECT_FLOAT_EQ(fox->scale().x, 0.6f);
  EXPECT_EQ(fox->position(), glm::vec3(11.3f, 0.0f, 6.6f));
  WeakRef<Beast> old(*fox);
  // The profile names a spirit (its team's leader): one the companion screen never sells
  // follows all the same, with the spirit's own look.
  sync({Value(entry(7, "forest_sprout"))});
  ASSERT_TRUE(pets->has_pet(7));
  EXPECT_NE(pets->body_of(7), old.get());
  EXPECT_EQ(pets->body_of(7)->look, "forest");
  EXPECT_FLOAT_EQ(pets->body_of(7)->scale().x, 0.4f);
  EXPECT_EQ(pets->body_of(7)->position(), glm::vec3(11.3f, 0.0f, 6.6f));
  tree_.step(DT);
  EXPECT_FALSE(old.get()) << "the old companion is freed";
  sync({Value(entry(7, "nadie"))});
  EXPECT_FALSE(pets->has_pet(7));
  pets->strike(7, {0.0f, 0.0f, 0.0f});  // nothing to dash
  sync({Value(entry(7, "jade_fox"))});
  sync({});
  EXPECT_FALSE(pets->has_pet(7));
}

TEST_F(Views, ACompanionFollowsAndDashesTowardAStrike) {
  AvatarView& owner = make(3);
  sync({Value(entry(3, "jade_fox"))});
  Beast* fox = pets->body_of(3);
  owner.set_position({4.0f, 0.0f, 0.0f});
  for (int i = 0; i < 120; ++i) pets->step(DT);
  EXPECT_NEAR(glm::distance(fox->position(), glm::vec3(5.3f, 0.0f, 1.6f)), 0.0, 0.01);
  const glm::vec3 target(4.0f, 0.0f, 12.0f);
  pets->strike(3, target);
  for (int i = 0; i < 12; ++i) pets->step(DT);
  // Heading for a quarter of the way back from the target to the owner, facing the target.
  const glm::vec3 goal = target + (glm::vec3(4.0f, 0.0f, 0.0f) - target) * 0.25f;
  EXPECT_LT(glm::distance(fox->position(), goal), glm::distance(glm::vec3(5.3f, 0, 1.6f), goal));
  const glm::vec3 to = target - fox->position();
  EXPECT_NEAR(std::remainder(fox->rotation().y - std::atan2(to.x, to.z), 2.0 * std::numbers::pi),
              0.0, 0.3);
}

TEST_F(Views, AMountCarriesItsRiderAndIsRemadeForANewView) {
  AvatarView& rider = make(5);
  sync({Value(entry(5, "", "bronze_tiger"))});
  ASSERT_TRUE(mounts->riding(5));
  EXPECT_NEAR(rider.seat, 0.825, 1e-9);
  Beast* tiger = mounts->body_of(5);
  EXPECT_EQ(tiger->parent(), &rider);
  EXPECT_FALSE(mounts->riding(6));
  // The view is made again: the old ride goes (its seat back to 0), a new one comes.
  AvatarView& again = make(5, {2.0f, 0.0f, 0.0f});
  sync({Value(entry(5, "", "jade_crane"))});
  EXPECT_EQ(rider.seat, 0.0);
  EXPECT_NEAR(again.seat, 0.7425, 1e-9);
  EXPECT_EQ(mounts->body_of(5)->parent(), &again);
  sync({Value(entry(5, "", ""))});
  EXPECT_FALSE(mounts->riding(5));
  EXPECT_EQ(again.seat, 0.0);
}

// Mounts of one kind bake their tint into one shared mesh (drawn as instances of one call),
// apart from an untinted wolf's.
TEST_F(Views, MountsOfOneKindShareTheirTintedMesh) {
  make(1);
  make(2, {3.0f, 0.0f, 0.0f});
  sync({Value(entry(1, "", "mist_wolf_mount")), Value(entry(2, "", "mist_wolf_mount"))});
  const Beast* a = mounts->body_of(1);
  const Beast* b = mounts->body_of(2);
  ASSERT_TRUE(a && b && a->figure() && b->figure());
  EXPECT_EQ(a->figure()->mesh, b->figure()->mesh);
  EXPECT_TRUE(a->figure()->instance_parameters().empty());
  Beast& plain = tree_.root().make_child<Beast>();
  ASSERT_TRUE(plain.figure());
  EXPECT_NE(plain.figure()->mesh, a->figure()->mesh);
}

}  // namespace
