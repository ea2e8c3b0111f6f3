// The daily missions and check-in screens: mission rows by progress and claims, the check-in
// calendar through a cycle, and what their buttons send.
#include "ui/daily_screens.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/missions.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

// Checks the missions and check-in screens in two steps: first the static functions that turn a
// daily record into rows or cards, then the screens in a scene tree, with their buttons pressed
// and a newer record sent. The helper keeps the record's day fixed, so a test marks today's prize
// as taken by giving the same check-in day, and as still open by giving the day before. Both
// screens send their claims through claim_requested.
Dict daily(Dict progress, List claimed, std::string checkin_day = "2027-01-01", int64_t count = 0) {
  return Dict{{"day", "2027-01-01"},
              {"progress", std::move(progress)},
              {"claimed", std::move(claimed)},
              {"checkin_day", std::move(checkin_day)},
              {"checkin_count", count}};
}

TEST(MissionsScreenTest, RowsFollowProgressAndClaims) {
  EXPECT_TRUE(MissionsScreen::rows({}).empty()) << "nothing before the first record";
  auto rows = MissionsScreen::rows(daily(Dict{{"wolves", 10}, {"golem", 0}}, {}));
  // There is one row for each mission in the shared table, whether or not the record has progress
  // for it.
  ASSERT_EQ(rows.size(), Missions::MISSIONS.size());
  EXPECT_EQ(rows[0].id, "wolves");
  EXPECT_EQ(rows[0].caption, "Cobrar");
  EXPECT_TRUE(rows[0].enabled) << "at goal, not cashed";
  EXPECT_EQ(rows[0].count, 10);
  EXPECT_EQ(rows[0].reward, "Premio: 10 Cristal Zerav, 3 Pociones de vida");
  EXPECT_FALSE(rows[1].enabled);
  EXPECT_EQ(rows[2].count, 0) << "no progress entry: an empty bar";
  EXPECT_FALSE(rows[2].enabled);

  // The progress is still at the goal, but the claim wins: the row reads as cashed and its button
  // is barred.
  rows = MissionsScreen::rows(daily(Dict{{"wolves", 10}}, List{"wolves"}));
  EXPECT_EQ(rows[0].caption, "Cobrado");
  EXPECT_TRUE(rows[0].cashed);
  EXPECT_FALSE(rows[0].enabled);
}

TEST(MissionsScreenTest, ShownRowsClaimAndRedrawOnANewRecord) {
  SceneTree tree;
  auto& s = tree.root().make_child<MissionsScreen>();
  std::vector<std::string> sent;
  s.claim_requested.connect([&](const std::string& id) { sent.push_back(id); });
  s.open();
  EXPECT_TRUE(s.shown().empty());
  // Twelve wolves are past the goal of ten, and the mission can still be cashed.
  s.set_daily(daily(Dict{{"wolves", 12}}, {}));
  ASSERT_EQ(s.shown().size(), 7u);
  s.shown()[0].button->pressed.emit();
  EXPECT_EQ(sent, std::vector<std::string>{"wolves"});
  // The title's colour follows the claim as well: bright while the prize is open and muted once it
  // is cashed.
  EXPECT_EQ(s.shown()[0].title->theme_color("font_color"), UI::BONE);
  s.set_daily(daily(Dict{{"wolves", 12}}, List{"wolves"}));
  // The rows are read again after the new record instead of using the earlier ones, which may have
  // been replaced.
  EXPECT_EQ(s.shown()[0].button->text(), "Cobrado");
  EXPECT_TRUE(s.shown()[0].button->disabled());
  EXPECT_EQ(s.shown()[0].title->theme_color("font_color"), UI::MUTED);
}

TEST(CheckinScreenTest, CalendarThroughTheCycle) {
  const auto v0 = CheckinScreen::view_of({});
  EXPECT_TRUE(v0.cards.empty());
  // Before any record there are no cards, yet the claim counts as open.
  EXPECT_TRUE(v0.open);
  EXPECT_EQ(v0.caption, "Cobrar premio de hoy");

  // Open with 3 taken: cards 1 to 3 cashed, card 4 today.
  auto v = CheckinScreen::view_of(daily({}, {}, "2026-12-31", 3));
  ASSERT_EQ(v.cards.size(), 7u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.cards[size_t(i)].state, "Cobrado") << i;
  // With three taken and today's still open, the current card is the one at index 3, the fourth;
  // the first three show as cashed.
  EXPECT_TRUE(v.cards[3].current);
  EXPECT_EQ(v.cards[3].state, "Hoy");
  EXPECT_FALSE(v.cards[3].cashed);
  EXPECT_EQ(v.cards[4].state, "");
  EXPECT_EQ(v.caption, "Cobrar premio de hoy");
  EXPECT_TRUE(v.open);

  // The seventh cashed today: all cashed, the seventh current, come back tomorrow.
  v = CheckinScreen::view_of(daily({}, {}, "2027-01-01", 7));
  for (const auto& c : v.cards) EXPECT_TRUE(c.cashed);
  // Once today's prize is cashed, the current card is the last one taken, so a count of 7 points
  // at index 6 and not past the end.
  EXPECT_TRUE(v.cards[6].current);
  EXPECT_EQ(v.caption, "Volvé mañana");
  EXPECT_FALSE(v.open);
  EXPECT_EQ(v.cards[6].reward, "Pieza épica\n1 Elixir de Defensa") << "the piece on its own line";

  // The next day the cycle starts again with nothing cashed.
  v = CheckinScreen::view_of(daily({}, {}, "2026-12-31", 7));
  // A count of 7 with the prize open wraps round: seven taken out of seven leaves 0, so the first
  // card is today's and the old marks are gone.
  EXPECT_TRUE(v.cards[0].current);
  for (const auto& c : v.cards) EXPECT_FALSE(c.cashed);
}

TEST(CheckinScreenTest, ButtonSendsCheckinAndFollowsTheRecord) {
  SceneTree tree;
  auto& s = tree.root().make_child<CheckinScreen>();
  std::vector<std::string> sent;
  s.claim_requested.connect([&](const std::string& id) { sent.push_back(id); });
  s.open();
  EXPECT_EQ(s.card_count(), 0u);
  EXPECT_FALSE(s.claim_button()->disabled());
  s.set_daily(daily({}, {}, "2026-12-31", 0));
  EXPECT_EQ(s.card_count(), 7u);
  s.claim_button()->pressed.emit();
  // The check-in sends the fixed word "checkin" through the signal that carries a mission's id on
  // the other screen.
  EXPECT_EQ(sent, std::vector<std::string>{"checkin"});
  // The press alone is not taken as the claim; the test sends the record in which today is taken,
  // and the button must follow it.
  s.set_daily(daily({}, {}, "2027-01-01", 1));
  EXPECT_EQ(s.claim_button()->text(), "Volvé mañana");
  EXPECT_TRUE(s.claim_button()->disabled());
}

}  // namespace
