// The wardrobe: buying, wearing, achievements, the chest roll, dyeing a look code and cleaning
// a stored state.
#include "shared/cosmetics.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

namespace C = Cosmetics;

// A fresh state that owns exactly these "kind:id" keys. What is worn stays at the defaults, so
// pass only keys the test wants unlocked.
Dict owning(List keys) {
  Dict s = C::new_state();
  s.set("owned", std::move(keys));
  return s;
}

TEST(CosmeticsTest, Buy) {
  const Dict s = C::new_state();
  // One gold short of the price: nothing is charged and the state comes back as it was.
  const C::Purchase poor = C::buy(s, "weapon", "jade", 299);
  EXPECT_EQ(poor.error, C::NO_GOLD);
  EXPECT_EQ(poor.cost, 0);
  EXPECT_EQ(poor.state, s);

  const C::Purchase bought = C::buy(s, "weapon", "jade", 300);
  EXPECT_EQ(bought.error, "");
  EXPECT_EQ(bought.cost, 300);
  EXPECT_EQ(bought.state.get_list("owned"), (List{"weapon:jade"}));
  EXPECT_EQ(bought.state.get_text("weapon"), "basica");  // wearing is the caller's

  struct Case {
    std::string_view kind, id;
    std::string_view error;
  };
  // The purse below is ample, so each refusal comes from the item itself. The two default looks
  // count as owned without being listed in the state; trueno is earned and noche comes from
  // chests, so neither can be bought.
  const Case refusals[] = {
      {"weapon", "basica", C::OWNED},    {"outfit", "original", C::OWNED},
      {"weapon", "trueno", C::NOT_SOLD}, {"outfit", "noche", C::NOT_SOLD},
      {"weapon", "nope", C::UNKNOWN},    {"hat", "jade", C::UNKNOWN},
  };
  for (const Case& c : refusals) {
    const C::Purchase p = C::buy(s, c.kind, c.id, 100000);
    EXPECT_EQ(p.error, c.error) << c.kind << ":" << c.id;
    EXPECT_EQ(p.state, s);
  }
  // Ownership is checked before gold: with an empty purse the answer is still OWNED.
  EXPECT_EQ(C::buy(bought.state, "weapon", "jade", 0).error, C::OWNED);
}

TEST(CosmeticsTest, Equip) {
  const Dict s = C::new_state();
  // A known look that is not owned is LOCKED, while an unknown kind gives UNKNOWN. The defaults
  // can be worn without ever being unlocked.
  EXPECT_EQ(C::equip(s, "outfit", "cielo").error, C::LOCKED);
  EXPECT_EQ(C::equip(s, "weapon", "basica").error, "");
  EXPECT_EQ(C::equip(s, "outfit", "original").error, "");
  EXPECT_EQ(C::equip(s, "cape", "original").error, C::UNKNOWN);
  const C::Outcome worn = C::equip(owning(List{"outfit:noche"}), "outfit", "noche");
  EXPECT_EQ(worn.error, "");
  EXPECT_EQ(worn.state.get_text("outfit"), "noche");
  EXPECT_EQ(C::message(C::LOCKED), "Todavía no conseguiste ese aspecto");
  // A code without a text of its own gets the general refusal.
  EXPECT_EQ(C::message("what"), "No se puede");
}

TEST(CosmeticsTest, Achievements) {
  const Dict thirty{{"level", 30}};
  // Thresholds are inclusive and lower ones still count, so level 30 meets both.
  EXPECT_EQ(C::achieved(thirty), (std::vector<std::string>{"nivel_10", "nivel_30"}));
  const C::Grant g = C::grant_achievements(C::new_state(), thirty);
  EXPECT_EQ(g.added,
            (std::vector<std::string>{"weapon:trueno", "weapon:imperio", "outfit:dorado"}));
  EXPECT_EQ(g.state.get_list("owned"), (List{"weapon:trueno", "weapon:imperio", "outfit:dorado"}));
  // Granting again adds nothing, so the call can be repeated whenever progress is checked.
  EXPECT_TRUE(C::grant_achievements(g.state, thirty).added.empty());

  // Level 5 earns nothing by itself; the reward comes from the pet.
  const C::Grant pet = C::grant_achievements(C::new_state(), Dict{{"level", 5}, {"pets", 1}});
  EXPECT_EQ(pet.added, (std::vector<std::string>{"outfit:cielo"}));
}

TEST(CosmeticsTest, ChestRoll) {
  const Dict s = C::new_state();
  // The pool order matters: the pick below is an index into it.
  EXPECT_EQ(C::chest_pool(s),
            (std::vector<std::string>{"weapon:zerav", "weapon:sombra", "weapon:fenix",
                                      "outfit:noche", "outfit:carmesi", "outfit:sakura"}));
  // 0.12 already misses while 0.11 wins, so the chance is compared strictly.
  EXPECT_EQ(C::chest_roll(s, 0.12, 0).won, "");
  // The pick uses the magnitude of the number: 7 mod 6 = 1, the second entry. A remainder wrapped
  // up from -7 would be 5 and give sakura.
  const C::ChestWin w = C::chest_roll(s, 0.11, -7);
  EXPECT_EQ(w.won, "weapon:sombra");
  EXPECT_EQ(w.state.get_list("owned"), (List{"weapon:sombra"}));
  // The magnitude of INT64_MIN does not fit in int64_t, so it has to be taken without a signed
  // negation.
  EXPECT_EQ(C::chest_roll(s, 0.0, INT64_MIN).won, "weapon:fenix");  // 2^63 mod 6 is 2

  const Dict all = owning(List{"weapon:zerav", "weapon:sombra", "weapon:fenix", "outfit:noche",
                               "outfit:carmesi", "outfit:sakura"});
  // With everything owned the pool is empty. Even a winning roll must end before the modulo, which
  // would divide by zero.
  const C::ChestWin none = C::chest_roll(all, 0.0, 3);
  EXPECT_EQ(none.won, "");
  EXPECT_EQ(none.state, all);
}

TEST(CosmeticsTest, LookWith) {
  // The outfit replaces the first three fields and leaves the last two as they were.
  EXPECT_EQ(C::look_with("20,80,90,5,a8322b", "carmesi"), "-10,118,95,5,a8322b");
  EXPECT_EQ(C::look_with("20,80,90,5,a8322b", "original"), "20,80,90,5,a8322b");
  // A code that can't be read becomes the neutral one, even when the outfit changes nothing.
  EXPECT_EQ(C::look_with("garbage", "original"), "0,100,100,0,");
  // An unknown outfit acts like the original and leaves the code alone.
  EXPECT_EQ(C::look_with("0,100,100,-3,", "nope"), "0,100,100,-3,");
  const std::pair<std::string_view, std::string_view> dyed[] = {
      {"jade", "100,105,100"}, {"oceano", "-160,100,95"}, {"ambar", "28,112,105"},
      {"ceniza", "0,35,95"},   {"cielo", "175,90,110"},   {"dorado", "48,125,112"},
      {"noche", "-135,90,72"}, {"carmesi", "-10,118,95"}, {"sakura", "-40,100,112"},
  };
  for (const auto& [outfit, triple] : dyed) {
    EXPECT_EQ(C::look_with("0,100,100,7,", outfit), std::string(triple) + ",7,") << outfit;
  }
}

TEST(CosmeticsTest, KeysTitlesAndGifts) {
  EXPECT_EQ(C::parse("weapon:jade"), (std::vector<std::string>{"weapon", "jade"}));
  // A key needs exactly two parts, a known kind and an id of that kind; anything else parses to an
  // empty list.
  for (std::string_view bad : {"weapon", "weapon:", "weapon:nope", "hat:jade", "outfit:jade:x"}) {
    EXPECT_TRUE(C::parse(bad).empty()) << bad;
  }
  EXPECT_EQ(C::title("weapon", "jade", "lyra"), "Loto de Jade");
  EXPECT_EQ(C::title("outfit", "sakura", "lyra"), "Pétalos de Sakura");
  // An unknown id serves as its own title.
  EXPECT_EQ(C::title("outfit", "nope", "lyra"), "nope");
  EXPECT_EQ(C::info("weapon", "jade"), (Dict{{"source", "shop"}, {"price", 300}}));
  EXPECT_EQ(C::catalog("weapon").size(), 10u);
  EXPECT_TRUE(C::catalog("hat").empty());

  // The gift is owned and worn in one step, unlike a purchase. A default or unknown id leaves the
  // state unchanged.
  const Dict gift = C::legacy_gift(C::new_state(), "fenix");
  EXPECT_EQ(gift.get_list("owned"), (List{"weapon:fenix"}));
  EXPECT_EQ(gift.get_text("weapon"), "fenix");
  EXPECT_EQ(C::legacy_gift(C::new_state(), "basica"), C::new_state());
  EXPECT_EQ(C::legacy_gift(C::new_state(), "nope"), C::new_state());
}

TEST(CosmeticsTest, Sanitize) {
  // Two keys survive: the default is never stored, the second jade is a duplicate, and the others
  // lack an id, name an unknown one, use an unknown kind or are not text.
  const Dict raw{{"owned", List{"weapon:basica", "weapon:jade", "weapon:jade", "weapon",
                                "weapon:nope", "hat:jade", 4, "outfit:noche"}},
                 {"weapon", "loto"},
                 {"outfit", "noche"}};
  const Dict s = C::sanitize(raw);
  EXPECT_EQ(s.get_list("owned"), (List{"weapon:jade", "outfit:noche"}));
  // loto is not among the owned keys, so the weapon returns to the default; noche is owned and
  // stays on.
  EXPECT_EQ(s.get_text("weapon"), "basica");
  EXPECT_EQ(s.get_text("outfit"), "noche");
  EXPECT_EQ(C::sanitize(Dict{{"outfit", "cielo"}}).get_text("outfit"), "original");
  EXPECT_EQ(C::sanitize(Value{"x"}), C::new_state());
}

}  // namespace
}  // namespace zerav
