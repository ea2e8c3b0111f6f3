// Accounts: registration with the field rules, Argon2id hashes only in the store, logins that
// never pass with a wrong password, tokens that expire, failed logins limited per address and
// per account, a retry answer when the hashers are busy, and no secret in the log.
#include "server/accounts.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "shared/account_rules.hpp"

namespace zerav::server {
namespace {

std::vector<std::string> g_log;
void capture(log::Level, std::string_view line) {
  g_log.emplace_back(line);
}

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_accounts_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    ASSERT_EQ(store_.open(dir_ / STORE_FILE), "");
    g_log.clear();
    log::set_sink(capture);
    make({});
  }
  void TearDown() override {
    accounts_.reset();
    log::set_sink(nullptr);
    store_.close();
    std::filesystem::remove_all(dir_);
  }
  void make(AccountSettings s) {
    s.cost = HashCost::lightest();
    accounts_ = std::make_unique<Accounts>(
        store_, s, [this](int peer, const Dict& reply) { replies_[peer].push_back(reply); });
  }
  // Sends one request and waits for its answer.
  Dict ask(int peer, std::string_view op, std::string_view user, std::string_view password,
           std::string_view address = "127.0.0.1") {
    const size_t before = replies_[peer].size();
    accounts_->request(peer, address, op, user, password, now_);
    for (int i = 0; i < 4000 && replies_[peer].size() == before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      accounts_->poll(now_);
    }
    return replies_[peer].size() > before ? replies_[peer].back() : Dict{};
  }

  std::filesystem::path dir_;
  Store store_;
  std::unique_ptr<Accounts> accounts_;
  std::map<int, std::vector<Dict>> replies_;
  int64_t now_ = 1000;
};

TEST_F(AccountsTest, RegisterThenLogInWithTheRightPasswordOnly) {
  const std::string pw = "una-clave-larga";
  Dict r = ask(2, "register", "Lyra_99", pw);
  ASSERT_TRUE(r.get_bool("ok")) << r.get_text("text");
  EXPECT_EQ(r.get_text("text"), AccountText::REGISTERED);
  EXPECT_EQ(r.get_text("user"), "Lyra_99");
  const std::string token = r.get_text("token");
  EXPECT_EQ(token.size(), 64u);
  std::optional<AccountRow> row = store_.account("lyra_99");
  ASSERT_TRUE(row.has_value());
  EXPECT_TRUE(row->hash.starts_with("$argon2id$"));
  EXPECT_EQ(row->hash.find(pw), std::string::npos);

  struct Case {
    const char* op;
    const char* user;
    std::string password;
    bool ok;
    std::string_view text;
  };
  const Case cases[] = {
      {"register", "lyra_99", pw, false, AccountText::TAKEN},  // letter case names one account
      {"register", "ly", pw, false, AccountRules::USER_RULE},
      {"register", "con espacio", pw, false, AccountRules::USER_RULE},
      {"register", "Nuevo", "corta", false, AccountRules::PASSWORD_RULE},
      {"register", "Nuevo", std::string(129, 'x'), false, AccountRules::PASSWORD_LONG},
      {"login", "Lyra_99", "una-clave-larga!", false, AccountText::WRONG},
      {"login", "Lyra_99", "", false, AccountText::WRONG},
      {"login", "nadie", pw, false, AccountText::WRONG},
      {"borrar", "Lyra_99", pw, false, AccountText::UNKNOWN_OP},
      {"login", "LYRA_99", pw, true, AccountText::LOGGED_IN},
  };
  for (const Case& c : cases) {
    Dict reply = ask(3, c.op, c.user, c.password);
    EXPECT_EQ(reply.get_bool("ok"), c.ok) << c.op << " " << c.user;
    EXPECT_EQ(reply.get_text("text"), c.text) << c.op << " " << c.user;
    EXPECT_EQ(reply.has("token"), c.ok);
  }
  EXPECT_NE(replies_[3].back().get_text("token"), token);
  std::optional<Session> s = accounts_->redeem(token, now_);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->account, "lyra_99");
  EXPECT_FALSE(accounts_->redeem(std::string(64, 'f'), now_).has_value());
  for (const std::string& line : g_log) {
    EXPECT_EQ(line.find(pw), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

TEST_F(AccountsTest, TokensExpireUnlessUsed) {
  AccountSettings s;
  s.token_seconds = 10.0;
  make(s);
  const std::string token = accounts_->issue({"a", "A"}, now_);
  EXPECT_TRUE(accounts_->redeem(token, now_ + 9000).has_value());  // use renews the life
  EXPECT_TRUE(accounts_->redeem(token, now_ + 18000).has_value());
  EXPECT_FALSE(accounts_->redeem(token, now_ + 28001).has_value());
}

TEST_F(AccountsTest, FailedLoginsAreLimitedPerAccountAndPerAddress) {
  AccountSettings s;
  s.failures_per_account = 3;
  s.failures_per_address = 5;
  s.failure_window = 60.0;
  make(s);
  ASSERT_TRUE(ask(2, "register", "kaelen", "clave-de-kaelen").get_bool("ok"));
  ASSERT_TRUE(ask(2, "register", "mei", "clave-de-mei1").get_bool("ok"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ask(2, "login", "kaelen", "mala-clave", "10.0.0.1").get_text("text"),
              AccountText::WRONG);
  // The account waits now, even with the right password and from another address.
  EXPECT_EQ(ask(2, "login", "kaelen", "clave-de-kaelen", "10.0.0.2").get_text("text"),
            AccountText::TOO_MANY);
  // Two more failures on other names fill the first address's allowance.
  EXPECT_EQ(ask(2, "login", "mei", "mala", "10.0.0.1").get_text("text"), AccountText::WRONG);
  EXPECT_EQ(ask(2, "login", "nadie", "mala", "10.0.0.1").get_text("text"), AccountText::WRONG);
  EXPECT_EQ(ask(2, "login", "mei", "clave-de-mei1", "10.0.0.1").get_text("text"),
            AccountText::TOO_MANY);
  EXPECT_TRUE(ask(2, "login", "mei", "clave-de-mei1", "10.0.0.3").get_bool("ok"));
  // After the window everything is allowed again.
  now_ += 61000;
  EXPECT_TRUE(ask(2, "login", "kaelen", "clave-de-kaelen", "10.0.0.1").get_bool("ok"));
}

TEST_F(AccountsTest, BurstOfWrongPasswordsIsCheckedAtMostTheLimit) {
  // The shipped limits: 5 failures an account, up to 16 checks of one address under way.
  ASSERT_TRUE(ask(2, "register", "kaelen", "clave-de-kaelen").get_bool("ok"));
  for (int i = 0; i < 20; ++i)
    accounts_->request(3, "10.0.0.1", "login", "kaelen", "mala-clave-" + std::to_string(i), now_);
  for (int i = 0; i < 4000 && replies_[3].size() < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    accounts_->poll(now_);
  }
  ASSERT_EQ(replies_[3].size(), 20u);
  std::map<std::string, int> texts;
  for (const Dict& r : replies_[3]) ++texts[r.get_text("text")];
  EXPECT_EQ(texts[std::string(AccountText::WRONG)], 5) << "real checks";
  EXPECT_EQ(texts[std::string(AccountText::TOO_MANY)], 15);
  // The five failures stand: the right password waits too, and a check that passes lets go of
  // its place (another account from the same address still logs in).
  EXPECT_EQ(ask(4, "login", "kaelen", "clave-de-kaelen", "10.0.0.2").get_text("text"),
            AccountText::TOO_MANY);
  ASSERT_TRUE(ask(4, "register", "mei", "clave-de-mei1").get_bool("ok"));
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(ask(4, "login", "mei", "clave-de-mei1", "10.0.0.1").get_bool("ok"));
}

TEST_F(AccountsTest, BusyHashersAskForARetryAndLeftPeersGetNoAnswer) {
  AccountSettings s;
  s.queue_max = 1;
  make(s);
  accounts_->request(2, "127.0.0.1", "register", "primero", "clave-primero", now_);
  Dict busy = ask(3, "register", "segundo", "clave-segundo");
  EXPECT_TRUE(busy.get_bool("retry"));
  EXPECT_FALSE(busy.get_bool("ok"));
  EXPECT_EQ(busy.get_text("text"), AccountText::BUSY);
  accounts_->forget_peer(2);
  for (int i = 0; i < 2000 && accounts_->in_flight() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    accounts_->poll(now_);
  }
  EXPECT_TRUE(replies_[2].empty());
  // The account was still made: the hash finished.
  EXPECT_TRUE(store_.account("primero").has_value());
  EXPECT_TRUE(ask(3, "register", "segundo", "clave-segundo").get_bool("ok"));
}

}  // namespace
}  // namespace zerav::server
