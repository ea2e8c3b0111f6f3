// AUTO settings: cleaning, potion wishes, allowed skills, auto.cfg round trips and the cache.
#include "shared/auto_rules.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/config.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

std::vector<std::string>& log_lines() {
  static std::vector<std::string> lines;
  return lines;
}
// The line is copied into the list, because a view may not outlive the call that passes it.
void capture(log::Level, std::string_view line) {
  log_lines().emplace_back(line);
}

// Gives each test its own user folder, an empty settings cache and an empty log list. The cache
// and the list outlive a single test, so without the resets a test could see the settings or
// warnings of the one before.
class AutoRulesTest : public test::UserDirTest {
 protected:
  void SetUp() override {
    UserDirTest::SetUp();
    AutoRules::forget_current();
    log_lines().clear();
    log::set_sink(capture);
  }
  // Undoes SetUp in reverse: the sink and the cache go first, while the base class's folder is
  // still in place.
  void TearDown() override {
    log::set_sink(nullptr);
    AutoRules::forget_current();
    UserDirTest::TearDown();
  }
  // A failed ASSERT here leaves this helper but not the test that called it, which runs on and is
  // still marked as failed.
  void write(std::string_view text) { ASSERT_TRUE(files::write_atomic(dir_ / "auto.cfg", text)); }
};

Dict skills(bool skill, bool whirl, bool bolt, bool ultimate) {
  return Dict{{"skill", skill}, {"whirl", whirl}, {"bolt", bolt}, {"ultimate", ultimate}};
}

TEST_F(AutoRulesTest, SanitizeAndEdits) {
  EXPECT_EQ(AutoRules::defaults(),
            (Dict{{"hp_at", 45}, {"chi_at", 25}, {"skills", skills(true, true, true, true)}}));
  // The fraction is cut, not rounded, so 37.9 gives 37, and -3 is raised to 0. Unknown keys vanish
  // at both levels, and skills that are not named stay on.
  const Dict raw{{"hp_at", 37.9},
                 {"chi_at", -3},
                 {"skills", Dict{{"bolt", false}, {"x", false}}},
                 {"extra", 1}};
  const Dict s = AutoRules::sanitize(raw);
  EXPECT_EQ(s, (Dict{{"hp_at", 37}, {"chi_at", 0}, {"skills", skills(true, true, false, true)}}));
  EXPECT_EQ(AutoRules::sanitize(Dict{{"skills", "all off"}}), AutoRules::defaults());

  EXPECT_EQ(AutoRules::with(s, "hp_at", 95).get_int("hp_at"), 90);
  EXPECT_EQ(AutoRules::with(s, "other", 5), s);
  EXPECT_EQ(AutoRules::with_skill(s, "attack", false), s);
  const Dict off = AutoRules::with_skill(s, "whirl", false);
  EXPECT_FALSE(AutoRules::allows(off, "whirl"));
  EXPECT_EQ(s.get_dict("skills").get_bool("whirl"), true);  // the record given is unchanged

  const Dict none = AutoRules::sanitize(Dict{{"skills", skills(false, false, false, false)}});
  for (std::string_view kind : AutoRules::SKILLS) EXPECT_FALSE(AutoRules::allows(none, kind));
  // The basic attack is not among SKILLS, so it stays allowed even with every skill switched off,
  // and with_skill cannot turn it off.
  EXPECT_TRUE(AutoRules::allows(none, "attack"));
}

TEST_F(AutoRulesTest, WantsPotion) {
  const Dict rules = AutoRules::defaults();  // hp_at 45, chi_at 25
  struct Case {
    std::string_view potion;
    double value, maximum;
    bool wants;
  };
  // The potion is wanted strictly below the threshold: 44.9 of 100 asks for one, 45.0 does not. A
  // maximum of 0 gives no share to compare and wants nothing.
  const Case cases[] = {
      {"potion_hp", 44.9, 100.0, true},   {"potion_hp", 45.0, 100.0, false},
      {"potion_hp", 0.0, 0.0, false},     {"potion_chi", 24.0, 100.0, true},
      {"potion_chi", 30.0, 100.0, false}, {"potion_other", 1.0, 100.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoRules::wants_potion(c.potion, c.value, c.maximum, rules), c.wants)
        << c.potion << " " << c.value << "/" << c.maximum;
  }
  // A threshold of 0 switches the potion off, since even a value of 0 is not below it.
  const Dict never = AutoRules::with(rules, "hp_at", 0);
  EXPECT_FALSE(AutoRules::wants_potion("potion_hp", 0.0, 100.0, never));
}

TEST_F(AutoRulesTest, FileClampsFillsAndSaveReplacesTheFile) {
  write(
      "[auto]\nhp_at=150\nchi_at=-5\nskills={\"skill\":false,\"whirl\":true}\nnote=\"mine\"\n\n"
      "[otra]\nclave=3\n");
  const Dict read = AutoRules::load_rules();
  // 150 is clamped to 90 and -5 to 0, and the two skills the file leaves out are filled in as on.
  EXPECT_EQ(read,
            (Dict{{"hp_at", 90}, {"chi_at", 0}, {"skills", skills(false, true, true, true)}}));

  AutoRules::save_rules(AutoRules::with(read, "chi_at", 30));
  // The file is read directly, because load_rules would hide a leftover note or section.
  ConfigFile cfg;
  ASSERT_TRUE(cfg.load(dir_ / "auto.cfg"));
  EXPECT_EQ(cfg.sections(), std::vector<std::string>{"auto"});  // otra is gone
  EXPECT_EQ(cfg.keys("auto"), (std::vector<std::string>{"hp_at", "chi_at", "skills"}));
  EXPECT_EQ(cfg.get("auto", "chi_at"), Value(30));
  EXPECT_EQ(AutoRules::load_rules().get_int("chi_at"), 30);
}

TEST_F(AutoRulesTest, MissingOrBrokenFileGivesDefaults) {
  EXPECT_EQ(AutoRules::load_rules(), AutoRules::defaults());
  for (std::string_view junk : {"\x01\x02garbage", "[auto]\nhp_at=\n", "hp_at=\"x\"", ""}) {
    write(junk);
    EXPECT_EQ(AutoRules::load_rules(), AutoRules::defaults()) << junk;
  }
  // A broken line costs its own value and not the whole file: hp_at keeps the 60 read before it
  // and chi_at falls back to 25.
  write("[auto]\nhp_at=60\nchi_at=[nope\n");
  EXPECT_EQ(AutoRules::load_rules().get_int("hp_at"), 60);  // what could be read
  EXPECT_EQ(AutoRules::load_rules().get_int("chi_at"), 25);
}

TEST_F(AutoRulesTest, CacheServesAfterAFailedSave) {
  // This first call finds no file and fills the cache with the defaults, which is why the file
  // written next goes unseen.
  EXPECT_EQ(AutoRules::current(), AutoRules::defaults());
  write("[auto]\nhp_at=10\n");
  EXPECT_EQ(AutoRules::current().get_int("hp_at"), 45);  // read once, then served from memory

  // The user folder becomes a file: the save fails, the settings still hold.
  fs::remove_all(dir_);
  // A plain file stands where the parent folder should be, so the folder "sub" cannot be made
  // below it and the save has to fail.
  ASSERT_TRUE(files::write_atomic(fs::path(dir_.string() + "_file"), "x"));
  files::set_user_dir_override(fs::path(dir_.string() + "_file") / "sub");
  AutoRules::set_current(AutoRules::with(AutoRules::current(), "hp_at", 70));
  EXPECT_EQ(AutoRules::current().get_int("hp_at"), 70);
  bool warned = false;
  // A failed save must not pass silently: the player keeps the new settings for now, and the log
  // is what tells that they did not reach the disk.
  for (const std::string& line : log_lines()) {
    warned = warned || line.starts_with("No se pudieron guardar las reglas del automático en ");
  }
  EXPECT_TRUE(warned);
  fs::remove(fs::path(dir_.string() + "_file"));
}

TEST_F(AutoRulesTest, SetCurrentSavesAtOnce) {
  AutoRules::set_current(AutoRules::with_skill(AutoRules::current(), "bolt", false));
  // Dropping the cache forces the next current() to read the file, so bolt being off proves that
  // set_current wrote it.
  AutoRules::forget_current();
  EXPECT_FALSE(AutoRules::allows(AutoRules::current(), "bolt"));
  EXPECT_TRUE(AutoRules::allows(AutoRules::current(), "skill"));
}

}  // namespace
}  // namespace zerav
