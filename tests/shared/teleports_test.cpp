/*
 * Covers the travel network: its nodes, what a trip costs, and the checks that allow or refuse it.
 * Requests are dictionaries, and a check answers with the code of the first rule that fails, so
 * the order of the rules is part of the behaviour. Return scrolls and domain portals have checks
 * of their own, with different rules from node travel.
 */
#include "shared/teleports.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/world_map_manager.hpp"

#include <fmt/format.h>

namespace zerav {
namespace {

// Returns a copy of the first match in node order, or an empty dictionary if the domain has no
// node of that kind.
Dict first_of(std::string_view kind, int domain) {
  for (const Value& n : Teleports::nodes()) {
    if (n.dict().get_text("kind") == kind && n.dict().get_int("domain") == domain) return n.dict();
  }
  return {};
}

TEST(Teleports, TheNodes) {
  const List& nodes = Teleports::nodes();
  ASSERT_GE(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].dict().get_text("id"), "stone_0");
  EXPECT_EQ(nodes[0].dict().get_text("name_es"), "Piedra de Viaje: Refugio de Paz");
  EXPECT_EQ(glm::vec3(nodes[0].dict().get_vec3("at")), glm::vec3(-5, 0, 4));
  EXPECT_EQ(nodes[1].dict().get_int("min_level"), Teleports::entry_level(1));
  // The refuge's region lies within the safe circle: it has no altar.
  EXPECT_TRUE(Teleports::find("waypoint_refugio_de_paz").empty());
  for (const Value& v : nodes) {
    const Dict& n = v.dict();
    if (n.get_text("kind") != "waypoint") continue;
    const glm::vec3 at(n.get_vec3("at"));
    EXPECT_GT(Rules::flat_distance(at, Events::BOSS_SPOT), Teleports::WAYPOINT_CLEARANCE)
        << n.get_text("id");
    EXPECT_DOUBLE_EQ(n.get_float("radius"), 30.0);
  }
  const Dict& spot = Teleports::find("spot_refugio_de_paz_spot_01");
  ASSERT_FALSE(spot.empty());
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(spot.get_text("name_es").rfind("Spot 01: ", 0), 0u);
  // Travellers arrive 6 m from the spot's centre rather than in the middle of its monsters. The
  // tolerance absorbs the rounding to float.
  EXPECT_NEAR(
      Rules::flat_distance(glm::vec3(spot.get_vec3("at")), glm::vec3(spot.get_vec3("center"))), 6.0,
      1e-4);
  const auto found = Teleports::discovered(glm::vec3(spot.get_vec3("center")));
  EXPECT_NE(std::find(found.begin(), found.end(), "spot_refugio_de_paz_spot_01"), found.end());
  EXPECT_TRUE(Teleports::discovered({800, 0, 0}).empty()) << "rooms hold no nodes";
}

TEST(Teleports, VisitedCostsAndWaits) {
  // Cleaning drops values that are not text, unknown ids and repeats, and keeps the order of first
  // appearance. The home stone is missing from an empty list below yet still counts as unlocked.
  const List visited =
      Teleports::sanitize_visited(Value(List{"stone_1", 3, "nowhere", "stone_1", "stone_0"}));
  EXPECT_EQ(visited, (List{"stone_1", "stone_0"}));
  EXPECT_TRUE(Teleports::unlocked(List{}, Teleports::find("stone_0")));
  EXPECT_FALSE(Teleports::unlocked(List{}, Teleports::find("stone_1")));
  const Dict& spot = Teleports::find("spot_refugio_de_paz_spot_01");
  // A trip from another domain adds 30 to the node's own price: 5 + 30 = 35 for the spot, and 0 +
  // 30 = 30 for the home stone.
  EXPECT_EQ(Teleports::cost(1, spot), 35);
  EXPECT_EQ(Teleports::cost(1, Teleports::find("stone_0")), 30);
  EXPECT_EQ(Teleports::cost(0, Teleports::find("stone_0")), 0);
  EXPECT_EQ(Teleports::cost(0, first_of("waypoint", 0)), 10);
  Dict calm = spot;
  calm.set("pvp", false);
  Dict hot = spot;
  hot.set("pvp", true);
  // The wait is longer for a node marked pvp: after 5 seconds it still has 15 to go, while the
  // calm copy of the same node is ready.
  EXPECT_DOUBLE_EQ(Teleports::wait_left(hot, 5), 15);
  EXPECT_DOUBLE_EQ(Teleports::wait_left(calm, 5), 0);
}

TEST(Teleports, TravelChecksInOrder) {
  const std::string spot = "spot_refugio_de_paz_spot_01";
  const Dict good{{"id", spot}, {"visited", List{spot}}, {"gold", 100}, {"domain", 0}};
  EXPECT_EQ(Teleports::check(good), "");
  struct Case {
    const char* what;
    Dict change;
    const char* code;
  };
  // Several rows break two rules at once to show which one is reported, for example a cooldown
  // ahead of missing gold. The last two rows sit one coin below the price: 4 against 5, and 34
  // against 35 from another domain.
  const Case cases[] = {
      {"no such node", Dict{{"id", "nowhere"}, {"casting", true}}, "INVALID_NODE"},
      {"casting", Dict{{"casting", true}, {"in_room", true}}, "ALREADY_CASTING"},
      {"in a room", Dict{{"in_room", true}, {"pvp_left", 3.0}}, "IN_ROOM"},
      {"after pvp", Dict{{"pvp_left", 3.0}}, "IN_PVP"},
      {"a boss fight 30 m away", Dict{{"fights", List{glm::dvec3(30, 0, 0)}}}, "BOSS_HERE"},
      {"in combat", Dict{{"combat_left", 1.0}, {"cooldown_left", 1.0}}, "IN_COMBAT"},
      {"cooldown before gold", Dict{{"cooldown_left", 1.0}, {"gold", 0}}, "ON_COOLDOWN"},
      {"not discovered", Dict{{"visited", List{}}}, "NODE_LOCKED"},
      {"too low", Dict{{"level", 0}}, "LOW_LEVEL"},
      {"too poor", Dict{{"gold", 4}}, "NO_GOLD"},
      {"too poor from afar", Dict{{"gold", 34}, {"domain", 1}}, "NO_GOLD"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so changes do not carry over to the next row.
    Dict r = good;
    for (const auto& e : c.change) r.set(e.key, e.value);
    EXPECT_EQ(Teleports::check(r), c.code) << c.what;
  }
  Dict there = good;
  // The traveller is moved far away first, so that the fight at the destination is not reported as
  // one beside the traveller.
  there.set("from", glm::dvec3(-300, 0, 0));
  const Dict& n = Teleports::find(spot);
  there.set("fights", List{n.get_vec3("at")});
  EXPECT_EQ(Teleports::check(there), "BOSS_THERE");

  const Dict& far = Teleports::find("stone_1");
  // Level, gold and discovery are all satisfied here, which leaves the quest step as the only
  // reason to refuse; step 17 is the first that opens the gate.
  Dict gated{{"id", "stone_1"}, {"visited", List{"stone_1"}},        {"gold", 100},
             {"domain", 1},     {"level", far.get_int("min_level")}, {"quest_step", 16}};
  EXPECT_EQ(Teleports::check(gated), "NO_QUEST");
}

TEST(Teleports, ReturnScrollsPortalsAndMessages) {
  // Scrolls are refused inside rooms and during their cooldown, but combat does not block them,
  // unlike node travel.
  EXPECT_EQ(Teleports::check_return(Dict{}), "NO_SCROLL");
  EXPECT_EQ(Teleports::check_return(Dict{{"scrolls", 1}, {"from", glm::dvec3(800, 0, 0)}}),
            "IN_ROOM");
  EXPECT_EQ(Teleports::check_return(Dict{{"scrolls", 1}, {"cooldown_left", 2.0}}), "ON_COOLDOWN");
  EXPECT_EQ(Teleports::check_return(Dict{{"scrolls", 1}, {"combat_left", 9.0}}), "");
  EXPECT_EQ(Teleports::return_to({400, 0, 0}), "stone_1");
  EXPECT_EQ(Teleports::return_to({1200, 0, 0}), "stone_0");

  const int gate = Teleports::entry_level(1);
  EXPECT_EQ(Teleports::portal_check(gate, 1, 16), "NO_QUEST");
  EXPECT_EQ(Teleports::portal_check(gate, 1, 17), "");
  EXPECT_EQ(Teleports::portal_check(gate - 1, 1, 17), "LOW_LEVEL");
  // The message names the quest when the level is met and the step is too low; without a level and
  // step it names the required level.
  EXPECT_EQ(Teleports::portal_message(1, gate, 16),
            "El portal a Ruinas del Loto se abre al terminar «El Guardián de Cristal»");
  EXPECT_EQ(Teleports::portal_message(1),
            fmt::format("El portal a Ruinas del Loto se abre en nivel {}", gate));
  EXPECT_EQ(Teleports::quest_title(0), "");
  EXPECT_EQ(Teleports::message("NO_GOLD"), "No te alcanza el oro");
  EXPECT_EQ(Teleports::message("WHATEVER"), "No se puede viajar");

  // The point moves back from z = 9 to 8.5 - 2.6 = 5.9, towards the second argument.
  const glm::vec3 back = Teleports::push_back({0, 0, 9}, {0, 0, 0});
  EXPECT_NEAR(back.z, 8.5f - 2.6f, 1e-5);
}

}  // namespace
}  // namespace zerav
