/*
 * Keeps the market as a plain record of offers, gold owed to sellers and recent sales. Transitions
 * take a book and return a new one, leaving the given book as it was, so the caller must store the
 * result. An offer enters through publish, is looked up by id, and leaves through remove or
 * through sell, which also credits the seller. A stored book goes through sanitize, which makes
 * ids unique again and drops offers whose goods are not valid.
 */
#include "shared/market_rules.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/numbers.hpp"
#include "shared/items.hpp"
#include "shared/world_records.hpp"

namespace zerav::Market {

namespace {

// Any stored value as text: texts stay, nil is empty, anything else is written as JSON.
using Records::text_of;
using Records::whole;
// Returns a reference into the book, or to a shared empty list when the field is no list, so it
// must not outlive the book.
const List& listings_of(const Dict& book) {
  static const List empty;
  const Value& v = book.get("listings");
  return v.is_list() ? v.list() : empty;
}

int64_t id_of(const Value& offer) {
  // 0 also stands for an entry that is no record, which is why find and remove test is_dict
  // besides the id.
  return offer.is_dict() ? whole(offer.dict().get("id"), 0) : 0;
}

// One stored offer cleaned, or nil when it is dropped.
Value clean_offer(const Dict& raw) {
  Dict offer{{"id", whole(raw.get("id"), 0)},
             {"seller", text_of(raw.get("seller"))},
             {"seller_name", text_of(raw.get("seller_name"))},
             {"price", std::max<int64_t>(1, whole(raw.get("price"), 1))}};
  if (raw.has("item")) {
    // Wraps the item as the only piece of a gear record, so that it obeys the same rules as a
    // character's gear. An empty list afterwards means the piece was malformed, and the offer goes
    // with it.
    const Dict gear = Items::sanitize(
        Dict{{"items", List{raw.get("item")}}, {"equipped", Dict{}}, {"next_uid", 1}});
    const List& items = gear.get("items").list();
    if (items.empty()) return {};
    offer.set("item", items.front());
    return offer;
  }
  const Value& key = raw.get("lot");
  if (!key.is_text() || !lot(key.text())) return {};
  offer.set("lot", key);
  return offer;
}

}  // namespace

const Lot* lot(std::string_view key) {
  for (const Lot& l : LOTS) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

Dict new_market() {
  return Dict{{"next", 1}, {"listings", List{}}, {"pending", Dict{}}, {"history", List{}}};
}

int64_t item_price(const Dict& item) {
  // All three values are clamped before use, as grade and rarity index tables. A rare piece at +4
  // costs its grade price x 1.6 x (1 + 0.15 x 4), which is 2.56 times that price.
  const auto grade = static_cast<size_t>(
      num::clamp_int(whole(item.get("grade"), 0), 0, static_cast<int64_t>(GRADE_PRICE.size()) - 1));
  const auto rarity =
      static_cast<size_t>(num::clamp_int(whole(item.get("rarity"), 0), 0, Items::RARITIES - 1));
  const auto plus =
      static_cast<double>(num::clamp_int(whole(item.get("plus"), 0), 0, Items::MAX_PLUS));
  // The order of the products is part of the rule: both peers must land on the same side of .5.
  const double base = static_cast<double>(GRADE_PRICE[grade]) * Items::RARITY_POWER[rarity];
  return num::round_half_away(base * (1.0 + 0.15 * plus));
}

int64_t payout(int64_t price) {
  const int64_t share = num::sat_mul(price, FEE_PERCENT);
  // Adding 99 before dividing could overflow on a saturated share, so the remainder is tested
  // instead. A share of 250 gives a fee of 3.
  const int64_t fee = share / 100 + (share % 100 > 0 ? 1 : 0);  // rounded up
  return price - fee;
}

int count_of(const Dict& book, std::string_view seller) {
  const List& listings = listings_of(book);
  return static_cast<int>(std::count_if(listings.begin(), listings.end(), [seller](const Value& o) {
    return o.is_dict() && o.dict().get_text("seller") == seller;
  }));
}

Dict publish(const Dict& book, std::string_view seller, std::string_view seller_name,
             const Dict& goods, int64_t price) {
  // An empty record signals refusal, so the caller must test for it before replacing its book.
  if (price < 1 || listings_of(book).size() >= static_cast<size_t>(MAX_LISTINGS) ||
      count_of(book, seller) >= MAX_PER_SELLER) {
    return {};
  }
  const int64_t id = std::max<int64_t>(1, book.get_int("next", 1));
  Dict offer{{"id", id}, {"seller", seller}, {"seller_name", seller_name}, {"price", price}};
  for (const auto& [key, value] : goods) {
    // The goods may only add keys; they cannot replace the id, seller, name or price set above.
    if (!offer.has(key)) offer.set(key, value);
  }
  Dict out = book;
  List listings = listings_of(book);
  listings.emplace_back(std::move(offer));
  out.set("listings", std::move(listings));
  out.set("next", num::sat_add(id, 1));
  return out;
}

Dict find(const Dict& book, int64_t id) {
  for (const Value& offer : listings_of(book)) {
    if (offer.is_dict() && id_of(offer) == id) return offer.dict();
  }
  return {};
}

Dict remove(const Dict& book, int64_t id) {
  List kept;
  for (const Value& offer : listings_of(book)) {
    // Entries that are no records are kept, and an unknown id leaves the listings as they were.
    if (id_of(offer) != id || !offer.is_dict()) kept.push_back(offer);
  }
  Dict out = book;
  out.set("listings", std::move(kept));
  return out;
}

Dict sell(const Dict& book, int64_t id, std::string_view label) {
  const Dict offer = find(book, id);
  // An unknown id returns the book unchanged, so selling an offer a second time credits nobody.
  if (offer.empty()) return book;
  const int64_t price = offer.get_int("price", 0);
  Dict out = remove(book, id);
  Dict pending = book.get_dict("pending");
  const std::string seller = offer.get_text("seller");
  // Earnings add up under the seller's key until something else clears them; the amount is the
  // price less the fee.
  pending.set(seller, num::sat_add(pending.get_int(seller, 0), payout(price)));
  out.set("pending", std::move(pending));
  // The new line goes first and older ones follow up to HISTORY lines, so the oldest drop off.
  List history{Value(fmt::format("{}: {} de oro", label, price))};
  for (const Value& line : book.get_list("history")) {
    if (history.size() >= static_cast<size_t>(HISTORY)) break;
    history.push_back(line);
  }
  out.set("history", std::move(history));
  return out;
}

Dict sanitize(const Value& raw) {
  Dict book = new_market();
  if (!raw.is_dict()) return book;
  const Dict& in = raw.dict();
  // The stored `next` counts too, so that ids keep growing after the newest offers are gone.
  // Ids from ID_LIMIT up are not believed (no counter gets there; a saturated one would leave no
  // room for the next offer): such an offer is numbered anew like a repeated one.
  int64_t next = std::clamp<int64_t>(whole(in.get("next"), 1), 1, ID_LIMIT);
  List listings;
  const Value& raw_listings = in.get("listings");
  if (raw_listings.is_list()) {
    for (const Value& o : raw_listings.list()) {
      if (!o.is_dict()) continue;
      Value offer = clean_offer(o.dict());
      if (offer.is_nil()) continue;
      // This pass lifts next above every believed id before any offer is renumbered, so a new
      // number cannot hit an id further down the list.
      if (id_of(offer) < ID_LIMIT) next = std::max(next, id_of(offer) + 1);
      listings.push_back(std::move(offer));
    }
  }
  std::unordered_set<int64_t> seen;
  for (Value& offer : listings) {
    // The first offer with an id keeps it. With ids 5, 5, 9 and a stored next of 3, next rises to
    // 10, the second 5 becomes 10 and next ends at 11.
    if (id_of(offer) < ID_LIMIT && seen.insert(id_of(offer)).second) continue;
    offer.dict().set("id", next);
    seen.insert(next);
    next = num::sat_add(next, 1);
  }
  book.set("next", next);
  book.set("listings", std::move(listings));
  Dict pending;
  const Value& raw_pending = in.get("pending");
  if (raw_pending.is_dict()) {
    for (const auto& [seller, gold] : raw_pending.dict()) {
      // Negative or unreadable amounts become 0, so a stored record cannot leave a seller in debt.
      pending.set(seller, std::max<int64_t>(0, whole(gold, 0)));
    }
  }
  book.set("pending", std::move(pending));
  List history;
  const Value& raw_history = in.get("history");
  if (raw_history.is_list()) {
    for (const Value& line : raw_history.list()) history.emplace_back(text_of(line));
  }
  book.set("history", std::move(history));
  return book;
}

}  // namespace zerav::Market
