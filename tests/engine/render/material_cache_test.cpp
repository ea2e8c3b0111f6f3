// The cache of standard materials by look: one object per look while it is held, and looks no
// one holds are let go, so a look that changes every frame does not grow it without end.
#include "engine/render/material.hpp"

#include <gtest/gtest.h>

#include <memory>

using namespace zerav::render;

TEST(MaterialCache, HeldLooksStaySharedAndLooksLetGoDoNotPileUp) {
  StandardMaterial kept;
  kept.albedo_color = {0.25f, 0.5f, 0.75f, 1.0f};
  const std::shared_ptr<StandardMaterial> held = shared_material(kept);
  const size_t before = shared_material_count();
  // A fading tint, a new look each frame, each let go once drawn.
  for (int frame = 0; frame < 20000; ++frame) {
    StandardMaterial fading;
    fading.albedo_color = {1.0f, 0.5f, 0.2f, static_cast<float>(frame) / 20000.0f};
    const auto m = shared_material(fading);
    EXPECT_EQ(shared_material(fading), m) << "the same look while it is held";
  }
  EXPECT_LT(shared_material_count(), before + 1000);
  EXPECT_EQ(shared_material(kept), held);
}
