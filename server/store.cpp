/*
 * Keeps accounts, characters, their records, reports and server-wide records in one SQLite file.
 * open must succeed first: it checks the file, sets up the connection and brings the tables to the
 * current version. Character saves all go through save_together, which wraps them in one
 * transaction, so they are stored whole or not at all. Records are JSON text, one row per kind.
 * Failures are reported by return value, and fail and exec keep the text in error_.
 */
#include "server/store.hpp"

#include <sqlite3.h>

#include <concepts>
#include <ctime>
#include <system_error>

#include "engine/core/json.hpp"

namespace zerav::server {

namespace {

// A prepared statement that finalizes itself.
class Statement {
 public:
  // Leaves stmt_ null when the SQL cannot be prepared, so callers check ok() before they bind or
  // step.
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  // Finalizing null does nothing. A live statement would make sqlite3_close refuse, so none may
  // outlast the connection.
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return stmt_ != nullptr; }
  void text(int i, std::string_view s) {
    // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
    // because callers pass temporaries such as json::dump(...) that are gone before step runs.
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void integer(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  // Binds the values to the parameters in order: texts as text, whole numbers as integers.
  template <class... Args>
  void bind(const Args&... args) {
    // The comma fold runs from left to right, so the first argument gets parameter 1, the second
    // 2, and so on.
    int i = 0;
    (bind_one(++i, args), ...);
  }
  int step() { return sqlite3_step(stmt_); }
  // Columns count from 0, unlike parameters. The text is copied because SQLite's pointer dies with
  // the next step, and an SQL NULL comes back as an empty string.
  std::string column_text(int i) {
    const unsigned char* t = sqlite3_column_text(stmt_, i);
    return t ? std::string(reinterpret_cast<const char*>(t),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
  }
  int64_t column_int(int i) { return sqlite3_column_int64(stmt_, i); }

 private:
  void bind_one(int i, std::string_view s) { text(i, s); }
  void bind_one(int i, std::integral auto v) { integer(i, static_cast<int64_t>(v)); }

  sqlite3_stmt* stmt_ = nullptr;
};

int64_t now_seconds() {
  return static_cast<int64_t>(std::time(nullptr));
}

// Rolls back unless committed, so that an early return never leaves a transaction open.
class Transaction {
 public:
  explicit Transaction(sqlite3* db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the changes.
    ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~Transaction() {
    // If BEGIN failed, for instance inside a transaction already open, there is nothing of its own
    // to undo, and a ROLLBACK would end the outer one.
    if (ok_ && !done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  bool ok() const { return ok_; }
  bool commit() {
    done_ = true;
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  }

 private:
  sqlite3* db_;
  bool ok_ = false;
  bool done_ = false;
};

// characters and records refer to accounts, and open turns foreign keys on, so an account must
// exist before anything is saved for it.
constexpr const char* SCHEMA_V1 = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  key TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  hash TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS characters(
  account TEXT PRIMARY KEY REFERENCES accounts(key),
  level INTEGER NOT NULL,
  xp INTEGER NOT NULL,
  saved INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS records(
  account TEXT NOT NULL REFERENCES accounts(key),
  kind TEXT NOT NULL,
  body TEXT NOT NULL,
  PRIMARY KEY(account, kind));
CREATE TABLE IF NOT EXISTS reports(
  id INTEGER PRIMARY KEY,
  account TEXT NOT NULL,
  category TEXT NOT NULL,
  body TEXT NOT NULL,
  context TEXT NOT NULL,
  created INTEGER NOT NULL);
)sql";

// Records of the server as a whole, not of one character.
constexpr const char* SCHEMA_V2 = R"sql(
CREATE TABLE IF NOT EXISTS server_records(
  kind TEXT PRIMARY KEY,
  body TEXT NOT NULL);
)sql";

}  // namespace

Store::~Store() {
  close();
}

// May be called repeatedly, since the handle is cleared; open and the destructor both rely on
// that.
void Store::close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

// Always returns false, so callers can write `return fail(...)`. Call it right after the failing
// step: it copies SQLite's latest message, which later calls such as the ROLLBACK replace.
bool Store::fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "sin base");
  return false;
}

bool Store::exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message ? message : "error de SQLite";
  sqlite3_free(message);
  return false;
}

std::string Store::open(const std::filesystem::path& file) {
  close();
  std::error_code ec;
  // An error here is not checked, because a missing folder makes the open below fail with its own
  // message.
  std::filesystem::create_directories(file.parent_path(), ec);
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails. Its message belongs to that handle,
    // so it is copied before close.
    std::string why = db_ ? sqlite3_errmsg(db_) : "sin memoria";
    close();
    return "No se pudo abrir la base de datos " + file.string() + ": " + why;
  }
  // A writer that waits briefly instead of failing at once when another connection holds the
  // lock (a test reading the file, a backup).
  sqlite3_busy_timeout(db_, 2000);
  // A damaged file is refused before anything is written to it, so it can still be repaired or
  // restored: starting on it would fail every later change.
  if (std::string check = integrity(); check != "ok") {
    close();
    return "La base de datos " + file.string() + " está dañada (" + check +
           "). El servidor no arranca sobre ella y no la modificó: restaurá una copia de "
           "seguridad o repárala.";
  }
  // foreign_keys holds for one connection only, so it is set on each open, and before migrate
  // because SQLite ignores it inside a transaction. The first failure stops the chain.
  if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=FULL") ||
      !exec("PRAGMA foreign_keys=ON") || !migrate()) {
    std::string why = error_;
    close();
    return "No se pudo preparar la base de datos " + file.string() + ": " + why;
  }
  return "";
}

// A new file reports 0, which makes migrate run every step; -1 means that the version could not be
// read.
int Store::schema_version() {
  Statement s(db_, "PRAGMA user_version");
  return s.ok() && s.step() == SQLITE_ROW ? static_cast<int>(s.column_int(0)) : -1;
}

// A file at version 0 runs both steps, one at version 1 only the second. A newer file is refused
// without changes.
bool Store::migrate() {
  const int version = schema_version();
  if (version < 0) return fail("versión");
  if (version > SCHEMA_VERSION) {
    error_ = "la base es de una versión más nueva del servidor (" + std::to_string(version) + ")";
    return false;
  }
  if (version == SCHEMA_VERSION) return true;
  Transaction t(db_);
  if (!t.ok()) return fail("migración");
  // Each step takes the file from one version to the next.
  if (version < 1 && !exec(SCHEMA_V1)) return false;
  if (version < 2 && !exec(SCHEMA_V2)) return false;
  if (!exec(("PRAGMA user_version=" + std::to_string(SCHEMA_VERSION)).c_str())) return false;
  return t.commit() || fail("migración");
}

// False has two meanings, which `failed` tells apart: it stays false when the key is already taken
// and turns true on a database error.
bool Store::create_account(const AccountRow& row, bool* failed) {
  if (failed) *failed = false;
  Statement s(db_,
              "INSERT INTO accounts(key, name, hash, created) VALUES(?, ?, ?, ?) "
              "ON CONFLICT(key) DO NOTHING");
  if (!s.ok()) {
    if (failed) *failed = true;
    return fail("cuenta");
  }
  s.bind(row.key, row.name, row.hash, now_seconds());
  if (s.step() != SQLITE_DONE) {
    if (failed) *failed = true;
    return fail("cuenta");
  }
  // A taken key is no error to SQLite: the insert does nothing and the count of changed rows is 0.
  return sqlite3_changes(db_) == 1;
}

std::optional<AccountRow> Store::account(std::string_view key) {
  Statement s(db_, "SELECT key, name, hash FROM accounts WHERE key = ?");
  if (!s.ok()) return std::nullopt;
  s.text(1, key);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  return AccountRow{s.column_text(0), s.column_text(1), s.column_text(2)};
}

std::optional<CharacterRow> Store::character(std::string_view account) {
  Statement s(db_, "SELECT level, xp FROM characters WHERE account = ?");
  if (!s.ok()) return std::nullopt;
  s.text(1, account);
  if (s.step() != SQLITE_ROW) return std::nullopt;
  CharacterRow row;
  row.level = static_cast<int>(s.column_int(0));
  row.xp = s.column_int(1);
  // Each row is one kind of record, and the parsed bodies are gathered into one dictionary by
  // kind.
  Statement r(db_, "SELECT kind, body FROM records WHERE account = ? ORDER BY kind");
  if (!r.ok()) return row;
  r.text(1, account);
  while (r.step() == SQLITE_ROW) {
    // A record that no longer parses is left out; its owner's sanitize gives the defaults.
    if (auto v = json::parse(r.column_text(1))) row.records.set(r.column_text(0), std::move(*v));
  }
  return row;
}

// Opens no transaction itself; save_together must hold one, or a failure partway would leave the
// earlier writes in place.
bool Store::write_character(const CharacterSave& c) {
  {
    Statement s(db_,
                "INSERT INTO characters(account, level, xp, saved) VALUES(?, ?, ?, ?) "
                "ON CONFLICT(account) DO UPDATE SET level = excluded.level, xp = excluded.xp, "
                "saved = excluded.saved");
    if (!s.ok()) return fail("guardar");
    s.bind(c.account, c.level, c.xp, now_seconds());
    if (s.step() != SQLITE_DONE) return fail("guardar");
  }
  // Only the kinds handed in are written, so a partial save leaves the other stored records as
  // they were.
  for (const auto& [kind, body] : c.records)
    if (!put_record(c.account, kind, body)) return false;
  return true;
}

// Inserts the first record of a kind and replaces the body of a later one. It works both inside a
// caller's transaction and alone.
bool Store::put_record(std::string_view account, std::string_view kind, const Value& body) {
  Statement s(db_,
              "INSERT INTO records(account, kind, body) VALUES(?, ?, ?) "
              "ON CONFLICT(account, kind) DO UPDATE SET body = excluded.body");
  if (!s.ok()) return fail("guardar");
  s.bind(account, kind, json::dump(body));
  return s.step() == SQLITE_DONE || fail("guardar");
}

bool Store::save_character(std::string_view account, int level, int64_t xp, const Dict& records) {
  return save_together({CharacterSave{std::string(account), level, xp, records}}, {});
}

// Use this when several characters change together, as when goods pass from one to another: if the
// second write fails, returning early rolls the first one back.
bool Store::save_together(const std::vector<CharacterSave>& characters,
                          const Dict& server_records) {
  Transaction t(db_);
  if (!t.ok()) return fail("guardar");
  for (const CharacterSave& c : characters)
    if (!write_character(c)) return false;
  for (const auto& [kind, body] : server_records) {
    Statement s(db_,
                "INSERT INTO server_records(kind, body) VALUES(?, ?) "
                "ON CONFLICT(kind) DO UPDATE SET body = excluded.body");
    if (!s.ok()) return fail("guardar");
    s.bind(kind, json::dump(body));
    if (s.step() != SQLITE_DONE) return fail("guardar");
  }
  return t.commit() || fail("guardar");
}

Dict Store::server_records() {
  Dict out;
  Statement s(db_, "SELECT kind, body FROM server_records ORDER BY kind");
  if (!s.ok()) return out;
  while (s.step() == SQLITE_ROW) {
    // A record that no longer parses is left out; its owner's sanitize gives the defaults.
    if (auto v = json::parse(s.column_text(1))) out.set(s.column_text(0), std::move(*v));
  }
  return out;
}

// Leaves the character's level and experience untouched, unlike save_character.
bool Store::save_record(std::string_view account, std::string_view kind, const Value& record) {
  // A single statement outside BEGIN is its own transaction.
  return put_record(account, kind, record);
}

bool Store::add_report(std::string_view account, std::string_view category, std::string_view text,
                       const Dict& context) {
  // The id is left out, so SQLite assigns it. The account column has no foreign key, so a report
  // does not need an account row.
  Statement s(db_,
              "INSERT INTO reports(account, category, body, context, created) "
              "VALUES(?, ?, ?, ?, ?)");
  if (!s.ok()) return fail("reporte");
  s.bind(account, category, text, json::dump(Value(context)), now_seconds());
  return s.step() == SQLITE_DONE || fail("reporte");
}

// Gives "ok" for a sound file, otherwise the first problem or SQLite's own error; open refuses the
// file on any answer but "ok".
std::string Store::integrity() {
  // The first problem found stands for the rest.
  Statement s(db_, "PRAGMA integrity_check(1)");
  if (!s.ok()) return sqlite3_errmsg(db_);
  if (s.step() != SQLITE_ROW) return sqlite3_errmsg(db_);
  return s.column_text(0);
}

}  // namespace zerav::server
