/*
 * Plays party scenarios as chains of calls on a registry Dict: each step works on the registry
 * returned by an earlier one, so a result that is not stored is lost. Time is passed in as a plain
 * number, which lets the cases step over the 30-unit life of an invitation without waiting.
 * Refusals come back as Spanish text in the error field, compared word for word.
 */
#include "shared/party.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

// Party 1 led by 10 with the given members joined in order.
Dict party_of(std::initializer_list<int64_t> joiners) {
  Dict reg = Party::new_registry();
  double t = 0;
  for (int64_t j : joiners) {
    // The first accept creates party 1 and later ones add to it, so the order of joiners is also
    // the order of members.
    reg = Party::invite(reg, 10, j, t).registry;
    reg = Party::accept(reg, j, t + 1).registry;
    t += 2;
  }
  return reg;
}

TEST(Party, InviteAndAccept) {
  const Dict reg = party_of({11});
  EXPECT_EQ(Party::party_of(reg, 10), 1);
  EXPECT_EQ(Party::members(reg, 1), (std::vector<int64_t>{10, 11}));
  EXPECT_EQ(Party::leader_of(reg, 1), 10);
  EXPECT_TRUE(Party::allies(reg, 10, 11));
  EXPECT_FALSE(Party::allies(reg, 10, 10));
  EXPECT_FALSE(Party::allies(reg, 10, 99));

  struct Case {
    int64_t inviter, invitee;
    const char* error;
  };
  // Player 12 now holds an invitation from 10 made at time 0. It is still alive at time 5, which
  // is why 13 is refused in the last case.
  Dict pending = Party::invite(reg, 10, 12, 0).registry;
  const Case cases[] = {{10, 10, "No podés invitarte a vos mismo"},
                        {11, 13, "Solo el líder puede invitar"},
                        {13, 11, "Ya está en un grupo"},
                        {13, 12, "Ya tiene una invitación pendiente"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Party::invite(pending, c.inviter, c.invitee, 5).error, c.error) << c.inviter;
  }
  EXPECT_EQ(Party::invite(pending, 13, 12, 30).error, "") << "a lapsed invitation is replaced";

  // The end is exclusive: made at 0, the invitation is dead at 30.0 but good at 29.9. A refused
  // accept can still change the registry, so callers must store it even when error is set.
  const Party::Outcome late = Party::accept(pending, 12, 30.0);
  EXPECT_EQ(late.error, "La invitación ya venció");
  EXPECT_FALSE(late.registry.get_dict("invites").has("12")) << "and it is gone";
  EXPECT_EQ(Party::accept(pending, 12, 29.9).party, 1);

  // The invitee joined another party meanwhile, or the inviter no longer leads his.
  Dict stale = Party::invite(pending, 14, 20, 0).registry;  // 14 has no party yet
  stale = Party::invite(stale, 13, 14, 0).registry;
  stale = Party::accept(stale, 14, 1).registry;  // party 2: 13 leads 14
  EXPECT_EQ(Party::accept(stale, 20, 3).error, "Ese grupo ya no te puede sumar");
  Dict other = Party::invite(pending, 13, 14, 0).registry;
  other = Party::accept(other, 14, 1).registry;
  Dict twice = Party::invite(other, 10, 14, 2).registry;
  // invite refuses 14, who already has a party, so the invitation is written in by hand. With
  // until at 60 it is alive at time 3, and accept has to make its own membership check.
  twice["invites"].dict().set("14", Dict{{"from", 10}, {"until", 60.0}});
  EXPECT_EQ(Party::accept(twice, 14, 3).error, "Ya estás en un grupo");
}

TEST(Party, ASixthMemberIsRefusedAtAccept) {
  Dict reg = party_of({11, 12, 13});
  reg = Party::invite(reg, 10, 14, 0).registry;
  // Open invitations do not count toward the limit of five: with four members both 14 and 15 can
  // be invited, and the last place goes to whoever accepts first.
  reg = Party::invite(reg, 10, 15, 0).registry;
  reg = Party::accept(reg, 14, 1).registry;
  EXPECT_EQ(Party::invite(reg, 10, 16, 1).error, "Tu grupo está completo");
  const Party::Outcome sixth = Party::accept(reg, 15, 1);
  EXPECT_EQ(sixth.error, "Ese grupo está completo");
  EXPECT_FALSE(sixth.registry.get_dict("invites").has("15"));
}

TEST(Party, LeavingKickingAndDisbanding) {
  const Party::Left two = Party::leave(party_of({11}), 10);
  EXPECT_TRUE(two.disbanded);
  EXPECT_EQ(two.rest, (std::vector<int64_t>{11}));
  EXPECT_EQ(Party::party_of(two.registry, 11), 0);

  const Party::Left three = Party::leave(party_of({11, 12}), 10);
  EXPECT_FALSE(three.disbanded);
  // The party keeps its id 1 and leadership passes to 11, the earliest joiner left.
  EXPECT_EQ(Party::leader_of(three.registry, 1), 11);
  EXPECT_EQ(Party::leave(Party::new_registry(), 10).error, "No estás en ningún grupo");

  const Dict reg = party_of({11, 12});
  EXPECT_EQ(Party::kick(reg, 10, 10).error, "Esa persona no está en tu grupo");
  EXPECT_EQ(Party::kick(reg, 11, 12).error, "Solo el líder puede echar a alguien");
  EXPECT_EQ(Party::members(Party::kick(reg, 10, 12).registry, 1), (std::vector<int64_t>{10, 11}));
}

TEST(Party, DeclineExpireAndForget) {
  Dict reg = Party::invite(Party::new_registry(), 1, 2, 0).registry;
  reg = Party::invite(reg, 1, 3, 10).registry;
  EXPECT_EQ(Party::decline(Party::new_registry(), 2).error, "No tenés invitaciones");
  EXPECT_EQ(Party::decline(reg, 2).inviter, 1);

  // Sent at 0 and 10, the invitations end at 30 and 40, so only the first has lapsed. Lapsed holds
  // the invitee, then the inviter.
  const Party::Expired e = Party::expire(reg, 30.0);
  ASSERT_EQ(e.expired.size(), 1u);
  EXPECT_EQ(e.expired[0], (Party::Lapsed{2, 1}));
  EXPECT_EQ(e.registry.get_dict("invites").keys(), (std::vector<std::string>{"3"}));

  const Dict forgotten = Party::forget(reg, 1);
  EXPECT_TRUE(forgotten.get_dict("invites").empty());
  EXPECT_EQ(reg.get_dict("invites").size(), 2u) << "the input registry is unchanged";
}

TEST(Party, KillShares) {
  const Dict reg = party_of({11, 12, 13});
  const std::vector<std::pair<int64_t, glm::vec3>> positions = {
      {10, {100, 0, 0}}, {11, {30, 0, 0}}, {12, {50, 0, 0}}, {13, {430, 0, 0}}};
  // Player 10, passed as the second argument, gets a share from 100 away, yet party mate 12 at 50
  // gets none. Two sharers earn a factor of 1.05.
  const auto shares = Party::kill_shares(reg, {10}, positions, {0, 0, 0});
  EXPECT_EQ(shares, (std::vector<Party::Share>{{10, 1.05}, {11, 1.05}}))
      << "the far mate and the mate in another domain are left out";
  EXPECT_TRUE(Party::kill_shares(reg, {99}, positions, {0, 0, 0}).empty());
  EXPECT_DOUBLE_EQ(Party::xp_mult(5), 1.2);
  EXPECT_DOUBLE_EQ(Party::xp_mult(9), 1.2);
  EXPECT_DOUBLE_EQ(Party::xp_mult(0), 1.0);
}

}  // namespace
}  // namespace zerav
