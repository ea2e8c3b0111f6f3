// The canvas's batching and shapes, picture and popup controls, rich text, modulate and
// redraws, headless.
#include "engine/ui/widgets.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/label.hpp"
#include "tests/engine/ui/gui_fixture.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace zerav;
using namespace zerav::ui;
using input::EventType;
using input::InputEvent;

namespace {

struct Widgets : test::GuiTest {
  bool click(glm::vec2 p) {
    InputEvent e;
    e.type = EventType::MOUSE_BUTTON;
    e.button = input::MOUSE_LEFT;
    e.position = p;
    e.pressed = true;
    const bool a = gui.input(e);
    e.pressed = false;
    e.handled = false;
    const bool b = gui.input(e);
    return a || b;
  }
};

float triangle_area(const Canvas& c) {
  float area = 0.0f;
  for (size_t i = 0; i + 2 < c.indices().size(); i += 3) {
    const glm::vec2 a = c.vertices()[c.indices()[i]].position;
    const glm::vec2 b = c.vertices()[c.indices()[i + 1]].position;
    const glm::vec2 d = c.vertices()[c.indices()[i + 2]].position;
    area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

std::shared_ptr<render::Texture> picture(int w, int h) {
  return render::Texture::from_image(render::Image(w, h, {200, 100, 50, 255}));
}

}  // namespace

TEST(Canvas, BatchesBreakOnlyForTexturesClipsAndBlending) {
  Canvas c;
  auto font = default_font();
  c.draw_rect(Rect2(0, 0, 10, 10), Color(1, 0, 0, 1));
  c.draw_string(*font, {0, 20}, "Hola", 16, Color(1));
  c.draw_circle({50, 50}, 10, Color(0, 1, 0, 1));
  EXPECT_EQ(c.batches().size(), 1u) << "solid shapes and text share the atlas page";
  c.draw_texture_rect(picture(4, 4), Rect2(0, 0, 8, 8));
  c.draw_rect(Rect2(0, 0, 10, 10), Color(1));
  EXPECT_EQ(c.batches().size(), 3u);
  c.push_clip(Rect2(5, 5, 20, 20));
  c.draw_rect(Rect2(0, 0, 100, 100), Color(1));
  c.pop_clip();
  ASSERT_EQ(c.batches().size(), 4u);
  EXPECT_TRUE(c.batches()[3].clipped);
  EXPECT_EQ(c.batches()[3].clip, Rect2(5, 5, 20, 20));
  c.set_blend(CanvasBlend::ADD);
  c.draw_rect(Rect2(0, 0, 10, 10), Color(1));
  ASSERT_EQ(c.batches().size(), 5u);
  EXPECT_EQ(c.batches()[4].blend, CanvasBlend::ADD);
}

TEST(Canvas, ShapesCoverWhatTheyShould) {
  // The lightning icon is concave: its triangles cover exactly its area, no more.
  const std::vector<glm::vec2> bolt = {{10, 0}, {0, 14}, {7, 14}, {3, 26},
                                       {16, 9}, {9, 9},  {14, 0}};
  float shoelace = 0.0f;
  for (size_t i = 0; i < bolt.size(); ++i) {
    const glm::vec2 a = bolt[i], b = bolt[(i + 1) % bolt.size()];
    shoelace += a.x * b.y - b.x * a.y;
  }
  Canvas c;
  c.draw_polygon(bolt, Color(1));
  EXPECT_NEAR(triangle_area(c), std::abs(shoelace) * 0.5f, 1e-3);

  struct Case {
    const char* what;
    std::function<void(Canvas&)> draw;
    float area, tolerance;
  };
  const Case cases[] = {
      {"a rect", [](Canvas& k) { k.draw_rect(Rect2(0, 0, 30, 20), Color(1)); }, 600, 0.01f},
      {"a disc",
       [](Canvas& k) {
         k.draw_circle({0, 0}, 20, Color(1), true, 1, false);
       },
       3.14159f * 400, 30},
      {"a 2 px line",
       [](Canvas& k) {
         k.draw_line({0, 0}, {50, 0}, Color(1), 2);
       },
       100, 0.01f},
      {"a dashed line: half of it",
       [](Canvas& k) {
         k.draw_dashed_line({0, 0}, {40, 0}, Color(1), 2, 5);
       },
       40, 0.01f},
      {"a gradient rect",
       [](Canvas& k) { k.draw_gradient_rect(Rect2(0, 0, 10, 10), Color(1), Color(0)); }, 100,
       0.01f},
      {"a half ring (arc)",
       [](Canvas& k) {
         k.draw_arc({0, 0}, 20, 0, 3.14159f, 32, Color(1), 4);
       },
       3.14159f * 20 * 4, 3},
  };
  for (const auto& k : cases) {
    Canvas canvas;
    k.draw(canvas);
    EXPECT_NEAR(triangle_area(canvas), k.area, k.tolerance) << k.what;
  }

  // Indexed batches keep per-vertex colours; tints above 1 reach the vertices as they are.
  Canvas t;
  const glm::vec2 pts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Color cols[4] = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1), Color(1.2f)};
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  t.draw_triangles(pts, cols, idx);
  ASSERT_EQ(t.vertices().size(), 4u);
  EXPECT_EQ(t.vertices()[3].color, Color(1.2f));
  EXPECT_EQ(t.indices().size(), 6u);
  // Indices past the points are dropped, not read.
  const uint32_t bad[3] = {0, 1, 9};
  t.draw_triangles(pts, cols, bad);
  EXPECT_EQ(t.indices().size(), 6u);
}

TEST_F(Widgets, TextureRectStretchesKeepsAspectAndMirrors) {
  auto& tr = layer.make_child<TextureRect>();
  tr.set_rect(Rect2(0, 0, 100, 100));
  tr.set_texture(picture(200, 100));
  tr.set_tint(Color(1.2f, 1.2f, 1.2f, 1));
  struct Case {
    StretchMode mode;
    bool flip;
    Rect2 rect;
  };
  const Case cases[] = {{StretchMode::SCALE, false, {0, 0, 100, 100}},
                        {StretchMode::KEEP_ASPECT_CENTERED, false, {0, 25, 100, 50}},
                        {StretchMode::KEEP_ASPECT_COVERED, false, {0, 0, 100, 100}},
                        {StretchMode::SCALE, true, {100, 0, -100, 100}}};
  for (const auto& c : cases) {
    tr.set_stretch_mode(c.mode);
    tr.set_flip(c.flip, false);
    const auto cmds = record(tr);
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].rect, c.rect) << int(c.mode);
    EXPECT_EQ(cmds[0].color, Color(1.2f, 1.2f, 1.2f, 1));
  }
  // Covered: the middle square of the picture is what shows.
  tr.set_stretch_mode(StretchMode::KEEP_ASPECT_COVERED);
  tr.set_flip(false, false);
  Canvas c;
  tr.draw_into(c);
  ASSERT_EQ(c.vertices().size(), 4u);
  EXPECT_FLOAT_EQ(c.vertices()[0].uv.x, 0.25f);
  EXPECT_FLOAT_EQ(c.vertices()[2].uv.x, 0.75f);

  auto& nine = layer.make_child<NinePatchRect>();
  nine.set_texture(picture(30, 30));
  nine.set_patch_margins(10, 10, 10, 10);
  nine.set_rect(Rect2(0, 0, 200, 80));
  const auto parts = record(nine);
  ASSERT_EQ(parts.size(), 9u);
  EXPECT_EQ(parts[0].rect, Rect2(0, 0, 10, 10));     // a corner keeps its size
  EXPECT_EQ(parts[4].rect, Rect2(10, 10, 180, 60));  // the middle stretches
}

TEST_F(Widgets, DropDownOpensSelectsAndCloses) {
  auto& list = layer.make_child<OptionButton>();
  list.set_rect(Rect2(100, 100, 240, 40));
  for (const char* q : {"Bajo", "Medio", "Alto"}) list.add_item(q);
  EXPECT_EQ(list.selected(), 0);
  EXPECT_EQ(list.text(), "Bajo");
  std::vector<int> chosen;
  list.item_selected.connect([&](int i) { chosen.push_back(i); });
  gui.update_layout();
  click({150, 120});
  ASSERT_TRUE(list.is_open());
  gui.update_layout();
  // The third row of the list below the button.
  click({150, 142 + 2.5f * 34});
  tree.step(0.016);
  EXPECT_FALSE(list.is_open());
  EXPECT_EQ(list.selected(), 2);
  EXPECT_EQ(list.text(), "Alto");
  EXPECT_EQ(chosen, std::vector<int>{2});
  // A click outside the list closes it and changes nothing.
  click({150, 120});
  ASSERT_TRUE(list.is_open());
  click({900, 600});
  tree.step(0.016);
  EXPECT_FALSE(list.is_open());
  EXPECT_EQ(list.selected(), 2);
}

TEST_F(Widgets, ConfirmationDialogIsModal) {
  auto& behind = layer.make_child<Button>("Detras", "Detrás");
  behind.set_rect(Rect2(0, 0, 200, 60));
  int behind_presses = 0;
  behind.pressed.connect([&] { ++behind_presses; });
  auto& dialog = layer.make_child<ConfirmationDialog>();
  dialog.set_title("Vender objeto");
  dialog.set_text("¿Seguro que quieres vender la Espada de Ébano por 1.200 monedas?");
  dialog.set_ok_text("Vender");
  int confirmed = 0, canceled = 0;
  dialog.confirmed.connect([&] { ++confirmed; });
  dialog.canceled.connect([&] { ++canceled; });
  EXPECT_FALSE(dialog.is_visible());
  dialog.popup_centered();
  gui.update_layout();
  EXPECT_TRUE(click({50, 30})) << "the veil takes the click";
  EXPECT_EQ(behind_presses, 0);
  // The panel is centred on the screen.
  const Rect2 ok = dialog.ok_button().global_rect();
  const Rect2 panel =
      dynamic_cast<Control*>(dialog.ok_button().parent()->parent()->parent())->global_rect();
  EXPECT_NEAR(panel.center().x, 640, 1);
  EXPECT_NEAR(panel.center().y, 360, 1);
  click(ok.center());
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(dialog.is_visible());
  click({50, 30});
  EXPECT_EQ(behind_presses, 1);
  // Escape cancels.
  dialog.popup_centered();
  InputEvent esc;
  esc.type = EventType::KEY;
  esc.pressed = true;
  esc.scancode = SDL_SCANCODE_ESCAPE;
  EXPECT_TRUE(gui.input(esc));
  EXPECT_EQ(canceled, 1);
  EXPECT_FALSE(dialog.is_visible());
}

TEST_F(Widgets, RichTextKeepsPlayerTextLiteralInItsColours) {
  auto& log = layer.make_child<RichText>();
  log.set_rect(Rect2(0, 0, 400, 60));
  log.set_scroll_following(true);
  const Color gold = rgb(0xf2dc9a), bone = rgb(0xf4ead2);
  log.append_text("Lin:", gold);
  log.append_text(" [color=red]hola[/color] <b>", bone);
  const auto cmds = record(log);
  std::string drawn;
  for (const auto& c : cmds) {
    if (c.kind != CommandKind::TEXT) continue;
    drawn += c.text + " ";
    EXPECT_EQ(c.color, c.text == "Lin:" ? gold : bone) << c.text;
  }
  EXPECT_EQ(drawn, "Lin: [color=red]hola[/color] <b> ");
  // Following: with more lines than fit, the newest is in view.
  for (int i = 0; i < 12; ++i) {
    log.newline();
    log.append_text("línea " + std::to_string(i), bone);
  }
  record(log);
  EXPECT_GT(log.scroll(), 0.0f);
  EXPECT_NEAR(log.scroll(), log.content_height() - 60.0f, 0.5f);
}

namespace {

struct Painter : Control {
  int draws = 0;
  void draw(Canvas& c) override {
    ++draws;
    c.draw_rect(Rect2({0, 0}, size()), Color(1, 1, 1, 1));
  }
};

}  // namespace

TEST_F(Widgets, ModulateAndRedrawOnRequest) {
  auto& parent = layer.make_child<Painter>();
  parent.set_rect(Rect2(0, 0, 100, 100));
  auto& child = parent.make_child<Painter>();
  child.set_rect(Rect2(10, 10, 20, 20));
  parent.set_modulate(Color(0.5f, 0.5f, 0.5f, 1));
  parent.set_self_modulate(Color(1, 0, 0, 1));
  child.set_modulate(Color(1.2f, 1.2f, 1.2f, 1));
  Canvas frame;
  gui.compose(frame);
  ASSERT_EQ(frame.vertices().size(), 8u);
  EXPECT_EQ(frame.vertices()[0].color, Color(0.5f, 0, 0, 1)) << "modulate times self-modulate";
  EXPECT_EQ(frame.vertices()[4].color, Color(0.6f, 0.6f, 0.6f, 1))
      << "only modulate reaches the child";
  EXPECT_EQ(parent.draws, 1);
  gui.compose(frame);
  gui.compose(frame);
  EXPECT_EQ(parent.draws, 1) << "kept drawing is replayed";
  parent.queue_redraw();
  gui.compose(frame);
  EXPECT_EQ(parent.draws, 2);
  EXPECT_EQ(child.draws, 1);
  // Scale and rotation about the pivot: a quarter turn about the centre keeps the centre.
  child.set_pivot_offset({10, 10});
  child.set_rotation(3.14159265f * 0.5f);
  child.set_scale({2, 2});
  gui.compose(frame);
  glm::vec2 centre(0.0f);
  for (size_t i = 4; i < 8; ++i) centre += frame.vertices()[i].position * 0.25f;
  EXPECT_NEAR(centre.x, 20, 1e-3);
  EXPECT_NEAR(centre.y, 20, 1e-3);
  EXPECT_NEAR(glm::distance(frame.vertices()[4].position, frame.vertices()[5].position), 40, 1e-3);
  // The 1920 x 1080 screen draws the same layout one and a half times larger.
  gui.set_screen_size({1920, 1080});
  child.set_rotation(0);
  child.set_scale({1, 1});
  gui.compose(frame);
  EXPECT_EQ(frame.vertices()[2].position, glm::vec2(150, 150));
}

TEST_F(Widgets, HeldFingerShowsTheTooltip) {
  auto& b = layer.make_child<Button>("Pocion", "Poción");
  b.set_rect(Rect2(600, 500, 80, 80));
  b.set_tooltip_text("Poción de vida: recupera 500 puntos");
  gui.update_layout();
  InputEvent down;
  down.type = EventType::TOUCH;
  down.finger = 0;
  down.pressed = true;
  down.position = {640, 540};
  gui.input(down);
  tree.step(0.2);
  EXPECT_TRUE(gui.tooltip_shown().empty());
  EXPECT_NEAR(gui.touch_hold_time(0), 0.2, 1e-9);
  tree.step(0.25);
  EXPECT_EQ(gui.tooltip_shown(), "Poción de vida: recupera 500 puntos");
  // A finger that wanders is a drag, not a hold.
  InputEvent drag = down;
  drag.type = EventType::TOUCH_DRAG;
  drag.position = {680, 540};
  gui.input(drag);
  EXPECT_LT(gui.touch_hold_time(0), 0.0);
}
