/*
 * Pins how status effects turn into the entries shown to a player. Entries come from engine effect
 * lists or from local states such as combat and notoriety, and a sanitizer rebuilds received lists
 * from its own tables, so texts sent along with them have no influence. Signatures then tell a
 * real change from time merely passing, and the remaining time is counted down from the moment of
 * receipt. Times are in seconds, rounded to one decimal, and -1 marks an effect without a
 * countdown.
 */
#include "shared/status_effects.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zerav {
namespace {

namespace Se = StatusEffects;

// Nil arguments leave their key out entirely, so tests can tell a missing field from one holding a
// bad value.
Dict item(const std::string& id, Value left = Value(), Value stacks = Value(),
          Value value = Value()) {
  Dict d{{"id", id}};
  if (!left.is_nil()) d.set("left", left);
  if (!stacks.is_nil()) d.set("stacks", stacks);
  if (!value.is_nil()) d.set("value", value);
  return d;
}

// describe() falls back to the id as the name when it has no text, so a name that differs from the
// id proves that a text entry exists.
TEST(StatusEffectsTables, EveryEngineEffectAndLocalIdHasTexts) {
  for (const EffectRules::Def& d : EffectRules::DEFS) {
    EXPECT_NE(Se::describe(d.id).get_text("name"), d.id) << d.id;
    EXPECT_EQ(Se::def_of(d.id).get_text("kind"), d.kind);
  }
  for (const Se::Local& l : Se::EFFECTS) EXPECT_NE(Se::describe(l.id).get_text("name"), l.id);
  EXPECT_EQ(Se::def_of("safe_regen"), (Dict{{"kind", "buff"}, {"icon", "buff_hp_regen"}}));
  EXPECT_TRUE(Se::def_of("nope").empty());
}

// Amounts are value times stacks, shown with at most one decimal: poison gives 3 * 0.8 = 2.4, and
// 0.25 rounds up to 0.3. Notoriety and clan_xp carry their amount in the stacks instead, so their
// value of 0 is ignored. An unknown id gets itself as the name.
TEST(StatusEffectsDescribe, FilledTexts) {
  struct Case {
    const char* id;
    int64_t stacks;
    double value;
    const char* name;
    const char* desc;
  };
  for (const Case& c : std::vector<Case>{
           {"poison", 3, 0.8, "Veneno x3", "Perdés 2.4 de vida por segundo"},
           {"slow", 1, -30, "Lentitud", "Velocidad de movimiento -30%"},
           {"shield", 1, 120.0, "Escudo", "Absorbe 120 de daño"},
           {"crit_up", 1, 5, "Golpe certero", "Probabilidad de crítico +5"},
           {"hp_regen", 1, 0.25, "Regeneración", "Recuperás 0.3% de la vida por segundo"},
           {"atk_up", 3, 0.1, "Ataque aumentado", "Ataque +0.3%"},
           {"notoriety", 250, 0, "Notoriedad 250", "Baja 1 punto cada tanto sin cometer bajas"},
           {"clan_xp", 10, 0, "Bendición del clan", "Experiencia +10%"},
           {"stun", 1, 0, "Aturdido", "No podés moverte ni actuar"},
           {"nope", 2, 3, "nope", ""}}) {
    SCOPED_TRACE(c.id);
    const Dict d = Se::describe(c.id, c.stacks, c.value);
    EXPECT_EQ(d.get_text("name"), c.name);
    EXPECT_EQ(d.get_text("desc"), c.desc);
  }
  EXPECT_EQ(Se::describe("stun"),
            (Dict{{"name", "Aturdido"}, {"desc", "No podés moverte ni actuar"}}));
}

TEST(StatusEffectsSanitize, KeepsTheFirstSixteenAndDropsUnknownIds) {
  List twenty;
  // The times run from 5 to 24, so the sixteenth entry, the last one kept, has 5 + 15 = 20
  // seconds.
  for (int i = 0; i < 20; ++i) twenty.emplace_back(item("atk_up", 5.0 + i));
  const List kept = Se::sanitize(Value(twenty));
  ASSERT_EQ(kept.size(), 16u);
  EXPECT_DOUBLE_EQ(kept.back().dict().get_float("left"), 20.0);

  // Three bad items among the first sixteen: thirteen survive, whatever follows.
  List mixed = twenty;
  // The three bad forms are an unknown id, an element that is not a dictionary and one without an
  // id. The cut to sixteen comes before the filtering; the other way round, 17 valid entries would
  // remain and 16 would be returned instead of 13.
  mixed[2] = item("no_such_effect", 3.0);
  mixed[7] = Value("atk_up");
  mixed[11] = Dict{{"left", 4.0}};
  EXPECT_EQ(Se::sanitize(Value(mixed)).size(), 13u);

  // A lone entry outside a list is not accepted as a list of one.
  EXPECT_TRUE(Se::sanitize(Value(Dict{{"id", "atk_up"}})).empty());
  EXPECT_TRUE(Se::sanitize(Value()).empty());
}

TEST(StatusEffectsSanitize, RebuildsFromOwnTables) {
  // The id, time, stacks and value survive, while the forged kind, icon and texts are replaced
  // from the tables. Otherwise a sender could present a debuff as a buff.
  Dict forged = item("def_down", 4.0, 1, -15.0);
  forged.set("kind", "buff");
  forged.set("icon", "evil.png");
  forged.set("name", "Todo bien");
  forged.set("desc", "nada");
  const Dict e = Se::sanitize(Value(List{forged}))[0].dict();
  EXPECT_EQ(e, (Dict{{"id", "def_down"},
                     {"kind", "debuff"},
                     {"left", 4.0},
                     {"stacks", 1},
                     {"icon", ""},
                     {"value", -15.0},
                     {"name", "Guardia rota"},
                     {"desc", "Defensa -15%"}}));
}

TEST(StatusEffectsSanitize, ClampsTimesStacksAndValues) {
  struct Case {
    Value left, stacks, value;
    double want_left;
    int64_t want_stacks;
    double want_value;
  };
  // Times end up as -1 or at most 7200, stacks between 1 and 9999, and values within plus or minus
  // 100000. Times round to one decimal (2.26 becomes 2.3), but stacks are truncated (2.7 becomes
  // 2). Numeric strings are parsed, so "nan" and "inf" can arrive as text: a NaN time becomes
  // endless, a NaN value becomes 0, and infinite stacks stop at the cap.
  for (const Case& c : std::vector<Case>{{Value(), Value(), Value(), -1, 1, 0},
                                         {-0.5, 0, 1e9, -1, 1, 100000},
                                         {2.26, 2.7, -1e9, 2.3, 2, -100000},
                                         {9000.0, 20000, 3.5, 7200, 9999, 3.5},
                                         {"12.5", "3", "junk", 12.5, 3, 0},
                                         {List{}, Dict{}, true, -1, 1, 1},
                                         {"nan", "inf", "nan", -1, 9999, 0}}) {
    SCOPED_TRACE(c.left.debug_string() + " " + c.stacks.debug_string());
    const List out = Se::sanitize(Value(List{item("burn", c.left, c.stacks, c.value)}));
    ASSERT_EQ(out.size(), 1u);
    const Dict& e = out[0].dict();
    EXPECT_DOUBLE_EQ(e.get_float("left"), c.want_left);
    EXPECT_EQ(e.get_int("stacks"), c.want_stacks);
    EXPECT_DOUBLE_EQ(e.get_float("value"), c.want_value);
  }
}

// Cleaning must be idempotent, since a list can pass through it more than once. The two poison
// adds merge into one entry, so the engine gives two and collect() three. These five are already
// in final form and must come back untouched.
TEST(StatusEffectsSanitize, CleanedListIsItsOwnFixedPoint) {
  // What the hub keeps and what the server built both survive another cleaning unchanged.
  EffectRules::EffectList fx = EffectRules::add({}, "poison", 4.0, 0.8);
  fx = EffectRules::add(fx, "poison", 4.0, 0.8);
  fx = EffectRules::add(fx, "pill_gold", 7000.0);
  List sent = Se::from_engine(fx);
  for (const Value& v :
       Se::collect(Dict{{"notoriety", 150},
                        {"safe", true},
                        {"pet_skill", Dict{{"id", "bamboo_kit"}, {"left", 3.33}}}})) {
    sent.push_back(v);
  }
  // This sixth entry is deliberately raw, with a time given as text, fractional stacks and two
  // decimals. It changes on the first cleaning and must then stay as it is.
  sent.push_back(Dict{{"id", "slow"}, {"left", "2.25"}, {"stacks", 1.9}, {"value", -41.26}});
  const List once = Se::sanitize(Value(sent));
  ASSERT_EQ(once.size(), 6u);
  EXPECT_EQ(List(once.begin(), once.begin() + 5), List(sent.begin(), sent.begin() + 5));
  EXPECT_EQ(Se::sanitize(Value(once)), once);
  EXPECT_EQ(once[5].dict().get_text("desc"), "Velocidad de movimiento -41.3%");
}

// For a companion skill the icon field holds the spirit's id, and the name, value and description
// are looked up from it. The time limits differ from those of other effects: the cap is 3600
// instead of 7200, and a negative time becomes 0 rather than endless.
TEST(StatusEffectsSanitize, CompanionSkillEntries) {
  auto pet = [](const char* spirit, Value left) {
    Dict d = item("pet_skill", left);
    d.set("icon", spirit);
    d.set("name", "falso");
    return Se::sanitize(Value(List{d}));
  };
  List out = pet("mist_wolf", 4.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].dict(), (Dict{{"id", "pet_skill"},
                                 {"kind", "companion"},
                                 {"left", 4.0},
                                 {"stacks", 1},
                                 {"icon", "mist_wolf"},
                                 {"value", 3.0},
                                 {"name", "Colmillo de Niebla"},
                                 {"desc", "Golpe de 3 veces su ataque"}}));
  out = pet("forest_sprout", 5000.0);
  EXPECT_EQ(out[0].dict().get_text("name"), "Savia del Bosque");
  EXPECT_EQ(out[0].dict().get_text("desc"), "Recuperás 0.5% de la vida por segundo");
  EXPECT_DOUBLE_EQ(out[0].dict().get_float("left"), 3600.0);
  EXPECT_EQ(pet("lotus_wisp", 1.0)[0].dict().get_text("desc"), "Te cura 8% de la vida");
  EXPECT_EQ(pet("bronze_qilin", 1.0)[0].dict().get_text("desc"), "Escudo de 18% de tu vida");
  EXPECT_DOUBLE_EQ(pet("quartz_imp", -4.0)[0].dict().get_float("left"), 0.0);
  // Without a spirit skill there is no entry; companions are not looked up here.
  EXPECT_TRUE(pet("no_spirit", 4.0).empty());
}

// The output order is fixed by collect(), not by the keys of the state. A pvp_left of 0 yields no
// entry. Notoriety counts down from 6 seconds of clean time: 6 - 4.2 = 1.8 is left, and a clean
// time of 9 stops at 0 instead of going negative.
TEST(StatusEffectsCollect, LocalStatesInOrder) {
  const Dict state{{"combat_left", 3.04}, {"pvp_left", 0.0},
                   {"notoriety", 250},    {"clean_time", 4.2},
                   {"safe", true},        {"pet_skill", Dict{{"id", "jade_fox"}, {"left", 2.0}}},
                   {"clan_xp_pct", 10}};
  const List out = Se::collect(state);
  std::vector<std::string> ids;
  for (const Value& v : out) ids.push_back(v.dict().get_text("id"));
  EXPECT_EQ(ids, (std::vector<std::string>{"in_combat", "notoriety", "safe_regen", "pet_skill",
                                           "clan_xp"}));
  EXPECT_DOUBLE_EQ(out[0].dict().get_float("left"), 3.0);
  EXPECT_EQ(out[1].dict().get_text("name"), "Notoriedad 250");
  EXPECT_DOUBLE_EQ(out[1].dict().get_float("left"), 1.8);
  EXPECT_EQ(out[1].dict().get_int("stacks"), 250);
  EXPECT_DOUBLE_EQ(out[2].dict().get_float("left"), Se::ENDLESS);
  EXPECT_EQ(out[3].dict().get_text("desc"), "Probabilidad de crítico +6");
  EXPECT_EQ(out[4].dict().get_text("desc"), "Experiencia +10%");
  EXPECT_DOUBLE_EQ(out[4].dict().get_float("left"), Se::ENDLESS);

  Dict late = state;
  late.set("clean_time", 9.0);
  EXPECT_DOUBLE_EQ(Se::collect(late)[1].dict().get_float("left"), 0.0);
  EXPECT_TRUE(Se::collect(Dict{{"pet_skill", Dict{{"id", "jade_fox"}, {"left", 0.0}}}}).empty());
}

// Shield amounts round to whole points (49.6 becomes 50), and slow without a given value takes -30
// from its definition. The unknown engine effect is skipped without disturbing its neighbours.
TEST(StatusEffectsEngine, FromEngineAndSignature) {
  EffectRules::EffectList fx = EffectRules::add({}, "shield", 6, 49.6);
  fx = EffectRules::add(fx, "slow", 2.25);
  fx.push_back({"unknown", 3.0});
  const List list = Se::from_engine(fx);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_DOUBLE_EQ(list[0].dict().get_float("value"), 50.0);
  EXPECT_EQ(list[0].dict().get_text("desc"), "Absorbe 50 de daño");
  EXPECT_DOUBLE_EQ(list[1].dict().get_float("value"), -30.0);
  EXPECT_DOUBLE_EQ(list[1].dict().get_float("left"), 2.3);

  // Time passing alone keeps the signature; notoriety's countdown never shows in it.
  EffectRules::EffectList later = EffectRules::tick(fx, 0.2).list;
  const List sig = Se::signature(list, 100.0);
  EXPECT_EQ(sig[0], (List{"shield", 1, 106, 50}));
  EXPECT_EQ(Se::signature(Se::from_engine(later), 100.2), sig);
  const List nota = Se::collect(Dict{{"notoriety", 150}, {"clean_time", 1.0}});
  EXPECT_EQ(Se::signature(nota, 10.0), Se::signature(Se::collect(Dict{{"notoriety", 150}}), 99.0));
  EXPECT_EQ(Se::signature(nota, 10.0)[0], (List{"notoriety", 150, -1, 0}));
}

// The two clock arguments are milliseconds while the time left is in seconds: 10 - (4500 - 1000) /
// 1000 = 6.5. Expired effects stop at 0, and a missing or negative time stays at -1, so an endless
// effect never looks expired.
TEST(StatusEffectsRemaining, CountsDownFromReceipt) {
  const Dict e{{"left", 10.0}};
  EXPECT_DOUBLE_EQ(Se::remaining(e, 1000, 4500), 6.5);
  EXPECT_DOUBLE_EQ(Se::remaining(e, 1000, 20000), 0.0);
  EXPECT_DOUBLE_EQ(Se::remaining(Dict{{"left", -1.0}}, 1000, 4500), -1.0);
  EXPECT_DOUBLE_EQ(Se::remaining(Dict{}, 1000, 4500), -1.0);
}

}  // namespace
}  // namespace zerav
