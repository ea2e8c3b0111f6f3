// The chronicle screen: each chapter's state word and replay button by the quest's chapter and
// the seen cut-scenes, a record without its keys, a finished chronicle, and the replay request.
#include "ui/chronicle_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/quest_db.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

using Texts = std::vector<std::string>;

// The first quest step of a chapter.
Dict quest_in(int chapter) {
  // Walks the steps in order, so the first match is the chapter's opening step. An empty quest
  // marks the end of the chronicle, and the limit of 200 keeps the loop finite even if that end
  // never comes.
  for (int64_t step = 0; step < 200; ++step) {
    const Dict state{{"step", step}, {"count", 0}};
    const Dict& q = QuestDb::current(state);
    if (q.empty()) break;
    if (q.get_int("chapter") == chapter) return state;
  }
  // Records the failure without stopping the test, so a value still has to be returned.
  ADD_FAILURE() << "no quest in chapter " << chapter;
  return {};
}

// Finds the first step that has no quest, the one just past the last quest.
Dict finished() {
  for (int64_t step = 0; step < 200; ++step) {
    const Dict state{{"step", step}, {"count", 0}};
    if (QuestDb::current(state).empty()) return state;
  }
  ADD_FAILURE() << "the chronicle never ends";
  return {};
}

// Adds " +" to the state when the replay button is enabled, so one comparison covers both.
Texts states(const std::vector<ChronicleScreen::Row>& rows) {
  Texts out;
  for (const auto& r : rows) out.push_back(r.state + (r.replay ? " +" : ""));
  return out;
}

TEST(ChronicleScreenTest, StatesAndReplaysByChapter) {
  // With nothing listed as seen, the chapters up to and including the current one can be replayed.
  EXPECT_EQ(
      states(ChronicleScreen::rows({}, quest_in(3))),
      (Texts{"Completo +", "Completo +", "En curso +", "Por llegar", "Por llegar", "Por llegar"}));
  EXPECT_EQ(states(ChronicleScreen::rows(List{5}, quest_in(3)))[4], "Por llegar +")
      << "a seen chapter beyond the reached one can be watched";
  EXPECT_EQ(states(ChronicleScreen::rows({}, finished())), Texts(6, "Completo +"));
  const auto rows = ChronicleScreen::rows({}, QuestDb::new_state());
  EXPECT_EQ(rows[0].title, "Capítulo I · La Grieta en el Refugio");
  EXPECT_EQ(rows[5].title, "Capítulo VI · El Sello Quebrado del Valle");
}

TEST(ChronicleScreenTest, BeforeAnyRecordAndARecordWithoutItsKeys) {
  SceneTree tree;
  auto& s = tree.root().make_child<ChronicleScreen>();
  std::vector<int64_t> asked;
  s.cinematic_requested.connect([&](int64_t c) { asked.push_back(c); });
  s.open();
  ASSERT_EQ(s.replay_buttons().size(), 6u);
  // Without any record the screen shows a new player's chronicle: chapter one under way and only
  // its replay enabled.
  EXPECT_EQ(s.shown_rows()[0].state, "En curso");
  EXPECT_FALSE(s.replay_buttons()[0]->disabled());
  for (size_t i = 1; i < 6; ++i) EXPECT_TRUE(s.replay_buttons()[i]->disabled()) << i;
  s.set_story(Dict{{"cinematics", List{1, 2, 3}}, {"quest", quest_in(4)}});
  EXPECT_EQ(s.shown_rows()[3].state, "En curso");
  // A record without its keys resets both the seen list and the quest, rather than keeping those
  // of the record before.
  s.set_story(Dict{{"progress", Dict{}}});
  EXPECT_TRUE(s.seen().empty());
  // The fallback of -1 tells a step really set to 0 from a missing one.
  EXPECT_EQ(s.quest().get_int("step", -1), 0);
  EXPECT_EQ(s.shown_rows()[0].state, "En curso");
  s.replay_buttons()[0]->pressed.emit();
  // Button 0 asks for cut-scene 1: chapters count from one, buttons from zero.
  EXPECT_EQ(asked, std::vector<int64_t>{1});
  EXPECT_TRUE(s.seen().empty()) << "a replay marks nothing as seen";
}

}  // namespace
