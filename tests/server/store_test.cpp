// The server's store: schema versioning, accounts and characters kept across reopening, texts
// stored as given (never read as SQL), and a store that survives a kill in the middle of saves
// with every acknowledged change.
#include "server/store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zerav::server {
namespace {

std::filesystem::path temp_dir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() /
             ("zerav_store_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Store, KeepsAccountsAndCharactersAcrossReopening) {
  const auto dir = temp_dir("reopen");
  const auto file = dir / STORE_FILE;
  // Quotes and SQL in the values are data, never statements.
  const std::string key = "x'); DROP TABLE accounts;--";
  {
    Store s;
    ASSERT_EQ(s.open(file), "");
    EXPECT_EQ(s.schema_version(), SCHEMA_VERSION);
    EXPECT_TRUE(s.create_account({key, "Nombre \"raro\"", "$argon2id$hash"}));
    bool failed = true;
    EXPECT_FALSE(s.create_account({key, "otro", "h"}, &failed));
    EXPECT_FALSE(failed) << "a taken name is not a failure";
    EXPECT_FALSE(s.character(key).has_value());
    Dict gear{{"items", List{}}, {"equipped", Dict{}}, {"next_uid", 1}};
    ASSERT_TRUE(
        s.save_character(key, 7, 1234, Dict{{"gear", gear}, {"wallet", Dict{{"gold", 5}}}}));
    ASSERT_TRUE(s.save_character(key, 8, 10));  // records not named are left alone
    ASSERT_TRUE(s.save_record(key, "story", Value(Dict{{"cinematics", List{Value(1)}}})));
  }
  Store s;
  ASSERT_EQ(s.open(file), "");
  std::optional<AccountRow> a = s.account(key);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->name, "Nombre \"raro\"");
  EXPECT_EQ(a->hash, "$argon2id$hash");
  std::optional<CharacterRow> c = s.character(key);
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->level, 8);
  EXPECT_EQ(c->xp, 10);
  EXPECT_EQ(c->records.get_dict("wallet").get_int("gold"), 5);
  EXPECT_TRUE(c->records.get_dict("gear").has("items"));
  EXPECT_EQ(c->records.get_dict("story").get_list("cinematics").size(), 1u);
  EXPECT_EQ(s.integrity(), "ok");
  std::filesystem::remove_all(dir);
}

TEST(Store, RefusesAFileOfANewerSchema) {
  const auto dir = temp_dir("newer");
  const auto file = dir / STORE_FILE;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Store s;
  EXPECT_NE(s.open(file), "");
  EXPECT_FALSE(s.is_open());
  std::filesystem::remove_all(dir);
}

// A trade stores every character and the server's records at once: when one part fails (here a
// character without an account), nothing of it is kept. A file of the first schema gains the
// server's records on opening.
TEST(Store, StoresATradeWholeOrNotAtAll) {
  const auto dir = temp_dir("trade");
  const auto file = dir / STORE_FILE;
  {
    Store s;
    ASSERT_EQ(s.open(file), "");
    ASSERT_TRUE(s.create_account({"ana", "Ana", "h"}));
    ASSERT_TRUE(s.save_character("ana", 1, 0, Dict{{"wallet", Dict{{"gold", 10}}}}));
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE server_records; PRAGMA user_version=1", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  Store s;
  ASSERT_EQ(s.open(file), "");
  EXPECT_EQ(s.schema_version(), SCHEMA_VERSION);
  EXPECT_TRUE(s.server_records().empty());
  const Dict book{{"next", 2}};
  EXPECT_FALSE(s.save_together({{"ana", 1, 0, Dict{{"wallet", Dict{{"gold", 0}}}}},
                                {"nadie", 1, 0, Dict{{"wallet", Dict{{"gold", 10}}}}}},
                               Dict{{"market", book}}));
  EXPECT_EQ(s.character("ana")->records.get_dict("wallet").get_int("gold"), 10);
  EXPECT_TRUE(s.server_records().empty());
  ASSERT_TRUE(s.save_together({{"ana", 1, 0, Dict{{"wallet", Dict{{"gold", 0}}}}}},
                              Dict{{"market", book}}));
  EXPECT_EQ(s.character("ana")->records.get_dict("wallet").get_int("gold"), 0);
  EXPECT_EQ(s.server_records().get_dict("market").get_int("next"), 2);
  std::filesystem::remove_all(dir);
}

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Store, RefusesADamagedFileAndLeavesItAsItWas) {
  const auto dir = temp_dir("damaged");
  const auto file = dir / STORE_FILE;
  {
    Store s;
    ASSERT_EQ(s.open(file), "");
    for (int i = 0; i < 20; ++i)
      ASSERT_TRUE(s.create_account({"cuenta" + std::to_string(i), "Cuenta", "$argon2id$h"}));
  }
  // Garbage over the accounts table's page, as a failing disk would leave it.
  int64_t page = 0;
  int64_t page_size = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'accounts'", -1, &st,
                       nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    page = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    page_size = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  ASSERT_GT(page, 1);
  {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp((page - 1) * page_size);
    const std::string junk(static_cast<size_t>(page_size), '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  std::filesystem::remove(dir / (std::string(STORE_FILE) + "-wal"));
  std::filesystem::remove(dir / (std::string(STORE_FILE) + "-shm"));
  const std::string before = bytes_of(file);

  Store s;
  const std::string why = s.open(file);
  EXPECT_NE(why.find("está dañada"), std::string::npos) << why;
  EXPECT_NE(why.find(file.string()), std::string::npos) << why;
  EXPECT_FALSE(s.is_open());
  EXPECT_EQ(bytes_of(file), before) << "the damaged file was written to";
  std::filesystem::remove_all(dir);
}

// A child process saves as fast as it can and reports each committed save on a pipe; it is
// killed without warning in the middle. Every save it acknowledged must be there, whole.
TEST(Store, SurvivesAKillInTheMiddleOfSaving) {
  const auto dir = temp_dir("kill");
  const auto file = dir / STORE_FILE;
  {
    Store s;
    ASSERT_EQ(s.open(file), "");
    ASSERT_TRUE(s.create_account({"hero", "Hero", "h"}));
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    Store s;
    if (!s.open(file).empty()) _exit(3);
    List items;
    for (int i = 0; i < 40; ++i) items.push_back(Value(Dict{{"uid", i + 1}, {"slot", "ring"}}));
    for (int64_t i = 1;; ++i) {
      const Dict gear{{"items", items}, {"equipped", Dict{}}, {"next_uid", i}};
      if (!s.save_character("hero", static_cast<int>(i % 200) + 1, i, Dict{{"gear", gear}}))
        _exit(4);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(5);
    }
  }
  close(fds[1]);
  int64_t acknowledged = 0;
  for (int n = 0; n < 25; ++n) {
    int64_t i = 0;
    ASSERT_EQ(read(fds[0], &i, sizeof i), static_cast<ssize_t>(sizeof i));
    acknowledged = i;
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // Acknowledgements still in the pipe were committed too.
  int64_t i = 0;
  while (read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) acknowledged = i;
  close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));

  Store s;
  ASSERT_EQ(s.open(file), "");
  EXPECT_EQ(s.integrity(), "ok");
  std::optional<CharacterRow> c = s.character("hero");
  ASSERT_TRUE(c.has_value());
  EXPECT_GE(c->xp, acknowledged);
  // Level, experience and gear come from one transaction: never a mix of two saves.
  EXPECT_EQ(c->records.get_dict("gear").get_int("next_uid"), c->xp);
  EXPECT_EQ(c->level, static_cast<int>(c->xp % 200) + 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zerav::server
