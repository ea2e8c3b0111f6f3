// The task board screen: the view's cleaning (unknown and repeated offers skipped), the offers'
// buttons by the board's limits, deliveries and hunts against their goals, the week line, the
// weekly goals, and what the screen sends and when it reads the hub.
#include "ui/board_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/board_rules.hpp"
#include "shared/net.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zerav;

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;

// Builds a board view through sanitize, so the tests work on the same cleaned form that the screen
// does. Each view already has "sem_lobos" at 150 and claimed, which the weekly test relies on.
Dict view(List offers, Dict taken, List done = {}, int64_t count = 0, Dict have = {}) {
  return BoardScreen::sanitize(Value(Dict{{"day", "2027-03-06"},
                                          {"week", "2027-03-04"},
                                          {"offers", std::move(offers)},
                                          {"taken", std::move(taken)},
                                          {"done", std::move(done)},
                                          {"count", count},
                                          {"weekly", Dict{{"sem_lobos", 150}}},
                                          {"weekly_claimed", List{"sem_lobos"}},
                                          {"have", std::move(have)}}));
}

// Marks a disabled button with " (no)", so that one string comparison checks both its caption and
// whether it can be pressed.
std::vector<std::string> captions(const BoardScreen::Row& r) {
  std::vector<std::string> out;
  for (const auto& a : r.actions) out.push_back(a.caption + (a.enabled ? "" : " (no)"));
  return out;
}

// The tests below pick rows by position in this list: index 0 is "lobos", 2 is "guardianes" and 4
// is "hierro".
const List ALL{"lobos", "manada", "guardianes", "cristal", "hierro"};

TEST(BoardScreenTest, SanitizeKeepsOrderAndSkipsUnknownOffers) {
  // Of the five entries, "dragones" is unknown, the second "hierro" is a repeat and 7 is no
  // string; what remains keeps the order of arrival, not that of the task table.
  const Dict v = view(List{"hierro", "dragones", "lobos", "hierro", 7}, {});
  EXPECT_EQ(v.sub_list("offers"), (List{"hierro", "lobos"}));
  const auto rows = BoardScreen::task_rows(v);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].id, "hierro");
  EXPECT_EQ(BoardScreen::sanitize(Value("roto")).sub_list("offers"), List{});
  // A negative amount becomes 0. The fallback of 9 would show up if the key had been dropped
  // instead.
  EXPECT_EQ(BoardScreen::sanitize(Value(Dict{{"have", Dict{{"steel", -3}}}}))
                .sub("have")
                .get_int("steel", 9),
            0);
}

TEST(BoardScreenTest, TakeLimits) {
  // Three held: every other "Tomar" is disabled; one dropped enables them again.
  auto rows = BoardScreen::task_rows(view(ALL, Dict{{"lobos", 0}, {"manada", 0}, {"cristal", 0}}));
  EXPECT_EQ(captions(rows[2]), std::vector<std::string>{"Tomar (no)"});
  // A held task with its goal not reached can't be turned in but can still be dropped.
  EXPECT_EQ(captions(rows[0]), (std::vector<std::string>{"Entregar (no)", "Dejar"}));
  rows = BoardScreen::task_rows(view(ALL, Dict{{"lobos", 0}, {"manada", 0}}));
  EXPECT_EQ(captions(rows[2]), std::vector<std::string>{"Tomar"});

  // Five turned in today: every remaining "Tomar" disabled, the turned-in ones muted.
  rows = BoardScreen::task_rows(
      view(ALL, {}, List{"lobos", "manada", "guardianes", "cristal", "veta_rica"}, 5));
  // "veta_rica" is turned in but not on offer, which makes five deliveries while "hierro" stays
  // free in the list: its button is disabled by the daily limit alone, so its row isn't muted.
  EXPECT_EQ(captions(rows[0]), std::vector<std::string>{"Entregado (no)"});
  EXPECT_TRUE(rows[0].muted);
  EXPECT_EQ(captions(rows[4]), std::vector<std::string>{"Tomar (no)"});
  EXPECT_FALSE(rows[4].muted);
  EXPECT_EQ(BoardScreen::summary(view(ALL, Dict{{"lobos", 0}}, {}, 2)),
            "Entregados 2 de 5   ·   Tomados 1 de 3   ·   Se renueva mañana");
}

TEST(BoardScreenTest, DeliveriesAndHuntsAgainstTheirGoals) {
  // A delivery is measured by what the player carries, not by the count in "taken", which stays 0
  // here. Carrying 9 steel for a goal of 8 is shown capped, as "8 de 8". The row is copied because
  // the vector it comes from is a temporary.
  auto r = BoardScreen::task_rows(
      view(List{"hierro"}, Dict{{"hierro", 0}}, {}, 0, Dict{{"steel", 9}}))[0];
  EXPECT_EQ(r.progress, BoardScreen::Progress::CARRY);
  EXPECT_EQ(r.carry, "Llevás 8 de 8");
  EXPECT_TRUE(r.carry_ready);
  EXPECT_EQ(captions(r), (std::vector<std::string>{"Entregar", "Dejar"}));
  r = BoardScreen::task_rows(
      view(List{"hierro"}, Dict{{"hierro", 0}}, {}, 0, Dict{{"steel", 7}}))[0];
  EXPECT_EQ(r.carry, "Llevás 7 de 8");
  EXPECT_FALSE(r.carry_ready);
  EXPECT_EQ(captions(r)[0], "Entregar (no)");

  // A hunt is measured by its count in "taken" instead: 11 of 12 leaves the button disabled and 12
  // enables it.
  r = BoardScreen::task_rows(view(List{"lobos"}, Dict{{"lobos", 11}}))[0];
  EXPECT_EQ(r.progress, BoardScreen::Progress::BAR);
  EXPECT_EQ(r.count, 11);
  EXPECT_EQ(captions(r)[0], "Entregar (no)");
  r = BoardScreen::task_rows(view(List{"lobos"}, Dict{{"lobos", 12}}))[0];
  EXPECT_EQ(captions(r)[0], "Entregar");
  EXPECT_EQ(r.detail, "Cazar 12 lobos espirituales   ·   30 de oro, 15 Cristal Zerav");
}

TEST(BoardScreenTest, WeekLineAndWeeklyGoals) {
  // The week "2027-03-04" is turned into day and month, 04/03.
  EXPECT_EQ(BoardScreen::week_line(view({}, {})), "Semana del 04/03. Vuelven a cero el lunes.");
  // A text that doesn't split into exactly three parts is shown as it came, whether it has too few
  // or, as in the next case, too many.
  EXPECT_EQ(BoardScreen::week_line(Dict{{"week", "marzo"}}),
            "Semana del marzo. Vuelven a cero el lunes.");
  EXPECT_EQ(BoardScreen::week_line(Dict{{"week", "1-2-3-4"}}),
            "Semana del 1-2-3-4. Vuelven a cero el lunes.");
  Dict v = view({}, {});
  // Replaces the progress but not the claims, so the four rows show each state: "sem_lobos"
  // claimed and muted, "sem_guardianes" reached with 12 and ready to claim, and a goal without
  // progress disabled.
  v.set("weekly", Dict{{"sem_lobos", 150}, {"sem_guardianes", 12}});
  const auto rows = BoardScreen::weekly_rows(v);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(captions(rows[1]), std::vector<std::string>{"Cobrado (no)"});
  EXPECT_TRUE(rows[1].muted);
  EXPECT_EQ(captions(rows[2]), std::vector<std::string>{"Cobrar"});
  EXPECT_EQ(captions(rows[0]), std::vector<std::string>{"Cobrar (no)"});
}

TEST(BoardScreenTest, ReadsTheHubAndSendsItsRequests) {
  SceneTree tree;
  // The hub enters the tree before the screen, so it is there to be read when the screen opens.
  auto& hub = tree.root().make_child<Net::Hub>();
  auto& s = tree.root().make_child<BoardScreen>();
  Sent sent;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  s.open();
  EXPECT_EQ(sent, (Sent{{"board_refresh", ""}}));
  EXPECT_EQ(s.left_lines(), 1u) << "only the waiting line";
  EXPECT_TRUE(s.task_buttons().empty());
  // Only three keys are sent; the view is still built, and the four weekly goals appear without
  // any progress given.
  hub.event_received.emit("board", Dict{{"offers", List{"lobos", "hierro"}},
                                        {"taken", Dict{{"hierro", 0}}},
                                        {"have", Dict{{"steel", 8}}}});
  ASSERT_TRUE(s.has_view());
  ASSERT_EQ(s.task_buttons().size(), 2u);
  // Buttons are indexed by row and then by action. Pressing one only sends a request: the rows
  // change when the next view arrives, so "hierro" still has its second button, to drop it, after
  // the first has asked to turn it in.
  s.task_buttons()[0][0]->pressed.emit();
  s.task_buttons()[1][0]->pressed.emit();
  s.task_buttons()[1][1]->pressed.emit();
  EXPECT_EQ(sent, (Sent{{"board_refresh", ""},
                        {"board_take", "lobos"},
                        {"board_turn_in", "hierro"},
                        {"board_drop", "hierro"}}));
  EXPECT_EQ(s.weekly_buttons().size(), 4u);
  s.hide();
  // The view arrives while the screen is hidden and must replace the two earlier offers with one.
  hub.event_received.emit("board", Dict{{"offers", List{"cristal"}}});
  s.open();
  EXPECT_EQ(s.task_buttons().size(), 1u) << "a view that came while hidden shows on opening";
}

}  // namespace
