/*
 * Turns a request into a timed dig and pays it out from the tick. A request picks the nearest vein
 * in range and records a dig under the player's peer. Each tick counts the dig down, drops it when
 * the player moves, dies or strays, and otherwise ends it by taking one charge and paying
 * crystals. The charges live in the server and the refill clocks here, matched by their index in
 * Rules::VEINS.
 */
#include "server/game.hpp"

// The mining family: an extraction at a crystal vein takes a still moment beside it and gives
// crystals; each vein holds a few extractions and refills a while after it runs dry.

#include <algorithm>
#include <optional>

#include <glm/geometric.hpp>

#include "engine/core/numbers.hpp"
#include "shared/rules.hpp"

namespace zerav::server {

namespace {

namespace Text {
constexpr std::string_view FAR = "Acercate a una veta de cristal para extraer";
constexpr std::string_view EMPTY = "La veta está agotada: se recarga en unos segundos";
constexpr std::string_view BUSY = "Ya estás extrayendo";
}  // namespace Text

// A move input this long breaks an extraction off.
constexpr double MOVE_BREAKS = 0.1;

struct Dig {
  size_t vein = 0;
  double left = 0.0;
};

class Mining : public Family {
 public:
  explicit Mining(GameServer& s) : s_(s), refill_(Rules::VEINS.size(), 0.0) {}

  void mine(const Request& q) {
    Player& p = q.player;
    if (p.dead) return;
    if (digs_.contains(p.peer)) return s_.notice(p.peer, Text::BUSY);
    std::optional<size_t> vein;
    double best = Rules::MINE_RANGE;
    for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
      const double d = Rules::flat_distance(p.pos(), Rules::VEINS[i]);
      // With <= a vein at exactly MINE_RANGE still counts, and of two equally near the later one
      // wins.
      if (d <= best) {
        best = d;
        vein = i;
      }
    }
    if (!vein) return s_.notice(p.peer, Text::FAR);
    if (s_.veins()[*vein] <= 0) return s_.notice(p.peer, Text::EMPTY);
    // No charge is taken yet, so several players can dig for a vein's last one; extract settles
    // who gets it.
    digs_[p.peer] = Dig{*vein, Rules::MINE_TIME};
  }

  double channel(const Player& p) const override {
    const auto it = digs_.find(p.peer);
    if (it == digs_.end()) return 0.0;
    // The share done: with a quarter of MINE_TIME left this gives 1 - 0.25 = 0.75.
    return std::clamp(1.0 - it->second.left / Rules::MINE_TIME, 0.0, 1.0);
  }

  void tick(double dt) override {
    for (size_t i = 0; i < refill_.size(); ++i) {
      if (s_.veins()[i] > 0) continue;
      refill_[i] -= dt;
      if (refill_[i] <= 0.0) s_.veins()[i] = Rules::VEIN_CHARGES;
    }
    for (auto it = digs_.begin(); it != digs_.end();) {
      Player* p = s_.joined(it->first);
      Dig& dig = it->second;
      // A missing player counts as broken, so extract below never gets a null pointer. A dig
      // broken on its last tick pays nothing.
      const bool broken =
          !p || p->dead || glm::length(p->input) > MOVE_BREAKS || p->move.target.has_value() ||
          Rules::flat_distance(p->pos(), Rules::VEINS[dig.vein]) > Rules::MINE_RANGE;
      dig.left -= dt;
      if (broken || dig.left > 0.0) {
        it = broken ? digs_.erase(it) : std::next(it);
        continue;
      }
      extract(*p, dig.vein);
      it = digs_.erase(it);
    }
  }

  void leaving(Player& p) override { digs_.erase(p.peer); }

 private:
  void extract(Player& p, size_t vein) {
    int& charges = s_.veins()[vein];
    // Another miner may have emptied it meanwhile.
    if (charges <= 0) return s_.notice(p.peer, Text::EMPTY);
    // The clock is set only by the charge that empties the vein; tick then restores all the
    // charges at once.
    if (--charges == 0) refill_[vein] = Rules::VEIN_RESPAWN;
    p.wallet.set("crystals", num::sat_add(p.wallet_int("crystals"), int64_t{Rules::MINE_YIELD}));
    s_.event(p.peer, "gains",
             Dict{{"xp", 0},
                  {"currencies", Dict{{"crystals", int64_t{Rules::MINE_YIELD}}}},
                  {"items", Dict{}}});
    s_.deed(p, "mine_crystal", "", Rules::MINE_YIELD);
    s_.save_records(p, {"wallet", "story"});
  }

  GameServer& s_;
  std::unordered_map<int, Dig> digs_;
  std::vector<double> refill_;  // seconds until an emptied vein is full again
};

}  // namespace

// The route captures a raw pointer, so the returned family must live as long as requests can reach
// it.
std::unique_ptr<Family> make_mining(GameServer& s, Router& r) {
  auto f = std::make_unique<Mining>(s);
  Mining* me = f.get();
  r.on("c_action", "mine", [me](const Request& q) { me->mine(q); });
  return f;
}

}  // namespace zerav::server
