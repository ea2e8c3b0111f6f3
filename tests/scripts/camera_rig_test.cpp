// The camera rig's maths: shake requests, the comfort switch, orbit limits, zoom, landing
// kicks, boss framing, following and the spring arm against the collision world.
#include "scripts/camera_rig.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include "engine/core/files.hpp"
#include "engine/physics/collision_world.hpp"
#include "shared/comfort.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <numbers>

using namespace zerav;

namespace {

class Rig : public test::UserDirTest {
 protected:
  // Steps at a fixed 60 frames per second, so the default 10 s is 600 steps. Easing only
  // approaches its target, so callers compare with a tolerance afterwards.
  static void settle(CameraRig& rig, double seconds = 10.0) {
    for (int i = 0; i < int(seconds * 60.0); ++i) rig.step(1.0 / 60.0);
  }
};

// Keeps the drawn position apart from the node's own, so a test can tell which of the two the rig
// follows.
struct Visual final : Node3D, VisualPositioned {
  glm::vec3 drawn{0.0f};
  glm::vec3 visual_position() const override { return drawn; }
};

}  // namespace

TEST_F(Rig, ShakeStrongestWinsClampedAndComfortOffIgnoresAll) {
  CameraRig rig;
  ASSERT_TRUE(rig.shake_allowed) << "no comfort file: shake is on";
  rig.shake(0.3f);
  rig.shake(0.8f);
  rig.shake(0.5f);
  EXPECT_FLOAT_EQ(rig.pending_shake(), 0.8f);
  rig.shake(1.5f);
  EXPECT_FLOAT_EQ(rig.pending_shake(), 1.0f);
  rig.shake(-2.0f);
  EXPECT_FLOAT_EQ(rig.pending_shake(), 1.0f);
  // A full shake fades at 2.6 per second: gone in about 0.38 s, offsets back to zero.
  rig.step(0.2);
  // One step of 0.2 s takes 0.2 * 2.6 = 0.52 and leaves 0.48. The second would reach -0.04, so the
  // value must stop at zero.
  EXPECT_NEAR(rig.pending_shake(), 1.0f - 0.52f, 1e-5);
  rig.step(0.2);
  EXPECT_FLOAT_EQ(rig.pending_shake(), 0.0f);
  EXPECT_FLOAT_EQ(rig.camera().h_offset, 0.0f);
  EXPECT_FLOAT_EQ(rig.camera().v_offset, 0.0f);

  Comfort::set_shake(false);
  CameraRig calm;
  EXPECT_FALSE(calm.shake_allowed);
  calm.shake(1.0f);
  EXPECT_FLOAT_EQ(calm.pending_shake(), 0.0f);
}

TEST_F(Rig, WaveIsTheMeanOfThreeSines) {
  for (float t : {0.0f, 0.013f, 0.5f, 3.7f}) {
    float sum = 0.0f;
    for (const auto& w : CameraRig::SHAKE_WAVES) {
      sum += std::sin(2.0f * std::numbers::pi_v<float> * w.hz * t + w.phase + 2.3f);
    }
    // The divisor matches the number of entries in SHAKE_WAVES; adding a wave means changing it
    // here too. The 2.3 is an extra phase added to each wave's own.
    EXPECT_NEAR(CameraRig::_wave(t, 2.3f), sum / 3.0f, 1e-5);
    EXPECT_LE(std::abs(CameraRig::_wave(t, 0.0f)), 1.0f);
  }
}

TEST_F(Rig, OrbitLimitsPitchNotYawAndEasesToward) {
  CameraRig rig;
  rig.orbit({0.0f, -10000.0f});
  settle(rig, 1.0);
  EXPECT_NEAR(rig.pitch, CameraRig::MAX_PITCH, 1e-4);
  // As large as the drag before it, so a stored target without limits would only return to the
  // starting pitch and never reach MIN_PITCH.
  rig.orbit({0.0f, 10000.0f});
  settle(rig, 1.0);
  EXPECT_NEAR(rig.pitch, CameraRig::MIN_PITCH, 1e-4);
  // Yaw is never wrapped: eight half-turn drags go past 4 pi smoothly.
  const float half_turn = std::numbers::pi_v<float> / CameraRig::SENSITIVITY;
  float last = rig.yaw;
  for (int i = 0; i < 8; ++i) {
    rig.orbit({-half_turn, 0.0f});
    for (int f = 0; f < 30; ++f) {
      rig.step(1.0 / 60.0);
      // A wrapped yaw would show up as a change of about 6.28 within one frame, well over this
      // bound.
      EXPECT_LT(std::abs(rig.yaw - last), 2.0f) << "no jump of the view";
      last = rig.yaw;
    }
  }
  EXPECT_NEAR(rig.yaw, 8.0f * std::numbers::pi_v<float>, 1e-2);
  // set_view is immediate and unlimited.
  rig.set_view(0.5f, 1.0f);
  EXPECT_FLOAT_EQ(rig.yaw, 0.5f);
  EXPECT_FLOAT_EQ(rig.pitch, 1.0f);
  // A step after set_view shows that the eased target moved as well; left at MIN_PITCH, it would
  // pull the pitch away from 1.0.
  rig.step(0.1);
  EXPECT_FLOAT_EQ(rig.pitch, 1.0f);
}

TEST_F(Rig, ZoomLandingAndBossFraming) {
  CameraRig rig;
  rig.distance = 18.0f;
  rig.zoom(6.0f);
  EXPECT_FLOAT_EQ(rig.distance, 18.0f);
  rig.zoom(-100.0f);
  EXPECT_FLOAT_EQ(rig.distance, 4.0f);

  rig.land(0.4f);
  rig.land(0.2f);
  // Unlike shakes, the latest landing replaces the earlier one, even when it is weaker.
  EXPECT_FLOAT_EQ(rig.kick(), 0.2f);
  rig.land(9.0f);
  EXPECT_FLOAT_EQ(rig.kick(), 0.45f);
  rig.step(0.1);
  // The kick fades by 2 per second: 0.45 - 0.2 = 0.25 here, and the next 0.2 s would take 0.4, so
  // it ends at zero.
  EXPECT_NEAR(rig.kick(), 0.25f, 1e-5);
  EXPECT_NEAR(rig.camera().position().y, -0.25f, 1e-5) << "the view dips by the kick";
  rig.step(0.2);
  EXPECT_FLOAT_EQ(rig.kick(), 0.0f);

  struct Frame {
    float distance;
    float settles;
  };
  // The rows fit seven more metres with a ceiling of 22: 9 gives 16 and 4 gives 11, while 16 and
  // 18 would give 23 and 25 and are cut to 22.
  for (const Frame f :
       {Frame{9.0f, 16.0f}, Frame{18.0f, 22.0f}, Frame{4.0f, 11.0f}, Frame{16.0f, 22.0f}}) {
    SCOPED_TRACE(f.distance);
    EXPECT_FLOAT_EQ(CameraRig::arm_length(f.distance, true), f.settles);
    EXPECT_FLOAT_EQ(CameraRig::arm_length(f.distance, false), f.distance);
    CameraRig boss;
    boss.distance = f.distance;
    boss.boss_view = true;
    settle(boss);
    EXPECT_NEAR(boss.arm(), f.settles, 1e-3);
    // Boss framing must leave `distance` untouched, since the arm has to find its way back to it.
    boss.boss_view = false;
    settle(boss);
    EXPECT_NEAR(boss.arm(), f.distance, 1e-3);
  }
}

TEST_F(Rig, FollowsTheDrawnPositionElseThePlainOne) {
  Node3D root;
  auto& rig = root.make_child<CameraRig>();
  auto& plain = root.make_child<Node3D>();
  plain.set_position({10.0f, 0.0f, -5.0f});
  rig.follow(&plain);
  settle(rig, 2.0);
  EXPECT_NEAR(glm::distance(rig.position(), glm::vec3(10.0f, 1.4f, -5.0f)), 0.0f, 1e-3);

  auto& avatar = root.make_child<Visual>();
  avatar.set_position({0.0f, 0.0f, 0.0f});
  avatar.drawn = {3.0f, 0.5f, 3.0f};
  rig.follow(&avatar);
  settle(rig, 2.0);
  // The node itself stays at the origin, so only the drawn position can lead here; the height is
  // 0.5 plus the pivot's 1.4.
  EXPECT_NEAR(glm::distance(rig.position(), glm::vec3(3.0f, 1.9f, 3.0f)), 0.0f, 1e-3);
  // One frame moves the share 1 - e^(-16 dt) of the way.
  avatar.drawn = {13.0f, 0.5f, 3.0f};
  rig.step(1.0 / 60.0);
  // For one frame the share is 1 - e^(-0.267), about 0.234, so x goes from 3 to about 5.34.
  EXPECT_NEAR(rig.position().x, 3.0f + 10.0f * (1.0f - std::exp(-16.0f / 60.0f)), 1e-4);
}

TEST_F(Rig, SpringArmStopsShortOfWallsBehind) {
  physics::CollisionWorld world;
  // A wall 5 m behind the pivot (the arm points along +z at yaw 0, pitch 0).
  world.add_box({0.0, 0.0, 5.5}, {3.0, 3.0, 0.5});
  // A box on another layer does not block the arm.
  world.add_box({0.0, 0.0, -3.0}, {3.0, 3.0, 0.5}, 4, 4);
  world.finish();
  const glm::dvec3 back = CameraRig::back_direction(0.0f, 0.0f);
  // The box centre at 5.5 less its half depth of 0.5 puts the near face at 5.0, and the arm keeps
  // 0.3 clear of it.
  EXPECT_NEAR(CameraRig::blocked_length(world, {0, 0, 0}, back, 9.0), 5.0 - 0.3, 1e-6);
  EXPECT_NEAR(CameraRig::blocked_length(world, {0, 0, 0}, back, 4.0), 4.0, 1e-9);
  EXPECT_NEAR(CameraRig::blocked_length(world, {0, 0, 0}, -back, 9.0), 9.0, 1e-9);
  // Only 0.1 is left before the wall, so taking off the 0.3 clearance would give -0.2.
  EXPECT_EQ(CameraRig::blocked_length(world, {0, 0, 4.9}, back, 9.0), 0.0) << "never negative";

  Node3D root;
  auto& rig = root.make_child<CameraRig>();
  // The rig keeps a plain pointer; `world` is declared before `root` and therefore outlives it.
  rig.collision = &world;
  rig.set_view(0.0f, 0.0f);
  rig.step(1.0 / 60.0);
  // One step is enough to pull the camera in. The wanted arm is kept separately, so the full
  // length is back just as quickly once the way is clear.
  EXPECT_NEAR(rig.camera_distance(), 4.7f, 1e-4);
  EXPECT_NEAR(rig.camera().position().z, 4.7f, 1e-4);
  EXPECT_GT(rig.arm(), 8.9f) << "the wanted arm keeps its length";
  // Looking down over the wall (pitch -0.9 raises the camera above it) the arm is free.
  rig.set_view(0.0f, -0.9f);
  rig.step(1.0 / 60.0);
  // At the wall's near face the arm is already 5 * tan(0.9), about 6.3, above the pivot, while the
  // wall ends at 3.
  EXPECT_NEAR(rig.camera_distance(), rig.arm(), 1e-4);
}

TEST_F(Rig, BackDirectionMatchesTheRigRotation) {
  Node3D root;
  auto& rig = root.make_child<CameraRig>();
  rig.set_view(0.7f, -0.6f);
  // A step of zero seconds places the camera without letting any easing advance.
  rig.step(0.0);
  const glm::vec3 eye = rig.camera().global_position();
  // The rig sits at the origin, so the eye's global position is simply direction times length. If
  // the two disagreed, the collision check would probe a different line from the one the camera
  // sits on.
  const glm::dvec3 expect = CameraRig::back_direction(0.7f, -0.6f) * double(rig.camera_distance());
  EXPECT_NEAR(glm::distance(glm::dvec3(eye), expect), 0.0, 1e-4);
  EXPECT_GT(eye.y, 0.0f) << "negative pitch looks down from above";
}
