/*
 * Treats all clan data as one registry: clans under their id as text, the owner of each vein by
 * index, the ruling clan and the crystals waiting for each member. Transitions check a request,
 * change a copy and hand it back, so the caller decides when the new registry takes effect. An id
 * of 0 means no clan in lookups, vein owners and captures alike. capture_step() works on plain
 * numbers and leaves storing the new owner to the caller. sanitize() rebuilds a stored registry so
 * that it keeps the rules the other functions count on, such as one clan per player.
 */
#include "shared/clans.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/numbers.hpp"
#include "engine/core/unicode.hpp"
#include "shared/clan_ranks.hpp"

namespace zerav::Clans {

namespace {

// A record inside a copy being changed, made a record when it is missing or of another kind.
Dict& sub_mut(Dict& d, std::string_view key) {
  Value& v = d[key];
  if (!v.is_dict()) v = Dict{};
  return v.dict();
}

// Gives null for an unknown clan instead of adding one, unlike the helper of the same name in
// ClanRanks.
Dict* clan_mut(Dict& registry, int64_t clan_id) {
  Value* v = sub_mut(registry, "clans").find(id_text(clan_id));
  return v && v->is_dict() ? &v->dict() : nullptr;
}

// A clan id from a stored key: decimal digits only, 1 or more, short enough not to overflow.
int64_t parse_id(std::string_view key) {
  if (key.empty() || key.size() > 15) return 0;
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
  // from_chars stops quietly at the first character that does not fit, so the end is compared too:
  // "12a" gives 0, not 12. It also accepts a leading minus, which is refused here.
  if (ec != std::errc() || end != key.data() + key.size() || key.front() == '-') return 0;
  return id;
}

// `ranks` and `donated` are touched only if present, because a clan fresh from create() has
// neither.
void drop_member(Dict& clan, std::string_view member) {
  sub_mut(clan, "members").erase(member);
  if (Value* r = clan.find("ranks"); r && r->is_dict()) r->dict().erase(member);
  if (Value* d = clan.find("donated"); d && d->is_dict()) d->dict().erase(member);
}

}  // namespace

// ---- Reads ----------------------------------------------------------------------

Dict new_registry(int veins) {
  // One slot per vein, all without an owner; a negative count gives no slots.
  List owners(static_cast<size_t>(std::max(0, veins)), Value(int64_t{0}));
  return Dict{{"clans", Dict{}},     {"next_id", int64_t{1}}, {"owners", std::move(owners)},
              {"lords", int64_t{0}}, {"unclaimed", Dict{}},   {"tax_turn", int64_t{0}}};
}

std::string clean_name(std::string_view raw) {
  // Works on code points, so an accented letter counts as one and is never cut in half. Letters,
  // numbers and spaces are kept, and runs of spaces shrink to one: "  Lobos!!  del " becomes
  // "Lobos del", as far as the length limits allow.
  const std::u32string cps = text::to_code_points(raw);
  std::u32string kept;
  // Bounds the work for very long input. Characters that are dropped use up this allowance too.
  for (size_t i = 0; i < cps.size() && i < static_cast<size_t>(2 * NAME_MAX_CHARS); ++i) {
    const char32_t c = cps[i];
    if (c == U' ' || text::is_letter(c) || text::is_number(c)) kept.push_back(c);
  }
  std::u32string joined;
  size_t i = 0;
  while (i < kept.size()) {
    while (i < kept.size() && kept[i] == U' ') ++i;
    const size_t start = i;
    while (i < kept.size() && kept[i] != U' ') ++i;
    // After trailing spaces there is no word left, and without this test a space would be added at
    // the end.
    if (i > start) {
      if (!joined.empty()) joined.push_back(U' ');
      joined.append(kept, start, i - start);
    }
  }
  // The cut can fall right after a space, so the trimming follows it, and the minimum is tested
  // last, on the text that will really be stored.
  if (joined.size() > static_cast<size_t>(NAME_MAX_CHARS)) joined.resize(NAME_MAX_CHARS);
  while (!joined.empty() && joined.back() == U' ') joined.pop_back();
  if (joined.size() < static_cast<size_t>(NAME_MIN)) return "";
  return text::from_code_points(joined);
}

std::string id_text(int64_t clan_id) {
  return std::to_string(clan_id);
}

const Dict& clan(const Dict& registry, int64_t clan_id) {
  // An id of 0 or less and an unknown id both give an empty record, so callers can read fields
  // without checking first.
  if (clan_id <= 0) return empty_dict();
  return (registry.sub("clans")).sub(id_text(clan_id));
}

int64_t clan_of(const Dict& registry, std::string_view member) {
  // Searches clan by clan and stops at the first that lists the member. This is a full answer only
  // because create() and join() refuse anyone who already has a clan.
  for (const auto& e : registry.sub("clans")) {
    if (!e.value.is_dict()) continue;
    if ((e.value.dict()).sub("members").has(member)) return parse_id(e.key);
  }
  return 0;
}

std::string name_of(const Dict& registry, int64_t clan_id) {
  return clan(registry, clan_id).get_text("name");
}

int64_t find_by_name(const Dict& registry, std::string_view name) {
  for (const auto& e : registry.sub("clans")) {
    if (!e.value.is_dict()) continue;
    // Case is ignored, so "lobos" cannot be founded next to "Lobos".
    if (text::equal_ignore_case(e.value.dict().get_text("name"), name)) return parse_id(e.key);
  }
  return 0;
}

// Turns a shown name into the member's key. Two people in a clan may share a name, and then it
// refuses rather than picking one. The match is exact, including case.
Named member_named(const Dict& registry, int64_t clan_id, std::string_view name) {
  Named found;
  int matches = 0;
  for (const auto& m : clan(registry, clan_id).sub("members")) {
    if (m.value.is_dict() && m.value.dict().get_text("name") == name) {
      if (++matches == 1) found.key = m.key;
    }
  }
  if (matches == 1) return found;
  if (matches == 0) return {"", "Esa persona no está en tu clan"};
  return {"", "Hay varias personas con ese nombre en tu clan"};
}

// ---- Transitions ----------------------------------------------------------------

Outcome create(const Dict& registry, std::string_view member, const Dict& info,
               std::string_view raw_name) {
  // The cleaned name is the one compared and stored, so two spellings that clean to the same text
  // collide.
  const std::string name = clean_name(raw_name);
  if (name.empty()) {
    return {registry, fmt::format("El nombre necesita entre {} y {} letras o números", NAME_MIN,
                                  NAME_MAX_CHARS)};
  }
  if (clan_of(registry, member) != 0) return {registry, "Ya estás en un clan"};
  if (find_by_name(registry, name) != 0) return {registry, "Ese nombre ya está tomado"};
  Dict out = registry;
  // Ids start at 1 because 0 means no clan. leave() does not lower `next_id` when it dissolves a
  // clan.
  const int64_t id = std::max<int64_t>(1, registry.get_int("next_id", 1));
  Dict members;
  members.set(member, info);
  // Level, fund, ranks and `open` are not written; readers supply their defaults, which make this
  // an open clan of level 1.
  sub_mut(out, "clans")
      .set(id_text(id),
           Dict{{"name", name}, {"leader", std::string(member)}, {"members", std::move(members)}});
  out.set("next_id", num::sat_add(id, 1));
  return {std::move(out), ""};
}

Outcome join(const Dict& registry, std::string_view member, const Dict& info,
             std::string_view clan_name, bool invited) {
  const int64_t id = find_by_name(registry, clan_name);
  if (id == 0) return {registry, "Ese clan ya no existe"};
  if (clan_of(registry, member) != 0) return {registry, "Ya estás en un clan"};
  const Dict& target = clan(registry, id);
  // An invitation opens a closed clan but does not get around the member limit below.
  if (!invited && !ClanRanks::is_open(target)) {
    return {registry, "Ese clan entra solo por invitación"};
  }
  if (static_cast<int64_t>(target.sub("members").size()) >= ClanRanks::capacity(target)) {
    return {registry, "Ese clan está completo"};
  }
  Dict out = registry;
  sub_mut(*clan_mut(out, id), "members").set(member, info);
  return {std::move(out), ""};
}

Outcome leave(const Dict& registry, std::string_view member) {
  const int64_t id = clan_of(registry, member);
  if (id == 0) return {registry, "No estás en ningún clan"};
  const Dict& current = clan(registry, id);
  // Read from the unchanged registry, where the leader is still recorded and can be skipped. The
  // result matters only when the leader is the one leaving.
  const std::string heir = ClanRanks::heir(current);
  const bool was_leader = current.get_text("leader") == member;
  Dict out = registry;
  Dict& c = *clan_mut(out, id);
  drop_member(c, member);
  // The last member to go dissolves the clan, and its veins fall back to 0 so that no owner id
  // points at a clan that is gone.
  if (c.sub("members").empty()) {
    sub_mut(out, "clans").erase(id_text(id));
    if (Value* owners = out.find("owners"); owners && owners->is_list()) {
      for (Value& o : owners->list())
        if (o.as_int() == id) o = int64_t{0};
    }
  } else if (was_leader) {
    c.set("leader", heir);
    // The new leader's former rank is erased, which frees that place for someone else.
    if (Value* r = c.find("ranks"); r && r->is_dict()) r->dict().erase(heir);
  }
  return {std::move(out), ""};
}

// ---- Capture --------------------------------------------------------------------

Capture capture_step(int64_t owner, int64_t holder, double progress,
                     const std::vector<int64_t>& present, double delta) {
  // Collects the different clans on the spot, skipping people without one. Ten members of a clan
  // count the same as one, so numbers do not speed up a capture.
  std::vector<int64_t> clans;
  for (int64_t c : present)
    if (c != 0 && std::find(clans.begin(), clans.end(), c) == clans.end()) clans.push_back(c);
  // Two or more clans freeze the capture, even when one of them is the owner.
  if (clans.size() >= 2) return {owner, holder, progress};
  // A negative, zero or non-finite delta moves nothing.
  const double step = std::isfinite(delta) && delta > 0.0 ? delta / CAPTURE_TIME : 0.0;
  if (!std::isfinite(progress)) progress = 0.0;
  // With nobody there, or just the owner, progress drains at the speed it was built. The attacker
  // stays on record until it reaches 0, so returning before then continues the attack.
  if (clans.empty() || clans.front() == owner) {
    const double p = std::max(0.0, progress - step);
    return {owner, p > 0.0 ? holder : 0, p};
  }
  const int64_t rival = clans.front();
  // A different attacker starts from 0 and does not inherit the progress. With a delta of a
  // quarter of CAPTURE_TIME, the current holder goes from 0.5 to 0.75 while a new one gets 0.25.
  const double p = (holder == rival ? progress : 0.0) + step;
  // The vein changes owner and the attack is cleared, so the next one starts from nothing.
  if (p >= 1.0) return {rival, 0, 0.0};
  return {owner, rival, p};
}

// ---- Siege reward and tax -----------------------------------------------------

Dict crown(const Dict& registry, int64_t clan_id) {
  Dict out = registry;
  out.set("lords", clan_id);
  Dict& unclaimed = sub_mut(out, "unclaimed");
  // The reward is booked for those who are members at this moment and adds to what they have not
  // claimed yet. Someone who leaves later keeps the amount, since it is stored by member and not
  // by clan.
  for (const auto& m : clan(registry, clan_id).sub("members")) {
    unclaimed.set(m.key, num::sat_add(unclaimed.get_int(m.key), SIEGE_REWARD));
  }
  return out;
}

Claim claim(const Dict& registry, std::string_view member) {
  const int64_t waiting = registry.sub("unclaimed").get_int(member);
  if (waiting <= 0) return {registry, 0};
  Dict out = registry;
  // Erased in the same step that reports the amount, so a second claim on the new registry yields
  // 0.
  sub_mut(out, "unclaimed").erase(member);
  return {std::move(out), waiting};
}

int64_t tax(int64_t mined, double roll) {
  if (mined <= 0) return 0;
  const double owed = static_cast<double>(mined) * TAX_RATE;
  const double whole = std::floor(owed);
  // The roll decides the fraction, so small amounts are not always rounded away. If 2.3 is owed,
  // the tax is 3 for a roll below 0.3 and 2 otherwise, which averages 2.3 over even rolls from 0
  // to 1.
  return num::trunc_to_int(whole) + (roll < owed - whole ? 1 : 0);
}

bool taxed(const Dict& registry, std::string_view member) {
  const int64_t lords = registry.get_int("lords");
  // The ruling clan may have dissolved while its id stayed in `lords`; then nobody is taxed.
  if (lords == 0 || clan(registry, lords).empty()) return false;
  return member.empty() || clan_of(registry, member) != lords;
}

TaxShare share_tax(const Dict& registry, int64_t crystals) {
  const int64_t lords = registry.get_int("lords");
  std::vector<std::string> keys = clan(registry, lords).sub("members").keys();
  if (keys.empty() || crystals <= 0) return {registry, Dict{}};
  // Sorted so that a turn number points at the same person whatever order the record has.
  std::sort(keys.begin(), keys.end());
  const auto n = static_cast<int64_t>(keys.size());
  // The remainder brings an old turn back into range after members have left.
  const int64_t first = std::max<int64_t>(0, registry.get_int("tax_turn")) % n;
  // Whole rounds give every key the same; the rest go one each from the turn on.
  const int64_t each = crystals / n;
  const int64_t rest = crystals % n;
  Dict shares;
  // With fewer crystals than members the loop ends early, and those who get nothing have no entry
  // in the shares.
  for (int64_t i = 0; i < std::min(n, crystals); ++i) {
    const int64_t pos = (first + i) % n;
    // Five crystals for three members with `first` at 1: each gets 1, and the two left over go to
    // positions 1 and 2, so position 0 ends with 1 and the others with 2.
    shares.set(keys[static_cast<size_t>(pos)], each + (i < rest ? 1 : 0));
  }
  Dict out = registry;
  // Stores the place after the last one served, from 1 to n; the next call maps n to 0. In the
  // case of five crystals, three members and a turn of 1 it stores 3, so position 0 comes first
  // next time.
  out.set("tax_turn", (first + (crystals - 1) % n) % n + 1);
  return {std::move(out), std::move(shares)};
}

std::string badge(const Dict& registry, int64_t clan_id) {
  const Dict& c = clan(registry, clan_id);
  if (c.empty()) return "";
  std::string name = c.get_text("name");
  if (registry.get_int("lords") == clan_id) name += fmt::format(", {}", LORDS_TITLE);
  return name;
}

// ---- Records for the client ---------------------------------------------------

Dict clan_record(const Dict& registry, std::string_view viewer,
                 const std::vector<std::string>& online) {
  const int64_t id = clan_of(registry, viewer);
  // A viewer without a clan gets a different record: a list of all clans to choose from instead of
  // the details of one.
  if (id == 0) {
    List rows;
    for (const auto& e : registry.sub("clans")) {
      if (!e.value.is_dict()) continue;
      const Dict& c = e.value.dict();
      rows.emplace_back(Dict{{"name", c.get_text("name")},
                             {"level", ClanRanks::level_of(c)},
                             {"count", static_cast<int64_t>(c.sub("members").size())},
                             {"capacity", ClanRanks::capacity(c)},
                             {"open", ClanRanks::is_open(c)}});
    }
    return Dict{{"name", ""}, {"list", std::move(rows)}};
  }
  const Dict& c = clan(registry, id);
  const Dict& donated = c.sub("donated");
  List members;
  for (const auto& m : c.sub("members")) {
    const Dict& info = m.value.dict_or_empty();
    const bool is_online = std::find(online.begin(), online.end(), m.key) != online.end();
    members.emplace_back(Dict{{"name", info.get_text("name")},
                              {"level", info.get_int("level", 1)},
                              {"power", info.get_int("power")},
                              {"rank", ClanRanks::rank_of(registry, m.key)},
                              {"donated", donated.get_int(m.key)},
                              {"online", is_online}});
  }
  const int64_t level = ClanRanks::level_of(c);
  // `xp_bonus` is the percentage that ClanRanks::xp_mult() applies, written out separately: 4 at
  // level 3, where the multiplier is 1.04. The 2 must follow XP_PER_LEVEL if that changes.
  return Dict{{"name", c.get_text("name")},
              {"members", std::move(members)},
              {"rank", ClanRanks::rank_of(registry, viewer)},
              {"level", level},
              {"next", ClanRanks::next_cost(c)},
              {"fund", c.get_int("fund")},
              {"xp_bonus", 2 * (level - 1)},
              {"capacity", ClanRanks::capacity(c)},
              {"open", ClanRanks::is_open(c)}};
}

Dict war_state(const Dict& registry, const std::vector<int64_t>& holders,
               const std::vector<double>& progress, int siege_veins, const Dict& siege,
               std::string_view dominion, int64_t now) {
  // The three lists run in parallel, one element per stored vein, and carry clan names instead of
  // ids.
  List owners;
  List attackers;
  List shares;
  const List empty;
  const Value& stored = registry.get("owners");
  const List& owner_ids = stored.is_list() ? stored.list() : empty;
  for (size_t i = 0; i < owner_ids.size(); ++i) {
    owners.emplace_back(name_of(registry, owner_ids[i].as_int()));
    // `holders` and `progress` may be shorter than the stored owners; the missing places count as
    // no attack.
    const int64_t holder = i < holders.size() ? holders[i] : 0;
    const double p =
        i < progress.size() ? num::clamp(num::finite_or(progress[i], 0.0), 0.0, 1.0) : 0.0;
    attackers.emplace_back(holder != 0 ? name_of(registry, holder) : std::string());
    shares.emplace_back(p);
  }
  const int64_t lords = registry.get_int("lords");
  return Dict{{"owners", std::move(owners)},
              {"attackers", std::move(attackers)},
              {"progress", std::move(shares)},
              {"siege_veins", int64_t{siege_veins}},
              {"siege", siege},
              {"dominion", std::string(dominion)},
              {"lords", name_of(registry, lords)},
              {"tax", num::round_half_away(TAX_RATE * 100.0)},
              {"now", now}};
}

// ---- Sanitizing -----------------------------------------------------------------

Dict sanitize(const Value& raw, int veins) {
  // Builds a fresh registry and copies over what passes, so unknown fields disappear and anything
  // unusable keeps its default.
  Dict out = new_registry(veins);
  if (!raw.is_dict() || !raw.dict().get("clans").is_dict()) return out;
  const Dict& stored = raw.dict();
  Dict& clans = sub_mut(out, "clans");
  int64_t next_id = 1;
  std::vector<std::string> seen;  // a player belongs to one clan: the first that lists him
  for (const auto& e : stored.get("clans").dict()) {
    const int64_t id = parse_id(e.key);
    if (id <= 0 || !e.value.is_dict()) continue;
    const Dict& c = e.value.dict();
    const Dict& stored_members = c.sub("members");
    if (stored_members.empty()) continue;
    const int64_t level = num::clamp_int(c.get_int("level", 1), 1, ClanRanks::MAX_LEVEL);
    // The same sum as ClanRanks::capacity(), so a stored clan cannot hold more than join() would
    // allow.
    const int64_t room = ClanRanks::BASE_MEMBERS + ClanRanks::MEMBERS_PER_LEVEL * (level - 1);
    Dict members;
    for (const auto& m : stored_members) {
      // Members beyond the capacity are dropped in stored order. They are not added to `seen`, so
      // a later clan that lists them can still keep them.
      if (static_cast<int64_t>(members.size()) >= room) break;
      if (!m.value.is_dict()) continue;
      if (std::find(seen.begin(), seen.end(), m.key) != seen.end()) continue;
      const Dict& info = m.value.dict();
      members.set(m.key, Dict{{"name", text::cut(info.get_text("name", "?"), NAME_MAX_CHARS)},
                              {"level", info.get_int("level", 1)},
                              {"power", info.get_int("power")}});
    }
    const std::string name = clean_name(c.get_text("name"));
    // Different keys can mean one id: "7" and "07" both parse to 7, and the first clan kept wins.
    if (name.empty() || members.empty() || clans.has(id_text(id))) continue;
    // Filled only once the clan is kept, so a dropped clan does not bar its members from a later
    // one.
    for (const auto& m : members) seen.push_back(m.key);
    std::string leader = c.get_text("leader");
    // A leader who did not survive the cleaning is replaced by the first member kept. The list is
    // not empty at this point.
    if (!members.has(leader)) leader = members.begin()->key;
    // Must run before `members` is moved into the new record below.
    const ClanRanks::Extra extra = ClanRanks::sanitize_extra(c, members, leader);
    clans.set(id_text(id), Dict{{"name", name},
                                {"leader", leader},
                                {"members", std::move(members)},
                                {"ranks", extra.ranks},
                                {"donated", extra.donated},
                                {"level", extra.level},
                                {"fund", extra.fund},
                                {"open", extra.open}});
    // Worked out from the clans kept, not read from the stored value, so a new clan cannot take an
    // id in use.
    next_id = std::max(next_id, num::sat_add(id, 1));
  }
  out.set("next_id", next_id);
  // Used after the loop, when the set of clans is final. Owners and lords that point at a dropped
  // clan become 0.
  const auto survived = [&](int64_t id) { return id > 0 && clans.has(id_text(id)); };
  if (const Value& owners = stored.get("owners"); owners.is_list()) {
    List& dst = out["owners"].list();
    // The number of veins passed in decides the length: surplus stored owners are ignored and
    // missing ones stay 0.
    for (size_t i = 0; i < owners.list().size() && i < dst.size(); ++i) {
      const int64_t id = owners.list()[i].as_int();
      dst[i] = survived(id) ? id : int64_t{0};
    }
  }
  const int64_t lords = stored.get_int("lords");
  out.set("lords", survived(lords) ? lords : int64_t{0});
  out.set("tax_turn", std::max<int64_t>(0, stored.get_int("tax_turn")));
  if (const Value& unclaimed = stored.get("unclaimed"); unclaimed.is_dict()) {
    Dict& dst = sub_mut(out, "unclaimed");
    for (const auto& u : unclaimed.dict()) {
      const int64_t n = u.value.as_int();
      // Amounts of 0 or less are left out, and large ones are cut to the cap.
      if (n > 0) dst.set(u.key, std::min(n, UNCLAIMED_CAP));
    }
  }
  return out;
}

}  // namespace zerav::Clans
