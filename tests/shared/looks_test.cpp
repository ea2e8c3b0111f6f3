// Look codes: canonical form, clamping, malformed codes, presets and the per-hero look file.
#include "shared/looks.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/files.hpp"

namespace zerav {
namespace {

// Pins the text form of a look: four whole numbers and an optional hair colour between commas,
// with the last comma kept when there is no hair. Sanitize takes any Value and answers a canonical
// code, while parse and encode move between that text and Parts. Presets are fixed codes reached
// by index. remember and last carry a code through one text file per hero in the user directory.
TEST(Looks, SanitizeCanonicalForms) {
  // Each number is clamped on its own: "999,0,0,99,ABCDEF" gives the upper hue 180, the lower
  // bounds 30 and 50 and the upper skin 30. Digits too many for 64 bits clamp the same way instead
  // of wrapping.
  const std::pair<Value, std::string> cases[] = {
      {Value("0,100,100,0,"), "0,100,100,0,"},
      {Value("+0,100,100,0,"), "0,100,100,0,"},
      {Value("-0,100,100,0,"), "0,100,100,0,"},
      {Value("999,0,0,99,ABCDEF"), "180,30,50,30,abcdef"},
      {Value("-999,500,500,-99,"), "-180,160,150,-30,"},
      {Value("+5,100,100,0,"), "5,100,100,0,"},
      {Value("007,100,100,0,"), "7,100,100,0,"},
      {Value("99999999999999999999999,100,100,-99999999999999999999999,"), "180,100,100,-30,"},
      // Malformed as a whole.
      {Value("0,100,100,0"), "0,100,100,0,"},
      {Value("5,100,100,0,,"), "0,100,100,0,"},
      {Value(""), "0,100,100,0,"},
      {Value(42), "0,100,100,0,"},
      {Value(" 5,100,100,0,"), "0,100,100,0,"},
      {Value("1.5,100,100,0,"), "0,100,100,0,"},
      {Value("-,100,100,0,"), "0,100,100,0,"},
      {Value("+-5,100,100,0,"), "0,100,100,0,"},
      {Value(",100,100,0,"), "0,100,100,0,"},
      // A bad hair field alone is dropped.
      {Value("5,100,100,0,zzzzzz"), "5,100,100,0,"},
      {Value("5,100,100,0,#a8322b"), "5,100,100,0,"},
      {Value("5,100,100,0,abc"), "5,100,100,0,"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Looks::sanitize(in), want) << in.debug_string();
  // The raw text differs from the default, so the comparison has to be made on the canonical form.
  EXPECT_TRUE(Looks::is_default("+0,100,100,0,"));
  EXPECT_TRUE(Looks::is_default("-0,100,100,0,"));
  EXPECT_FALSE(Looks::is_default("1,100,100,0,"));
}

TEST(Looks, PartsRoundTrip) {
  EXPECT_EQ(Looks::parse("no es un código"), Looks::Parts{});
  const Looks::Parts p = Looks::parse("-10,118,95,0,A8322B");
  EXPECT_EQ(p, (Looks::Parts{-10, 118, 95, 0, "a8322b"}));
  EXPECT_EQ(Looks::encode(p), "-10,118,95,0,a8322b");
  // encode clamps and drops bad hair too, so Parts filled in by hand still give a canonical code.
  EXPECT_EQ(Looks::encode({400, 0, 0, 0, "xyz"}), "180,30,50,0,");
  EXPECT_EQ(Looks::make(1, 2, 3, 4, "a,b"), Looks::DEFAULT);  // a comma in the hair breaks it
  EXPECT_EQ(Looks::to_record(p).keys(),
            (std::vector<std::string>{"hue", "sat", "val", "skin", "hair"}));
}

TEST(Looks, PresetsMatchTheirCodes) {
  // Written out by hand so that a changed value or order in PRESETS fails here. The loop runs to
  // PRESETS.size(), so a new preset needs its row in this table. LooksFile also relies on the code
  // at index 7.
  const char* codes[] = {"0,100,100,0,",          "100,105,100,0,",       "-160,100,95,0,1a1a22",
                         "175,90,110,8,9fc6e8",   "-95,105,95,0,6c4aa8",  "-40,100,112,10,e8a0b8",
                         "28,112,105,0,d9b25f",   "-10,118,95,0,a8322b",  "0,35,95,0,c9ccd6",
                         "-135,90,72,-10,1a1a22", "48,125,112,15,d9b25f", "112,80,85,0,5a3a26"};
  for (size_t i = 0; i < Looks::PRESETS.size(); ++i) EXPECT_EQ(Looks::preset(i), codes[i]) << i;
  EXPECT_EQ(Looks::preset(0), Looks::DEFAULT);
  // The index wraps round: size + 1 lands on preset 1.
  EXPECT_EQ(Looks::preset(Looks::PRESETS.size() + 1), Looks::preset(1));  // never throws
}

class LooksFile : public test::UserDirTest {
 protected:
  void TearDown() override { UserDirTest::TearDown(); }
};

TEST_F(LooksFile, LastAndRemember) {
  EXPECT_EQ(Looks::last("mei"), Looks::DEFAULT);
  // The text around the code is trimmed when the file is read, although sanitize itself refuses a
  // leading space.
  ASSERT_TRUE(files::write_user_text("look_mei.txt", "  -10,118,95,0,A8322B\n"));
  EXPECT_EQ(Looks::last("mei"), Looks::preset(7));

  Looks::remember("lyra", "+5,100,100,0,ABCDEF");
  // The code is made canonical before it is stored: the plus sign and the capitals are already
  // gone from the file.
  EXPECT_EQ(files::read_user_text("look_lyra.txt"), "5,100,100,0,abcdef");
  EXPECT_EQ(Looks::last("lyra"), "5,100,100,0,abcdef");

  // Only hero ids name a file.
  Looks::remember("../x", "5,100,100,0,");
  Looks::remember("nadie", "5,100,100,0,");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "look_nadie.txt"));
  EXPECT_EQ(Looks::last("nadie"), Looks::DEFAULT);
  // The two entries are the files of mei and lyra.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

}  // namespace
}  // namespace zerav
