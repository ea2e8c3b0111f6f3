// Controls, containers and input on a recording canvas, headless.
#include "engine/core/scene_tree.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/gui.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/text_edit.hpp"
#include "tests/engine/ui/gui_fixture.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace zerav;
using namespace zerav::ui;
using input::EventType;
using input::InputEvent;

namespace {

// The controls under test are added to the fixture's layer, and events go straight into the Gui.
// The bool from send tells whether the interface took the event; false means that it is left to
// the game.
struct Ui : test::GuiTest {
  template <class T, class... A>
  T& add(A&&... args) {
    return layer.make_child<T>(std::forward<A>(args)...);
  }
  // Copies the commands of one kind in the order they were drawn, so the tests can use an index as
  // a line number or as paint order.
  static std::vector<DrawCommand> of_kind(const std::vector<DrawCommand>& cmds, CommandKind k) {
    std::vector<DrawCommand> out;
    for (const auto& c : cmds)
      if (c.kind == k) out.push_back(c);
    return out;
  }
  bool send(InputEvent e) { return gui.input(e); }
  // Only a button event carries the left button. For motion the field stays 0, and whether a drag
  // is under way depends on the press sent before it.
  static InputEvent mouse(EventType t, glm::vec2 p, bool pressed = false) {
    InputEvent e;
    e.type = t;
    e.position = p;
    e.pressed = pressed;
    e.button = t == EventType::MOUSE_BUTTON ? input::MOUSE_LEFT : 0;
    return e;
  }
  // The finger number is what ties a press, its drags and its release together, so one gesture has
  // to use the same number throughout.
  static InputEvent touch(EventType t, int finger, glm::vec2 p, bool pressed) {
    InputEvent e;
    e.type = t;
    e.finger = finger;
    e.position = p;
    e.pressed = pressed;
    return e;
  }
};

// The accents and the opening question mark take two bytes each in UTF-8, so a line cut at a byte
// offset could split a character and fail the validity check.
const std::string PARAGRAPH =
    "Bajo la luna de jade, el maestro enseñó a sus discípulos el arte del equilibrio: "
    "¿quién domina el viento sin dominarse antes a sí mismo?";

}  // namespace

TEST_F(Ui, LabelWrapsToItsWidthAndCutsWithAnEllipsis) {
  auto& wrapped = add<Label>("Texto", PARAGRAPH);
  wrapped.set_autowrap(true);
  // The height of 10 is too small for even one line on purpose: the label has to grow downwards by
  // itself while its width stays 260.
  wrapped.set_rect(Rect2(10, 10, 260, 10));
  const auto texts = of_kind(record(wrapped), CommandKind::TEXT);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.size(), wrapped.lines().size());
  for (const auto& t : texts) {
    EXPECT_LE(t.rect.size.x, 260.0f) << t.text;
    EXPECT_TRUE(text::is_valid_utf8(t.text));
  }
  // Each line sits below the one before it, and the label grew to hold them all.
  for (size_t i = 1; i < texts.size(); ++i)
    EXPECT_GT(texts[i].rect.position.y, texts[i - 1].rect.position.y);
  // At least 20 units for each line, so the height must follow the number of lines and not just
  // exceed the 10 it was given.
  EXPECT_GE(wrapped.size().y, wrapped.lines().size() * 20.0f);

  auto& cut = add<Label>("Corte", PARAGRAPH);
  cut.set_overrun(Overrun::ELLIPSIS);
  cut.set_rect(Rect2(10, 200, 150, 24));
  const auto one = of_kind(record(cut), CommandKind::TEXT);
  ASSERT_EQ(one.size(), 1u);
  // The ellipsis is one character but three bytes in UTF-8, so the last three bytes of the string
  // must be exactly that character.
  EXPECT_EQ(one[0].text.substr(one[0].text.size() - 3), "…");
  EXPECT_LE(one[0].rect.size.x, 150.0f);

  // One long word with no spaces to break at. Clipping shortens the drawn text to the 60 units
  // and, unlike the case above, puts no mark at the cut.
  auto& clipped = add<Label>("Recorte", "Anticonstitucionalmente");
  clipped.set_overrun(Overrun::CLIP);
  clipped.set_rect(Rect2(10, 300, 60, 24));
  const auto c = of_kind(record(clipped), CommandKind::TEXT);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_LE(c[0].rect.size.x, 60.0f);
  EXPECT_EQ(c[0].text.find("…"), std::string::npos);
}

TEST_F(Ui, OutlinedLabelDrawsTheOutlineUnderTheFill) {
  auto& title = add<Label>("Titulo", "Crónica");
  title.set_outline_size(4);
  title.add_theme_color_override("font_outline_color", rgb(0x0a0d16));
  title.add_theme_color_override("font_color", rgb(0xf2dc9a));
  gui.update_layout();
  Canvas canvas;
  // Recording is switched on before drawing, because the checks below read the command list as
  // well as the vertices.
  canvas.set_recording(true);
  title.draw_into(canvas);
  const auto& cmds = canvas.commands();
  // Exactly two commands, outline and then fill. Later drawing covers earlier drawing, so the
  // other order would put the outline's inner half over the letters.
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_EQ(cmds[0].kind, CommandKind::TEXT_OUTLINE);
  EXPECT_EQ(cmds[0].width, 4.0f);
  EXPECT_EQ(cmds[1].kind, CommandKind::TEXT);
  EXPECT_EQ(cmds[0].text, cmds[1].text);
  // The geometry agrees: the first glyph quads are the outline's colour, the last the fill's.
  ASSERT_FALSE(canvas.vertices().empty());
  EXPECT_EQ(canvas.vertices().front().color, rgb(0x0a0d16));
  EXPECT_EQ(canvas.vertices().back().color, rgb(0xf2dc9a));
}

TEST_F(Ui, ButtonStyleFollowsHoverPressAndDisabled) {
  auto& b = add<Button>("Aceptar", "Aceptar");
  b.set_rect(Rect2(100, 100, 200, 48));
  auto theme = std::make_shared<Theme>();
  // Four different box colours, so a wrong state shows up at once. At rest and held down share a
  // font colour, and there the box alone tells them apart.
  const Color normal = rgb(0x3a2a1c), hover = rgb(0x4d3823), pressed = rgb(0x2a1f16),
              disabled = rgb(0x1d1925);
  theme->set_stylebox("Button", "normal", flat_box(normal, 10, rgb(0xc9a24e)));
  theme->set_stylebox("Button", "hover", flat_box(hover, 10, rgb(0xc9a24e)));
  theme->set_stylebox("Button", "pressed", flat_box(pressed, 10, rgb(0xc9a24e)));
  theme->set_stylebox("Button", "disabled", flat_box(disabled, 10, rgb(0x7a6434)));
  theme->set_color("Button", "font_color", rgb(0xf4ead2));
  theme->set_color("Button", "font_hover_color", rgb(0xffffff));
  theme->set_color("Button", "font_pressed_color", rgb(0xf4ead2));
  theme->set_color("Button", "font_disabled_color", rgb(0x555555));
  // The theme is set on the layer and not on the button, so the button has to find its styles
  // through its parent.
  layer.set_theme(theme);
  int presses = 0;
  b.pressed.connect([&] { ++presses; });

  // Draws the button afresh and returns the colours of its box and caption. When a command is
  // absent, Color(-1) stands in for it, so the step fails on a comparison instead of indexing an
  // empty vector.
  auto box_and_text = [&] {
    const auto cmds = record(b);
    const auto boxes = of_kind(cmds, CommandKind::STYLE_BOX);
    const auto texts = of_kind(cmds, CommandKind::TEXT);
    EXPECT_FALSE(boxes.empty());
    EXPECT_EQ(texts.size(), 1u);
    return std::make_pair(boxes.empty() ? Color(-1) : boxes[0].color,
                          texts.empty() ? Color(-1) : texts[0].color);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    Color box, font;
  };
  // The steps build on each other: each one starts from the pointer position and button state the
  // last one left, so they can't be reordered or run alone. For example, "released outside" needs
  // the press made two steps earlier.
  const std::vector<Step> steps = {
      {"at rest", [] {}, normal, rgb(0xf4ead2)},
      {"pointer over it",
       [&] {
         send(mouse(EventType::MOUSE_MOTION, {150, 120}));
       },
       hover, rgb(0xffffff)},
      {"held down",
       [&] {
         send(mouse(EventType::MOUSE_BUTTON, {150, 120}, true));
       },
       pressed, rgb(0xf4ead2)},
      {"dragged off while held",
       [&] {
         // The button is still held here, yet it shows the normal box: the pressed look needs the
         // pointer over the button as well as the press.
         send(mouse(EventType::MOUSE_MOTION, {600, 400}));
       },
       normal, rgb(0xf4ead2)},
      {"released outside",
       [&] {
         send(mouse(EventType::MOUSE_BUTTON, {600, 400}, false));
       },
       normal, rgb(0xf4ead2)},
      {"disabled under the pointer",
       [&] {
         // The pointer comes back first, so the disabled style has to win over the hover style,
         // not over the normal one.
         send(mouse(EventType::MOUSE_MOTION, {150, 120}));
         b.set_disabled(true);
       },
       disabled, rgb(0x555555)},
  };
  for (const auto& s : steps) {
    s.act();
    const auto [box, font] = box_and_text();
    EXPECT_EQ(box, s.box) << s.what;
    EXPECT_EQ(font, s.font) << s.what;
  }
  EXPECT_EQ(presses, 0) << "a release outside or a disabled button never presses";
  b.set_disabled(false);
  // The same spot with the button enabled again: a press and a release that both fall inside count
  // as one press, sent on the release or before it but only once.
  send(mouse(EventType::MOUSE_BUTTON, {150, 120}, true));
  send(mouse(EventType::MOUSE_BUTTON, {150, 120}, false));
  EXPECT_EQ(presses, 1);
}

TEST_F(Ui, TextFieldKeepsItsLimitInCodePoints) {
  auto& field = add<LineEdit>("Nombre");
  field.set_rect(Rect2(10, 10, 300, 40));
  field.set_max_length(5);
  field.grab_focus();
  ASSERT_TRUE(gui.is_typing());
  std::vector<std::string> changes;
  field.text_changed.connect([&](const std::string& t) { changes.push_back(t); });
  struct Case {
    const char* typed;
    const char* expect;
  };
  // Each case types into what the last one left. With a limit of 5, "ñan" uses 3, "dúes" gives
  // only "dú", and "é" finds no room.
  const Case cases[] = {
      {"ñan", "ñan"},     // 3 code points, 4 bytes
      {"dúes", "ñandú"},  // only two fit
      {"é", "ñandú"},     // full: nothing is added
  };
  for (const auto& c : cases) {
    InputEvent e;
    e.type = EventType::TEXT;
    e.text = c.typed;
    // The field takes the text event even when it is full and adds nothing, so the letter does not
    // fall through to the game.
    EXPECT_TRUE(send(e));
    EXPECT_EQ(field.text(), c.expect) << c.typed;
    EXPECT_TRUE(text::is_valid_utf8(field.text()));
  }
  EXPECT_EQ(field.length(), 5u);
  // Five characters in seven bytes, as ñ and ú take two each: a limit kept in bytes would have
  // stopped earlier.
  EXPECT_EQ(field.text().size(), 7u);  // bytes
  // A lower limit cuts whole characters; set_text too.
  field.set_max_length(4);
  EXPECT_EQ(field.text(), "ñand");
  field.set_text("Ágilísimo");
  EXPECT_EQ(field.text(), "Ágil");
  // Backspace removes one character, not one byte.
  field.set_caret_column(1);
  InputEvent bs;
  bs.type = EventType::KEY;
  bs.pressed = true;
  bs.scancode = SDL_SCANCODE_BACKSPACE;
  // The caret stands after "Á", which is two bytes. Both must go, or the text left would start
  // with half a character.
  send(bs);
  EXPECT_EQ(field.text(), "gil");
  // Enter and keypad Enter submit; Escape lets the focus go.
  std::vector<std::string> submitted;
  field.text_submitted.connect([&](const std::string& t) { submitted.push_back(t); });
  for (SDL_Scancode key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER}) {
    // Copying the backspace event keeps its type and pressed flag; only the key changes.
    InputEvent k = bs;
    k.scancode = key;
    EXPECT_TRUE(send(k));
  }
  // Two equal entries show that submitting neither clears the text nor drops the focus, since the
  // second key still reaches the field.
  EXPECT_EQ(submitted, (std::vector<std::string>{"gil", "gil"}));
  InputEvent esc = bs;
  esc.scancode = SDL_SCANCODE_ESCAPE;
  EXPECT_TRUE(send(esc));
  EXPECT_FALSE(field.has_focus());
  EXPECT_FALSE(gui.is_typing());
  // Secret mode draws bullets only.
  field.set_secret(true);
  // The text is still "gil", so there are three bullets, one for each character.
  for (const auto& t : of_kind(record(field), CommandKind::TEXT)) EXPECT_EQ(t.text, "•••");
}

TEST_F(Ui, ScrollAreaFollowsNewLines) {
  auto& scroll = add<ScrollContainer>("Chat");
  scroll.set_rect(Rect2(20, 20, 300, 200));
  scroll.set_follow_content(true);
  auto& lines = scroll.make_child<VBoxContainer>("Lineas");
  auto add_line = [&](int i) {
    lines.make_child<Label>("L", "Línea número " + std::to_string(i));
    // The layout runs after each line, so the new content height and the scroll limit are known
    // before the test reads them.
    gui.update_layout();
  };
  for (int i = 0; i < 5; ++i) add_line(i);
  EXPECT_EQ(scroll.scroll(), 0.0f) << "nothing to scroll yet";
  for (int i = 5; i < 30; ++i) {
    add_line(i);
    // Holds on both sides of the point where the text outgrows the 200 units: while all lines fit,
    // both values are 0, and after that the view has to move with each line.
    EXPECT_EQ(scroll.scroll(), scroll.max_scroll()) << "line " << i;
  }
  EXPECT_GT(scroll.max_scroll(), 200.0f);
  // The newest line is inside the view.
  const Control* last = dynamic_cast<Control*>(lines.child(lines.child_count() - 1));
  const Rect2 view = scroll.global_rect();
  // Both rectangles are in global units, so the scroll offset is already part of the line's
  // position. The half unit allows for rounding.
  EXPECT_LE(last->global_rect().end().y, view.end().y + 0.5f);
  EXPECT_GE(last->global_rect().position.y, view.position.y);
  // Scrolled back up by the wheel, new lines do not pull the view down.
  InputEvent wheel;
  wheel.type = EventType::MOUSE_WHEEL;
  wheel.position = {100, 100};
  // A positive y turns the wheel up, towards the older lines, so the offset must fall below its
  // maximum.
  wheel.wheel = {0, 2};
  EXPECT_TRUE(send(wheel));
  const float held = scroll.scroll();
  EXPECT_LT(held, scroll.max_scroll());
  add_line(99);
  // The new line makes the content taller, but the offset must stay exactly the same: following
  // applies only while the view is at the end.
  EXPECT_EQ(scroll.scroll(), held);
}

TEST_F(Ui, ContainersPlaceChildrenWithSeparationsAndStretchRatios) {
  auto& row = add<HBoxContainer>("Fila");
  row.add_theme_constant_override("separation", 10);
  row.set_rect(Rect2(0, 0, 330, 40));
  auto& fixed = row.make_child<Control>("Fijo");
  fixed.set_custom_minimum_size({50, 20});
  auto& one = row.make_child<Control>("Uno");
  one.set_h_size_flags(SIZE_EXPAND_FILL);
  auto& two = row.make_child<Control>("Dos");
  two.set_h_size_flags(SIZE_EXPAND_FILL);
  two.set_stretch_ratio(2);
  auto& centred = row.make_child<Control>("Centro");
  centred.set_custom_minimum_size({20, 10});
  centred.set_v_size_flags(SIZE_SHRINK_CENTER);
  gui.update_layout();
  // 330 - 3 * 10 - 50 - 20 = 230 shared 1:2.
  struct Want {
    const Control* c;
    Rect2 r;
  };
  // 230 shared 1:2 is 76.67 and 153.33, rounded to 77 and 153. Then 50 + 10 puts the second child
  // at 60, 60 + 77 + 10 the third at 147, and 147 + 153 + 10 the last at 310, ending at 330. The
  // centred one keeps its height of 10, so it sits at (40 - 10) / 2 = 15.
  const Want want[] = {{&fixed, {0, 0, 50, 40}},
                       {&one, {60, 0, 77, 40}},
                       {&two, {147, 0, 153, 40}},
                       {&centred, {310, 15, 20, 10}}};
  for (const auto& w : want) EXPECT_EQ(w.c->rect(), w.r) << w.c->name();
  // The two expanding children have no minimum, but their separations still count: 50 + 20 + 3 *
  // 10 = 100. The height is the tallest child's, 20, not a sum.
  EXPECT_EQ(row.combined_minimum_size(), glm::vec2(100, 20));

  auto& column = add<VBoxContainer>("Columna");
  column.add_theme_constant_override("separation", 6);
  column.set_rect(Rect2(400, 0, 200, 300));
  auto& a = column.make_child<Button>("A", "Uno");
  auto& b = column.make_child<Button>("B", "Dos");
  gui.update_layout();
  // The first button's height comes from its own minimum size, so the second is checked against it
  // and not against a fixed number.
  EXPECT_EQ(b.position().y, a.size().y + 6);
  EXPECT_EQ(a.size().x, 200.0f);

  auto& grid = add<GridContainer>("Rejilla");
  grid.set_columns(2);
  grid.add_theme_constant_override("h_separation", 8);
  grid.add_theme_constant_override("v_separation", 4);
  grid.set_position({0, 400});
  for (int i = 0; i < 3; ++i)
    grid.make_child<Control>("c").set_custom_minimum_size({30.0f + i * 10, 20});
  gui.update_layout();
  // The children are 30, 40 and 50 wide. The first and third share a column, which takes the wider
  // 50; the second column is 40. Two rows of 20 with 4 between them make 44.
  EXPECT_EQ(grid.size(), glm::vec2(50 + 8 + 40, 44));
  EXPECT_EQ(dynamic_cast<Control*>(grid.child(2))->position(), glm::vec2(0, 24));

  auto& margin = add<MarginContainer>("Margen");
  margin.set_margin_all(28);
  margin.set_rect(Rect2(0, 0, 400, 300));
  auto& inside = margin.make_child<Control>("Dentro");
  gui.update_layout();
  // The margin comes off both sides: 400 - 2 * 28 = 344 and 300 - 2 * 28 = 244.
  EXPECT_EQ(inside.rect(), Rect2(28, 28, 344, 244));

  auto& flow = add<FlowContainer>("Flujo");
  flow.add_theme_constant_override("h_separation", 5);
  flow.add_theme_constant_override("v_separation", 5);
  flow.set_rect(Rect2(0, 0, 100, 10));
  for (int i = 0; i < 3; ++i) flow.make_child<Control>("f").set_custom_minimum_size({40, 20});
  gui.update_layout();
  // Two children and a gap take 40 + 5 + 40 = 85 of the 100. A third would need 130, so it starts
  // a new row at 20 + 5 = 25.
  EXPECT_EQ(dynamic_cast<Control*>(flow.child(2))->position(), glm::vec2(0, 25));
}

namespace {

// A pad that keeps every touch it is given, like the touch stick.
struct Pad : Control {
  Pad() : Control("Pad") {}
  std::vector<InputEvent> touches;
  // Accepting the touch makes the pad its owner, which is why later drags of that finger come here
  // even from outside its rectangle. Events of other kinds are left unaccepted.
  void gui_input(InputEvent& e) override {
    if (e.type == EventType::TOUCH || e.type == EventType::TOUCH_DRAG) {
      touches.push_back(e);
      accept(e);
    }
  }
};

}  // namespace

TEST_F(Ui, FingerDragStaysWithItsControlWhileASecondFingerPresses) {
  auto& pad = add<Pad>();
  pad.set_rect(Rect2(0, 400, 300, 300));
  auto& jump = add<Button>("Saltar", "Saltar");
  jump.set_rect(Rect2(1000, 500, 120, 120));
  int downs = 0, presses = 0;
  jump.button_down.connect([&] { ++downs; });
  jump.pressed.connect([&] { ++presses; });

  EXPECT_TRUE(send(touch(EventType::TOUCH, 0, {150, 550}, true)));
  // The first finger drags far away, over the button.
  for (float x : {400.0f, 800.0f, 1050.0f})
    EXPECT_TRUE(send(touch(EventType::TOUCH_DRAG, 0, {x, 560}, true)));
  // A second finger presses the button meanwhile.
  EXPECT_TRUE(send(touch(EventType::TOUCH, 1, {1060, 560}, true)));
  // The first finger is already over the button by now without having pressed it, so this count
  // comes from the second finger alone.
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(jump.is_pressing());
  EXPECT_TRUE(send(touch(EventType::TOUCH_DRAG, 0, {1070, 570}, true)));
  // The second finger's release goes to the button it pressed, although the first finger is still
  // down and held by the pad.
  EXPECT_TRUE(send(touch(EventType::TOUCH, 1, {1060, 560}, false)));
  EXPECT_EQ(presses, 1);
  EXPECT_TRUE(send(touch(EventType::TOUCH, 0, {1070, 570}, false)));
  // Every event of the first finger reached the pad, in the pad's own units.
  ASSERT_EQ(pad.touches.size(), 6u);
  for (const auto& t : pad.touches) EXPECT_EQ(t.finger, 0);
  // Entry 0 is the press and entry 3 the third drag, sent at (1050, 560). The pad's corner is at
  // (0, 400), so it sees (1050, 160), well outside its own 300 by 300.
  EXPECT_EQ(pad.touches[3].position, glm::vec2(1050, 160));
  EXPECT_EQ(presses, 1) << "the first finger lifting over the button does not press it";
  // Lifting the finger also ends its tie to the pad, so a new touch with the same number starts
  // fresh.
  EXPECT_EQ(gui.touched_by(0), nullptr);
}

TEST_F(Ui, InputOrderFocusAndHooks) {
  // Later children get input first; ignore lets it through; pass hands it to the parent.
  auto& back = add<Button>("Fondo", "Fondo");
  back.set_rect(Rect2(0, 0, 400, 400));
  auto& front = add<Panel>("Frente");
  front.set_rect(Rect2(0, 0, 200, 200));
  auto& veil = add<Control>("Velo");
  veil.set_rect(Rect2(0, 0, 400, 400));
  veil.set_mouse_filter(MouseFilter::IGNORE);
  gui.update_layout();
  // The veil was added last and covers both points, yet the search passes it by. The panel ends at
  // 200, so (300, 300) falls through to the button behind.
  EXPECT_EQ(gui.control_at({100, 100}), &front);
  EXPECT_EQ(gui.control_at({300, 300}), &back);
  EXPECT_EQ(gui.control_at({900, 600}), nullptr);
  // A press on nothing is the game's.
  EXPECT_FALSE(send(mouse(EventType::MOUSE_BUTTON, {900, 600}, true)));

  // Buttons with focus mode none leave the field its focus and caret.
  auto& field = add<LineEdit>("Chat");
  field.set_rect(Rect2(500, 0, 300, 40));
  auto& send_button = add<Button>("Enviar", "Enviar");
  send_button.set_rect(Rect2(820, 0, 100, 40));
  // Meant for a send button beside a chat field: the press still works, but the focus is not taken
  // from the field.
  send_button.set_focus_mode(FocusMode::NONE);
  gui.update_layout();
  int entered = 0, exited = 0;
  field.focus_entered.connect([&] { ++entered; });
  field.focus_exited.connect([&] { ++exited; });
  send(mouse(EventType::MOUSE_BUTTON, {600, 20}, true));
  send(mouse(EventType::MOUSE_BUTTON, {600, 20}, false));
  EXPECT_EQ(gui.focus_owner(), &field);
  send(mouse(EventType::MOUSE_BUTTON, {850, 20}, true));
  send(mouse(EventType::MOUSE_BUTTON, {850, 20}, false));
  EXPECT_EQ(gui.focus_owner(), &field);
  // The counts catch what the focus owner alone would not: a focus that left the field and came
  // back would show as a second entry and an exit.
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(exited, 0);
  // Keys go to the focus owner; the ones it leaves go on to the game.
  InputEvent w;
  w.type = EventType::KEY;
  w.pressed = true;
  w.scancode = SDL_SCANCODE_F7;
  // The field has the focus but no use for F7, so the event comes back as not taken.
  EXPECT_FALSE(send(w));

  // Every button added later anywhere gets the hook.
  int hooked = 0;
  // "Fondo" and "Enviar" are in the tree already and are not counted. The button under the text
  // field is, at whatever depth it is added, and the label is not, as the hook asks for buttons.
  on_control_added<Button>(gui, [&](Button&) { ++hooked; });
  field.make_child<Button>("Tarde");
  add<Label>("NoEsBoton");
  EXPECT_EQ(hooked, 1);

  // Hover enter and exit, and the tooltip after resting.
  back.set_tooltip_text("Vuelve al menú");
  int in = 0, out = 0;
  back.mouse_entered.connect([&] { ++in; });
  back.mouse_exited.connect([&] { ++out; });
  send(mouse(EventType::MOUSE_MOTION, {300, 300}));
  // Tooltip time runs on the tree's clock, so the test steps it past the delay instead of waiting.
  tree.step(0.6);
  EXPECT_EQ(gui.tooltip_shown(), "Vuelve al menú");
  // This point belongs to the panel in front, so the pointer leaves the button without leaving its
  // rectangle. That has to count as an exit and clear the tip.
  send(mouse(EventType::MOUSE_MOTION, {100, 100}));
  EXPECT_EQ(in, 1);
  EXPECT_EQ(out, 1);
  EXPECT_TRUE(gui.tooltip_shown().empty());

  // A control that takes hover only shows its tip, and a press over it reaches what lies below.
  auto& tip = add<Control>("Reloj");
  tip.set_rect(Rect2(0, 300, 100, 60));
  tip.set_mouse_filter(MouseFilter::HOVER);
  tip.set_tooltip_text("Jefe Mundial");
  gui.update_layout();
  // The extra argument asks for hover targets as well. Without it the search is the one a press
  // uses, and the same point gives the button below.
  EXPECT_EQ(gui.control_at({50, 320}, true), &tip);
  EXPECT_EQ(gui.control_at({50, 320}), &back);
  send(mouse(EventType::MOUSE_MOTION, {50, 320}));
  tree.step(0.6);
  EXPECT_TRUE(tip.is_hovered());
  EXPECT_EQ(gui.tooltip_shown(), "Jefe Mundial");
  int back_presses = 0;
  back.pressed.connect([&] { ++back_presses; });
  send(mouse(EventType::MOUSE_BUTTON, {50, 320}, true));
  send(mouse(EventType::MOUSE_BUTTON, {50, 320}, false));
  // The hover control keeps neither the press nor the release, so the button below gets the full
  // pair, which makes one press.
  EXPECT_EQ(back_presses, 1);
  tip.set_rect(Rect2(500, 500, 100, 60));  // over nothing: the press is the game's
  gui.update_layout();
  EXPECT_FALSE(send(mouse(EventType::MOUSE_BUTTON, {550, 520}, true)));
}

TEST_F(Ui, ScreenScalesFromTheDesignHeight) {
  struct Case {
    glm::ivec2 pixels;
    float scale;
    glm::vec2 logical;
  };
  // The scale is the pixel height over 720, so the logical height is 720 in each case and only the
  // width varies: 2560 / 1.5 is about 1706.7 and 1024 / 1.0667 is 960.
  const Case cases[] = {{{1280, 720}, 1.0f, {1280, 720}},
                        {{1920, 1080}, 1.5f, {1280, 720}},
                        {{2560, 1080}, 1.5f, {2560 / 1.5f, 720}},  // wide: more room across
                        {{1024, 768}, 768 / 720.0f, {1024 / (768 / 720.0f), 720}}};
  auto& panel = add<Panel>("Pantalla");
  panel.set_anchors_preset(Preset::FULL_RECT);
  int resizes = 0;
  gui.screen_resized.connect([&](glm::vec2) { ++resizes; });
  for (const auto& c : cases) {
    gui.set_screen_size(c.pixels);
    EXPECT_FLOAT_EQ(gui.ui_scale(), c.scale);
    EXPECT_NEAR(gui.logical_size().x, c.logical.x, 1e-3);
    EXPECT_EQ(gui.logical_size().y, 720.0f);
    EXPECT_NEAR(panel.size().x, c.logical.x, 1e-3) << "full-rect follows the screen";
  }
  // The signal follows the logical size, not the pixels, so only the last two cases send it.
  EXPECT_EQ(resizes, 2);  // 1280x720 and 1920x1080 are the same logical screen
  // Fractional anchors place by shares of the screen.
  gui.set_screen_size({1280, 720});
  auto& right = add<Control>("Derecha");
  right.set_anchors(0.75f, 0.1f, 0.95f, 0.9f);
  gui.update_layout();
  // Shares of 1280 by 720: the left edge is 0.75 * 1280 = 960 and the top 0.1 * 720 = 72; the size
  // is 0.2 * 1280 = 256 by 0.8 * 720 = 576.
  EXPECT_EQ(right.rect(), Rect2(960, 72, 256, 576));
}

TEST_F(Ui, SliderDragsStepsAndReportsTheDragEnd) {
  auto& s = add<HSlider>("Volumen");
  s.set_rect(Rect2(100, 100, 218, 24));  // a 200 px track between the grabber radii
  s.set_range(0, 10);
  s.set_step(1);
  std::vector<double> values;
  std::vector<bool> ended;
  s.value_changed.connect([&](double v) { values.push_back(v); });
  s.drag_ended.connect([&](bool changed) { ended.push_back(changed); });
  // The grabber radius is (218 - 200) / 2 = 9, so the track starts at x = 109 and 100 further on
  // is its middle, the value 5 of 0 to 10.
  send(mouse(EventType::MOUSE_BUTTON, {109 + 100, 112}, true));  // the middle of the track
  EXPECT_EQ(s.value(), 5.0);
  send(mouse(EventType::MOUSE_MOTION, {900, 112}));  // far past the end: clamped
  // The pointer is outside the slider and still drives it, because the press began there.
  EXPECT_EQ(s.value(), 10.0);
  send(mouse(EventType::MOUSE_BUTTON, {900, 112}, false));
  // One entry for each change: the release at the same place adds none. The drag end reports true
  // since the value moved.
  EXPECT_EQ(values, (std::vector<double>{5, 10}));
  EXPECT_EQ(ended, std::vector<bool>{true});
}

TEST_F(Ui, HigherLayersDrawAndTakeInputOverLowerOnes) {
  // Added first but numbered higher: the keyboard layer is over the HUD.
  auto& keyboard = tree.root().make_child<CanvasLayer>("Teclado", 120);
  auto& key = keyboard.make_child<Button>("Tecla", "Ñ");
  key.set_rect(Rect2(0, 0, 100, 100));
  auto& hud_button = add<Button>("Hud", "HUD");
  hud_button.set_rect(Rect2(0, 0, 100, 100));
  auto& cinema = tree.root().make_child<CanvasLayer>("Cine", 60);
  auto& bars = cinema.make_child<ColorRect>("Barras", Color(0, 0, 0, 1));
  // The bars fill the window, so the key at the same spot can be reached only because its layer
  // has the higher number.
  bars.set_rect(Rect2(0, 0, 1280, 720));
  gui.update_layout();
  EXPECT_EQ(gui.control_at({50, 50}), &key);
  Canvas frame;
  gui.compose(frame);
  // The HUD is drawn first, then the cinematic bars, then the keyboard.
  ASSERT_FALSE(frame.vertices().empty());
  // Vertices are in paint order, so the last one belongs to whatever lies on top.
  EXPECT_EQ(frame.vertices().back().color, rgb(0xf4ead2)) << "the key caption is drawn last";
  keyboard.set_visible(false);
  // A hidden layer takes no input. Next in line are the bars on layer 60, still ahead of the HUD
  // button.
  EXPECT_EQ(gui.control_at({50, 50}), &bars);
}

TEST_F(Ui, TextBoxTypesLinesAndCountsAsTyping) {
  auto& box = add<TextEdit>("Informe");
  box.set_rect(Rect2(10, 10, 300, 120));
  box.set_placeholder("Describe el problema…");
  box.set_max_length(11);
  // The placeholder is longer than the limit of 11 and is drawn whole: the limit applies to the
  // text typed.
  EXPECT_EQ(of_kind(record(box), CommandKind::TEXT).front().text, "Describe el problema…");
  InputEvent click = mouse(EventType::MOUSE_BUTTON, {50, 50}, true);
  send(click);
  EXPECT_TRUE(gui.is_typing());
  InputEvent t;
  t.type = EventType::TEXT;
  t.text = "Año";
  send(t);
  InputEvent enter;
  enter.type = EventType::KEY;
  enter.pressed = true;
  enter.scancode = SDL_SCANCODE_RETURN;
  send(enter);
  t.text = "según él";  // only seven more fit
  send(t);
  // The line break counts as a character: 3 + 1 + 7 = 11, so the final "l" is dropped.
  EXPECT_EQ(box.text(), "Año\nsegún é");
  EXPECT_EQ(box.length(), 11u);
  EXPECT_EQ(of_kind(record(box), CommandKind::TEXT).size(), 2u);
  box.set_max_length(3);
  // The lower limit cuts the line break as well, which leaves a single line.
  EXPECT_EQ(box.text(), "Año");
}

TEST_F(Ui, FirstFingerWorksMouseOnlyControlsAndStaysFromTheGame) {
  auto& s = add<HSlider>("Brillo");
  s.set_rect(Rect2(100, 100, 218, 24));
  s.set_range(0, 10);
  // The slider takes no touches itself: the first finger drives it as the mouse, and the touch
  // is the interface's (the emulated copy the router would send after it is then dropped).
  EXPECT_TRUE(send(touch(EventType::TOUCH, 0, {209, 112}, true)));
  EXPECT_EQ(s.value(), 5.0);
  EXPECT_TRUE(send(touch(EventType::TOUCH_DRAG, 0, {309, 112}, true)));
  // The track runs from 109 to 309, so this drag ends exactly on the maximum.
  EXPECT_EQ(s.value(), 10.0);
  EXPECT_TRUE(send(touch(EventType::TOUCH, 0, {309, 112}, false)));
  EXPECT_FALSE(s.dragging());
  // A finger on nothing is the game's.
  EXPECT_FALSE(send(touch(EventType::TOUCH, 0, {900, 600}, true)));
}

TEST_F(Ui, CaretBlinksAndTypingShowsItAgain) {
  auto& field = add<LineEdit>("Chat");
  field.set_rect(Rect2(10, 10, 300, 40));
  field.set_text("hola");
  field.grab_focus();
  auto carets = [&] {
    size_t n = 0;
    // The caret is told from other rectangles by its width of 1.5; the comparison adds 1 for each
    // match.
    for (const auto& r : of_kind(record(field), CommandKind::RECT)) n += r.rect.size.x == 1.5f;
    return n;
  };
  EXPECT_EQ(carets(), 1u);
  // Just over one blink interval, enough to hide the caret and too short to bring it back.
  tree.step(Gui::CARET_BLINK + 0.01);
  EXPECT_EQ(carets(), 0u);
  InputEvent t;
  t.type = EventType::TEXT;
  t.text = "!";
  // The key comes while the caret is hidden, so it has to restart the blink and not just let it
  // run on.
  send(t);
  EXPECT_EQ(carets(), 1u);
  field.release_focus();
  EXPECT_EQ(carets(), 0u);
}

// Tab walks the keyboard-focusable controls of the focus's scope in tree order, wrapping, past
// hidden, disabled and click-only ones; Shift+Tab walks back. The field never sees the Tab, so
// the keys typed next go to the control Tab reached. Focus a click gave a game button leaves
// Tab to the game.
TEST_F(Ui, TabCyclesTheFocusScope) {
  auto& outside = add<LineEdit>("Fuera");
  auto& form = add<Control>("Formulario");
  // Makes the form a closed round for Tab: the field outside it comes first in the tree but must
  // not be reached.
  form.set_focus_scope(true);
  auto& col = form.make_child<VBoxContainer>("Columna");
  auto& name = col.make_child<LineEdit>("Nombre");
  auto& hidden = col.make_child<LineEdit>("Oculto");
  hidden.hide();
  auto& pass = col.make_child<LineEdit>("Clave");
  auto& off = col.make_child<Button>("Apagado", "Apagado");
  // Tab could reach this button by its focus mode, so it is the disabled state alone that makes
  // Tab skip it.
  off.set_focus_mode(FocusMode::ALL);
  off.set_disabled(true);
  col.make_child<Button>("Clic", "Clic");  // click-only: Tab passes it
  auto& ok = col.make_child<Button>("Aceptar", "Aceptar");
  ok.set_focus_mode(FocusMode::ALL);
  gui.update_layout();

  InputEvent tab;
  tab.type = EventType::KEY;
  tab.pressed = true;
  tab.scancode = SDL_SCANCODE_TAB;
  InputEvent back_tab = tab;
  back_tab.modifiers = KMOD_LSHIFT;
  name.grab_focus();
  // From the name, Tab skips the hidden field, then the disabled and the click-only button, then
  // wraps from the last control to the first.
  const std::vector<Control*> forward = {&pass, &ok, &name, &pass};
  for (Control* want : forward) {
    EXPECT_TRUE(send(tab));
    EXPECT_EQ(gui.focus_owner(), want) << want->name();
  }
  InputEvent typed;
  typed.type = EventType::TEXT;
  typed.text = "secreto";
  send(typed);
  EXPECT_EQ(pass.text(), "secreto");
  EXPECT_EQ(name.text(), "");
  // The walk starts on the password field, where the forward round ended, and wraps the other way:
  // from the first control back to the last.
  for (Control* want : std::vector<Control*>{&name, &ok, &pass}) {
    EXPECT_TRUE(send(back_tab));
    EXPECT_EQ(gui.focus_owner(), want) << want->name();
  }
  EXPECT_EQ(outside.text(), "");

  // A button the pointer focused shows no ring; Tab onto one does.
  ok.grab_focus();
  // Focus given by code counts as visible, so the later false comes from the click and is not just
  // the starting state.
  EXPECT_TRUE(gui.focus_visible());
  auto& game_button = add<Button>("Juego", "Juego");
  game_button.set_rect(Rect2(900, 600, 100, 40));
  gui.update_layout();
  send(mouse(EventType::MOUSE_BUTTON, {950, 620}, true));
  send(mouse(EventType::MOUSE_BUTTON, {950, 620}, false));
  ASSERT_EQ(gui.focus_owner(), &game_button);
  EXPECT_FALSE(gui.focus_visible());
  EXPECT_FALSE(send(tab)) << "a click-only button leaves Tab to the game";
  EXPECT_EQ(gui.focus_owner(), &game_button);
}

// What a full-window opaque cover hides is not composed at all (a form over a screen with a 3D
// viewer: the viewer asks under_cover() and stops drawing), top controls and children alike; a
// cover that is fading or leaves part of the window open hides nothing.
TEST_F(Ui, WhatAFullWindowCoverHidesIsLeftOut) {
  // Red is used only for controls the cover should hide, so counting red vertices tells whether
  // any of them was drawn.
  const Color red(1.0f, 0.0f, 0.0f, 1.0f);
  auto& below = add<ColorRect>("Debajo", red);
  below.set_anchors_preset(Preset::FULL_RECT);
  auto& viewer = below.make_child<ColorRect>("Visor", red);
  auto& page = add<Control>("Pagina");
  page.set_anchors_preset(Preset::FULL_RECT);
  auto& early = page.make_child<ColorRect>("Antes", red);
  auto& cover = page.make_child<ColorRect>("Tapa", Color(0.0f, 0.0f, 1.0f, 1.0f));
  cover.set_anchors_preset(Preset::FULL_RECT);
  cover.set_opaque_cover(true);
  auto& above = page.make_child<ColorRect>("Encima", Color(0.0f, 1.0f, 0.0f, 1.0f));
  above.set_rect(Rect2(10, 10, 50, 50));
  // Composes into a new canvas each time, so vertices from an earlier pass can't be counted again.
  const auto reds = [&] {
    Canvas out;
    gui.compose(out);
    int n = 0;
    for (const Vertex2D& v : out.vertices()) n += v.color == red;
    return n;
  };
  EXPECT_EQ(reds(), 0);
  // Hidden are the child of an earlier control and the cover's own earlier sibling. The cover
  // itself and what comes after it stay visible.
  EXPECT_TRUE(gui.under_cover(viewer));
  EXPECT_TRUE(gui.under_cover(early));
  EXPECT_FALSE(gui.under_cover(cover));
  EXPECT_FALSE(gui.under_cover(above));
  for (int open : {0, 1}) {
    if (open == 0) {
      cover.set_modulate(Color(1.0f, 1.0f, 1.0f, 0.5f));  // fading in
    } else {
      // Full opacity is restored first, so this pass fails to cover only because of its size.
      cover.set_modulate(Color(1.0f));
      cover.set_anchors(0.0f, 0.0f, 0.5f, 1.0f);  // half the window
    }
    EXPECT_GT(reds(), 0) << open;
    EXPECT_FALSE(gui.under_cover(viewer)) << open;
  }
}
