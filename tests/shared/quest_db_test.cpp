/*
 * Checks the quest table, the way events move a player through it, and the requirements that hold
 * a chapter shut. Progress is a small record with a step, which is the index of the current quest,
 * and a count of units done. advance takes that record, an event and the player's facts, and
 * returns the next record along with the quest just finished. The requirement tests compare the
 * same kind of facts with a chapter's demands.
 */
#include "shared/quest_db.hpp"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/unicode.hpp"
#include "shared/npc_db.hpp"
#include "shared/progression.hpp"
#include "shared/quest_requirements.hpp"

namespace zerav {
namespace {

// Starts from a fresh progress record, so skills and pillars sit at their lowest unless a test
// changes them afterwards.
Dict facts(int64_t level, int64_t pc, int64_t meridian, int64_t enhance = 0) {
  Dict progress = Progression::new_state();
  progress.set("meridian", meridian);
  return Dict{{"level", level}, {"pc", pc}, {"progress", progress}, {"enhance", enhance}};
}

Dict at(int64_t step, int64_t count = 0) {
  return Dict{{"step", step}, {"count", count}};
}

TEST(QuestDb, TheTableHoldsItsShape) {
  const List& quests = QuestDb::quests();
  ASSERT_EQ(quests.size(), 24u);
  // Chapters count from 1, so seven places let the number serve as the index; place 0 is skipped
  // in the comparison below.
  int per_chapter[7] = {};
  std::set<std::string> ids;
  for (const Value& q : quests) {
    const Dict& d = q.dict();
    ++per_chapter[d.get_int("chapter")];
    // insert reports false for an id already in the set, which catches duplicates.
    EXPECT_TRUE(ids.insert(d.get_text("id")).second);
    EXPECT_NE(NpcDb::find(d.get_text("giver")), nullptr) << d.get_text("id");
    if (d.get_text("type") == "talk") {
      EXPECT_NE(NpcDb::find(d.get_text("target")), nullptr);
    }
    EXPECT_LE(text::length(d.get_text("narration_intro")), 120u) << d.get_text("id");
    EXPECT_LE(text::length(d.get_text("narration_complete")), 89u) << d.get_text("id");
    EXPECT_FALSE(d.get_text("narration_complete").empty());
  }
  EXPECT_EQ(std::vector<int>(per_chapter + 1, per_chapter + 7),
            (std::vector<int>{6, 4, 4, 3, 4, 3}));
  // Steps count from 0: the last of 24 quests is step 23, and step 24 means that all are done.
  EXPECT_EQ(QuestDb::step_of("c6_linaje"), 23);
  EXPECT_EQ(QuestDb::find("c2_lobos").get_dict("reward"),
            (Dict{{"xp", 500}, {"gold", 40}, {"steel", 2}, {"mount", 1}}));
  const Dict umbral = QuestDb::find("c5_umbral");
  EXPECT_EQ(umbral.get_text("title"), "El umbral de la Cisterna");
  EXPECT_EQ(umbral.get_text("guide"), "Llegá al umbral de la Cisterna Astral");
}

TEST(QuestDb, AdvanceCountsOnlyTheCurrentQuest) {
  struct Case {
    const char* what;
    Dict state;
    const char* type;
    const char* target;
    int64_t amount;
    Dict have;
    Dict next;
    const char* finished;
  };
  // Chapter 1 has six quests, steps 0 to 5, so step 6 opens chapter 2 and checks its requirements:
  // level 5 passes, level 4 leaves the state alone. Surplus is lost, not carried over: mining 5 at
  // step 4 leads to step 5 with count 0. Where nothing is finished, the id is empty.
  const Case cases[] = {
      {"another talk target", at(0), "talk", "vane", 1, facts(1, 0, 0), at(0), ""},
      {"a chapter opens on its requirements", at(6), "talk", "vane", 1, facts(5, 0, 1), at(7),
       "c2_alerta"},
      {"a locked chapter ignores the event", at(6), "talk", "vane", 1, facts(4, 0, 1), at(6), ""},
      {"units beyond the count are dropped", at(4), "mine_crystal", "anything", 5, facts(1, 0, 0),
       at(5), "c1_cristal"},
      {"another movement", at(1), "move_fly", "dash", 1, facts(1, 0, 0), at(1), ""},
      {"the first of two jumps", at(1), "move_fly", "jump", 1, facts(1, 0, 0), at(1, 1), ""},
      {"the second jump", at(1, 1), "move_fly", "jump", 1, facts(1, 0, 0), at(2), "c1_salto"},
      {"the chronicle is complete", at(24), "talk", "shen_yun", 1, facts(99, 0, 9), at(24), ""},
  };
  for (const Case& c : cases) {
    const Dict before = c.state;
    const QuestDb::Advance a = QuestDb::advance(c.state, c.type, c.target, c.amount, c.have);
    EXPECT_EQ(a.state, c.next) << c.what;
    EXPECT_EQ(a.finished.get_text("id"), c.finished) << c.what;
    EXPECT_EQ(c.state, before) << c.what;
  }
}

TEST(QuestDb, SanitizeAndCurrent) {
  EXPECT_EQ(QuestDb::sanitize(Value(at(30, 7))), at(24, 0));
  // The count is held at what the quest needs: step 1 asks for two jumps, so 9 becomes 2.
  EXPECT_EQ(QuestDb::sanitize(Value(at(1, 9))), at(1, 2));
  EXPECT_EQ(QuestDb::sanitize(Value("x")), at(0, 0));
  EXPECT_TRUE(QuestDb::current(at(24)).empty());
  EXPECT_EQ(QuestDb::current(at(3)).get_text("id"), "c1_planeo");
}

TEST(QuestRequirements, MissingInCheckOrder) {
  const Dict& c3 = QuestDb::find("c3_nudos").get_dict("requirements");
  // Just the unmet demands are returned, here the +2 piece.
  const List m = QuestRequirements::missing(c3, facts(12, 4600, 0, 1));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].dict(), (Dict{{"action", "forge"}, {"text", "Una pieza puesta a +2 (tenés +1)"}}));

  Dict have = facts(20, 0, 2);
  Dict skills{{"attack", 3}, {"skill", 2}, {"whirl", 1}, {"bolt", 1}, {"ultimate", 5}};
  have["progress"].dict().set("skills", skills);
  EXPECT_TRUE(
      QuestRequirements::missing(QuestDb::find("c4_frontera").get_dict("requirements"), have)
          .empty());
  skills.set("skill", 1);
  have["progress"].dict().set("skills", skills);
  const List one =
      QuestRequirements::missing(QuestDb::find("c4_frontera").get_dict("requirements"), have);
  ASSERT_EQ(one.size(), 1u);
  // Attack is at 3 and ultimate at 5, yet the count is 1, so not every slot counts towards this
  // demand.
  EXPECT_EQ(one[0].dict().get_text("text"), "2 técnicas en Nv. 2 (tenés 1)");

  const List all = QuestRequirements::missing(QuestDb::find("c6_sello").get_dict("requirements"),
                                              facts(1, 10, 0));
  std::vector<std::string> texts;
  for (const Value& e : all) texts.push_back(e.dict().get_text("text"));
  // The order is fixed: level, PC, meridians, then pillars, with forge ahead of vein.
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Nivel 40 (tenés 1)", "PC 10000 (tenés 10)", "Meridianos Nv. 4 (tenés 0)",
                       "Pilar de Forja Nv. 3 (tenés 0)", "Pilar de Veta Nv. 3 (tenés 0)"}));
}

TEST(QuestRequirements, SnapshotReadsTheWornPieces) {
  const Dict gear{{"items", List{Dict{{"uid", 1}, {"slot", "weapon"}, {"plus", 4}},
                                 Dict{{"uid", 2}, {"slot", "ring"}, {"plus", 9}}}},
                  {"equipped", Dict{{"weapon", 1}}},
                  {"next_uid", 3}};
  // The ring has the higher plus, but it is not equipped, so the weapon's 4 counts.
  EXPECT_EQ(QuestRequirements::snapshot(3, 100, Dict{}, gear).get_int("enhance"), 4);
  const Dict bare{{"items", List{}}, {"equipped", Dict{}}, {"next_uid", 1}};
  EXPECT_EQ(QuestRequirements::snapshot(3, 100, Dict{}, bare).get_int("enhance"), 0);
}

}  // namespace
}  // namespace zerav
