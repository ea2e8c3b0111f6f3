// The server killed (SIGKILL) in the middle of a market burst from 8 bots: four sellers publish
// bundles of crystals as fast as their limit allows, four buyers snap up whatever the book shows.
// After the kill the store passes its integrity check, no offer is lost or doubled (the crystals
// and the gold of everyone, the book's offers, what is owed and the fees of the sales add up to
// what there was), every sale a buyer was told of stands, and a new server starts on the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/log.hpp"
#include "server_fixture.hpp"
#include "shared/market_rules.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav::server::testing {
namespace {

constexpr int64_t CRYSTALS = 400;  // each seller's
constexpr int64_t GOLD = 20000;    // each buyer's
constexpr std::string_view BOUGHT_PREFIX = "Compraste ";

class MarketCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    world_ = GameWorld::build();
    data_ = temp_dir("market_crash");
  }
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    log::set_quiet(false);
    std::filesystem::remove_all(data_);
  }

  // A server in a child process, on its own port, told back through a pipe.
  uint16_t fork_server() {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(fds[0]);
      ServerConfig config;
      config.bind_address = "127.0.0.1";
      config.port = 0;
      config.data_dir = data_;
      config.accounts.cost = HashCost::lightest();
      GameServer server(config);
      uint16_t port = 0;
      if (server.start(tls_).empty()) port = server.port();
      if (::write(fds[1], &port, sizeof port) != sizeof port || port == 0) ::_exit(1);
      for (;;) server.poll(5);
    }
    ::close(fds[1]);
    uint16_t port = 0;
    if (::read(fds[0], &port, sizeof port) != sizeof port) port = 0;
    ::close(fds[0]);
    return port;
  }

  const wire::TlsServerOptions& tls_ = zerav::test::self_signed_tls();
  std::unique_ptr<GameWorld> world_;
  std::filesystem::path data_;
  pid_t child_ = -1;
};

TEST_F(MarketCrash, AKilledServerLosesNoOfferAndKeepsEverySaleItTold) {
  std::vector<std::string> sellers, buyers;
  for (int i = 0; i < 4; ++i) {
    sellers.push_back("vende" + std::to_string(i));
    buyers.push_back("compra" + std::to_string(i));
  }
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    for (const auto* group : {&sellers, &buyers})
      for (const std::string& u : *group) {
        Bot bot(trusting(tls_, run.port()), *world_);
        ASSERT_TRUE(enter(bot, u, true));
        bot.disconnect();
      }
    drive_for({}, 0.3);
  }
  {
    Store store;
    ASSERT_EQ(store.open(data_ / STORE_FILE), "");
    for (const auto* group : {&sellers, &buyers})
      for (const std::string& u : *group) {
        CharacterRow row = store.character(u).value();
        Dict wallet = row.records.get_dict("wallet");
        wallet.set("crystals", group == &sellers ? CRYSTALS : 0);
        wallet.set("gold", group == &sellers ? 0 : GOLD);
        ASSERT_TRUE(store.save_character(u, row.level, row.xp, Dict{{"wallet", wallet}}));
      }
  }

  const uint16_t port = fork_server();
  ASSERT_NE(port, 0);
  std::vector<std::unique_ptr<Bot>> bots;
  std::vector<Bot*> all;
  std::map<Bot*, Dict> market;  // the last market record each bot was sent
  for (const auto* group : {&sellers, &buyers})
    for (const std::string& u : *group) {
      bots.push_back(std::make_unique<Bot>(trusting(tls_, port), *world_));
      Bot* b = bots.back().get();
      b->hub().world_received.connect([b, &market](const Dict& d) {
        if (d.has("market")) market[b] = d.get_dict("market");
      });
      ASSERT_TRUE(enter(*b, u, false));
      all.push_back(b);
    }
  auto told = [&](const Bot& b) {
    size_t n = 0;
    for (const BotEvent& e : b.events())
      if (e.kind == "notice" && e.data.get_text("text").starts_with(BOUGHT_PREFIX)) ++n;
    return n;
  };
  // The burst: sellers publish every tick, buyers ask for the first offers they were shown.
  size_t tick = 0;
  auto burst = [&](double) {
    ++tick;
    for (size_t i = 0; i < all.size(); ++i) {
      Bot& b = *all[i];
      if (i < sellers.size()) {
        b.world("market_lot", "crystals");
        continue;
      }
      const List listings = market[&b].sub_list("listings");
      if (listings.empty()) {
        if (tick % 10 == 0) b.world("market_list", "");
        continue;
      }
      const Dict offer = listings[(tick + i) % listings.size()].dict();
      b.world("market_buy", std::to_string(offer.get_int("id")));
    }
  };
  size_t sold = 0;
  ASSERT_TRUE(drive(
      all,
      [&] {
        sold = 0;
        for (size_t i = sellers.size(); i < all.size(); ++i) sold += told(*all[i]);
        return sold >= 12;
      },
      30, burst));
  // Still mid-burst: the requests of a few more ticks are on their way as the server dies.
  drive_for(all, 0.1, burst);
  ASSERT_EQ(::kill(child_, SIGKILL), 0);
  ASSERT_EQ(::waitpid(child_, nullptr, 0), child_);
  child_ = -1;
  std::map<std::string, size_t> acknowledged;
  for (size_t i = sellers.size(); i < all.size(); ++i)
    acknowledged[buyers[i - sellers.size()]] = told(*all[i]);
  bots.clear();

  Store store;
  ASSERT_EQ(store.open(data_ / STORE_FILE), "");
  EXPECT_EQ(store.integrity(), "ok");
  const Dict book = Market::sanitize(store.server_records().get("market"));
  const List listings = book.sub_list("listings");
  std::set<int64_t> ids;
  for (const Value& v : listings) {
    EXPECT_TRUE(ids.insert(v.dict().get_int("id")).second) << "offer doubled";
    EXPECT_EQ(v.dict().get_text("lot"), "crystals");
  }
  const Market::Lot& lot = *Market::lot("crystals");
  const int64_t published = book.get_int("next") - 1;
  const int64_t sales = published - static_cast<int64_t>(listings.size());
  int64_t crystals = 0, gold = 0;
  for (const auto* group : {&sellers, &buyers})
    for (const std::string& u : *group) {
      const Dict wallet = store.character(u).value().records.get_dict("wallet");
      crystals += wallet.get_int("crystals");
      gold += wallet.get_int("gold");
      if (group == &buyers) {
        // Each bought bundle: its crystals in, its price out.
        const int64_t bought = wallet.get_int("crystals") / lot.amount;
        EXPECT_GE(bought, static_cast<int64_t>(acknowledged[u])) << u << ": a told sale lost";
        EXPECT_EQ(wallet.get_int("gold"), GOLD - bought * lot.price) << u;
      }
    }
  for (const auto& [key, owed] : book.get_dict("pending")) gold += owed.as_int();
  EXPECT_GE(sales, static_cast<int64_t>(sold));
  EXPECT_EQ(crystals + lot.amount * static_cast<int64_t>(listings.size()),
            CRYSTALS * static_cast<int64_t>(sellers.size()));
  EXPECT_EQ(gold + sales * (lot.price - Market::payout(lot.price)),
            GOLD * static_cast<int64_t>(buyers.size()));
  store.close();

  // A new server takes the store as it was left.
  ServerRun run(data_, tls_);
  EXPECT_EQ(run.error(), "");
}

}  // namespace
}  // namespace zerav::server::testing
