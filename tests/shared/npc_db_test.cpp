/*
 * Checks NPC lookup by position and by id, the length limits on the table's texts, and the records
 * that npcs() exports.
 */
#include "shared/npc_db.hpp"

#include <gtest/gtest.h>

#include "engine/core/unicode.hpp"
#include "shared/classes.hpp"
#include "shared/skins.hpp"

namespace zerav {
namespace {

TEST(NpcDb, TableOrderDecidesWhoIsNear) {
  EXPECT_EQ(NpcDb::near({-4.5f, 0, -3.0f})->id, "lin_yue");
  // Vane stands at x 10.5, so 13.5 is exactly 3 away and still counts, while 13.51 is just outside
  // and yields null.
  EXPECT_EQ(NpcDb::near({13.5f, 0, -10.5f})->id, "vane");
  EXPECT_EQ(NpcDb::near({13.51f, 0, -10.5f}), nullptr);
  EXPECT_EQ(NpcDb::find("nadie"), nullptr);
}

TEST(NpcDb, EntriesHoldTheirShape) {
  for (const NpcDb::Npc& n : NpcDb::TABLE) {
    for (std::string_view l : n.lines) {
      EXPECT_GE(text::length(l), 46u) << l;
      EXPECT_LE(text::length(l), 69u) << l;
    }
    EXPECT_GE(text::length(n.locked), 42u) << n.locked;
    EXPECT_LE(text::length(n.locked), 64u) << n.locked;
  }
  const Dict all = NpcDb::npcs();
  // The keys are compared as an ordered vector, so a change of order fails here even when the
  // entries themselves are unchanged.
  EXPECT_EQ(all.keys(), (std::vector<std::string>{"shen_yun", "drakkon", "lin_yue", "jin_bao",
                                                  "vane", "anciano_corvo"}));
  EXPECT_EQ(all.get_dict("drakkon").get_text("service"), "forge");
  EXPECT_EQ(all.get_dict("anciano_corvo").get_text("zone"), "Umbral de la Cisterna Astral");
  EXPECT_EQ(glm::vec3(all.get_dict("vane").get_vec3("pos")), glm::vec3(10.5f, 0, -10.5f));
}

}  // namespace
}  // namespace zerav
