#include "server/game.hpp"

// The mounts family: each character's mounts (stored as the "mounts" record: owned and chosen),
// the first mount given at its level or by the chronicle's reward, the action "mount" that
// summons or gets off, the choice of the mounts screen, the summon and cooldown clocks, the rider
// who fights or is hit put on foot, and the riding speed; the mount record goes in the self
// record and the ridden mount in the profile.

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "shared/effect_rules.hpp"
#include "shared/mount_rules.hpp"

namespace zerav::server {

namespace MountText {
constexpr std::string_view GIVEN = "¡Ganaste una montura: {}! Montala con el botón de montura.";
constexpr std::string_view NOT_OWNED = "Todavía no tenés esa montura";
}  // namespace MountText

namespace {

constexpr const char* RECORD = "mounts";
// The chronicle's reward of a mount arrives in the bag under this key.
constexpr const char* MOUNT_REWARD = "mount";

struct Riding {
  Dict state;                // the whole mount state, timers and riding included
  double combat_seen = 0.0;  // the combat lock at the last tick: a new blow raises it
  std::string shown;         // the mount the profile last named
};

class MountsFamily : public Family {
 public:
  explicit MountsFamily(GameServer& s) : s_(s) {}

  void entering(Player& p) override {
    const std::optional<CharacterRow> row = s_.store().character(p.account);
    riding_[p.peer] =
        Riding{MountRules::sanitize(row ? row->records.get(RECORD) : Value()), 0.0, ""};
  }

  void joined(Player& p) override { give_first(p); }

  void leaving(Player& p) override { riding_.erase(p.peer); }

  void tick(double dt) override {
    for (auto& [peer, r] : riding_) {
      Player* p = s_.joined(peer);
      if (!p) continue;
      const bool busy = r.state.get_bool("mounted") || r.state.get_float("summon_left") > 0.0;
      // A blow given or taken sets the combat lock anew; the fallen get off too.
      if (busy && (p->dead || p->combat_left > r.combat_seen + 1e-9))
        r.state = MountRules::dismount(r.state);
      r.combat_seen = p->combat_left;
      r.state = MountRules::tick(r.state, dt);
      p->mounted = r.state.get_bool("mounted");
      if (std::string shown = MountRules::shown(r.state); shown != r.shown) {
        r.shown = std::move(shown);
        p->self_due = true;
        s_.profile_changed(*p);
      }
    }
    since_level_ += dt;
    if (since_level_ >= 1.0) {
      since_level_ = 0.0;
      for (auto& [peer, p] : s_.players()) give_first(*p);
    }
  }

  void add_to_self(const Player& p, Dict& self) const override {
    auto it = riding_.find(p.peer);
    if (it == riding_.end()) return;
    const Dict& st = it->second.state;
    List owned = st.get("owned").to_list();
    self.set("mount", Dict{{"owned", owned},
                           {"active", st.get_text("active")},
                           {"mounted", st.get_bool("mounted")},
                           {"summon", st.get_float("summon_left")},
                           {"cooldown", st.get_float("cooldown")}});
    self.set("speed_mult", MountRules::speed(st, EffectRules::speed_mult(p.effects)));
  }

  void add_to_profile(const Player& p, Dict& record) const override {
    auto it = riding_.find(p.peer);
    if (it != riding_.end()) record.set("mount", it->second.shown);
  }

  // The action "mount": off when riding or summoning, else a summon when nothing stops it.
  void action(const Request& q) {
    Player& p = q.player;
    auto it = riding_.find(p.peer);
    if (it == riding_.end()) return;
    Dict& st = it->second.state;
    if (st.get_bool("mounted") || st.get_float("summon_left") > 0.0) {
      st = MountRules::dismount(st);
    } else if (!p.dead) {
      if (std::string why = MountRules::summon_problem(st); !why.empty())
        return s_.notice(p.peer, why);
      st = MountRules::summon(st);
      it->second.combat_seen = p.combat_left;
    }
    p.self_due = true;
  }

  void choose(const Request& q) {
    Player& p = q.player;
    auto it = riding_.find(p.peer);
    if (it == riding_.end()) return;
    const Dict next = MountRules::choose(it->second.state, q.value);
    if (next == it->second.state) {
      if (it->second.state.get_text("active") != q.value) s_.notice(p.peer, MountText::NOT_OWNED);
      return;
    }
    if (!keep(p, next)) return;
    p.self_due = true;
  }

 private:
  // FIRST at UNLOCK_LEVEL, or when the chronicle's reward put a mount in the bag, once.
  void give_first(Player& p) {
    auto it = riding_.find(p.peer);
    const bool rewarded = p.supplies.get_int(MOUNT_REWARD, 0) > 0;
    if (it == riding_.end() || (p.level < MountRules::UNLOCK_LEVEL && !rewarded)) return;
    const Dict next = MountRules::grant(it->second.state, MountRules::FIRST);
    if (next == it->second.state && !rewarded) return;
    Dict supplies = p.supplies;
    supplies.erase(MOUNT_REWARD);
    if (!keep(p, next, supplies)) return;
    p.supplies = std::move(supplies);
    if (next == it->second.state) return;
    s_.notice(p.peer, fmt::format(fmt::runtime(MountText::GIVEN),
                                  MountRules::find(MountRules::FIRST)->name));
    p.self_due = true;
  }

  // Stores the saved form (and the bag when given) in one transaction; the live state becomes
  // `next` only then.
  bool keep(Player& p, const Dict& next, const Dict& supplies = {}) {
    Dict records{{RECORD, MountRules::to_save(next)}};
    if (!supplies.empty()) records.set("supplies", supplies);
    if (!p.offline && !s_.store().save_together({{p.account, p.level, p.xp, records}}, {})) {
      log::error("no se pudo guardar las monturas de {}: {}", p.name, s_.store().last_error());
      s_.notice(p.peer, Notice::SAVE_FAILED);
      return false;
    }
    riding_[p.peer].state = next;
    return true;
  }

  GameServer& s_;
  std::unordered_map<int, Riding> riding_;
  double since_level_ = 0.0;
};

}  // namespace

std::unique_ptr<Family> make_mounts(GameServer& s, Router& r) {
  auto f = std::make_unique<MountsFamily>(s);
  MountsFamily* me = f.get();
  r.on("c_action", "mount", [me](const Request& q) { me->action(q); });
  r.on("c_world", "mount_choose", [me](const Request& q) { me->choose(q); });
  return f;
}

}  // namespace zerav::server
