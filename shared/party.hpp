// Parties of a server: the live registry with pending invitations, the transitions that invite,
// accept, decline, leave, kick, let invitations lapse and forget a player who is gone, the ally
// test and the share of a kill's experience among party members near it. Players are named by
// their peer ids.
#pragma once

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::Party {

inline constexpr int MAX_MEMBERS = 5;
inline constexpr double INVITE_TIME = 30.0;
inline constexpr double SHARE_RANGE = 40.0;
inline constexpr double BONUS_PER_MEMBER = 0.05;

// The registry: `parties` (party id text -> {leader, members}), `next_id`, `invites` (invitee
// peer id text -> {from, until}).

struct Outcome {
  Dict registry;
  std::string error;
  int64_t party = 0;    // accept: the party joined
  int64_t inviter = 0;  // decline: who had invited
};

struct Left {
  Dict registry;
  std::string error;
  int64_t party = 0;
  bool disbanded = false;
  std::vector<int64_t> rest;  // the peer ids still listed
};

struct Lapsed {
  int64_t invitee = 0;
  int64_t inviter = 0;
  bool operator==(const Lapsed&) const = default;
};

struct Expired {
  Dict registry;
  std::vector<Lapsed> expired;
};

Dict new_registry();
int64_t party_of(const Dict& registry, int64_t peer);
std::vector<int64_t> members(const Dict& registry, int64_t party);
int64_t leader_of(const Dict& registry, int64_t party);
bool allies(const Dict& registry, int64_t a, int64_t b);

Outcome invite(const Dict& registry, int64_t inviter, int64_t invitee, double now);
Outcome accept(const Dict& registry, int64_t invitee, double now);
Outcome decline(const Dict& registry, int64_t invitee);
Left leave(const Dict& registry, int64_t peer);
Left kick(const Dict& registry, int64_t leader, int64_t target);
Expired expire(const Dict& registry, double now);
Dict forget(const Dict& registry, int64_t peer);

double xp_mult(int nearby);
struct Share {
  int64_t peer = 0;
  double mult = 1.0;
  bool operator==(const Share&) const = default;
};
// Every player who shares the kill, with its multiplier, in the order first set.
std::vector<Share> kill_shares(const Dict& registry, const std::vector<int64_t>& hitters,
                               const std::vector<std::pair<int64_t, glm::vec3>>& positions,
                               const glm::vec3& at);
bool in_range(const glm::vec3& point, const glm::vec3& at);

// The party view (payload of the "party" event) of a party; `name_of` gives each member's name.
Dict view(const Dict& registry, int64_t party, const Dict& names);

}  // namespace zerav::Party
