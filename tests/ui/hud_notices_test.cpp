// The HUD's notices and goals: the alert banner's grow, hold and fade, the notice and gain feeds'
// stacking, expiry and lines, the zone banner's line and compass, the boss timer's lines and
// clocks, the corner frame's squares, the tracker's rows, presses and heights, the quest line's
// title, and the NPC dialogue's texts, missing rows, services and signals.
#include "engine/core/random.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/canvas.hpp"
#include "shared/missions.hpp"
#include "shared/progression.hpp"
#include "shared/quest_db.hpp"
#include "shared/skill_db.hpp"
#include "ui/alert_banner.hpp"
#include "ui/banner.hpp"
#include "ui/boss_timer.hpp"
#include "ui/corner_frame.hpp"
#include "ui/dialog_box.hpp"
#include "ui/gain_feed.hpp"
#include "ui/notice_feed.hpp"
#include "ui/quest_line.hpp"
#include "ui/tracker.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Draws the control once, by hand, into a recording canvas, so a test can read the draw commands
// without a window. It also works on a control outside any tree, and the alert test uses it on a
// banner that has already hidden. A recording therefore shows what would be drawn, not that the
// control is visible.
ui::Canvas recorded(ui::Control& c) {
  ui::Canvas canvas;
  canvas.set_recording(true);
  c.draw_into(canvas);
  return canvas;
}

// Keeps the order in which the texts were drawn and skips the other commands. The tracker test
// depends on that order when it reads the text at index 1.
std::vector<std::string> texts(const ui::Canvas& c) {
  std::vector<std::string> out;
  for (const auto& cmd : c.commands()) {
    if (cmd.kind == ui::CommandKind::TEXT) out.push_back(cmd.text);
  }
  return out;
}

// Returns the first command whose text matches exactly, or null, so callers assert on it before
// reading through it. The pointer leads into the recording's own command list, so the canvas must
// stay in a named local for as long as the pointer is used.
const ui::DrawCommand* text_command(const ui::Canvas& c, const std::string& text) {
  for (const auto& cmd : c.commands()) {
    if (cmd.kind == ui::CommandKind::TEXT && cmd.text == text) return &cmd;
  }
  return nullptr;
}

// Advances in ticks of 0.01 s rather than one long step, so fades and expiries run over many
// frames. The 1e-9 slack keeps rounding in the running sum from adding a tick: 0.2 s gives 20
// ticks, not 21. A length that is not a multiple of 0.01 rounds up, and zero gives no tick.
void step(SceneTree& tree, double seconds) {
  for (double t = 0.0; t < seconds - 1e-9; t += 0.01) tree.step(0.01);
}

// --- Alert banner -------------------------------------------------------------------------------

TEST(AlertBanner, GrowsHoldsFadesAndANewAlertStartsAgain) {
  SceneTree tree;
  auto& banner = tree.root().make_child<AlertBanner>();
  EXPECT_FALSE(banner.is_visible());
  banner.show_alert("¡Lobo se enoja!");
  EXPECT_TRUE(banner.is_visible());
  // No tick has run yet, so the banner counts as visible while still fully transparent and
  // slightly shrunk.
  EXPECT_FLOAT_EQ(banner.modulate().a, 0.0f);
  EXPECT_FLOAT_EQ(banner.scale().x, 0.96f);
  EXPECT_EQ(banner.pivot_offset(), AlertBanner::SIZE * 0.5f) << "grows about its centre";
  EXPECT_EQ(banner.tone(), UI::VERMILION);
  step(tree, 0.2);
  EXPECT_FLOAT_EQ(banner.modulate().a, 1.0f);
  EXPECT_FLOAT_EQ(banner.scale().x, 1.0f);
  step(tree, 2.5);  // 2.7 s in: still holding
  EXPECT_FLOAT_EQ(banner.modulate().a, 1.0f);
  // 2.9 s in. The alpha is only bounded on both sides, so the test does not depend on the exact
  // curve of the fade.
  step(tree, 0.2);  // fading
  EXPECT_GT(banner.modulate().a, 0.0f);
  EXPECT_LT(banner.modulate().a, 1.0f);
  // A new alert replaces it at once and lives its whole time from now.
  banner.show_alert("Jefe Mundial en 30 min", ui::rgb(0xff8a6a));
  EXPECT_EQ(banner.text(), "Jefe Mundial en 30 min");
  EXPECT_FLOAT_EQ(banner.modulate().a, 0.0f);
  // The first alert was already 2.9 s old when it was replaced. Had its clock carried on, the
  // banner would be gone long before this point, so still being visible shows that the time
  // restarted.
  step(tree, 2.9);
  EXPECT_TRUE(banner.is_visible());
  step(tree, 0.15);
  EXPECT_FALSE(banner.is_visible()) << "3.01 s after the call";

  // The banner is hidden by now but still holds its last alert, which is what gets drawn here.
  const auto c = recorded(banner);
  EXPECT_EQ(texts(c), std::vector<std::string>{"Jefe Mundial en 30 min"});
  const auto* line = text_command(c, "Jefe Mundial en 30 min");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->color, UI::BONE);
  EXPECT_FLOAT_EQ(line->font_size, 21.0f);
}

// --- Feeds --------------------------------------------------------------------------------------

TEST(NoticeFeed, StacksThreeDropsTheOldestAndExpiresIdle) {
  SceneTree tree;
  auto& feed = tree.root().make_child<NoticeFeed>();
  // The push rule can be tested without a feed: it takes the current rows and returns a new list,
  // so both can be compared afterwards.
  const FeedRows::Rows before = {{"a", UI::GOLD_LIGHT, 1.0}};
  const FeedRows::Rows after = NoticeFeed::rows_after_push(before, {"b", UI::JADE, 0.0});
  EXPECT_EQ(before.size(), 1u) << "the input list is left alone";
  EXPECT_EQ(after.size(), 2u);

  for (const char* t : {"Botín: uno", "Botín: dos", "Botín: tres"}) feed.push(t);
  // This second sets the first three rows apart in age from the fourth, which lets the test see
  // them expire separately further down.
  step(tree, 1.0);
  feed.push("Subiste al nivel 2");
  ASSERT_EQ(feed.count(), 3);
  tree.step(0.05);
  EXPECT_EQ(feed.rows().front().text, "Botín: dos") << "the oldest went at once";
  EXPECT_EQ(feed.rows().back().text, "Subiste al nivel 2");
  // The newest row sits at the bottom, the older ones a row each above it.
  const auto c = recorded(feed);
  const auto* newest = text_command(c, "Subiste al nivel 2");
  const auto* older = text_command(c, "Botín: tres");
  ASSERT_NE(newest, nullptr);
  ASSERT_NE(older, nullptr);
  EXPECT_NEAR(newest->rect.position.y - older->rect.position.y, NoticeFeed::ROW, 0.01);
  // The older rows are now 1.0 + 0.05 + 3.5 = 4.55 s old, past the 4.5 s life, while the last one
  // is only 3.55 s old and stays.
  step(tree, 3.5);  // the first three are 4.5 s old
  EXPECT_EQ(feed.count(), 1);
  step(tree, 1.0);
  EXPECT_EQ(feed.count(), 0);
  // A tick on a feed that is already empty must leave it empty.
  tree.step(0.1);
  EXPECT_EQ(feed.count(), 0);

  // Fade: in over the first 0.18 s (quartic), out over the last 0.25 s.
  EXPECT_FLOAT_EQ(FeedRows::opacity(0.0, 0.18, 4.5, 0.25), 0.0f);
  // Halfway through the fade-in, 0.09 / 0.18 = 0.5 is left to go, and 0.5 to the fourth power is
  // 0.0625, so the opacity is already 0.9375.
  EXPECT_FLOAT_EQ(FeedRows::opacity(0.09, 0.18, 4.5, 0.25), 1.0f - 0.0625f);
  EXPECT_FLOAT_EQ(FeedRows::opacity(2.0, 0.18, 4.5, 0.25), 1.0f);
  // At 4.375 s, 0.125 s of the 0.25 s fade-out remain, which gives one half.
  EXPECT_NEAR(FeedRows::opacity(4.375, 0.18, 4.5, 0.25), 0.5f, 1e-5);
}

TEST(GainFeed, LinesOrderGroupingAndTheLastFive) {
  EXPECT_EQ(GainFeed::thousands(0), "0");
  EXPECT_EQ(GainFeed::thousands(999), "999");
  EXPECT_EQ(GainFeed::thousands(1000), "1.000");
  EXPECT_EQ(GainFeed::thousands(100000), "100.000");
  EXPECT_EQ(GainFeed::thousands(1000000), "1.000.000");
  // The sign stays out of the grouping, so three digits after a minus do not gain a dot in front
  // of them.
  EXPECT_EQ(GainFeed::thousands(-1000), "-1.000");

  // One bundle covers the special cases: a currency with a zero amount, a currency key without a
  // display name, an item gained once and an item gained several times.
  const Dict bundle{
      {"xp", int64_t(12500)},
      {"currencies",
       Dict{{"gold", int64_t(40)}, {"crystals", int64_t(0)}, {"cosa_rara", int64_t(3)}}},
      {"items", Dict{{"potion_hp", int64_t(1)}, {"potion_chi_3", int64_t(3)}}}};
  const auto lines = GainFeed::lines_for(bundle);
  std::vector<std::string> shown;
  for (const auto& l : lines) shown.push_back(l.text);
  // Experience comes first, then currencies, then items. The zero crystals give no line, the
  // unknown currency shows its raw key, and a single item carries no count while three of them end
  // in x3.
  EXPECT_EQ(shown, (std::vector<std::string>{"+12.500 EXP", "+40 Oro", "+3 cosa_rara",
                                             "Obtuviste Poción de Vida Común",
                                             "Obtuviste Poción de Chi Superior x3"}));
  // The colour goes by the kind of gain: index 0 is experience, 1 a currency and 3 the first item.
  EXPECT_EQ(lines[0].colour, ui::rgb(0x9fd7ff));
  EXPECT_EQ(lines[1].colour, ui::rgb(0xf2cd6b));
  EXPECT_EQ(lines[3].colour, ui::rgb(0x8fe3b8));

  SceneTree tree;
  auto& feed = tree.root().make_child<GainFeed>();
  feed.push_gains(Dict{{"xp", int64_t(0)}, {"currencies", Dict{{"gold", int64_t(0)}}}});
  EXPECT_EQ(feed.count(), 0) << "nothing gained, nothing shown";
  Dict seven = bundle;
  // Replaces the whole currencies record, so the earlier gold, crystals and unknown key are gone.
  // The experience and the two items stay.
  seven.set("currencies", Dict{{"gold", int64_t(1)},
                               {"steel", int64_t(2)},
                               {"herbs", int64_t(3)},
                               {"stones", int64_t(4)}});
  feed.push_gains(seven);  // 1 + 4 + 2 lines
  ASSERT_EQ(feed.count(), 5);
  // Seven lines against room for five: the first two are dropped, so the list starts at the second
  // currency.
  EXPECT_EQ(feed.rows().front().text, "+2 Hierro Abisal") << "the experience and gold never show";
  step(tree, 3.05);
  EXPECT_EQ(feed.count(), 0);
}

// --- Zone banner, boss timer, corner frame ------------------------------------------------------

TEST(ZoneBanner, LineHeadingAndCompass) {
  EXPECT_EQ(ZoneBanner::line("Refugio de Paz", ""), "REFUGIO DE PAZ");
  EXPECT_EQ(ZoneBanner::line("Refugio de Paz", "Zerav Sur"), "REFUGIO DE PAZ  •  ZERAV SUR");

  ZoneBanner banner;
  EXPECT_FALSE(banner.is_visible());
  banner.set_zone("Refugio de Paz", UI::JADE);
  EXPECT_TRUE(banner.is_visible());
  // Headings wrap into one turn: 370 - 360 = 10.
  banner.set_heading(370.0);
  EXPECT_DOUBLE_EQ(banner.heading(), 10.0);
  // Taken after the accepted heading, so any later increase could only come from the two calls
  // that should change nothing.
  const int drawn = banner.redraws();
  banner.set_heading(10.5);
  EXPECT_DOUBLE_EQ(banner.heading(), 10.0);
  banner.set_channel("");
  EXPECT_EQ(banner.redraws(), drawn) << "a small turn and a repeated channel redraw nothing";
  banner.set_heading(1.0);
  banner.set_heading(358.0);
  EXPECT_DOUBLE_EQ(banner.heading(), 358.0) << "3 degrees the short way round";
  banner.set_zone("", UI::MUTED);
  EXPECT_FALSE(banner.is_visible());

  // The offset is the signed difference between bearing and heading over 100 degrees, times the
  // last argument: 90 / 100 * 206 = 185.4. A bearing of 270 counts as -90 and lands the same
  // distance to the left.
  EXPECT_FLOAT_EQ(ZoneBanner::compass_x(90.0f, 0.0f, 206.0f), 185.4f);
  EXPECT_FLOAT_EQ(ZoneBanner::compass_x(270.0f, 0.0f, 206.0f), -185.4f);
  // A bearing outside the span gives NaN instead of an offset. NaN is unequal even to itself, so
  // callers have to test for it with isnan.
  EXPECT_TRUE(std::isnan(ZoneBanner::compass_x(180.0f, 0.0f, 206.0f)));
  // The difference is taken across north: from 350 to 10 is 20 degrees to the right, not 340 to
  // the left.
  EXPECT_FLOAT_EQ(ZoneBanner::compass_x(10.0f, 350.0f, 100.0f), 20.0f);
  // The two widths sit on either side of the limit. With the 206 used above, E and O lie 185.4
  // from the centre. Half of 342.8 is 171.4 and leaves them 14 clear of the text; half of 343.2 is
  // 171.6, leaves 13.8, and both letters go.
  const auto letters = ZoneBanner::letters(0.0, 342.8f);
  ASSERT_EQ(letters.size(), 2u) << "N runs into the text, S is out of the span";
  EXPECT_EQ(letters[0].first, "E");
  EXPECT_EQ(letters[1].first, "O");
  EXPECT_TRUE(ZoneBanner::letters(0.0, 343.2f).empty());
}

TEST(BossTimer, LinesClocksFitAndRedraws) {
  EXPECT_EQ(BossTimer::clock(1800), "30:00");
  EXPECT_EQ(BossTimer::clock(59), "0:59");
  // The hour appears only from 3600 s on, and the minutes are then padded to two digits; below
  // that they are not, as in 0:59. Negative times read as zero.
  EXPECT_EQ(BossTimer::clock(3600), "1:00:00");
  EXPECT_EQ(BossTimer::clock(3661), "1:01:01");
  EXPECT_EQ(BossTimer::clock(-5), "0:00");

  // The arguments are the seconds to the world boss, the seconds to the field boss and the field
  // boss's id. The world boss is shown from 1800 s down, so 1801 with no field boss due leaves
  // nothing to show.
  EXPECT_TRUE(BossTimer::line(1801, 0, "").empty());
  // Both are due here, and the world boss wins although the field boss is nearer.
  const BossTimer::Line world = BossTimer::line(1800, 90, "");
  EXPECT_EQ(world.clock, "30:00");
  EXPECT_EQ(world.tone, ui::rgb(0xff8a6a));
  EXPECT_EQ(world.tip, "Jefe Mundial");
  EXPECT_FALSE(world.text.empty());
  // An id that is not known falls back to the general name instead of leaving the text empty.
  const BossTimer::Line field = BossTimer::line(0, 125, "no_such_boss");
  EXPECT_EQ(field.text, "Jefe de campo") << "the very second of the world boss falls through";
  EXPECT_EQ(field.clock, "2:05");
  EXPECT_EQ(field.tone, UI::GOLD_LIGHT);
  EXPECT_EQ(field.tip, "Próximo jefe de campo");
  // An id alone shows nothing; a time above zero is needed.
  EXPECT_TRUE(BossTimer::line(0, 0, "x").empty());

  const auto& font = *UI::sans();
  EXPECT_EQ(BossTimer::fit(font, "Lobo", 200.0f), "Lobo");
  const std::string cut = BossTimer::fit(font, "Rey del Loto de Sangre del Inframundo", 90.0f);
  EXPECT_TRUE(cut.ends_with("…"));
  EXPECT_LE(font.measure(cut, BossTimer::FONT_SIZE), 90.0f);
  // The ellipsis takes several bytes in UTF-8, so its byte length is subtracted to reach the last
  // character kept before it.
  EXPECT_NE(cut[cut.size() - std::string("…").size() - 1], ' ') << "no space before the dots";

  BossTimer timer;
  EXPECT_EQ(timer.mouse_filter(), ui::MouseFilter::HOVER) << "its tip can show, clicks pass";
  timer.show_line(field);
  EXPECT_TRUE(timer.is_visible());
  EXPECT_EQ(timer.tooltip_text(), "Próximo jefe de campo");
  const int drawn = timer.redraws();
  // Showing an equal line again must not cost a redraw. An empty line is how the timer is hidden.
  timer.show_line(field);
  EXPECT_EQ(timer.redraws(), drawn);
  timer.show_line({});
  EXPECT_FALSE(timer.is_visible());

  // The squares are asked for at 40 but held to half the shorter side, 30 / 2 = 15, so opposite
  // corners never overlap. The order is top left, top right, bottom left, bottom right, and a
  // negative size runs back inward from its corner.
  const auto squares = CornerFrame::corner_rects({30.0f, 100.0f}, 40.0f);
  EXPECT_EQ(squares[0], ui::Rect2(0, 0, 15, 15));
  EXPECT_EQ(squares[1], ui::Rect2(30, 0, -15, 15));
  EXPECT_EQ(squares[2], ui::Rect2(0, 100, 15, -15));
  EXPECT_EQ(squares[3], ui::Rect2(30, 100, -15, -15));
}

// --- Tracker and quest line ---------------------------------------------------------------------

Dict daily_with(bool check_in, std::vector<std::string> ready, List claimed = {}) {
  // Every mission gets an entry at zero first, so a mission is ready only if it was asked for.
  Dict progress;
  for (const auto& m : Missions::MISSIONS) progress.set(m.id, int64_t(0));
  // Progress is set to the mission's own goal from the table, so the helper still holds if a goal
  // changes. An id that is not in the table is silently ignored, so a misspelt one shows up only
  // as a missing ready row.
  for (const auto& id : ready) {
    for (const auto& m : Missions::MISSIONS) {
      if (m.id == id) progress.set(m.id, m.goal);
    }
  }
  // The check-in counts as taken when its day equals the record's day; an empty check-in day
  // leaves it open.
  return Dict{{"day", "2027-01-01"},
              {"progress", progress},
              {"claimed", claimed},
              {"checkin_day", check_in ? "" : "2027-01-01"}};
}

TEST(Tracker, RowsClaimableFirstPressesAndHeights) {
  struct Case {
    const char* what;
    Dict daily;
    std::vector<std::string> titles;
    std::string opens;
  };
  // At most three rows show. An open check-in takes the first, and ready missions follow in table
  // order, whatever order they are listed in here. A ready mission makes the press open the
  // missions screen even while the check-in is open; the events screen needs the check-in to be
  // the only thing to collect.
  const Case cases[] = {
      {"check-in and four ready: the check-in and the first two ready in table order",
       daily_with(true, {"golem", "forge", "miner", "wolves"}),
       {"Premio por ingreso", "Cazar lobos espirituales", "Derrotar un Guardián de cristal"},
       "missions"},
      {"check-in alone open: the events screen",
       daily_with(true, {}),
       {"Premio por ingreso", "Cazar lobos espirituales", "Derrotar un Guardián de cristal"},
       "events"},
      {"check-in taken, nothing ready: missions",
       daily_with(false, {}),
       {"Cazar lobos espirituales", "Derrotar un Guardián de cristal", "Extraer Cristal Zerav"},
       "missions"},
      {"a day never offers the check-in without a day",
       Dict{{"day", ""}, {"checkin_day", "x"}},
       {"Cazar lobos espirituales", "Derrotar un Guardián de cristal", "Extraer Cristal Zerav"},
       "missions"},
  };
  for (const Case& k : cases) {
    std::vector<std::string> titles;
    for (const auto& r : Tracker::rows(k.daily)) titles.push_back(r.title);
    EXPECT_EQ(titles, k.titles) << k.what;
    EXPECT_EQ(Tracker::target(k.daily), k.opens) << k.what;
  }
  // One ready mission moves ahead of those earlier in the table that are not ready. Its goal is 1,
  // so it reads 1 / 1 with a full ratio.
  const auto rows = Tracker::rows(daily_with(false, {"forge"}));
  EXPECT_TRUE(rows[0].ready);
  EXPECT_EQ(rows[0].detail, "1 / 1");
  EXPECT_DOUBLE_EQ(rows[0].ratio, 1.0);
  EXPECT_FALSE(rows[1].ready);

  // With every mission claimed and the check-in taken, a single closing row replaces the list. Its
  // ratio of -1 lies outside 0 to 1 and so cannot be mistaken for progress.
  List all;
  for (const auto& m : Missions::MISSIONS) all.push_back(Value(std::string(m.id)));
  const Dict done = daily_with(false, {}, all);
  const auto last = Tracker::rows(done);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].title, "Misiones del día completas");
  EXPECT_EQ(last[0].detail, "Volvé mañana");
  EXPECT_DOUBLE_EQ(last[0].ratio, -1.0);
  // The check-in and the forge mission make the 2. With nothing to collect the count is left out
  // instead of reading 0.
  EXPECT_EQ(Tracker::folded_text(daily_with(true, {"forge"})),
            "Crónica y misiones (J)   2 para cobrar");
  EXPECT_EQ(Tracker::folded_text(done), "Crónica y misiones (J)");

  SceneTree tree;
  auto& t = tree.root().make_child<Tracker>();
  EXPECT_FALSE(t.is_visible());
  t.set_daily(done);
  EXPECT_TRUE(t.is_visible());
  // The unfolded height is 26 + 22 per row + 6: one row gives 54, three give 98. Folded, it is 48
  // whatever the rows.
  EXPECT_FLOAT_EQ(t.size().y, 54.0f);
  t.set_daily(daily_with(false, {}));
  EXPECT_FLOAT_EQ(t.size().y, 98.0f);
  EXPECT_EQ(t.fold_button().text(), "−");
  t.fold_button().pressed.emit();
  EXPECT_TRUE(t.folded());
  EXPECT_FLOAT_EQ(t.size().y, 48.0f);
  EXPECT_EQ(t.fold_button().text(), "+");
  // Unfolded first, so that the 48 below can come only from the squeeze.
  t.set_folded(false);
  t.set_squeezed(true);
  EXPECT_FLOAT_EQ(t.size().y, 48.0f) << "squeezed looks folded";
  t.set_squeezed(false);
  // Crowding hides the tracker altogether, where squeezing only shrinks it. Lifting it brings the
  // tracker back without new data.
  t.set_crowded(true);
  EXPECT_FALSE(t.is_visible());
  t.set_crowded(false);
  EXPECT_TRUE(t.is_visible());

  // The chronicle's step is its first line; pressing elsewhere opens a screen.
  t.set_story(Dict{{"title", "1. La voz del Refugio"}, {"detail", "Hablá"}, {"locked", false}});
  // The story line adds a fourth row to the three missions: 26 + 88 + 6 = 120.
  EXPECT_FLOAT_EQ(t.size().y, 26.0f + 22.0f * 4.0f + 6.0f);
  EXPECT_EQ(texts(recorded(t))[1], "Misión: La voz del Refugio");
  std::vector<std::string> opened;
  int story = 0;
  t.open_pressed.connect([&](const std::string& s) { opened.push_back(s); });
  t.story_pressed.connect([&] { ++story; });
  // The record has the check-in taken and nothing ready, so the press resolves to the missions
  // screen. The story signal must stay silent, since it belongs to the story line alone.
  t.pressed.emit();
  EXPECT_EQ(opened, std::vector<std::string>{"missions"});
  EXPECT_EQ(story, 0);
}

TEST(QuestLine, TitleWithoutItsNumberAndTheLockedDetail) {
  EXPECT_EQ(QuestLine::title_of(Dict{{"title", "3. Nudos en los Meridianos"}}),
            "Misión: Nudos en los Meridianos");
  // Only a leading number is cut; a title without one is kept whole.
  EXPECT_EQ(QuestLine::title_of(Dict{{"title", "Crónica completa"}}), "Misión: Crónica completa");
  QuestLine q;
  EXPECT_FALSE(q.is_visible());
  // The line stands outside any tree here, so its size is set by hand before it is drawn.
  q.set_size(QuestLine::SIZE);
  q.set_story(Dict{{"title", "2. Centinelas"}, {"detail", "Falta: Nivel 5"}, {"locked", true}});
  EXPECT_TRUE(q.is_visible());
  const auto c = recorded(q);
  const auto* detail = text_command(c, "Falta: Nivel 5");
  ASSERT_NE(detail, nullptr);
  EXPECT_EQ(detail->color, ui::rgb(0xf0b0a0));
  // An empty record hides the line, which is how a finished or absent story is shown.
  q.set_story({});
  EXPECT_FALSE(q.is_visible());
}

// --- Dialogue -----------------------------------------------------------------------------------

// A story record at a quest step with a progress record.
Dict story_at(int64_t step, Dict progress = {}) {
  return Dict{{"quest", Dict{{"step", step}, {"count", int64_t(0)}}}, {"progress", progress}};
}

TEST(DialogBox, SpeechLineStoryTextLockedRowsAndServices) {
  SceneTree tree;
  auto& box = tree.root().make_child<DialogBox>();
  // A fixed value makes the choice among an NPC's speech lines repeatable, so the exact text can
  // be expected below.
  const std::array<double, 1> second = {0.75};
  box.set_random(std::make_unique<FixedRandom>(second));
  std::vector<std::string> shortcuts, bought;
  box.shortcut.connect([&](const std::string& a) { shortcuts.push_back(a); });
  box.buy_requested.connect(
      [&](const std::string& k, const std::string& i) { bought.push_back(k + ":" + i); });

  // Not the giver: a speech line (the seeded second), no rows, the service.
  box.open("drakkon", story_at(0), {});
  EXPECT_TRUE(box.is_visible());
  EXPECT_EQ(box.name_line(), "Drakkon · Forjador de Hierro Abisal");
  EXPECT_EQ(box.text(), "Traeme acero y cristal, y te devuelvo una leyenda.");
  EXPECT_TRUE(box.missing_rows().empty());
  ASSERT_EQ(box.buttons().size(), 1u);
  EXPECT_EQ(box.buttons()[0]->text(), "Abrir Fragua (C)");
  box.buttons()[0]->pressed.emit();
  EXPECT_EQ(shortcuts, std::vector<std::string>{"forge"});

  // The giver with nothing missing: the story, an empty line and the goal.
  box.open("shen_yun", story_at(0), {});
  EXPECT_EQ(box.text(),
            "Llegaste cuando el Refugio tiembla. Una grieta se abrió bajo el valle y el cristal "
            "late como un corazón herido.\n\nObjetivo: Hablá con el Maestro Shen Yun.");
  EXPECT_TRUE(box.buttons().empty());

  // The giver with two missing: the lock text, two rows with their shortcuts.
  const List missing = {Value(Dict{{"action", "hunt"}, {"text", "Nivel 5"}}),
                        Value(Dict{{"action", "meridian"}, {"text", "Meridiano 1"}})};
  box.open("vane", story_at(6), missing);
  EXPECT_EQ(box.text(),
            "La frontera te comería vivo. Volvé cuando seas más fuerte.\n\nCapítulo 2 "
            "bloqueado. Te falta:");
  EXPECT_EQ(box.missing_rows(),
            (std::vector<std::string>{"• Nivel 5 | Ir a cazar", "• Meridiano 1 | Ir con Lin Yue"}));
  // The two rows' shortcuts are not counted here: this list holds only the NPC's services.
  ASSERT_EQ(box.buttons().size(), 1u) << "the service stays offered";
  EXPECT_EQ(box.buttons()[0]->text(), "Tablero de Encargos");
  tree.step(0.01);  // rows replaced by the next opening go at the frame's end

  // After the last quest every NPC speaks a line.
  box.open("vane", story_at(QuestDb::COUNT), {});
  EXPECT_EQ(box.text(), "Si buscás trabajo, el tablón de encargos nunca está vacío.");
  EXPECT_TRUE(box.missing_rows().empty());

  // A completion clears the service and speaks for the giver.
  box.open("jin_bao", story_at(0, Dict{{"gold", int64_t(100)}}), {});
  EXPECT_FALSE(box.buttons().empty());
  box.complete(QuestDb::find("c2_alerta"));
  EXPECT_EQ(box.npc, "vane");
  EXPECT_EQ(box.text(), "Vane te marcó los senderos donde cazan las manadas.");
  EXPECT_TRUE(box.buttons().empty());

  // Purchases: the shop's kind alone has an empty id.
  box.open("jin_bao", story_at(0), {});
  // Stops the test here if the list is empty, since the next lines read its first element.
  ASSERT_FALSE(box.buttons().empty());
  EXPECT_EQ(box.buttons()[0]->text(), "5 pociones de cada tipo\n25 Oro");
  box.buttons()[0]->pressed.emit();
  EXPECT_EQ(bought, std::vector<std::string>{"shop:"});
  box.close_button().pressed.emit();
  EXPECT_FALSE(box.is_visible());
}

TEST(DialogBox, ServicesLeaveOutWhatIsAtItsTop) {
  // Reduces each offer to kind:id, so that order and content can be compared in one go. An offer
  // without an id ends in the colon.
  const auto captions = [](const std::vector<DialogBox::Offer>& offers) {
    std::vector<std::string> out;
    for (const auto& o : offers) out.push_back(o.kind + ":" + o.id);
    return out;
  };
  const Dict fresh = Progression::new_state();
  // The order is fixed: the meridian, the five techniques, then the fusions by the book they
  // produce.
  EXPECT_EQ(captions(DialogBox::services("meridian", fresh, "kaelen")),
            (std::vector<std::string>{"meridian:", "skill:attack", "skill:skill", "skill:whirl",
                                      "skill:bolt", "skill:ultimate", "fuse:book_c", "fuse:book_b",
                                      "fuse:book_a", "fuse:book_s", "fuse:book_div"}))
      << "the first book is never offered for fusion";
  // Only the meridian is raised, so the one change to expect is that its offer is gone and the
  // first technique moves to the front.
  Dict top = fresh;
  top.set("meridian", int64_t(Progression::MAX_MERIDIAN));
  const auto at_top = DialogBox::services("meridian", top, "kaelen");
  EXPECT_EQ(captions(at_top).front(), "skill:attack") << "a full meridian has no button";
  // The name is looked up for the same hero instead of being written out, so the check follows the
  // skill table. A fresh technique is offered its step to level 2.
  EXPECT_TRUE(at_top.front().caption.starts_with(
      Skills::equipped("kaelen", "attack").get_text("name") + " [D] → Nv. 2"));
  EXPECT_EQ(
      captions(DialogBox::services("pillars", fresh, "kaelen")),
      (std::vector<std::string>{"pillar:vein", "pillar:forge", "pillar:flux", "pillar:path"}));
  // Sixteen bytes cover exactly the pillar's name and the level label, all plain ASCII, so the
  // level and the price after them are not tied down here.
  EXPECT_EQ(DialogBox::services("pillars", fresh, "kaelen")[0].caption.substr(0, 16),
            "Pilar de Veta Nv");
  // An NPC without a service kind offers nothing.
  EXPECT_TRUE(DialogBox::services("", fresh, "kaelen").empty());
  // Walks the table itself, so a shortcut added later is checked without touching the test.
  for (const auto& [action, caption] : DialogBox::SHORTCUT_NAMES) {
    EXPECT_EQ(DialogBox::shortcut_name(action), caption);
  }
}

}  // namespace
