/*
 * Decides who may do what in a clan and what its level brings, working on the records passed in
 * and keeping no state. The `ranks` record is meant for sub and elder alone: the leader is named
 * in `leader` and everyone else is a member, so rank_of() derives the rank and power() turns it
 * into a number to compare. Transitions check the request first, then change a copy and return it;
 * a refusal returns the input with a text for the player. Clans provides the lookups used here and
 * in turn calls this code for capacity, heirs and the cleaning of stored clans.
 */
#include "shared/clan_ranks.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/numbers.hpp"

namespace zerav::ClanRanks {

namespace {

// Replaces a missing value or one of another kind with an empty record, so it belongs on a copy
// that is about to be changed.
Dict& sub_mut(Dict& d, std::string_view key) {
  Value& v = d[key];
  if (!v.is_dict()) v = Dict{};
  return v.dict();
}

// Creates the clan when the id is unknown, so callers must have found the id in the registry
// first.
Dict& clan_mut(Dict& registry, int64_t clan_id) {
  return sub_mut(sub_mut(registry, "clans"), Clans::id_text(clan_id));
}

// "leader" is left out on purpose of the check: leadership moves through transfer(), which also
// replaces the old leader.
bool is_given_rank(std::string_view rank) {
  return rank == "sub" || rank == "elder" || rank == "member";
}

// Clears all three records together, so someone who joins again starts without the old rank or
// donation total. The `leader` field is not touched; kick() cannot reach the leader, since no rank
// stands above it.
void drop_member(Dict& clan, std::string_view member) {
  sub_mut(clan, "members").erase(member);
  sub_mut(clan, "ranks").erase(member);
  sub_mut(clan, "donated").erase(member);
}

// Cost of going from this level to the next: 1000 at level 1, 10000 at level 4. The 0 at MAX_LEVEL
// means there is no next level, and the range check guards the array index.
int64_t level_cost(int64_t level) {
  return level >= 1 && level < MAX_LEVEL ? LEVEL_COSTS[static_cast<size_t>(level - 1)] : 0;
}

}  // namespace

int limit_of(std::string_view rank) {
  if (rank == "sub") return SUB_LIMIT;
  if (rank == "elder") return ELDER_LIMIT;
  return 0;
}

std::string title_of(std::string_view rank) {
  const int p = power(rank);
  // An unknown rank has power -1 and is raised to 0, so it gets the title of a member.
  return std::string(TITLES[static_cast<size_t>(std::max(0, p))]);
}

std::string rank_of(const Dict& registry, std::string_view member) {
  const int64_t id = Clans::clan_of(registry, member);
  if (id == 0) return "";
  const Dict& clan = Clans::clan(registry, id);
  // Tested before `ranks`, so a leftover rank entry cannot demote the leader.
  if (clan.get_text("leader") == member) return "leader";
  const std::string rank = clan.sub("ranks").get_text(member);
  return rank == "sub" || rank == "elder" ? rank : "member";
}

// The position in ORDER serves as strength, from 0 for a member to 3 for the leader. The -1 of an
// unknown rank loses each comparison with a real one.
int power(std::string_view rank) {
  for (size_t i = 0; i < ORDER.size(); ++i)
    if (ORDER[i] == rank) return static_cast<int>(i);
  return -1;
}

int64_t level_of(const Dict& clan) {
  // A missing level counts as 1 and a stored one is forced into range, which the costs and the
  // capacity rely on.
  return num::clamp_int(clan.get_int("level", 1), 1, MAX_LEVEL);
}

int64_t capacity(const Dict& clan) {
  // 30 places at level 1 and 50 at level 5.
  return BASE_MEMBERS + MEMBERS_PER_LEVEL * (level_of(clan) - 1);
}

double xp_mult(const Dict& clan) {
  return 1.0 + XP_PER_LEVEL * static_cast<double>(level_of(clan) - 1);
}

int64_t next_cost(const Dict& clan) {
  return level_cost(level_of(clan));
}

bool is_open(const Dict& clan) {
  // Clans::create() writes no `open` field, so a new clan can be joined freely until set_open()
  // closes it.
  return clan.get_bool("open", true);
}

// Goes through the members once for a sub, once for an elder and then takes the first other
// member, so rank decides before position. The result is empty when the leader is alone.
std::string heir(const Dict& clan) {
  const std::string leader = clan.get_text("leader");
  const Dict& ranks = clan.sub("ranks");
  const Dict& members = clan.sub("members");
  for (std::string_view wanted : {"sub", "elder"}) {
    for (const auto& m : members)
      if (m.key != leader && ranks.get_text(m.key) == wanted) return m.key;
  }
  for (const auto& m : members)
    if (m.key != leader) return m.key;
  return "";
}

bool can_invite(std::string_view rank) {
  return power(rank) >= power("elder");
}

Dict rank_counts(const std::vector<std::string>& ranks) {
  Dict counts;
  for (const std::string& r : ranks) counts.set(r, counts.get_int(r) + 1);
  return counts;
}

// `actor` and `target` are ranks here, not people. The leader may give each of the three ranks, a
// sub only elder or member, and nobody may change a rank equal to or above their own. By the time
// the limit is tested the target is known to hold another rank, so the count covers other people
// only: with four elders, a fifth is refused.
std::string rank_error(std::string_view actor, std::string_view target, std::string_view rank,
                       const Dict& counts) {
  if (!is_given_rank(rank)) return "Ese rango no existe";
  if (actor != "leader" && (actor != "sub" || rank == "sub")) {
    return "Tu rango no puede dar ese rango";
  }
  if (power(target) >= power(actor))
    return "No podés cambiar el rango de alguien de tu rango o más";
  if (target == rank) return fmt::format("Ya es {}", title_of(rank));
  const int limit = limit_of(rank);
  if (limit > 0 && counts.get_int(rank) >= limit) {
    return fmt::format("El clan ya tiene {} {}", limit, rank == "sub" ? "sublíder" : "ancianos");
  }
  return "";
}

Outcome set_rank(const Dict& registry, std::string_view actor, std::string_view target,
                 std::string_view rank) {
  const int64_t id = Clans::clan_of(registry, actor);
  if (id == 0 || Clans::clan_of(registry, target) != id) {
    return {registry, "Esa persona no está en tu clan"};
  }
  if (!is_given_rank(rank)) return {registry, "Ese rango no existe"};
  if (actor == target) return {registry, "No podés cambiar tu propio rango"};
  std::vector<std::string> given;
  for (const auto& r : Clans::clan(registry, id).sub("ranks")) given.push_back(r.value.as_text());
  const std::string error =
      rank_error(rank_of(registry, actor), rank_of(registry, target), rank, rank_counts(given));
  if (!error.empty()) return {registry, error};
  Dict out = registry;
  Dict& ranks = sub_mut(clan_mut(out, id), "ranks");
  // Being a member is stored as the absence of an entry. Setting the other ranks overwrites the
  // old entry, so an elder made sub also frees a place among the elders.
  if (rank == "member") {
    ranks.erase(target);
  } else {
    ranks.set(target, std::string(rank));
  }
  return {std::move(out), ""};
}

Outcome transfer(const Dict& registry, std::string_view leader, std::string_view target) {
  const int64_t id = Clans::clan_of(registry, leader);
  if (id == 0 || Clans::clan(registry, id).get_text("leader") != leader) {
    return {registry, "Solo el líder pasa el liderazgo"};
  }
  if (target == leader || Clans::clan_of(registry, target) != id) {
    return {registry, "Esa persona no está en tu clan"};
  }
  Dict out = registry;
  Dict& clan = clan_mut(out, id);
  clan.set("leader", std::string(target));
  // The new leader's old entry goes, which frees that place in its limit. The former leader has no
  // entry to begin with and so becomes a plain member.
  sub_mut(clan, "ranks").erase(target);
  return {std::move(out), ""};
}

Outcome kick(const Dict& registry, std::string_view actor, std::string_view target) {
  const int64_t id = Clans::clan_of(registry, actor);
  if (id == 0 || actor == target || Clans::clan_of(registry, target) != id) {
    return {registry, "Esa persona no está en tu clan"};
  }
  const std::string actor_rank = rank_of(registry, actor);
  // The target must rank strictly lower: an elder can remove members but not another elder.
  if (!can_invite(actor_rank) || power(rank_of(registry, target)) >= power(actor_rank)) {
    return {registry, "Tu rango no puede echar a esa persona"};
  }
  Dict out = registry;
  drop_member(clan_mut(out, id), target);
  return {std::move(out), ""};
}

Outcome set_open(const Dict& registry, std::string_view actor, bool open) {
  const int64_t id = Clans::clan_of(registry, actor);
  if (id == 0 || power(rank_of(registry, actor)) < power("sub")) {
    return {registry, "Solo el líder o el sublíder abren o cierran el clan"};
  }
  Dict out = registry;
  clan_mut(out, id).set("open", open);
  return {std::move(out), ""};
}

InviteOutcome invite(const Dict& registry, const Dict& invites, std::string_view actor,
                     std::string_view invitee, double now) {
  const int64_t id = Clans::clan_of(registry, actor);
  if (id == 0 || !can_invite(rank_of(registry, actor)))
    return {invites, "Tu rango no puede invitar"};
  if (Clans::clan_of(registry, invitee) != 0) return {invites, "Ya está en un clan"};
  const Dict& clan = Clans::clan(registry, id);
  // Checked again by Clans::join(), because the clan may fill up while the invitation is open.
  if (static_cast<int64_t>(clan.sub("members").size()) >= capacity(clan)) {
    return {invites, "El clan está completo"};
  }
  Dict out = invites;
  // Invitations are stored by invitee, so a newer one replaces the one before, even from another
  // clan.
  out.set(invitee, Dict{{"clan", Clans::id_text(id)}, {"until", now + INVITE_TIME}});
  return {std::move(out), ""};
}

std::string invited_to(const Dict& invites, std::string_view invitee, double now) {
  const Dict& invitation = invites.sub(invitee);
  // The invitation is over at the exact moment of `until`. An expired record is ignored, not
  // removed.
  if (invitation.empty() || !(invitation.get_float("until") > now)) return "";
  return invitation.get_text("clan");
}

Donation donate(const Dict& registry, std::string_view member, int64_t amount, int64_t have) {
  const int64_t id = Clans::clan_of(registry, member);
  if (id == 0) return {registry, "Necesitás un clan para donar"};
  if (amount < 1 || amount > DONATE_MAX) {
    return {registry, fmt::format("Podés donar de 1 a {} cristales por vez", DONATE_MAX)};
  }
  if (amount > have) return {registry, "No tenés tantos cristales"};
  const Dict& current = Clans::clan(registry, id);
  int64_t level = level_of(current);
  if (level >= MAX_LEVEL) return {registry, "El clan ya está en el nivel máximo"};
  int64_t fund = std::max<int64_t>(0, current.get_int("fund"));
  // What the remaining levels can still take; crystals beyond it stay with the donor.
  int64_t room = -fund;
  for (int64_t l = level; l < MAX_LEVEL; ++l) room += level_cost(l);
  const int64_t accepted = std::clamp<int64_t>(amount, 0, std::max<int64_t>(0, room));
  Dict out = registry;
  Dict& clan = clan_mut(out, id);
  Dict& donated = sub_mut(clan, "donated");
  donated.set(member, num::sat_add(donated.get_int(member), accepted));
  fund += accepted;
  int64_t levels = 0;
  // One donation can buy several levels. A clan at level 1 with 900 that receives 4000 has 4900,
  // pays 1000 and then 3000, and ends at level 3 with 900 left and `levels` at 2.
  while (level < MAX_LEVEL && fund >= level_cost(level)) {
    fund -= level_cost(level);
    ++level;
    ++levels;
  }
  if (level >= MAX_LEVEL) fund = 0;
  clan.set("level", level);
  clan.set("fund", fund);
  return {std::move(out), "", levels, accepted};
}

// `members` must already be cleaned, since ranks and donations of anyone outside it are dropped.
// Limits apply in the order of the stored record, so a second sub loses the rank and counts as a
// member.
Extra sanitize_extra(const Dict& raw_clan, const Dict& members, std::string_view leader) {
  Extra extra;
  int subs = 0;
  int elders = 0;
  if (const Value& ranks = raw_clan.get("ranks"); ranks.is_dict()) {
    for (const auto& r : ranks.dict()) {
      if (!members.has(r.key) || r.key == leader || !r.value.is_text()) continue;
      const std::string& rank = r.value.text();
      if (rank == "sub" && subs < SUB_LIMIT) {
        ++subs;
        extra.ranks.set(r.key, rank);
      } else if (rank == "elder" && elders < ELDER_LIMIT) {
        ++elders;
        extra.ranks.set(r.key, rank);
      }
    }
  }
  if (const Value& donated = raw_clan.get("donated"); donated.is_dict()) {
    for (const auto& d : donated.dict()) {
      const int64_t n = d.value.as_int();
      if (members.has(d.key) && n > 0) extra.donated.set(d.key, n);
    }
  }
  extra.level = level_of(raw_clan);
  const int64_t cost = level_cost(extra.level);
  // A fund that covers the cost would mean a level not yet granted, so it is held one below: 1500
  // at level 1 becomes 999. At the top level it is 0.
  extra.fund = cost > 0 ? num::clamp_int(raw_clan.get_int("fund"), 0, cost - 1) : 0;
  extra.open = raw_clan.get("open").as_bool(true);
  return extra;
}

}  // namespace zerav::ClanRanks
