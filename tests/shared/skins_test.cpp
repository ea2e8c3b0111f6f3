// Weapon skin ids, looks, per-hero names and the picker's wrapping step.
#include "shared/skins.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

// Ids match by exact case. sanitize turns an unknown id into the default, whereas look returns an
// empty record, so an id should be sanitized before it is stored.
TEST(Skins, SanitizeAndLook) {
  EXPECT_EQ(Skins::sanitize(""), "basica");
  EXPECT_EQ(Skins::sanitize("DRAGON"), "basica");
  EXPECT_EQ(Skins::sanitize("dragon"), "dragon");
  EXPECT_TRUE(Skins::look("").empty());
  EXPECT_TRUE(Skins::look("DRAGON").empty());
  const Dict& d = Skins::look("dragon");
  EXPECT_EQ(d.keys(),
            (std::vector<std::string>{"metal", "blade", "chi", "wrap", "shaft", "crest", "aura"}));
  EXPECT_EQ(d.get_text("chi"), "ff6a1a");
  EXPECT_EQ(d.get_text("crest"), "horns");
  EXPECT_EQ(Skins::look("reliquia").get_text("aura"), "sparks");
  EXPECT_EQ(&Skins::look("jade"), &Skins::look("jade"));  // the table's own record
  for (const auto& s : Skins::LIST) {
    // Every skin but the default must fill all seven fields.
    if (s.id != Skins::DEFAULT) {
      EXPECT_EQ(Skins::look(s.id).size(), 7u) << s.id;
    }
  }
}

TEST(Skins, Titles) {
  EXPECT_EQ(Skins::title("mei", "imperio"), "Dinastía de Oro");
  // An unknown skin takes the hero's basic title, and an unknown hero still gets a title for the
  // skin.
  EXPECT_EQ(Skins::title("mei", "nope"), "Abanico Básico");
  EXPECT_EQ(Skins::title("nadie", "fenix"), "Llama del Fénix");
  EXPECT_EQ(Skins::title("sora", "loto"), "Loto Nocturno");
  EXPECT_EQ(Skins::title("bram", "fenix"), "Golpe del Fénix");
}

TEST(Skins, StepWrapsAtBothEnds) {
  EXPECT_EQ(Skins::step("basica", -1), "reliquia");
  EXPECT_EQ(Skins::step("reliquia", 1), "basica");
  EXPECT_EQ(Skins::step("dragon", 1), "zerav");
  // An unknown id counts as the default, so stepping starts from there.
  EXPECT_EQ(Skins::step("nope", 0), "basica");
  EXPECT_EQ(Skins::step("jade", 14), "imperio");
  // Ten skins make the cycle. From index 3, -24 leads to -21, which must wrap to 9 and not stay
  // negative as a plain % would leave it.
  EXPECT_EQ(Skins::step("jade", -24), "reliquia");
  EXPECT_EQ(Skins::index_of("reliquia"), 9u);
}

}  // namespace
}  // namespace zerav
