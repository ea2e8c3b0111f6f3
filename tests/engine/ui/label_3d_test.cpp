// 3D labels drawn under SDL's offscreen driver: readable, outlined, facing the camera, drawn
// over the world when asked and hidden beyond their range.
#include "engine/ui/label_3d.hpp"

#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;
using namespace zerav::render;

namespace {

using test::GlRender;

struct Ink {
  int text = 0, outline = 0;
  int marked = 0;  // anything off the grey background
  int left = 1 << 30, right = -1;
};

// Near-white pixels are text, near-black ones outline; the rest is the grey background.
Ink ink(const Image& img) {
  Ink k;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const glm::vec4 c = img.color(x, y);
      const bool text = c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
      const bool outline = c.r < 0.1f && c.g < 0.1f && c.b < 0.1f;
      k.text += text;
      k.outline += outline;
      k.marked += std::abs(c.r - 0.5f) + std::abs(c.g - 0.5f) + std::abs(c.b - 0.5f) > 0.15f;
      if (text || outline) {
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
      }
    }
  }
  return k;
}

class Labels : public GlRender {
 protected:
  void SetUp() override {
    GlRender::SetUp();
    if (!app_) return;
    viewport_->environment.background_color = {0.5f, 0.5f, 0.5f};
    label_ = &world_->root().make_child<ui::Label3D>("Name", "Hola Ñandú");
    label_->font_size = 32.0f;
    label_->outline_size = 6.0f;
    label_->pixel_size = 0.03f;
    label_->visibility_range_end = 26.0f;
  }
  Image look_from(glm::vec3 eye) {
    auto* cam = world_->root().find_as<Camera3D>("Cam");
    if (!cam) cam = &add_camera(eye, {0, 0, 0});
    cam->set_position(eye);
    cam->look_at({0, 0, 0});
    label_->refresh();
    return draw();
  }
  ui::Label3D* label_ = nullptr;
};

TEST_F(Labels, ReadableOutlinedAndFacingTheCamera) {
  const Image front = look_from({0, 0, 4});
  save_png(front, file("front.png"));
  const Ink a = ink(front);
  // The text is drawn mipmapped, so at this size its strokes are a little soft at the edges.
  EXPECT_GT(a.text, 120);
  EXPECT_GT(a.outline, 150);
  // The label's width in metres shows as the same width from the side: it turns to face us.
  const Image side = look_from({3.4641f, 0, 2});  // 60 degrees round
  save_png(side, file("side.png"));
  const Ink b = ink(side);
  EXPECT_NEAR(b.right - b.left, a.right - a.left, 6);
  EXPECT_GT(b.text, 0.8 * a.text);
  EXPECT_GT(label_->size().x, 4.0f * label_->size().y);
  // A fade changes only the opacity, and takes effect at once.
  label_->modulate.a = 0.0f;
  EXPECT_EQ(ink(look_from({0, 0, 4})).marked, 0);
  label_->modulate.a = 1.0f;
  EXPECT_GT(ink(look_from({0, 0, 4})).text, 120);
}

TEST_F(Labels, DrawsOverTheWorldWhenAskedAndHidesBeyondItsRange) {
  auto& wall =
      world_->root().make_child<MeshInstance3D>("Wall", mesh_of(box_surface({6, 2, 0.1f})), [] {
        StandardMaterial m;
        m.albedo_color = {0.2f, 0.4f, 0.2f, 1};
        m.state.unshaded = true;
        return shared_material(m);
      }());
  wall.set_position({0, 0, 1});  // between the label and the camera
  EXPECT_LT(ink(look_from({0, 0, 4})).text, 20);
  label_->no_depth_test = true;
  EXPECT_GT(ink(look_from({0, 0, 4})).text, 120);
  wall.hide();
  EXPECT_GT(ink(look_from({0, 0, 25})).marked, 20);  // small but there
  EXPECT_EQ(ink(look_from({0, 0, 27})).marked, 0);
  label_->set_text("");
  EXPECT_EQ(ink(look_from({0, 0, 4})).marked, 0);
}

// A name plate's title as the game shows it at 12 m on a 960 x 540 screen: the glyphs of "l"
// and "i" are narrower than a pixel there. Every letter must still leave its ink: no column
// inside the text may be bare of the fill colour.
// Plates draw from the shared atlas: the same there.
TEST_F(Labels, ThinLettersKeepTheirInkFarAway) {
  if (!app_) GTEST_SKIP() << "no GL context";
  label_->set_text("[Disc\u00edpulo]");
  label_->font_size = 28.0f;
  label_->outline_size = 9.0f;
  label_->pixel_size = 0.0055f;
  label_->modulate = {1.0f, 0.85f, 0.3f, 1.0f};
  auto& cam = add_camera({0, 0, 12}, {0, 0, 0});
  cam.fov = 65.0f;
  for (const bool atlas : {false, true}) {
    label_->shared_atlas = atlas;
    label_->refresh();
    const Image img = draw_offscreen({960, 540});
    save_png(img, file(atlas ? "far_title_atlas.png" : "far_title.png"));
    // The fill is the only strongly yellow colour in the frame (the background is grey, the
    // outline black).
    auto fill = [](glm::vec4 c) { return c.r - c.b > 0.12f && c.g - c.b > 0.08f; };
    int left = img.width, right = -1;
    std::vector<int> column(static_cast<size_t>(img.width), 0);
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (!fill(img.color(x, y))) continue;
        ++column[static_cast<size_t>(x)];
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GT(right, left + 20) << "the title is not drawn";
    // A letter's ink is narrower than a gap between letters only if it vanished: look for runs of
    // bare columns as wide as a letter's advance (~2 px here).
    int longest_gap = 0, gap = 0;
    for (int x = left; x <= right; ++x) {
      gap = column[static_cast<size_t>(x)] == 0 ? gap + 1 : 0;
      longest_gap = std::max(longest_gap, gap);
    }
    EXPECT_LE(longest_gap, 1) << "columns " << left << ".." << right << (atlas ? " (atlas)" : "");
  }
}

// Plates baked into the shared atlas look as a label with its own image does, share one
// material, fade alone and give their cell back when their text changes.
TEST_F(Labels, PlatesInTheAtlasLookTheSameAndShareAMaterial) {
  if (!app_) GTEST_SKIP() << "no GL context";
  const Ink own = ink(look_from({0, 0, 4}));
  ui::LabelAtlas& atlas = ui::LabelAtlas::shared();
  const size_t cells = atlas.cells();
  label_->shared_atlas = true;
  const Ink shared = ink(look_from({0, 0, 4}));
  EXPECT_EQ(atlas.cells(), cells + 1);
  EXPECT_NEAR(shared.text, own.text, own.text / 10 + 2);
  EXPECT_NEAR(shared.outline, own.outline, own.outline / 10 + 2);
  EXPECT_NEAR(shared.left, own.left, 1);
  EXPECT_NEAR(shared.right, own.right, 1);
  // A fade draws with a copy; whole again, the shared material comes back.
  label_->modulate.a = 0.0f;
  EXPECT_EQ(ink(look_from({0, 0, 4})).marked, 0);
  auto& other = world_->root().make_child<ui::Label3D>("Otro", "Jugador 7");
  other.shared_atlas = true;
  other.refresh();
  const auto material_of = [](const ui::Label3D& l) { return l.mesh->surfaces.at(0).material; };
  EXPECT_NE(material_of(other), material_of(*label_));
  EXPECT_GT(ink(draw()).marked, 0);  // the other plate shows
  label_->modulate.a = 1.0f;
  label_->refresh();
  EXPECT_EQ(material_of(other), material_of(*label_));
  label_->set_text("Otro texto m\u00e1s largo");
  label_->refresh();
  EXPECT_EQ(atlas.cells(), cells + 2);
  other.parent()->remove_child(other);
  EXPECT_EQ(atlas.cells(), cells + 1);
}

}  // namespace
