// A small menu screen built in code, drawn with GL under SDL's offscreen driver at two window
// sizes; each picture is checked for where its parts are drawn.
#include "engine/app/app.hpp"
#include "engine/app/gui_wiring.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::ui;

namespace {

using test::shared_app;

const Color INK = rgb(0x0a0d16), GOLD_LIGHT = rgb(0xf2dc9a), GOLD = rgb(0xc9a24e),
            GOLD_DIM = rgb(0x7a6434), BONE = rgb(0xf4ead2), MUTED = rgb(0xcbbfa6),
            NIGHT_TOP = rgb(0x141d33), NIGHT_LOW = rgb(0x070a14);

std::shared_ptr<Theme> menu_theme() {
  auto t = std::make_shared<Theme>();
  auto sans = system_font({"Segoe UI", "Noto Sans", "Roboto", "Arial", "sans-serif"}, 600);
  t->default_font = sans;
  t->default_font_size = 16;
  t->set_color("Label", "font_color", BONE);
  t->set_color("Label", "font_outline_color", INK);
  auto panel = flat_box(Color(0.03f, 0.045f, 0.08f, 0.92f), 28, GOLD_DIM, 1, 6);
  panel->border_width.w = 2;
  panel->shadow_color = Color(0, 0, 0, 0.45f);
  panel->shadow_size = 14;
  panel->shadow_offset = {0, 4};
  t->set_stylebox("PanelContainer", "panel", panel);
  auto button = [](uint32_t fill, const Color& border) {
    auto b = flat_box(rgb(fill), 10, border, 1, 4);
    b->border_width.w = 2;
    b->shadow_color = Color(0, 0, 0, 0.35f);
    b->shadow_size = 6;
    b->shadow_offset = {0, 2};
    return b;
  };
  t->set_stylebox("Button", "normal", button(0x3a2a1c, GOLD));
  t->set_stylebox("Button", "hover", button(0x4d3823, GOLD_LIGHT));
  t->set_stylebox("Button", "pressed", button(0x2a1f16, GOLD));
  t->set_stylebox("Button", "disabled", button(0x1d1925, with_alpha(GOLD_DIM, 0.35f)));
  t->set_stylebox("Button", "focus", std::make_shared<StyleBoxEmpty>());
  for (const char* n : {"font_color", "font_pressed_color"}) t->set_color("Button", n, BONE);
  t->set_color("Button", "font_hover_color", GOLD_LIGHT);
  t->set_color("Button", "font_disabled_color", with_alpha(MUTED, 0.45f));
  t->set_color("Button", "font_outline_color", INK);
  t->set_constant("Button", "outline_size", 3);
  t->set_font_size("Button", "font_size", 17);
  t->set_stylebox("LineEdit", "normal", flat_box(rgb(0x191520), 10, GOLD_DIM, 1, 3));
  t->set_stylebox("LineEdit", "focus", std::make_shared<StyleBoxEmpty>());
  t->set_color("LineEdit", "font_color", BONE);
  t->set_color("LineEdit", "font_placeholder_color", darkened(MUTED, 0.1f));
  t->set_color("LineEdit", "caret_color", GOLD_LIGHT);
  t->set_color("LineEdit", "selection_color", with_alpha(GOLD, 0.35f));
  t->set_stylebox("HSlider", "slider", flat_box(NIGHT_LOW, 0, GOLD_DIM, 1, 3));
  t->set_stylebox("HSlider", "grabber_area", flat_box(GOLD, 0, GOLD, 0, 3));
  t->set_color("HSlider", "grabber_color", GOLD_LIGHT);
  t->set_constant("BoxContainer", "separation", 14);
  return t;
}

// The night backdrop with a soft glow behind the panel.
struct Backdrop : Control {
  Backdrop() : Control("Fondo") { set_mouse_filter(MouseFilter::IGNORE); }
  void draw(Canvas& c) override {
    c.draw_gradient_rect(Rect2({0, 0}, size()), NIGHT_TOP, NIGHT_LOW);
    // A soft glow: a fan whose rim fades to nothing.
    std::vector<glm::vec2> pts{size() * 0.5f};
    std::vector<Color> cols{Color(0.45f, 0.75f, 0.8f, 0.10f)};
    std::vector<uint32_t> idx;
    for (int i = 0; i <= 48; ++i) {
      const float a = 6.2831853f * float(i) / 48.0f;
      pts.push_back(size() * 0.5f + glm::vec2(std::cos(a) * 560.0f, std::sin(a) * 400.0f));
      cols.push_back(Color(0.45f, 0.75f, 0.8f, 0.0f));
      if (i > 0) idx.insert(idx.end(), {0u, uint32_t(i), uint32_t(i + 1)});
    }
    c.draw_triangles(pts, cols, idx);
  }
};

// A gold rule with a diamond in the middle, under the title.
struct Rule : Control {
  Rule() : Control("Regla") {
    set_custom_minimum_size({0, 12});
    set_mouse_filter(MouseFilter::IGNORE);
  }
  void draw(Canvas& c) override {
    const float y = 6, mid = size().x * 0.5f;
    const glm::vec2 left[2] = {{20, y}, {mid - 12, y}};
    const glm::vec2 right[2] = {{mid + 12, y}, {size().x - 20, y}};
    const Color cols[2] = {with_alpha(GOLD_DIM, 0.0f), GOLD};
    const Color rcols[2] = {GOLD, with_alpha(GOLD_DIM, 0.0f)};
    c.draw_polyline(left, cols, 1.5f, true);
    c.draw_polyline(right, rcols, 1.5f, true);
    const glm::vec2 diamond[4] = {{mid, y - 6}, {mid + 5, y}, {mid, y + 6}, {mid - 5, y}};
    c.draw_polygon(diamond, GOLD, true);
  }
};

struct MenuScreen {
  SceneTree tree;
  Gui& gui = tree.root().make_child<Gui>();
  CanvasLayer& layer = tree.root().make_child<CanvasLayer>("Menu", 0);
  PanelContainer* panel = nullptr;
  Label* title = nullptr;
  Label* paragraph = nullptr;
  Button *play = nullptr, *options = nullptr, *quit = nullptr;
  LineEdit* field = nullptr;
  HSlider* slider = nullptr;

  MenuScreen() {
    layer.set_theme(menu_theme());
    auto& back = layer.make_child<Backdrop>();
    back.set_anchors_preset(Preset::FULL_RECT);
    auto& centre = layer.make_child<CenterContainer>("Centro");
    centre.set_anchors_preset(Preset::FULL_RECT);
    panel = &centre.make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size({580, 0});
    auto& col = panel->make_child<VBoxContainer>("Columna");
    title = &col.make_child<Label>("Titulo", "Crónica del Río de Jade");
    title->set_uppercase(true);
    title->add_theme_font_override(
        "font", system_font({"Palatino Linotype", "Constantia", "Noto Serif", "serif"}, 700));
    title->add_theme_font_size_override("font_size", 30);
    title->add_theme_color_override("font_color", GOLD_LIGHT);
    title->set_outline_size(4);
    title->set_h_align(HAlign::CENTER);
    col.make_child<Rule>();
    paragraph = &col.make_child<Label>(
        "Texto",
        "Al pie de la montaña, el anciano maestro te aguarda junto al río. Sólo quien "
        "aprendió a escuchar el agua podrá cruzar el desfiladero: ¿estás listo para el "
        "viaje? ¡Que tu espíritu no se quiebre!");
    paragraph->set_autowrap(true);
    paragraph->add_theme_font_size_override("font_size", 17);
    paragraph->add_theme_font_override(
        "font", system_font({"Segoe UI", "Noto Sans", "Roboto", "Arial", "sans-serif"}, 400));
    paragraph->set_outline_size(2);
    auto& name_row = col.make_child<HBoxContainer>("Nombre");
    auto& name_label = name_row.make_child<Label>("Etiqueta", "Nombre");
    name_label.set_custom_minimum_size({96, 0});
    name_label.set_v_align(VAlign::CENTER);
    name_label.add_theme_color_override("font_color", MUTED);
    name_label.set_v_size_flags(SIZE_FILL);
    field = &name_row.make_child<LineEdit>("Campo");
    field->set_placeholder("Escribe el nombre de tu héroe…");
    field->set_text("Xiǎo Lóng");
    field->set_h_size_flags(SIZE_EXPAND_FILL);
    field->set_custom_minimum_size({0, 44});
    auto& vol_row = col.make_child<HBoxContainer>("Volumen");
    auto& vol_label = vol_row.make_child<Label>("Etiqueta", "Música");
    vol_label.set_custom_minimum_size({96, 0});
    vol_label.set_v_align(VAlign::CENTER);
    vol_label.add_theme_color_override("font_color", MUTED);
    slider = &vol_row.make_child<HSlider>("Deslizador");
    slider->set_h_size_flags(SIZE_EXPAND_FILL);
    slider->set_range(0, 100);
    slider->set_value(70);
    slider->set_custom_minimum_size({0, 28});
    auto& buttons = col.make_child<HBoxContainer>("Botones");
    buttons.add_theme_constant_override("separation", 12);
    play = &buttons.make_child<Button>("Jugar", "Jugar");
    options = &buttons.make_child<Button>("Opciones", "Opciones");
    quit = &buttons.make_child<Button>("Salir", "Salir");
    for (Button* b : {play, options, quit}) {
      b->set_h_size_flags(SIZE_EXPAND_FILL);
      b->set_custom_minimum_size({0, 48});
    }
    quit->set_disabled(true);
  }

  // Lays out at `pixels`, hovers "Opciones", focuses the field and draws.
  render::Image shoot(glm::ivec2 pixels, render::Renderer& renderer) {
    gui.set_screen_size(pixels);
    gui.update_layout();
    input::InputEvent move;
    move.type = input::EventType::MOUSE_MOTION;
    move.position = options->global_rect().center() * gui.ui_scale();
    gui.input(move);
    field->grab_focus();
    field->set_caret_column(field->length());
    render::RenderTarget target;
    target.ensure(pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo());
    glViewport(0, 0, pixels.x, pixels.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    gui.draw(renderer, pixels, target.fbo());
    return read_pixels(target.fbo(), pixels);
  }
};

float luminance(const glm::vec4& c) {
  return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// The brightest pixel of a rect: text drawn there shows as light pixels.
float brightest(const render::Image& img, const Rect2& r) {
  float best = 0.0f;
  for (int y = int(r.position.y); y < int(r.end().y); ++y)
    for (int x = int(r.position.x); x < int(r.end().x); ++x)
      best = std::max(best, luminance(img.color(x, y)));
  return best;
}

class MenuShot : public ::testing::TestWithParam<glm::ivec2> {};

}  // namespace

TEST_P(MenuShot, PartsAreDrawnWhereTheLayoutPutThem) {
  app::App* app = shared_app();
  if (!app || !app->renderer()) GTEST_SKIP() << "no GL context under the offscreen driver";
  const glm::ivec2 pixels = GetParam();
  MenuScreen screen;
  const render::Image img = screen.shoot(pixels, *app->renderer());
  ASSERT_EQ(img.width, pixels.x);

  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_ui_screen_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file =
      dir / ("menu_" + std::to_string(pixels.x) + "x" + std::to_string(pixels.y) + ".png");
  ASSERT_TRUE(render::save_png(img, file.string()));
  std::cout << "picture: " << file.string() << "\n";

  const float s = screen.gui.ui_scale();
  auto px = [&](const Control* c) {
    const Rect2 r = c->global_rect();
    return Rect2(r.position * s, r.size * s);
  };
  // The panel is centred and holds its fill colour; outside it the night backdrop.
  const Rect2 panel = px(screen.panel);
  EXPECT_NEAR(panel.center().x, pixels.x * 0.5f, 2.0f);
  EXPECT_NEAR(panel.center().y, pixels.y * 0.5f, 2.0f);
  const glm::vec4 inside =
      img.average(int(panel.position.x + 8 * s), int(panel.end().y - 14 * s), 8, 4);
  EXPECT_LT(luminance(inside), 0.08f);
  const glm::vec4 outside =
      img.average(int(panel.position.x - 60 * s), int(panel.center().y), 8, 8);
  EXPECT_LT(luminance(outside), 0.1f);
  // The gold border: bright gold right on the panel's edge.
  const glm::vec4 edge = img.color(int(panel.center().x), int(panel.end().y - 1));
  EXPECT_GT(edge.r, edge.b + 0.1f) << "gold, not blue";
  // Title and paragraph: light text inside their rects.
  EXPECT_GT(brightest(img, px(screen.title)), 0.75f);
  EXPECT_GT(brightest(img, px(screen.paragraph)), 0.7f);
  EXPECT_GE(screen.paragraph->lines().size(), 3u);
  // The three button states are told apart: hover is the lightest, disabled the darkest.
  auto body = [&](const Button* b) {
    const Rect2 r = px(b);
    return luminance(
        img.average(int(r.position.x + 6 * s), int(r.position.y + 5 * s), int(8 * s), int(5 * s)));
  };
  EXPECT_GT(body(screen.options), body(screen.play) + 0.02f);
  EXPECT_GT(body(screen.play), body(screen.quit) + 0.02f);
  EXPECT_GT(brightest(img, px(screen.play)), 0.75f);
  EXPECT_LT(brightest(img, px(screen.quit).grown(-3 * s)), 0.55f) << "disabled text is dim";
  // The field shows its text; the slider's grabber sits at 70 % of its track.
  EXPECT_GT(brightest(img, px(screen.field)), 0.75f);
  const Rect2 sl = px(screen.slider);
  const float r = HSlider::GRABBER_RADIUS * s;
  const float gx = sl.position.x + r + 0.7f * (sl.size.x - 2 * r);
  const glm::vec4 grab = img.color(int(gx + r - 1.75f * s), int(sl.center().y));
  EXPECT_GT(luminance(grab), 0.6f);
  // Left of the grabber the track is filled with gold; right of it, it is dark.
  EXPECT_GT(img.color(int(sl.position.x + r + 20 * s), int(sl.center().y)).r, 0.5f);
  EXPECT_LT(luminance(img.color(int(sl.end().x - r - 12 * s), int(sl.center().y))), 0.2f);
  // One batch for the whole screen: solid shapes and text share the atlas page.
  EXPECT_LE(screen.gui.draw_calls(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MenuShot,
                         ::testing::Values(glm::ivec2(1280, 720), glm::ivec2(1920, 1080)));

TEST(GuiApp, DrawsOverTheFrameAndTakesInputFirst) {
  app::App* app = shared_app();
  if (!app || !app->renderer()) GTEST_SKIP() << "no GL context under the offscreen driver";
  auto& gui = app->tree().root().make_child<Gui>();
  app::attach_gui(*app, gui);
  auto& layer = app->tree().root().make_child<CanvasLayer>("Capa", 0);
  auto& box = layer.make_child<ColorRect>("Caja", rgb(0xd9482b));
  box.set_anchors(0.0f, 0.0f, 0.5f, 1.0f);  // the left half of the window
  int clicks = 0, game = 0;
  box.input_received.connect([&](input::InputEvent& e) {
    if (e.type == input::EventType::MOUSE_BUTTON) ++clicks;
  });
  app->router().add_unhandled_handler([&](input::InputEvent&) { ++game; });
  app->step(1.0 / 60.0);
  const render::Image frame = app->read_frame();
  ASSERT_FALSE(frame.empty());
  const glm::vec4 left = frame.color(frame.width / 4, frame.height / 2);
  EXPECT_NEAR(left.r, 0xd9 / 255.0f, 0.02f);
  EXPECT_NEAR(left.g, 0x48 / 255.0f, 0.02f);
  // A click on the box is the interface's; one beside it goes on to the game.
  const glm::vec2 window(app->input().window_size());
  for (float x : {0.25f, 0.75f}) {
    input::InputEvent e;
    e.type = input::EventType::MOUSE_BUTTON;
    e.button = input::MOUSE_LEFT;
    e.pressed = true;
    e.position = {window.x * x, window.y * 0.5f};
    app->router().dispatch(e);
    e.pressed = false;
    e.handled = false;
    app->router().dispatch(e);
  }
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(game, 2);
  app->router().set_gui_handler(nullptr);
  layer.free();
  gui.free();
}

// The world behind a screen that covers the whole window opaquely is not drawn at all; while the
// cover fades, is hidden or leaves part of the window free, the world is drawn as usual.
TEST(GuiApp, AnOpaqueFullWindowCoverSkipsTheWorld) {
  app::App* app = shared_app();
  if (!app || !app->renderer()) GTEST_SKIP() << "no GL context under the offscreen driver";
  auto& root = app->tree().root();
  auto& cam = root.make_child<render::Camera3D>("Cam");
  cam.set_position({2.0f, 1.5f, 2.5f});
  cam.look_at({0.0f, 0.0f, 0.0f});
  cam.make_current();
  render::StandardMaterial look;
  root.make_child<render::MeshInstance3D>("Box", render::mesh_of(render::box_surface()),
                                          render::shared_material(look));
  auto& gui = root.make_child<Gui>();
  app::attach_gui(*app, gui);
  auto& layer = root.make_child<CanvasLayer>("Capa", 0);
  auto& cover = layer.make_child<ColorRect>("Fondo", rgb(0x2b48d9));
  cover.set_anchors_preset(Preset::FULL_RECT);
  cover.set_opaque_cover(true);

  struct Case {
    const char* what;
    float alpha;
    bool visible;
    float right;  // anchor of the cover's right edge
    bool world_drawn;
  };
  for (const Case& c :
       {Case{"opaque over the window", 1.0f, true, 1.0f, false},
        Case{"fading in", 0.5f, true, 1.0f, true}, Case{"hidden", 1.0f, false, 1.0f, true},
        Case{"over half the window", 1.0f, true, 0.5f, true}}) {
    cover.set_modulate(Color(1.0f, 1.0f, 1.0f, c.alpha));
    cover.set_visible(c.visible);
    cover.set_anchors(0.0f, 0.0f, c.right, 1.0f);
    app->step(1.0 / 60.0);  // the cover is laid out in this frame
    app->step(1.0 / 60.0);
    EXPECT_EQ(app->renderer()->stats().draw_calls > 0, c.world_drawn) << c.what;
    if (!c.world_drawn) {
      const render::Image frame = app->read_frame();
      ASSERT_FALSE(frame.empty());
      EXPECT_NEAR(frame.color(frame.width / 2, frame.height / 2).b, 0xd9 / 255.0f, 0.02f);
    }
  }
  layer.free();
  gui.free();
  app->tree().root().find_as<render::MeshInstance3D>("Box")->free();
  cam.free();
  app->step(1.0 / 60.0);  // the freed Gui leaves no question behind for the app to ask
  app->step(1.0 / 60.0);
}

// An idle menu over a covered world: once a frame is drawn, the same frame again is neither drawn
// nor presented, and anything that changes what the interface draws (a colour, the world shown
// again, then covered again) draws at once.
TEST(GuiApp, AnIdleCoveredFrameIsDrawnOnce) {
  app::App* app = shared_app();
  if (!app || !app->renderer()) GTEST_SKIP() << "no GL context under the offscreen driver";
  auto& root = app->tree().root();
  auto& gui = root.make_child<Gui>();
  app::attach_gui(*app, gui);
  auto& layer = root.make_child<CanvasLayer>("Capa", 0);
  auto& cover = layer.make_child<ColorRect>("Fondo", rgb(0x2b48d9));
  cover.set_anchors_preset(Preset::FULL_RECT);
  cover.set_opaque_cover(true);
  const auto centre_blue = [&] {
    const render::Image frame = app->read_frame();
    return frame.empty() ? -1.0f : frame.color(frame.width / 2, frame.height / 2).b;
  };
  app->step(1.0 / 60.0);
  EXPECT_FALSE(app->frame_skipped()) << "the first covered frame is drawn";
  app->step(1.0 / 60.0);
  EXPECT_TRUE(app->frame_skipped());
  EXPECT_NEAR(centre_blue(), 0xd9 / 255.0f, 0.02f) << "the frame shown stays";

  cover.set_color(rgb(0x2b4810));
  app->step(1.0 / 60.0);
  EXPECT_FALSE(app->frame_skipped());
  EXPECT_NEAR(centre_blue(), 0x10 / 255.0f, 0.02f);
  app->step(1.0 / 60.0);
  EXPECT_TRUE(app->frame_skipped());

  cover.set_anchors(0.0f, 0.0f, 0.5f, 1.0f);  // the world shows: every frame is drawn
  for (int i = 0; i < 3; ++i) {
    app->step(1.0 / 60.0);
    EXPECT_FALSE(app->frame_skipped()) << i;
  }
  cover.set_anchors(0.0f, 0.0f, 1.0f, 1.0f);
  app->step(1.0 / 60.0);
  EXPECT_FALSE(app->frame_skipped()) << "covered again after a world frame";
  app->step(1.0 / 60.0);
  EXPECT_TRUE(app->frame_skipped());
  layer.free();
  gui.free();
  app->step(1.0 / 60.0);
  EXPECT_FALSE(app->frame_skipped());
}
