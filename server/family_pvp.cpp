#include "server/game.hpp"

// The PvP family: the "mode" action moves a player to the next posture, and notoriety falls a
// point for each stretch of clean time. Blows and kills between players are dealt by the combat
// tick, which reads the posture.

#include "shared/pvp_rules.hpp"

namespace zerav::server {

namespace {

class Pvp : public Family {
 public:
  explicit Pvp(GameServer& s) : s_(s) {}

  void mode(const Request& q) {
    Player& p = q.player;
    p.posture = PvpRules::next(p.posture);
    GameServer::keep_pvp(p);
    p.self_due = true;
    s_.profile_changed(p);
    s_.save_records(p, {"world"});
  }

  void tick(double dt) override {
    for (auto& [peer, pp] : s_.players()) {
      Player& p = *pp;
      if (p.notoriety <= 0) {
        p.clean_time = 0.0;
        continue;
      }
      p.clean_time += dt;
      if (p.clean_time < PvpRules::DECAY_SECONDS) continue;
      p.clean_time -= PvpRules::DECAY_SECONDS;
      const bool was = PvpRules::wanted(p.notoriety);
      --p.notoriety;
      GameServer::keep_pvp(p);
      if (PvpRules::wanted(p.notoriety) != was) s_.profile_changed(p);
    }
  }

 private:
  GameServer& s_;
};

}  // namespace

std::unique_ptr<Family> make_pvp(GameServer& s, Router& r) {
  auto f = std::make_unique<Pvp>(s);
  Pvp* me = f.get();
  r.on("c_action", "mode", [me](const Request& q) { me->mode(q); });
  return f;
}

}  // namespace zerav::server
