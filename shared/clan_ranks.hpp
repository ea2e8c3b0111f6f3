// Clan ranks with their titles, order and limits; a clan's level with the capacity, experience
// bonus and donation cost that follow from it; the heir of a leaving leader; and the transitions
// that manage a clan: ranks, leadership, kicks, opening, invitations and donations. They work on
// the clan registry of shared/clans.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "shared/clans.hpp"

namespace zerav::ClanRanks {

inline constexpr std::array<std::string_view, 4> ORDER = {"member", "elder", "sub", "leader"};
inline constexpr std::array<std::string_view, 4> TITLES = {"Miembro", "Anciano", "Sublíder",
                                                           "Líder"};
inline constexpr int ELDER_LIMIT = 4;
inline constexpr int SUB_LIMIT = 1;
inline constexpr int BASE_MEMBERS = 30;
inline constexpr int MEMBERS_PER_LEVEL = 5;
inline constexpr int MAX_LEVEL = 5;
inline constexpr double XP_PER_LEVEL = 0.02;
inline constexpr std::array<int64_t, 4> LEVEL_COSTS = {1000, 3000, 6000, 10000};
inline constexpr int64_t DONATE_MAX = 5000;
inline constexpr double INVITE_TIME = 60.0;

// The limit of a rank per clan; 0 for a rank without one.
int limit_of(std::string_view rank);
std::string title_of(std::string_view rank);

struct Outcome {
  Dict registry;
  std::string error;
};

struct InviteOutcome {
  Dict invites;
  std::string error;
};

struct Donation {
  Dict registry;
  std::string error;
  int64_t levels = 0;
  // Crystals booked: never more than the levels left can take, so the rest stays with the donor.
  int64_t accepted = 0;
};

struct Extra {
  Dict ranks;
  Dict donated;
  int64_t level = 1;
  int64_t fund = 0;
  bool open = true;
};

std::string rank_of(const Dict& registry, std::string_view member);
int power(std::string_view rank);
int64_t level_of(const Dict& clan);
int64_t capacity(const Dict& clan);
double xp_mult(const Dict& clan);
int64_t next_cost(const Dict& clan);
bool is_open(const Dict& clan);
std::string heir(const Dict& clan);
bool can_invite(std::string_view rank);
Dict rank_counts(const std::vector<std::string>& ranks);
std::string rank_error(std::string_view actor, std::string_view target, std::string_view rank,
                       const Dict& counts);

Outcome set_rank(const Dict& registry, std::string_view actor, std::string_view target,
                 std::string_view rank);
Outcome transfer(const Dict& registry, std::string_view leader, std::string_view target);
Outcome kick(const Dict& registry, std::string_view actor, std::string_view target);
Outcome set_open(const Dict& registry, std::string_view actor, bool open);
InviteOutcome invite(const Dict& registry, const Dict& invites, std::string_view actor,
                     std::string_view invitee, double now);
std::string invited_to(const Dict& invites, std::string_view invitee, double now);
Donation donate(const Dict& registry, std::string_view member, int64_t amount, int64_t have);

Extra sanitize_extra(const Dict& raw_clan, const Dict& members, std::string_view leader);

}  // namespace zerav::ClanRanks
