/*
 * Each operation checks the request against book_ and the player, then builds the next book,
 * wallet and gear as local copies and hands them to commit. Once that returns true, the copies
 * move into the player and the client gets a notice and a fresh market record; refusals resend the
 * record too, so an outdated screen catches up. Gold owed to sellers sits in the book's "pending"
 * entry, keyed by account, until a purchase finds the seller online or the seller joins.
 */
#include "server/game.hpp"

// The market family: the server's one book of offers, kept in the store's server records. Each
// change (publish, withdraw, buy, payout) is stored with every character it touches in one
// transaction, and the book and the players in memory change only once that stored: a failed
// write leaves everything as it was, so no offer is lost or doubled and no goods vanish. Requests
// run one at a time on the game thread, so the first of two buyers of one offer gets it and the
// second finds it gone.

#include <charconv>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "shared/items.hpp"
#include "shared/market_rules.hpp"

namespace zerav::server {

namespace MarketText {
constexpr std::string_view NO_OFFER = "Esa oferta ya no está en el mercado.";
constexpr std::string_view NOT_YOURS = "Esa oferta no es tuya.";
constexpr std::string_view OWN = "No podés comprar tu propia oferta.";
constexpr std::string_view NO_GOLD = "No tenés oro suficiente.";
constexpr std::string_view NO_LOT = "Ese lote no existe.";
constexpr std::string_view FEW = "No tenés {} {} para publicar.";
constexpr std::string_view WORN = "Quitate la pieza antes de publicarla.";
constexpr std::string_view SELLER_FULL = "Ya tenés {} ofertas publicadas.";
constexpr std::string_view MARKET_FULL = "El mercado está lleno. Probá más tarde.";
constexpr std::string_view PUBLISHED = "Publicaste {} por {} de oro.";
constexpr std::string_view BOUGHT = "Compraste {} por {} de oro.";
constexpr std::string_view WITHDRAWN = "Retiraste {} del mercado.";
constexpr std::string_view PAID = "Cobraste {} de oro por tus ventas en el mercado.";
}  // namespace MarketText

namespace {

constexpr const char* BOOK = "market";

// The whole text must be one number: "12" gives 12, while "12x", an empty text or a value beyond
// 64 bits gives nothing.
std::optional<int64_t> number(std::string_view text) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// The goods of an offer as the history and the notices name them.
std::string label_of(const Dict& offer) {
  // A lot's amount and name come from the lot table, since the offer itself stores only the key.
  // An offer whose key matches no lot is named after its piece.
  if (const Market::Lot* l = Market::lot(offer.get_text("lot")))
    return fmt::format("{} {}", l->amount, l->name);
  return Items::name_of(offer.get_dict("item"));
}

// Leaves next_uid as it was, so the uid of a piece that left is not handed out again.
Dict without_item(const Dict& gear, int64_t uid) {
  Dict out = gear;
  List kept;
  for (const Value& it : gear.get("items").to_list())
    if (it.to_dict().get_int("uid") != uid) kept.push_back(it);
  out.set("items", kept);
  return out;
}

// The piece appended under the gear's next uid (the seller's uid may be taken here).
Dict with_item(const Dict& gear, Dict item) {
  Dict out = gear;
  // Numbering starts at 1 when the gear has no valid counter. With next_uid 8 the piece becomes 8
  // and the counter 9.
  const int64_t uid = std::max<int64_t>(1, gear.get_int("next_uid", 1));
  item.set("uid", uid);
  List items = gear.get("items").to_list();
  items.push_back(Value(std::move(item)));
  out.set("items", items);
  out.set("next_uid", uid + 1);
  return out;
}

bool bag_full(const Dict& gear) {
  return static_cast<int>(gear.get("items").to_list().size()) >= Items::CAPACITY;
}

class MarketFamily : public Family {
 public:
  explicit MarketFamily(GameServer& s) : s_(s) {
    // The book is read from the store once, here; from then on book_ is what requests are judged
    // by.
    book_ = Market::sanitize(s_.store().server_records().get(BOOK));
  }

  void joined(Player& p) override { pay_out(p); }

  void list(const Request& q) { send_record(q.player); }

  // The client sends only the lot's key. Amount and price come from the table, so a request cannot
  // set its own terms.
  void lot(const Request& q) {
    Player& p = q.player;
    const Market::Lot* l = Market::lot(q.value);
    if (!l) return refuse(p, MarketText::NO_LOT);
    if (p.wallet_int(l->key) < l->amount)
      return refuse(p, fmt::format(fmt::runtime(MarketText::FEW), l->amount, l->name));
    const Dict book = Market::publish(book_, p.account, p.name, Dict{{"lot", l->key}}, l->price);
    // An empty book is how publish refuses, and full_text then works out which limit was met.
    if (book.empty()) return refuse(p, full_text(p));
    Dict wallet = p.wallet;
    wallet.set(l->key, p.wallet_int(l->key) - l->amount);
    if (!commit({{&p, {{"wallet", wallet}}}}, book)) return;
    p.wallet = std::move(wallet);
    s_.notice(p.peer, fmt::format(fmt::runtime(MarketText::PUBLISHED),
                                  label_of(Dict{{"lot", l->key}}), l->price));
    send_record(p);
  }

  void sell(const Request& q) {
    Player& p = q.player;
    const std::optional<int64_t> uid = number(q.value);
    // A value that is no number and a uid that is not in the bag both end as an empty item, so
    // past the next check uid is known to hold a value.
    const Dict item = uid ? Items::find(p.gear, *uid) : Dict{};
    if (item.empty()) return refuse(p, Notice::NO_ITEM);
    // A worn piece is refused because taking it out of the list would leave the equipment pointing
    // at a piece that is gone.
    if (Items::is_equipped(p.gear, *uid)) return refuse(p, MarketText::WORN);
    // The floor of 1 keeps a piece from being listed for nothing.
    const int64_t price = std::max<int64_t>(1, Market::item_price(item));
    const Dict book = Market::publish(book_, p.account, p.name, Dict{{"item", item}}, price);
    if (book.empty()) return refuse(p, full_text(p));
    Dict gear = without_item(p.gear, *uid);
    if (!commit({{&p, {{"gear", gear}}}}, book)) return;
    p.gear = std::move(gear);
    s_.send(p.peer, "s_gear", List{Value(p.gear)});
    s_.notice(p.peer, fmt::format(fmt::runtime(MarketText::PUBLISHED),
                                  label_of(Dict{{"item", item}}), price));
    send_record(p);
  }

  void buy(const Request& q) {
    Player& p = q.player;
    const std::optional<int64_t> id = number(q.value);
    const Dict offer = id ? Market::find(book_, *id) : Dict{};
    if (offer.empty()) return refuse(p, MarketText::NO_OFFER);
    if (offer.get_text("seller") == p.account) return refuse(p, MarketText::OWN);
    const int64_t price = offer.get_int("price");
    if (p.wallet_int("gold") < price) return refuse(p, MarketText::NO_GOLD);
    Dict wallet = p.wallet;
    Dict gear = p.gear;
    wallet.set("gold", p.wallet_int("gold") - price);
    // The goods are a lot only if the key is known and the offer carries no piece; otherwise they
    // are handled as a piece, which needs room in the bag.
    if (const Market::Lot* l = Market::lot(offer.get_text("lot")); l && !offer.has("item")) {
      // Adds to the copy that has already paid the price. Reading the balance from p instead would
      // undo the charge if the lot's key were gold.
      wallet.set(l->key, num::sat_add(wallet.get_int(l->key), l->amount));
    } else {
      if (bag_full(p.gear)) return refuse(p, Notice::BAG_FULL);
      gear = with_item(p.gear, offer.get_dict("item"));
    }
    const std::string label = label_of(offer);
    Dict book = Market::sell(book_, *id, label);
    std::vector<Change> changes{{&p, {{"wallet", wallet}, {"gear", gear}}}};
    // A seller who is here is paid in the same transaction; one who is away on the next join.
    Player* seller = online(offer.get_text("seller"));
    Dict seller_wallet;
    int64_t owed = 0;
    if (seller && seller != &p) {
      // The sum is read from the book after the sale, so it also covers earlier sales still
      // waiting. The entry is erased in that same book: leaving it would pay the seller again on
      // the next join.
      owed = book.get_dict("pending").get_int(seller->account);
      seller_wallet = seller->wallet;
      seller_wallet.set("gold", num::sat_add(seller->wallet_int("gold"), owed));
      Dict pending = book.get_dict("pending");
      pending.erase(seller->account);
      book.set("pending", pending);
      changes.push_back({seller, {{"wallet", seller_wallet}}});
    }
    if (!commit(changes, book)) return;
    p.wallet = std::move(wallet);
    // Buying a lot leaves the gear equal, so the gear is sent only when a piece came in.
    if (!(gear == p.gear)) {
      p.gear = std::move(gear);
      s_.send(p.peer, "s_gear", List{Value(p.gear)});
    }
    s_.notice(p.peer, fmt::format(fmt::runtime(MarketText::BOUGHT), label, price));
    send_record(p);
    if (seller && seller != &p) {
      // The seller's gold changes in memory only now, after the commit that also stored it.
      seller->wallet = std::move(seller_wallet);
      paid(*seller, owed);
    }
  }

  // Gives the goods back to the seller. A piece returns under a new uid, because the bag may have
  // moved on since it was listed, and with a full bag the offer simply stays in the market.
  void cancel(const Request& q) {
    Player& p = q.player;
    const std::optional<int64_t> id = number(q.value);
    const Dict offer = id ? Market::find(book_, *id) : Dict{};
    if (offer.empty()) return refuse(p, MarketText::NO_OFFER);
    if (offer.get_text("seller") != p.account) return refuse(p, MarketText::NOT_YOURS);
    Dict wallet = p.wallet;
    Dict gear = p.gear;
    if (offer.has("item")) {
      if (bag_full(p.gear)) return refuse(p, Notice::BAG_FULL);
      gear = with_item(p.gear, offer.get_dict("item"));
    } else if (const Market::Lot* l = Market::lot(offer.get_text("lot"))) {
      wallet.set(l->key, num::sat_add(wallet.get_int(l->key), l->amount));
    }
    const Dict book = Market::remove(book_, *id);
    if (!commit({{&p, {{"wallet", wallet}, {"gear", gear}}}}, book)) return;
    p.wallet = std::move(wallet);
    if (!(gear == p.gear)) {
      p.gear = std::move(gear);
      s_.send(p.peer, "s_gear", List{Value(p.gear)});
    }
    const std::string label = label_of(offer);
    s_.notice(p.peer, fmt::format(fmt::runtime(MarketText::WITHDRAWN), label));
    send_record(p);
  }

  // The market record for one viewer: the `market` key of an s_world reply.
  Dict record_for(const Player& p) const {
    List listings;
    for (const Value& v : book_.get("listings").to_list()) {
      Dict offer = v.to_dict();
      // The mark is set on a copy of the offer for each viewer, so it never reaches the stored
      // book.
      offer.set("mine", offer.get_text("seller") == p.account);
      listings.push_back(Value(std::move(offer)));
    }
    return Dict{{"gold", p.wallet_int("gold")},
                {"listings", listings},
                {"history", book_.get("history").to_list()}};
  }

 private:
  // The records to store for one player, by record name, holding the new values and not those in
  // the player's memory. The player pointer is borrowed and must stay valid through commit.
  struct Change {
    Player* player;
    Dict records;
  };

  // Stores the changed records of each player with the new book in one transaction; only then
  // the book in memory becomes the new one.
  bool commit(const std::vector<Change>& changes, const Dict& book) {
    std::vector<CharacterSave> saves;
    // Offline players are left out of the saves, but the book is still stored.
    for (const Change& c : changes)
      if (!c.player->offline)
        saves.push_back({c.player->account, c.player->level, c.player->xp, c.records});
    if (!s_.store().save_together(saves, Dict{{BOOK, book}})) {
      log::error("no se pudo guardar el mercado: {}", s_.store().last_error());
      // Each player in the change is told, so a seller may also get the notice when a purchase
      // fails to store.
      for (const Change& c : changes) s_.notice(c.player->peer, Notice::SAVE_FAILED);
      return false;
    }
    book_ = book;
    return true;
  }

  // Pays what sales brought in while the seller was away. The wallet and the book without the
  // entry are stored together, so a failed write leaves the debt for a later join.
  void pay_out(Player& p) {
    Dict pending = book_.get_dict("pending");
    const int64_t owed = pending.get_int(p.account);
    // Tests for the entry and not for the sum, so an entry of 0 is cleared as well; paid then
    // stays silent about it.
    if (!pending.has(p.account)) return;
    pending.erase(p.account);
    Dict book = book_;
    book.set("pending", pending);
    Dict wallet = p.wallet;
    wallet.set("gold", num::sat_add(p.wallet_int("gold"), owed));
    if (!commit({{&p, {{"wallet", wallet}}}}, book)) return;
    p.wallet = std::move(wallet);
    paid(p, owed);
  }

  // Only tells the player. The caller must already have stored the gold and put it in the wallet.
  void paid(Player& p, int64_t owed) {
    if (owed <= 0) return;
    s_.event(p.peer, "gains",
             Dict{{"xp", 0}, {"currencies", Dict{{"gold", owed}}}, {"items", Dict{}}});
    s_.notice(p.peer, fmt::format(fmt::runtime(MarketText::PAID), owed));
  }

  // Walks through the players by account and gives null when the seller is away. The pointer
  // belongs to the server's player list, so it is for use within the current request.
  Player* online(std::string_view account) {
    for (auto& [id, other] : s_.players())
      if (other->account == account) return other.get();
    return nullptr;
  }

  // Meant for after publish has refused: a seller at the personal limit hears that, and anyone
  // else hears that the market is full.
  std::string full_text(const Player& p) const {
    if (Market::count_of(book_, p.account) >= Market::MAX_PER_SELLER)
      return fmt::format(fmt::runtime(MarketText::SELLER_FULL), Market::MAX_PER_SELLER);
    return std::string(MarketText::MARKET_FULL);
  }

  void refuse(Player& p, std::string_view text) {
    s_.notice(p.peer, text);
    send_record(p);
  }

  void send_record(Player& p) {
    s_.send(p.peer, "s_world", List{Value(Dict{{"market", record_for(p)}})});
  }

  GameServer& s_;
  // Holds the listings, the history and the pending payments. After construction only commit
  // replaces it.
  Dict book_;
};

}  // namespace

std::unique_ptr<Family> make_market(GameServer& s, Router& r) {
  auto f = std::make_unique<MarketFamily>(s);
  MarketFamily* me = f.get();
  // The handlers keep a plain pointer to the family, so the returned object must live as long as
  // the router can call them.
  r.on("c_world", "market_list", [me](const Request& q) { me->list(q); });
  r.on("c_world", "market_lot", [me](const Request& q) { me->lot(q); });
  r.on("c_world", "market_sell", [me](const Request& q) { me->sell(q); });
  r.on("c_world", "market_buy", [me](const Request& q) { me->buy(q); });
  r.on("c_world", "market_cancel", [me](const Request& q) { me->cancel(q); });
  return f;
}

}  // namespace zerav::server
