/*
 * Checks the life of clans in the registry: founding, joining, leaving, the capture of veins, the
 * rewards and tax of the ruling clan, the records sent to clients and the repair of stored data.
 * The registry is a Dict value, and operations return a changed copy instead of altering their
 * argument, so tests chain them by reassigning it. Ranks and levels come from ClanRanks, which
 * works on the same registry. Where a state would be slow to reach through calls, a test writes it
 * directly into the Dict.
 */
#include "shared/clans.hpp"

#include <gtest/gtest.h>

#include "engine/core/json.hpp"
#include "shared/clan_ranks.hpp"
#include "shared/rules.hpp"

namespace zerav {
namespace {

constexpr int VEINS = static_cast<int>(Rules::VEINS.size());

Dict info(std::string_view name) {
  return Dict{{"name", std::string(name)}, {"level", 20}, {"power", 500}};
}

// A registry with one clan "Loto Rojo" founded by "a" and joined by the given keys.
Dict with_clan(std::initializer_list<std::string_view> joiners) {
  Dict reg = Clans::create(Clans::new_registry(VEINS), "a", info("Ana"), "Loto Rojo").registry;
  // The lower-case name is deliberate: clans are found without regard to case.
  for (std::string_view k : joiners) reg = Clans::join(reg, k, info(k), "loto rojo").registry;
  return reg;
}

TEST(Clans, CleanNames) {
  // Outer blanks go, inner runs shrink to one and punctuation is dropped. "a-b" keeps just two
  // letters, below the minimum of three, and so becomes empty; the long name is cut at sixteen,
  // after "p".
  const std::pair<const char*, const char*> cases[] = {
      {"  Loto   Rojo  !!", "Loto Rojo"},
      {"a-b", ""},
      {"abcdefghijklmnopqrst", "abcdefghijklmnop"},
      {"Ñandú Ágil", "Ñandú Ágil"},
      {"123", "123"},
  };
  for (const auto& [raw, clean] : cases) EXPECT_EQ(Clans::clean_name(raw), clean) << raw;
}

TEST(Clans, FoundingAndJoiningRefusalsInOrder) {
  const Dict reg = with_clan({});
  EXPECT_EQ(Clans::create(reg, "b", info("B"), "!").error,
            "El nombre necesita entre 3 y 16 letras o números");
  EXPECT_EQ(Clans::create(reg, "a", info("A"), "Otro Clan").error, "Ya estás en un clan");
  // Names are compared without case, so "loto rojo" clashes with "Loto Rojo".
  EXPECT_EQ(Clans::create(reg, "b", info("B"), "loto rojo").error, "Ese nombre ya está tomado");
  EXPECT_EQ(Clans::join(reg, "b", info("B"), "Nadie").error, "Ese clan ya no existe");
  EXPECT_EQ(Clans::join(reg, "a", info("A"), "LOTO ROJO").error, "Ya estás en un clan");
  const Dict joined = Clans::join(reg, "b", info("B"), "LOTO ROJO").registry;
  EXPECT_EQ(Clans::clan_of(joined, "b"), 1);
  EXPECT_EQ(Clans::clan_of(reg, "b"), 0) << "the input registry is unchanged";

  const Dict closed = ClanRanks::set_open(reg, "a", false).registry;
  EXPECT_EQ(Clans::join(closed, "b", info("B"), "Loto Rojo").error,
            "Ese clan entra solo por invitación");
  // The last argument marks the player as invited, which is what lets them into a closed clan.
  EXPECT_EQ(Clans::join(closed, "b", info("B"), "Loto Rojo", true).error, "");
}

TEST(Clans, CapacityFollowsTheLevel) {
  Dict reg = with_clan({});
  // The founder and these 29 fill the thirty places of level 1.
  for (int i = 1; i < 30; ++i) {
    reg = Clans::join(reg, "m" + std::to_string(i), info("M"), "Loto Rojo").registry;
  }
  EXPECT_EQ(Clans::join(reg, "late", info("L"), "Loto Rojo").error, "Ese clan está completo");
  // 1000 crystals is exactly the cost of level 2, which raises the capacity to 35 and makes room
  // for the five joins below.
  reg = ClanRanks::donate(reg, "a", 1000, 1000).registry;  // level 2
  for (int i = 0; i < 5; ++i) {
    // This call only checks the error and its registry is dropped, so the same join can be made
    // again on the next line.
    EXPECT_EQ(Clans::join(reg, "n" + std::to_string(i), info("N"), "Loto Rojo").error, "");
    reg = Clans::join(reg, "n" + std::to_string(i), info("N"), "Loto Rojo").registry;
  }
  EXPECT_EQ(Clans::join(reg, "late", info("L"), "Loto Rojo").error, "Ese clan está completo");
}

TEST(Clans, TheLastMemberLeavingFreesVeinsAndIdsNeverReturn) {
  Dict reg = with_clan({});
  // Hands the vein at index 2 to clan 1 directly, without playing out a capture.
  reg["owners"].list()[2] = int64_t{1};
  EXPECT_EQ(Clans::leave(Clans::new_registry(VEINS), "a").error, "No estás en ningún clan");
  reg = Clans::leave(reg, "a").registry;
  EXPECT_EQ(Clans::clan(reg, 1).size(), 0u);
  EXPECT_EQ(reg.get_list("owners")[2].as_int(), 0);
  reg = Clans::create(reg, "b", info("B"), "Nuevo").registry;
  // The first clan is gone, yet the new one gets id 2. A reused id would let leftovers that refer
  // to the old clan point to the new one.
  EXPECT_EQ(Clans::clan_of(reg, "b"), 2);
}

TEST(Clans, TheHeirOfALeavingLeader) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> ranks;
    std::string heir;
  };
  // Everyone joined in the order b, c, d, e. In the first row the sub d wins although the elder c
  // joined earlier; in the second e was promoted before c, but joining order decides, not the
  // order of promotion.
  const Case cases[] = {
      {"a sub before elders", {{"c", "elder"}, {"d", "sub"}, {"e", "elder"}}, "d"},
      {"the first elder in joining order", {{"e", "elder"}, {"c", "elder"}}, "c"},
      {"the first other member", {}, "b"},
  };
  for (const Case& c : cases) {
    Dict reg = with_clan({"b", "c", "d", "e"});
    for (const auto& [k, r] : c.ranks) reg = ClanRanks::set_rank(reg, "a", k, r).registry;
    const Dict after = Clans::leave(reg, "a").registry;
    EXPECT_EQ(Clans::clan(after, 1).get_text("leader"), c.heir) << c.what;
    EXPECT_EQ(ClanRanks::rank_of(after, c.heir), "leader") << c.what;
    // The heir now leads, so the earlier rank entry has to be removed.
    EXPECT_FALSE(Clans::clan(after, 1).get_dict("ranks").has(c.heir)) << c.what;
  }
}

TEST(Clans, CaptureSteps) {
  struct Case {
    const char* what;
    Clans::Capture in;
    std::vector<int64_t> present;
    double delta;
    Clans::Capture out;
  };
  // A full capture takes 12 seconds: 6 seconds add 0.5, and 3 seconds of the owner alone take away
  // 0.25. A different clan starts from zero, so 1.2 seconds give 0.1 whatever the earlier holder
  // had reached. On reaching 1 the vein changes owner, and holder and progress are cleared; with
  // two clans present nothing moves.
  const Case cases[] = {
      {"two clans hold everything", {1, 2, 0.4}, {2, 3}, 5.0, {1, 2, 0.4}},
      {"a lone rival from nothing", {1, 0, 0.0}, {2}, 6.0, {1, 2, 0.5}},
      {"the owner wears it down", {1, 2, 0.5}, {1}, 3.0, {1, 2, 0.25}},
      {"an abandoned capture decays", {1, 2, 0.25}, {}, 3.0, {1, 0, 0.0}},
      {"a newcomer restarts", {1, 2, 0.5}, {3}, 1.2, {1, 3, 0.1}},
      {"exactly one transfers", {1, 2, 0.5}, {2}, 6.0, {2, 0, 0.0}},
      {"a free vein is taken", {0, 0, 0.0}, {4, 4}, 12.0, {4, 0, 0.0}},
      {"a bad delta counts as nothing", {1, 2, 0.5}, {2}, -3.0, {1, 2, 0.5}},
  };
  for (const Case& c : cases) {
    const Clans::Capture got =
        Clans::capture_step(c.in.owner, c.in.holder, c.in.progress, c.present, c.delta);
    EXPECT_EQ(got.owner, c.out.owner) << c.what;
    EXPECT_EQ(got.holder, c.out.holder) << c.what;
    EXPECT_NEAR(got.progress, c.out.progress, 1e-12) << c.what;
  }
}

TEST(Clans, CrownClaimTaxAndBadge) {
  // "c" joins before "b" so that joining order and alphabetical order differ, which the tax split
  // below depends on.
  Dict reg = with_clan({"c", "b"});
  reg = Clans::crown(reg, 1);
  reg = Clans::crown(reg, 1);
  EXPECT_EQ(Clans::badge(reg, 1), "Loto Rojo, Señores del Valle");
  const Clans::Claim got = Clans::claim(reg, "b");
  // Two crownings add up to 400 for the member; the claim pays it all at once and leaves nothing
  // for a second one.
  EXPECT_EQ(got.crystals, 400);
  EXPECT_EQ(Clans::claim(got.registry, "b").crystals, 0);

  EXPECT_EQ(Clans::tax(10, 0.999), 1);
  EXPECT_EQ(Clans::tax(0, 0.0), 0);
  // The tax is 10%, so 3 crystals owe 0.3. The second argument is a roll: below that fraction
  // (0.29) a whole crystal is taken, above it (0.31) none.
  EXPECT_EQ(Clans::tax(3, 0.29), 1);
  EXPECT_EQ(Clans::tax(3, 0.31), 0);
  EXPECT_FALSE(Clans::taxed(reg, "a"));
  EXPECT_TRUE(Clans::taxed(reg, "outsider"));
  // An empty key belongs to no clan and is taxed like any outsider.
  EXPECT_TRUE(Clans::taxed(reg, ""));

  // The turn is an index into the member keys in alphabetical order, so 2 means "c". Five crystals
  // then go to c, a, b, c, a, and the next turn is (2 + 5) % 3 = 1.
  reg.set("tax_turn", 2);
  const Clans::TaxShare share = Clans::share_tax(reg, 5);
  EXPECT_EQ(share.shares, (Dict{{"c", 2}, {"a", 2}, {"b", 1}}));
  EXPECT_EQ(share.registry.get_int("tax_turn"), 1);
  EXPECT_EQ(Clans::share_tax(reg, 3'000'000'000'000LL).shares.get_int("a"), 1'000'000'000'000LL)
      << "large sums are shared without a crystal-by-crystal walk";

  // Once the last member has left, the ruling clan no longer exists, so there is no tax, no badge
  // and nobody to share with.
  Dict gone =
      Clans::leave(Clans::leave(Clans::leave(reg, "b").registry, "c").registry, "a").registry;
  EXPECT_FALSE(Clans::taxed(gone, "outsider"));
  EXPECT_EQ(Clans::badge(gone, 1), "");
  EXPECT_TRUE(Clans::share_tax(gone, 5).shares.empty());
}

TEST(Clans, MembersNamedByDisplayNameMustBeUnique) {
  Dict reg = Clans::create(Clans::new_registry(VEINS), "a", info("Ana"), "Loto Rojo").registry;
  reg = Clans::join(reg, "k1", info("Kai"), "Loto Rojo").registry;
  EXPECT_EQ(Clans::member_named(reg, 1, "Kai").key, "k1");
  // Display names may repeat because members are stored by key; only the lookup by name becomes
  // ambiguous, and it then returns no key rather than picking one.
  reg = Clans::join(reg, "k2", info("Kai"), "Loto Rojo").registry;
  const Clans::Named twice = Clans::member_named(reg, 1, "Kai");
  EXPECT_EQ(twice.key, "");
  EXPECT_EQ(twice.error, "Hay varias personas con ese nombre en tu clan");
  EXPECT_EQ(Clans::member_named(reg, 1, "Nadie").error, "Esa persona no está en tu clan");
}

TEST(Clans, RecordsForTheClient) {
  Dict reg = with_clan({"b"});
  // Someone without a clan gets an empty name but still the list of clans.
  const Dict outsider = Clans::clan_record(reg, "x", {});
  EXPECT_EQ(outsider.get_text("name"), "");
  ASSERT_EQ(outsider.get_list("list").size(), 1u);
  EXPECT_EQ(outsider.get_list("list")[0].dict().get_int("count"), 2);
  // The last argument holds the keys of those online, so "a" shows as connected and "b", who asks,
  // does not.
  const Dict member = Clans::clan_record(reg, "b", {"a"});
  EXPECT_EQ(member.get_text("rank"), "member");
  EXPECT_EQ(member.get_int("next"), 1000);
  EXPECT_EQ(member.get_int("capacity"), 30);
  const List rows = member.get_list("members");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].dict().get_text("rank"), "leader");
  EXPECT_TRUE(rows[0].dict().get_bool("online"));
  EXPECT_FALSE(rows[1].dict().get_bool("online"));

  reg["owners"].list()[0] = int64_t{1};
  // Owners and attackers are clan ids on the way in and names on the way out, and the owners list
  // covers every vein.
  const Dict war = Clans::war_state(reg, {0, 1}, {0.0, 0.5}, 3, Dict{}, "", 1000);
  EXPECT_EQ(war.get_list("owners")[0].as_text(), "Loto Rojo");
  EXPECT_EQ(war.get_list("attackers")[1].as_text(), "Loto Rojo");
  EXPECT_EQ(war.get_int("tax"), 10);
  EXPECT_EQ(war.get_list("owners").size(), static_cast<size_t>(VEINS));
}

TEST(Clans, SanitizeRebuildsAStoredRegistry) {
  const auto parsed = json::parse(R"({
    "next_id": 2,
    "clans": {
      "3": {"name": " Loto  Rojo ", "leader": "ghost", "level": 2, "fund": 5000,
            "members": {"a": {"name": "Ana", "level": 9}, "b": 7, "c": {}},
            "ranks": {"a": "sub", "c": "sub"}},
      "x": {"name": "Bad", "members": {"z": {}}},
      "5": {"name": "!", "members": {"q": {}}},
      "6": {"name": "Empty", "members": {}}
    },
    "owners": [3, 5, "3"],
    "lords": 5,
    "tax_turn": -4,
    "unclaimed": {"a": 20000, "gone": 200, "zero": 0}
  })");
  ASSERT_TRUE(parsed);
  // Only clan 3 survives: "x" is not a numeric id, the name of 5 is empty after cleaning and 6 has
  // no members.
  const Dict reg = Clans::sanitize(*parsed, VEINS);
  ASSERT_EQ(reg.get_dict("clans").size(), 1u);
  const Dict& c = Clans::clan(reg, 3);
  EXPECT_EQ(c.get_text("name"), "Loto Rojo");
  EXPECT_EQ(c.get_text("leader"), "a") << "the first member taken leads";
  // "b" is dropped because its record is a number, while the empty record of "c" is kept and gets
  // the name "?".
  EXPECT_EQ(c.get_dict("members").keys(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(c.get_dict("members").get_dict("c").get_text("name"), "?");
  // As leader "a" loses its stored sub rank, which leaves the single place to "c".
  EXPECT_EQ(c.get_dict("ranks"), (Dict{{"c", "sub"}})) << "the leader holds no rank";
  EXPECT_EQ(c.get_int("fund"), 2999);
  // The stored 2 would lead to a clash with clan 3, so the counter moves past the highest id kept;
  // the dropped 5 and 6 do not count.
  EXPECT_EQ(reg.get_int("next_id"), 4);
  const List owners = reg.get_list("owners");
  ASSERT_EQ(owners.size(), static_cast<size_t>(VEINS));
  EXPECT_EQ(owners[0].as_int(), 3);
  EXPECT_EQ(owners[1].as_int(), 0) << "the owner of a dropped clan is freed";
  // Clan 5 was dropped, so it cannot rule either, and the negative turn returns to 0.
  EXPECT_EQ(reg.get_int("lords"), 0);
  EXPECT_EQ(reg.get_int("tax_turn"), 0);
  // Rewards are capped at 10400 and zero entries removed, but "gone" keeps its 200 without being
  // in a clan.
  EXPECT_EQ(reg.get_dict("unclaimed"), (Dict{{"a", 10400}, {"gone", 200}}));
  EXPECT_EQ(Clans::sanitize(Value(reg), VEINS), reg) << "a clean registry stays as it is";
  EXPECT_EQ(Clans::sanitize(Value("junk"), VEINS), Clans::new_registry(VEINS));
}

}  // namespace
}  // namespace zerav
