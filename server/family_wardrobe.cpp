#include "server/game.hpp"

// The wardrobe family: each character's looks (stored as the "wardrobe" record), bought for gold
// in one transaction with the wallet, worn (a weapon look as the skin, an outfit dyeing the look
// code the player joined with) and earned by achievements; answered with the wardrobe view.

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "server/held_records.hpp"
#include "shared/cosmetics.hpp"

namespace zerav::server {

namespace {

class WardrobeFamily : public Family {
 public:
  explicit WardrobeFamily(GameServer& s)
      : s_(s), states_(s, "wardrobe", [](const Value& raw, const Player&) {
          return Cosmetics::sanitize(raw);
        }) {}

  // Worn before the profile is first made, so others see the looks from the start.
  void entering(Player& p) override {
    base_[p.peer] = p.look;
    states_.load(p);
    grant(p);
    wear(p);
  }

  void leaving(Player& p) override {
    states_.forget(p);
    base_.erase(p.peer);
  }

  void request(const Request& q) {
    Player& p = q.player;
    const Dict* held = states_.of(p);
    if (!held) return;
    const Dict state = *held;
    if (q.op == "wardrobe_refresh") grant(p);
    const std::vector<std::string> parts = Cosmetics::parse(q.value);
    if (q.op == "wardrobe_buy" || q.op == "wardrobe_equip") {
      if (parts.size() != 2) return refuse(p, Cosmetics::message(Cosmetics::UNKNOWN));
      if (q.op == "wardrobe_buy") {
        const Cosmetics::Purchase r =
            Cosmetics::buy(state, parts[0], parts[1], p.wallet_int("gold"));
        if (!r.error.empty()) return refuse(p, Cosmetics::message(r.error));
        Dict wallet = p.wallet;
        wallet.set("gold", p.wallet_int("gold") - r.cost);
        if (!s_.store().save_together(
                {{p.account, p.level, p.xp, Dict{{"wardrobe", r.state}, {"wallet", wallet}}}},
                {})) {
          log::error("no se pudo guardar el guardarropa de {}: {}", p.name,
                     s_.store().last_error());
          return refuse(p, Notice::SAVE_FAILED);
        }
        p.wallet = std::move(wallet);
        states_.store(p, r.state);
        p.self_due = true;
      } else {
        const Cosmetics::Outcome r = Cosmetics::equip(state, parts[0], parts[1]);
        if (!r.error.empty()) return refuse(p, Cosmetics::message(r.error));
        if (!states_.store(p, r.state)) return;
        wear(p);
        s_.profile_changed(p);
      }
    }
    send_view(p);
  }

 private:
  // The worn looks onto the player: the weapon look is the skin, the outfit dyes the base look.
  void wear(Player& p) {
    const Dict& state = *states_.of(p);
    if (const std::string w = state.get_text("weapon"); !w.empty()) p.skin = w;
    p.look = Cosmetics::look_with(base_[p.peer], state.get_text("outfit"));
  }

  void grant(Player& p) {
    const Dict facts{{"level", p.level}, {"pets", summoned(p)}};
    const Cosmetics::Grant g = Cosmetics::grant_achievements(*states_.of(p), facts);
    if (!g.added.empty()) states_.store(p, g.state);
  }

  // Companions summoned: those the character holds now.
  int64_t summoned(const Player& p) {
    const std::optional<CharacterRow> row = s_.store().character(p.account);
    return row ? static_cast<int64_t>(row->records.get_dict("companions").get_dict("owned").size())
               : 0;
  }

  void send_view(Player& p) {
    Dict view = *states_.of(p);
    List achieved;
    for (const std::string& a :
         Cosmetics::achieved(Dict{{"level", p.level}, {"pets", summoned(p)}}))
      achieved.push_back(Value(a));
    view.set("hero", p.hero);
    view.set("base_look", base_[p.peer]);
    view.set("gold", p.wallet_int("gold"));
    view.set("achieved", achieved);
    s_.event(p.peer, "wardrobe", view);
  }

  void refuse(Player& p, std::string_view text) {
    s_.notice(p.peer, text);
    send_view(p);
  }

  GameServer& s_;
  HeldRecords states_;
  std::unordered_map<int, std::string> base_;  // peer -> the look code joined with
};

}  // namespace

std::unique_ptr<Family> make_wardrobe(GameServer& s, Router& r) {
  auto f = std::make_unique<WardrobeFamily>(s);
  WardrobeFamily* me = f.get();
  for (std::string_view op : {"wardrobe_refresh", "wardrobe_equip", "wardrobe_buy"})
    r.on("c_world", op, [me](const Request& q) { me->request(q); });
  return f;
}

}  // namespace zerav::server
