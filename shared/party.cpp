/*
 * Keeps parties and their invitations in one plain Dict registry and computes every change as a
 * new copy. The registry passed in is never modified, so a caller has to store the one in the
 * result for a change to take effect. Parties and invitations are keyed by decimal id text, and 0
 * stands for no party throughout. An invitation turns into membership only through accept(), while
 * leave() does the removal for kick() and forget() too. The functions at the end split kill
 * experience among party mates and build the record that describes a party.
 */
#include "shared/party.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/numbers.hpp"
#include "shared/domains.hpp"

namespace zerav::Party {

namespace {

// Replaces a value that is not a Dict with an empty one, so writers can chain calls without
// checking the registry's shape. The reference points into d and is only good while that entry
// stays in place.
Dict& sub_mut(Dict& d, std::string_view key) {
  Value& v = d[key];
  if (!v.is_dict()) v = Dict{};
  return v.dict();
}

std::string key_of(int64_t id) {
  return std::to_string(id);
}

// The whole text must be one decimal number: "12" gives 12, while "12x", an empty key or an
// overflowing number gives 0.
int64_t parse_id(std::string_view key) {
  int64_t id = 0;
  const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), id);
  return ec == std::errc() && end == key.data() + key.size() ? id : 0;
}

List ids_list(const std::vector<int64_t>& ids) {
  List out;
  for (int64_t id : ids) out.emplace_back(id);
  return out;
}

std::vector<int64_t> list_ids(const Value& v) {
  std::vector<int64_t> out;
  if (v.is_list())
    for (const Value& e : v.list()) out.push_back(e.as_int());
  return out;
}

bool contains(const std::vector<int64_t>& ids, int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

Dict new_registry() {
  return Dict{{"parties", Dict{}}, {"next_id", int64_t{1}}, {"invites", Dict{}}};
}

// Scans the parties in order and returns the first one that lists the peer. Membership is stored
// only in those lists, so there is no second index to keep in step.
int64_t party_of(const Dict& registry, int64_t peer) {
  for (const auto& p : registry.sub("parties")) {
    if (p.value.is_dict() && contains(list_ids(p.value.dict().get("members")), peer)) {
      return parse_id(p.key);
    }
  }
  return 0;
}

std::vector<int64_t> members(const Dict& registry, int64_t party) {
  return list_ids((registry.sub("parties")).sub(key_of(party)).get("members"));
}

int64_t leader_of(const Dict& registry, int64_t party) {
  return (registry.sub("parties")).sub(key_of(party)).get_int("leader");
}

// A peer is not its own ally, and two peers without a party are not allies although both ids are
// 0.
bool allies(const Dict& registry, int64_t a, int64_t b) {
  const int64_t party = party_of(registry, a);
  return a != b && party != 0 && party_of(registry, b) == party;
}

// An inviter without a party is allowed; the party is not formed until accept(), so an ignored
// invitation leaves nothing behind.
Outcome invite(const Dict& registry, int64_t inviter, int64_t invitee, double now) {
  if (inviter == invitee) return {registry, "No podés invitarte a vos mismo"};
  const int64_t party = party_of(registry, inviter);
  if (party != 0 && leader_of(registry, party) != inviter) {
    return {registry, "Solo el líder puede invitar"};
  }
  if (party != 0 && static_cast<int>(members(registry, party).size()) >= MAX_MEMBERS) {
    return {registry, "Tu grupo está completo"};
  }
  if (party_of(registry, invitee) != 0) return {registry, "Ya está en un grupo"};
  const Dict& pending = (registry.sub("invites")).sub(key_of(invitee));
  // Only an invitation still running blocks a new one. With until equal to now it has lapsed, and
  // the set below overwrites it, since each invitee has a single slot.
  if (!pending.empty() && pending.get_float("until") > now) {
    return {registry, "Ya tiene una invitación pendiente"};
  }
  Dict out = registry;
  sub_mut(out, "invites")
      .set(key_of(invitee), Dict{{"from", inviter}, {"until", now + INVITE_TIME}});
  return {std::move(out), ""};
}

Outcome accept(const Dict& registry, int64_t invitee, double now) {
  const Dict pending = (registry.sub("invites")).sub(key_of(invitee));
  // Every refusal here also drops the invitation.
  Dict out = registry;
  sub_mut(out, "invites").erase(key_of(invitee));
  // Written as a negation so that a NaN deadline also counts as lapsed.
  if (pending.empty() || !(pending.get_float("until") > now)) {
    return {std::move(out), "La invitación ya venció"};
  }
  if (party_of(registry, invitee) != 0) return {std::move(out), "Ya estás en un grupo"};
  const int64_t inviter = pending.get_int("from");
  // The inviter's party is looked up again because it may have changed since the invitation: they
  // may have joined another party or lost the lead.
  int64_t party = party_of(registry, inviter);
  if (party != 0 && leader_of(registry, party) != inviter) {
    return {std::move(out), "Ese grupo ya no te puede sumar"};
  }
  Dict joined = out;  // a refusal past this point must not keep a party just formed
  if (party == 0) {
    // Ids start at 1 because 0 means no party.
    party = std::max<int64_t>(1, registry.get_int("next_id", 1));
    sub_mut(joined, "parties")
        .set(key_of(party), Dict{{"leader", inviter}, {"members", List{Value(inviter)}}});
    joined.set("next_id", num::sat_add(party, 1));
  }
  Dict& p = sub_mut(sub_mut(joined, "parties"), key_of(party));
  std::vector<int64_t> list = list_ids(p.get("members"));
  // The size is checked again here, as others may have filled the party while this invitation was
  // pending.
  if (static_cast<int>(list.size()) >= MAX_MEMBERS) {
    return {std::move(out), "Ese grupo está completo"};
  }
  list.push_back(invitee);
  p.set("members", ids_list(list));
  return {std::move(joined), "", party};
}

Outcome decline(const Dict& registry, int64_t invitee) {
  const Dict& pending = (registry.sub("invites")).sub(key_of(invitee));
  if (pending.empty()) return {registry, "No tenés invitaciones"};
  Outcome result{registry, "", 0, pending.get_int("from")};
  sub_mut(result.registry, "invites").erase(key_of(invitee));
  return result;
}

Left leave(const Dict& registry, int64_t peer) {
  const int64_t party = party_of(registry, peer);
  if (party == 0) return {registry, "No estás en ningún grupo", 0, false, {}};
  std::vector<int64_t> list = members(registry, party);
  list.erase(std::remove(list.begin(), list.end(), peer), list.end());
  Left result{registry, "", party, false, {}};
  Dict& parties = sub_mut(result.registry, "parties");
  // A party needs two members. When 7 leaves {7, 9}, the party is erased and rest still holds 9,
  // so the caller can tell who was left behind.
  if (list.size() <= 1) {
    parties.erase(key_of(party));
    result.disbanded = true;
  } else {
    Dict& p = sub_mut(parties, key_of(party));
    p.set("members", ids_list(list));
    // accept() appends newcomers at the end, so the lead passes to the longest-standing member
    // left.
    if (p.get_int("leader") == peer) p.set("leader", list.front());
  }
  result.rest = std::move(list);
  return result;
}

Left kick(const Dict& registry, int64_t leader, int64_t target) {
  const int64_t party = party_of(registry, leader);
  if (party == 0 || leader_of(registry, party) != leader) {
    return {registry, "Solo el líder puede echar a alguien", 0, false, {}};
  }
  if (target == leader || party_of(registry, target) != party) {
    return {registry, "Esa persona no está en tu grupo", 0, false, {}};
  }
  // The target is never the leader here, so the lead does not change hands, but kicking from a
  // party of two disbands it.
  return leave(registry, target);
}

Expired expire(const Dict& registry, double now) {
  Expired result{registry, {}};
  const Dict& invites = registry.sub("invites");
  // Walks the input registry and erases from the copy afterwards, so the loop never runs over a
  // Dict that is being changed.
  for (const auto& i : invites) {
    const Dict& inv = i.value.dict_or_empty();
    if (!(inv.get_float("until") > now)) {
      result.expired.push_back({parse_id(i.key), inv.get_int("from")});
    }
  }
  if (result.expired.empty()) return result;
  Dict& out = sub_mut(result.registry, "invites");
  for (const Lapsed& l : result.expired) out.erase(key_of(l.invitee));
  return result;
}

// Removes the peer from its party and drops invitations both to and from it. Only the registry of
// leave() is kept, so a disbanding or a new leader goes unreported here.
Dict forget(const Dict& registry, int64_t peer) {
  Dict out = party_of(registry, peer) != 0 ? leave(registry, peer).registry : registry;
  Dict& invites = sub_mut(out, "invites");
  Dict kept;
  for (const auto& i : invites) {
    const bool sent = i.value.is_dict() && i.value.dict().get_int("from") == peer;
    if (i.key != key_of(peer) && !sent) kept.set(i.key, i.value);
  }
  invites = std::move(kept);
  return out;
}

// The count includes the player: 1 gives exactly 1.0, 3 adds two bonuses, and from 5 upwards the
// bonus stays at four.
double xp_mult(int nearby) {
  return 1.0 + BONUS_PER_MEMBER * static_cast<double>(std::clamp(nearby - 1, 0, 4));
}

bool in_range(const glm::vec3& point, const glm::vec3& at) {
  // Points in different domains never share, however close their coordinates are.
  if (Domains::index_of(point) != Domains::index_of(at)) return false;
  const glm::dvec3 d = glm::dvec3(point) - glm::dvec3(at);
  return glm::length(d) <= SHARE_RANGE;
}

std::vector<Share> kill_shares(const Dict& registry, const std::vector<int64_t>& hitters,
                               const std::vector<std::pair<int64_t, glm::vec3>>& positions,
                               const glm::vec3& at) {
  const auto position = [&](int64_t peer) -> const glm::vec3* {
    for (const auto& [id, p] : positions)
      if (id == peer) return &p;
    return nullptr;
  };
  std::vector<Share> shares;
  // Keeps one share per peer: a peer reached through several hitters gets the multiplier of the
  // last group, not a sum.
  const auto set = [&](int64_t peer, double mult) {
    for (Share& s : shares)
      if (s.peer == peer) {
        s.mult = mult;
        return;
      }
    shares.push_back({peer, mult});
  };
  for (int64_t hitter : hitters) {
    // A hitter without a known position gets no share of its own, though it can't be added as a
    // mate either.
    if (!position(hitter)) continue;
    std::vector<int64_t> group{hitter};
    const int64_t party = party_of(registry, hitter);
    if (party != 0) {
      for (int64_t mate : members(registry, party)) {
        const glm::vec3* p = position(mate);
        // Distance is tested for mates only; the hitter is already in the group. If 7 hits and its
        // mate 9 is in range, both get xp_mult(2).
        if (mate != hitter && p && in_range(*p, at)) group.push_back(mate);
      }
    }
    const double mult = xp_mult(static_cast<int>(group.size()));
    for (int64_t peer : group) set(peer, mult);
  }
  return shares;
}

Dict view(const Dict& registry, int64_t party, const Dict& names) {
  const std::vector<int64_t> list = members(registry, party);
  // An unknown party, or id 0 when no such entry exists, yields an empty Dict instead of a record
  // without members.
  if (list.empty()) return Dict{};
  List rows;
  for (int64_t id : list) rows.emplace_back(Dict{{"id", id}, {"name", names.get_text(key_of(id))}});
  return Dict{{"leader", leader_of(registry, party)}, {"members", std::move(rows)}};
}

}  // namespace zerav::Party
