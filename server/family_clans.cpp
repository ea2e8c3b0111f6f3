/*
 * Runs clan requests, vein captures, crystal payouts and the siege around one registry value held
 * in memory. Operations get a changed copy of it, or an error, from Clans or ClanRanks; store()
 * writes that copy with the wallets it touches, and only a successful write replaces registry_.
 * Live wallets and messages that read the new state therefore come after store(). tick() drives
 * captures and notices the end of the siege, while the router calls the request methods bound in
 * make_clans. Invitations, capture progress and the account on its way out live only in this
 * object.
 */
#include "server/game.hpp"

// The clan family: the server's clan registry, kept in the store's server records (a change that
// spends a member's crystals is stored with the member in one transaction), the clan invitations
// beside it (live only), the clan chat channel ("/c " lines), the capture of the crystal veins by
// the clans present, and the weekly siege: the Dominion veins change hands only while it runs,
// and at its end the clan that holds the Dominion is crowned lords. Every player gets the war
// state on joining and whenever it changes. Extractions pay the vein owner's bonus and the
// lords' mining tax; a member's clan and badge show in the profile.

#include <algorithm>
#include <charconv>
#include <map>

#include <fmt/format.h>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/numbers.hpp"
#include "server/names.hpp"
#include "shared/clan_ranks.hpp"
#include "shared/clans.hpp"
#include "shared/power_calc.hpp"
#include "shared/siege.hpp"

namespace zerav::server {

namespace ClanText {
// Texts with {} are filled through fmt::runtime, which skips the compile-time check: the
// placeholders have to match the arguments at each call, or fmt throws when the notice is sent.
constexpr std::string_view NO_CRYSTALS = "Fundar un clan cuesta {} cristales.";
constexpr std::string_view FOUNDED = "Fundaste el clan {}.";
constexpr std::string_view JOINED = "{} se sumó al clan.";
constexpr std::string_view INVITED = "Invitaste a {} al clan.";
constexpr std::string_view NO_INVITE = "No tenés invitaciones de clan.";
constexpr std::string_view KICKED = "Te echaron del clan.";
constexpr std::string_view LEVEL = "¡El clan subió al nivel {}!";
constexpr std::string_view BAD_RANK = "Escribí el nombre y el rango separados por dos puntos.";
constexpr std::string_view BAD_NAME = "Ese nombre no se puede usar.";
constexpr std::string_view NO_CLAN = "No estás en ningún clan";
constexpr std::string_view BAD_AMOUNT = "Podés donar de 1 a {} cristales por vez";
constexpr std::string_view CAPTURED = "El clan {} tomó una veta de cristal.";
constexpr std::string_view CROWNED = "El clan {} es ahora Señores del Valle.";
constexpr std::string_view REWARD = "Recibiste {} cristales del Asedio del Valle.";
}  // namespace ClanText

namespace {

// The key of the registry among the server records. The constructor reads it and store() writes
// it, so both have to use the same one.
constexpr const char* REGISTRY = "clans";
// The Dominion veins: the valley's, the first of VEINS.
constexpr int SIEGE_VEINS = 3;
// The siege runs on Saturday at 21:00 of UTC, the server's clock for days too.
constexpr int64_t SIEGE_BIAS = 0;
// The least time between two capture steps, in the seconds that tick() adds up. Steps can be
// longer, so the real time elapsed is passed on and not this constant.
constexpr double CAPTURE_EVERY = 0.25;
// While a capture runs its progress goes out this often.
constexpr double WAR_EVERY = 1.0;

class ClanFamily : public Family {
 public:
  // Holders and progress start at zero for every vein, so a capture under way does not survive a
  // restart, while ownership does. siege_active_ starts from the current window: a server started
  // in the middle of a siege does not take it for a change, and still sees its end.
  explicit ClanFamily(GameServer& s) : s_(s) {
    const int veins = static_cast<int>(Rules::VEINS.size());
    registry_ = Clans::sanitize(s_.store().server_records().get(REGISTRY), veins);
    holders_.assign(Rules::VEINS.size(), 0);
    progress_.assign(Rules::VEINS.size(), 0.0);
    siege_active_ = siege().get_bool("active");
  }

  // The reward is claimed first, so the clan record sent next is built from the registry after the
  // claim. This is also how a member who was away at the crowning gets paid.
  void joined(Player& p) override {
    claim_reward(p);
    s_.send(p.peer, "s_clan", List{Value(record_for(p))});
    s_.send(p.peer, "s_war", List{Value(war())});
  }

  // While gone_ is set, record_for leaves this account out of the online list and
  // send_clan_to_members skips it, even if players() still holds the player. It has to be cleared
  // afterwards, since every later record is built with the same field.
  void leaving(Player& p) override {
    // The clan's members see who went away.
    if (Clans::clan_of(registry_, p.account) != 0) {
      gone_ = p.account;
      send_clan_to_members(Clans::clan_of(registry_, p.account));
      gone_.clear();
    }
  }

  void add_to_profile(const Player& p, Dict& record) const override {
    const int64_t clan = Clans::clan_of(registry_, p.account);
    if (clan == 0) return;
    record.set("clan", Clans::name_of(registry_, clan));
    record.set("clan_name", Clans::badge(registry_, clan));
  }

  // An extraction: a member of the clan that owns the vein gets the owner's bonus, and while
  // lords rule anyone outside their clan owes them the mining tax, shared among their members.
  void deed(Player& p, std::string_view type, std::string_view, int64_t amount) override {
    // Works on copies throughout: the bonus and the tax build up in wallet, the lords' new wallets
    // in lords, and the live players change only after store() succeeds.
    if (type != "mine_crystal" || amount <= 0) return;
    const int64_t clan = Clans::clan_of(registry_, p.account);
    const List owners = registry_.get("owners").to_list();
    int64_t mined = amount;
    Dict wallet = p.wallet;
    for (size_t v = 0; v < Rules::VEINS.size() && v < owners.size(); ++v) {
      // The first vein in range settles the bonus, because the loop breaks there whoever owns it.
      // A distance of exactly MINE_RANGE still counts as in range.
      if (Rules::flat_distance(p.pos(), Rules::VEINS[v]) > Rules::MINE_RANGE) continue;
      if (clan != 0 && owners[v].as_int() == clan) {
        mined += Clans::OWNER_BONUS;
        wallet.set("crystals", num::sat_add(wallet.get_int("crystals"), Clans::OWNER_BONUS));
        s_.event(p.peer, "gains",
                 Dict{{"xp", 0},
                      {"currencies", Dict{{"crystals", Clans::OWNER_BONUS}}},
                      {"items", Dict{}}});
      }
      break;
    }
    Dict next = registry_;
    std::vector<CharacterSave> lords;
    std::vector<std::pair<Player*, int64_t>> paid;
    if (Clans::taxed(registry_, p.account)) {
      // The tax is worked out on the amount mined plus any owner's bonus, and capped by the wallet
      // after that bonus: with 7 due and 4 crystals held, 4 are taken and the balance stops at 0.
      const int64_t owed = std::min(Clans::tax(mined, s_.rng().unit()), wallet.get_int("crystals"));
      if (owed > 0) {
        wallet.set("crystals", wallet.get_int("crystals") - owed);
        const Clans::TaxShare share = Clans::share_tax(registry_, owed);
        // share_tax returns its own registry along with the shares, and that one has to be stored,
        // so that the registry and the payments stay in step.
        next = share.registry;
        for (const auto& [key, n] : share.shares) {
          const int64_t got = n.as_int();
          // A lord in the game is paid from the live wallet, which may be newer than the stored
          // row; only for the others is the row read. A player flagged offline gets no save here
          // but is still credited in memory through paid.
          if (Player* o = online(key); o && o != &p) {
            Dict w = o->wallet;
            w.set("crystals", num::sat_add(w.get_int("crystals"), got));
            if (!o->offline) lords.push_back({o->account, o->level, o->xp, Dict{{"wallet", w}}});
            paid.emplace_back(o, got);
          } else if (std::optional<CharacterRow> row = s_.store().character(key)) {
            Dict w = row->records.get_dict("wallet");
            w.set("crystals", num::sat_add(w.get_int("crystals"), got));
            lords.push_back({key, row->level, row->xp, Dict{{"wallet", w}}});
          }
        }
      }
    }
    if (wallet == p.wallet) return;
    if (!store(next, &p, wallet, std::move(lords))) return;
    p.wallet = std::move(wallet);
    for (auto& [o, got] : paid) {
      // The share is added to the live wallet only now, after the transaction. Had the write
      // failed, the return above would have left both the miner and the lords with their old
      // balances.
      o->wallet.set("crystals", num::sat_add(o->wallet_int("crystals"), got));
      o->self_due = true;
    }
    p.self_due = true;
  }

  void tick(double dt) override {
    since_capture_ += dt;
    since_war_ += dt;
    // Time builds up until a step is due, and the whole sum goes into it. With ticks of 0.1 the
    // third one reaches 0.3, so the step is 0.3 and the counter restarts from 0; no time is lost
    // by running late.
    if (since_capture_ < CAPTURE_EVERY) return;
    const double step = since_capture_;
    since_capture_ = 0.0;
    const Dict window = siege();
    const bool active = window.get_bool("active");
    bool changed = false;
    if (active != siege_active_) {
      // The crowning comes before the owners are read below. It replaces registry_, and the copy
      // made later for the new owners has to start from the crowned one or it would undo the
      // crown.
      if (siege_active_ && !active) end_siege();
      siege_active_ = active;
      changed = true;
    }
    bool running = false;
    List owners = registry_.get("owners").to_list();
    for (size_t v = 0; v < Rules::VEINS.size() && v < owners.size(); ++v) {
      // Outside the siege the Dominion veins are skipped whole: owner, holder and progress stay as
      // they were. The remaining veins can be captured at any time.
      if (static_cast<int>(v) < SIEGE_VEINS && !active) continue;
      // The distinct clans with a living member in the radius. Three members of one clan give a
      // single entry, so numbers do not reach capture_step, only which clans are there.
      std::vector<int64_t> present;
      for (auto& [id, p] : s_.players()) {
        if (p->dead) continue;
        if (Rules::flat_distance(p->pos(), Rules::VEINS[v]) > Clans::CAPTURE_RADIUS) continue;
        const int64_t clan = Clans::clan_of(registry_, p->account);
        if (clan != 0 && std::find(present.begin(), present.end(), clan) == present.end())
          present.push_back(clan);
      }
      const int64_t owner = owners[v].as_int();
      const Clans::Capture c = Clans::capture_step(owner, holders_[v], progress_[v], present, step);
      if (c.holder != holders_[v]) changed = true;
      // The old progress is tested too, so the step in which a capture falls back to zero still
      // counts as running.
      if (c.progress > 0.0 || progress_[v] > 0.0) running = true;
      holders_[v] = c.holder;
      progress_[v] = c.progress;
      if (c.owner != owner) {
        owners[v] = Value(c.owner);
        changed = true;
        const std::string name = Clans::name_of(registry_, c.owner);
        for (auto& [id, p] : s_.players())
          s_.notice(id, fmt::format(fmt::runtime(ClanText::CAPTURED), name));
      }
    }
    // Captures of the same step are gathered in owners and stored once. Comparing with the
    // registry avoids a write on each step in which no vein changed hands.
    if (!(registry_.get("owners") == Value(owners))) {
      Dict next = registry_;
      next.set("owners", owners);
      store(next);
    }
    // A change goes out at once; mere progress waits for WAR_EVERY. With steps of 0.3 the counter
    // reads 0.9 at the third and 1.2 at the fourth, so the progress goes out at the fourth.
    if (changed || (running && since_war_ >= WAR_EVERY)) broadcast_war();
  }

  void create(const Request& q) {
    Player& p = q.player;
    if (p.wallet_int("crystals") < Clans::CREATE_COST)
      return refuse(p, fmt::format(fmt::runtime(ClanText::NO_CRYSTALS), Clans::CREATE_COST));
    // The founder's price is checked before this, but nothing is charged until the new clan and
    // the reduced wallet are stored together. An error or a failed write leaves both untouched.
    const Clans::Outcome r = Clans::create(registry_, p.account, info(p), q.value);
    if (!r.error.empty()) return refuse(p, r.error);
    Dict wallet = p.wallet;
    wallet.set("crystals", p.wallet_int("crystals") - Clans::CREATE_COST);
    if (!store(r.registry, &p, wallet)) return;
    p.wallet = std::move(wallet);
    // The name is read back from the registry, which already holds the new clan, so the notice
    // shows it as it was stored and not as it was typed.
    s_.notice(p.peer, fmt::format(fmt::runtime(ClanText::FOUNDED),
                                  Clans::name_of(registry_, Clans::clan_of(registry_, p.account))));
    changed_for(p);
  }

  void join(const Request& q) {
    Player& p = q.player;
    const int64_t id = Clans::find_by_name(registry_, Clans::clean_name(q.value));
    // Being invited means that the pending invitation names this very clan; one from another clan
    // does not count. A name that finds no clan has id 0 and is not looked up among the
    // invitations.
    const bool invited =
        id != 0 && ClanRanks::invited_to(invites_, p.account, s_.now()) == Clans::id_text(id);
    const Clans::Outcome r =
        Clans::join(registry_, p.account, info(p), Clans::clean_name(q.value), invited);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    // The invitation is dropped only once the join is stored, so a refused or failed join by name
    // leaves it pending.
    invites_.erase(p.account);
    welcome(p);
  }

  void accept(const Request& q) {
    Player& p = q.player;
    const std::string id = ClanRanks::invited_to(invites_, p.account, s_.now());
    // Here the invitation is used up before the join is tried: accepting a second time needs a new
    // one, even if this join is refused.
    invites_.erase(p.account);
    if (id.empty()) return refuse(p, ClanText::NO_INVITE);
    int64_t clan = 0;
    std::from_chars(id.data(), id.data() + id.size(), clan);
    const Clans::Outcome r =
        Clans::join(registry_, p.account, info(p), Clans::name_of(registry_, clan), true);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    welcome(p);
  }

  void decline(const Request& q) {
    Player& p = q.player;
    if (!invites_.erase(p.account)) return refuse(p, ClanText::NO_INVITE);
    s_.send(p.peer, "s_clan", List{Value(record_for(p))});
  }

  void leave(const Request& q) {
    Player& p = q.player;
    // The clan is noted before leaving, because after store() the registry no longer ties the
    // account to it and the remaining members could not be found through the player.
    const int64_t clan = Clans::clan_of(registry_, p.account);
    const Clans::Outcome r = Clans::leave(registry_, p.account);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    s_.send(p.peer, "s_clan", List{Value(record_for(p))});
    send_clan_to_members(clan);
    broadcast_war();
  }

  void refresh(const Request& q) {
    Player& p = q.player;
    claim_reward(p);
    s_.send(p.peer, "s_clan", List{Value(record_for(p))});
    s_.send(p.peer, "s_war", List{Value(war())});
  }

  void set_open(const Request& q, bool open) {
    Player& p = q.player;
    const ClanRanks::Outcome r = ClanRanks::set_open(registry_, p.account, open);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    send_clan_to_members(Clans::clan_of(registry_, p.account));
  }

  void invite(const Request& q) {
    Player& p = q.player;
    std::string why;
    Player* other = named(s_, q.value, &why);
    if (!other) return refuse(p, why);
    ClanRanks::InviteOutcome r =
        ClanRanks::invite(registry_, invites_, p.account, other->account, s_.now());
    if (!r.error.empty()) return refuse(p, r.error);
    // invites_ is replaced directly, without store(): invitations are not part of the registry,
    // and nothing has to be written.
    invites_ = std::move(r.invites);
    const int64_t clan = Clans::clan_of(registry_, p.account);
    s_.event(other->peer, "party_invite",
             Dict{{"kind", "clan"},
                  {"clan", Clans::name_of(registry_, clan)},
                  {"from", p.name},
                  {"seconds", ClanRanks::INVITE_TIME}});
    s_.notice(p.peer, fmt::format(fmt::runtime(ClanText::INVITED), other->name));
    s_.send(p.peer, "s_clan", List{Value(record_for(p))});
  }

  void kick(const Request& q) {
    Player& p = q.player;
    // The clan is looked up once, both to find the target among its members and to update those
    // who remain. The kicked player is no longer in member_keys by then, and so is sent a record
    // separately.
    const int64_t clan = Clans::clan_of(registry_, p.account);
    const Clans::Named target = member(clan, q.value);
    if (!target.error.empty()) return refuse(p, target.error);
    const ClanRanks::Outcome r = ClanRanks::kick(registry_, p.account, target.key);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    if (Player* gone = online(target.key)) {
      s_.notice(gone->peer, ClanText::KICKED);
      s_.send(gone->peer, "s_clan", List{Value(record_for(*gone))});
    }
    send_clan_to_members(clan);
  }

  void transfer(const Request& q) {
    Player& p = q.player;
    const int64_t clan = Clans::clan_of(registry_, p.account);
    const Clans::Named target = member(clan, q.value);
    if (!target.error.empty()) return refuse(p, target.error);
    const ClanRanks::Outcome r = ClanRanks::transfer(registry_, p.account, target.key);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    send_clan_to_members(clan);
  }

  // "name:rank": the name may not hold a colon, so the value splits at its last one.
  void rank(const Request& q) {
    Player& p = q.player;
    const size_t colon = q.value.rfind(':');
    if (colon == std::string_view::npos) return refuse(p, ClanText::BAD_RANK);
    const std::string_view name = q.value.substr(0, colon);
    const std::string_view rank = q.value.substr(colon + 1);
    // "a:b:c" splits into the name "a:b" and the rank "c", and is refused here. "a:" passes with
    // an empty rank, which is left to set_rank.
    if (name.find(':') != std::string_view::npos) return refuse(p, ClanText::BAD_NAME);
    const int64_t clan = Clans::clan_of(registry_, p.account);
    const Clans::Named target = member(clan, name);
    if (!target.error.empty()) return refuse(p, target.error);
    const ClanRanks::Outcome r = ClanRanks::set_rank(registry_, p.account, target.key, rank);
    if (!r.error.empty()) return refuse(p, r.error);
    if (!store(r.registry)) return;
    send_clan_to_members(clan);
  }

  void donate(const Request& q) {
    Player& p = q.player;
    int64_t amount = 0;
    const auto [end, ec] = std::from_chars(q.value.data(), q.value.data() + q.value.size(), amount);
    // The whole text has to be a number: "50x" stops before the x, an empty text does not parse,
    // and a figure too large for int64_t gives an error. All of them get the same notice.
    if (ec != std::errc() || end != q.value.data() + q.value.size())
      return refuse(p, fmt::format(fmt::runtime(ClanText::BAD_AMOUNT), ClanRanks::DONATE_MAX));
    const ClanRanks::Donation r =
        ClanRanks::donate(registry_, p.account, amount, p.wallet_int("crystals"));
    if (!r.error.empty()) return refuse(p, r.error);
    Dict wallet = p.wallet;
    // The wallet pays what was accepted, not what was typed: if 50 are offered and donate accepts
    // 30, 30 are taken.
    wallet.set("crystals", p.wallet_int("crystals") - r.accepted);
    if (!store(r.registry, &p, wallet)) return;
    p.wallet = std::move(wallet);
    const int64_t clan = Clans::clan_of(registry_, p.account);
    if (r.levels > 0) {
      // The level is read after store(), so it is the one reached. A donation worth several levels
      // gives one notice, with the last of them.
      const int64_t level = ClanRanks::level_of(Clans::clan(registry_, clan));
      for (const std::string& key : member_keys(clan))
        if (Player* m = online(key))
          s_.notice(m->peer, fmt::format(fmt::runtime(ClanText::LEVEL), level));
    }
    send_clan_to_members(clan);
  }

  // "/c text": the line goes to the clan's members alone.
  void chat(const Request& q) {
    Player& p = q.player;
    const int64_t clan = Clans::clan_of(registry_, p.account);
    if (clan == 0) return s_.notice(p.peer, ClanText::NO_CLAN);
    const std::string text = Rules::sanitize_chat(q.value);
    if (text.empty()) return;
    const Dict line{{"channel", "clan"}, {"name", p.name}, {"text", text}};
    for (const std::string& key : member_keys(clan))
      if (Player* m = online(key)) s_.event(m->peer, "chat", line);
  }

 private:
  Dict siege() const { return Siege::window(static_cast<int64_t>(clock::unix_time()), SIEGE_BIAS); }

  // The Dominion: the clan that holds most of the Dominion veins, more than half of them.
  int64_t dominion() const {
    const List owners = registry_.get("owners").to_list();
    std::map<int64_t, int> held;
    for (int v = 0; v < SIEGE_VEINS && v < static_cast<int>(owners.size()); ++v)
      if (const int64_t o = owners[static_cast<size_t>(v)].as_int(); o != 0) ++held[o];
    // At most one clan can pass the test, so the order of the map does not matter. With 3 veins,
    // holding 2 gives 4 > 3 and wins; one vein each for three clans gives 2 and nobody holds the
    // Dominion. Veins without an owner were not counted.
    for (const auto& [clan, n] : held)
      if (2 * n > SIEGE_VEINS) return clan;
    return 0;
  }

  // Without a Dominion nothing is stored and the registry stays as it is. Otherwise the crown has
  // to be stored before the loop, since claim_reward reads the rewards from registry_. Each claim
  // is a store of its own, so one that fails does not stop the others.
  void end_siege() {
    const int64_t clan = dominion();
    if (clan == 0) return;
    const Dict next = Clans::crown(registry_, clan);
    if (!store(next)) return;
    const std::string name = Clans::name_of(registry_, clan);
    for (auto& [id, p] : s_.players()) {
      s_.notice(id, fmt::format(fmt::runtime(ClanText::CROWNED), name));
      claim_reward(*p);
    }
  }

  // The registry after the claim and the richer wallet are written together, so a reward cannot be
  // marked as claimed without being paid, nor the reverse. With nothing to claim it returns
  // silently, which lets joined and refresh call it freely.
  void claim_reward(Player& p) {
    const Clans::Claim c = Clans::claim(registry_, p.account);
    if (c.crystals <= 0) return;
    Dict wallet = p.wallet;
    wallet.set("crystals", num::sat_add(p.wallet_int("crystals"), c.crystals));
    if (!store(c.registry, &p, wallet)) return;
    p.wallet = std::move(wallet);
    s_.event(p.peer, "gains",
             Dict{{"xp", 0}, {"currencies", Dict{{"crystals", c.crystals}}}, {"items", Dict{}}});
    s_.notice(p.peer, fmt::format(fmt::runtime(ClanText::REWARD), c.crystals));
  }

  Dict war() const {
    const int64_t now = static_cast<int64_t>(clock::unix_time());
    return Clans::war_state(registry_, holders_, progress_, SIEGE_VEINS, siege(),
                            Clans::name_of(registry_, dominion()), now);
  }

  void broadcast_war() {
    // Any broadcast restarts the wait, also one caused by a change, so the next progress message
    // comes a full WAR_EVERY later.
    since_war_ = 0.0;
    const List args{Value(war())};
    for (auto& [id, p] : s_.players()) s_.send(id, "s_war", args);
  }

  Dict info(const Player& p) const {
    return Dict{{"name", p.name},
                {"level", p.level},
                {"power", PowerCalc::power(p.hero, p.level, p.gear, p.story.get_dict("progress"))}};
  }

  // Gives the member's account key, or an error to show. Clan 0 is answered here, which is why
  // kick, transfer and rank do not check it themselves.
  Clans::Named member(int64_t clan, std::string_view typed) const {
    if (clan == 0) return {"", std::string(ClanText::NO_CLAN)};
    return Clans::member_named(registry_, clan, Rules::typed_name(typed));
  }

  std::vector<std::string> member_keys(int64_t clan) const {
    return Clans::clan(registry_, clan).sub("members").keys();
  }

  // Searches all players by account and gives nullptr when there is none. The pointer belongs to
  // players(): use it at once and do not keep it. The offline flag is not looked at, so code that
  // saves has to check it.
  Player* online(std::string_view account) const {
    for (auto& [id, p] : s_.players())
      if (p->account == account) return p.get();
    return nullptr;
  }

  // The record is built for one viewer, with the accounts now in the game, so it cannot be shared
  // between members and is made anew for each.
  Dict record_for(const Player& p) const {
    std::vector<std::string> here;
    for (auto& [id, o] : s_.players())
      if (o->account != gone_) here.push_back(o->account);
    return Clans::clan_record(registry_, p.account, here);
  }

  void send_clan_to_members(int64_t clan) {
    if (clan == 0) return;
    for (const std::string& key : member_keys(clan))
      if (Player* m = online(key); m && key != gone_)
        s_.send(m->peer, "s_clan", List{Value(record_for(*m))});
  }

  // Expects the join to be stored already, since it finds the clan through registry_. The newcomer
  // gets no notice, only the record and the war state from changed_for.
  void welcome(Player& p) {
    const int64_t clan = Clans::clan_of(registry_, p.account);
    for (const std::string& key : member_keys(clan))
      if (Player* m = online(key); m && m != &p)
        s_.notice(m->peer, fmt::format(fmt::runtime(ClanText::JOINED), p.name));
    changed_for(p);
  }

  void changed_for(Player& p) {
    send_clan_to_members(Clans::clan_of(registry_, p.account));
    s_.send(p.peer, "s_war", List{Value(war())});
  }

  // Sends the clan record along with the reason, so the player's client gets the state the
  // registry really holds after a request that changed nothing.
  void refuse(Player& p, std::string_view text) {
    s_.notice(p.peer, text);
    s_.send(p.peer, "s_clan", List{Value(record_for(p))});
  }

  // Stores the new registry, with the member's wallet when one is given, in one transaction;
  // the registry in memory becomes the new one only then. Players whose badge changed with it
  // (a clan joined or left, the lords crowned) have their profile sent again.
  bool store(const Dict& next, Player* p = nullptr, const Dict& wallet = {},
             std::vector<CharacterSave> more = {}) {
    std::vector<CharacterSave> saves = std::move(more);
    // Only the account given by p uses wallet; other accounts come ready in more. A player flagged
    // offline gets no save, but the registry is still written.
    if (p && !p->offline) saves.push_back({p->account, p->level, p->xp, Dict{{"wallet", wallet}}});
    if (!s_.store().save_together(saves, Dict{{REGISTRY, next}})) {
      log::error("no se pudo guardar los clanes: {}", s_.store().last_error());
      if (p) s_.notice(p->peer, Notice::SAVE_FAILED);
      return false;
    }
    std::vector<Player*> changed;
    // The badges have to be compared while registry_ is still the old one, and the profiles sent
    // after it is replaced, because add_to_profile reads the badge from registry_.
    for (auto& [id, o] : s_.players())
      if (badge_of(registry_, o->account) != badge_of(next, o->account)) changed.push_back(o.get());
    registry_ = next;
    for (Player* o : changed) s_.profile_changed(*o);
    return true;
  }

  static std::string badge_of(const Dict& registry, std::string_view account) {
    return Clans::badge(registry, Clans::clan_of(registry, account));
  }

  GameServer& s_;
  Dict registry_;
  Dict invites_;
  // The clan capturing each vein and how far it has got, both indexed like Rules::VEINS. The
  // owners are kept in the registry instead.
  std::vector<int64_t> holders_;
  std::vector<double> progress_;
  // The state of the siege at the last capture step; comparing it with the window is how tick()
  // sees the siege begin and end.
  bool siege_active_ = false;
  double since_capture_ = 0.0;
  double since_war_ = 0.0;
  std::string gone_;  // a member on the way out, shown offline
};

}  // namespace

std::unique_ptr<Family> make_clans(GameServer& s, Router& r) {
  auto f = std::make_unique<ClanFamily>(s);
  // The handlers keep this plain pointer, which stays valid when the unique_ptr is moved to the
  // caller. The family therefore has to live as long as the router can still call them.
  ClanFamily* me = f.get();
  r.on("c_clan", "create", [me](const Request& q) { me->create(q); });
  r.on("c_clan", "join", [me](const Request& q) { me->join(q); });
  r.on("c_clan", "accept", [me](const Request& q) { me->accept(q); });
  r.on("c_clan", "decline", [me](const Request& q) { me->decline(q); });
  r.on("c_clan", "leave", [me](const Request& q) { me->leave(q); });
  r.on("c_clan", "refresh", [me](const Request& q) { me->refresh(q); });
  r.on("c_clan", "open", [me](const Request& q) { me->set_open(q, true); });
  r.on("c_clan", "close", [me](const Request& q) { me->set_open(q, false); });
  r.on("c_clan", "invite", [me](const Request& q) { me->invite(q); });
  r.on("c_clan", "kick", [me](const Request& q) { me->kick(q); });
  r.on("c_clan", "transfer", [me](const Request& q) { me->transfer(q); });
  r.on("c_clan", "rank", [me](const Request& q) { me->rank(q); });
  r.on("c_clan", "donate", [me](const Request& q) { me->donate(q); });
  r.on("c_chat", "/c", [me](const Request& q) { me->chat(q); });
  return f;
}

}  // namespace zerav::server
