/*
 * Deeds and requests meet in one path: the next daily and board states are computed apart from the
 * player, commit stores them, and only then do p.daily and boards_ take them and the client
 * receives them. Rewards run the other way round: they are applied to the player first, under a
 * snapshot that restore puts back when commit fails. Each request handler rolls the day before it
 * judges anything. A player has a board only between joined and leaving, so the entry points check
 * boards_ before they touch it.
 */
#include "server/game.hpp"

// The daily family: the daily missions and the check-in calendar of the daily record, the task
// board of vane (its state stored as the "board" record), the badge counts, and the rewards they
// pay. Records roll to the server's day on joining and when the day turns; defeated wolves and
// guardians, extractions, supply purchases and the forge's work advance missions, held tasks and
// weekly goals.

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "server/monsters.hpp"
#include "shared/badges.hpp"
#include "shared/board_rules.hpp"
#include "shared/items.hpp"
#include "shared/missions.hpp"
#include "shared/progression.hpp"

namespace zerav::server {

namespace DailyText {
constexpr std::string_view NOT_READY = "Esa misión todavía no se puede reclamar.";
constexpr std::string_view CHECKED = "Ya te registraste hoy. Volvé mañana.";
constexpr std::string_view WEEKLY_NOT_READY = "Esa meta semanal todavía no se puede reclamar.";
constexpr std::string_view GOT = "Recibiste: {}.";
}  // namespace DailyText

namespace {

// The key of the board among the character's records: joined reads under it and commit writes
// under it, so a new value would leave stored boards unread.
constexpr const char* BOARD = "board";
constexpr double DAY_CHECK_EVERY = 1.0;

bool wallet_key(std::string_view k) {
  return k == "gold" || k == "crystals" || k == "steel";
}

class DailyFamily : public Family {
 public:
  explicit DailyFamily(GameServer& s) : s_(s) {}

  void joined(Player& p) override {
    const std::optional<CharacterRow> row = s_.store().character(p.account);
    // A character without a row or without this record starts from whatever sanitize makes of an
    // empty Value. The board must be in place before roll, which reads it.
    boards_[p.peer] = BoardRules::sanitize(row ? row->records.get(BOARD) : Value());
    roll(p, true);
  }

  void leaving(Player& p) override { boards_.erase(p.peer); }

  void tick(double dt) override {
    since_check_ += dt;
    // Time adds up over ticks until it reaches DAY_CHECK_EVERY: with a dt of 0.25, every fourth
    // tick compares the day.
    if (since_check_ < DAY_CHECK_EVERY) return;
    since_check_ = 0.0;
    for (auto& [id, p] : s_.players())
      if (boards_.contains(id)) roll(*p, false);
  }

  void killed(Player& p, const Monster& m) override {
    if (m.spawn) count(p, m.spawn->kind, 1);
  }

  // The deeds that daily missions and the board count: extractions, purchases of supplies and
  // the forge's work.
  void deed(Player& p, std::string_view type, std::string_view /*target*/,
            int64_t amount) override {
    if (type == "mine_crystal")
      count(p, "mined", amount);
    else if (type == "shop")
      count(p, "shop", amount);
    else if (type == "craft" || type == "upgrade")
      count(p, type, amount);
  }

  // Offers one event to both the daily missions and the board. Kills arrive under the monster's
  // kind, so the list of names drops the kinds that nothing counts. When neither state changes,
  // nothing is stored or sent, which spares a write for each kill that advances no goal.
  void count(Player& p, std::string_view event, int64_t amount) {
    if (!boards_.contains(p.peer)) return;
    if (event != "wolf" && event != "golem" && event != "mined" && event != "shop" &&
        event != "craft" && event != "upgrade")
      return;
    const Dict daily = Missions::advance(p.daily, event, amount);
    const Dict board = BoardRules::advance(boards_[p.peer], event, amount);
    if (daily == p.daily && board == boards_[p.peer]) return;
    commit(p, daily, board, false);
  }

  void claim(const Request& q) {
    Player& p = q.player;
    if (!boards_.contains(p.peer)) return;
    // The day may have turned since the last periodic check, so the claim is judged against
    // today's record and not yesterday's.
    roll(p, false);
    const bool checkin = q.op == "checkin";
    const Missions::Claim c =
        checkin ? Missions::check_in(p.daily) : Missions::claim(p.daily, q.op);
    // An empty reward is how the rules refuse a claim; the state that came with it is then
    // ignored.
    if (c.reward.empty())
      return s_.notice(p.peer, checkin ? DailyText::CHECKED : DailyText::NOT_READY);
    // The snapshot has to come before pay, which changes the player in memory. Without it a
    // refused write would leave the reward in the player's hands and the mission still claimable.
    Saved before = snapshot(p);
    pay(p, c.reward);
    if (!commit(p, c.state, boards_[p.peer], true)) return restore(p, before);
    s_.notice(p.peer, fmt::format(fmt::runtime(DailyText::GOT), Missions::describe(c.reward)));
  }

  void board_refresh(const Request& q) {
    if (!boards_.contains(q.player.peer)) return;
    roll(q.player, false);
    send_board(q.player);
  }

  void board_take(const Request& q, bool take) {
    Player& p = q.player;
    if (!boards_.contains(p.peer)) return;
    roll(p, false);
    const BoardRules::Outcome r = take ? BoardRules::take(boards_[p.peer], q.value)
                                       : BoardRules::drop(boards_[p.peer], q.value);
    if (!r.error.empty()) {
      s_.notice(p.peer, r.error);
      return send_board(p);
    }
    // Taking or dropping a task moves no goods, so there is no snapshot and the reward records
    // stay out of the write.
    commit(p, p.daily, r.state, false);
  }

  void board_turn_in(const Request& q) {
    Player& p = q.player;
    if (!boards_.contains(p.peer)) return;
    roll(p, false);
    const BoardRules::TurnIn r = BoardRules::turn_in(boards_[p.peer], q.value, have(p));
    if (!r.error.empty()) {
      s_.notice(p.peer, r.error);
      return send_board(p);
    }
    Saved before = snapshot(p);
    // The cost goes through the same routing as a reward with its sign turned: a cost of 5 steel
    // is pay_one with -5. Cost and reward share one snapshot and one commit, so a delivery is
    // stored whole or undone whole.
    for (const auto& [key, amount] : r.cost) pay_one(p, key, -amount.as_int());
    pay(p, r.reward);
    if (!commit(p, p.daily, r.state, true)) return restore(p, before);
    s_.notice(p.peer, fmt::format(fmt::runtime(DailyText::GOT), BoardRules::describe(r.reward)));
  }

  void board_weekly(const Request& q) {
    Player& p = q.player;
    if (!boards_.contains(p.peer)) return;
    roll(p, false);
    const BoardRules::Claim c = BoardRules::claim_weekly(boards_[p.peer], q.value);
    if (c.reward.empty()) {
      s_.notice(p.peer, DailyText::WEEKLY_NOT_READY);
      return send_board(p);
    }
    Saved before = snapshot(p);
    pay(p, c.reward);
    if (!commit(p, p.daily, c.state, true)) return restore(p, before);
    s_.notice(p.peer, fmt::format(fmt::runtime(DailyText::GOT), BoardRules::describe(c.reward)));
  }

 private:
  // What a reward may change, to put back when the store refuses the change.
  struct Saved {
    Dict wallet, supplies, story, gear;
  };
  static Saved snapshot(const Player& p) { return {p.wallet, p.supplies, p.story, p.gear}; }
  // Moves the records out of the snapshot, so each snapshot can be restored once.
  static void restore(Player& p, Saved& before) {
    p.wallet = std::move(before.wallet);
    p.supplies = std::move(before.supplies);
    p.story = std::move(before.story);
    p.gear = std::move(before.gear);
  }

  // Brings both records to the server's day and commits only if something differs. After a failed
  // commit the old state stays, so the next check tries again. With always_send, a player whose
  // records are already current still gets them, as a joining client needs.
  void roll(Player& p, bool always_send) {
    const std::string day = s_.today();
    const Dict daily = Missions::roll(Missions::sanitize(Value(p.daily)), day);
    const Dict board = BoardRules::roll(boards_[p.peer], day);
    if (daily == p.daily && board == boards_[p.peer]) {
      if (always_send) send_all(p);
      return;
    }
    commit(p, daily, board, false);
  }

  // The materials the board's deliveries take.
  Dict have(const Player& p) const {
    // These sources must match the records pay_one takes each key from, or a delivery would be
    // checked against one count and charged to another.
    return Dict{{"steel", p.wallet_int("steel")},
                {"crystals", p.wallet_int("crystals")},
                {"herbs", p.story.get_dict("progress").get_int("herbs")}};
  }

  void pay(Player& p, const Dict& reward) {
    for (const auto& [key, amount] : reward) pay_one(p, key, amount.as_int());
  }

  // Gold and the forge's resources go to the wallet, the progress record's counts to it, a piece
  // to the bag, and the rest (potions, elixirs, pills, food) to the supply bag.
  void pay_one(Player& p, std::string_view key, int64_t amount) {
    if (key == "item_rarity") {
      // The amount is the rarity here, not a quantity: 2 means one piece of rarity 2, in a slot
      // drawn at random.
      const auto slot = Items::SLOTS[s_.rng().next_u32() % Items::SLOTS.size()];
      if (static_cast<int>(p.gear.get("items").to_list().size()) < Items::CAPACITY)
        p.gear = Items::add(p.gear, slot, static_cast<int>(amount), 0);
      return;
    }
    if (wallet_key(key)) {
      // The saturating sum and the floor of 0 keep a balance from wrapping round or going
      // negative, since amounts may be negative for costs.
      p.wallet.set(key, std::max<int64_t>(0, num::sat_add(p.wallet_int(key), amount)));
      return;
    }
    if (std::find(Progression::COUNT_KEYS.begin(), Progression::COUNT_KEYS.end(), key) !=
        Progression::COUNT_KEYS.end()) {
      Dict progress = p.story.get_dict("progress");
      progress.set(key, std::max<int64_t>(0, num::sat_add(progress.get_int(key), amount)));
      p.story.set("progress", progress);
      return;
    }
    // Supplies stay within 0 and 999: 995 plus 10 is held as 999, and the excess is dropped.
    p.supplies.set(key, std::clamp<int64_t>(p.supplies.get_int(key) + amount, 0, 999));
  }

  // Stores the daily record, the board and, after a reward, the records it may have changed, in
  // one transaction; then sends them.
  bool commit(Player& p, const Dict& daily, const Dict& board, bool rewarded) {
    if (!p.offline) {
      Dict records{{"daily", daily}, {BOARD, board}};
      // A caller that has changed the wallet, supplies, story or gear must pass rewarded as true;
      // otherwise those changes are neither stored here nor sent.
      if (rewarded) {
        records.set("wallet", p.wallet);
        records.set("supplies", p.supplies);
        records.set("story", p.story);
        records.set("gear", p.gear);
      }
      if (!s_.store().save_together({{p.account, p.level, p.xp, records}}, {})) {
        log::error("no se pudo guardar el día de {}: {}", p.name, s_.store().last_error());
        s_.notice(p.peer, Notice::SAVE_FAILED);
        return false;
      }
    }
    // Reached once the store has accepted, or at once for an offline player, who skips the store.
    // A failure above returns with the daily record and the board untouched.
    p.daily = daily;
    boards_[p.peer] = board;
    if (rewarded) {
      s_.send(p.peer, "s_gear", List{Value(p.gear)});
      s_.send(p.peer, "s_story", List{Value(p.story)});
      p.self_due = true;
    }
    send_all(p);
    return true;
  }

  void send_board(Player& p) {
    // The view is a copy, so the materials added for the client never enter the stored board.
    Dict view = boards_[p.peer];
    view.set("have", have(p));
    s_.event(p.peer, "board", view);
  }

  void send_all(Player& p) {
    s_.send(p.peer, "s_daily", List{Value(p.daily)});
    send_board(p);
    const bool open = Missions::can_check_in(p.daily);
    // An open check-in has its own badge, so it is taken off the missions count: 3 pending with
    // the check-in open shows 2 missions and the check-in.
    s_.event(p.peer, "badges",
             Badges::compute(Dict{{"missions", Missions::pending(p.daily) - (open ? 1 : 0)},
                                  {"checkin", open},
                                  {"board", BoardRules::pending(boards_[p.peer], have(p))}}));
  }

  GameServer& s_;
  // Look up with contains first: operator[] would create an empty board for a peer that has none.
  std::unordered_map<int, Dict> boards_;  // peer -> board state
  double since_check_ = 0.0;
};

}  // namespace

std::unique_ptr<Family> make_daily(GameServer& s, Router& r) {
  auto f = std::make_unique<DailyFamily>(s);
  DailyFamily* me = f.get();
  // Claims are registered by prefix because the op itself carries the mission's id, with "checkin"
  // as the one special case. The handlers hold a plain pointer to the family, so it must outlive
  // them.
  r.on_prefix("c_claim", "", [me](const Request& q) { me->claim(q); });
  r.on("c_world", "board_refresh", [me](const Request& q) { me->board_refresh(q); });
  r.on("c_world", "board_take", [me](const Request& q) { me->board_take(q, true); });
  r.on("c_world", "board_drop", [me](const Request& q) { me->board_take(q, false); });
  r.on("c_world", "board_turn_in", [me](const Request& q) { me->board_turn_in(q); });
  r.on("c_world", "board_weekly", [me](const Request& q) { me->board_weekly(q); });
  return f;
}

}  // namespace zerav::server
