// The story as the client shows it: the quest line's title and detail for an open, a counted, a
// locked and a finished chronicle, the requirements a new hero lacks, and the NPC at hand.
#include "scripts/story_talk.hpp"

#include "shared/npc_db.hpp"
#include "shared/quest_db.hpp"

#include <gtest/gtest.h>

using namespace zerav;

namespace {

Dict story_at(int64_t step, int64_t count = 0) {
  return Dict{{"quest", Dict{{"step", step}, {"count", count}}}, {"progress", Dict{}}};
}

TEST(StoryTalk, LinesForOpenCountedLockedAndFinishedQuests) {
  const Dict me{{"level", int64_t(1)}, {"power", 900.0}};
  EXPECT_TRUE(StoryTalk::line({}, {}).empty()) << "no story record yet";
  EXPECT_EQ(StoryTalk::line(story_at(0), {}), (Dict{{"title", "1. La voz del Refugio"},
                                                    {"detail", "Hablá con el Maestro Shen Yun"},
                                                    {"locked", false}}));
  EXPECT_EQ(StoryTalk::line(story_at(1, 1), {}).get_text("detail"),
            "Saltá dos veces (Espacio) (1/2)");
  // Step 6 wants level 5 and a meridian: a new hero lacks both, the first is named.
  const List missing = StoryTalk::missing(story_at(6), me, {});
  ASSERT_EQ(missing.size(), 2u);
  const Dict locked = StoryTalk::line(story_at(6), missing);
  EXPECT_TRUE(locked.get_bool("locked"));
  EXPECT_EQ(locked.get_text("detail"), "Falta: " + missing[0].dict().get_text("text"));
  EXPECT_TRUE(StoryTalk::missing(story_at(6), {}, {}).empty()) << "no own entry yet";
  EXPECT_EQ(
      StoryTalk::line(story_at(QuestDb::COUNT), {}),
      (Dict{{"title", "Crónica completa"}, {"detail", "El valle te recuerda"}, {"locked", false}}));

  EXPECT_EQ(StoryTalk::near(NpcDb::find("drakkon")->pos + glm::vec3(1.0f, 0.0f, 0.0f)), "drakkon");
  EXPECT_EQ(StoryTalk::near(glm::vec3(60.0f, 0.0f, 60.0f)), "");
}

}  // namespace
