/*
 * Checks the user and resource file helpers, and the ConfigFile text format on top of them. The
 * fixture redirects the user folder to a temporary one, so no real settings are touched, and the
 * tests then write through the helpers and look at the disk. The last test needs no folder, as it
 * parses strings directly.
 */
#include "engine/core/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/core/config.hpp"
#include "engine/core/json.hpp"
#include "engine/core/log.hpp"

namespace zerav {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zerav_files_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder is only cleared here, not created: that is left to the code under test.
    fs::remove_all(dir_);
    files::set_user_dir_override(dir_);
    log::set_quiet(true);
  }
  void TearDown() override {
    files::set_user_dir_override({});
    // The override and the hook are global. Clearing them here also covers a test that a failed
    // assertion ended early, which would otherwise make later writes fail.
    files::set_before_rename_hook(nullptr);
    log::set_quiet(false);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

TEST_F(FilesTest, InterruptedAtomicWriteLeavesTheOldFileWhole) {
  ASSERT_TRUE(files::write_user_text("hero.txt", "kaelen"));
  // The hook runs once the new text is ready but before it replaces the old file. Answering false
  // stops the write there, like a crash at the worst moment.
  files::set_before_rename_hook([] { return false; });
  EXPECT_FALSE(files::write_user_text("hero.txt", "lyra-but-interrupted"));
  files::set_before_rename_hook(nullptr);
  EXPECT_EQ(files::read_user_text("hero.txt"), "kaelen");
  // No temporary file is left behind.
  size_t count = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    (void)e;
    ++count;
  }
  EXPECT_EQ(count, 1u);
}

TEST_F(FilesTest, PrivateFilesAreForTheUserAlone) {
  ASSERT_TRUE(files::write_user_text("identity.txt", "0123", files::Mode::PRIVATE));
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "identity.txt").c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilesTest, UserFileNamesCannotLeaveTheFolder) {
  for (const char* name : {"../x", "a/b", "", "..", "/etc/passwd"})
    EXPECT_FALSE(files::user_file(name).has_value()) << name;
  EXPECT_FALSE(files::write_user_text("../escape.txt", "x"));
  EXPECT_FALSE(files::resource_path("../etc/passwd").has_value());
  EXPECT_FALSE(files::resource_path("/etc/passwd").has_value());
  // One step down and two up ends above the root, so checking only the first part of a path would
  // not be enough.
  EXPECT_FALSE(files::resource_path("data/../../x").has_value());
  EXPECT_TRUE(files::resource_path("data/servers.json").has_value());
}

TEST_F(FilesTest, MissingFilesYieldNothing) {
  EXPECT_FALSE(files::read_user_text("nope.txt").has_value());
  EXPECT_FALSE(json::read_file(dir_ / "nope.json").has_value());
  ConfigFile cfg;
  EXPECT_FALSE(cfg.load(dir_ / "nope.cfg"));
  EXPECT_TRUE(cfg.sections().empty());
}

TEST_F(FilesTest, ConfigRoundTripsRecordsListsAndUnknownKeys) {
  ConfigFile cfg;
  cfg.set("perfil", "nombre", "equilibrado");
  cfg.set("perfil", "nivel", 3);
  cfg.set("perfil", "escala", 0.75);
  cfg.set("perfil", "activo", true);
  cfg.set("auto", "habilidades", List{"skill", "bolt"});
  cfg.set("auto", "umbral", Dict{{"hp", 40}, {"chi", 20.5}});
  const fs::path path = dir_ / "x.cfg";
  ASSERT_TRUE(cfg.save(path));

  ConfigFile back;
  ASSERT_TRUE(back.load(path));
  EXPECT_EQ(back.get("perfil", "nombre"), Value("equilibrado"));
  EXPECT_EQ(back.get("perfil", "nivel"), Value(3));
  EXPECT_EQ(back.get("perfil", "escala"), Value(0.75));
  EXPECT_EQ(back.get("perfil", "activo"), Value(true));
  EXPECT_EQ(back.get("auto", "habilidades"), Value(List{"skill", "bolt"}));
  EXPECT_EQ(back.get("auto", "umbral"), Value(Dict{{"hp", 40}, {"chi", 20.5}}));
  // Equal text shows that nothing was lost or reordered, beyond the values compared one by one.
  EXPECT_EQ(back.serialize(), cfg.serialize());
}

TEST(Config, TruncatedOrGarbageTextGivesWhatCouldBeRead) {
  ConfigFile cfg;
  // Each broken line costs only itself. The open string and the open list drop y and z, and "[b"
  // without its bracket starts no section, so w still lands in a.
  cfg.parse("[a]\nx=1\ny=\"unterminated\nz={\"k\": [1,2\n[b\nw=true\n\x01\x02garbage\n");
  EXPECT_EQ(cfg.get("a", "x"), Value(1));
  EXPECT_FALSE(cfg.has("a", "y"));
  EXPECT_FALSE(cfg.has("a", "z"));
  EXPECT_EQ(cfg.get("a", "w"), Value(true));  // the broken header is skipped
  EXPECT_EQ(cfg.get("a", "missing", Value(5)), Value(5));

  ConfigFile junk;
  // The length is given because the text holds zero bytes: without it the string would end after
  // the first 8 of the 11.
  EXPECT_FALSE(junk.parse(std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)));
  EXPECT_TRUE(junk.sections().empty());
}

}  // namespace
}  // namespace zerav
