// The order a frame draws its opaque items in: priority first, then whole groups of one
// material, mesh and surface (so instancing still merges them), the nearest group first.
#include "engine/render/frame.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zerav::render;

namespace {

struct Case {
  const char* name;
  // owner, material (0..2), depth, priority, overlay
  struct Item {
    uint64_t owner;
    int material;
    float depth;
    int priority;
    bool overlay;
  };
  std::vector<Item> items;
  std::vector<uint64_t> order;
};

}  // namespace

TEST(FrameOrder, OpaqueGroupsNearestFirstWithoutSplittingAGroup) {
  StandardMaterial mats[3];
  const std::vector<Case> cases = {
      {"the group with the nearest item goes first",
       {{1, 0, 40.0f, 0, false}, {2, 1, 5.0f, 0, false}, {3, 2, 20.0f, 0, false}},
       {2, 3, 1}},
      {"a group stays whole around another group's item, near first within it",
       {{1, 0, 30.0f, 0, false}, {2, 1, 20.0f, 0, false}, {3, 0, 10.0f, 0, false}},
       {3, 1, 2}},
      {"priority before distance",
       {{1, 0, 1.0f, 1, false}, {2, 1, 50.0f, 0, false}, {3, 2, 60.0f, -1, false}},
       {3, 2, 1}},
      {"overlays after the surfaces they cover",
       {{1, 0, 1.0f, 0, true}, {2, 1, 50.0f, 0, false}},
       {2, 1}},
  };
  for (const Case& c : cases) {
    Frame f;
    for (const Case::Item& it : c.items) {
      DrawItem d;
      d.owner = it.owner;
      d.material = &mats[it.material];
      d.depth = it.depth;
      d.priority = it.priority;
      d.overlay = it.overlay;
      f.opaque.push_back(d);
    }
    f.finish();
    std::vector<uint64_t> got;
    for (const DrawItem& d : f.opaque) got.push_back(d.owner);
    EXPECT_EQ(got, c.order) << c.name;
  }
}
