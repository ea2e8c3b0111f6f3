/*
 * One function serves all the gear requests: it parses the value as a number, lets the op's branch
 * check and change the player's gear and wallet, and ends in a shared tail that refreshes stats,
 * sends the gear, saves and reports the deed. A branch that refuses returns with a notice before
 * it has changed anything. The rules live in Items, while the random numbers are drawn from the
 * server and passed in.
 */
#include "server/game.hpp"

// The economy family: the gear record's requests (craft, equip, fuse, salvage, upgrade).

#include <charconv>

#include "engine/core/numbers.hpp"
#include "shared/items.hpp"

namespace zerav::server {

namespace {

void item(GameServer& s, const Request& q) {
  Player* p = &q.player;
  const int peer = p->peer;
  const std::string_view op = q.op;
  int64_t uid = 0;
  // The number is a piece's uid for most ops and a slot index for craft. Even salvage_common,
  // which does not use it, is refused when the value does not start with a number.
  if (std::from_chars(q.value.data(), q.value.data() + q.value.size(), uid).ec != std::errc())
    return s.notice(peer, Notice::NO_ITEM);
  bool changed = false;
  if (op == "equip") {
    if (Items::find(p->gear, uid).empty()) return s.notice(peer, Notice::NO_ITEM);
    p->gear = Items::equip(p->gear, uid);
    changed = true;
  } else if (op == "salvage" || op == "salvage_common") {
    std::vector<int64_t> uids;
    if (op == "salvage") {
      uids.push_back(uid);
    } else {
      // Rarity 0 is the common one, and a piece with no rarity field counts as such. The uids are
      // gathered first and salvaged in one call, so the player gets a single total.
      for (const Value& it : p->gear.get("items").to_list())
        if (it.to_dict().get_int("rarity", 0) == 0) uids.push_back(it.to_dict().get_int("uid"));
    }
    Items::SalvageResult r = Items::salvage(p->gear, uids);
    if (r.gained == 0) return s.notice(peer, Notice::NO_ITEM);
    p->gear = std::move(r.gear);
    p->wallet.set("steel", num::sat_add(p->wallet_int("steel"), r.gained));
    s.event(peer, "gains",
            Dict{{"xp", 0}, {"currencies", Dict{{"steel", r.gained}}}, {"items", Dict{}}});
    changed = true;
  } else if (op == "upgrade") {
    const Dict item = Items::find(p->gear, uid);
    if (item.empty()) return s.notice(peer, Notice::NO_ITEM);
    Items::UpgradeResult r =
        Items::upgrade(p->gear, uid, p->wallet, s.rng().unit(), s.rng().unit());
    // "nada" means that nothing was done, so the returned gear and wallet are left unused.
    if (r.result == "nada") return s.notice(peer, Notice::NO_MATERIALS);
    p->gear = std::move(r.gear);
    p->wallet = std::move(r.wallet);
    const Dict after = Items::find(p->gear, uid);
    // The level is the step that was tried, taken from the piece as it was before: a piece at plus
    // 4 reports level 5, whatever plus it ends with.
    s.event(peer, "refine",
            Dict{{"result", r.result},
                 {"level", item.get_int("plus", 0) + 1},
                 {"plus", after.get_int("plus", 0)},
                 {"trans", after.get_int("trans", 0)},
                 {"item", after}});
    changed = true;
  } else if (op == "fuse") {
    Items::FuseResult r = Items::fuse(p->gear, uid);
    if (r.result == "nada") return s.notice(peer, Notice::NO_MATERIALS);
    p->gear = std::move(r.gear);
    // The result is looked up under the requested uid, so the fused piece has to keep it.
    const Dict after = Items::find(p->gear, uid);
    // The forge animation names a transcendence "trascendencia".
    s.event(peer, "refine",
            Dict{{"result", r.result == "trascendida" ? "trascendencia" : r.result},
                 {"level", after.get_int("plus", 0)},
                 {"plus", after.get_int("plus", 0)},
                 {"trans", after.get_int("trans", 0)},
                 {"item", after}});
    changed = true;
  } else if (op == "craft") {
    // The range is checked while the number is still signed, because a negative one cast to size_t
    // would become a huge index.
    if (uid < 0 || uid >= static_cast<int64_t>(Items::SLOTS.size()))
      return s.notice(peer, Notice::NO_ITEM);
    if (static_cast<int>(p->gear.get("items").to_list().size()) >= Items::CAPACITY)
      return s.notice(peer, Notice::BAG_FULL);
    if (!Items::can_craft(p->gear, p->wallet_int("crystals"), p->wallet_int("steel")))
      return s.notice(peer, Notice::NO_MATERIALS);
    // Both charges come after the slot, bag and material checks, so a refused craft costs nothing.
    p->wallet.set("crystals", p->wallet_int("crystals") - Items::CRAFT_CRYSTALS);
    p->wallet.set("steel", p->wallet_int("steel") - Items::CRAFT_STEEL);
    // A negative pick is raised to rarity 0.
    const int rarity = std::max(0, s.rng().weighted_pick(Items::CRAFT_WEIGHTS));
    p->gear = Items::add(p->gear, Items::SLOTS[static_cast<size_t>(uid)], rarity, 0);
    const List items = p->gear.get("items").to_list();
    // The new piece is read from the end of the list, which relies on Items::add appending it.
    s.event(peer, "crafted", Dict{{"item", items.back()}});
    changed = true;
  } else {
    return s.notice(peer, Notice::NOT_YET);
  }
  if (!changed) return;
  s.refresh_stats(*p);
  s.send(peer, "s_gear", List{Value(p->gear)});
  if (op == "equip" || op == "upgrade" || op == "fuse") s.send_profiles_of(*p);
  // A refine spends gold, stones and cores, which the client reads from the story record.
  if (op == "upgrade") s.send_story(*p);
  s.save(*p);
  // The daily missions count the forge's work.
  if (op == "craft" || op == "upgrade") s.deed(*p, op, "", 1);
}

// Holds no state: the handlers capture the server and not this object, which exists because
// make_economy has to return a Family.
class Economy : public Family {};

}  // namespace

std::unique_ptr<Family> make_economy(GameServer& s, Router& r) {
  // An op needs both an entry here and a branch in item; with the entry alone it is answered with
  // NOT_YET.
  for (std::string_view op : {"equip", "salvage", "salvage_common", "upgrade", "fuse", "craft"})
    r.on("c_item", op, [&s](const Request& q) { item(s, q); });
  return std::make_unique<Economy>();
}

}  // namespace zerav::server
