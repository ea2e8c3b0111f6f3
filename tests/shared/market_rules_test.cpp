// The market: piece prices, the fee, publishing limits, sales with their history, and the book
// read back from storage.
#include "shared/market_rules.hpp"

#include <gtest/gtest.h>

#include "shared/items.hpp"

namespace zerav {
namespace {

// Checks the market as a chain of records: publish, sell, remove and sanitize each answer a book,
// which the tests assign back or keep beside the old one. publish answers an empty record when it
// refuses, so a caller has to look before replacing its book. A sale takes the offer off the list,
// credits the seller under "pending" and adds a history line. sanitize rebuilds a stored book so
// that ids are unique and `next` lies above them, which find, sell and remove depend on.
Dict piece(int64_t uid, int rarity, int plus, int grade, std::string_view slot = "weapon") {
  return Items::new_item(uid, slot, rarity, plus, grade);
}

// Goods come either as a piece under "item" or as a named bundle under "lot"; this is the bundle,
// for tests where the goods do not matter.
Dict crystals() {
  return Dict{{"lot", "crystals"}};
}

TEST(MarketTest, ItemPrice) {
  struct Case {
    int rarity, plus, grade;
    int64_t price;
  };
  // The rows fit grade base × rarity factor × (1 + 0.15 × plus), rounded: 16000 × 3.5 × 2.8 is
  // 156800, and 40 × 1.6 × 1.15 is 73.6, so 74. The first row pins the arithmetic as well, since
  // an exact 103.5 would round up to 104.
  const Case cases[] = {
      {0, 1, 1, 103},  // 90 × 1.0 × 1.15 is 103.4999… in 64-bit reals
      {0, 0, 0, 40},   {2, 3, 1, 313},  {3, 12, 7, 156800}, {1, 1, 0, 74},    {1, 0, 0, 64},
      {2, 0, 0, 96},   {3, 0, 0, 140},  {3, 0, 1, 315},     {1, 0, 2, 352},   {3, 0, 3, 1750},
      {2, 0, 4, 2880}, {1, 0, 5, 4800}, {3, 0, 6, 24500},   {2, 0, 7, 38400}, {0, 0, 7, 16000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Market::item_price(piece(1, c.rarity, c.plus, c.grade)), c.price)
        << "rarity " << c.rarity << " +" << c.plus << " grade " << c.grade;
  }
  Dict marked = piece(1, 0, 1, 1);
  marked.set("broken", true);
  marked.set("trans", 3);
  // Neither mark changes the price. An empty record is priced like rarity 0, +0, grade 0.
  EXPECT_EQ(Market::item_price(marked), 103);
  EXPECT_EQ(Market::item_price(Dict{}), 40);
}

TEST(MarketTest, Payout) {
  // The seller gets 95 % cut down to a whole number: 50 gives 47.5, so 47, and 313 gives 297.35,
  // so 297. A price of 1 pays nothing.
  const std::pair<int64_t, int64_t> cases[] = {{60, 57}, {50, 47}, {313, 297}, {20, 19},
                                               {1, 0},   {2, 1},   {21, 19},   {100, 95}};
  for (const auto& [price, paid] : cases) EXPECT_EQ(Market::payout(price), paid) << price;
  // Up to 20 the fee of 5 % is at most one coin, and it is charged as a full coin.
  for (int64_t p = 2; p <= 20; ++p) EXPECT_EQ(Market::payout(p), p - 1) << p;
}

TEST(MarketTest, PublishLimits) {
  Dict book = Market::new_market();
  for (int i = 0; i < Market::MAX_PER_SELLER; ++i) {
    book = Market::publish(book, "ana", "Ana", crystals(), 60);
    ASSERT_FALSE(book.empty());
  }
  EXPECT_EQ(Market::count_of(book, "ana"), 8);
  EXPECT_TRUE(Market::publish(book, "ana", "Ana", crystals(), 60).empty());
  // Ids count from 1 in a new book, so 3 is one of ana's eight offers. Selling it frees a place
  // under her limit.
  const Dict sold = Market::sell(book, 3, "10 Cristal Zerav");
  EXPECT_EQ(Market::count_of(sold, "ana"), 7);
  EXPECT_FALSE(Market::publish(sold, "ana", "Ana", crystals(), 60).empty());

  // A price of 0 is refused here, whereas sanitize raises a stored 0 to 1.
  EXPECT_TRUE(Market::publish(Market::new_market(), "bo", "Bo", crystals(), 0).empty());
  Dict full = Market::new_market();
  List many;
  // Every filler offer has its own seller and bo has none, so only the limit on the whole book can
  // refuse the next one.
  for (int i = 0; i < Market::MAX_LISTINGS; ++i) {
    many.emplace_back(
        Dict{{"id", i + 1}, {"seller", "s" + std::to_string(i)}, {"price", 5}, {"lot", "steel"}});
  }
  full.set("listings", std::move(many));
  EXPECT_TRUE(Market::publish(full, "bo", "Bo", crystals(), 10).empty());

  // Goods cannot bring their own id or price.
  const Dict goods{{"item", piece(7, 1, 0, 0)}, {"id", 99}, {"price", 1}, {"seller", "x"}};
  const Dict one = Market::publish(Market::new_market(), "bo", "Bo", goods, 144);
  const Dict offer = Market::find(one, 1);
  // The order of the keys counts in this comparison: the market's own fields come first, then the
  // goods.
  EXPECT_EQ(offer.keys(),
            (std::vector<std::string>{"id", "seller", "seller_name", "price", "item"}));
  EXPECT_EQ(offer.get_int("price"), 144);
  EXPECT_EQ(offer.get_text("seller"), "bo");
  EXPECT_EQ(one.get_int("next"), 2);
  EXPECT_TRUE(Market::find(one, 2).empty());
}

TEST(MarketTest, SalesPayAndKeepTheNewestHistory) {
  Dict book = Market::new_market();
  book = Market::publish(book, "ana", "Ana", crystals(), 60);
  book = Market::publish(book, "ana", "Ana", Dict{{"lot", "steel"}}, 50);
  const Dict before = book;
  book = Market::sell(book, 1, "10 Cristal Zerav");
  book = Market::sell(book, 2, "5 Hierro Abisal");
  EXPECT_EQ(before.get_list("listings").size(), 2u);  // the book given is never changed
  // Both payouts add up under the seller: 60 pays 57 and 50 pays 47, together 104. The history
  // lines show the full price instead.
  EXPECT_EQ(book.get_dict("pending"), (Dict{{"ana", 104}}));
  EXPECT_EQ(book.get_list("history"),
            (List{"5 Hierro Abisal: 50 de oro", "10 Cristal Zerav: 60 de oro"}));
  EXPECT_TRUE(book.get_list("listings").empty());
  // An unknown id leaves the book as it was.
  EXPECT_EQ(Market::sell(book, 77, "nada"), book);

  Dict busy = Market::new_market();
  // Each round takes the next id even though the book is empty again, so id, price and label all
  // equal i. After 21 sales the line of the first one has dropped out.
  for (int i = 1; i <= 21; ++i) {
    busy = Market::publish(busy, "s" + std::to_string(i), "S", crystals(), i);
    busy = Market::sell(busy, i, "venta " + std::to_string(i));
  }
  const List history = busy.get_list("history");
  ASSERT_EQ(history.size(), 20u);
  EXPECT_EQ(history.front(), Value("venta 21: 21 de oro"));
  EXPECT_EQ(history.back(), Value("venta 2: 2 de oro"));
}

TEST(MarketTest, SanitizeCleansOffers) {
  List history;
  // Even entries are numbers and odd ones text, to show that history lines are turned into text.
  for (int i = 0; i < 30; ++i) history.emplace_back(i % 2 ? Value("línea") : Value(i));
  const Dict raw{
      {"next", 3},
      {"listings",
       List{Dict{{"id", 4}, {"seller", "a"}, {"price", 0}, {"lot", "steel"}},
            Dict{{"id", 5}, {"seller", "a"}, {"lot", "gold"}},
            Dict{{"id", 6}, {"seller", "b"}, {"price", 10}, {"item", Dict{{"slot", "ring"}}}},
            Dict{{"id", 7},
                 {"seller", "b"},
                 {"price", 10},
                 {"lot", "gold"},
                 {"item", piece(3, 1, 2, 0, "ring")}},
            Dict{{"id", 8}, {"price", 9.7}, {"lot", "crystals"}, {"seller_name", 12}}, "junk"}},
      {"pending", Dict{{"a", -5}, {"b", 12}, {"c", "x"}}},
      {"history", std::move(history)}};
  const Dict book = Market::sanitize(raw);
  const List& listings = book.get("listings").list();
  // The bare "gold" lot, the ring with nothing but a slot and the plain string are dropped; ids 4,
  // 7 and 8 stay in their order.
  ASSERT_EQ(listings.size(), 3u);
  // The missing seller name becomes empty text and the price 0 is raised to 1.
  EXPECT_EQ(
      listings[0].dict(),
      (Dict{{"id", 4}, {"seller", "a"}, {"seller_name", ""}, {"price", 1}, {"lot", "steel"}}));
  EXPECT_EQ(listings[1].dict().get_int("id"), 7);  // judged by its piece alone
  EXPECT_EQ(listings[1].dict().get_dict("item").get_int("uid"), 3);
  EXPECT_FALSE(listings[1].dict().has("lot"));
  // Fractions are cut, not rounded: 9.7 becomes 9.
  EXPECT_EQ(listings[2].dict().get_int("price"), 9);
  EXPECT_EQ(listings[2].dict().get_text("seller_name"), "12");
  // The stored counter 3 lies below the highest kept id 8, so it moves to 9.
  EXPECT_EQ(book.get_int("next"), 9);
  // Bad amounts become 0, but their sellers keep an entry.
  EXPECT_EQ(book.get_dict("pending"), (Dict{{"a", 0}, {"b", 12}, {"c", 0}}));
  // Reading back does not shorten the history to the 20 lines that sales keep.
  EXPECT_EQ(book.get_list("history").size(), 30u);
  EXPECT_EQ(book.get_list("history")[0], Value("0"));

  EXPECT_EQ(Market::sanitize(Value{List{}}), Market::new_market());
  // A stored `next` above every id is kept: ids only grow.
  EXPECT_EQ(Market::sanitize(Dict{{"next", 40}}).get_int("next"), 40);
  // An id no counter reaches is numbered anew, so the next offer still gets an id of its own.
  const Dict huge = Market::sanitize(
      Dict{{"next", 3},
           {"listings", List{Dict{{"id", 6.0e54}, {"seller", "b"}, {"price", 5}, {"lot", "steel"}},
                             Dict{{"id", 2}, {"seller", "c"}, {"price", 9}, {"lot", "steel"}}}}});
  const List& offers = huge.get("listings").list();
  ASSERT_EQ(offers.size(), 2u);
  // The offer takes the stored counter 3 as its id, and the counter moves on to 4. The valid id 2
  // is left alone.
  EXPECT_EQ(offers[0].dict().get_int("id"), 3);
  EXPECT_EQ(offers[1].dict().get_int("id"), 2);
  EXPECT_EQ(huge.get_int("next"), 4);
  EXPECT_EQ(Market::sanitize(Dict{{"next", 9.0e18}}).get_int("next"), Market::ID_LIMIT);
}

// Two stored offers with one id: withdrawing one seller's offer must leave the other's.
TEST(MarketTest, RepeatedIdsBecomeUniqueSoAWithdrawalTakesOneOffer) {
  const Dict raw{
      {"next", 6},
      {"listings", List{Dict{{"id", 5}, {"seller", "ana"}, {"price", 60}, {"lot", "crystals"}},
                        Dict{{"id", 5}, {"seller", "bo"}, {"price", 50}, {"lot", "steel"}},
                        Dict{{"seller", "cy"}, {"price", 50}, {"lot", "steel"}},
                        Dict{{"seller", "di"}, {"price", 50}, {"lot", "steel"}}}}};
  const Dict book = Market::sanitize(raw);
  const List& listings = book.get("listings").list();
  ASSERT_EQ(listings.size(), 4u);
  EXPECT_EQ(listings[0].dict().get_int("id"), 5);  // the first keeps its id
  EXPECT_EQ(listings[1].dict().get_int("id"), 6);
  // A missing id reads as 0. The first such offer keeps it; the second repeats it and takes 7,
  // after bo took 6.
  EXPECT_EQ(listings[2].dict().get_int("id"), 0);
  EXPECT_EQ(listings[3].dict().get_int("id"), 7);
  EXPECT_EQ(book.get_int("next"), 8);

  const Dict withdrawn = Market::remove(book, 5);
  ASSERT_EQ(withdrawn.get_list("listings").size(), 3u);
  EXPECT_EQ(Market::find(withdrawn, 6).get_text("seller"), "bo");
  EXPECT_TRUE(Market::find(withdrawn, 5).empty());
  // A clean book passes through unchanged, so loading it again does not renumber its offers.
  EXPECT_EQ(Market::sanitize(withdrawn), withdrawn);
}

}  // namespace
}  // namespace zerav
