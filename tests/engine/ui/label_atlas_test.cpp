// The shared label atlas: cells that hold each image with its clear colour round it, given back
// and taken again, images too big for a page refused, and one material per page and state.
#include "engine/ui/label_atlas.hpp"

#include <gtest/gtest.h>

using namespace zerav;
using namespace zerav::ui;

namespace {

render::Image filled(int w, int h, glm::u8vec4 c) {
  return render::Image(w, h, c);
}

glm::ivec2 texel(glm::vec2 uv) {
  return glm::ivec2(glm::round(uv * static_cast<float>(LabelAtlas::PAGE)));
}

TEST(LabelAtlas, CellsHoldTheirImageGiveBackAndTakeAgain) {
  LabelAtlas atlas;
  const glm::u8vec4 red{200, 10, 10, 255}, blue{10, 10, 200, 255}, clear{1, 2, 3, 0};
  auto a = atlas.add(filled(37, 21, red), clear);
  auto b = atlas.add(filled(37, 21, blue), clear);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->texture, b->texture);
  EXPECT_EQ(atlas.cells(), 2u);
  const render::Image& page = a->texture->image;
  for (const auto& [place, colour] : {std::pair{a, red}, std::pair{b, blue}}) {
    const glm::ivec2 p0 = texel(place->uv0), p1 = texel(place->uv1);
    EXPECT_EQ(p1 - p0, glm::ivec2(37, 21));
    EXPECT_EQ(p0.x % LabelAtlas::CELL, 0);
    EXPECT_EQ(p0.y % LabelAtlas::CELL, 0);
    EXPECT_EQ(page.at(p0.x, p0.y), colour);
    EXPECT_EQ(page.at(p1.x - 1, p1.y - 1), colour);
    // The rest of the cell (up to the next multiple of CELL) is the image's clear colour.
    EXPECT_EQ(page.at(p1.x, p0.y), clear);
    EXPECT_EQ(page.at(p0.x, p1.y), clear);
  }
  EXPECT_NE(texel(a->uv0), texel(b->uv0));
  // A freed cell is taken again by an image of its size; a wider one joins freed neighbours.
  const glm::vec2 where = a->uv0;
  a.reset();
  EXPECT_EQ(atlas.cells(), 1u);
  auto c = atlas.add(filled(30, 20, red), clear);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->uv0, where);
  c.reset();
  b.reset();
  auto wide = atlas.add(filled(90, 21, red), clear);
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->uv0, where);
  EXPECT_EQ(atlas.pages(), 1u);
  // Too big for a page: refused, the label keeps an image of its own.
  EXPECT_FALSE(atlas.add(filled(LabelAtlas::PAGE + 1, 8, red), clear));
  EXPECT_FALSE(atlas.add(render::Image(), clear));
}

TEST(LabelAtlas, AFullPageOpensAnotherAndMaterialsAreSharedByState) {
  LabelAtlas atlas;
  std::vector<std::shared_ptr<const LabelAtlas::Place>> held;
  const int side = LabelAtlas::PAGE / 2;
  for (int i = 0; i < 5; ++i) {
    held.push_back(atlas.add(filled(side, side, {9, 9, 9, 255}), {0, 0, 0, 0}));
    ASSERT_TRUE(held.back());
  }
  EXPECT_EQ(atlas.pages(), 2u);
  EXPECT_EQ(held[3]->page, 0);
  EXPECT_EQ(held[4]->page, 1);
  EXPECT_NE(held[4]->texture, held[0]->texture);
  const auto m = atlas.material(0, false, true, 3, render::BillboardMode::ENABLED);
  ASSERT_TRUE(m);
  EXPECT_EQ(m, atlas.material(0, false, true, 3, render::BillboardMode::ENABLED));
  EXPECT_EQ(m->albedo_texture, held[0]->texture);
  EXPECT_FALSE(m->state.depth_test);
  EXPECT_EQ(m->state.blend, render::BlendMode::ALPHA);
  EXPECT_NE(m, atlas.material(0, true, true, 3, render::BillboardMode::ENABLED));
  EXPECT_NE(m, atlas.material(1, false, true, 3, render::BillboardMode::ENABLED));
  EXPECT_FALSE(atlas.material(2, false, true, 3, render::BillboardMode::ENABLED));
}

}  // namespace
