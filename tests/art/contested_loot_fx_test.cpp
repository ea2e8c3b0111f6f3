// The contested chest: its countdown label and ticks (hurrying from 5 s, silent past 0), the
// pulse and the colour toward the hot tone, the claim that opens it and goes about 4.15 s
// later, the fizzle that squashes it, the one-way end (a second call does nothing), and the
// kind's title and tint from the chest catalogue.
#include "art/contested_loot_fx.hpp"

#include "art/kit.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/label_3d.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;

namespace {

struct Stage {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  WeakRef<ContestedLoot> show(double seconds, std::string kind = {}) {
    auto c = std::make_unique<ContestedLoot>();
    c->seconds = seconds;
    c->kind = std::move(kind);
    return WeakRef<ContestedLoot>(&world.add_child(std::move(c)));
  }
  void run(double seconds) {
    for (int i = 0; i < int(std::lround(seconds * 60.0)); ++i) tree.step(1.0 / 60.0);
  }
};

TEST(ContestedLoot, CountsDownThenFizzlesByItselfPastTheWait) {
  Stage s;
  auto c = s.show(3.0);
  s.run(0.5);
  EXPECT_EQ(c.get()->label()->text(), "Botín en Disputa  3 s");
  s.run(3.0);  // 0.5 s past zero
  EXPECT_EQ(c.get()->label()->text(), "Botín en Disputa  0 s");
  EXPECT_FALSE(c.get()->claimed());
  s.run(0.75);  // past -1.2 s
  ASSERT_TRUE(c.valid());
  EXPECT_TRUE(c.get()->claimed());
  EXPECT_FALSE(c.get()->motes()->is_emitting());
  EXPECT_EQ(c.get()->label()->text(), "Botín en Disputa  0 s") << "the label keeps its text";
  s.run(0.6);
  EXPECT_FALSE(c.valid()) << "squashed and gone";
}

TEST(ContestedLoot, PulseRateAndColourFollowTheTimeLeft) {
  EXPECT_DOUBLE_EQ(ContestedLoot::pulse_rate(20.0), 1.2);
  EXPECT_DOUBLE_EQ(ContestedLoot::pulse_rate(10.0), 2.5);
  EXPECT_DOUBLE_EQ(ContestedLoot::pulse_rate(0.0), 6.0);
  EXPECT_DOUBLE_EQ(ContestedLoot::pulse_rate(-1.0), 6.0);
  Stage s;
  auto c = s.show(30.0);
  const glm::vec4 calm = Kit::color("ffcf6a"), hot = Kit::color("ff5a30");
  EXPECT_EQ(c.get()->color_at(15.0), calm);
  const glm::vec4 at10 = c.get()->color_at(10.0), at0 = c.get()->color_at(0.0);
  EXPECT_NEAR(at10.g, calm.g + (hot.g - calm.g) * 0.4f, 1e-5f);
  EXPECT_NEAR(at0.g, hot.g, 1e-5f);
  // A chest of 10 s or less is urgent from its first frame: its light runs up to 4 energy.
  auto urgent = s.show(8.0);
  float most = 0.0f;
  for (int i = 0; i < 30; ++i) {
    s.run(1.0 / 60.0);
    most = std::max(most, urgent.get()->light()->energy);
  }
  EXPECT_GT(most, 2.6f);
}

TEST(ContestedLoot, AClaimOpensTheLidAndGoesAfterItsTailAndSecondCallsDoNothing) {
  Stage s;
  auto c = s.show(20.0);
  s.run(0.1);
  c.get()->claim();
  EXPECT_EQ(c.get()->label()->text(), "Botín en Disputa reclamado");
  EXPECT_FALSE(c.get()->motes()->is_emitting());
  c.get()->fizzle();
  EXPECT_EQ(c.get()->scale(), glm::vec3(1.0f)) << "a fizzle after a claim does nothing";
  s.run(0.5);
  EXPECT_NEAR(c.get()->lid()->rotation().x, -1.9f, 1e-4f);
  s.run(3.5);
  ASSERT_TRUE(c.valid());
  EXPECT_NEAR(c.get()->light()->energy, 0.0f, 1e-4f);
  s.run(0.3);
  EXPECT_FALSE(c.valid()) << "about 4.15 s after the claim";
}

TEST(ContestedLoot, AFizzleSquashesAndAClaimAfterItDoesNothing) {
  Stage s;
  auto c = s.show(20.0);
  s.run(0.1);
  c.get()->fizzle();
  c.get()->claim();
  EXPECT_NE(c.get()->label()->text().find("20 s"), std::string::npos);
  s.run(0.25);
  EXPECT_LT(c.get()->scale().y, 0.5f);
  s.run(0.3);
  EXPECT_FALSE(c.valid());
}

TEST(ContestedLoot, AnUnknownColourKeepsTheGenericTitleAndCalmColour) {
  Stage s;
  auto c = s.show(20.0, "nada:SSS");
  EXPECT_EQ(c.get()->title(), "Botín en Disputa");
  EXPECT_EQ(c.get()->calm(), Kit::color("ffcf6a"));
}

}  // namespace
