// Menu badge counts from a badge input.
#include "shared/badges.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

TEST(BadgesTest, ComputeAndTotal) {
  // A negative count becomes 0 and a true flag counts as 1. The wallet holds exactly the cost,
  // which is enough for cultivo. Badges with no input still appear, as 0.
  const Dict b = Badges::compute(Dict{{"missions", -2},
                                      {"checkin", true},
                                      {"meridian_cost", Dict{{"gold", 100}}},
                                      {"wallet", Dict{{"gold", 100}}}});
  EXPECT_EQ(b, (Dict{{"missions", 0},
                     {"checkin", 1},
                     {"board", 0},
                     {"cultivo", 1},
                     {"mail", 0},
                     {"rooms", 0},
                     {"chest", 0}}));
  // An empty cost means there is nothing to buy, so cultivo stays 0 however full the wallet is.
  const Dict rich = Badges::compute(Dict{{"meridian_cost", Dict{}},
                                         {"wallet", Dict{{"gold", 1000000}}},
                                         {"chest_open", true},
                                         {"rooms_left", 2},
                                         {"board", 4}});
  EXPECT_EQ(rich.get_int("cultivo"), 0);
  EXPECT_EQ(rich.get_int("chest"), 1);
  EXPECT_EQ(rich.get_int("rooms"), 2);
  EXPECT_EQ(rich.get_int("board"), 4);

  // Each item in the cost must be covered: plenty of gold does not make up for steel that the
  // wallet lacks.
  EXPECT_FALSE(Badges::affordable(Dict{{"gold", 100}, {"steel", 1}}, Dict{{"gold", 500}}));
  EXPECT_TRUE(
      Badges::affordable(Dict{{"gold", 100}, {"steel", 1}}, Dict{{"gold", 100}, {"steel", 1}}));
  EXPECT_EQ(Badges::total(Dict{{"missions", 2}, {"checkin", 1}, {"rooms", 3}}), 6);
  // Keys that are not badges are left out of the sum.
  EXPECT_EQ(Badges::total(Dict{{"other", 9}}), 0);
}

}  // namespace
}  // namespace zerav
