#include "server/game.hpp"

// The spirits family: each character's spirit collection (stored as the "spirits" record), the
// spirits screen's requests (summon, level, deploy, lead, switch team, combine) answered with the
// spirit view, and the shards and essence that defeated monsters leave. The deployed team's
// bonus counts in the player's stats, and its leader follows the player in the profile.

#include <fmt/format.h>

#include "server/held_records.hpp"
#include "server/monsters.hpp"
#include "shared/power_calc.hpp"
#include "shared/spirits.hpp"

namespace zerav::server {

namespace SpiritText {
constexpr std::string_view SHARDS = "Conseguiste {} fragmentos de {}.";
constexpr std::string_view ESSENCE = "Conseguiste {} de Esencia espiritual.";
constexpr std::string_view SUMMONED = "¡{} se une a vos!";
constexpr std::string_view GOT = "La combinación te dio a {}.";
}  // namespace SpiritText

namespace {

constexpr const char* RECORD = "spirits";

class SpiritsFamily : public Family {
 public:
  explicit SpiritsFamily(GameServer& s)
      : s_(s), states_(s, RECORD, [](const Value& raw, const Player& p) {
          return Spirits::fit(Spirits::sanitize(raw), p.level);
        }) {}

  void entering(Player& p) override { states_.load(p); }
  void leaving(Player& p) override { states_.forget(p); }

  // The deployed team's bonus counts in the player's stats; the leader follows the player.
  void add_to_stats(const Player& p, Dict& stats) const override {
    if (const Dict* held = states_.of(p)) stats = Spirits::apply(stats, *held);
  }
  // Combat power counts the spirits too.
  void add_to_self(const Player& p, Dict& self) const override {
    if (const Dict* held = states_.of(p))
      self.set("power",
               PowerCalc::power(p.hero, p.level, p.gear, p.story.get_dict("progress"), *held));
  }
  void add_to_profile(const Player& p, Dict& record) const override {
    const Dict* held = states_.of(p);
    if (!held) return;
    const std::string lead = Spirits::leader(*held);
    record.set("pet", lead);
    record.set("pet_level", lead.empty() ? 0 : Spirits::level_of(*held, lead));
  }

  void killed(Player& p, const Monster& m) override {
    const Dict* held = states_.of(p);
    if (!held || !m.spawn) return;
    const Spirits::Drop d =
        Spirits::kill_drop(m.spawn->kind == "golem", s_.rng().unit(), s_.rng().unit());
    if (d.shard.empty() && d.essence <= 0) return;
    Dict state = Spirits::add_essence(*held, d.essence);
    if (!d.shard.empty()) state = Spirits::add_shards(state, d.shard, d.shards);
    if (!states_.store(p, state)) return;
    if (!d.shard.empty()) {
      const Spirits::Entry* e = Spirits::find(d.shard);
      s_.notice(p.peer, fmt::format(fmt::runtime(SpiritText::SHARDS), d.shards,
                                    e ? std::string(e->name) : d.shard));
    } else {
      s_.notice(p.peer, fmt::format(fmt::runtime(SpiritText::ESSENCE), d.essence));
    }
  }

  // Every request: the rule gives a new state or a refusal; both answer with the view.
  void request(const Request& q) {
    Player& p = q.player;
    const Dict* held = states_.of(p);
    if (!held) return;
    const Dict state = *held;
    Spirits::Outcome r{state, "", ""};
    const std::string id(q.value);
    if (q.op == "spirit_team")
      r.state = Spirits::switch_team(state);
    else if (q.op == "spirit_deploy")
      r = Spirits::deploy(state, id, p.level, false);
    else if (q.op == "spirit_lead")
      r = Spirits::deploy(state, id, p.level, true);
    else if (q.op == "spirit_level")
      r = Spirits::level_up(state, id);
    else if (q.op == "spirit_summon")
      r = Spirits::summon(state, id);
    else if (q.op == "spirit_combine")
      r = Spirits::combine(state, Spirits::combine_ids(q.value), s_.rng().unit());
    if (!r.error.empty()) {
      s_.notice(p.peer, r.error);
    } else if (!(r.state == state)) {
      if (!states_.store(p, r.state)) return;
      s_.refresh_stats(p);
      p.self_due = true;
      if (Spirits::leader(state) != Spirits::leader(r.state) ||
          Spirits::level_of(state, Spirits::leader(state)) !=
              Spirits::level_of(r.state, Spirits::leader(r.state)))
        s_.profile_changed(p);
      if (q.op == "spirit_summon") notice_named(p, SpiritText::SUMMONED, id);
      if (!r.got.empty()) notice_named(p, SpiritText::GOT, r.got);
    }
    s_.event(p.peer, "spirits", Spirits::to_client(*states_.of(p), p.level));
  }

 private:
  void notice_named(Player& p, std::string_view text, const std::string& id) {
    const Spirits::Entry* e = Spirits::find(id);
    s_.notice(p.peer, fmt::format(fmt::runtime(text), e ? std::string(e->name) : id));
  }

  GameServer& s_;
  HeldRecords states_;
};

}  // namespace

std::unique_ptr<Family> make_spirits(GameServer& s, Router& r) {
  auto f = std::make_unique<SpiritsFamily>(s);
  SpiritsFamily* me = f.get();
  for (std::string_view op : {"spirit_refresh", "spirit_team", "spirit_deploy", "spirit_lead",
                              "spirit_level", "spirit_summon", "spirit_combine"})
    r.on("c_world", op, [me](const Request& q) { me->request(q); });
  return f;
}

}  // namespace zerav::server
