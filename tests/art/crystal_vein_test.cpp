// Crystal veins and the mining channel: the charge shows or hides the crystals, light, column,
// rune and sparkles; mining runs the chips every call and changes column and light only on a
// change, with arcs while mined; the holder's banner and tones; the channel's motes, beam,
// hum and rise sound, and ends that coincide drawing no beam and no number that is not one.
#include "art/crystal_vein.hpp"

#include "art/channel_fx.hpp"
#include "art/kit.hpp"
#include "audio/sfx.hpp"
#include "engine/audio/players.hpp"
#include "engine/audio/stream.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label_3d.hpp"
#include "vfx/energy.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zerav;

namespace {

class Veins : public ::testing::Test {
 protected:
  void SetUp() override { EnergyShapes::install(&Energy::shapes()); }
  void TearDown() override {
    tree_.reset();
    EnergyShapes::install(nullptr);
    Sfx::reset();
  }
  CrystalVein& vein() { return tree_->root().make_child<CrystalVein>(); }
  std::unique_ptr<SceneTree> tree_ = std::make_unique<SceneTree>();
};

float param(render::MeshInstance3D* view, const char* name) {
  auto* m = dynamic_cast<render::ShaderMaterial*>(view->material_override.get());
  return std::get<float>(*m->get_shader_parameter(name));
}

glm::vec4 tint(render::MeshInstance3D* view) {
  auto* m = dynamic_cast<render::ShaderMaterial*>(view->material_override.get());
  return std::get<glm::vec4>(*m->get_shader_parameter("tint"));
}

int arcs(const Node& n) {
  int count = 0;
  n.for_each_descendant([&](Node& d) { count += d.name().find("Arco") != std::string::npos; });
  return count;
}

TEST_F(Veins, WithoutChargesOnlyTheRocksAndBannerStay) {
  CrystalVein& v = vein();
  ASSERT_NE(v.column(), nullptr);
  EXPECT_TRUE(v.sparkle()->is_emitting());
  EXPECT_FALSE(v.chips()->is_emitting());
  EXPECT_FLOAT_EQ(param(v.column(), "strength"), 0.45f);
  EXPECT_FLOAT_EQ(param(v.rune(), "strength"), 0.55f);
  v.set_active(false);
  EXPECT_FALSE(v.crystals()->is_visible());
  EXPECT_FALSE(v.light()->is_visible());
  EXPECT_FALSE(v.column()->is_visible());
  EXPECT_FALSE(v.rune()->is_visible());
  EXPECT_FALSE(v.sparkle()->is_emitting());
  EXPECT_TRUE(v.banner()->is_visible());
  v.set_active(true);
  EXPECT_TRUE(v.crystals()->is_visible());
  EXPECT_TRUE(v.sparkle()->is_emitting());
}

TEST_F(Veins, MiningSetsTheChipsEveryCallAndTheRestOnAChange) {
  CrystalVein& v = vein();
  v.set_mining(true);
  EXPECT_TRUE(v.chips()->is_emitting());
  EXPECT_FLOAT_EQ(param(v.column(), "strength"), 0.85f);
  EXPECT_FLOAT_EQ(v.light()->energy, 2.0f);
  // Unchanged: the column and light keep what they hold, the chips are set again.
  v.chips()->set_emitting(false);
  v.light()->energy = 5.0f;
  v.set_mining(true);
  EXPECT_TRUE(v.chips()->is_emitting());
  EXPECT_FLOAT_EQ(v.light()->energy, 5.0f);
  // Arcs every 0.16 s while mined, each gone after 0.22 s; none while not mined.
  for (int i = 0; i < 30; ++i) tree_->step(1.0 / 60.0);
  EXPECT_GE(arcs(v), 1);
  v.set_mining(false);
  for (int i = 0; i < 30; ++i) tree_->step(1.0 / 60.0);
  EXPECT_EQ(arcs(v), 0);
  EXPECT_FALSE(v.chips()->is_emitting());
  EXPECT_FLOAT_EQ(param(v.column(), "strength"), 0.45f);
  EXPECT_FLOAT_EQ(v.light()->energy, 1.2f);
}

TEST_F(Veins, TheBannerNamesTheHolderInItsTone) {
  CrystalVein& v = vein();
  struct Case {
    std::string clan;
    bool mine;
    std::string text;
    std::string_view tone;
  };
  const std::vector<Case> cases = {
      {"Lotos", true, "Dominio de Lotos", "3fd8a0"},
      {"Lotos", false, "Dominio de Lotos", "ff5a3c"},
      {"", true, "", "8a55f0"},
      {"", false, "", "8a55f0"},
  };
  for (const Case& c : cases) {
    v.set_holder(c.clan, c.mine);
    EXPECT_EQ(v.banner()->text(), c.text) << c.clan << c.mine;
    const glm::vec4 tone = Kit::color(c.tone);
    EXPECT_EQ(tint(v.rune()), tone);
    EXPECT_NEAR(v.banner()->modulate.r, tone.r + (1.0f - tone.r) * 0.3f, 1e-6f);
  }
  EXPECT_TRUE(v.banner()->no_depth_test);
}

TEST_F(Veins, ChannelMotesStreamFromTheVeinToTheHandsInAThirdOfFourSeconds) {
  const glm::vec3 f(0.0f, 1.8f, 3.0f), t(0.0f, 1.15f, 0.55f);
  const auto start = ChannelFx::mote_at(f, t, 0.0, 0);
  EXPECT_LT(glm::distance(start.at, f), 1e-5f);
  EXPECT_FLOAT_EQ(start.scale, 0.4f);
  // Half way through its trip it arches 1.1 m over the midpoint (its swirl adds a little).
  const auto mid = ChannelFx::mote_at(f, t, 0.5 / 0.75, 0);
  EXPECT_NEAR(mid.at.y, (f.y + t.y) / 2.0f + 1.1f, 0.2f);
  EXPECT_FLOAT_EQ(mid.scale, 1.4f);
  // A whole trip later the mote is back at the vein.
  EXPECT_LT(glm::distance(ChannelFx::mote_at(f, t, 1.0 / 0.75, 0).at, f), 1e-4f);
  // Each mote a twenty-sixth behind the one before.
  EXPECT_LT(glm::distance(ChannelFx::mote_at(f, t, 0.0, 13).at,
                          ChannelFx::mote_at(f, t, 0.5 / 0.75, 0).at),
            0.4f);
}

TEST_F(Veins, AChannelWithCoincidentEndsDrawsNoBeamAndNoNaN) {
  auto& avatar = tree_->root().make_child<Node3D>("Avatar");
  auto& c = avatar.make_child<ChannelFx>();
  c.from = c.to;
  for (int i = 0; i < 10; ++i) tree_->step(1.0 / 60.0);
  EXPECT_FALSE(c.beam()->is_visible());
  for (int i = 0; i < ChannelFx::MOTES; ++i) {
    const glm::vec3 p = c.mote(i)->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
  }
  EXPECT_EQ(ChannelFx::side_of(c.from, c.to), glm::vec3(1.0f, 0.0f, 0.0f));
  // Straight above each other: still a side, and a beam along the vertical.
  c.from = c.to + glm::vec3(0.0f, 2.0f, 0.0f);
  tree_->step(1.0 / 60.0);
  EXPECT_TRUE(c.beam()->is_visible());
  const glm::vec3 up = glm::vec3(c.beam()->transform()[1]);
  EXPECT_NEAR(up.y, 2.0f, 1e-4f);
}

TEST_F(Veins, ShowingAHiddenChannelPlaysTheRiseOnceAndTheHumFollows) {
  Sfx::Hooks hooks;
  hooks.exists = [](const std::string&) { return true; };
  hooks.load = [](const std::string&) -> Sfx::StreamPtr {
    return audio::pcm_stream(std::vector<int16_t>(44100, 100), 1);
  };
  Sfx::set_hooks(hooks);
  auto& avatar = tree_->root().make_child<Node3D>("Avatar");
  auto& c = avatar.make_child<ChannelFx>();
  ASSERT_NE(c.hum(), nullptr);
  EXPECT_TRUE(c.hum()->is_playing());
  // The rise is a one-shot player beside the channel, in the avatar's world.
  const auto rises = [&] {
    int n = 0;
    for (Node& k : avatar.children()) n += dynamic_cast<audio::AudioPlayer3D*>(&k) != nullptr;
    return n;
  };
  EXPECT_EQ(rises(), 0) << "at creation only the hum starts";
  c.set_visible(false);
  EXPECT_FALSE(c.hum()->is_playing());
  c.set_visible(true);
  EXPECT_TRUE(c.hum()->is_playing());
  EXPECT_EQ(rises(), 1);
  c.set_visible(true);
  tree_->step(1.0 / 60.0);
  EXPECT_EQ(rises(), 1);
  EXPECT_GT(c.clock(), 0.0);
}

}  // namespace
