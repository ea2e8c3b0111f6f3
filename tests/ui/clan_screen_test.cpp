// The clan screen: before any record, founding by crystals and the name field's cap, the clan
// list's join buttons, the hall at its highest level and the donations by crystals, the buttons
// each rank sees on each row (a table), the hand-over and leave confirmations, the veins, and
// the names the fields send, cut as the name rules cut them.
#include "ui/clan_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "shared/clan_ranks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace zerav;

namespace {

using Sent = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

// Feeds a ClanScreen hand-built status and clan records, presses its buttons by emitting their
// pressed signal, and reads back the texts it shows. A Fixture stores the requests the screen
// emits as (operation, value) pairs in `sent`, so a test can look at the last one or compare the
// whole list. Opening the screen itself sends a "refresh", so tests that compare whole lists
// expect that pair or clear the list after opening. The name rules and the rank table are checked
// through static functions, with no screen built.
Dict member(std::string name, std::string rank, int64_t power, bool online = true) {
  return Dict{{"name", std::move(name)},
              {"level", 20},
              {"power", power},
              {"online", online},
              {"rank", std::move(rank)}};
}

// `next` is the deposit needed for the next level. The default of 3000 goes with level 2 and a
// fund of 1200 to give "1200 / 3000 cristales para el nivel 3", while a test passes 0 to stand for
// the highest level.
Dict in_clan(std::string my_rank, List members, int64_t next = 3000) {
  return Dict{{"name", "Loto"},
              {"members", std::move(members)},
              {"rank", std::move(my_rank)},
              {"level", 2},
              {"next", next},
              {"fund", 1200},
              {"xp_bonus", 2},
              {"capacity", 35},
              {"open", true}};
}

Dict status_with(int64_t crystals) {
  Dict s = BaseScreen::default_status();
  s.set("crystals", crystals);
  return s;
}

Texts captions(const ClanScreen::Shown& row) {
  Texts out;
  for (ui::Button* b : row.buttons) out.push_back(b->text());
  return out;
}

// `tree` must stay declared before `s`: members are initialised in declaration order, and `s`
// refers to a node made under that tree's root.
struct Fixture {
  SceneTree tree;
  ClanScreen& s = tree.root().make_child<ClanScreen>();
  Sent sent;
  Fixture() {
    // The lambda holds `this`, so a Fixture has to stay where it was built; the tests keep it as a
    // local variable.
    s.clan_requested.connect(
        [this](const std::string& op, const std::string& v) { sent.emplace_back(op, v); });
  }
};

TEST(ClanScreenTest, BeforeAnyRecordAndFounding) {
  Fixture f;
  f.s.set_status(status_with(49));
  f.s.open();
  // Setting the status before opening sends nothing, so the list holds the refresh alone.
  EXPECT_EQ(f.sent, (Sent{{"refresh", ""}}));
  EXPECT_EQ(f.s.title_text(), "Sin clan");
  EXPECT_TRUE(f.s.found_button()->is_visible());
  EXPECT_FALSE(f.s.hall_shown());
  EXPECT_FALSE(f.s.leave_button()->is_visible());
  // Founding costs 50, so 49 is the last balance that bars the button and 50 the first that allows
  // it.
  EXPECT_TRUE(f.s.found_button()->disabled()) << "49 crystals";
  f.s.set_status(status_with(50));
  EXPECT_FALSE(f.s.found_button()->disabled());
  EXPECT_EQ(f.s.found_button()->text(), "Fundar (50 cristales)");
  EXPECT_EQ(f.s.name_field()->max_length(), 16u);
  EXPECT_EQ(f.s.invite_field()->max_length(), 16u);
  f.s.name_field()->set_text("  Loto   Negro!! ");
  f.s.found_button()->pressed.emit();
  // The typed name is cleaned on its way out: the outer spaces go, the three inner ones become
  // one, and the two exclamation marks are dropped, which leaves "Loto Negro".
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"create", "Loto Negro"}));
  EXPECT_NE(f.s.veins().find("Guerra por las vetas"), std::string::npos);
  EXPECT_EQ(f.s.veins().find("Veta norte"), std::string::npos) << "no war state yet";
}

TEST(ClanScreenTest, NamesAreCutAsTheNameRulesCutThem) {
  EXPECT_EQ(ClanScreen::clan_name("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnop");
  // A name with nothing usable in it comes out empty instead of being replaced by some default.
  EXPECT_EQ(ClanScreen::clan_name("!!"), "");
  EXPECT_EQ(ClanScreen::invite_name("  Wen Li  "), "Wen Li");
  EXPECT_EQ(ClanScreen::invite_name("abcdefghijklmnopqrst"), "abcdefghijklmnop");
  EXPECT_EQ(ClanScreen::invite_name(""), "");
  EXPECT_EQ(ClanScreen::invite_name("::"), "") << "not the default name";
}

TEST(ClanScreenTest, ClanListJoinButtons) {
  Fixture f;
  f.s.open();
  List clans;
  // This entry leaves out level, capacity and the open flag on purpose. The row must then read as
  // level 1, with 30 places and open to join, so a short record is still drawn.
  clans.push_back(Dict{{"name", "Loto"}, {"count", 30}});
  clans.push_back(
      Dict{{"name", "Grulla"}, {"level", 3}, {"count", 4}, {"capacity", 40}, {"open", false}});
  f.s.set_clan(Dict{{"name", ""}, {"list", clans}});
  const auto rows = f.s.shown();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].title, "Loto  Nv. 1");
  EXPECT_EQ(rows[0].detail, "30 / 30 miembros");
  EXPECT_EQ(captions(rows[0]), Texts{"Unirse"});
  EXPECT_FALSE(rows[0].buttons[0]->disabled()) << "a full clan is the server's to refuse";
  EXPECT_EQ(captions(rows[1]), Texts{"Con invitación"});
  EXPECT_TRUE(rows[1].buttons[0]->disabled());
  rows[0].buttons[0]->pressed.emit();
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"join", "Loto"}));
}

TEST(ClanScreenTest, HallDepositAndDonations) {
  Fixture f;
  f.s.set_status(status_with(400));
  f.s.open();
  f.s.set_clan(in_clan("elder", List{member("Yo", "elder", 10)}));
  EXPECT_TRUE(f.s.hall_shown());
  EXPECT_EQ(f.s.hall_line(),
            "Anciano  ·  Clan nivel 2   (+2% experiencia, 35 lugares)\n"
            "Depósito: 1200 / 3000 cristales para el nivel 3");
  // At 400 crystals the first donation, which sends 100, can be pressed while the two others stay
  // barred.
  EXPECT_FALSE(f.s.donate_button(0)->disabled());
  EXPECT_TRUE(f.s.donate_button(1)->disabled());
  EXPECT_TRUE(f.s.donate_button(2)->disabled());
  f.s.donate_button(0)->pressed.emit();
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"donate", "100"}));
  // The in-tree check also looks at the parents, so it fails if the field itself is shown inside a
  // hidden box.
  EXPECT_TRUE(f.s.invite_field()->is_visible_in_tree());
  EXPECT_FALSE(f.s.gate_button()->is_visible()) << "an elder has no gate";
  f.s.invite_field()->set_text("  Wen!  ");
  f.s.invite_button()->pressed.emit();
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"invite", "Wen"}));
  // Sending the invitation clears the field, so a second press cannot repeat the same name by
  // accident.
  EXPECT_EQ(f.s.invite_field()->text(), "");

  // With `next` at 0 there is no goal to divide the 1200 by. The hall then shows the maximum text,
  // hides the donations and draws the bar full.
  f.s.set_clan(in_clan("leader", List{member("Yo", "leader", 10)}, 0));
  EXPECT_NE(f.s.hall_line().find("Depósito: nivel máximo"), std::string::npos);
  EXPECT_FALSE(f.s.donate_button(0)->is_visible_in_tree());
  EXPECT_DOUBLE_EQ(f.s.deposit_value(), f.s.deposit_max()) << "full at the highest level";
  EXPECT_EQ(f.s.gate_button()->text(), "Cerrar clan (solo invitación)");
  f.s.gate_button()->pressed.emit();
  // The record says the clan is open, so the gate button offers to close it and sends "close".
  EXPECT_EQ(f.sent.back().first, "close");
}

TEST(ClanScreenTest, ButtonsEachRankSees) {
  // Builds the rank list of a whole clan, one leader plus the given elders and subs, and counts it
  // with the shared rules. counts(1, 1) counts leader, elder and sub.
  const auto counts = [](int elders, int subs) {
    std::vector<std::string> ranks{"leader"};
    for (int i = 0; i < elders; ++i) ranks.push_back("elder");
    for (int i = 0; i < subs; ++i) ranks.push_back("sub");
    return ClanRanks::rank_counts(ranks);
  };
  // `mine` is the viewer's rank and `row` the rank of the member looked at. The counts cover the
  // whole clan, so they include the viewer or the row's member when either holds that rank.
  struct Case {
    const char* mine;
    const char* row;
    int elders, subs;
    Texts want;
  };
  // Promotion needs room in the rank above: a member loses "Ascender" once there are 4 elders, and
  // an elder loses it once there is a sub. Rows of equal or higher rank get no buttons. The order
  // of the captions matters too, because other tests pick buttons by position.
  const Case cases[] = {
      {"leader", "member", 0, 0, {"Ascender", "Echar", "Liderazgo"}},
      {"leader", "member", 4, 0, {"Echar", "Liderazgo"}},
      {"leader", "elder", 1, 0, {"Ascender", "Bajar", "Echar", "Liderazgo"}},
      {"leader", "elder", 1, 1, {"Bajar", "Echar", "Liderazgo"}},
      {"leader", "sub", 0, 1, {"Bajar", "Echar", "Liderazgo"}},
      {"sub", "member", 0, 1, {"Ascender", "Echar"}},
      {"sub", "member", 4, 1, {"Echar"}},
      {"sub", "elder", 1, 1, {"Bajar", "Echar"}},
      {"sub", "sub", 0, 1, {}},
      {"elder", "member", 1, 0, {"Echar"}},
      {"elder", "elder", 2, 0, {}},
      {"elder", "leader", 1, 0, {}},
      {"member", "member", 0, 0, {}},
      {"member", "elder", 1, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClanScreen::member_actions(c.mine, c.row, counts(c.elders, c.subs)), c.want)
        << c.mine << " on " << c.row << " with " << c.elders << " elders, " << c.subs << " subs";
  }
}

TEST(ClanScreenTest, MembersSortedAndTheirRequests) {
  Fixture f;
  f.s.open();
  f.s.set_clan(
      in_clan("leader", List{member("Bao", "member", 50, false), member("Yo", "leader", 10),
                             member("Ana", "member", 90), member("Lin", "elder", 5)}));
  const auto rows = f.s.shown();
  // Rank sorts before power: Lin, an elder with power 5, stands above Ana, a member with 90. Bao,
  // with less power and offline, comes last.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].title, "Yo  ·  Líder");
  EXPECT_TRUE(rows[0].buttons.empty()) << "the own row";
  EXPECT_EQ(rows[1].title, "Lin  ·  Anciano");
  EXPECT_EQ(rows[2].title, "Ana  ·  Miembro");
  EXPECT_EQ(rows[3].title, "Bao  ·  Miembro");
  EXPECT_EQ(rows[3].detail, "Nv. 20   Poder 50   Donó 0");
  // Ana's first button is "Ascender", and the request carries the name and the new rank joined by
  // a colon.
  rows[2].buttons[0]->pressed.emit();
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"rank", "Ana:elder"}));
  // Lin's buttons are Ascender, Bajar, Echar and Liderazgo, as no sub exists yet. Index 1
  // therefore lowers the rank and index 2 expels.
  rows[1].buttons[1]->pressed.emit();
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"rank", "Lin:member"}));
  rows[1].buttons[2]->pressed.emit();
  EXPECT_EQ(f.sent.back(), (std::pair<std::string, std::string>{"kick", "Lin"}));
}

TEST(ClanScreenTest, HandOverAndLeaveNeedTwoPresses) {
  Fixture f;
  f.s.open();
  const Dict record = in_clan("leader", List{member("Yo", "leader", 10), member("Ana", "member", 9),
                                             member("Bao", "member", 8)});
  f.s.set_clan(record);
  // Drops the refresh sent on opening, so the checks below see what the presses send.
  f.sent.clear();
  f.s.shown()[1].buttons.back()->pressed.emit();
  EXPECT_TRUE(f.sent.empty());
  // The rows are fetched again after a press instead of being kept, so the check reads the buttons
  // as they are now.
  EXPECT_EQ(f.s.shown()[1].buttons.back()->text(), "Confirmar");
  f.s.shown()[2].buttons.back()->pressed.emit();
  EXPECT_EQ(f.s.shown()[1].buttons.back()->text(), "Liderazgo") << "moved to the second";
  EXPECT_EQ(f.s.shown()[2].buttons.back()->text(), "Confirmar");
  // The record is the very same one, yet it still disarms the button. The next press arms it again
  // and the one after that sends.
  f.s.set_clan(record);
  EXPECT_EQ(f.s.shown()[2].buttons.back()->text(), "Liderazgo") << "a new record disarms it";
  f.s.shown()[2].buttons.back()->pressed.emit();
  f.s.shown()[2].buttons.back()->pressed.emit();
  // Four hand-over presses end in a single request, for the member whose button was pressed twice
  // in a row.
  EXPECT_EQ(f.sent, (Sent{{"transfer", "Bao"}}));

  f.sent.clear();
  f.s.leave_button()->pressed.emit();
  EXPECT_EQ(f.s.leave_button()->text(), "Confirmar salida");
  EXPECT_TRUE(f.sent.empty());
  f.s.hide();
  f.s.open();
  EXPECT_EQ(f.s.leave_button()->text(), "Abandonar clan") << "reopening starts over";
  f.s.leave_button()->pressed.emit();
  f.s.leave_button()->pressed.emit();
  // The refresh comes from reopening. Of the three leave presses, the one before hiding was
  // forgotten, the next armed the button and the last one sent.
  EXPECT_EQ(f.sent, (Sent{{"refresh", ""}, {"leave", ""}}));
}

TEST(ClanScreenTest, VeinOwners) {
  Fixture f;
  f.s.open();
  // Owners are given by position: the first is the north vein, the second the east and the third
  // the west. An entry without an owner reads "libre".
  f.s.set_war(List{"Loto", "", "Grulla", "", "", ""});
  EXPECT_NE(f.s.veins().find("Veta norte:  Loto\nVeta este:  libre\nVeta oeste:  Grulla"),
            std::string::npos)
      << f.s.veins();
  EXPECT_NE(f.s.veins().find("Tu clan saca +2 cristales por extracción."), std::string::npos);
}

}  // namespace
