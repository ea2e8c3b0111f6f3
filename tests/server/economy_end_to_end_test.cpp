// The economy requests over DTLS. The market with three clients: a seller publishes a piece and
// two lots; two buyers ask for the piece in the same instant and only one gets it, the seller paid
// at once; a lot bought while its seller is away is paid on the next join; a withdrawal gives the
// goods back. A rune fusion with the preservation scroll. What is stored is checked again after a
// restart, and the store stays sound. A party formed, chatting and kicking; a clan founded,
// joined by invitation, ranked, funded and passed on; the daily check-in and the board; a spirit
// summoned and levelled; a look bought and worn.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/log.hpp"
#include "server/names.hpp"
#include "server_fixture.hpp"
#include "shared/board_rules.hpp"
#include "shared/items.hpp"
#include "shared/market_rules.hpp"
#include "shared/progression.hpp"
#include "shared/rules.hpp"
#include "shared/rune_stone_upgrade_manager.hpp"
#include "shared/spirits.hpp"
#include "tests/shared/tls_fixture.hpp"

namespace zerav::server::testing {
namespace {

// A bot with what the economy replies carry.
struct Client {
  Client(const wire::TlsServerOptions& tls, uint16_t port, const GameWorld& world,
         const std::string& name)
      : bot(
            [&] {
              BotOptions o = trusting(tls, port);
              o.name = name;
              return o;
            }(),
            world) {
    bot.hub().world_received.connect([this](const Dict& d) {
      if (d.has("market")) market = d.get_dict("market");
      ++worlds;
    });
    bot.hub().rune_received.connect([this](const Dict& d) { runes.push_back(d); });
    bot.hub().story_received.connect([this](const Dict& d) { story = d; });
    bot.hub().clan_received.connect([this](const Dict& d) {
      clan = d;
      ++clans;
    });
    bot.hub().war_received.connect([this](const Dict& d) { war = d; });
    bot.hub().daily_received.connect([this](const Dict& d) { daily = d; });
  }
  Dict notices_text() const {
    Dict out;
    for (const BotEvent& e : bot.events())
      if (e.kind == "notice") out.set(e.data.get_text("text"), true);
    return out;
  }
  bool noticed(std::string_view text) const { return notices_text().has(text); }
  int notices(std::string_view text) const {
    int n = 0;
    for (const BotEvent& e : bot.events())
      n += e.kind == "notice" && e.data.get_text("text") == text;
    return n;
  }

  Bot bot;
  Dict market;
  int worlds = 0;
  std::vector<Dict> runes;
  Dict story;
  Dict clan;
  int clans = 0;
  Dict war;
  Dict daily;
};

class EconomyEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    world_ = GameWorld::build();
    data_ = temp_dir("economy");
  }
  void TearDown() override {
    log::set_quiet(false);
    std::filesystem::remove_all(data_);
  }

  // Connects and registers (or logs in) and joins.
  bool enter(Client& c, std::string_view op, std::string_view user) {
    if (!c.bot.connect()) return false;
    if (!drive(
            {&c.bot}, [&] { return c.bot.stage() == BotStage::CONNECTED; }, 30))
      return false;
    Dict reply = ask_account(c.bot, op, user, "clave-muy-segura", 30);
    EXPECT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
    if (!reply.get_bool("ok")) return false;
    c.bot.join(reply.get_text("token"));
    return drive(
        {&c.bot},
        [&] { return c.bot.stage() == BotStage::JOINED && c.bot.has_self() && c.bot.me(); }, 30);
  }

  // Waits for the next s_world reply of a request.
  bool ask(Client& c, std::string_view op, std::string_view value,
           const std::vector<Bot*>& others = {}) {
    const int before = c.worlds;
    c.bot.hub().c_world(op, value);
    std::vector<Bot*> all = others;
    all.push_back(&c.bot);
    return drive(
        all, [&] { return c.worlds > before; }, 20);
  }

  // A server run in which each user registers and joins once, so that its character is stored.
  void register_users(std::initializer_list<const char*> users) {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    for (const char* user : users) {
      Client c(tls_, run.port(), *world_, user);
      ASSERT_TRUE(enter(c, "register", user));
      c.bot.disconnect();
    }
    drive_for({}, 0.5);
  }

  void seed(std::string_view account, const Dict& wallet, const Dict& gear = {},
            const Dict& story = {}, const Dict& more = {}) {
    Store store;
    ASSERT_EQ(store.open(data_ / STORE_FILE), "");
    std::optional<CharacterRow> row = store.character(account);
    ASSERT_TRUE(row);
    Dict records{{"wallet", wallet}};
    if (!gear.empty()) records.set("gear", gear);
    if (!story.empty()) records.set("story", story);
    for (const auto& [kind, body] : more) records.set(kind, body);
    ASSERT_TRUE(store.save_character(account, row->level, row->xp, records));
  }

  const wire::TlsServerOptions& tls_ = zerav::test::self_signed_tls();
  std::unique_ptr<GameWorld> world_;
  std::filesystem::path data_;
};

int64_t gold_of(const Client& c) {
  return c.market.get_int("gold", -1);
}

TEST_F(EconomyEndToEnd, PublishBuyOnceWithdrawAndPayouts) {
  register_users({"vendedor", "compra_a", "compra_b"});
  // The seller holds a rare ring beside the worn weapon and 20 crystals; the buyers 100 gold.
  const Dict gear = Items::add(Items::starting_gear(), "ring", 1, 0);
  const int64_t ring_price = Market::item_price(Items::find(gear, 2));
  ASSERT_EQ(ring_price, 64);
  seed("vendedor", Dict{{"gold", 0}, {"crystals", 20}}, gear);
  seed("compra_a", Dict{{"gold", 100}});
  seed("compra_b", Dict{{"gold", 100}});

  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client seller(tls_, run.port(), *world_, "Vendedor");
    Client a(tls_, run.port(), *world_, "CompraA");
    Client b(tls_, run.port(), *world_, "CompraB");
    ASSERT_TRUE(enter(seller, "login", "vendedor"));
    ASSERT_TRUE(enter(a, "login", "compra_a"));
    ASSERT_TRUE(enter(b, "login", "compra_b"));

    // A worn piece and an unknown lot are refused with a text.
    ASSERT_TRUE(ask(seller, "market_sell", "1"));
    EXPECT_TRUE(seller.noticed("Quitate la pieza antes de publicarla."));
    ASSERT_TRUE(ask(seller, "market_lot", "oro"));
    EXPECT_TRUE(seller.noticed("Ese lote no existe."));

    ASSERT_TRUE(ask(seller, "market_sell", "2"));
    ASSERT_TRUE(ask(seller, "market_lot", "crystals"));
    ASSERT_TRUE(ask(seller, "market_lot", "crystals"));
    ASSERT_EQ(seller.market.get_list("listings").size(), 3u);
    EXPECT_TRUE(Items::find(seller.bot.gear(), 2).empty()) << "the piece left the bag";
    int64_t ring = 0, lot1 = 0, lot2 = 0;
    for (const Value& v : seller.market.get_list("listings")) {
      const Dict o = v.to_dict();
      EXPECT_TRUE(o.get_bool("mine"));
      EXPECT_EQ(o.get_text("seller_name"), "Vendedor");
      if (o.has("item"))
        ring = o.get_int("id");
      else if (!lot1)
        lot1 = o.get_int("id");
      else
        lot2 = o.get_int("id");
    }
    ASSERT_TRUE(ring && lot1 && lot2);
    // No one buys from himself; no crystals are left for a third lot.
    ASSERT_TRUE(ask(seller, "market_buy", std::to_string(lot1)));
    EXPECT_TRUE(seller.noticed("No podés comprar tu propia oferta."));
    ASSERT_TRUE(ask(seller, "market_lot", "crystals"));
    EXPECT_TRUE(seller.noticed("No tenés 10 Cristal Zerav para publicar."));

    // Both buyers ask for the ring at once: one gets it, the other is told it is gone.
    const int a_before = a.worlds;
    const int b_before = b.worlds;
    a.bot.hub().c_world("market_buy", std::to_string(ring));
    b.bot.hub().c_world("market_buy", std::to_string(ring));
    ASSERT_TRUE(drive(
        {&a.bot, &b.bot, &seller.bot}, [&] { return a.worlds > a_before && b.worlds > b_before; },
        20));
    const bool a_won = gold_of(a) == 100 - ring_price;
    Client& winner = a_won ? a : b;
    Client& loser = a_won ? b : a;
    EXPECT_EQ(gold_of(winner), 100 - ring_price);
    EXPECT_EQ(gold_of(loser), 100);
    EXPECT_TRUE(loser.noticed("Esa oferta ya no está en el mercado."));
    ASSERT_TRUE(drive(
        {&winner.bot}, [&] { return winner.bot.gear().get_list("items").size() == 2; }, 10));
    // The seller is here: paid at once, less the fee.
    ASSERT_TRUE(drive(
        {&seller.bot, &a.bot, &b.bot},
        [&] { return seller.bot.self().get_int("gold") == Market::payout(ring_price); }, 10));

    // A withdrawal gives the crystals back.
    ASSERT_TRUE(ask(seller, "market_cancel", std::to_string(lot2)));
    EXPECT_EQ(seller.market.get_list("listings").size(), 1u);
    ASSERT_TRUE(drive(
        {&seller.bot}, [&] { return seller.bot.self().get_int("crystals") == 10; }, 10));
    ASSERT_TRUE(ask(loser, "market_cancel", std::to_string(lot1)));
    EXPECT_TRUE(loser.noticed("Esa oferta no es tuya."));

    // The seller leaves; the loser buys the remaining lot, paid to the seller later.
    seller.bot.disconnect();
    drive_for({&a.bot, &b.bot}, 0.5);
    ASSERT_TRUE(ask(loser, "market_buy", std::to_string(lot1)));
    EXPECT_EQ(gold_of(loser), 100 - 60);
    EXPECT_TRUE(loser.market.get_list("listings").empty());
    ASSERT_TRUE(drive(
        {&loser.bot}, [&] { return loser.bot.self().get_int("crystals") == 10; }, 10));
    a.bot.disconnect();
    b.bot.disconnect();
    drive_for({}, 0.5);
  }

  {
    // After a restart: the seller collects the away sale, the book is empty, the history holds
    // both sales, the newest first, and the goods stand where they were bought.
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client seller(tls_, run.port(), *world_, "Vendedor");
    ASSERT_TRUE(enter(seller, "login", "vendedor"));
    ASSERT_TRUE(drive(
        {&seller.bot},
        [&] {
          return seller.bot.self().get_int("gold") ==
                 Market::payout(ring_price) + Market::payout(60);
        },
        10));
    EXPECT_TRUE(seller.noticed("Cobraste 57 de oro por tus ventas en el mercado."));
    ASSERT_TRUE(ask(seller, "market_list", ""));
    EXPECT_TRUE(seller.market.get_list("listings").empty());
    const std::vector<Value> history = seller.market.get_list("history");
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].as_text(), "10 Cristal Zerav: 60 de oro");
    EXPECT_NE(history[1].as_text().find(": 64 de oro"), std::string::npos);
    EXPECT_EQ(seller.bot.self().get_int("crystals"), 10);
    seller.bot.disconnect();
    drive_for({}, 0.3);
    run.stop();
  }
  Store store;
  ASSERT_EQ(store.open(data_ / STORE_FILE), "");
  EXPECT_EQ(store.integrity(), "ok");
  int rings = 0;
  for (const char* buyer : {"compra_a", "compra_b"}) {
    const Dict g = store.character(buyer)->records.get_dict("gear");
    for (const Value& it : g.get_list("items"))
      if (it.to_dict().get_text("slot") == "ring") ++rings;
  }
  EXPECT_EQ(rings, 1) << "the ring went to one buyer only";
  EXPECT_TRUE(Market::sanitize(store.server_records().get("market")).get_dict("pending").empty());
}

// Fusions of three equal stones: a refused key, then one fusion with the preservation scroll.
// The inventory and the scrolls after it are what the next server reads.
TEST_F(EconomyEndToEnd, FusesARuneAndKeepsTheInventory) {
  namespace Runes = RuneStoneUpgradeManager;
  const List runes = Runes::stones_data().get_list("rune_stones");
  ASSERT_FALSE(runes.empty());
  const Dict stone = Runes::make_stone(runes[0].to_dict().get_text("rune_id"), 0, 0);
  const std::string key = Runes::key_of(stone);
  register_users({"runero"});
  Dict progress = Progression::new_state();
  progress.set("runes", Dict{{key, 3}});
  progress.set("wards", 1);
  seed("runero", Dict{}, {},
       Dict{{"progress", progress}, {"quest", Dict{}}, {"cinematics", List{}}});
  int64_t total = 0;
  int64_t wards = 0;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client c(tls_, run.port(), *world_, "Runero");
    ASSERT_TRUE(enter(c, "login", "runero"));
    c.bot.hub().c_rune("fuse", "NO_EXISTE:0:0");
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return c.runes.size() == 1; }, 20));
    EXPECT_FALSE(c.runes[0].get_bool("ok"));
    EXPECT_EQ(c.runes[0].get_text("outcome"), "NADA");
    EXPECT_TRUE(c.noticed("Esa piedra no existe."));
    c.bot.hub().c_rune("fuse", key + ":p");
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return c.runes.size() == 2; }, 20));
    const Dict& r = c.runes[1];
    ASSERT_TRUE(r.get_bool("ok")) << r.get_text("error");
    const std::string outcome = r.get_text("outcome");
    EXPECT_NE(std::find(Runes::OUTCOMES.begin(), Runes::OUTCOMES.end(), outcome),
              Runes::OUTCOMES.end());
    const Dict inv = c.story.get_dict("progress").get_dict("runes");
    total = Runes::inv_total(inv);
    wards = c.story.get_dict("progress").get_int("wards");
    EXPECT_EQ(total, 1 + static_cast<int64_t>(r.get_list("stones").size()));
    EXPECT_EQ(wards, r.get_bool("protected") ? 0 : 1);
    c.bot.disconnect();
    drive_for({}, 0.5);
  }
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Client c(tls_, run.port(), *world_, "Runero");
  ASSERT_TRUE(enter(c, "login", "runero"));
  ASSERT_TRUE(drive(
      {&c.bot}, [&] { return !c.story.empty(); }, 10));
  EXPECT_EQ(Runes::inv_total(c.story.get_dict("progress").get_dict("runes")), total);
  EXPECT_EQ(c.story.get_dict("progress").get_int("wards"), wards);
  c.bot.disconnect();
}

size_t party_size(const Bot& bot) {
  const BotEvent* e = last_event(bot, "party");
  return e ? e->data.get_list("members").size() : 0;
}

// A party of three formed by the chat command, an ambiguous name refused (for an invitation and
// for a kick), the party channel heard by members alone, a kick and a declined invitation. Parties
// are live state, not stored.
TEST_F(EconomyEndToEnd, FormsAPartyChatsAndKicks) {
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Client lead(tls_, run.port(), *world_, "Lider");
  Client b(tls_, run.port(), *world_, "Gemelo");
  Client c(tls_, run.port(), *world_, "gemelo");
  Client d(tls_, run.port(), *world_, "Ajeno");
  ASSERT_TRUE(enter(lead, "register", "lider"));
  ASSERT_TRUE(enter(b, "register", "gemelo_1"));
  ASSERT_TRUE(enter(c, "register", "gemelo_2"));
  ASSERT_TRUE(enter(d, "register", "ajeno"));
  const std::vector<Bot*> all{&lead.bot, &b.bot, &c.bot, &d.bot};
  // Chat lines are a second apart at least.
  auto say = [&](Client& who, const std::string& line) {
    drive_for(all, 1.1);
    who.bot.chat(line);
  };

  say(lead, "/grupo invitar GEMELO");
  ASSERT_TRUE(drive(
      all, [&] { return lead.noticed(NameText::AMBIGUOUS); }, 10));
  say(lead, "/grupo invitar Gemelo");
  ASSERT_TRUE(drive(
      all, [&] { return last_event(b.bot, "party_invite") != nullptr; }, 10));
  EXPECT_EQ(last_event(b.bot, "party_invite")->data.get_text("from"), "Lider");
  EXPECT_EQ(last_event(c.bot, "party_invite"), nullptr);
  b.bot.hub().c_party("accept", "");
  ASSERT_TRUE(drive(
      all, [&] { return party_size(lead.bot) == 2 && party_size(b.bot) == 2; }, 10));
  EXPECT_EQ(last_event(lead.bot, "party")->data.get_int("leader"), lead.bot.my_id());
  say(lead, "/grupo invitar gemelo");
  ASSERT_TRUE(drive(
      all, [&] { return last_event(c.bot, "party_invite") != nullptr; }, 10));
  c.bot.hub().c_party("accept", "");
  ASSERT_TRUE(drive(
      all, [&] { return party_size(lead.bot) == 3 && party_size(c.bot) == 3; }, 10));

  say(b, "/g hola grupo");
  auto heard = [](const Bot& bot) {
    const BotEvent* e = last_event(bot, "chat");
    return e && e->data.get_text("channel") == "party" && e->data.get_text("text") == "hola grupo";
  };
  ASSERT_TRUE(drive(
      all, [&] { return heard(lead.bot) && heard(c.bot); }, 10));
  drive_for(all, 0.5);
  EXPECT_FALSE(heard(d.bot)) << "the party channel reaches members only";

  // A kick by a name two members answer to is refused with the reason.
  const int ambiguous = lead.notices(NameText::AMBIGUOUS);
  lead.bot.hub().c_party("kick", "GEMELO");
  ASSERT_TRUE(drive(
      all, [&] { return lead.notices(NameText::AMBIGUOUS) > ambiguous; }, 10));
  EXPECT_EQ(party_size(lead.bot), 3u);

  // Only the leader kicks; the kicked player's party view empties.
  b.bot.hub().c_party("kick", "gemelo");
  ASSERT_TRUE(drive(
      all, [&] { return b.noticed("Solo el líder puede echar a alguien"); }, 10));
  lead.bot.hub().c_party("kick", "Ajeno");
  ASSERT_TRUE(drive(
      all, [&] { return lead.noticed("Esa persona no está en tu grupo"); }, 10));
  lead.bot.hub().c_party("kick", "gemelo");
  ASSERT_TRUE(drive(
      all, [&] { return c.noticed("Te echaron del grupo."); }, 10));
  ASSERT_TRUE(drive(
      all, [&] { return party_size(lead.bot) == 2 && party_size(c.bot) == 0; }, 10));
  say(lead, "/grupo invitar gemelo");
  ASSERT_TRUE(drive(
      all, [&] { return count_events(c.bot, "party_invite") == 2; }, 10));
  c.bot.hub().c_party("decline", "");
  ASSERT_TRUE(drive(
      all, [&] { return lead.noticed("gemelo rechazó tu invitación."); }, 10));
  c.bot.hub().c_party("leave", "");
  ASSERT_TRUE(drive(
      all, [&] { return c.noticed("No estás en ningún grupo"); }, 10));
  for (Bot* bot : all) bot->disconnect();
}

// Waits for the clan record that answers a request.
bool ask_clan(Client& c, std::string_view op, std::string_view value,
              const std::vector<Bot*>& all) {
  const int before = c.clans;
  c.bot.hub().c_clan(op, value);
  return drive(
      all, [&] { return c.clans > before; }, 20);
}

std::string rank_in(const Dict& clan, std::string_view name) {
  for (const Value& m : clan.get_list("members"))
    if (m.to_dict().get_text("name") == name) return m.to_dict().get_text("rank", "member");
  return "";
}

// A clan founded for its crystals, an invitation accepted, a promotion, a donation, the clan
// channel, a rank value with a colon too many refused, and everything kept after a restart.
TEST_F(EconomyEndToEnd, FoundsAClanInvitesPromotesAndDonates) {
  register_users({"fundador", "recluta"});
  seed("fundador", Dict{{"crystals", 200}});
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client lead(tls_, run.port(), *world_, "Fundador");
    Client rec(tls_, run.port(), *world_, "Recluta");
    ASSERT_TRUE(enter(lead, "login", "fundador"));
    ASSERT_TRUE(enter(rec, "login", "recluta"));
    const std::vector<Bot*> all{&lead.bot, &rec.bot};
    ASSERT_TRUE(drive(
        all, [&] { return lead.war.has("owners") && rec.war.has("owners"); }, 10));
    EXPECT_EQ(lead.war.get_list("owners").size(), Rules::VEINS.size());
    EXPECT_TRUE(lead.war.get_dict("siege").has("start"));

    ASSERT_TRUE(ask_clan(rec, "create", "Sin Cristales", all));
    EXPECT_TRUE(rec.noticed("Fundar un clan cuesta 50 cristales."));
    ASSERT_TRUE(ask_clan(lead, "create", "  Loto   Negro!! ", all));
    EXPECT_EQ(lead.clan.get_text("name"), "Loto Negro");
    EXPECT_EQ(lead.clan.get_text("rank"), "leader");
    ASSERT_TRUE(drive(
        all, [&] { return lead.bot.self().get_int("crystals") == 150; }, 10));
    ASSERT_TRUE(ask_clan(lead, "close", "", all));
    EXPECT_FALSE(lead.clan.get_bool("open", true));
    ASSERT_TRUE(ask_clan(rec, "join", "loto negro", all));
    EXPECT_TRUE(rec.noticed("Ese clan entra solo por invitación"));

    ASSERT_TRUE(ask_clan(lead, "invite", "Recluta", all));
    ASSERT_TRUE(drive(
        all, [&] { return last_event(rec.bot, "party_invite") != nullptr; }, 10));
    const Dict prompt = last_event(rec.bot, "party_invite")->data;
    EXPECT_EQ(prompt.get_text("kind"), "clan");
    EXPECT_EQ(prompt.get_text("clan"), "Loto Negro");
    EXPECT_EQ(prompt.get_text("from"), "Fundador");
    rec.bot.hub().c_clan("accept", "");
    ASSERT_TRUE(drive(
        all, [&] { return rank_in(lead.clan, "Recluta") == "member"; }, 10));
    EXPECT_EQ(rec.clan.get_text("name"), "Loto Negro");

    ASSERT_TRUE(ask_clan(lead, "rank", "Re:cluta:elder", all));
    EXPECT_TRUE(lead.noticed("Ese nombre no se puede usar."));
    ASSERT_TRUE(ask_clan(lead, "rank", "Recluta:elder", all));
    EXPECT_EQ(rank_in(lead.clan, "Recluta"), "elder");
    ASSERT_TRUE(ask_clan(rec, "rank", "Fundador:member", all));
    EXPECT_TRUE(rec.noticed("Tu rango no puede dar ese rango"));
    ASSERT_TRUE(ask_clan(lead, "donate", "100", all));
    EXPECT_EQ(lead.clan.get_int("fund"), 100);
    ASSERT_TRUE(drive(
        all, [&] { return lead.bot.self().get_int("crystals") == 50; }, 10));
    ASSERT_TRUE(ask_clan(lead, "donate", "mucho", all));
    EXPECT_TRUE(lead.noticed("Podés donar de 1 a 5000 cristales por vez"));

    drive_for(all, 1.1);
    rec.bot.chat("/c hola clan");
    auto heard = [](const Bot& bot) {
      const BotEvent* e = last_event(bot, "chat");
      return e && e->data.get_text("channel") == "clan" && e->data.get_text("text") == "hola clan";
    };
    ASSERT_TRUE(drive(
        all, [&] { return heard(lead.bot) && heard(rec.bot); }, 10));
    for (Bot* b : all) b->disconnect();
    drive_for({}, 0.5);
  }
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Client lead(tls_, run.port(), *world_, "Fundador");
  ASSERT_TRUE(enter(lead, "login", "fundador"));
  ASSERT_TRUE(drive(
      {&lead.bot}, [&] { return lead.clans > 0; }, 10));
  EXPECT_EQ(lead.clan.get_text("name"), "Loto Negro");
  EXPECT_EQ(lead.clan.get_int("fund"), 100);
  EXPECT_FALSE(lead.clan.get_bool("open", true));
  EXPECT_EQ(rank_in(lead.clan, "Recluta"), "elder");
  EXPECT_EQ(lead.bot.self().get_int("crystals"), 50);
  // The leader passes the clan on and the former recruit leads it.
  ASSERT_TRUE(ask_clan(lead, "transfer", "Recluta", {&lead.bot}));
  EXPECT_EQ(rank_in(lead.clan, "Recluta"), "leader");
  EXPECT_EQ(lead.clan.get_text("rank"), "member");
  lead.bot.disconnect();
}

// The check-in once a day, a mission not yet done refused, the board's offers taken, dropped and
// refused with their texts, and the check-in and the held task kept after a restart.
TEST_F(EconomyEndToEnd, ChecksInAndWorksTheBoard) {
  std::string task;
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client c(tls_, run.port(), *world_, "Diario");
    ASSERT_TRUE(enter(c, "register", "diario"));
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return !c.daily.get_text("day").empty(); }, 10));
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return last_event(c.bot, "badges") != nullptr; }, 10));
    EXPECT_EQ(last_event(c.bot, "badges")->data.get_int("checkin"), 1);
    c.bot.hub().c_claim("checkin");
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return c.daily.get_int("checkin_count") == 1; }, 10));
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return c.bot.self().get_int("crystals") == 10; }, 10));
    c.bot.hub().c_claim("checkin");
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return c.noticed("Ya te registraste hoy. Volvé mañana."); }, 10));
    c.bot.hub().c_claim("wolves");
    ASSERT_TRUE(drive(
        {&c.bot}, [&] { return c.noticed("Esa misión todavía no se puede reclamar."); }, 10));

    c.bot.hub().c_world("board_refresh", "");
    ASSERT_TRUE(drive(
        {&c.bot},
        [&] {
          const BotEvent* e = last_event(c.bot, "board");
          return e && e->data.get_list("offers").size() == BoardRules::OFFER_COUNT;
        },
        10));
    task = last_event(c.bot, "board")->data.get_list("offers")[0].as_text();
    auto board = [&] { return last_event(c.bot, "board")->data; };
    auto boards = [&] { return count_events(c.bot, "board"); };
    auto request = [&](std::string_view op, std::string_view value) {
      const size_t before = boards();
      c.bot.hub().c_world(op, value);
      return drive(
          {&c.bot}, [&] { return boards() > before; }, 10);
    };
    ASSERT_TRUE(request("board_take", "no_existe"));
    EXPECT_TRUE(c.noticed(BoardRules::NOT_OFFERED));
    ASSERT_TRUE(request("board_take", task));
    EXPECT_TRUE(board().get_dict("taken").has(task));
    ASSERT_TRUE(request("board_take", task));
    EXPECT_TRUE(c.noticed(BoardRules::ALREADY));
    ASSERT_TRUE(request("board_drop", task));
    EXPECT_FALSE(board().get_dict("taken").has(task));
    ASSERT_TRUE(request("board_take", task));
    ASSERT_TRUE(request("board_turn_in", task));
    EXPECT_TRUE(board().get_dict("taken").has(task)) << "not done yet";
    ASSERT_TRUE(request("board_weekly", "sem_lobos"));
    EXPECT_TRUE(c.noticed("Esa meta semanal todavía no se puede reclamar."));
    c.bot.disconnect();
    drive_for({}, 0.5);
  }
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Client c(tls_, run.port(), *world_, "Diario");
  ASSERT_TRUE(enter(c, "login", "diario"));
  ASSERT_TRUE(drive(
      {&c.bot}, [&] { return last_event(c.bot, "board") != nullptr; }, 10));
  EXPECT_TRUE(last_event(c.bot, "board")->data.get_dict("taken").has(task));
  EXPECT_EQ(c.daily.get_int("checkin_count"), 1);
  EXPECT_EQ(c.bot.self().get_int("crystals"), 10);
  c.bot.disconnect();
}

// The view's entry of an owned spirit, empty when not owned.
Dict spirit_in(const Dict& view, std::string_view id) {
  for (const Value& v : view.get_list("owned"))
    if (v.to_dict().get_text("id") == id) return v.to_dict();
  return {};
}

// A spirit summoned from its shards and levelled with essence, a summon without shards refused,
// and the collection kept after a restart.
TEST_F(EconomyEndToEnd, SummonsAndLevelsASpirit) {
  register_users({"domador"});
  Dict spirits = Spirits::new_state();
  spirits.set("shards", Dict{{"forest_sprout", 10}});
  spirits.set("essence", 100);
  seed("domador", Dict{}, {}, {}, Dict{{"spirits", spirits}});
  auto view = [](const Client& c) {
    const BotEvent* e = last_event(c.bot, "spirits");
    return e ? e->data : Dict{};
  };
  auto ask_spirit = [](Client& c, std::string_view op, std::string_view value) {
    const size_t before = count_events(c.bot, "spirits");
    c.bot.hub().c_world(op, value);
    return drive(
        {&c.bot}, [&] { return count_events(c.bot, "spirits") > before; }, 10);
  };
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client c(tls_, run.port(), *world_, "Domador");
    ASSERT_TRUE(enter(c, "login", "domador"));
    ASSERT_TRUE(ask_spirit(c, "spirit_summon", "quartz_imp"));
    EXPECT_TRUE(c.noticed("Faltan fragmentos: 0 / 10"));
    ASSERT_TRUE(ask_spirit(c, "spirit_summon", "forest_sprout"));
    ASSERT_FALSE(spirit_in(view(c), "forest_sprout").empty());
    EXPECT_EQ(view(c).get_list("teams")[0].list().at(0).as_text(), "forest_sprout");
    ASSERT_TRUE(ask_spirit(c, "spirit_level", "forest_sprout"));
    EXPECT_EQ(spirit_in(view(c), "forest_sprout").get_int("level"), 2);
    EXPECT_EQ(view(c).get_int("essence"), 90);
    c.bot.disconnect();
    drive_for({}, 0.5);
  }
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Client c(tls_, run.port(), *world_, "Domador");
  ASSERT_TRUE(enter(c, "login", "domador"));
  ASSERT_TRUE(ask_spirit(c, "spirit_refresh", ""));
  ASSERT_FALSE(spirit_in(view(c), "forest_sprout").empty());
  EXPECT_EQ(spirit_in(view(c), "forest_sprout").get_int("level"), 2);
  EXPECT_EQ(view(c).get_int("essence"), 90);
  EXPECT_TRUE(view(c).get_dict("shards").empty());
  c.bot.disconnect();
}

// A weapon look bought for gold and worn; a look without the gold, and one not owned, refused;
// the purchase and the worn look kept after a restart.
TEST_F(EconomyEndToEnd, BuysAndWearsALook) {
  register_users({"galan"});
  seed("galan", Dict{{"gold", 400}});
  auto view = [](const Client& c) { return last_event(c.bot, "wardrobe")->data; };
  auto ask_look = [](Client& c, std::string_view op, std::string_view value) {
    const size_t before = count_events(c.bot, "wardrobe");
    c.bot.hub().c_world(op, value);
    return drive(
        {&c.bot}, [&] { return count_events(c.bot, "wardrobe") > before; }, 10);
  };
  {
    ServerRun run(data_, tls_);
    ASSERT_EQ(run.error(), "");
    Client c(tls_, run.port(), *world_, "Galan");
    ASSERT_TRUE(enter(c, "login", "galan"));
    ASSERT_TRUE(ask_look(c, "wardrobe_equip", "weapon:jade"));
    EXPECT_TRUE(c.noticed("Todavía no conseguiste ese aspecto"));
    ASSERT_TRUE(ask_look(c, "wardrobe_buy", "weapon:jade"));
    EXPECT_EQ(view(c).get_int("gold"), 100);
    ASSERT_TRUE(ask_look(c, "wardrobe_buy", "weapon:dragon"));
    EXPECT_TRUE(c.noticed("No te alcanza el oro"));
    ASSERT_TRUE(ask_look(c, "wardrobe_equip", "weapon:jade"));
    EXPECT_EQ(view(c).get_text("weapon"), "jade");
    c.bot.disconnect();
    drive_for({}, 0.5);
  }
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Client c(tls_, run.port(), *world_, "Galan");
  ASSERT_TRUE(enter(c, "login", "galan"));
  ASSERT_TRUE(ask_look(c, "wardrobe_refresh", ""));
  EXPECT_EQ(view(c).get_text("weapon"), "jade");
  EXPECT_EQ(view(c).get_int("gold"), 100);
  bool owned = false;
  for (const Value& k : view(c).get_list("owned")) owned = owned || k.as_text() == "weapon:jade";
  EXPECT_TRUE(owned);
  c.bot.disconnect();
}

}  // namespace
}  // namespace zerav::server::testing
