// Accounts of the stand-in server: registration and login by `c_account`, answered with an
// account reply that carries a random session token. Passwords live only as Argon2id hashes
// (libsodium); hashing and verifying run on a few worker threads, and their results are applied
// on the game thread by poll(). Tokens stay in memory and expire; failed logins are limited per
// address and per account. Nothing secret reaches the log.
#pragma once

#include "engine/core/value.hpp"
#include "server/store.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zerav::server {

// Argon2id work per hash: libsodium's interactive limits by default; tests pass the lightest.
struct HashCost {
  unsigned long long ops = 0;
  size_t mem = 0;
  static HashCost interactive();
  static HashCost lightest();
};

struct AccountSettings {
  HashCost cost = HashCost::interactive();
  int workers = 2;        // hashing threads
  size_t queue_max = 64;  // hashes waiting or running; beyond it clients are told to retry
  size_t pending_per_address = 16;  // hashes one address may have under way at once
  int failures_per_address = 8;     // failed logins in the window before an address must wait
  int failures_per_account = 5;     // the same for one account, whatever the address
  double failure_window = 300.0;    // seconds
  double token_seconds = 3600.0;    // a session token's life since it was issued or last used
};

// The texts of the account replies.
namespace AccountText {
constexpr std::string_view REGISTERED = "Cuenta creada. ¡Bienvenido!";
constexpr std::string_view LOGGED_IN = "Sesión iniciada.";
constexpr std::string_view WRONG = "Usuario o contraseña incorrectos.";
constexpr std::string_view TAKEN = "Ese usuario ya existe. Elegí otro o ingresá con él.";
constexpr std::string_view TOO_MANY = "Demasiados intentos fallidos. Esperá unos minutos.";
constexpr std::string_view BUSY = "El servidor está ocupado";
constexpr std::string_view UNKNOWN_OP = "Operación de cuenta desconocida.";
constexpr std::string_view STORE_FAILED = "No se pudo guardar la cuenta. Probá de nuevo más tarde.";
constexpr std::string_view EXPIRED = "Tu sesión venció. Ingresá de nuevo.";
}  // namespace AccountText

struct Session {
  std::string account;  // account key
  std::string name;     // the user name as registered
};

class Accounts {
 public:
  using Reply = std::function<void(int peer, const Dict& reply)>;

  Accounts(Store& store, const AccountSettings& settings, Reply reply);
  ~Accounts();
  Accounts(const Accounts&) = delete;
  Accounts& operator=(const Accounts&) = delete;

  // One `c_account` (already cut by the hub). The answer comes through the reply callback, at
  // once for requests refused up front, else from a later poll().
  void request(int peer, std::string_view address, std::string_view op, std::string_view user,
               std::string_view password, int64_t now_ms);
  // Applies finished hashes (on the calling thread) and forgets expired tokens.
  void poll(int64_t now_ms);
  // The peer left: its hashes still finish, but nobody is answered.
  void forget_peer(int peer);

  // The session of a token, refreshing its life; nothing for an unknown or expired token.
  std::optional<Session> redeem(std::string_view token, int64_t now_ms);
  std::string issue(const Session& session, int64_t now_ms);

  size_t in_flight() const { return pending_.size(); }

 private:
  struct Pending {
    int peer = 0;
    bool register_op = false;
    bool known = false;  // login of an existing account
    std::string key;
    std::string name;
    std::string address;
  };
  struct Workers;

  // Whether `key` ("a:" address, "u:" account) has used up `max`: its recent failures plus the
  // checks under way, each counted from its start so that a burst cannot outrun the limit.
  bool limited(const std::string& key, int max, int64_t now_ms);
  void note_failure(const Pending& p, int64_t now_ms);
  void checks_started(const Pending& p, int delta);
  void answer(int peer, bool ok, std::string_view text, const std::string& token = "",
              const std::string& user = "", bool retry = false);
  void finish(const Pending& p, bool ok, const std::string& hash, int64_t now_ms);

  Store& store_;
  AccountSettings settings_;
  Reply reply_;
  std::unique_ptr<Workers> workers_;
  std::string dummy_hash_;  // verified against for unknown names, so they take as long
  uint64_t next_job_ = 1;
  std::unordered_map<uint64_t, Pending> pending_;
  std::unordered_map<std::string, size_t> pending_by_address_;
  std::unordered_map<std::string, std::deque<int64_t>> failures_;  // "a:" address, "u:" account
  std::unordered_map<std::string, int> checking_;  // login checks under way, same keys
  struct Token {
    Session session;
    int64_t expires_ms = 0;
  };
  std::unordered_map<std::string, Token> tokens_;
  int64_t last_sweep_ms_ = 0;
};

}  // namespace zerav::server
