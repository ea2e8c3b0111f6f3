// The game layer's widgets: the stat bar's ghost and texts, the skill button's countdown, flash,
// clock and fingers, the action fan's slots, the gauges' geometry, the quick and auto buttons,
// the touch stick's response, the player panel's chips and the layout plans.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/gui.hpp"
#include "tests/engine/input/events.hpp"
#include "ui/bottom_layout.hpp"
#include "ui/combat_arcs.hpp"
#include "ui/corner_layout.hpp"
#include "ui/death_panel.hpp"
#include "ui/hud_layout.hpp"
#include "ui/mobility_arcs.hpp"
#include "ui/party_frame.hpp"
#include "ui/plate_text.hpp"
#include "ui/player_panel.hpp"
#include "ui/quick_button.hpp"
#include "ui/skill_button.hpp"
#include "ui/skill_fan.hpp"
#include "ui/stat_bar.hpp"
#include "ui/touch_stick.hpp"
#include "ui/ui_style.hpp"
#include "ui/wing_crest.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Recording is switched on before the draw because the commands are what the tests read. Each call
// starts a new canvas, so two recordings of one widget can be compared without the first leaking
// into the second. Store the result in a variable before looping over its commands: before C++23,
// a temporary canvas in a range-for's range expression is destroyed before the first pass.
ui::Canvas recorded(ui::Control& c) {
  ui::Canvas canvas;
  canvas.set_recording(true);
  c.draw_into(canvas);
  return canvas;
}

// The strings keep their draw order, so comparing with a whole list also checks which text comes
// first and that no extra one is drawn.
std::vector<std::string> texts(const ui::Canvas& c) {
  std::vector<std::string> out;
  for (const auto& cmd : c.commands()) {
    if (cmd.kind == ui::CommandKind::TEXT) out.push_back(cmd.text);
  }
  return out;
}

int count(const ui::Canvas& c, ui::CommandKind kind) {
  int n = 0;
  for (const auto& cmd : c.commands()) n += cmd.kind == kind;
  return n;
}

// The widest filled polygon's right edge: the bar's fill or ghost.
float polygon_right(const ui::Canvas& c, const ui::Color& colour) {
  // Stays at -1 when no polygon has exactly this colour, alpha included, so a missing shape can't
  // pass for one that ends at x = 0.
  float right = -1.0f;
  for (const auto& cmd : c.commands()) {
    if (cmd.kind != ui::CommandKind::POLYGON || cmd.color != colour) continue;
    for (glm::vec2 p : cmd.points) right = std::max(right, p.x);
  }
  return right;
}

input::InputEvent touch(int finger, glm::vec2 at, bool pressed) {
  return test::touch_event(finger, at, pressed);
}

input::InputEvent drag(int finger, glm::vec2 at) {
  return test::drag_event(finger, at);
}

// --- Stat bar -----------------------------------------------------------------------------------

TEST(StatBar, GhostHoldsSlidesAndSnapsUp) {
  StatBar bar;
  bar.set_value(100.0);
  // This step lets the rise settle, so that the drop below starts with the ghost at 100.
  bar.step(1.0);
  EXPECT_FLOAT_EQ(bar.trail().x, 100.0f);  // a rise leaves no ghost behind
  bar.set_value(20.0);
  bar.step(0.69);
  EXPECT_FLOAT_EQ(bar.trail().x, 100.0f);  // held for 0.7 s
  // 0.69 + 0.02 s passes the 0.7 s hold, but the step that ends the hold doesn't move the ghost
  // yet. Only the next 0.01 s does: the gap is 80, the speed 4 x 80 = 320 per second, so the ghost
  // goes from 100 to 96.8.
  bar.step(0.02);
  bar.step(0.01);
  EXPECT_NEAR(bar.trail().x, 100.0f - 320.0f * 0.01f, 0.05f);  // 4 x the gap at first
  for (int i = 0; i < 400; ++i) bar.step(0.01);
  EXPECT_FLOAT_EQ(bar.trail().x, 20.0f);  // stops exactly at the value

  // A second drop within the hold keeps the ghost at the higher place and holds again.
  StatBar two;
  two.set_value(100.0);
  two.step(0.1);
  two.set_value(80.0);
  two.step(0.5);
  two.set_value(60.0);
  // 1.1 s have passed since the first drop but only 0.6 s since the second. A hold counted from
  // the first drop would have ended by now, so a ghost still at 100 shows that the second drop
  // restarted it.
  two.step(0.6);
  EXPECT_FLOAT_EQ(two.trail().x, 100.0f);
  two.step(0.2);
  two.step(0.01);
  EXPECT_LT(two.trail().x, 100.0f);
}

TEST(StatBar, ValuesAreClampedAndRepeatsCostNothing) {
  StatBar bar;
  bar.set_value(150.0);
  EXPECT_DOUBLE_EQ(bar.value(), 100.0);
  bar.set_value(-5.0);
  EXPECT_DOUBLE_EQ(bar.value(), 0.0);
  bar.set_value(40.0);
  for (int i = 0; i < 300; ++i) bar.step(0.02);  // the ghost of the drop to 0 settles
  // The baseline is taken after 6 s of steps, once the ghost has come to rest, so that its slide
  // can't add redraws to the comparison.
  const int drawn = bar.redraws();
  bar.set_value(40.0);
  // A difference of 1e-7 counts as no change, so rounding noise in a repeated value doesn't cause
  // a redraw.
  bar.set_value(40.0000001);
  bar.step(0.1);
  EXPECT_EQ(bar.redraws(), drawn);
}

TEST(StatBar, TextsTagsPercentAndLimits) {
  struct Case {
    double value, max;
    std::string text;
  };
  // The value rounds up and the maximum rounds down: 12.1 shows as 13, 99.9 as 99. Thousands are
  // grouped with dots.
  for (const Case& k : std::vector<Case>{{12.1, 100, "13 / 100"},
                                         {50, 99.9, "50 / 99"},
                                         {1234567, 2000000, "1.234.567 / 2.000.000"},
                                         {0, 0, "0 / 0"}}) {
    EXPECT_EQ(StatBar::value_text(k.value, k.max), k.text);
  }
  StatBar bar;
  bar.set_size({268.0f, 15.0f});
  bar.tag = "HP";
  bar.show_percent = true;
  // One of three gives a percentage with one decimal, 33.3%. The recorded order is value, tag,
  // percentage.
  bar.max_value = 3.0;
  bar.set_value(1.0);
  EXPECT_EQ(texts(recorded(bar)), (std::vector<std::string>{"1 / 3", "HP", "33.3%"}));
  bar.show_value = false;
  EXPECT_TRUE(texts(recorded(bar)).empty());  // neither tag nor percentage without the value

  StatBar empty;
  empty.set_size({100.0f, 10.0f});
  // A maximum of zero must not lead to a division by zero: the bar then counts as empty and draws
  // neither fill nor ghost, while its text still appears.
  empty.max_value = 0.0;
  const auto c = recorded(empty);
  EXPECT_EQ(count(c, ui::CommandKind::POLYGON), 1);  // the frame only
  EXPECT_EQ(texts(c), std::vector<std::string>{"0 / 0"});
}

TEST(StatBar, SlantHidesTinyFillsAndTicksDivide) {
  StatBar bar;
  bar.set_size({104.0f, 16.0f});  // inner width 100
  bar.slant = 8.0f;
  bar.show_value = false;
  // At a maximum of 100 and an inner width of 100, a value of 8.5 is a fill 8.5 px wide, just the
  // slant plus 0.5, and is left out. At 8.6 the fill is wide enough to be drawn.
  bar.set_value(8.5);
  EXPECT_EQ(count(recorded(bar), ui::CommandKind::COLORED_POLYGON), 0);
  bar.set_value(8.6);
  EXPECT_EQ(count(recorded(bar), ui::CommandKind::COLORED_POLYGON), 1);
  // Ticks are the number of parts, not of lines: 10 parts need 9 dividers, and 0 or 1 part needs
  // none.
  for (const auto& [ticks, lines] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {10, 9}}) {
    bar.ticks = ticks;
    int vertical = 0;
    const ui::Canvas c = recorded(bar);
    for (const auto& cmd : c.commands()) {
      // Comparing the two x values picks out the dividers among the other lines. They stay upright
      // although the bar still has its slant of 8.
      vertical += cmd.kind == ui::CommandKind::LINE && cmd.points[0].x == cmd.points[1].x;
    }
    EXPECT_EQ(vertical, lines) << ticks;
  }
  // The ghost stands where the value was before a drop.
  StatBar ghost;
  ghost.set_size({104.0f, 16.0f});
  ghost.show_value = false;
  ghost.set_value(100.0);
  ghost.step(0.1);
  ghost.set_value(50.0);
  // No step follows the drop, so the ghost is still held at 100. Its right edge is the 2 px inset
  // plus the full inner width of 100, whereas the value itself would end at 52.
  EXPECT_FLOAT_EQ(polygon_right(recorded(ghost), ui::rgb(0xffdba8, 0.8f)), 102.0f);
}

// --- Skill button -------------------------------------------------------------------------------

TEST(SkillButton, SecondsRoundUpToTenthsAndCountdownTexts) {
  struct Case {
    double set, stored;
    std::string text;
  };
  // Waits are stored rounded up to a tenth, and the text is chosen from the stored number: tenths
  // below 3 s, whole seconds rounded up from there. So 2.95 becomes 3.0 and reads "3", 2.89 reads
  // "2.9" and 11.3 reads "12".
  for (const Case& k : std::vector<Case>{
           {2.95, 3.0, "3"}, {2.89, 2.9, "2.9"}, {0.01, 0.1, "0.1"}, {11.3, 11.3, "12"}}) {
    SkillButton b;
    b.set_seconds(k.set);
    EXPECT_DOUBLE_EQ(b.seconds(), k.stored) << k.set;
    EXPECT_EQ(SkillButton::countdown_text(b.seconds()), k.text) << k.set;
  }
  SkillButton b;
  b.set_seconds(2.95);
  const int drawn = b.redraws();
  b.set_seconds(2.91);  // rounds to the stored 3.0
  EXPECT_EQ(b.redraws(), drawn);
}

TEST(SkillButton, OnlyAWaitOfASecondOrMoreFlashesOnceAtItsEnd) {
  SceneTree tree;
  // The buttons sit in a tree because the flash eases back through `tree.step`.
  auto& short_wait = tree.root().make_child<SkillButton>();
  short_wait.set_seconds(0.9);
  short_wait.set_seconds(0.0);
  EXPECT_EQ(short_wait.flashes(), 0);

  auto& b = tree.root().make_child<SkillButton>();
  b.set_seconds(1.0);
  // The wait passes through 0.4 on its way down and still flashes at zero. What counts is how long
  // it was at its start, not the last value before the end.
  b.set_seconds(0.4);
  b.set_seconds(0.0);
  EXPECT_EQ(b.flashes(), 1);
  EXPECT_GT(b.self_modulate().r, 1.5f);
  // A repeated zero is not a new end of a wait, so the flash count stays at 1.
  b.set_seconds(0.0);
  EXPECT_EQ(b.flashes(), 1);
  // Thirty frames of 1/60 s make 0.5 s, more than the easing needs.
  for (int i = 0; i < 30; ++i) tree.step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(b.self_modulate().r, 1.0f);  // eased back within 0.35 s
}

TEST(SkillButton, ClockRulesAndWhatALockHides) {
  // The first argument is the remaining fraction and the second the locking level. The fraction
  // must exceed 0.02, and a level above zero hides the clock whatever the fraction.
  EXPECT_FALSE(SkillButton::shows_clock(0.02, 0));
  EXPECT_TRUE(SkillButton::shows_clock(0.021, 0));
  EXPECT_FALSE(SkillButton::shows_clock(0.5, 4));
  EXPECT_FLOAT_EQ(SkillButton::clock_hand(0.0), SkillButton::TOP);
  // With a quarter left the hand stands a quarter turn before the top. The ready arc ends at the
  // same place, since top plus 1.5 pi and top minus 0.5 pi differ by one full turn. The two must
  // keep agreeing, or a gap or an overlap shows between them.
  EXPECT_FLOAT_EQ(SkillButton::clock_hand(0.25), SkillButton::TOP - 3.14159265f / 2.0f);
  const auto [from, to] = SkillButton::ready_arc(0.25);
  EXPECT_FLOAT_EQ(from, SkillButton::TOP);
  EXPECT_NEAR(to - from, 1.5f * 3.14159265f, 1e-5f);  // three quarters elapsed

  SkillButton b;
  b.action = "skill";
  b.set_cooldown(1.5);
  EXPECT_DOUBLE_EQ(b.cooldown(), 1.0);
  b.set_seconds(2.0);
  // The lock hides the countdown without clearing it. Once the level is back at 0 the stored 2.0 s
  // shows again, with no new call to `set_seconds`.
  b.set_locked_level(3);
  const auto locked = recorded(b);
  EXPECT_EQ(texts(locked), std::vector<std::string>{"Nv. 3"});  // no countdown under the lock
  b.set_locked_level(0);
  const auto cooling = recorded(b);
  EXPECT_EQ(texts(cooling), std::vector<std::string>{"2.0"});
  // Unlocking also brings back the clock, whose arcs make this count higher than the locked one.
  EXPECT_GT(count(cooling, ui::CommandKind::ARC), count(locked, ui::CommandKind::ARC));
}

TEST(SkillButton, UltimateCaptionPotionCountAndKeyHint) {
  // A static call, so it acts on state shared beyond this test. It comes before the drawing so
  // that art left from elsewhere can't change what is recorded.
  UI::forget_art();
  SkillButton ult;
  ult.action = "ultimate";
  ult.caption = "40%";
  ult.key_hint = "5";
  ult.set_diameter(62.0f);
  EXPECT_EQ(texts(recorded(ult)), (std::vector<std::string>{"40%", "5"}));
  ult.set_seconds(5.0);
  // Both strings read "5": the first is the countdown that took the caption's place, the second
  // the key hint.
  EXPECT_EQ(texts(recorded(ult)), (std::vector<std::string>{"5", "5"}));  // caption hidden

  SkillButton potion;
  potion.action = "potion_hp";
  // Zero is a real count and is drawn, so an empty stock stays visible. A negative count means
  // that there is none to show.
  potion.set_count(0);
  EXPECT_EQ(texts(recorded(potion)), std::vector<std::string>{"x0"});
  potion.set_count(-1);
  EXPECT_TRUE(texts(recorded(potion)).empty());
  // With its key hint the count starts right of the hint's letters, not over them.
  potion.key_hint = "Q";
  potion.set_diameter(60.0f);
  potion.set_count(5);
  const ui::Canvas drawn = recorded(potion);
  // Both start at -1, so a text that was never drawn fails the checks below instead of passing by
  // chance.
  float hint_right = -1.0f, count_left = -1.0f;
  for (const auto& cmd : drawn.commands()) {
    if (cmd.kind != ui::CommandKind::TEXT) continue;
    if (cmd.text == "Q")
      hint_right = cmd.rect.center().x + cmd.font->measure("Q", cmd.font_size) * 0.5f;
    if (cmd.text == "x5") count_left = cmd.rect.position.x;
  }
  ASSERT_GT(hint_right, 0.0f);
  // The hint is centred in its rectangle, so its right edge is the centre plus half the measured
  // width, while the count is taken from its rectangle's left edge. More than 2 px must remain
  // between them.
  EXPECT_GT(count_left, hint_right + 2.0f);
  EXPECT_EQ(SkillButton::icon_name("kaelen", "attack"), "icon_attack");  // no hero art ships
  EXPECT_EQ(SkillButton::icon_name("", "bolt"), "icon_bolt");
}

TEST(SkillButton, SecondaryFingersPressOnTheirOwnAndLiftActivates) {
  SceneTree tree;
  auto& gui = tree.root().make_child<ui::Gui>();
  (void)gui;
  auto& b = tree.root().make_child<SkillButton>();
  int pressed = 0, downs = 0, ups = 0;
  b.pressed.connect([&] { ++pressed; });
  b.button_down.connect([&] { ++downs; });
  b.button_up.connect([&] { ++ups; });
  auto down = touch(1, {10, 10}, true);
  // A press by a finger other than the first is marked handled and held by the button itself. The
  // lift is then matched to that finger and not to a position, which is why (900, 900) still gives
  // one activation.
  b.deliver_input(down);
  EXPECT_TRUE(down.handled);
  EXPECT_TRUE(b.held_by_finger());
  auto lift = touch(1, {900, 900}, false);  // lifted far away: still activates
  b.deliver_input(lift);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(ups, 1);
  auto first = touch(0, {10, 10}, true);  // the first finger is the mouse's
  b.deliver_input(first);
  EXPECT_FALSE(first.handled);
  // A disabled button leaves the event unhandled and emits nothing, so the count of presses down
  // stays at 1.
  b.set_disabled(true);
  auto ignored = touch(2, {10, 10}, true);
  b.deliver_input(ignored);
  EXPECT_FALSE(ignored.handled);
  EXPECT_EQ(downs, 1);
}

// --- Action fan and gauges ----------------------------------------------------------------------

TEST(SkillFan, TheTenSlotsAndTheirBounds) {
  struct Want {
    std::string action;
    glm::vec2 top_left;
    float diameter;
  };
  // Offsets are negative, so the origin lies to the right of and below the fan. The five 56 px
  // buttons are 64 px apart, leaving 8 px between them, and the ultimate shares their centre line:
  // -81 + 31 = -78 + 28 = -50.
  const std::vector<Want> want = {{"attack", {-144, -148}, 116}, {"ultimate", {-220, -81}, 62},
                                  {"bolt", {-284, -78}, 56},     {"whirl", {-348, -78}, 56},
                                  {"skill", {-412, -78}, 56},    {"mine", {-476, -78}, 56},
                                  {"fly", {-540, -78}, 56},      {"mount", {-239, -217}, 54},
                                  {"dash", {-163, -227}, 54},    {"jump", {-87, -233}, 54}};
  const auto slots = SkillFan::layout();
  // A fatal check, because the loop indexes `slots` by the length of `want` and would read past
  // the end of a shorter list.
  ASSERT_EQ(slots.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(slots[i].action, want[i].action);
    EXPECT_EQ(slots[i].top_left(), want[i].top_left) << want[i].action;
    EXPECT_EQ(slots[i].diameter, want[i].diameter);
  }
  // The top edge comes from "jump" and the left one from "fly". The row's rectangle spans "fly" to
  // "ultimate": -540 + 382 = -158, which is -220 + 62. It takes its height from the ultimate and
  // leaves out the attack button.
  EXPECT_EQ(SkillFan::top(), -233.0f);
  EXPECT_EQ(SkillFan::left(), -540.0f);
  EXPECT_EQ(SkillFan::row_rect(), ui::Rect2(-540.0f, -81.0f, 382.0f, 62.0f));
  EXPECT_EQ(SkillFan::look_of("jump")->key_hint, "Espacio");
  EXPECT_EQ(SkillFan::look_of("ultimate")->caption, "0%");
}

TEST(MobilityArcs, OpacityClearanceAndFills) {
  MobilityArcs arcs;
  EXPECT_FLOAT_EQ(arcs.flight_alpha(), 0.7f);
  arcs.set_flight(0.985);
  EXPECT_FLOAT_EQ(arcs.flight_alpha(), 1.0f);
  // A full charge alone would not tell which rule applies, so flying is switched on as well: in
  // flight the gauge is opaque even when full.
  arcs.set_flight(1.0);
  arcs.set_flying(true);
  EXPECT_FLOAT_EQ(arcs.flight_alpha(), 1.0f);
  EXPECT_NEAR(MobilityArcs::clearance(MobilityArcs::FLIGHT), 7.5f, 0.01f);
  EXPECT_NEAR(MobilityArcs::clearance(MobilityArcs::DASH), 4.57f, 0.01f);
  // A full arc has 30 steps. In proportion 0.02 would be 0.6 of a step, yet it gets 2, so the
  // smallest fills keep a drawable shape.
  EXPECT_EQ(MobilityArcs::steps_for(0.02), 2);
  EXPECT_EQ(MobilityArcs::steps_for(1.0), 30);
  // A fill of 0.01 or less draws the tracks alone.
  const auto vertices = [&] {
    // Only the first triangle batch is measured. This works because tracks and fills share it, so
    // a fill shows up as extra points there.
    ui::Canvas c = recorded(arcs);
    for (const auto& cmd : c.commands()) {
      if (cmd.kind == ui::CommandKind::TRIANGLES) return cmd.points.size();
    }
    return size_t(0);
  };
  // Both fills are brought down to the limit first, so that the points added afterwards can come
  // only from the dash.
  arcs.set_flight(0.01);
  arcs.set_dash(0.01);
  const size_t tracks = vertices();
  arcs.set_dash(0.02);
  EXPECT_EQ(vertices(), tracks + 2 * 2 * 3);  // two steps of six points
  const int drawn = arcs.redraws();
  arcs.set_dash(0.02);
  EXPECT_EQ(arcs.redraws(), drawn);
}

TEST(CombatArcs, CutsRatiosTextsAndGeometry) {
  EXPECT_EQ(CombatArcs::cuts(0.5).size(), 29u);
  // The value is inserted as a cut of its own unless the grid already has it, so a colour change
  // can fall exactly on it. On an even grid of 28 steps 0.3 lies between 8/28 = 0.286 and 9/28 =
  // 0.321 and becomes entry 9 of 30; 0.5 is 14/28 and adds nothing.
  const auto cut = CombatArcs::cuts(0.3);
  ASSERT_EQ(cut.size(), 30u);
  EXPECT_DOUBLE_EQ(cut[9], 0.3);
  EXPECT_LT(cut[8], 0.3);
  EXPECT_GT(cut[10], 0.3);
  // The arc is thin at its end, 5 px, and widest in the middle, 20 px.
  EXPECT_FLOAT_EQ(CombatArcs::thickness(0.0), 5.0f);
  EXPECT_FLOAT_EQ(CombatArcs::thickness(0.5), 20.0f);
  // Angles are in degrees around a centre at (0, 8), with y pointing down. This point fits radius
  // 236 at 138 degrees: 236 x cos 138 = -175.4 and 8 + 236 x sin 138 = 165.9.
  const glm::vec2 low = CombatArcs::at(CombatArcs::bottom(true));
  EXPECT_NEAR(low.x, -175.4f, 0.05f);
  EXPECT_NEAR(low.y, 165.9f, 0.05f);
  const glm::vec2 gem = CombatArcs::at(180.0f, 251.0f);
  EXPECT_NEAR(gem.x, -251.0f, 1e-3f);
  EXPECT_NEAR(gem.y, 8.0f, 1e-3f);

  // Percentages round to the nearest whole number, so "100%" can appear slightly before the gauge
  // is full. Amounts are cut instead, 12.9 to 12, unlike the stat bar's text, which rounds up.
  EXPECT_EQ(CombatArcs::percent_text(0.994), "99%");
  EXPECT_EQ(CombatArcs::percent_text(0.996), "100%");
  EXPECT_EQ(CombatArcs::amount_text({12.9, 100.0}), "12 / 100");
  CombatArcs arcs;
  EXPECT_FALSE(arcs.is_visible());
  // A maximum of 0 is raised to 1, which keeps the ratio defined. Ratios are limited to 0..1, but
  // the texts keep the numbers as given, hence "150 / 1" beside "100%" and "-5 / 10" beside "0%".
  arcs.set_values(150.0, 0.0, -5.0, 10.0);
  EXPECT_DOUBLE_EQ(arcs.health().y, 1.0);
  EXPECT_DOUBLE_EQ(CombatArcs::ratio_of(arcs.health()), 1.0);
  EXPECT_DOUBLE_EQ(CombatArcs::ratio_of(arcs.chi()), 0.0);
  const auto t = texts(recorded(arcs));
  EXPECT_EQ(t, (std::vector<std::string>{"HP", "150 / 1", "100%", "Chi", "-5 / 10", "0%"}));
  const int drawn = arcs.redraws();
  arcs.set_values(150.0, 0.0, -5.0, 10.0);
  EXPECT_EQ(arcs.redraws(), drawn);
}

TEST(WingCrest, FeathersFadeToTheirTipsInsideTheBounds) {
  const auto f = WingCrest::feather(-1.0f, 0);
  EXPECT_EQ(f[2], WingCrest::CENTER + glm::vec2(-86.0f, -18.0f));
  const ui::Rect2 box = WingCrest::bounds();
  for (float side : {-1.0f, 1.0f}) {
    for (int k = 0; k < 3; ++k) {
      for (glm::vec2 p : WingCrest::feather(side, k)) {
        // The box is grown by half a pixel so that rounding at a point on its very edge doesn't
        // fail the check.
        EXPECT_TRUE(box.grown(0.5f).has_point(p)) << side << " " << k;
      }
    }
  }
}

// --- Quick and auto buttons ---------------------------------------------------------------------

TEST(QuickButtons, FallbackIconBadgeAndAutoSpin) {
  UI::forget_art();
  QuickButton q("gear");
  // An id and the name of its art can differ, so the art must be looked up through `art_of`.
  EXPECT_EQ(QuickButton::art_of("events"), "menu/bell");
  q.set_badge(0);
  EXPECT_TRUE(texts(recorded(q)).empty());
  // The badge shows the full number, with no cap at 99.
  q.set_badge(125);
  EXPECT_EQ(texts(recorded(q)), std::vector<std::string>{"125"});
  // Without their art every button of the HUD draws an icon over its disc and ring; an id
  // without one draws the disc and ring alone.
  QuickButton bare("sin_icono");
  // An id without an icon gives the number of commands for disc and ring, and any icon must add to
  // it.
  const size_t plain = recorded(bare).commands().size();
  for (const char* id : {"plus", "gift", "mail", "gear", "missions", "events", "clan", "camera",
                         "chat", "chat_clan", "settings"}) {
    QuickButton b(id);
    EXPECT_GT(recorded(b).commands().size(), plain) << id;
  }

  SceneTree tree;
  auto& a = tree.root().make_child<AutoButton>("gather");
  EXPECT_EQ(texts(recorded(a)), std::vector<std::string>{"AUTO"});
  // Setting the state without a signal doesn't start the turning. `refresh` has to follow each
  // such change, both to start and to stop.
  a.set_pressed_no_signal(true);
  tree.step(0.1);
  EXPECT_DOUBLE_EQ(a.spin(), 0.0);  // turns only after refresh
  a.refresh();
  tree.step(0.1);
  // The speed is 1.1 turns per second, so 0.1 s gives about 0.691 radians.
  EXPECT_NEAR(a.spin(), 0.1 * 2.0 * 3.14159265 * 1.1, 1e-6);
  a.set_pressed_no_signal(false);
  a.refresh();
  // Stopping keeps the angle where it was instead of jumping back to zero.
  const double stopped = a.spin();
  tree.step(0.1);
  EXPECT_DOUBLE_EQ(a.spin(), stopped);
}

// --- Touch stick --------------------------------------------------------------------------------

TEST(TouchStick, ResponseCurveDeadZoneAndFullDeflection) {
  const glm::vec2 o{100.0f, 100.0f};
  EXPECT_EQ(TouchStick::direction(o, o + glm::vec2(8.0f, 0.0f)), glm::vec2(0.0f));
  EXPECT_NEAR(glm::length(TouchStick::direction(o, o + glm::vec2(8.96f, 0.0f))), 0.0f, 1e-5f);
  // The response is measured from the edge of the dead zone, so there is no jump there. With 8.96
  // giving 0 and 36.48 giving 0.5, a straight line reaches 1 at 64: (36.48 - 8.96) / (64 - 8.96) =
  // 0.5. Longer pulls keep their direction and a length of 1.
  EXPECT_NEAR(glm::length(TouchStick::direction(o, o + glm::vec2(0.0f, 36.48f))), 0.5f, 1e-5f);
  const glm::vec2 far = TouchStick::direction(o, o + glm::vec2(-300.0f, 0.0f));
  EXPECT_FLOAT_EQ(far.x, -1.0f);
  EXPECT_FLOAT_EQ(far.y, 0.0f);
}

TEST(TouchStick, OneFingerSteersUntilItLifts) {
  TouchStick stick(true);
  auto down = touch(0, {50, 50}, true);
  // The stick's origin is where the finger lands, so a press alone gives no movement. Unlike the
  // skill button, the stick takes finger 0 too.
  stick.deliver_input(down);
  EXPECT_TRUE(down.handled);
  EXPECT_TRUE(stick.active());
  EXPECT_EQ(stick.vector(), glm::vec2(0.0f));
  auto move = drag(0, {250, 50});
  // A pull of 200 px is past full deflection: the vector stops at 1 and the drawn thumb at RADIUS
  // from the origin.
  stick.deliver_input(move);
  EXPECT_FLOAT_EQ(stick.vector().x, 1.0f);
  EXPECT_EQ(stick.thumb(), glm::vec2(50.0f + TouchStick::RADIUS, 50.0f));
  auto second = touch(1, {10, 10}, true);
  stick.deliver_input(second);
  auto second_drag = drag(1, {10, 300});
  stick.deliver_input(second_drag);
  // The lift of a finger that doesn't steer must be ignored as well, or it would stop the player
  // while the first finger still holds.
  auto second_lift = touch(1, {10, 300}, false);
  stick.deliver_input(second_lift);
  EXPECT_FLOAT_EQ(stick.vector().x, 1.0f);  // the other finger changed nothing
  auto lift = touch(0, {250, 50}, false);
  stick.deliver_input(lift);
  EXPECT_EQ(stick.vector(), glm::vec2(0.0f));
  auto next = touch(1, {80, 90}, true);  // the next finger down takes over
  stick.deliver_input(next);
  EXPECT_EQ(stick.origin(), glm::vec2(80.0f, 90.0f));
  auto next_drag = drag(1, {80, 190});
  stick.deliver_input(next_drag);
  // Disabling in the middle of a drag must clear the vector, since the steering finger has not
  // lifted and the old direction would otherwise persist.
  stick.set_enabled(false);
  EXPECT_EQ(stick.vector(), glm::vec2(0.0f));
  EXPECT_FALSE(stick.is_visible());

  // Built for a device without a touch screen, the stick leaves touches unhandled and ignores the
  // mouse, so it doesn't block what lies beneath it.
  TouchStick desk(false);
  auto click = touch(0, {50, 50}, true);
  desk.deliver_input(click);
  EXPECT_FALSE(click.handled);
  EXPECT_EQ(desk.mouse_filter(), ui::MouseFilter::IGNORE);
}

// --- Player panel -------------------------------------------------------------------------------

TEST(PlayerPanel, PostureChipStateChipsAndRedraws) {
  PlayerPanel panel;
  EXPECT_EQ(panel.mode_chip().text(), "Pacifista");
  // A fatal check, because the next line reads the first chip.
  ASSERT_EQ(panel.chips().size(), 1u);
  EXPECT_EQ(panel.chips()[0].kind, "safe");
  panel.set_data("Mei", 9, 1234567, 1);
  EXPECT_EQ(panel.mode_chip().text(), "Disputa");
  EXPECT_EQ(PlayerPanel::mode_tone(1), ui::lightened(UI::JADE, 0.25f));
  EXPECT_EQ(PlayerPanel::mode_tone(2), ui::lightened(UI::VERMILION, 0.35f));
  const int drawn = panel.redraws();
  panel.set_data("Mei", 9, 1234567, 1);
  EXPECT_EQ(panel.redraws(), drawn);
  panel.set_data("Meiko", 9, 1234567, 1);  // the name is never drawn, yet counts
  EXPECT_EQ(panel.redraws(), drawn + 1);

  panel.set_states(true, true);
  std::vector<float> xs;
  for (const auto& chip : panel.chips()) xs.push_back(chip.centre.x);
  // Chips are spaced 29 px apart from x = 11. They are packed from the left, so when only the
  // flying chip remains it moves to the first place instead of leaving gaps.
  EXPECT_EQ(xs, (std::vector<float>{11.0f, 40.0f, 69.0f}));
  panel.set_data("Meiko", 9, 1234567, 0);
  panel.set_states(false, true);
  ASSERT_EQ(panel.chips().size(), 1u);
  EXPECT_EQ(panel.chips()[0].kind, "flying");
  EXPECT_EQ(panel.chips()[0].centre, glm::vec2(11.0f, 11.0f));

  const auto t = texts(recorded(panel));
  EXPECT_NE(std::find(t.begin(), t.end(), "1.234.567"), t.end());
  EXPECT_NE(std::find(t.begin(), t.end(), "NV. 9"), t.end());
  EXPECT_EQ(panel.dock, nullptr);  // no dock without a touch screen
  PlayerPanel touch_panel(true);
  // Fatal, because the dock is dereferenced right after.
  ASSERT_NE(touch_panel.dock, nullptr);
  EXPECT_EQ(touch_panel.dock->child_count(), 3u);
}

TEST(PartyFrame, EmblemFallbacksNameLineAndTones) {
  UI::forget_art();
  EXPECT_EQ(PartyFrame::class_tone("nadie"), UI::MUTED);
  EXPECT_EQ(PartyFrame::name_line("Ana", 12), "Ana [NV. 12]");
  // A level of 0 leaves the bracket out, so no "NV. 0" appears.
  EXPECT_EQ(PartyFrame::name_line("Ana", 0), "Ana");
  // Each limit belongs to the lower tone: exactly 0.5 is no longer jade, and exactly 0.25 is
  // already vermilion.
  EXPECT_EQ(PartyFrame::health_tone(0.5), ui::rgb(0xe0a93b));
  EXPECT_EQ(PartyFrame::health_tone(0.25), UI::VERMILION);
  EXPECT_EQ(PartyFrame::health_tone(0.51), UI::JADE);
  // `emblem` is a static function that draws into a given canvas, so the canvas is set up here
  // instead of through `recorded`.
  ui::Canvas c;
  c.set_recording(true);
  PartyFrame::emblem(c, {0, 0}, 34.0f, "", false);
  ASSERT_GE(c.commands().size(), 3u);
  EXPECT_EQ(c.commands()[0].color, ui::darkened(UI::MUTED, 0.35f));  // the muted badge
  EXPECT_EQ(c.commands()[1].kind, ui::CommandKind::CIRCLE);          // the plain dot
}

// --- Plate text and layout plans ----------------------------------------------------------------

TEST(PlateText, LinesWithAndWithoutClanTitleAndServer) {
  // The server is not part of this line, and an empty clan or title takes its bullet or brackets
  // with it.
  EXPECT_EQ(PlateText::plate_line("[ES] Zerav", "Ana", "", ""), "Ana");
  EXPECT_EQ(PlateText::plate_line("x", "Ana", "Loto", "Campeona"), "Loto • Ana [Campeona]");
  EXPECT_EQ(PlateText::name_line("[ES] ", "Ana"), "Ana");
  EXPECT_EQ(PlateText::name_line("", "Ana"), "Ana");
  EXPECT_EQ(PlateText::name_line("Local", "Ana"), "Local • Ana");
  // The server's name is what follows the first bracketed prefix, up to a further closing bracket:
  // "[ES] Zerav] 2" gives "Zerav". If nothing is left, as with "[ES] ", only the player's name
  // remains.
  EXPECT_EQ(PlateText::name_line("[ES] Zerav] 2", "Ana"), "Zerav • Ana");
}

TEST(HudLayout, ScaleFitRowsGridAndLeftColumn) {
  EXPECT_FLOAT_EQ(HudLayout::ui_factor(720.0f), 1.0f);
  EXPECT_FLOAT_EQ(HudLayout::ui_factor(612.0f), 1.0f);
  // The factor keeps the interface from shrinking below 0.85 of its size at a height of 720. 612 /
  // 720 is exactly 0.85 and needs no help; 540 / 720 = 0.75 needs 0.85 / 0.75 = 1.133, and 360
  // needs 0.85 / 0.5 = 1.7. A height of 0 gives 1 instead of a division by zero.
  EXPECT_NEAR(HudLayout::ui_factor(540.0f), 0.85f / 0.75f, 1e-5f);
  EXPECT_NEAR(HudLayout::ui_factor(360.0f), 1.7f, 1e-5f);
  EXPECT_FLOAT_EQ(HudLayout::ui_factor(0.0f), 1.0f);

  std::vector<float> wide, narrow, tops;
  for (const auto& item : BottomLayout::row(1240.0f)) {
    wide.push_back(item.rect.position.x);
    tops.push_back(item.rect.position.y);
  }
  // One pixel less than 1240 moves the whole row 170 px to the left, with the gaps between its
  // items unchanged.
  for (const auto& item : BottomLayout::row(1239.0f)) narrow.push_back(item.rect.position.x);
  EXPECT_EQ(wide, (std::vector<float>{330, 400, 470, 528, 586, 644}));
  EXPECT_EQ(tops, (std::vector<float>{-80, -80, -74, -74, -74, -74}));
  EXPECT_EQ(narrow, (std::vector<float>{160, 230, 300, 358, 416, 474}));
  EXPECT_EQ(BottomLayout::column()[2].second, glm::vec2(14.0f, -130.0f));

  // The slots fill rows of four from right to left, 56 px apart. Slot 6 is the third of the second
  // row: -242 - 2 x 56 = -354 and 14 + 56 = 70.
  const auto slots = CornerLayout::ring_slots(8);
  EXPECT_EQ(slots[0], glm::vec2(-242.0f, 14.0f));
  EXPECT_EQ(slots[6], glm::vec2(-354.0f, 70.0f));
  EXPECT_EQ(slots[7], glm::vec2(-410.0f, 70.0f));

  const auto crowded = HudLayout::left_column(true, 720.0f, 200.0f, 150.0f);
  EXPECT_FLOAT_EQ(crowded.party_top, 252.0f);
  EXPECT_TRUE(crowded.crowded);
  const auto roomy = HudLayout::left_column(true, 1080.0f, 100.0f, 150.0f);
  EXPECT_FALSE(roomy.crowded);
  EXPECT_FALSE(roomy.squeezed);
  // The same sizes as in the crowded case, so only the first argument makes the difference.
  EXPECT_FALSE(HudLayout::left_column(false, 720.0f, 200.0f, 150.0f).crowded);
}

// --- Death panel --------------------------------------------------------------------------------

TEST(DeathPanel, FadesInCountsDownAndOffersTheWaysBackAfterAMoment) {
  SceneTree tree;
  auto& panel = tree.root().make_child<DeathPanel>();
  std::vector<std::string> chosen;
  panel.chosen.connect([&](const std::string& k) { chosen.push_back(k); });
  EXPECT_FALSE(panel.is_visible());
  panel.update(true, 30.0, "Refugio de Paz");
  EXPECT_TRUE(panel.is_visible());
  EXPECT_TRUE(panel.is_down());
  EXPECT_FLOAT_EQ(panel.modulate().a, 0.0f);
  EXPECT_TRUE(panel.city().disabled());
  EXPECT_TRUE(panel.here().disabled());
  EXPECT_EQ(panel.line(), "Volvés solo a Refugio de Paz en 30 s");
  EXPECT_EQ(panel.here().text(), "Resucitar acá  ·  50 de oro");
  // Forty frames are about 0.67 s, enough for the whole fade.
  for (int i = 0; i < 40; ++i) tree.step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(panel.modulate().a, 1.0f);
  // The buttons wait for 1.5 s to pass on the countdown given to `update`, not on the tree's
  // clock, which has run only 0.67 s. At 28.6 just 1.4 s are gone; at 28.5 the limit is reached
  // and both open.
  panel.update(true, 28.6, "Refugio de Paz");
  EXPECT_TRUE(panel.city().disabled());
  panel.update(true, 28.5, "Refugio de Paz");
  EXPECT_FALSE(panel.city().disabled());
  EXPECT_FALSE(panel.here().disabled());
  // Seconds round up, so the line reads 0 only when the wait is really over.
  EXPECT_EQ(DeathPanel::line_text("X", 0.2), "Volvés solo a X en 1 s");
  EXPECT_EQ(DeathPanel::line_text("X", 0.0), "Volvés solo a X en 0 s");
  // A choice is only reported through the signal. The panel doesn't hide itself; that takes an
  // `update` with false.
  panel.city().pressed.emit();
  EXPECT_EQ(chosen, std::vector<std::string>{"city"});
  EXPECT_TRUE(panel.is_visible());  // until the next row says otherwise
  panel.update(false, 0.0, "");
  EXPECT_FALSE(panel.is_visible());
  panel.update(true, 30.0, "Refugio del Loto");
  EXPECT_FLOAT_EQ(panel.modulate().a, 0.0f);  // fades in again from nothing
}

}  // namespace
