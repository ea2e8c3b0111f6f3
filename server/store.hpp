// The server's store: accounts and each character's records in one SQLite file. WAL mode, one
// transaction per change and a full sync at each commit, so that a killed server keeps every
// change it acknowledged. Parameterised statements only. Used from the game thread alone.
#pragma once

#include "engine/core/value.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace zerav::server {

// Bumped with every change of the tables; older files are migrated on open.
constexpr int SCHEMA_VERSION = 2;
constexpr std::string_view STORE_FILE = "zerav-server.db";

struct AccountRow {
  std::string key;   // the account key (lower-case user name)
  std::string name;  // as typed at registration
  std::string hash;  // Argon2id string, never the password
};

// A character as stored: level and experience in their own columns, every other record as JSON
// under its kind ("gear", "wallet", "story", "daily", "supplies", ...).
struct CharacterRow {
  int level = 1;
  int64_t xp = 0;
  Dict records;  // kind -> record
};

// One character's part of a change that spans several characters and the server's records.
struct CharacterSave {
  std::string account;
  int level = 1;
  int64_t xp = 0;
  Dict records;  // kind -> record; other kinds are left alone
};

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (creating when missing) the file and brings its schema up to date. "" on success,
  // else a Spanish message for the log.
  std::string open(const std::filesystem::path& file);
  void close();
  bool is_open() const { return db_ != nullptr; }

  // False when the key is taken or the write failed (`failed` tells which).
  bool create_account(const AccountRow& row, bool* failed = nullptr);
  std::optional<AccountRow> account(std::string_view key);

  // The stored character, or nothing for an account that never joined.
  std::optional<CharacterRow> character(std::string_view account);
  // One transaction: level and experience, and the given records (others are left alone).
  bool save_character(std::string_view account, int level, int64_t xp, const Dict& records = {});
  // One transaction: a single record.
  bool save_record(std::string_view account, std::string_view kind, const Value& record);
  // The server's own records (the market book, ...): kind -> record.
  Dict server_records();
  // One transaction: every character given and the server's records given, so that a trade
  // between players is stored whole or not at all.
  bool save_together(const std::vector<CharacterSave>& characters, const Dict& server_records);
  bool add_report(std::string_view account, std::string_view category, std::string_view text,
                  const Dict& context);

  int schema_version();
  // "ok" when SQLite's integrity check finds nothing wrong.
  std::string integrity();
  // The last SQLite error, for the log (never holds stored values).
  const std::string& last_error() const { return error_; }

 private:
  bool exec(const char* sql);
  bool migrate();
  bool fail(const char* what);
  bool write_character(const CharacterSave& c);
  // Writes one record of an account over the one of its kind (inside the caller's transaction,
  // or as its own).
  bool put_record(std::string_view account, std::string_view kind, const Value& body);

  sqlite3* db_ = nullptr;
  std::string error_;
};

}  // namespace zerav::server
