// Report text, category and context cleaning, and the length check.
#include "shared/bug_report.hpp"

#include <gtest/gtest.h>

#include "engine/core/unicode.hpp"

namespace zerav {
namespace {

TEST(BugReport, CleanText) {
  // The tab and the carriage return vanish without leaving a blank, so the first two words run
  // together, while the line feed is kept.
  EXPECT_EQ(BugReport::clean_text("uno\tdos\r\ntres"), "unodos\ntres");
  EXPECT_EQ(BugReport::clean_text("  \n La cámara se traba \n\n "), "La cámara se traba");
  EXPECT_EQ(BugReport::clean_text(std::string(1500, 'a')), std::string(600, 'a'));
  EXPECT_EQ(BugReport::clean_text(""), "");
  // The explicit length 3 is needed: built from the bare literal, the string would end at the NUL
  // and the test would pass without checking its removal.
  EXPECT_EQ(BugReport::clean_text(std::string("a\0b", 3)), "ab");
  // The first cut is 1200 characters, before trimming: leading blanks use up that room.
  const std::string padded = std::string(1195, ' ') + "abcdefghij";
  // 1195 blanks and the first five letters make 1200 characters, so "fghij" is lost before the
  // trim.
  EXPECT_EQ(BugReport::clean_text(padded), "abcde");
  // Characters, not bytes.
  EXPECT_EQ(text::length(BugReport::clean_text(std::string(700 * 2, '\0') + "ñ")), 0u);
  std::string enies;
  for (int i = 0; i < 700; ++i) enies += "ñ";
  // Each ñ takes two bytes in UTF-8, so a cut at 600 bytes would leave 300 letters here.
  EXPECT_EQ(text::length(BugReport::clean_text(enies)), 600u);
}

TEST(BugReport, ProblemWithCountsTheCleanedText) {
  EXPECT_EQ(BugReport::problem_with("   abcdefg   "),
            "Contá un poco más qué pasó (al menos 8 letras).");
  EXPECT_EQ(BugReport::problem_with("abcdefgh"), "");
  // Eleven characters go in, but only seven remain once the tabs are dropped, one below the
  // minimum.
  EXPECT_NE(BugReport::problem_with("abc\t\t\t\tdefg"), "");
}

TEST(BugReport, Categories) {
  for (auto id : BugReport::CATEGORY_ORDER) EXPECT_EQ(BugReport::clean_category(id), id);
  // Ids must match exactly: neither case nor a trailing blank is forgiven.
  for (auto bad : {"", "BUG", "crash", "bug "}) EXPECT_EQ(BugReport::clean_category(bad), "other");
  EXPECT_EQ(BugReport::CATEGORIES[1].label, "Me trabé o no puedo seguir");
}

TEST(BugReport, CleanContext) {
  // "user" is absent from the result because only known keys pass.
  const Dict raw{{"user", "ana"}, {"screen", "1280\n720"}, {"fps", "60"}};
  const Dict out = BugReport::clean_context(raw);
  EXPECT_EQ(out.keys(), (std::vector<std::string>{"fps", "screen"}));  // CONTEXT_KEYS order
  // In context values a line feed becomes a space, whereas clean_text keeps it.
  EXPECT_EQ(out.get_text("screen"), "1280 720");
  EXPECT_EQ(out.get_text("fps"), "60");

  const Dict typed = BugReport::clean_context(
      Dict{{"fps", 60}, {"os", std::string(100, 'x')}, {"device", Dict{}}, {"version", "\t1.2 "}});
  EXPECT_EQ(typed.get_text("fps"), "60");
  EXPECT_EQ(typed.get_text("os"), std::string(64, 'x'));
  EXPECT_EQ(typed.get_text("device"), "");
  EXPECT_EQ(typed.get_text("version"), "1.2");
  EXPECT_TRUE(BugReport::clean_context(Value(5)).empty());
}

}  // namespace
}  // namespace zerav
