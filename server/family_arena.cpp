/*
 * Drives the duels from tick, which closes the season when the week turns, pairs the queue at
 * intervals and moves each occupied ring through its stages. Client requests only edit the queue
 * or ask for a prize and the view, while blows arrive through swung and quits through leaving.
 * Both a quit and a finished fight end in settle, which books the result and starts the exit
 * delay; a later tick empties the ring. The standings are one dictionary in memory, changed on a
 * copy and replaced once the store has accepted that copy.
 */
#include "server/game.hpp"

// The arena family: the queue of players looking for a rival, paired by rating within a window
// that widens while they wait; duels in the four rings of the cistern's domain with the
// fighters' real stats (a countdown, 90 s of fight, the exit delay), kept inside their ring;
// the outcome by a fall or by health at the end of time, the ratings, the day's paid fights and
// the weekly standings (stored in the server's records as "arena"), closed each Monday with the
// season prizes, paid when their owner next joins or looks. Answered with the arena view.

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "shared/arena_rules.hpp"
#include "shared/domains.hpp"
#include "shared/power_calc.hpp"
#include "shared/teleports.hpp"
#include "shared/terrain.hpp"

namespace zerav::server {

namespace ArenaText {
// These go through fmt::runtime, so their placeholders are not checked when compiling: FOUND needs
// a name and a floating-point number of seconds, the others a single argument.
constexpr std::string_view FOUND = "¡Rival encontrado: {}! La pelea empieza en {:.0f} s.";
constexpr std::string_view WON = "¡Ganaste el duelo contra {}!";
constexpr std::string_view LOST = "Perdiste el duelo contra {}.";
constexpr std::string_view DRAW = "Empataste el duelo contra {}.";
constexpr std::string_view PRIZE = "Premio de la temporada de la arena: {} oro.";
}  // namespace ArenaText

namespace {

constexpr const char* RECORD = "arena";
constexpr double PAIR_EVERY = 0.5;
// The reach of a duel's blow upward or downward, as for monsters.
constexpr double HEIGHT_REACH = 3.0;
// A player this close to a boss fight is taken to be in it.
constexpr double BOSS_REACH = 30.0;

// A duel goes through these in order, except that a quit during the countdown leads straight to
// EXIT.
enum class Stage : uint8_t { COUNTDOWN, FIGHT, EXIT };

// The index 0 or 1 is the fighter's side in both arrays. The names are copied so that texts about
// a rival do not depend on that player still being found, and a peer of 0 marks a side that has
// left. The time left belongs to the current stage.
struct Duel {
  std::array<int, 2> peers{};
  std::array<std::string, 2> names;
  Stage stage = Stage::COUNTDOWN;
  double left = ArenaRules::COUNTDOWN;
};

struct Waiting {
  int peer = 0;
  double since = 0.0;
};

class ArenaFamily : public Family {
 public:
  explicit ArenaFamily(GameServer& s) : s_(s) {
    const int64_t week = ArenaRules::week_of(clock::unix_time());
    standings_ = ArenaRules::sanitize(s_.store().server_records().get(RECORD), week);
  }

  void joined(Player& p) override { pay_prize(p); }

  // Quitting during the countdown or the fight is a defeat. The outcome is told from side 0, so a
  // quitter on side 1 gives WIN.
  void leaving(Player& p) override {
    drop_from_queue(p.peer);
    const int ring = ring_of(p.peer);
    if (ring < 0) return;
    Duel& d = *duels_[static_cast<size_t>(ring)];
    if (d.stage != Stage::EXIT) {
      const int side = d.peers[0] == p.peer ? 0 : 1;
      // This must come before the peer is cleared below, since settle books nothing unless it
      // finds both fighters.
      settle(ring, side == 0 ? ArenaRules::LOSS : ArenaRules::WIN);
    }
    restore(p);
    s_.place(p, s_.world().refuge_point(0));
    // The ring stays taken until the exit delay is over, so the rival is still sent back by tick.
    d.peers[d.peers[0] == p.peer ? 0 : 1] = 0;
  }

  void swung(Player& p, std::string_view /*kind*/, double reach, double damage) override {
    const int ring = ring_of(p.peer);
    if (ring < 0) return;
    const Duel& d = *duels_[static_cast<size_t>(ring)];
    if (d.stage != Stage::FIGHT) return;
    Player* rival = s_.joined(d.peers[0] == p.peer ? d.peers[1] : d.peers[0]);
    if (!rival || rival->dead) return;
    // A rival exactly 3.0 higher or lower can still be hit, one at 3.1 cannot; the weapon's reach
    // is then measured on the ground plane alone.
    if (std::abs(rival->pos().y - p.pos().y) > HEIGHT_REACH) return;
    if (Rules::flat_distance(rival->pos(), p.pos()) > reach) return;
    p.combat_left = Teleports::COMBAT_LOCK;
    s_.hurt(*rival, PowerCalc::mitigate(damage, rival->stats.get_float("def", 0.0), rival->level),
            p.peer);
  }

  void tick(double dt) override {
    // The season goes first, so that once its closing is stored, a duel settled later in this tick
    // counts for the new week.
    close_season_when_due();
    since_pair_ += dt;
    if (since_pair_ >= PAIR_EVERY) {
      // Starting again from zero means that a long tick brings one pairing, not several to catch
      // up.
      since_pair_ = 0.0;
      pair();
    }
    for (int ring = 0; ring < ArenaRules::SLOTS; ++ring) {
      std::optional<Duel>& slot = duels_[static_cast<size_t>(ring)];
      if (!slot) continue;
      Duel& d = *slot;
      d.left -= dt;
      if (d.stage != Stage::EXIT) keep_in_ring(ring, d);
      if (d.stage == Stage::COUNTDOWN && d.left <= 0.0) {
        d.stage = Stage::FIGHT;
        // The clock is set, not added to: a countdown that ended at -0.02 still gives the full
        // fight time. Falls are looked at from the next tick on.
        d.left = ArenaRules::FIGHT_SECONDS;
      } else if (d.stage == Stage::FIGHT) {
        Player* a = s_.joined(d.peers[0]);
        Player* b = s_.joined(d.peers[1]);
        // Falls are tested before the clock, so a death in the last tick decides the duel even if
        // the time ran out as well.
        if (a && b && (a->dead || b->dead)) {
          settle(ring, a->dead && b->dead ? ArenaRules::DRAW
                       : a->dead          ? ArenaRules::LOSS
                                          : ArenaRules::WIN);
        } else if (a && b && d.left <= 0.0) {
          settle(ring, ArenaRules::timeout_outcome(a->hp, a->max_hp(), b->hp, b->max_hp()));
        }
      } else if (d.stage == Stage::EXIT && d.left <= 0.0) {
        for (int peer : d.peers)
          if (Player* p = s_.joined(peer)) {
            restore(*p);
            s_.place(*p, s_.world().refuge_point(0));
            p->self_due = true;
            // The slot still holds the duel here, but send_view names no rival in the EXIT stage,
            // so the client already sees itself without a match.
            send_view(*p);
          }
        slot.reset();
      }
    }
  }

  void refresh(const Request& q) {
    pay_prize(q.player);
    send_view(q.player);
  }

  void queue(const Request& q) {
    Player& p = q.player;
    const Dict facts{{"fighting", ring_of(p.peer) >= 0},
                     {"queued", queued(p.peer)},
                     {"dead", p.dead},
                     {"busy", busy(p)},
                     {"in_pvp", p.pvp_left > 0.0},
                     {"level", p.level}};
    // An empty text means the player may enter. A refusal leaves the queue untouched, and the view
    // is sent in both cases.
    if (std::string why = ArenaRules::queue_error(facts); !why.empty()) {
      s_.notice(p.peer, why);
    } else {
      queue_.push_back({p.peer, s_.now()});
    }
    send_view(p);
  }

  void cancel(const Request& q) {
    drop_from_queue(q.player.peer);
    send_view(q.player);
  }

 private:
  Dict records() const { return standings_.get_dict("records"); }

  // Records are kept by account, not by peer, so they outlast a connection. A player without one
  // gets a fresh record that is not stored until a duel is settled.
  Dict record_of(const Player& p) const {
    const Dict r = records().get_dict(p.account);
    return r.empty() ? ArenaRules::new_record(p.name, standings_.get_int("week")) : r;
  }

  // In a room or a duel ring, or by a boss fight.
  bool busy(const Player& p) {
    if (Domains::is_room(p.pos())) return true;
    return std::any_of(s_.fights().begin(), s_.fights().end(), [&](const glm::vec3& at) {
      return Rules::flat_distance(at, p.pos()) <= BOSS_REACH;
    });
  }

  bool queued(int peer) const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [&](const Waiting& w) { return w.peer == peer; });
  }

  void drop_from_queue(int peer) {
    std::erase_if(queue_, [&](const Waiting& w) { return w.peer == peer; });
  }

  // Returns -1 when the peer has no duel. A duel in its exit delay still counts, so its fighters
  // are refused by the queue until the ring is emptied.
  int ring_of(int peer) const {
    for (int ring = 0; ring < ArenaRules::SLOTS; ++ring) {
      const auto& d = duels_[static_cast<size_t>(ring)];
      if (d && (d->peers[0] == peer || d->peers[1] == peer)) return ring;
    }
    return -1;
  }

  void pair() {
    // This clearing also guards the code below, which dereferences the joined player of each entry
    // left. Those removed get no notice.
    std::erase_if(queue_, [&](const Waiting& w) {
      const Player* p = s_.joined(w.peer);
      return !p || p->dead || busy(*p);
    });
    if (queue_.size() < 2) return;
    std::vector<ArenaRules::QueueEntry> entries;
    for (const Waiting& w : queue_)
      entries.push_back({Value(int64_t{w.peer}),
                         record_of(*s_.joined(w.peer)).get_int("rating", ArenaRules::START_RATING),
                         w.since});
    for (const auto& [a, b] : ArenaRules::pair(entries, s_.now())) {
      auto free = std::find_if(duels_.begin(), duels_.end(), [](const auto& d) { return !d; });
      // With no ring free, the remaining pairs simply stay queued. Their waiting time is kept, so
      // their rating window goes on widening.
      if (free == duels_.end()) break;
      const int ring = static_cast<int>(free - duels_.begin());
      start(ring, static_cast<int>(a.as_int()), static_cast<int>(b.as_int()));
    }
  }

  // Needs an empty ring and two joined players, both ensured by pair; the players are dereferenced
  // without a test.
  void start(int ring, int a, int b) {
    drop_from_queue(a);
    drop_from_queue(b);
    Duel d;
    d.peers = {a, b};
    for (int side = 0; side < 2; ++side) {
      Player& p = *s_.joined(d.peers[static_cast<size_t>(side)]);
      d.names[static_cast<size_t>(side)] = p.name;
      const glm::vec3 at = ArenaRules::entry_point(ring, side);
      s_.place(p, Terrain::on_ground(at.x, at.z));
      restore(p);
      p.self_due = true;
    }
    // The duel is stored before the views are sent, because send_view finds the rival by looking
    // through the rings. The second loop reads the stored duel, as the local one has been moved
    // from.
    duels_[static_cast<size_t>(ring)] = std::move(d);
    const Duel& duel = *duels_[static_cast<size_t>(ring)];
    for (int side = 0; side < 2; ++side) {
      Player& p = *s_.joined(duel.peers[static_cast<size_t>(side)]);
      s_.notice(p.peer,
                fmt::format(fmt::runtime(ArenaText::FOUND),
                            duel.names[static_cast<size_t>(1 - side)], ArenaRules::COUNTDOWN));
      send_view(p);
    }
  }

  // Full health and chi, standing, without the duel's effects.
  static void restore(Player& p) {
    p.dead = false;
    p.down_left = 0.0;
    p.hp = p.max_hp();
    p.chi = p.max_chi();
  }

  void keep_in_ring(int ring, const Duel& d) {
    for (int peer : d.peers) {
      Player* p = s_.joined(peer);
      if (!p) continue;
      // Only x and z are corrected, so the height stays with the movement and a jump is not cut
      // short.
      const glm::vec3 kept = ArenaRules::keep_inside(ring, p->pos());
      p->body->position.x = kept.x;
      p->body->position.z = kept.z;
    }
  }

  // The duel's outcome for side 0: both records booked, the ratings moved, the day's gold paid,
  // stored with both wallets in one transaction.
  void settle(int ring, std::string_view outcome) {
    Duel& d = *duels_[static_cast<size_t>(ring)];
    // The stage changes before anything can fail. The duel therefore ends, and cannot be settled
    // twice, even when a fighter is missing or the store refuses the result.
    d.stage = Stage::EXIT;
    d.left = ArenaRules::EXIT_DELAY;
    std::array<Player*, 2> fighters{s_.joined(d.peers[0]), s_.joined(d.peers[1])};
    if (!fighters[0] || !fighters[1]) return;
    const std::array<std::string_view, 2> outcomes = {
        outcome, outcome == ArenaRules::WIN    ? ArenaRules::LOSS
                 : outcome == ArenaRules::LOSS ? ArenaRules::WIN
                                               : ArenaRules::DRAW};
    // Both old records are read before either is changed, so the rating step compares the two
    // values from before the duel, whichever side is written first.
    const std::array<Dict, 2> before = {record_of(*fighters[0]), record_of(*fighters[1])};
    const std::array<int64_t, 2> rated =
        ArenaRules::rate(before[0].get_int("rating", ArenaRules::START_RATING),
                         before[1].get_int("rating", ArenaRules::START_RATING), outcome);
    Dict next_records = records();
    std::vector<CharacterSave> saves;
    std::array<Dict, 2> wallets;
    std::array<int64_t, 2> gold{};
    for (size_t i = 0; i < 2; ++i) {
      Dict record = before[i];
      record.set("name", fighters[i]->name);
      const ArenaRules::Settled st = ArenaRules::settle(record, outcomes[i], rated[i], s_.today());
      next_records.set(fighters[i]->account, st.record);
      gold[i] = st.gold;
      wallets[i] = fighters[i]->wallet;
      // The gold is added to copies of the wallets; the players themselves are not touched until
      // the save has succeeded.
      wallets[i].set("gold", num::sat_add(wallets[i].get_int("gold"), st.gold));
      // A fighter flagged offline is left out of the character saves, though the wallet in memory
      // still gets the gold.
      if (!fighters[i]->offline)
        saves.push_back({fighters[i]->account, fighters[i]->level, fighters[i]->xp,
                         Dict{{"wallet", wallets[i]}}});
    }
    Dict next = standings_;
    next.set("records", next_records);
    // If this fails, ratings, wallets and standings all stay as they were, so memory does not run
    // ahead of the store. Both fighters are told, and the duel is not booked later.
    if (!s_.store().save_together(saves, Dict{{RECORD, next}})) {
      log::error("no se pudo guardar la arena: {}", s_.store().last_error());
      for (Player* f : fighters) s_.notice(f->peer, Notice::SAVE_FAILED);
      return;
    }
    standings_ = std::move(next);
    for (size_t i = 0; i < 2; ++i) {
      Player& p = *fighters[i];
      p.wallet = wallets[i];
      p.self_due = true;
      const std::string_view text = outcomes[i] == ArenaRules::WIN    ? ArenaText::WON
                                    : outcomes[i] == ArenaRules::LOSS ? ArenaText::LOST
                                                                      : ArenaText::DRAW;
      s_.notice(p.peer, fmt::format(fmt::runtime(text), d.names[1 - i]));
      if (gold[i] > 0)
        s_.event(p.peer, "gains",
                 Dict{{"xp", 0}, {"currencies", Dict{{"gold", gold[i]}}}, {"items", Dict{}}});
      send_view(p);
    }
  }

  // At the turn of the week: the prizes of the old week's ranking owed, the ratings halved back.
  void close_season_when_due() {
    const int64_t week = ArenaRules::week_of(clock::unix_time());
    const int64_t old = standings_.get_int("week");
    // This runs on each tick and normally ends here. After a failed save the old week is still in
    // place, so the next tick tries again.
    if (week == old) return;
    const ArenaRules::Season season = ArenaRules::close_season(records(), old, week);
    Dict prizes = standings_.get_dict("prizes");
    // A prize not yet collected is added to the new one: 300 owed and 500 won make 800, or
    // PRIZE_MAX if that is lower.
    for (const auto& [key, gold] : season.prizes)
      prizes.set(key, std::min(ArenaRules::PRIZE_MAX, prizes.get_int(key) + gold.as_int()));
    const Dict next{{"week", week}, {"records", season.records}, {"prizes", prizes}};
    if (!s_.store().save_together({}, Dict{{RECORD, next}})) {
      log::error("no se pudo cerrar la temporada de la arena: {}", s_.store().last_error());
      return;
    }
    standings_ = next;
    log::info("temporada de la arena cerrada: semana {}", week);
    // Players already here are paid at once; for the others the debt stays in the stored prizes.
    for (auto& [peer, p] : s_.players()) pay_prize(*p);
  }

  void pay_prize(Player& p) {
    Dict prizes = standings_.get_dict("prizes");
    const int64_t gold = prizes.get_int(p.account);
    if (gold <= 0) return;
    // The debt is struck off and the wallet credited in the same save, so a prize is neither paid
    // twice nor lost between two writes. On failure the debt remains for the next join or refresh.
    prizes.erase(p.account);
    Dict next = standings_;
    next.set("prizes", prizes);
    Dict wallet = p.wallet;
    wallet.set("gold", num::sat_add(wallet.get_int("gold"), gold));
    std::vector<CharacterSave> saves;
    if (!p.offline) saves.push_back({p.account, p.level, p.xp, Dict{{"wallet", wallet}}});
    if (!s_.store().save_together(saves, Dict{{RECORD, next}})) {
      log::error("no se pudo pagar el premio de la arena: {}", s_.store().last_error());
      return;
    }
    standings_ = std::move(next);
    p.wallet = std::move(wallet);
    p.self_due = true;
    s_.notice(p.peer, fmt::format(fmt::runtime(ArenaText::PRIZE), gold));
    s_.event(p.peer, "gains",
             Dict{{"xp", 0}, {"currencies", Dict{{"gold", gold}}}, {"items", Dict{}}});
  }

  void send_view(Player& p) {
    const Dict mine = record_of(p);
    List ranking;
    for (const Value& row : ArenaRules::ranking(records(), standings_.get_int("week"))) {
      const Dict& r = row.dict();
      ranking.push_back(Value(Dict{{"name", r.get_text("name")},
                                   {"rating", r.get_int("rating")},
                                   {"wins", r.get_int("wins")},
                                   {"losses", r.get_int("losses")},
                                   {"me", r.get_text("key") == p.account}}));
    }
    Dict match;
    if (const int ring = ring_of(p.peer); ring >= 0) {
      const Duel& d = *duels_[static_cast<size_t>(ring)];
      if (d.stage != Stage::EXIT) match.set("rival", d.names[d.peers[0] == p.peer ? 1 : 0]);
    }
    s_.event(p.peer, "arena",
             Dict{{"rating", mine.get_int("rating", ArenaRules::START_RATING)},
                  {"wins", mine.get_int("wins")},
                  {"losses", mine.get_int("losses")},
                  {"draws", mine.get_int("draws")},
                  {"today", ArenaRules::fights_today(mine, s_.today())},
                  {"rewarded", ArenaRules::REWARDED_PER_DAY},
                  {"queued", queued(p.peer)},
                  {"ranking", ranking},
                  {"match", match}});
  }

  GameServer& s_;
  Dict standings_;  // {week, records, prizes}
  std::vector<Waiting> queue_;
  // The index is the ring number, and an empty slot is a free ring.
  std::array<std::optional<Duel>, ArenaRules::SLOTS> duels_;
  double since_pair_ = 0.0;
};

}  // namespace

std::unique_ptr<Family> make_arena(GameServer& s, Router& r) {
  auto f = std::make_unique<ArenaFamily>(s);
  // The handlers keep this plain pointer. Handing over the unique_ptr does not move the object, so
  // the pointer holds for as long as the family's owner keeps it alive.
  ArenaFamily* me = f.get();
  r.on("c_world", "arena_refresh", [me](const Request& q) { me->refresh(q); });
  r.on("c_world", "arena_queue", [me](const Request& q) { me->queue(q); });
  r.on("c_world", "arena_cancel", [me](const Request& q) { me->cancel(q); });
  return f;
}

}  // namespace zerav::server
