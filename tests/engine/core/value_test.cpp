/*
 * Checks the dynamic Value, its ordered Dict and List containers, and their trip through JSON text
 * and back. Typed reads do not fail: a missing key or a value of the wrong type gives the caller's
 * default or an empty container. Writing to JSON keeps key order and the split between integers
 * and floats, but vectors come back as plain lists, so the reader has to ask for a vector again.
 * Parsing bad text gives an empty optional, which callers must test before use.
 */
#include "engine/core/value.hpp"

#include <gtest/gtest.h>

#include "engine/core/json.hpp"

namespace zerav {
namespace {

TEST(Value, DictKeepsInsertionOrderAndPositionOnOverwrite) {
  Dict d;
  d.set("z", 1);
  d.set("a", 2);
  d.set("m", 3);
  // Overwriting changes the value in place, so "a" stays second instead of moving to the end.
  d.set("a", 9);
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "m"}));
  EXPECT_EQ(d.get_int("a"), 9);
  EXPECT_TRUE(d.erase("z"));
  // The result tells whether something was removed, so erasing a missing key is allowed and gives
  // false.
  EXPECT_FALSE(d.erase("z"));
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"a", "m"}));
}

TEST(Value, TypedAccessorsFallBackToDefaults) {
  Dict d{{"i", 7}, {"f", 2.75}, {"t", "hola"}, {"b", true}, {"nan", std::nan("")}, {"l", List{1}}};
  EXPECT_EQ(d.get_int("i"), 7);
  EXPECT_DOUBLE_EQ(d.get_float("i"), 7.0);
  EXPECT_EQ(d.get_int("f"), 2);  // cut toward zero
  EXPECT_EQ(Value(-2.75).as_int(), -2);
  EXPECT_EQ(d.get_int("nan", 5), 5);
  // Text is not turned into a number, nor a number into text below: the wrong type gives the
  // default.
  EXPECT_EQ(d.get_int("t", 4), 4);
  EXPECT_EQ(d.get_text("i", "x"), "x");
  EXPECT_EQ(d.get_text("t"), "hola");
  EXPECT_TRUE(d.get_bool("b"));
  EXPECT_EQ(d.get_float("missing", 1.5), 1.5);
  EXPECT_TRUE(d.get_dict("l").empty());
  EXPECT_EQ(d.get_list("l").size(), 1u);
  // A float beyond the int64_t range saturates instead of overflowing.
  EXPECT_EQ(Value(1e30).as_int(), std::numeric_limits<int64_t>::max());
  // Reads by reference: the stored record itself, or an empty one.
  const Dict outer{{"in", Dict{{"k", 1}}}, {"l", List{1, 2}}};
  // Comparing addresses proves that no copy is made. Such a reference is good only while outer
  // lives and keeps that entry.
  EXPECT_EQ(&outer.sub("in"), &outer.get("in").dict());
  EXPECT_TRUE(outer.sub("l").empty());
  EXPECT_TRUE(outer.sub("missing").empty());
  EXPECT_EQ(outer.sub_list("l").size(), 2u);
  EXPECT_TRUE(outer.sub_list("in").empty());
  EXPECT_TRUE(Value(3).dict_or_empty().empty());
  EXPECT_TRUE(Value("x").list_or_empty().empty());
}

TEST(Value, JsonRoundTripKeepsOrderAndTypes) {
  Dict inner{{"b", 1}, {"a", List{1, 2.5, "x", nullptr, false}}};
  Dict d{
      {"zeta", 1}, {"alpha", 1.5}, {"text", "ñandú"}, {"inner", inner}, {"big", int64_t{1} << 40}};
  const std::string text = json::dump(Value(d));
  auto back = json::parse(text);
  // ASSERT stops the test here, so the lines below do not dereference an empty optional.
  ASSERT_TRUE(back.has_value());
  ASSERT_TRUE(back->is_dict());
  EXPECT_EQ(back->dict(), d);
  EXPECT_EQ(back->dict().keys(),
            (std::vector<std::string>{"zeta", "alpha", "text", "inner", "big"}));
  EXPECT_TRUE(back->dict().get("alpha").is_float());
  EXPECT_TRUE(back->dict().get("zeta").is_int());
  // 2^40 does not fit in 32 bits, so this fails if the number is narrowed on the way.
  EXPECT_EQ(back->dict().get_int("big"), int64_t{1} << 40);
}

TEST(Value, VectorsBecomeArraysAndReadBackThroughTheOwner) {
  Value v = Dict{{"at", glm::vec3{1, 2, 3}}, {"uv", glm::vec2{4, 5}}};
  auto back = json::parse(json::dump(v));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->dict().get("at").is_list());
  EXPECT_EQ(json::to_vec3(back->dict().get("at")), glm::dvec3(1, 2, 3));
  EXPECT_EQ(json::to_vec2(back->dict().get("uv")), glm::dvec2(4, 5));
  // One bad element rejects the whole vector: the result is the fallback (9, 9, 9), not a mix such
  // as (1, 9, 3).
  EXPECT_EQ(json::to_vec3(Value(List{1, "x", 3}), glm::dvec3(9)), glm::dvec3(9));
}

TEST(Value, VectorsKeepDoublesThroughRecordsAndFiles) {
  // Numbers with no exact binary form: a save must give back the very doubles it was given.
  const glm::dvec3 at(1000.3, 0.1, -7.7);
  const glm::dvec2 uv(0.1, 1000.3);
  Dict d{{"at", at}, {"uv", uv}};
  // Equality is exact on purpose. Storing 0.1 as a float would bring back about 0.1000000015.
  EXPECT_EQ(d.get_vec3("at"), at);
  EXPECT_EQ(d.get_vec2("uv"), uv);
  // The writer has to print enough digits, up to 17 significant ones, for each double to read back
  // unchanged.
  auto back = json::parse(json::dump(Value(d)));
  ASSERT_TRUE(back);
  EXPECT_EQ(json::to_vec3(back->dict().get("at")), at);
  EXPECT_EQ(json::to_vec2(back->dict().get("uv")), uv);
  // A float vector widens exactly.
  EXPECT_EQ(Value(glm::vec3(0.5f, 2.0f, -1.0f)), Value(glm::dvec3(0.5, 2.0, -1.0)));
}

TEST(Value, MalformedJsonGivesNothing) {
  const char* bad[] = {"", "{", "{\"a\":", "[1,2", "nul", "{\"a\" 1}", "\xff\xfe"};
  for (const char* text : bad) EXPECT_FALSE(json::parse(text).has_value()) << text;
  // Deep nesting must end as a refusal too, not by exhausting the stack with one recursive call
  // per bracket.
  EXPECT_FALSE(json::parse(std::string(100000, '[')).has_value());
  // JSON has no NaN, so it is written as null and the text stays parseable.
  EXPECT_EQ(json::dump(Value(std::nan(""))), "null");
}

}  // namespace
}  // namespace zerav
