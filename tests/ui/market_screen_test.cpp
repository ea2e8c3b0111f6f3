// The market screen: the record's cleaning, filters, search, the sell list's lots and pieces,
// the offers' captions and gold checks, the history, and what opening sends and keeps.
#include "ui/market_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/items.hpp"
#include "shared/market_rules.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

using Texts = std::vector<std::string>;

// The piece inside gets the listing's id plus 100, so the two ids cannot be confused: a row whose
// value is "1" took it from the listing, since the piece of that listing is 101.
Dict item_listing(int64_t id, std::string_view slot, int64_t price, bool mine = false) {
  return Dict{{"id", id},
              {"price", price},
              {"mine", mine},
              {"seller_name", "Wen"},
              {"item", Items::new_item(id + 100, slot, 1, 0, 0)}};
}

// Same outer fields as a piece's listing, but with "lot" in place of "item". The seller is "Li"
// here and "Wen" there, which shows up in the row texts.
Dict lot_listing(int64_t id, std::string_view lot, int64_t price, bool mine = false) {
  return Dict{{"id", id}, {"price", price}, {"mine", mine}, {"seller_name", "Li"}, {"lot", lot}};
}

// Builds the record as the screen receives it, keeping the order of the listings, because the
// tests compare rows by position. The vector is taken by value so that its entries can be moved
// out.
Dict market_of(int64_t gold, std::vector<Dict> listings, List history = {}) {
  List l;
  for (Dict& d : listings) l.push_back(std::move(d));
  return Dict{{"gold", gold}, {"listings", l}, {"history", history}};
}

// Row values are text, so listing 10 comes back as "10". The order of the rows is kept, which
// makes each comparison check sequence as well as content.
Texts ids(const std::vector<MarketScreen::Row>& rows) {
  Texts out;
  for (const auto& r : rows) out.push_back(r.value);
  return out;
}

TEST(MarketRules, FiltersAndSearch) {
  // One listing for each of nine slots and two lots, numbered 1 to 11 so that every filter should
  // return an unbroken run of ids.
  const Dict m = market_of(
      0,
      {item_listing(1, "weapon", 50), item_listing(2, "helmet", 50), item_listing(3, "armor", 50),
       item_listing(4, "bracers", 50), item_listing(5, "gloves", 50), item_listing(6, "boots", 50),
       item_listing(7, "ring", 50), item_listing(8, "amulet", 50), item_listing(9, "talisman", 50),
       lot_listing(10, "steel", 50), lot_listing(11, "crystals", 60)});
  EXPECT_EQ(ids(MarketScreen::offer_rows(m, "", "", "kaelen")).size(), 11u);
  EXPECT_EQ(ids(MarketScreen::offer_rows(m, "weapon", "", "kaelen")), (Texts{"1"}));
  // The filter "armor" is wider than the slot "armor": it also takes helmet, bracers, gloves and
  // boots. "jewel" likewise groups ring, amulet and talisman.
  EXPECT_EQ(ids(MarketScreen::offer_rows(m, "armor", "", "kaelen")),
            (Texts{"2", "3", "4", "5", "6"}));
  EXPECT_EQ(ids(MarketScreen::offer_rows(m, "jewel", "", "kaelen")), (Texts{"7", "8", "9"}));
  EXPECT_EQ(ids(MarketScreen::offer_rows(m, "lot", "", "kaelen")), (Texts{"10", "11"}));
  // "Hierro" names the steel lot and every piece of the grade-D set "de Hierro del Refugio".
  const auto iron = MarketScreen::offer_rows(m, "", "  HIERRO ", "kaelen");
  // "ierro" leaves out the first letter so that the check does not depend on its case. How many
  // pieces match is left open here; the lot filter below fixes an exact result.
  for (const auto& r : iron) {
    EXPECT_NE(r.text.find("ierro"), std::string::npos) << r.text;
  }
  // The search ignores the surrounding spaces and the upper case, and works together with the
  // filter: lot 11 passes "lot" but not the search, so only the steel lot is left.
  EXPECT_EQ(ids(MarketScreen::offer_rows(m, "lot", "  HIERRO ", "kaelen")), (Texts{"10"}));
  EXPECT_EQ(MarketScreen::offer_rows(m, "lot", "  HIERRO ", "kaelen")[0].text,
            "5 Hierro Abisal\n50 de oro, de Li");
}

TEST(MarketRules, OffersGoldAndSellList) {
  // The gold is one short of the first offer. The second costs 300, far more than the player has,
  // yet its button must be enabled because it is the player's own and withdrawing it does not
  // depend on gold.
  const Dict m = market_of(119, {item_listing(1, "ring", 120), lot_listing(2, "steel", 300, true)});
  auto rows = MarketScreen::offer_rows(m, "", "", "kaelen");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].caption, "Comprar");
  EXPECT_EQ(rows[0].op, "market_buy");
  EXPECT_FALSE(rows[0].enabled) << "119 gold does not buy a 120 offer";
  EXPECT_EQ(rows[1].caption, "Retirar");
  EXPECT_EQ(rows[1].op, "market_cancel");
  EXPECT_TRUE(rows[1].enabled);
  EXPECT_NE(rows[1].text.find("de vos"), std::string::npos);
  Dict rich = m;
  rich.set("gold", 120);
  EXPECT_TRUE(MarketScreen::offer_rows(rich, "", "", "kaelen")[0].enabled) << "equal gold buys";

  // Each lot sits at the edge of its size: 9 crystals are one short of a lot of 10, while 5 steel
  // are exactly one lot.
  Dict status = BaseScreen::default_status();
  status.set("crystals", 9);
  status.set("steel", 5);
  // The added ring becomes piece 2, the id used below to find it, to read its sell row and to
  // equip it.
  Dict gear = Items::add(Items::starting_gear(), "ring", 1, 0);
  auto sells = MarketScreen::sell_rows(gear, status, "kaelen");
  ASSERT_EQ(sells.size(), 3u) << "two lots and the unworn ring, not the worn weapon";
  EXPECT_EQ(sells[0].text, "10 Cristal Zerav  (60 de oro)");
  EXPECT_FALSE(sells[0].enabled) << "9 crystals";
  EXPECT_TRUE(sells[1].enabled) << "5 steel";
  EXPECT_EQ(sells[2].op, "market_sell");
  EXPECT_EQ(sells[2].value, "2");
  // Name and price are computed from the item and market rules, so this checks how the row is put
  // together and keeps holding if those rules change a price.
  EXPECT_EQ(sells[2].text, fmt::format("{}  ({} de oro)", Items::name_of(Items::find(gear, 2)),
                                       Market::item_price(Items::find(gear, 2))));
  status.set("crystals", 10);
  EXPECT_TRUE(MarketScreen::sell_rows(gear, status, "kaelen")[0].enabled);
  // equip hands back the changed gear, so the result has to be assigned. With the ring worn only
  // the two lots remain, three rows becoming two.
  gear = Items::equip(gear, 2);
  EXPECT_EQ(MarketScreen::sell_rows(gear, status, "kaelen").size(), 2u) << "worn: not offered";
}

TEST(MarketRules, SanitizeKeepsWhatTheScreenCanShow) {
  // Six entries go in and two survive, listings 1 and 5. The lot "oro", the id given as text, the
  // piece with the slot "cape" and the bare string are all dropped, without taking their valid
  // neighbours along.
  Dict raw;
  raw.set("gold", -5);
  List listings;
  listings.push_back(lot_listing(1, "steel", 0));
  listings.push_back(lot_listing(2, "oro", 10));
  listings.push_back(Dict{{"id", "x"}, {"lot", "steel"}});
  listings.push_back(Dict{{"id", 4}, {"price", 8}, {"item", Dict{{"slot", "cape"}}}});
  listings.push_back(item_listing(5, "boots", 90));
  listings.push_back("nada");
  raw.set("listings", listings);
  List history;
  // 25 lines and one number make 26 entries, more than the 20 the record may keep.
  for (int i = 0; i < 25; ++i) history.push_back(fmt::format("venta {}", i));
  history.push_back(7);
  raw.set("history", history);
  const Dict m = MarketScreen::sanitize(Value(raw));
  EXPECT_EQ(m.get_int("gold"), 0);
  ASSERT_EQ(m.sub_list("listings").size(), 2u);
  // A price of 0 is raised to 1 and the listing stays; a low price alone is no reason to drop it.
  EXPECT_EQ(m.sub_list("listings")[0].dict().get_int("price"), 1);
  EXPECT_EQ(m.sub_list("history").size(), 20u);
  // Input that is no record at all still gives one that the other functions can read, here with
  // the fallback history line and no offers.
  const Dict none = MarketScreen::sanitize(Value("roto"));
  EXPECT_EQ(MarketScreen::history_text(none), "Todavía no se vendió nada.");
  EXPECT_TRUE(MarketScreen::offer_rows(none, "", "", "kaelen").empty());
}

TEST(MarketScreenTest, OpeningRefreshesAndKeepsFilterAndSearch) {
  SceneTree tree;
  auto& screen = tree.root().make_child<MarketScreen>();
  std::vector<std::pair<std::string, std::string>> sent;
  // Requests are kept in order, so the checks below can rely on position: the first opening's list
  // request, then the purchase, and last the list request of the second opening.
  screen.world_requested.connect(
      [&](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  screen.open();
  EXPECT_EQ(sent, (std::vector<std::pair<std::string, std::string>>{{"market_list", ""}}));
  EXPECT_EQ(screen.gold_line(), "Oro 0");
  // An empty result still shows one entry, the message, so a size of 1 does not by itself mean
  // there is an offer.
  EXPECT_EQ(screen.shown_offers().size(), 1u);
  EXPECT_EQ(screen.shown_offers()[0].first, "No hay ofertas con ese filtro.");
  EXPECT_EQ(screen.history(), "Todavía no se vendió nada.");
  screen.set_gear(Items::starting_gear());
  screen.set_market(
      Value(market_of(500, {item_listing(1, "weapon", 120), lot_listing(2, "steel", 50)},
                      List{"Anillo: 64 de oro"})));
  EXPECT_EQ(screen.gold_line(), "Oro 500");
  EXPECT_EQ(screen.history(), "Anillo: 64 de oro");
  // Button 4 is the lot filter. It leaves listing 2 alone on show, so the press on the first entry
  // must send "market_buy" with "2". That request being sent[1] also proves that setting gear,
  // market and filter sent nothing.
  screen.filter_button(4)->pressed.emit();
  EXPECT_EQ(screen.filter(), "lot");
  ASSERT_EQ(screen.shown_offers().size(), 1u);
  screen.shown_offers()[0].second->pressed.emit();
  // "abisal" matches "Hierro Abisal", so the steel lot stays on show and the single entry after
  // reopening is a real offer, not the empty message.
  screen.search_field()->set_text("abisal");
  screen.set_search("abisal");
  screen.hide();
  screen.open();
  EXPECT_EQ(screen.filter(), "lot");
  EXPECT_EQ(screen.search(), "abisal");
  EXPECT_EQ(screen.shown_offers().size(), 1u);
  EXPECT_EQ(sent.back(), (std::pair<std::string, std::string>{"market_list", ""}));
  EXPECT_EQ(sent[1], (std::pair<std::string, std::string>{"market_buy", "2"}));
  // Listing 1 holds piece 101, so building that piece again with the same arguments gives the name
  // to expect for this hero. Only the start of the text is compared, as price and seller follow
  // the name.
  screen.set_hero("lyra");
  screen.choose_filter("weapon");
  screen.set_search("");
  ASSERT_EQ(screen.shown_offers().size(), 1u);
  EXPECT_TRUE(screen.shown_offers()[0].first.starts_with(
      Items::name_of(Items::new_item(101, "weapon", 1, 0, 0), "lyra")))
      << "the hero names the pieces";
}

}  // namespace
