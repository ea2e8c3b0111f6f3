// The task board: weeks, the day's offers, taking, advancing, turning in and weekly claims.
#include "shared/board_rules.hpp"

#include <gtest/gtest.h>

namespace zerav {
namespace {

namespace B = BoardRules;

// A board on `day` whose offers are replaced by `offers` and holding `taken`.
Dict board(std::string_view day, List offers, Dict taken = {}) {
  // Rolling comes first because it fills in the offers for the day, which would overwrite a list
  // set earlier. The day and week it stores stay as they are.
  Dict s = B::roll(B::new_state(), day);
  s.set("offers", std::move(offers));
  s.set("taken", std::move(taken));
  return s;
}

TEST(BoardRulesTest, WeekOf) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"2026-12-27", "2026-12-21"},  // a Sunday goes back six days
      {"2026-12-21", "2026-12-21"},  // a Monday is its own week
      {"2027-01-01", "2026-12-28"},  // across the year's end
      {"2024-03-01", "2024-02-26"},  // across a leap day
      {"2026-1-7", "2026-01-05"},    // short parts are whole numbers too
      {"2026-12-32", "2026-12-28"},  // calendar arithmetic carries into January
      {"2026-12", ""},
      {"2026-12-27-1", ""},
      {"2026-xx-27", ""},
      {"2026--27", ""},
      {"-2026-12-27", ""},
      {"", ""},
      {"99999999999-01-01", ""},
  };
  // The day is streamed so that a failure names its row. Malformed input gives an empty string,
  // not a nearby date, while a day past the month's end carries over: December 32 is January 1, a
  // Friday, whose Monday is December 28.
  for (const auto& [day, monday] : cases) EXPECT_EQ(B::week_of(day), monday) << day;
}

TEST(BoardRulesTest, OffersAreStableForADay) {
  // The same five on every peer and run: FNV-1a of "day|id", smallest first.
  EXPECT_EQ(B::offers_for("2026-12-25"),
            (std::vector<std::string>{"lobos", "manada", "tributo", "veta_rica", "hierbas"}));
  EXPECT_EQ(B::offers_for("2027-01-01"),
            (std::vector<std::string>{"hierro", "manada", "tributo", "veta_rica", "guardianes"}));
  EXPECT_NE(B::offers_for("2026-12-25"), B::offers_for("2026-12-26"));

  // Rolling stores the list in the order offers_for returns it. December 25 is a Friday, so its
  // week starts four days earlier.
  const Dict s = B::roll(B::new_state(), "2026-12-25");
  EXPECT_EQ(s.get_list("offers"), (List{"lobos", "manada", "tributo", "veta_rica", "hierbas"}));
  EXPECT_EQ(s.get_text("week"), "2026-12-21");
}

TEST(BoardRulesTest, TakeChecksInOrder) {
  const Dict base = board("2026-12-25", List{"lobos", "manada", "cristal", "hierro", "tributo"},
                          Dict{{"lobos", 0}, {"manada", 0}, {"cristal", 0}});
  // This board breaks two rules, five tasks finished today and three held. The daily limit has to
  // be the one reported, so it is checked before the held tasks are counted.
  Dict at_limit = base;
  at_limit.set("count", 5);
  EXPECT_EQ(B::take_problem(at_limit, "hierro"),
            "Llegaste a los 5 encargos de hoy. El tablero se renueva mañana");
  EXPECT_EQ(B::take_problem(base, "hierro"), "Ya tenés 3 encargos tomados: entregá o dejá alguno");
  // The board is full here too, yet holding the task already is the answer given, so that check
  // comes before the limit of three.
  EXPECT_EQ(B::take_problem(base, "lobos"), B::ALREADY);

  // A task can be held without being on offer. The missing offer is then reported first, with the
  // same answer as for an id that does not exist.
  const Dict held_not_offered = board("2026-12-25", List{"manada"}, Dict{{"lobos", 0}});
  EXPECT_EQ(B::take_problem(held_not_offered, "lobos"), B::NOT_OFFERED);
  EXPECT_EQ(B::take_problem(held_not_offered, "nope"), B::NOT_OFFERED);

  Dict done = board("2026-12-25", List{"lobos"});
  done.set("done", List{"lobos"});
  EXPECT_EQ(B::take_problem(done, "lobos"), B::DONE_TODAY);

  // A refused take hands back an equal state, so a caller may store the result without looking at
  // the error first.
  const B::Outcome refused = B::take(base, "hierro");
  EXPECT_EQ(refused.state, base);
  const B::Outcome taken = B::take(board("2026-12-25", List{"hierro"}), "hierro");
  EXPECT_EQ(taken.error, "");
  EXPECT_EQ(taken.state.get_dict("taken"), (Dict{{"hierro", 0}}));

  // Dropping does not put the task in the done list. If it did, the next take would answer
  // DONE_TODAY.
  const B::Outcome dropped = B::drop(taken.state, "hierro");
  EXPECT_TRUE(dropped.state.get_dict("taken").empty());
  EXPECT_EQ(B::take_problem(dropped.state, "hierro"), "");  // taken again the same day
  EXPECT_EQ(B::drop(dropped.state, "hierro").error, B::NOT_TAKEN);
}

TEST(BoardRulesTest, AdvanceMovesHuntsAndWeeklyGoals) {
  // lobos needs 12, so five wolves on top of 10 stop at 12, while the weekly goal counts all five.
  // hierro is a delivery and does not move with kills.
  const Dict s = board("2026-12-25", List{"lobos", "hierro"}, Dict{{"lobos", 10}, {"hierro", 0}});
  const Dict a = B::advance(s, "wolf", 5);
  EXPECT_EQ(a.get_dict("taken"), (Dict{{"lobos", 12}, {"hierro", 0}}));
  EXPECT_EQ(a.get_dict("weekly").get_int("sem_lobos"), 5);
  // A zero amount or an unknown monster leaves the state equal, without even an empty weekly entry
  // added.
  EXPECT_EQ(B::advance(s, "wolf", 0), s);
  EXPECT_EQ(B::advance(s, "nobody", 3), s);
}

TEST(BoardRulesTest, TurnIn) {
  // lobos is one kill short of 12 and hierro asks for 8 steel, so each can be tested just below
  // its goal and at it.
  const Dict s = board("2026-12-25", List{"lobos", "hierro"}, Dict{{"lobos", 11}, {"hierro", 0}});
  EXPECT_EQ(B::turn_in_problem(s, "hierro", Dict{{"steel", 5}}), "Te falta: 3 Hierro Abisal");
  EXPECT_EQ(B::turn_in_problem(s, "hierro", Dict{}), "Te falta: 8 Hierro Abisal");
  EXPECT_EQ(B::turn_in_problem(s, "manada", Dict{}), B::NOT_TAKEN);
  // Only hierro counts: 8 steel covers it, while lobos is still at 11.
  EXPECT_EQ(B::pending(s, Dict{{"steel", 8}}), 1);

  const B::TurnIn lobos = B::turn_in(s, "lobos", Dict{});
  EXPECT_EQ(lobos.error, B::NOT_READY);
  EXPECT_EQ(lobos.state, s);
  EXPECT_TRUE(lobos.reward.empty());

  // The price comes back in cost next to the reward, so the caller has both amounts to apply. The
  // state records the rest: the task leaves taken, joins done, raises the day's count and adds one
  // to the weekly sem_encargos.
  const B::TurnIn r = B::turn_in(s, "hierro", Dict{{"steel", 8}});
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.reward, (Dict{{"gold", 60}, {"crystals", 20}}));
  EXPECT_EQ(r.cost, (Dict{{"steel", 8}}));
  EXPECT_EQ(r.state.get_int("count"), 1);
  EXPECT_EQ(r.state.get_list("done"), (List{"hierro"}));
  EXPECT_EQ(r.state.get_dict("taken"), (Dict{{"lobos", 11}}));
  EXPECT_EQ(r.state.get_dict("weekly").get_int("sem_encargos"), 1);

  // Leaving out the amount is enough to bring lobos from 11 to 12. A hunt is paid for with kills,
  // so its cost is empty.
  const B::TurnIn hunt = B::turn_in(B::advance(s, "wolf"), "lobos", Dict{});
  EXPECT_EQ(hunt.error, "");
  EXPECT_TRUE(hunt.cost.empty());
}

TEST(BoardRulesTest, WeeklyClaimsAndRolls) {
  Dict s = B::roll(B::new_state(), "2026-12-26");  // a Saturday
  // Progress stops at the goal: 40 golems count as 12. No task is held, so the one pending entry
  // below is this weekly reward.
  s = B::advance(s, "golem", 40);
  EXPECT_EQ(s.get_dict("weekly").get_int("sem_guardianes"), 12);
  EXPECT_TRUE(B::can_claim_weekly(s, "sem_guardianes"));
  EXPECT_EQ(B::pending(s, Dict{}), 1);
  const B::Claim c = B::claim_weekly(s, "sem_guardianes");
  EXPECT_EQ(c.reward, (Dict{{"gold", 250}, {"crystals", 80}}));
  // An empty reward is the sign of a refused claim, whether it was claimed before, has no progress
  // or is unknown.
  EXPECT_TRUE(B::claim_weekly(c.state, "sem_guardianes").reward.empty());
  EXPECT_TRUE(B::claim_weekly(c.state, "sem_lobos").reward.empty());
  EXPECT_TRUE(B::claim_weekly(c.state, "nope").reward.empty());

  // Sunday still belongs to the week of December 21, so progress and claims survive the new day.
  // Monday starts a new week and clears both.
  const Dict sunday = B::roll(c.state, "2026-12-27");
  EXPECT_EQ(sunday.get_dict("weekly"), c.state.get_dict("weekly"));
  EXPECT_EQ(sunday.get_list("weekly_claimed"), (List{"sem_guardianes"}));
  const Dict monday = B::roll(sunday, "2026-12-28");
  EXPECT_TRUE(monday.get_dict("weekly").empty());
  EXPECT_TRUE(monday.get_list("weekly_claimed").empty());
  EXPECT_EQ(monday.get_text("week"), "2026-12-28");
  // Rolling to the day already stored changes nothing, so it can be repeated.
  EXPECT_EQ(B::roll(monday, "2026-12-28"), monday);
}

TEST(BoardRulesTest, Texts) {
  EXPECT_EQ(B::describe(Dict{{"gold", 30}, {"crystals", 15}}), "30 de oro, 15 Cristal Zerav");
  // A key without a display name is printed as it is, after its amount.
  EXPECT_EQ(B::describe(Dict{{"pieces", 2}}), "2 pieces");
  const std::pair<std::string_view, std::string_view> goals[] = {
      {"hierro", "Entregar 8 Hierro Abisal"},
      {"veta_rica", "Extraer 45 Cristal Zerav"},
      {"guardianes", "Cazar 2 Guardianes de cristal"},
      {"manada", "Cazar 25 lobos espirituales"},
  };
  // The result of task is dereferenced unchecked, so each id in this table must exist in the
  // catalogue.
  for (const auto& [id, text] : goals) EXPECT_EQ(B::goal_text(*B::task(id)), text);
  EXPECT_EQ(B::find("hierbas").get_text("item"), "herbs");
  EXPECT_EQ(B::find_weekly("sem_cristal").get_int("goal"), 300);
  EXPECT_TRUE(B::find("nope").empty());
}

TEST(BoardRulesTest, Sanitize) {
  // Every field holds something to repair: trailing text, unknown ids, values out of range, too
  // many tasks and lists out of order.
  const Dict raw{
      {"day", "2026-12-25 and more"},
      {"offers", List{"tributo", "lobos", "nope", "manada"}},
      {"taken", Dict{{"tributo", 3}, {"lobos", 99}, {"cristal", -1}, {"manada", 1}, {"hierro", 2}}},
      {"done", List{"hierbas", "x"}},
      {"count", 9},
      {"weekly", Dict{{"sem_lobos", 500}, {"other", 1}}},
      {"weekly_claimed", List{"sem_cristal", "sem_lobos"}}};
  const Dict s = B::sanitize(raw);
  EXPECT_EQ(s.get_text("day"), "2026-12-25");
  // Known ids come back in a fixed order, whatever order they were saved in.
  EXPECT_EQ(s.get_list("offers"), (List{"lobos", "manada", "tributo"}));
  // Progress is clamped, 99 to the goal of 12 and -1 to 0. Five tasks were held and three stay,
  // chosen by the fixed order and not by input order, so tributo goes although it came first.
  // cristal stays without being on offer.
  EXPECT_EQ(s.get_dict("taken"), (Dict{{"lobos", 12}, {"manada", 1}, {"cristal", 0}}));
  EXPECT_EQ(s.get_list("done"), (List{"hierbas"}));
  EXPECT_EQ(s.get_int("count"), 5);
  EXPECT_EQ(s.get_dict("weekly"), (Dict{{"sem_lobos", 150}}));
  // A claim is kept even when no progress is stored for it, as with sem_cristal.
  EXPECT_EQ(s.get_list("weekly_claimed"), (List{"sem_lobos", "sem_cristal"}));
  // Input that is not a dictionary gives a fresh board instead of an error.
  EXPECT_EQ(B::sanitize(Value{"junk"}), B::new_state());
}

}  // namespace
}  // namespace zerav
