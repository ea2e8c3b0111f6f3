/*
 * Checks the region card from its data to its place on screen: the text rows, the state of the
 * region's vein, and the geometry and pin choice of the map. The rows and the fort state both read
 * owner, attacker and progress from separate lists that share one index, the vein's own number. A
 * built vein is what makes those lists matter; an unbuilt one is passed over.
 */
#include "shared/region_card.hpp"

#include <gtest/gtest.h>

#include "shared/boss_encounter_manager.hpp"

namespace zerav {
namespace {

// Supplies the level, power and PvP values behind the first three rows; bosses, veins and dominion
// are what the tests vary.
Dict region(List bosses, List veins, bool dominion = false) {
  return Dict{{"level_range", List{13, 25}},      {"recommended_pc", List{3108, 3980}},
              {"pvp_mode", "contested_areas"},    {"boss_ids", std::move(bosses)},
              {"mining_veins", std::move(veins)}, {"valley_dominion", dominion}};
}

Dict vein(int index, bool built = true) {
  return Dict{{"built", built}, {"vein", index}};
}

TEST(RegionCard, RowsOfACard) {
  const auto first = Bosses::by_index(1);
  const auto second = Bosses::by_index(2);
  ASSERT_FALSE(first.empty());
  const Dict r = region(List{1, 2}, List{vein(1)}, true);
  // The region's vein has index 1, so slot 1 of each list belongs to it: owner Loto, attacker
  // Garra, progress 0.426, shown rounded as 43 %. Slot 0 is filler.
  const List owners{"", "Loto"};
  const auto rows =
      RegionCard::rows(r, owners, "", List{"", "Garra"}, List{0.0, 0.426}, "Loto", 10);
  using Row = RegionCard::Row;
  EXPECT_EQ(rows, (std::vector<Row>{
                      {"Nivel", "13 a 25"},
                      {"Poder recomendado", "3108 a 3980"},
                      {"PvP", "En vetas y claros de jefe"},
                      {"Jefes", first.get_text("name_es") + "\n" + second.get_text("name_es")},
                      {"Veta de cristal", "Clan Loto"},
                      {"En ataque", "Clan Garra, 43 %"},
                      {"Dominio del Valle", "Nadie todavía"},
                      {"Impuesto de minería", "10 % para el clan Loto"},
                  }));
  // Without a built vein, dominion or tax clan just the four fixed rows remain, and an empty boss
  // list still gets its row.
  const auto plain = RegionCard::rows(region(List{}, List{vein(0, false)}), List{}, "");
  ASSERT_EQ(plain.size(), 4u) << "an unbuilt vein has no row";
  EXPECT_EQ(plain[3], (Row{"Jefes", "Ninguno"}));
}

TEST(RegionCard, FortStates) {
  // The built vein is second in the region but carries index 2, so a lookup by position would read
  // the wrong slot of the lists.
  const Dict r = region(List{}, List{vein(0, false), vein(2)});
  EXPECT_FALSE(RegionCard::fort(region(List{}, List{vein(0, false)}), {}, {}, {}).has);
  const List owners{"", "", "Loto"};
  EXPECT_EQ(RegionCard::fort(r, owners, List{"", "", "Loto"}, List{0, 0, 0.5}).fort,
            (RegionCard::Fort{"Loto", "", 0.0}))
      << "an owner cannot attack its own vein";
  // An attacker with no progress is not reported either.
  EXPECT_EQ(RegionCard::fort(r, owners, List{"", "", "Garra"}, List{0, 0, 0.0}).fort,
            (RegionCard::Fort{"Loto", "", 0.0}));
  // An owner list too short for the index reads as no owner, and the attack still shows.
  EXPECT_EQ(RegionCard::fort(r, List{}, List{"", "", "Garra"}, List{0, 0, 0.25}).fort,
            (RegionCard::Fort{"", "Garra", 0.25}));
}

TEST(RegionCard, PlacementFitAndPins) {
  using R = RegionCard::Rect;
  // The card sits 40 to the right of the pin and is centred on it in height: 100 + 40 = 140, 300 -
  // 100 / 2 = 250.
  EXPECT_EQ(RegionCard::place({100, 300}, {200, 100}, {1280, 720}), (R{{140, 250}, {200, 100}}));
  // Here it goes to the left, 1000 - 40 - 200 = 760, and the height 10 - 50 = -40 is held at 0.
  EXPECT_EQ(RegionCard::place({1000, 10}, {200, 100}, {1280, 720}), (R{{760, 0}, {200, 100}}));
  // A card wider than the screen starts at the left edge rather than at a negative x.
  EXPECT_EQ(RegionCard::place({100, 300}, {2000, 100}, {1280, 720}).pos.x, 0.0);
  // The scale is the smaller ratio, 1000 / 2000 = 0.5, giving 1000 x 500; the spare 500 of height
  // is split, 250 above.
  EXPECT_EQ(RegionCard::fit({2000, 1000}, {1000, 1000}), (R{{0, 250}, {1000, 500}}));
  // Tapping the open pin closes it, another pin replaces it, and a tap on nothing closes it.
  EXPECT_EQ(RegionCard::tap("a", "a"), "");
  EXPECT_EQ(RegionCard::tap("a", "b"), "b");
  EXPECT_EQ(RegionCard::tap("a", ""), "");
  // The first name wins whenever it is not empty; the second is the fallback.
  EXPECT_EQ(RegionCard::shown("b", "a"), "b");
  EXPECT_EQ(RegionCard::shown("", "a"), "a");
}

}  // namespace
}  // namespace zerav
