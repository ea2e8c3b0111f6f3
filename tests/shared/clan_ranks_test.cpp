/*
 * Checks what each clan rank may do, and how invitations, donations and clan levels behave. The
 * registry is a Dict handled as a value: Clans sets up the clans and members, then each ClanRanks
 * call returns an error text and a registry. A test must carry the returned registry into the next
 * call, or the change is lost; several tests rely on this to try many actions from one starting
 * point. Invitations live in a separate Dict that is passed along in the same way.
 */
#include "shared/clan_ranks.hpp"

#include <gtest/gtest.h>

#include "shared/clans.hpp"

namespace zerav {
namespace {

Dict info() {
  return Dict{{"name", "X"}, {"level", 20}, {"power", 500}};
}

// Clan 1 led by "lead", with members m1..mN in joining order.
Dict clan_of_size(int members) {
  // The leader counts as a member too, so clan_of_size(29) gives thirty people, the capacity at
  // level 1. Errors from join are not checked here, so a larger number would not give the size
  // asked for.
  Dict reg = Clans::create(Clans::new_registry(6), "lead", info(), "Loto Rojo").registry;
  for (int i = 1; i <= members; ++i) {
    reg = Clans::join(reg, "m" + std::to_string(i), info(), "Loto Rojo").registry;
  }
  return reg;
}

// Applies the ranks in the order given, each on top of the previous result. The order matters when
// one change must free a place for the next.
Dict ranked(Dict reg, std::initializer_list<std::pair<const char*, const char*>> ranks) {
  for (const auto& [k, r] : ranks) {
    const ClanRanks::Outcome o = ClanRanks::set_rank(reg, "lead", k, r);
    EXPECT_EQ(o.error, "") << k;
    reg = o.registry;
  }
  return reg;
}

TEST(ClanRanks, LevelsAndTheirConsequences) {
  struct Row {
    int level;
    int64_t capacity;
    double xp;
    int64_t next;
  };
  // Each level adds 5 places and 2% experience. The last column is the cost of the next level, 0
  // when there is none; a stored level of 9 behaves as the maximum, 5.
  const Row rows[] = {{1, 30, 1.0, 1000},   {2, 35, 1.02, 3000}, {3, 40, 1.04, 6000},
                      {4, 45, 1.06, 10000}, {5, 50, 1.08, 0},    {9, 50, 1.08, 0}};
  for (const Row& r : rows) {
    const Dict clan{{"level", r.level}};
    EXPECT_EQ(ClanRanks::capacity(clan), r.capacity) << r.level;
    EXPECT_DOUBLE_EQ(ClanRanks::xp_mult(clan), r.xp) << r.level;
    EXPECT_EQ(ClanRanks::next_cost(clan), r.next) << r.level;
  }
  EXPECT_EQ(ClanRanks::power(""), -1);
  EXPECT_FALSE(ClanRanks::can_invite(""));
  EXPECT_FALSE(ClanRanks::can_invite("member"));
  EXPECT_TRUE(ClanRanks::can_invite("elder"));
}

TEST(ClanRanks, WhoMayGiveWhichRank) {
  Dict reg = ranked(clan_of_size(7), {{"m1", "sub"}});
  struct Case {
    const char* actor;
    const char* target;
    const char* rank;
    const char* error;
  };
  // Some rows break two rules and so fix which refusal wins. When m1 offers "sub" to m2, the lack
  // of power is reported rather than the taken place; when the leader gives m1 the rank it already
  // has, that is reported rather than the limit of one.
  const Case cases[] = {
      {"m1", "m2", "elder", ""},
      {"m1", "m2", "sub", "Tu rango no puede dar ese rango"},
      {"lead", "m2", "sub", "El clan ya tiene 1 sublíder"},
      {"m1", "lead", "member", "No podés cambiar el rango de alguien de tu rango o más"},
      {"m2", "m3", "elder", "Tu rango no puede dar ese rango"},
      {"lead", "m1", "sub", "Ya es Sublíder"},
      {"lead", "m2", "king", "Ese rango no existe"},
      {"lead", "lead", "member", "No podés cambiar tu propio rango"},
      {"lead", "stranger", "elder", "Esa persona no está en tu clan"},
  };
  // The resulting registry is thrown away, so each row starts from the same ranks and m2 is still
  // a plain member after the first row.
  for (const Case& c : cases) {
    EXPECT_EQ(ClanRanks::set_rank(reg, c.actor, c.target, c.rank).error, c.error)
        << c.actor << " -> " << c.target << " " << c.rank;
  }
  reg = ranked(reg, {{"m2", "elder"}, {"m3", "elder"}, {"m4", "elder"}, {"m5", "elder"}});
  EXPECT_EQ(ClanRanks::set_rank(reg, "lead", "m6", "elder").error, "El clan ya tiene 4 ancianos");
  // The four elder places are full, so m2 has to step down before m6 can be promoted.
  reg = ranked(reg, {{"m2", "member"}, {"m6", "elder"}});
  EXPECT_EQ(ClanRanks::rank_of(reg, "m6"), "elder");
  EXPECT_EQ(ClanRanks::set_rank(reg, "m3", "m7", "elder").error, "Tu rango no puede dar ese rango")
      << "an elder changes nobody's rank";
}

TEST(ClanRanks, TransferKickAndOpen) {
  Dict reg = ranked(clan_of_size(3), {{"m1", "sub"}, {"m2", "elder"}});
  EXPECT_EQ(ClanRanks::transfer(reg, "m1", "m2").error, "Solo el líder pasa el liderazgo");
  EXPECT_EQ(ClanRanks::transfer(reg, "lead", "lead").error, "Esa persona no está en tu clan");
  const Dict moved = ClanRanks::transfer(reg, "lead", "m1").registry;
  EXPECT_EQ(ClanRanks::rank_of(moved, "m1"), "leader");
  // The former leader falls to plain member and does not take over the sub rank that m1 leaves.
  EXPECT_EQ(ClanRanks::rank_of(moved, "lead"), "member");
  // Leadership is not stored under "ranks", so the new leader's old entry there must go.
  EXPECT_FALSE(Clans::clan(moved, 1).get_dict("ranks").has("m1"));

  // Gives m3 a donation record for the kick to remove. 300 is below the 1000 that level 2 costs,
  // so it stays in the fund as it is.
  reg = ClanRanks::donate(reg, "m3", 300, 300).registry;
  EXPECT_EQ(ClanRanks::kick(reg, "m2", "m3").error, "");
  const Dict kicked = ClanRanks::kick(reg, "m2", "m3").registry;
  EXPECT_FALSE(Clans::clan(kicked, 1).get_dict("donated").has("m3"));
  EXPECT_EQ(Clans::clan(kicked, 1).get_int("fund"), 300) << "the fund keeps the donation";
  // An elder can remove a plain member, but not someone of higher rank.
  EXPECT_EQ(ClanRanks::kick(reg, "m2", "m1").error, "Tu rango no puede echar a esa persona");
  EXPECT_EQ(ClanRanks::kick(reg, "m3", "m2").error, "Tu rango no puede echar a esa persona");
  EXPECT_EQ(ClanRanks::kick(reg, "m2", "m2").error, "Esa persona no está en tu clan");
  EXPECT_EQ(ClanRanks::kick(reg, "stranger", "m3").error, "Esa persona no está en tu clan");

  EXPECT_EQ(ClanRanks::set_open(reg, "m2", false).error,
            "Solo el líder o el sublíder abren o cierran el clan");
  EXPECT_FALSE(ClanRanks::is_open(Clans::clan(ClanRanks::set_open(reg, "m1", false).registry, 1)));
}

TEST(ClanRanks, Invitations) {
  Dict reg = ranked(clan_of_size(2), {{"m1", "elder"}});
  // "other" serves twice: as someone who cannot be invited because they lead a clan, and as a
  // rival who invites the same guest.
  reg = Clans::create(reg, "other", info(), "Otro Clan").registry;
  EXPECT_EQ(ClanRanks::invite(reg, Dict{}, "m2", "guest", 0).error, "Tu rango no puede invitar");
  EXPECT_EQ(ClanRanks::invite(reg, Dict{}, "m1", "other", 0).error, "Ya está en un clan");
  Dict invites = ClanRanks::invite(reg, Dict{}, "other", "guest", 0).invites;
  invites = ClanRanks::invite(reg, invites, "m1", "guest", 10).invites;
  // An invitation lasts 60, with the end excluded: the one made at 10 still holds at 69.9 and is
  // gone at 70.0. The answer is the clan id as text.
  EXPECT_EQ(ClanRanks::invited_to(invites, "guest", 69.9), "1") << "the newer invitation holds";
  EXPECT_EQ(ClanRanks::invited_to(invites, "guest", 70.0), "");
  EXPECT_EQ(ClanRanks::invited_to(invites, "nobody", 0), "");
  // 29 members and the leader fill the thirty places of level 1.
  Dict full = clan_of_size(29);
  full = ClanRanks::set_rank(full, "lead", "m1", "elder").registry;
  EXPECT_EQ(ClanRanks::invite(full, Dict{}, "m1", "guest", 0).error, "El clan está completo");
}

TEST(ClanRanks, DonationsRaiseLevelsAndNeverSwallowCrystals) {
  struct Case {
    int level;
    int64_t fund;
    int64_t amount;
    int64_t have;
    std::string error;
    int64_t new_level, new_fund, levels, accepted;
  };
  // In the first row 5000 pays 1000 for level 2 and 3000 for level 3, leaving 1000 in the fund. In
  // the second only 1000 is missing from the 10000 for level 5, so just that much is accepted and
  // the other 4000 stays with the donor. Refused rows accept nothing.
  const Case cases[] = {
      {1, 0, 5000, 9999, "", 3, 1000, 2, 5000},
      {4, 9000, 5000, 9999, "", 5, 0, 1, 1000},
      {4, 0, 700, 9999, "", 4, 700, 0, 700},
      {1, 0, 0, 9999, "Podés donar de 1 a 5000 cristales por vez", 1, 0, 0, 0},
      {1, 0, 5001, 9999, "Podés donar de 1 a 5000 cristales por vez", 1, 0, 0, 0},
      {1, 0, 500, 499, "No tenés tantos cristales", 1, 0, 0, 0},
      {5, 0, 10, 9999, "El clan ya está en el nivel máximo", 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Dict reg = clan_of_size(1);
    // Level and fund are written directly into clan 1, whose key is the text "1", so each row can
    // start from a state that would otherwise take many donations.
    Dict& clan = reg["clans"].dict()["1"].dict();
    clan.set("level", c.level);
    clan.set("fund", c.fund);
    const ClanRanks::Donation d = ClanRanks::donate(reg, "m1", c.amount, c.have);
    EXPECT_EQ(d.error, c.error) << c.level << " " << c.amount;
    const Dict& after = Clans::clan(d.registry, 1);
    EXPECT_EQ(ClanRanks::level_of(after), c.new_level) << c.level << " " << c.amount;
    EXPECT_EQ(after.get_int("fund"), c.new_fund) << c.level << " " << c.amount;
    EXPECT_EQ(d.levels, c.levels);
    EXPECT_EQ(d.accepted, c.accepted);
    // The member's record counts what was accepted, not what was offered.
    EXPECT_EQ(after.get_dict("donated").get_int("m1"), c.accepted);
  }
  EXPECT_EQ(ClanRanks::donate(clan_of_size(0), "nobody", 10, 10).error,
            "Necesitás un clan para donar");
}

TEST(ClanRanks, SanitizeExtraKeys) {
  const Dict members{{"a", Dict{}}, {"b", Dict{}}, {"c", Dict{}}};
  const Dict raw{{"level", 9},
                 {"fund", 400},
                 {"open", false},
                 {"ranks", Dict{{"a", "sub"}, {"b", "sub"}, {"c", "sub"}, {"ghost", "elder"}}},
                 {"donated", Dict{{"b", 40}, {"c", -3}, {"ghost", 9}}}};
  // "a" is the leader, so its rank is dropped; "b" then takes the only sub place and "c" loses
  // out. "ghost" is not a member and the negative donation is discarded. At the maximum level the
  // fund has nothing to pay for and becomes 0.
  const ClanRanks::Extra e = ClanRanks::sanitize_extra(raw, members, "a");
  EXPECT_EQ(e.ranks, (Dict{{"b", "sub"}}));
  EXPECT_EQ(e.donated, (Dict{{"b", 40}}));
  EXPECT_EQ(e.level, 5);
  EXPECT_EQ(e.fund, 0);
  EXPECT_FALSE(e.open);
  // Level 3 costs 3000 from level 2, so a stored fund is held one below it and never contains an
  // unclaimed level.
  EXPECT_EQ(ClanRanks::sanitize_extra(Dict{{"level", 2}, {"fund", 5000}}, members, "a").fund, 2999);
}

}  // namespace
}  // namespace zerav
