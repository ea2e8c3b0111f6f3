// The market of a server: players offer gear pieces and bundles of resources for gold. The book
// of offers with the gold owed to sellers and the sale history, the fixed price of a piece and
// of a bundle, the fee kept from a sale, the offer limits and the transitions that publish,
// withdraw and sell. The game server keeps the book; the client reads fee, bundles and prices.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::Market {

inline constexpr double FEE = 0.05;  // share of the price kept, rounded up to whole gold
inline constexpr int64_t FEE_PERCENT = 5;
inline constexpr int MAX_PER_SELLER = 8;
inline constexpr int MAX_LISTINGS = 200;
inline constexpr int HISTORY = 20;
// Offer ids stay below this (a stored number holds it exactly; no counter gets there).
inline constexpr int64_t ID_LIMIT = int64_t{1} << 53;
// Base price of a piece by grade index 0..7.
inline constexpr std::array<int64_t, 8> GRADE_PRICE = {40, 90, 220, 500, 1200, 3000, 7000, 16000};

struct Lot {
  std::string_view key;
  std::string_view name;
  int64_t amount = 0;
  int64_t price = 0;
};
inline constexpr std::array<Lot, 2> LOTS = {{
    {"crystals", "Cristal Zerav", 10, 60},
    {"steel", "Hierro Abisal", 5, 50},
}};
const Lot* lot(std::string_view key);

// The book: `next` (id of the next offer), `listings` (oldest first; each `id`, `seller`,
// `seller_name`, `price` and `item` or `lot`), `pending` (seller key -> gold owed) and
// `history` (sale texts, newest first).
Dict new_market();
// (GRADE_PRICE × rarity power) × (1 + 0.15 × plus) in 64-bit reals, halves away from zero: a
// common grade-1 piece at +1 costs 103, the same on every peer.
int64_t item_price(const Dict& item);
// What the seller receives: the price less the fee rounded up.
int64_t payout(int64_t price);
int count_of(const Dict& book, std::string_view seller);
// The new book, or the empty record when refused (price below 1, the market or the seller full).
// `goods` is {item} or {lot}; its keys never replace id, seller, seller_name or price.
[[nodiscard]] Dict publish(const Dict& book, std::string_view seller, std::string_view seller_name,
                           const Dict& goods, int64_t price);
// The first offer with that id, or the empty record.
Dict find(const Dict& book, int64_t id);
[[nodiscard]] Dict remove(const Dict& book, int64_t id);
// Removes a listed offer, owes its payout to the seller and puts "<label>: <price> de oro" first
// in the history. An id that is not listed leaves the book as it was.
[[nodiscard]] Dict sell(const Dict& book, int64_t id, std::string_view label);
// A valid book from any value. Offer ids come out unique: a repeated id keeps its first offer
// and the later ones get fresh ids, so that withdrawing one never takes another with it.
Dict sanitize(const Value& raw);

}  // namespace zerav::Market
