// The world's shared constants: domains, zones, the cleaners, room time and the chest winner.
#include "shared/rules.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "shared/domains.hpp"
#include "shared/events_db.hpp"

namespace zerav {
namespace {

// Puts a point on the ground. Whole numbers such as 12 or 400 are exact as floats, so the cases
// that lie right on an edge are not moved by rounding.
glm::vec3 at(double x, double z) {
  return {static_cast<float>(x), 0.0f, static_cast<float>(z)};
}

TEST(Domains, IndexRoundsHalvesUpAndClamps) {
  // Domain centres are 400 apart along x, and the index is x / 400 rounded, then held to 0..3. So
  // 200 gives 0.5 and goes up to 1, 199.9 stays at 0, and 9000 stops at 3.
  const std::pair<double, int> cases[] = {{200, 1},   {600, 2},  {1000, 3},  {-200, 0},
                                          {-5000, 0}, {9000, 3}, {199.9, 0}, {0, 0},
                                          {400, 1},   {1200, 3}, {799, 2}};
  for (auto [x, d] : cases) EXPECT_EQ(Domains::index_of(at(x, 0)), d) << x;
  // NaN needs its own answer: it compares false with everything, and converting it to an integer
  // is undefined in C++.
  EXPECT_EQ(Domains::index_of(glm::vec3(NAN, 0, 0)), 0);
  EXPECT_FALSE(Domains::is_room(at(400, 0)));
  EXPECT_TRUE(Domains::is_room(at(600, 0)));
  // 1100 / 400 = 2.75 rounds to domain 3, whose centre is x = 1200; the point's z plays no part.
  EXPECT_EQ(Domains::center_of(at(1100, 5)), glm::vec3(1200, 0, 0));
  EXPECT_EQ(Rules::half_of(2), 48.0);
  EXPECT_EQ(Domains::PORTALS[0].to, 1);
  EXPECT_EQ(Domains::PORTALS[1].arrive, glm::vec3(0, 0, 4.5f));
}

TEST(Rules, ZonesAtTheirEdges) {
  using Z = Rules::Zone;
  struct Case {
    glm::vec3 p;
    Z zone;
  };
  // The radii include their edge: 12 m is still SAFE and 12.01 m is ROAD. Points in no special
  // area, or in a room's centre, are ROAD.
  const Case cases[] = {
      {at(12, 0), Z::SAFE},     // exactly 12 m from the valley centre
      {at(400, -12), Z::SAFE},  // exactly 12 m from the ruins centre
      {at(12.01, 0), Z::ROAD},     {at(0, -38), Z::CONTESTED},  // exactly 10 m from vein 0
      {at(30, -20), Z::CONTESTED},                              // exactly 10 m from the boss spot
      {at(422, -9), Z::CONTESTED},                              // vein 3
      {at(800, 0), Z::ROAD},                                    // rooms have no SAFE area
      {at(1200, 0), Z::ROAD},      {at(60, 60), Z::ROAD},
  };
  for (const auto& c : cases) EXPECT_EQ(Rules::zone_at(c.p), c.zone) << c.p.x << "," << c.p.z;
  // Both ends must be CONTESTED. These two are about 44 m apart, so they need not share the same
  // vein or boss spot; a SAFE target or an attacker on the ROAD is enough to refuse.
  EXPECT_TRUE(Rules::can_damage(at(0, -30), at(27, 5)));
  EXPECT_FALSE(Rules::can_damage(at(0, -30), at(0, 0)));
  EXPECT_FALSE(Rules::can_damage(at(60, 60), at(0, -30)));
  // Height is ignored: the result is the 3-4-5 triangle on x and z.
  EXPECT_DOUBLE_EQ(Rules::flat_distance({0, 100, 0}, {3, -5, 4}), 5.0);
}

TEST(Rules, SanitizeName) {
  // Unusable characters go first, then the outer spaces, then everything past 16 characters. Stars
  // around a space therefore leave nothing and yield the default name. A tab is dropped, not
  // turned into a space, and so is a byte that is not valid UTF-8. The literal with \xff is split
  // because the b of "byte" would otherwise be read as another hex digit.
  const std::pair<std::string, std::string> cases[] = {
      {"     ", "Discípulo"},
      {"★★★ 😀", "Discípulo"},
      {"", "Discípulo"},
      {"Ñandú-Élan_07", "Ñandú-Élan_07"},
      {"Li\tMu", "LiMu"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
      {"  Sora  ", "Sora"},
      {"abcdefghijklmno pq", "abcdefghijklmno "},  // the cut follows the trim
      {"bad\xff"
       "byte",
       "badbyte"},
  };
  for (const auto& [raw, want] : cases) EXPECT_EQ(Rules::sanitize_name(raw), want) << raw;
  // A typed name of no name characters stays empty rather than naming the default name.
  for (const auto& [raw, want] : cases) {
    EXPECT_EQ(Rules::typed_name(raw), want == "Discípulo" ? "" : want) << raw;
  }
  EXPECT_EQ(Rules::typed_name(" : "), "");
  // The default name typed by hand is kept, so an empty result means that nothing usable was
  // typed.
  EXPECT_EQ(Rules::typed_name("Discípulo"), "Discípulo");
}

TEST(Rules, SanitizeChat) {
  // Unlike in names, tabs and line breaks become spaces here, so words stay apart.
  EXPECT_EQ(Rules::sanitize_chat("hola\tmundo\ncruel"), "hola mundo cruel");
  EXPECT_EQ(Rules::sanitize_chat(std::string(300, 'x')).size(), 90u);
  EXPECT_EQ(Rules::sanitize_chat("\x01\x02\x1f\t\n"), "");
  // The trim takes spaces, but the DEL character is kept.
  EXPECT_EQ(Rules::sanitize_chat("  a\x7f  "), "a\x7f");
  // The first cut is 180 code points, not bytes.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "ñ";
  EXPECT_EQ(Rules::sanitize_chat(accents).size(), 180u);  // 90 two-byte letters
  // The x is character 201 and falls to the first cut of 180; the spaces left are then trimmed to
  // nothing.
  EXPECT_EQ(Rules::sanitize_chat(std::string(200, ' ') + "x"), "");
}

TEST(Events, RoomTime) {
  // A full day is 600 for the cistern and 300 for the sanctum. Yesterday's 10 and 5 are ignored
  // because the day differs.
  const Dict yesterday{{"day", "2026-12-30"}, {"cistern", 10.0}, {"sanctum", 5.0}};
  EXPECT_EQ(Events::room_left(yesterday, "cistern", "2026-12-31"), 600.0);
  EXPECT_EQ(Events::room_left(yesterday, "sanctum", "2026-12-31"), 300.0);
  // Stored values are held between 0 and the room's full time, so -5 reads as 0 and 9999 as 300.
  const Dict today{{"day", "2026-12-31"}, {"cistern", -5}, {"sanctum", 9999}};
  EXPECT_EQ(Events::room_left(today, "cistern", "2026-12-31"), 0.0);
  EXPECT_EQ(Events::room_left(today, "sanctum", "2026-12-31"), 300.0);
  EXPECT_EQ(Events::room_left(Dict{{"day", "2026-12-31"}}, "cistern", "2026-12-31"), 600.0);

  // Spending from an empty record writes a full one: the day and both rooms. Taking 700 from 600
  // stops at 0.
  const Dict spent = Events::spend(Dict{}, "cistern", "2026-12-31", 700.0);
  EXPECT_EQ(spent.get_float("cistern"), 0.0);
  EXPECT_EQ(spent.get_float("sanctum"), 300.0);
  EXPECT_EQ(spent.get_text("day"), "2026-12-31");
  EXPECT_EQ(spent.keys(), (std::vector<std::string>{"day", "cistern", "sanctum"}));

  const Dict later = Events::spend(spent, "sanctum", "2026-12-31", 100.0);
  EXPECT_EQ(later.get_float("sanctum"), 200.0);
  EXPECT_EQ(later.get_float("cistern"), 0.0);
  EXPECT_EQ(spent.get_float("sanctum"), 300.0);  // the input is unchanged
  // A record of an earlier day resets every room first.
  EXPECT_EQ(Events::spend(later, "sanctum", "2027-01-01", 1.0).get_float("cistern"), 600.0);
}

TEST(Events, ChestWinner) {
  using Held = std::vector<std::pair<int64_t, double>>;
  // 0 stands for no winner, which is also the answer when the best time held is 0.
  EXPECT_EQ(Events::chest_winner(Held{}), 0);
  EXPECT_EQ(Events::chest_winner(Held{{4, 0.0}}), 0);
  // On a tie the first listed wins, as a later holder needs strictly more time.
  EXPECT_EQ(Events::chest_winner(Held{{7, 3.0}, {9, 3.0}}), 7);
  EXPECT_EQ(Events::chest_winner(Held{{7, 3.0}, {9, 3.5}, {2, 1.0}}), 9);
  // The Dict form goes by entry order too, so 9 beats 7 here; the key "x" is no player id and
  // loses despite its 50.
  EXPECT_EQ(Events::chest_winner(Dict{{"9", 3.0}, {"7", 3.0}, {"x", 50.0}}), 9);
}

}  // namespace
}  // namespace zerav
