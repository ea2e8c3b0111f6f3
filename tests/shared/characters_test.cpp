// The local character list in characters.json.
#include "shared/characters.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

using LocalFilesTest = test::UserDirTest;

// Builds an entry with every standard field filled in, so a test varies just the identity (server
// and name), the time and, if it matters, the level.
Dict entry(std::string_view server, std::string_view name, int64_t last, int64_t level = 5) {
  return Dict{{"server", server}, {"name", name}, {"hero", "lyra"},  {"level", level},
              {"power", 900},     {"clan", ""},   {"zone", "Valle"}, {"last", last}};
}

TEST_F(LocalFilesTest, ListCleansEntries) {
  EXPECT_TRUE(Characters::list().empty());
  // Valid JSON that is not a list, plain text, a truncated list and an empty file all read as an
  // empty list instead of failing.
  for (std::string_view junk : {"{\"server\": \"EU1\"}", "not json", "[1, 2", ""}) {
    write("characters.json", junk);
    EXPECT_TRUE(Characters::list().empty()) << junk;
  }
  write(
      "characters.json",
      R"([{"server":"EU1","name":"Ana","level":0,"power":-3,"last":100,"hero":7,"mascota":"zorro"},
            {"server":"EU1","level":9},
            {"server":"","name":"Sin servidor"},
            "texto",
            {"server":"AR1","name":"Bo","level":12.9,"last":300.5,"clan":"Loto"}])");
  // Two of the five elements survive: the one without a name, the one with an empty server and the
  // bare text are dropped. The newest comes first, so Bo (300) precedes Ana (100) although the
  // file has them the other way round.
  const List l = Characters::list();
  ASSERT_EQ(l.size(), 2u);
  // Fractions are cut, not rounded: 12.9 gives 12 and 300.5 gives 300. Missing fields are filled
  // with empty text or 0.
  EXPECT_EQ(l[0].dict(), (Dict{{"server", "AR1"},
                               {"name", "Bo"},
                               {"hero", ""},
                               {"level", 12},
                               {"power", 0},
                               {"clan", "Loto"},
                               {"zone", ""},
                               {"last", 300}}));
  // Level 0 is raised to 1, power -3 to 0, and the numeric hero becomes the text "7". The unknown
  // key "mascota" is kept, so fields this code does not know survive a rewrite.
  EXPECT_EQ(l[1].dict(), (Dict{{"server", "EU1"},
                               {"name", "Ana"},
                               {"hero", "7"},
                               {"level", 1},
                               {"power", 0},
                               {"clan", ""},
                               {"zone", ""},
                               {"last", 100},
                               {"mascota", "zorro"}}));
}

TEST_F(LocalFilesTest, UpsertReplacesAndKeepsTheTwentyNewest) {
  // Times run from 10 for p1 to 200 for p20, which makes p1 the first to go once the list
  // overflows.
  for (int i = 1; i <= 20; ++i) Characters::upsert(entry("EU1", "p" + std::to_string(i), i * 10));
  ASSERT_EQ(Characters::list().size(), 20u);
  EXPECT_EQ(read("characters.json").find('\n'), std::string::npos);  // compact JSON

  Characters::upsert(entry("EU1", "nuevo", 1000));
  List l = Characters::list();
  ASSERT_EQ(l.size(), 20u);
  EXPECT_EQ(l.front().dict().get_text("name"), "nuevo");
  EXPECT_EQ(l.back().dict().get_text("name"), "p2");  // p1, the oldest, is gone

  Characters::upsert(entry("EU1", "viejo", 1));  // older than every stored one: not kept
  EXPECT_EQ(Characters::list().size(), 20u);
  EXPECT_TRUE(Characters::in_server("EU1").back().dict().get_text("name") == "p2");

  // Same server and name as a stored entry, so it replaces that one; the new time 2000 moves it to
  // the front.
  Characters::upsert(entry("EU1", "p5", 2000, 44));
  l = Characters::list();
  ASSERT_EQ(l.size(), 20u);
  EXPECT_EQ(l.front().dict().get_text("name"), "p5");
  EXPECT_EQ(l.front().dict().get_int("level"), 44);
  // The size check alone would not reveal a duplicate p5, because the limit of twenty would push
  // out another entry and keep the total the same.
  int p5 = 0;
  for (const Value& e : l) p5 += e.dict().get_text("name") == "p5" ? 1 : 0;
  EXPECT_EQ(p5, 1);
}

TEST_F(LocalFilesTest, ServersAndRemoval) {
  Characters::upsert(entry("EU1", "Ana", 10));
  Characters::upsert(entry("AR1", "Bo", 20));
  Characters::upsert(entry("EU1", "Cy", 30));
  // The filter keeps the newest-first order: Cy (30) comes before Ana (10).
  const List eu = Characters::in_server("EU1");
  ASSERT_EQ(eu.size(), 2u);
  EXPECT_EQ(eu[0].dict().get_text("name"), "Cy");
  EXPECT_TRUE(Characters::in_server("XX").empty());

  Characters::remove("EU1", "Ana");
  EXPECT_EQ(Characters::in_server("EU1").size(), 1u);
  // Written straight to the file to skip the cleaning in upsert. Level 0 can then only turn into 1
  // on disk if remove writes back the cleaned list, even when it finds nobody to remove.
  write("characters.json", R"([{"server":"EU1","name":"Ana","level":0}])");
  Characters::remove("EU1", "Nadie");  // rewrites the same entries, cleaned
  EXPECT_EQ(json::parse(read("characters.json")).value(), Value(List{Dict{{"server", "EU1"},
                                                                          {"name", "Ana"},
                                                                          {"hero", ""},
                                                                          {"level", 1},
                                                                          {"power", 0},
                                                                          {"clan", ""},
                                                                          {"zone", ""},
                                                                          {"last", 0}}}));
}

TEST(CharactersTest, FormatTime) {
  // Zero and negative times count as "no date" and show a dash. 86400 is one day after the epoch,
  // hence 2 January 1970; the last case adds 13 hours and 7 minutes to a midnight. The expected
  // texts are in UTC, with no local offset.
  const std::pair<int64_t, std::string_view> cases[] = {
      {0, "-"},
      {-5, "-"},
      {86400, "02.01.1970 00:00"},
      {1798761600 + 3600 * 13 + 60 * 7, "01.01.2027 13:07"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(Characters::format_time(t), text) << t;
}

}  // namespace
}  // namespace zerav
