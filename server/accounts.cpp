/*
 * Takes registrations and logins on the game thread, has their passwords hashed or verified on
 * worker threads, and applies the outcomes back on the game thread. request() makes the cheap
 * refusals itself, files what remains under a job id and submits the job; poll() later matches
 * each result to that id and finish() stores the account or checks the login, issues a token and
 * replies. Nothing queued is answered unless poll() keeps being called. The maps of requests,
 * failures and tokens are used by the calling thread alone, so only the job queue and result list
 * need the mutex.
 */
#include "server/accounts.hpp"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "shared/account_rules.hpp"

namespace zerav::server {

HashCost HashCost::interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}
HashCost HashCost::lightest() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

namespace {

// Wipes a password copy before its memory is given back.
void wipe(std::string& s) {
  // sodium_memzero is not optimised away, and clear() alone would leave the characters in the
  // buffer.
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

// The output string holds the algorithm, the cost and a fresh random salt, so verifying needs no
// cost argument and the same password hashes differently each time. An empty string means the hash
// failed, for example for lack of memory.
std::string hash_password(const std::string& password, const HashCost& cost) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), cost.ops, cost.mem) != 0) return "";
  return out;
}

}  // namespace

// A small pool of hashing threads with a job queue and a result list; the game thread submits
// and collects, never waits.
struct Accounts::Workers {
  struct Job {
    uint64_t id = 0;
    bool hash = false;  // hash `password`, else verify it against `stored`
    std::string password;
    std::string stored;
  };
  struct Result {
    uint64_t id = 0;
    bool ok = false;
    std::string hash;
  };

  // A count of zero or less still starts one thread, or no job would ever finish. The threads
  // start in the body, when every member, stop_ included, is already initialised.
  Workers(int count, HashCost cost) : cost_(cost) {
    for (int i = 0; i < std::max(1, count); ++i) threads_.emplace_back([this] { run(); });
  }
  // A hash already running is finished before join() returns; jobs still queued are dropped. The
  // flag is set under the lock so that a worker about to wait cannot miss the wake-up.
  ~Workers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
    for (auto& j : jobs_) wipe(j.password);
  }

  void submit(Job job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
  std::vector<Result> take() {
    std::lock_guard lock(mutex_);
    std::vector<Result> out;
    out.swap(results_);
    return out;
  }

 private:
  // The lock covers only taking a job and storing its result, so hashes run side by side. Results
  // may therefore arrive in another order than the jobs, which is why both carry the id.
  void run() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      Result r;
      r.id = job.id;
      if (job.hash) {
        r.hash = hash_password(job.password, cost_);
        r.ok = !r.hash.empty();
      } else {
        // Constant time in the password; a malformed stored hash simply fails.
        r.ok = crypto_pwhash_str_verify(job.stored.c_str(), job.password.data(),
                                        job.password.size()) == 0;
      }
      wipe(job.password);
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(r));
    }
  }

  HashCost cost_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  std::vector<std::thread> threads_;
  bool stop_ = false;
};

Accounts::Accounts(Store& store, const AccountSettings& settings, Reply reply)
    : store_(store), settings_(settings), reply_(std::move(reply)) {
  // sodium_init() returns 1 when the library was already initialised, so only a negative value is
  // a failure.
  if (sodium_init() < 0) log::error("libsodium no se pudo iniciar");
  // A hash of a random password, so that a login to an unknown name costs a full verify too.
  unsigned char noise[16];
  randombytes_buf(noise, sizeof noise);
  std::string secret(reinterpret_cast<const char*>(noise), sizeof noise);
  // Made with the same cost as new accounts, because a verify takes as long as the cost written in
  // the stored hash asks.
  dummy_hash_ = hash_password(secret, settings_.cost);
  wipe(secret);
  workers_ = std::make_unique<Workers>(settings_.workers, settings_.cost);
}

// Defined here because unique_ptr needs the complete Workers type to delete it.
Accounts::~Accounts() = default;

void Accounts::answer(int peer, bool ok, std::string_view text, const std::string& token,
                      const std::string& user, bool retry) {
  Dict reply;
  reply.set("ok", ok);
  reply.set("text", std::string(text));
  if (retry) reply.set("retry", true);
  if (ok) {
    reply.set("token", token);
    reply.set("user", user);
  }
  reply_(peer, reply);
}

// With a maximum of 5, three failures inside the window and two checks under way make 5, so the
// next login is refused.
bool Accounts::limited(const std::string& key, int max, int64_t now_ms) {
  const auto window = static_cast<int64_t>(settings_.failure_window * 1000.0);
  int64_t used = 0;
  if (auto f = failures_.find(key); f != failures_.end())
    used = std::count_if(f->second.begin(), f->second.end(),
                         [&](int64_t t) { return now_ms - t < window; });
  if (auto c = checking_.find(key); c != checking_.end()) used += c->second;
  return used >= max;
}

// Called with +1 when a login is queued and -1 once it is finished, for the same address and key.
// An entry is erased at zero, so the map holds only keys with checks under way.
void Accounts::checks_started(const Pending& p, int delta) {
  for (const std::string& k : {"a:" + p.address, "u:" + p.key}) {
    auto it = checking_.try_emplace(k, 0).first;
    it->second += delta;
    if (it->second <= 0) checking_.erase(it);
  }
}

void Accounts::note_failure(const Pending& p, int64_t now_ms) {
  const auto window = static_cast<int64_t>(settings_.failure_window * 1000.0);
  // The prefixes keep an account key that reads like an address from sharing its count.
  for (const std::string& k : {"a:" + p.address, "u:" + p.key}) {
    auto& list = failures_[k];
    list.push_back(now_ms);
    while (!list.empty() && now_ms - list.front() >= window) list.pop_front();
    // The list never grows past what the limit needs to see.
    while (list.size() > 64) list.pop_front();
  }
}

void Accounts::request(int peer, std::string_view address, std::string_view op,
                       std::string_view user, std::string_view password, int64_t now_ms) {
  const bool reg = op == "register";
  if (!reg && op != "login") return answer(peer, false, AccountText::UNKNOWN_OP);
  Pending p;
  p.peer = peer;
  p.register_op = reg;
  p.address = std::string(address);
  p.name = std::string(user);
  p.key = AccountRules::account_key(user);
  if (reg) {
    if (std::string why = AccountRules::username_problem(user); !why.empty())
      return answer(peer, false, why);
    if (std::string why = AccountRules::password_problem(password); !why.empty())
      return answer(peer, false, why);
    // Spares a hash for a name already stored. Two registrations of one name can still be under
    // way together, so finish() relies on create_account() for the final word.
    if (store_.account(p.key)) return answer(peer, false, AccountText::TAKEN);
  } else {
    if (limited("a:" + p.address, settings_.failures_per_address, now_ms) ||
        limited("u:" + p.key, settings_.failures_per_account, now_ms))
      return answer(peer, false, AccountText::TOO_MANY);
  }
  size_t& by_address = pending_by_address_[p.address];
  if (pending_.size() >= settings_.queue_max || by_address >= settings_.pending_per_address)
    return answer(peer, false, AccountText::BUSY, "", "", true);

  Workers::Job job;
  job.id = next_job_++;
  job.password = std::string(password);
  if (reg) {
    job.hash = true;
  } else {
    std::optional<AccountRow> row;
    // A malformed name or an empty password skips the lookup but still costs a verify, against the
    // dummy hash, and ends as a plain wrong login.
    if (AccountRules::username_problem(user).empty() && !password.empty())
      row = store_.account(p.key);
    p.known = row.has_value();
    job.stored = row ? row->hash : dummy_hash_;
    // The reply and the session carry the name as registered, not as typed at this login.
    if (row) p.name = row->name;
  }
  ++by_address;
  if (!reg) checks_started(p, +1);
  // Filed before the job is moved away, since its id is the key here.
  pending_.emplace(job.id, std::move(p));
  workers_->submit(std::move(job));
}

void Accounts::finish(const Pending& p, bool ok, const std::string& hash, int64_t now_ms) {
  // Peer 0 marks a client that left. Its registration is still stored and its failed login still
  // counted, but no token is issued.
  const bool answered = p.peer != 0;
  if (p.register_op) {
    if (!ok) {
      if (answered) answer(p.peer, false, AccountText::STORE_FAILED);
      return;
    }
    bool failed = false;
    // False without `failed` means the name was taken while this hash was running.
    if (!store_.create_account({p.key, p.name, hash}, &failed)) {
      if (failed) log::error("no se pudo guardar una cuenta: {}", store_.last_error());
      if (answered) answer(p.peer, false, failed ? AccountText::STORE_FAILED : AccountText::TAKEN);
      return;
    }
    log::info("cuenta nueva: {}", p.name);
    if (answered)
      answer(p.peer, true, AccountText::REGISTERED, issue({p.key, p.name}, now_ms), p.name);
    return;
  }
  // `known` is needed besides `ok`: a match against the dummy hash must not log anyone in.
  if (!ok || !p.known) {
    note_failure(p, now_ms);
    if (answered) answer(p.peer, false, AccountText::WRONG);
    return;
  }
  if (answered)
    answer(p.peer, true, AccountText::LOGGED_IN, issue({p.key, p.name}, now_ms), p.name);
}

void Accounts::poll(int64_t now_ms) {
  for (auto& r : workers_->take()) {
    auto it = pending_.find(r.id);
    if (it == pending_.end()) continue;
    Pending p = std::move(it->second);
    pending_.erase(it);
    auto by = pending_by_address_.find(p.address);
    if (by != pending_by_address_.end() && by->second > 0 && --by->second == 0)
      pending_by_address_.erase(by);
    // Its failure, if it failed, is noted by finish() before the count lets go of it.
    finish(p, r.ok, r.hash, now_ms);
    if (!p.register_op) checks_started(p, -1);
  }
  // Runs at most every ten seconds and only frees memory, since redeem() and limited() check ages
  // themselves. Failures are appended in time order, so when the newest is too old the whole list
  // is.
  if (now_ms - last_sweep_ms_ >= 10000) {
    last_sweep_ms_ = now_ms;
    std::erase_if(tokens_, [&](const auto& t) { return t.second.expires_ms <= now_ms; });
    const auto window = static_cast<int64_t>(settings_.failure_window * 1000.0);
    std::erase_if(failures_, [&](const auto& f) {
      return f.second.empty() || now_ms - f.second.back() >= window;
    });
  }
}

// The entry stays, because poll() still needs it to lower the address count and the checks under
// way.
void Accounts::forget_peer(int peer) {
  for (auto& [id, p] : pending_)
    if (p.peer == peer) p.peer = 0;
}

std::string Accounts::issue(const Session& session, int64_t now_ms) {
  unsigned char raw[32];
  randombytes_buf(raw, sizeof raw);
  // 32 bytes become 64 hex digits plus the terminator.
  char hex[sizeof raw * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
  std::string token(hex);
  tokens_[token] = {session, now_ms + static_cast<int64_t>(settings_.token_seconds * 1000.0)};
  return token;
}

std::optional<Session> Accounts::redeem(std::string_view token, int64_t now_ms) {
  auto it = tokens_.find(std::string(token));
  if (it == tokens_.end()) return std::nullopt;
  if (it->second.expires_ms <= now_ms) {
    tokens_.erase(it);
    return std::nullopt;
  }
  // Each use restarts the full life: with 3600 seconds, a token used after 50 minutes lasts until
  // 1 hour 50 minutes.
  it->second.expires_ms = now_ms + static_cast<int64_t>(settings_.token_seconds * 1000.0);
  return it->second.session;
}

}  // namespace zerav::server
