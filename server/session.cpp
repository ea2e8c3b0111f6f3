/*
 * Carries a player from a redeemed login token to a live entry in players_ and back to the store.
 * on_join ends an older session of the same account, then enter loads the character, cleans its
 * records, places its body and puts it in the map, after which the client gets its first messages.
 * refresh_stats, profile_of and self_of each build a base and then let the request families add to
 * it. leave saves the player and then destroys it, so no pointer to it may be kept past that call.
 */
#include "server/game.hpp"

// The session: connection and accounts, join and leave, stored records, profiles and the self
// record.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "shared/classes.hpp"
#include "shared/domains.hpp"
#include "shared/items.hpp"
#include "shared/looks.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/pvp_rules.hpp"
#include "shared/quest_db.hpp"
#include "shared/skins.hpp"

namespace zerav::server {

namespace {

// This is also the list of known currencies: clean_wallet fills only these keys, so a new currency
// must be added here or it is lost on loading.
Dict starting_wallet() {
  return Dict{{"gold", 0},  {"crystals", 0}, {"steel", 0}, {"stones", 0},
              {"cores", 0}, {"seals", 0},    {"wards", 0}};
}

Dict starting_supplies() {
  return Dict{{"potion_hp", Combat::POTION_STOCK}, {"potion_chi", Combat::POTION_STOCK}};
}

Dict starting_story() {
  return Dict{{"progress", Progression::new_state()},
              {"quest", QuestDb::new_state()},
              {"cinematics", List{}}};
}

// A wallet read back from the store: whole non-negative counts of the known keys.
Dict clean_wallet(const Value& raw) {
  Dict out = starting_wallet();
  if (!raw.is_dict()) return out;
  // Walks the default keys and not the stored ones, which drops unknown keys; a stored -5 becomes
  // 0.
  for (auto& [key, value] : out) value = std::max<int64_t>(0, raw.dict().get_int(key, 0));
  return out;
}

// The most kinds of goods a supply bag keeps, and the longest key.
constexpr size_t BAG_KINDS = 64;
constexpr size_t BAG_KEY = 32;

// Works in two passes: the potions first, where a missing count means the starting stock, then the
// other goods, which must pass the key checks below.
Dict clean_supplies(const Value& raw) {
  Dict out = starting_supplies();
  if (!raw.is_dict()) return out;
  for (auto& [key, value] : out)
    value = std::clamp<int64_t>(raw.dict().get_int(key, Combat::POTION_STOCK), 0, 999);
  // Rewards and chests add other goods (elixirs, pills, pieces) by their bag keys.
  for (const auto& [key, value] : raw.dict()) {
    // Potions were settled above and are skipped here. They count towards BAG_KINDS, so 62 other
    // kinds fit beside the two of them.
    if (out.has(key) || out.size() >= BAG_KINDS || key.empty() || key.size() > BAG_KEY) continue;
    if (!std::all_of(key.begin(), key.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        }))
      continue;
    // A count of 1500 is kept as 999, and a good with none left is not kept at all.
    if (const int64_t n = std::clamp<int64_t>(value.as_int(0), 0, 999); n > 0) out.set(key, n);
  }
  return out;
}

// Starts from a new story and replaces its three parts one by one, so other stored keys fall away
// and a record that is no dictionary gives a new story.
Dict clean_story(const Value& raw) {
  Dict out = starting_story();
  if (!raw.is_dict()) return out;
  const Dict& d = raw.dict();
  out.set("progress", Progression::sanitize(d.get("progress")));
  out.set("quest", QuestDb::sanitize(d.get("quest")));
  List seen;
  if (const Value* c = d.find("cinematics"); c && c->is_list())
    for (const Value& v : c->list())
      if (v.is_int() && v.as_int() >= 1 && v.as_int() <= 6 && seen.size() < 6) seen.push_back(v);
  out.set("cinematics", seen);
  return out;
}

// The step must not be zero. With a step of 0.1, 2.34 becomes round(23.4) * 0.1, about 2.3.
double round_to(double v, double step) {
  return std::round(v / step) * step;
}

}  // namespace

// --- Connection and accounts -----------------------------------------------------------------

void GameServer::on_connected(int peer) {
  // Without a host the address is empty. Assigning replaces whatever an earlier connection left
  // under the same peer number.
  connections_[peer] = {host_ ? host_->remote_address(peer) : std::string()};
}

void GameServer::on_disconnected(int peer) {
  // Saves and removes the player if one had joined; a peer that only connected has no entry and
  // leave does nothing.
  leave(peer);
  connections_.erase(peer);
  accounts_->forget_peer(peer);
}

void GameServer::on_account(int peer, const std::string& op, const std::string& user,
                            const std::string& password) {
  auto it = connections_.find(peer);
  const std::string address = it == connections_.end() ? "" : it->second.address;
  accounts_->request(peer, address, op, user, password, clock::ticks_ms());
}

// --- Join and leave --------------------------------------------------------------------------

Player* GameServer::joined(int peer) {
  auto it = players_.find(peer);
  return it == players_.end() ? nullptr : it->second.get();
}

void GameServer::on_join(int peer, const std::string& name, const std::string& token,
                         const std::string& hero, const std::string& skin,
                         const std::string& look) {
  // A second join from a peer already in the game is ignored before its token is looked at.
  if (joined(peer)) return;
  std::optional<Session> session = accounts_->redeem(token, clock::ticks_ms());
  if (!session) {
    log::warn("entrada rechazada: sesión inválida (jugador {})", peer);
    Dict reply{{"ok", false}, {"text", std::string(AccountText::EXPIRED)}, {"expired", true}};
    send(peer, "s_account", List{Value(reply)});
    return;
  }
  // The same account from a new connection takes over: the old one is saved and let go.
  for (auto& [other, p] : players_) {
    if (p->account != session->account) continue;
    notice(other, Notice::ELSEWHERE);
    // `other` refers to the key inside the map entry that leave erases, so the number is copied
    // for the disconnect. The loop must also break afterwards, since its iterator is no longer
    // valid. leave has saved the character by then, so enter reads its latest state.
    const int old = other;
    leave(old);
    if (host_) host_->disconnect(old);
    break;
  }
  // Checked after the takeover, which frees a seat: on a full server an account can still replace
  // its own older session.
  if (players_.size() >= config_.max_players) {
    notice(peer, Notice::FULL);
    return;
  }
  Player& p = enter(peer, *session, name, hero, skin, look);
  // The order the client needs: the welcome, the profiles before the first snapshot that holds
  // the player, then its private values and records.
  send(peer, "s_welcome", List{Value(int64_t{peer})});
  // enter has already put the new player in the map, so this list holds its own profile too.
  List all;
  for (auto& [id, other] : players_) all.push_back(profile_of(*other));
  send(peer, "s_profiles", List{Value(all)});
  send_profiles_of(p);
  send_self(p);
  send(peer, "s_gear", List{Value(p.gear)});
  send_story(p);
  send(peer, "s_daily", List{Value(p.daily)});
  send_effects(p);
  for (const auto& f : router_.families()) f->joined(p);
  log::info("entra {} ({}) como jugador {}", p.name, p.hero, peer);
}

// Builds the player completely before it goes into the map. The caller must make sure that the
// peer has no entry yet, because the assignment at the end would replace it.
Player& GameServer::enter(int peer, const Session& session, std::string_view name,
                          std::string_view hero, std::string_view skin, std::string_view look,
                          bool offline) {
  auto p = std::make_unique<Player>();
  p->peer = peer;
  p->offline = offline;
  p->account = session.account;
  p->name = Rules::sanitize_name(name);
  p->hero = Classes::sanitize(hero);
  p->skin = Skins::sanitize(skin);
  p->look = Looks::sanitize(Value(std::string(look)));
  std::optional<CharacterRow> row = store_.character(session.account);
  const bool fresh = !row;
  if (row) {
    // Stored numbers are forced into the range the current rules allow, so a level above MAX_LEVEL
    // loads as MAX_LEVEL.
    p->level = std::clamp(row->level, 1, Combat::MAX_LEVEL);
    p->xp = std::max<int64_t>(0, row->xp);
  }
  // Without a stored row this is an empty record, so a new character goes through the same
  // cleaning steps as a returning one and comes out with the defaults.
  const Dict& r = row ? row->records : Dict{};
  p->gear = r.has("gear") ? Items::sanitize(r.get("gear")) : Items::starting_gear();
  p->wallet = clean_wallet(r.get("wallet"));
  p->story = clean_story(r.get("story"));
  p->supplies = clean_supplies(r.get("supplies"));
  p->daily = r.get("daily").to_dict();
  p->world = r.get("world").to_dict();
  const Dict pvp = p->world.get_dict("pvp");
  p->posture = static_cast<int>(
      std::clamp<int64_t>(pvp.get_int("posture"), PvpRules::PEACE, PvpRules::HOSTILE));
  p->notoriety = static_cast<int>(std::clamp<int64_t>(pvp.get_int("notoriety"), 0, PvpRules::MAX));
  p->effects = EffectRules::from_save(r.get("effects"));
  p->body = std::make_unique<physics::CharacterBody>(world_->collision());
  Movement::setup_body(*p->body);
  p->move = Movement::new_state();
  // Joining players stand on a small ring around the refuge's centre, not on one another.
  const double a = (peer % 12) * (2.0 * std::numbers::pi / 12.0);
  const glm::vec3 c = world_->refuge_point(0);
  p->body->position = glm::dvec3(c.x + 3.0 * std::cos(a), c.y, c.z + 3.0 * std::sin(a));
  for (const auto& f : router_.families()) f->entering(*p);
  // Must follow the gear, the story and the entering hooks, which the stats draw on, and precede
  // the vitals, since max_hp and max_chi read p->stats.
  refresh_stats(*p);
  p->hp = p->max_hp();
  p->chi = p->max_chi();
  // Taken before the move empties `p`. The map owns the player through a pointer, so the reference
  // holds until the entry is erased or replaced.
  Player& ref = *p;
  players_[peer] = std::move(p);
  // Writes the first row at once, so the next join finds a character.
  if (fresh) save(ref);
  return ref;
}

// Does nothing for an unknown peer, so the disconnect that follows a takeover is harmless. The
// hooks, the save and the log line all use the entry, so the erase comes last.
void GameServer::leave(int peer) {
  auto it = players_.find(peer);
  if (it == players_.end()) return;
  for (const auto& f : router_.families()) f->leaving(*it->second);
  save(*it->second);
  log::info("sale {} (jugador {})", it->second->name, peer);
  players_.erase(it);
}

int GameServer::add_offline_player(std::string_view name, const glm::vec3& at, bool stored) {
  const int peer = next_offline_peer_++;
  const std::string account = "bench_" + std::to_string(peer);
  // The account first: what the families store on entering needs it.
  if (stored && !store_.account(account))
    store_.create_account({account, Rules::sanitize_name(name), ""});
  // A player that is not stored is marked offline here, which turns its later saves into
  // successful no-ops.
  Player& p = enter(peer, {account, std::string(name)}, name, "kaelen", "", "", !stored);
  // Has to come after enter, which puts the body on the refuge ring.
  p.body->position = glm::dvec3(at);
  if (stored) save(p);
  for (const auto& f : router_.families()) f->joined(p);
  return peer;
}

void GameServer::remove_offline_player(int peer) {
  leave(peer);
}

// Gives an empty string for a peer that has not joined.
std::string GameServer::account_of(int peer) const {
  auto it = players_.find(peer);
  return it == players_.end() ? std::string() : it->second->account;
}

void GameServer::set_input(int peer, glm::vec2 move) {
  on_input(peer, move, false);
}

// Level, experience and wallet go out every time, the other records only when `full` is set. Kinds
// left out keep their stored body, because the store updates one row per kind. On failure the
// player is told and stays in memory unchanged.
bool GameServer::save(Player& p, bool full) {
  if (p.offline) return true;
  Dict records;
  records.set("wallet", p.wallet);
  if (full) {
    records.set("gear", p.gear);
    records.set("story", p.story);
    records.set("daily", p.daily);
    records.set("supplies", p.supplies);
    records.set("world", p.world);
    records.set("effects", EffectRules::to_save(p.effects));
  }
  if (store_.save_character(p.account, p.level, p.xp, records)) return true;
  log::error("no se pudo guardar a {}: {}", p.name, store_.last_error());
  notice(p.peer, Notice::SAVE_FAILED);
  return false;
}

void GameServer::send_story(Player& p) {
  // Gold is held in the wallet; the record the client reads carries the same count.
  Dict progress = p.story.get_dict("progress");
  // The wallet's count overwrites the one in the story, so gold must be changed in the wallet; a
  // change made only to the story's copy is lost here.
  progress.set("gold", p.wallet_int("gold"));
  p.story.set("progress", progress);
  // The forge's stones and cores are the wallet's too, and so are its seals and wards where
  // the story keeps none of its own; the client's screens price refines with them.
  Dict story = p.story;
  // With 2 seals in the story and 5 in the wallet the client sees 2, and without a seals key in
  // the story it sees 5. Stones always show the wallet's count.
  for (std::string_view key : {"stones", "cores", "seals", "wards"}) {
    if (key == "stones" || key == "cores" || !progress.has(key))
      progress.set(key, p.wallet_int(key));
  }
  story.set("progress", std::move(progress));
  send(p.peer, "s_story", List{Value(story)});
}

// Stores just the named kinds, for a change that touched only a few records. Level and experience
// go along whatever is named, and all of it is written in one transaction.
bool GameServer::save_records(Player& p, std::initializer_list<std::string_view> kinds) {
  if (p.offline) return true;
  const Dict all{{"gear", p.gear},
                 {"wallet", p.wallet},
                 {"story", p.story},
                 {"daily", p.daily},
                 {"supplies", p.supplies},
                 {"world", p.world},
                 {"effects", EffectRules::to_save(p.effects)}};
  Dict records;
  for (std::string_view k : kinds) records.set(k, all.get(k));
  if (store_.save_character(p.account, p.level, p.xp, records)) return true;
  log::error("no se pudo guardar a {}: {}", p.name, store_.last_error());
  notice(p.peer, Notice::SAVE_FAILED);
  return false;
}

// Rebuilds the stats from nothing, so family bonuses do not pile up over repeated calls. Call it
// after a change of level, gear or story progress; current hp and chi are left alone.
void GameServer::refresh_stats(Player& p) {
  p.stats = PowerCalc::stats(p.hero, p.level, p.gear, p.story.get_dict("progress"));
  for (const auto& f : router_.families()) f->add_to_stats(p, p.stats);
}

Dict GameServer::profile_of(const Player& p) const {
  const Dict weapon = Items::worn(p.gear, "weapon");
  Dict record{{"name", p.name},
              {"hero", p.hero},
              {"skin", p.skin},
              {"look", p.look},
              {"level", p.level},
              {"hostile", p.posture == PvpRules::HOSTILE},
              {"posture", p.posture},
              {"wanted", PvpRules::wanted(p.notoriety)},
              {"clan", ""},
              {"clan_name", ""},
              {"title", ""},
              {"weapon", weapon.get_int("rarity", 0)},
              {"plus", weapon.get_int("plus", 0)},
              {"pet", ""},
              {"pet_level", 0},
              {"mount", ""}};
  // The blank clan, title, pet and mount entries above stand unless a family fills them in, which
  // has to happen before the public profile is made from the record.
  for (const auto& f : router_.families()) f->add_to_profile(p, record);
  Dict out = PlayerNet::profile(record);
  out.set("id", int64_t{p.peer});
  return out;
}

// Sends to the other players only. The argument is a list holding one profile, the same shape as
// the full list sent on joining.
void GameServer::send_profiles_of(Player& p) {
  const List one{Value(profile_of(p))};
  for (auto& [id, other] : players_)
    if (id != p.peer) send(id, "s_profiles", List{Value(one)});
}

void GameServer::profile_changed(Player& p) {
  const List mine{Value(profile_of(p))};
  send(p.peer, "s_profiles", List{Value(mine)});
  send_profiles_of(p);
}

// Builds the private record without changing the player or sending anything. Values are rounded on
// purpose, so that small changes from tick to tick do not alter the record.
Dict GameServer::self_of(const Player& p) const {
  Dict cooldowns;
  for (const auto& row : Combat::SKILLS)
    cooldowns.set(row.kind, round_to(std::max(0.0, p.cooldown(row.kind)), 0.1));
  for (std::string_view k : POTION_KINDS)
    cooldowns.set(k, round_to(std::max(0.0, p.cooldown(k)), 0.1));
  // Seconds since midnight UTC: a Unix time of 90000 gives 3600.
  const double day = std::fmod(clock::unix_time(), 86400.0);
  Dict self{
      {"speed_mult", EffectRules::speed_mult(p.effects)},
      {"held", EffectRules::held(p.effects)},
      {"chi", std::floor(p.chi)},
      {"max_chi", p.max_chi()},
      {"power", PowerCalc::power(p.hero, p.level, p.gear, p.story.get_dict("progress"))},
      {"posture", p.posture},
      {"notoriety", p.notoriety},
      {"level", p.level},
      {"xp", p.xp},
      {"crystals", p.wallet_int("crystals")},
      {"steel", p.wallet_int("steel")},
      {"gold", p.wallet_int("gold")},
      {"potions", p.supplies},
      {"cooldowns", cooldowns},
      {"ultimate", std::floor(p.ultimate)},
      {"cast", 0.0},
      {"air", std::round(p.move.air)},
      // Whole seconds of the server's day: enough for the client's clock offset.
      {"clock", std::floor(day)},
      {"world", Dict{{"room", ""},
                     {"left", 0.0},
                     {"times", Dict{}},
                     {"boss", ""},
                     {"boss_in", 0.0},
                     {"chest", 0.0},
                     {"chest_kind", ""}}},
  };
  // Runs last so that a family can replace the neutral values above, such as "cast" or "world".
  for (const auto& f : router_.families()) f->add_to_self(p, self);
  return self;
}

}  // namespace zerav::server
