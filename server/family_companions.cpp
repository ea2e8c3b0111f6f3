#include "server/game.hpp"

// The companions family: each character's companions (stored as the "companions" record), the
// companions screen's requests (summon, level, set active or resting, release) answered with the
// state and its resting bonus, and the shards and essence that defeated monsters leave. The
// resting bonus counts in the player's stats.

#include <fmt/format.h>

#include "server/held_records.hpp"
#include "server/monsters.hpp"
#include "shared/companions.hpp"

namespace zerav::server {

namespace CompanionText {
constexpr std::string_view SHARDS = "Conseguiste {} fragmentos de {}.";
constexpr std::string_view SUMMONED = "¡{} te acompaña!";
}  // namespace CompanionText

namespace {

class CompanionsFamily : public Family {
 public:
  explicit CompanionsFamily(GameServer& s)
      : s_(s), states_(s, "companions", [](const Value& raw, const Player&) {
          return Companions::sanitize(raw);
        }) {}

  void entering(Player& p) override { states_.load(p); }
  void leaving(Player& p) override { states_.forget(p); }

  // The resting companions' bonus counts in the player's stats.
  void add_to_stats(const Player& p, Dict& stats) const override {
    if (const Dict* held = states_.of(p)) stats = Companions::apply(stats, *held);
  }

  void killed(Player& p, const Monster& m) override {
    const Dict* held = states_.of(p);
    if (!held || !m.spawn) return;
    const Companions::Drop d =
        Companions::kill_drop(m.spawn->kind == "golem", s_.rng().unit(), s_.rng().unit());
    if (d.shard.empty() && d.essence <= 0) return;
    Dict state = Companions::add_essence(*held, d.essence);
    if (!d.shard.empty()) state = Companions::add_shards(state, d.shard, d.shards);
    if (!states_.store(p, state) || d.shard.empty()) return;
    s_.notice(p.peer, fmt::format(fmt::runtime(CompanionText::SHARDS), d.shards, name(d.shard)));
  }

  void request(const Request& q) {
    Player& p = q.player;
    const Dict* held = states_.of(p);
    if (!held) return;
    const Dict state = *held;
    Companions::Outcome r{state, ""};
    if (q.op == "pet_active")
      r = Companions::set_active(state, q.value);
    else if (q.op == "pet_level")
      r = Companions::level_up(state, q.value);
    else if (q.op == "pet_release")
      r = Companions::release(state, q.value);
    else if (q.op == "pet_summon")
      r = Companions::summon(state, q.value);
    if (!r.error.empty()) {
      s_.notice(p.peer, r.error);
    } else if (!(r.state == state)) {
      if (!states_.store(p, r.state)) return;
      s_.refresh_stats(p);
      p.self_due = true;
      if (q.op == "pet_summon")
        s_.notice(p.peer, fmt::format(fmt::runtime(CompanionText::SUMMONED), name(q.value)));
    }
    Dict view = *states_.of(p);
    view.set("bonus", Companions::bonus(view));
    s_.event(p.peer, "companions", view);
  }

 private:
  static std::string name(std::string_view id) {
    const Companions::Entry* e = Companions::find(id);
    return e ? std::string(e->name_es) : std::string(id);
  }

  GameServer& s_;
  HeldRecords states_;
};

}  // namespace

std::unique_ptr<Family> make_companions(GameServer& s, Router& r) {
  auto f = std::make_unique<CompanionsFamily>(s);
  CompanionsFamily* me = f.get();
  for (std::string_view op :
       {"pet_refresh", "pet_active", "pet_level", "pet_release", "pet_summon"})
    r.on("c_world", op, [me](const Request& q) { me->request(q); });
  return f;
}

}  // namespace zerav::server
