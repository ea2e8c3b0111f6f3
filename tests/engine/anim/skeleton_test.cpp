// Skeletons on a synthetic rig: lookups, the modifier stack, two-bone IK, bone attachments and
// skin palettes.
#include "engine/anim/skeleton.hpp"

#include <gtest/gtest.h>

#include "engine/anim/two_bone_ik.hpp"
#include "engine/core/scene_tree.hpp"
#include "tests/engine/anim/rig_fixture.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::anim;
using namespace zerav::anim::testing;

namespace {

class SkeletonTest : public ::testing::Test {
 protected:
  SceneTree world;
  Rig rig{world.root()};
  Skeleton& skel = *rig.skeleton;
  int bone(const char* name) const { return skel.find_bone(name); }
  glm::vec3 world_at(const char* name) { return skel.bone_world_position(bone(name)); }
};

TEST_F(SkeletonTest, LooksBonesUpByNameSuffixAndPrefix) {
  EXPECT_EQ(skel.bone_name(skel.find_bone_suffix("Hand")), "LeftHand");
  EXPECT_EQ(skel.find_last_bone_suffix("Hand"), bone("RightHand"));
  EXPECT_EQ(skel.bone_name(skel.find_bone_prefix("Right")), "RightArm");
  EXPECT_EQ(skel.find_bone("Cola"), -1);
  EXPECT_EQ(skel.bone_children(bone("Hips")),
            (std::vector<int>{bone("Spine"), bone("LeftUpLeg"), bone("RightUpLeg")}));
  // Global rest composes the chain: the left hand is 0.75 m out from the chest line.
  const glm::vec3 hand = glm::vec3(skel.bone_global_rest(bone("LeftHand"))[3]);
  EXPECT_NEAR(hand.x, 0.75f, 1e-5f);
  EXPECT_NEAR(hand.y, 1.5f, 1e-5f);
  // A bad parent becomes a root rather than a broken chain.
  EXPECT_EQ(skel.bone_parent(skel.add_bone("Suelto", 99, {})), -1);
}

TEST_F(SkeletonTest, ModifiersRunInOrderOnAFreshCopyEachUpdate) {
  std::vector<std::string> order;
  std::vector<float> seen_by_b;
  const int arm = bone("LeftArm");
  rig.skeleton->make_child<FunctionModifier>("a", [&](Skeleton& s, float) {
    order.push_back("a");
    BoneTransform t = s.bone_pose(arm);
    t.rotation = turn_x(0.3f) * t.rotation;
    s.set_bone_pose(arm, t);
  });
  rig.skeleton->make_child<FunctionModifier>("b", [&](Skeleton& s, float) {
    order.push_back("b");
    seen_by_b.push_back(angle_x(s.bone_pose(arm).rotation));
  });
  skel.set_bone_pose_rotation(arm, turn_x(0.2f));
  skel.update_pose();
  skel.update_pose();
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "b"}));
  // "b" sees what "a" did, and "a" starts from the animated pose every time.
  ASSERT_EQ(seen_by_b.size(), 2u);
  EXPECT_NEAR(seen_by_b[0], 0.5f, 1e-5f);
  EXPECT_NEAR(seen_by_b[1], 0.5f, 1e-5f);
  // The animated pose stays as set; only the final pose carries the modifiers, once.
  EXPECT_NEAR(rig.angle("LeftArm"), 0.2f, 1e-5f);
  const glm::mat4& g = skel.bone_global_pose(arm);
  EXPECT_NEAR(angle_x(glm::quat_cast(glm::mat3(g))), 0.5f, 1e-4f);
  // An inactive modifier is skipped; the frame updates the pose while modifiers are active.
  skel.find_as<SkeletonModifier>("a")->active = false;
  order.clear();
  world.step(0.016);
  EXPECT_EQ(order, std::vector<std::string>{"b"});
}

// Left arm: shoulder at (0.2, 1.5, 0), upper arm 0.3, forearm 0.25 (reach 0.55).
struct IkRow {
  const char* what;
  glm::vec3 target, pole;
  float influence;
};

TEST_F(SkeletonTest, TwoBoneIkReachesStopsShortAndBendsTowardThePole) {
  rig.model->set_position({2.0f, 0.0f, -1.0f});  // targets are in world space
  auto& ik = skel.make_child<TwoBoneIK>("Tiro");
  ik.add_chain("LeftArm", "LeftForeArm", "LeftHand");
  const glm::vec3 shoulder = world_at("LeftArm");
  const std::vector<IkRow> rows = {
      {"reachable ahead, elbow down", {0.0f, -0.1f, 0.4f}, {0.2f, -1.0f, 0.0f}, 1.0f},
      {"reachable up, elbow back", {0.1f, 0.35f, 0.1f}, {0.0f, 0.0f, -1.0f}, 1.0f},
      {"unreachable ahead", {0.0f, 0.0f, 2.0f}, {0.0f, -1.0f, 0.0f}, 1.0f},
      {"unreachable below", {0.0f, -3.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f},
  };
  for (const IkRow& r : rows) {
    SCOPED_TRACE(r.what);
    ik.set_target(0, shoulder + r.target);
    ik.set_pole(0, shoulder + r.pole);
    ik.influence = r.influence;
    skel.update_pose();
    const glm::vec3 hand = world_at("LeftHand"), elbow = world_at("LeftForeArm");
    const float dist = glm::length(r.target);
    // The bones keep their lengths.
    EXPECT_NEAR(glm::length(elbow - world_at("LeftArm")), 0.3f, 1e-4f);
    EXPECT_NEAR(glm::length(hand - elbow), 0.25f, 1e-4f);
    if (dist <= 0.55f) {
      EXPECT_NEAR(glm::length(hand - (shoulder + r.target)), 0.0f, 1e-4f);
      // The elbow lies on the pole's side of the shoulder-hand line.
      const glm::vec3 dir = glm::normalize(r.target);
      glm::vec3 off = elbow - shoulder;
      off -= dir * glm::dot(off, dir);
      EXPECT_GT(glm::dot(off, r.pole), 0.05f);
    } else {
      // Straight toward the target, at full length.
      EXPECT_NEAR(glm::length(hand - shoulder), 0.55f, 1e-3f);
      EXPECT_GT(glm::dot(glm::normalize(hand - shoulder), glm::normalize(r.target)), 0.9999f);
    }
  }
  // Influence 0 leaves the animated arm (straight out along +x).
  ik.influence = 0.0f;
  skel.update_pose();
  EXPECT_NEAR(glm::length(world_at("LeftHand") - (shoulder + glm::vec3(0.55f, 0, 0))), 0.0f, 1e-4f);
}

TEST_F(SkeletonTest, AttachmentsFollowThePoseAfterTheModifiers) {
  auto& ik = skel.make_child<TwoBoneIK>("ManoGuia");
  ik.add_chain("LeftArm", "LeftForeArm", "LeftHand");
  const glm::vec3 target = world_at("LeftArm") + glm::vec3(0.1f, -0.2f, 0.3f);
  ik.set_target(0, target);
  ik.set_pole(0, world_at("LeftArm") + glm::vec3(0, -1, 0));
  auto& held = skel.make_child<BoneAttachment>("HeldSocket", "LeftHand");
  auto& off = skel.make_child<BoneAttachment>("OffSocket", "LeftHand");
  auto& blade = held.make_child<Node3D>("Hoja");
  blade.set_position({0, 0, 0.5f});
  auto& lost = skel.make_child<BoneAttachment>("Cola", "Tail");
  world.step(0.016);
  EXPECT_NEAR(glm::length(held.global_position() - target), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(off.global_position() - target), 0.0f, 1e-4f);
  EXPECT_EQ(lost.bone_index(), -1);
  // What hangs below a point turns with the final hand pose.
  const glm::mat4 hand = skel.bone_world_pose(bone("LeftHand"));
  const glm::vec3 expected = glm::vec3(hand * glm::vec4(0, 0, 0.5f, 1));
  EXPECT_NEAR(glm::length(blade.global_position() - expected), 0.0f, 1e-4f);
}

TEST_F(SkeletonTest, SkinPalettesCarryMeshSpaceIntoThePose) {
  auto& mesh = rig.model->make_child<render::MeshInstance3D>("Cuerpo");
  auto skin = std::make_shared<Skin>();
  for (const char* j : {"LeftArm", "LeftForeArm", "Missing"}) {
    skin->joints.push_back(j);
    const int b = skel.find_bone(j);
    skin->inverse_binds.push_back(b >= 0 ? glm::inverse(skel.bone_global_rest(b))
                                         : glm::mat4(1.0f));
  }
  skel.bind_skin(mesh, skin);
  ASSERT_TRUE(mesh.skin_palette);
  skel.update_pose();
  // At rest every matrix is the identity.
  for (const glm::mat4& m : mesh.skin_palette->matrices) {
    EXPECT_NEAR(glm::length(glm::vec3(m[3])), 0.0f, 1e-5f);
    EXPECT_NEAR(m[0][0] + m[1][1] + m[2][2], 3.0f, 1e-5f);
  }
  // Turning the forearm carries a vertex at the hand with it.
  skel.set_bone_pose_rotation(bone("LeftForeArm"), glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0)));
  const uint64_t before = mesh.skin_palette->version;
  skel.update_pose();
  EXPECT_GT(mesh.skin_palette->version, before);
  const glm::vec3 v = glm::vec3(mesh.skin_palette->matrices[1] * glm::vec4(0.75f, 1.6f, 0, 1));
  EXPECT_NEAR(glm::length(v - glm::vec3(0.5f, 1.6f, -0.25f)), 0.0f, 1e-4f);
  // A freed mesh is dropped.
  mesh.free();
  skel.update_pose();
  EXPECT_EQ(skel.skin_count(), 0u);
}

}  // namespace
