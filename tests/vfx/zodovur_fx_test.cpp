// Sprite-sheet effects: which strikes have one, the rate from the first frame's "ms", sheets
// read once, refused sheets drawing nothing, and how each sprite stands and goes.
#include "vfx/zodovur_fx.hpp"

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace zerav;

namespace {

// Plays sprite-sheet strikes under a node of a small tree and checks which are refused, how the
// sprites stand and when they leave. Zodovur keeps its sheets and refusals from one test to the
// next, so the missing-sheet test depends on running first, and file_reads() is compared with an
// earlier reading, not with a fixed number.
struct Stage {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
};

// Dereferences the parse result unchecked, so text must be valid JSON; the refused samples below
// are well formed and wrong only in content.
Value json(std::string_view text) {
  return *json::parse(text);
}

// First, so that no other test has cached this sheet yet.
TEST(Zodovur, AMissingSheetIsRefusedOnceAndDrawsNothing) {
  const auto shipped = files::resource_root();
  const auto empty = std::filesystem::temp_directory_path() / "zerav_zodovur_sin_hojas";
  std::filesystem::create_directories(empty);
  files::set_resource_root(empty);
  Stage s;
  EXPECT_EQ(Zodovur::play(s.world, "bram", "skill", glm::vec3(0.0f)), nullptr);
  const int reads = Zodovur::file_reads();
  EXPECT_EQ(Zodovur::play(s.world, "bram", "skill", glm::vec3(0.0f)), nullptr);
  EXPECT_EQ(Zodovur::file_reads(), reads) << "refused once, not looked for on every strike";
  EXPECT_EQ(s.world.child_count(), 0u);
  // The resource root is shared by the whole program, so it is put back for the later tests. The
  // checks above are EXPECT, which go on after a failure, so this line is still reached.
  files::set_resource_root(shipped);
  std::filesystem::remove_all(empty);
}

TEST(Zodovur, OnlyTheListedStrikesHaveASheet) {
  EXPECT_EQ(Zodovur::by_skill("lyra", "skill"), "dawnflare");
  EXPECT_EQ(Zodovur::by_skill("thorne", "whirl"), "tempest");
  EXPECT_EQ(Zodovur::by_skill("lyra", "bolt"), "");
  EXPECT_EQ(Zodovur::by_skill("kaelen", "skill"), "");
  Stage s;
  EXPECT_EQ(Zodovur::play(s.world, "lyra", "bolt", glm::vec3(0.0f)), nullptr);
  EXPECT_EQ(Zodovur::play(s.world, "kaelen", "skill", glm::vec3(0.0f)), nullptr);
  Node3D loose("Suelto");
  // This pair has a sheet, so the refusal comes from the node standing outside the tree.
  EXPECT_EQ(Zodovur::play(loose, "lyra", "skill", glm::vec3(0.0f)), nullptr);
  EXPECT_EQ(s.world.child_count(), 0u);
}

TEST(Zodovur, TheFirstFramesMsSetsTheRateAndEmptyOrTimelessListsAreRefused) {
  std::string problem;
  auto anim =
      Zodovur::parse_frames(json(R"({"frames":[{"x":0,"y":0,"width":128,"height":128,"ms":50},)"
                                 R"({"x":128,"y":0,"width":128,"height":128,"ms":200}]})"),
                            problem);
  ASSERT_TRUE(anim);
  // 1000 / 50 ms = 20 frames a second; the second frame's 200 ms, which would give 5, is ignored.
  EXPECT_FLOAT_EQ(anim->fps, 20.0f);
  ASSERT_EQ(anim->sheet.regions.size(), 2u);
  EXPECT_EQ(anim->sheet.regions[1], glm::ivec4(128, 0, 128, 128));
  for (const char* bad : {R"({"frames":[]})", R"({"cuadros":1})", "[]",
                          R"({"frames":[{"x":0,"y":0,"width":128,"height":128,"ms":0}]})",
                          R"({"frames":[{"x":0,"y":0,"width":128,"height":128}]})"}) {
    // Emptied each round, or an earlier sample's message would satisfy the check below.
    problem.clear();
    EXPECT_FALSE(Zodovur::parse_frames(json(bad), problem)) << bad;
    EXPECT_FALSE(problem.empty()) << bad;
  }
}

TEST(Zodovur, SpritesStandAsTheirEffectSaysAndGoAfterOnePass) {
  Stage s;
  const glm::vec3 at(3.0f, 2.0f, -1.0f);
  render::AnimatedSprite3D* sigil = Zodovur::play(s.world, "sora", "whirl", at);
  ASSERT_NE(sigil, nullptr);
  EXPECT_NEAR(sigil->position().y, 2.06f, 1e-5);
  EXPECT_FALSE(sigil->billboard);
  EXPECT_NEAR(sigil->rotation().x, -1.5707963f, 1e-5) << "lies on the ground";
  // A 128-pixel frame is drawn 4.5 units wide.
  EXPECT_FLOAT_EQ(sigil->pixel_size, 4.5f / 128.0f);
  EXPECT_TRUE(sigil->nearest);
  render::AnimatedSprite3D* flare = Zodovur::play(s.world, "lyra", "skill", at);
  ASSERT_NE(flare, nullptr);
  EXPECT_NEAR(flare->position().y, 3.4f, 1e-5);
  EXPECT_TRUE(flare->billboard);
  EXPECT_EQ(flare->sheet.frame_count(), 16);
  EXPECT_FLOAT_EQ(flare->fps, 20.0f);

  const int reads = Zodovur::file_reads();
  EXPECT_NE(Zodovur::play(s.world, "lyra", "skill", at), nullptr);
  EXPECT_EQ(Zodovur::file_reads(), reads) << "the second play reads nothing";
  EXPECT_EQ(Zodovur::frames_of("dawnflare").get(), Zodovur::frames_of("dawnflare").get());

  for (int i = 0; i < 45; ++i) s.tree.step(1.0 / 60.0);
  // 45 steps are 0.75 s, short of the 16 / 20 = 0.8 s a flare lasts; six more make 0.85 s. The
  // three are the sigil and two flares, all started before the first step.
  EXPECT_EQ(s.world.child_count(), 3u);
  for (int i = 0; i < 6; ++i) s.tree.step(1.0 / 60.0);
  EXPECT_EQ(s.world.child_count(), 0u) << "16 frames at 20 a second";
}

}  // namespace
