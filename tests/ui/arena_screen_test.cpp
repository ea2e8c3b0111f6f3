// The arena screen: the view before any arrives, the status line and search button by state,
// the ranking's places, prizes and marks, and what the button sends.
#include "ui/arena_screen.hpp"

#include "engine/core/scene_tree.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zerav;

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;

// Two different defaults meet here: before any view arrives the rating reads 1000, while a view
// that lacks the key reads 0.
TEST(ArenaScreenTest, BeforeAnyViewAndWithoutRating) {
  SceneTree tree;
  auto& s = tree.root().make_child<ArenaScreen>();
  Sent sent;
  s.world_requested.connect(
      [&](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  s.open();
  // Opening sends exactly one request, a refresh with an empty value.
  EXPECT_EQ(sent, (Sent{{"arena_refresh", ""}}));
  EXPECT_EQ(s.view().rating, "1000");
  EXPECT_EQ(s.view().record, "0 ganadas · 0 perdidas · 0 empates");
  EXPECT_EQ(s.view().status, "Peleas con premio hoy: 0 de 5");
  EXPECT_EQ(s.search_button()->text(), "Buscar rival");
  EXPECT_EQ(s.ranking_lines(), 1u);
  s.search_button()->pressed.emit();
  EXPECT_EQ(sent.back().first, "arena_queue");
  // The same button changes its request with the state: it queues when idle and cancels once
  // "queued" is true.
  s.set_state(Dict{{"queued", true}});
  EXPECT_EQ(s.view().rating, "0") << "a view without rating shows 0";
  EXPECT_EQ(s.search_button()->text(), "Cancelar búsqueda");
  s.search_button()->pressed.emit();
  EXPECT_EQ(sent.back().first, "arena_cancel");
  EXPECT_NE(s.rules_text().find("Peleas de 90 s"), std::string::npos);
}

TEST(ArenaScreenTest, StatusLines) {
  // The line counts "rewarded", not "today": seven fights with five rewarded read "5 de 5".
  EXPECT_EQ(ArenaScreen::view_of(Dict{{"today", 7}, {"rewarded", 5}}).status,
            "Peleas con premio hoy: 5 de 5");
  EXPECT_EQ(ArenaScreen::view_of(Dict{{"queued", true}}).status,
            "Buscando un rival de puntaje parecido...");
  // A match outranks the queue in the status line, while the caption still follows "queued".
  const auto fight =
      ArenaScreen::view_of(Dict{{"queued", true}, {"match", Dict{{"rival", "Wen"}}}});
  EXPECT_EQ(fight.status, "Peleando contra Wen");
  EXPECT_EQ(fight.caption, "Cancelar búsqueda");
  EXPECT_TRUE(fight.fighting);
  // A match that names no rival still counts as a fight, with "?" for the name.
  EXPECT_EQ(ArenaScreen::view_of(Dict{{"match", Dict{{"x", 1}}}}).status, "Peleando contra ?");

  SceneTree tree;
  auto& s = tree.root().make_child<ArenaScreen>();
  s.open();
  s.set_state(Dict{{"queued", true}, {"match", Dict{{"rival", "Wen"}}}});
  EXPECT_TRUE(s.search_button()->disabled()) << "no search button during a fight";
}

TEST(ArenaScreenTest, RankingPrizesAndMarks) {
  List ranking;
  // 22 places plus the empty row added below make 23, enough to cross the last prize: indexes 0 to
  // 2 have their own, 3 to 19 get 100, and index 20, the 21st place, gets 0.
  for (int i = 0; i < 22; ++i) {
    Dict row{{"name", fmt::format("P{}", i + 1)}, {"rating", 1500 - i}, {"wins", 3}, {"losses", 1}};
    if (i == 1) row.set("me", true);
    ranking.push_back(row);
  }
  // A row without any keys is kept, with "?" as its name, instead of being dropped.
  ranking.push_back(Dict{});
  const auto v = ArenaScreen::view_of(Dict{{"ranking", ranking}});
  ASSERT_EQ(v.ranking.size(), 23u);
  const std::vector<std::string> prizes = {"1000 oro", "600 oro", "300 oro", "100 oro"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(v.ranking[i].prize, prizes[i]);
  EXPECT_EQ(v.ranking[19].prize, "100 oro");
  EXPECT_EQ(v.ranking[20].prize, "0 oro");
  EXPECT_EQ(v.ranking[21].prize, "0 oro");
  EXPECT_EQ(v.ranking[0].place, "1.");
  EXPECT_EQ(v.ranking[0].record, "3-1");
  EXPECT_EQ(v.ranking[0].mark, ArenaScreen::Mark::PODIUM);
  EXPECT_EQ(v.ranking[1].mark, ArenaScreen::Mark::OWN) << "own row marked among the first three";
  EXPECT_EQ(v.ranking[3].mark, ArenaScreen::Mark::REST);
  EXPECT_EQ(v.ranking[22].name, "?");
}

}  // namespace
