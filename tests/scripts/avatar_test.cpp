// The avatar view: plate texts, landings and the body state measured against the collision
// floor (a player on a rock stands and steps), remote following, mounts, footsteps, the tick
// smoother, restyling, the death pose and the double jump's ring and rune.
#include "scripts/avatar.hpp"

#include "art/corpse.hpp"
#include "art/effects.hpp"
#include "art/humanoid.hpp"
#include "art/tick_smooth.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/physics/collision_world.hpp"
#include "engine/ui/label_3d.hpp"
#include "scripts/plate_bar.hpp"
#include "vfx/energy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zerav;

namespace {

// Frame counts below turn into time through this step: 30 frames are half a second, 90 are one and
// a half.
constexpr double DT = 1.0 / 60.0;

class Avatar : public ::testing::Test {
 protected:
  void SetUp() override {
    world_.add_height_field(0.0, 0.0, 61, std::vector<double>(61 * 61, 0.0));
    // A rock whose flat top stands 2 m above the ground.
    world_.add_box({10.0, 1.0, 0.0}, {2.0, 1.0, 2.0});
    world_.finish();
  }
  // Position and server position start equal, so a view has no gap to close until a test makes
  // one. The tree owns the view, and the returned reference lasts until the view is freed.
  AvatarView& make(bool local, glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
    auto v = std::make_unique<AvatarView>();
    v->is_local = local;
    v->collision = &world_;
    v->set_position(at);
    v->server_position = at;
    return tree_.root().add_child(std::move(v));
  }
  // Frames of the view alone (its owner's tick is not run).
  static void frames(AvatarView& v, int n, glm::vec3 move = {0.0f, 0.0f, 0.0f}) {
    // The move comes before the step, so the view sees each frame's displacement in that same
    // frame. The move argument is a velocity in metres per second.
    for (int i = 0; i < n; ++i) {
      v.set_position(v.position() + move * float(DT));
      v.step(DT);
    }
  }
  // Declared before the tree because members are destroyed in reverse order: the views hold a bare
  // pointer to this floor and go first.
  physics::CollisionWorld world_;
  SceneTree tree_;
};

TEST_F(Avatar, PlateTexts) {
  struct Case {
    int level;
    std::string clan, clan_name, title;
    std::string want_title, want_name;
  };
  // Levels 5 and 6 straddle the first change of rank, while 16 and 40 share the same one. A clan
  // tag alone takes the rank's place; with a clan name the rank comes back and the clan moves to
  // the name line.
  const std::vector<Case> cases = {
      {1, "", "", "", "[Discípulo]", "Ana"},
      {5, "", "", "", "[Discípulo]", "Ana"},
      {6, "", "", "", "[Guerrero]", "Ana"},
      {16, "", "", "", "[Gran Maestro]", "Ana"},
      {40, "", "", "", "[Gran Maestro]", "Ana"},
      {3, "Lobos", "", "", "[Lobos]", "Ana"},  // a clan tag without a clan name
      {3, "Lobos", "Clan Lobo", "Héroe", "[Discípulo]", "Clan Lobo • Ana [Héroe]"},
  };
  // One view serves all the rows, so each set_info must also clear what the row before it left
  // behind.
  AvatarView& v = make(false);
  for (const Case& c : cases) {
    AvatarView::Info info;
    info.name = "Ana";
    info.hp = 50;
    info.max_hp = 100;
    info.level = c.level;
    info.clan = c.clan;
    info.clan_name = c.clan_name;
    info.title = c.title;
    v.set_info(info);
    EXPECT_EQ(v.title_line().text(), c.want_title) << c.level;
    EXPECT_EQ(v.name_line().text(), c.want_name) << c.level;
  }
  EXPECT_DOUBLE_EQ(v.health_bar().fill(), 0.5);
}

TEST_F(Avatar, StatusLine) {
  AvatarView& v = make(false);
  AvatarView::Info info;
  info.name = "Ana";
  info.hp = info.max_hp = 10;
  info.hostile = true;
  v.server_position = {0.0f, 0.0f, 0.0f};  // the town: no PvP
  v.set_info(info);
  EXPECT_EQ(v.status_line().text(), "");
  // Only this flag changes between the two calls, so the text comes from it; hostile is still true
  // and adds nothing.
  info.wanted = true;
  v.set_info(info);
  EXPECT_EQ(v.status_line().text(), "BUSCADO");
}

TEST_F(Avatar, LandingsByFallSpeed) {
  struct Case {
    double speed;
    int signals;
    double strength;
  };
  for (const Case c : {Case{6.9, 0, 0.0}, Case{17.0, 1, 0.5}, Case{60.0, 0, 0.0}}) {
    AvatarView& v = make(true, {0.0f, 6.0f, 0.0f});
    std::vector<double> got;
    v.landed.connect(v, [&](double s) { got.push_back(s); });
    // Gives the view one airborne frame at 6 m before the descent begins.
    frames(v, 1);
    // A fall at a steady speed onto the ground.
    while (v.position().y > 0.0f) {
      glm::vec3 p = v.position();
      // At 17 m/s a frame drops about 0.283 m, so after 21 frames 0.05 m is left and the limit
      // shortens the 22nd. The expected strength is still that of the full speed, so a landing
      // cannot be graded by its last, shortened frame.
      p.y = std::max(0.0f, p.y - float(c.speed * DT));
      v.set_position(p);
      v.step(DT);
    }
    // Two more frames on the ground show that a landing is not signalled again.
    frames(v, 2);
    ASSERT_EQ(int(got.size()), c.signals) << c.speed;
    if (c.signals) {
      EXPECT_NEAR(got[0], c.strength, 1e-6);
    }
    // The callback refers to a list that ends with this pass, so the view is freed first.
    v.free();
  }
}

TEST_F(Avatar, StandingAndRunningOnARockUseTheFloorBelow) {
  // The rock's top is 2 m above the ground: by the terrain this player would be jumping.
  AvatarView& v = make(true, {10.0f, 2.0f, 0.0f});
  frames(v, 30);
  EXPECT_NEAR(v.altitude(), 0.0, 1e-6);
  EXPECT_EQ(v.body_state(), "idle");
  // Ninety frames at 1.2 m/s cover 1.8 m, from z = -1.8 to 0, so the whole run stays on the rock's
  // top.
  v.set_position({10.0f, 2.0f, -1.8f});
  frames(v, 90, {0.0f, 0.0f, 1.2f});
  EXPECT_EQ(v.body_state(), "run");
  EXPECT_GT(v.steps_played(), 0);
  // Over the rock but above its top: that height is a jump.
  v.set_position({10.0f, 3.0f, 0.0f});
  v.step(DT);
  // 3.0 minus the rock's top at 2.0; measured from the terrain it would be 3.
  EXPECT_NEAR(v.altitude(), 1.0, 1e-6);
  EXPECT_EQ(v.body_state(), "jump");
}

TEST_F(Avatar, RemoteFollowing) {
  AvatarView& v = make(false);
  v.server_position = {31.0f, 0.0f, 0.0f};
  v.step(DT);
  EXPECT_FLOAT_EQ(v.position().x, 31.0f);  // placed there at once
  v.server_position = {2.0f, 0.0f, 0.0f};
  v.step(DT);
  EXPECT_GT(v.position().x, 2.0f);  // 29 m away it glides
  EXPECT_LT(v.position().x, 31.0f);
}

TEST_F(Avatar, MountedShowsIdleWithoutFootstepsRaisedBySeat) {
  AvatarView& v = make(true);
  v.seat = 0.7425;
  v.mining = true;
  // Eight metres of travel, more than enough for footsteps on foot, so the zero count comes from
  // the seat.
  frames(v, 120, {4.0f, 0.0f, 0.0f});
  EXPECT_EQ(v.body_state(), "idle");
  EXPECT_EQ(v.steps_played(), 0);
  EXPECT_NEAR(v.model->position().y, 0.7425, 1e-5);
}

TEST_F(Avatar, FootstepsEveryStrideAfterAShortFirstOne) {
  AvatarView& v = make(true);
  frames(v, 10);
  // Running at 2.3 m/s: the first step after 0.92 m (0.4 s), then one every second.
  int at_half_second = -1, at_one_and_half = -1;
  // The stride is 2.3 m, so steps fall at 0.4, 1.4 and 2.4 s. The counts are read at 0.5 and 1.5
  // s, a tenth of a second after a step, clear of rounding at the edge.
  for (int i = 1; i <= 150; ++i) {
    frames(v, 1, {2.3f, 0.0f, 0.0f});
    if (i == 30) at_half_second = v.steps_played();
    if (i == 90) at_one_and_half = v.steps_played();
  }
  EXPECT_EQ(at_half_second, 1);
  EXPECT_EQ(at_one_and_half, 2);
}

TEST_F(Avatar, DeathPoseAndRevival) {
  AvatarView& v = make(false);
  AvatarView::Info info;
  info.name = "Ana";
  info.hp = 0;
  info.max_hp = 10;
  info.dead = true;
  v.set_info(info);
  EXPECT_TRUE(v.down);
  EXPECT_FLOAT_EQ(v.name_line().modulate.a, 0.5f);
  // Lying down is given a full second, whereas the revival below gets a single frame and must
  // already be upright.
  frames(v, 60);
  EXPECT_NEAR(v.model->rotation().x, Corpse::LYING, 1e-5);
  EXPECT_NEAR(v.model->position().y, -Corpse::SINK, 1e-5);
  info.dead = false;
  info.hp = 10;
  v.set_info(info);
  frames(v, 1);
  EXPECT_FLOAT_EQ(v.model->rotation().x, 0.0f);
  EXPECT_FLOAT_EQ(v.model->position().y, 0.0f);
  EXPECT_FLOAT_EQ(v.name_line().modulate.a, 1.0f);
}

TEST_F(Avatar, RestyleKeepsFacingAndALookChangeRebuildsNothing) {
  AvatarView& v = make(false);
  v.model->set_rotation({0.0f, 1.2f, 0.0f});
  // Kept only to compare addresses; after a rebuild the model must be read from the view again.
  Humanoid* first = v.model;
  v.restyle("basica", "1,100,100,0,");
  EXPECT_EQ(v.model, first);
  v.restyle("dragon", "1,100,100,0,");
  EXPECT_NE(v.model, first);
  EXPECT_FLOAT_EQ(v.model->rotation().y, 1.2f);
  EXPECT_EQ(v.model->skin, "dragon");
}

TEST_F(Avatar, FacingAPointTurnsFast) {
  AvatarView& v = make(true);
  v._face({0.0f, 0.0f, -5.0f});
  // Yaw 0 looks along +z, so a point straight along -z is half a turn away.
  EXPECT_NEAR(v.state.yaw, 3.14159265, 1e-5);
  EXPECT_DOUBLE_EQ(v.server_yaw, v.state.yaw);
  EXPECT_DOUBLE_EQ(v.fast_turn_left(), AvatarView::FAST_TURN_SECONDS);
  EXPECT_EQ(AvatarView::action_for("vael", "whirl"), "skill");
  EXPECT_EQ(AvatarView::action_for("kaelen", "whirl"), "whirl");
  EXPECT_EQ(AvatarView::action_for("kaelen", "bolt"), "skill");
}

TEST(TickSmooth, OffsetBetweenTicksAndNoneAfterASnapOrAMoveOutsideTheTick) {
  TickSmooth s;
  EXPECT_EQ(s.offset({0, 0, 0}, 0.5), glm::dvec3(0.0));
  s.record({0, 0, 0});
  s.record({1, 0, 0});
  // The way back to the previous tick, shrunk by the fraction elapsed: (0 - 1) * (1 - 0.25) =
  // -0.75.
  EXPECT_EQ(s.offset({1, 0, 0}, 0.25), glm::dvec3(-0.75, 0, 0));
  EXPECT_EQ(s.offset({1, 0, 0}, 2.0), glm::dvec3(0.0));    // fraction limited to 1
  EXPECT_EQ(s.offset({1.5, 0, 0}, 0.5), glm::dvec3(0.0));  // moved outside the tick
  s.record({6, 0, 0});                                     // a reconciliation snap
  EXPECT_EQ(s.offset({6, 0, 0}, 0.5), glm::dvec3(0.0));
}

}  // namespace

TEST(AvatarHop, ADoubleJumpFlipsRingsAndLaysARuneThatWidensFadesAndGoes) {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  auto& v = world.make_child<AvatarView>();
  v.hero = "kaelen";
  v.set_position({4.0f, 2.0f, -3.0f});
  // Searched afresh on each call, since the rune comes and goes. A node queued for deletion can
  // still be among the children, so it is left out.
  auto runes = [&] {
    std::vector<render::MeshInstance3D*> out;
    for (Node& n : world.children())
      if (n.name() == "Runa" && !n.is_queued_for_deletion())
        out.push_back(static_cast<render::MeshInstance3D*>(&n));
    return out;
  };
  v.hop("jump");
  EXPECT_TRUE(runes().empty());
  EXPECT_EQ(world.find_child("Onda"), nullptr);

  v.hop("double_jump");
  EXPECT_EQ(v.model->action(), "flip");
  EXPECT_NE(world.find_child("Onda"), nullptr);  // the ring burst
  ASSERT_EQ(runes().size(), 1u);
  // Valid only while the rune lives, so the final check searches again instead of using it.
  render::MeshInstance3D& disc = *runes()[0];
  EXPECT_EQ(disc.position(), glm::vec3(4.0f, 2.1f, -3.0f));
  EXPECT_NEAR(disc.local_aabb().size().x, 2.6f, 1e-4f);
  const auto* material = Energy::material_of(disc);
  ASSERT_NE(material, nullptr);
  EXPECT_TRUE(render::same_uniform(*material->get_shader_parameter("tint"),
                                   Effects::hex(v._element("9fe4ff"))));
  // Quartic ease-out: 1 - (1 - t)^4 of the way, both for the width and the fade.
  double t = 0.0;
  // The clock carries over from one checkpoint to the next, and the small margin keeps rounding
  // from adding an extra step.
  for (double at : {0.1, 0.275, 0.5}) {
    for (; t < at - 1e-9; t += 0.005) tree.step(0.005);
    // Halfway through its life k is 1 - 0.5^4 = 0.9375: the rune is already about 1.47 times as
    // wide and its strength is down to 0.0625.
    const double k = 1.0 - std::pow(1.0 - at / AvatarView::HOP_RUNE_SECONDS, 4.0);
    EXPECT_NEAR(disc.scale().x, 1.0 + 0.5 * k, 1e-3) << at;
    EXPECT_NEAR(disc.scale().z, 1.0 + 0.5 * k, 1e-3) << at;
    EXPECT_FLOAT_EQ(disc.scale().y, 1.0f);
    EXPECT_NEAR(Energy::strength_of(*material), 1.0 - k, 1e-3) << at;
  }
  for (; t < 0.56; t += 0.005) tree.step(0.005);
  EXPECT_TRUE(runes().empty());
}
