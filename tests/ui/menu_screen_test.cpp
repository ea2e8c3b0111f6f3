// The game menu: its pure rules (claim total, badge marks, the server clock and its wrap, grid
// columns, resource rows and amounts), the choices and the notice, the backdrop, and how the
// HUD routes a choice.
#include "ui/menu_screen.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "shared/net.hpp"
#include "tests/engine/input/events.hpp"
#include "ui/hud.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

using Marks = std::vector<std::string>;

// Builds a badge record from literals, used both for the pure rules and as the record the server
// would send.
Dict counts(std::initializer_list<std::pair<const char*, int64_t>> kv) {
  Dict d;
  for (const auto& [k, v] : kv) d.set(k, v);
  return d;
}

TEST(MenuRules, BadgeCountsMarkTilesAndAddUpWithoutRooms) {
  // The total is 2 + 1 + 1 + 1 = 5; the 3 rooms are left out of it but still mark their tile.
  // "checkin" marks the tile "events", and "chest" adds to the total without marking anything.
  const Dict c = counts({{"missions", 2},
                         {"checkin", 1},
                         {"board", 0},
                         {"cultivo", 1},
                         {"mail", 0},
                         {"rooms", 3},
                         {"chest", 1}});
  EXPECT_EQ(MenuScreen::marks_for(c), (Marks{"missions", "events", "cultivo", "rooms"}));
  EXPECT_EQ(MenuScreen::claim_total(c), 5);
  // A negative count is treated as 0: the total is 1, not -3, and "missions" gets no mark.
  const Dict negative = counts({{"missions", -4}, {"board", 1}});
  EXPECT_EQ(MenuScreen::claim_total(negative), 1);
  EXPECT_EQ(MenuScreen::marks_for(negative), (Marks{"board"}));
  EXPECT_EQ(MenuScreen::claim_total({}), 0);
}

TEST(MenuRules, DailyRecordMarksMissionsAndCheckIn) {
  // An empty record must give no marks, although it holds no check-in day either; a missing record
  // is not an open check-in.
  EXPECT_TRUE(MenuScreen::badges_for({}).empty());
  Dict daily;
  daily.set("day", "2027-01-01");
  daily.set("checkin_day", "2026-12-31");
  daily.set("progress", Dict{});
  daily.set("claimed", List{});
  EXPECT_EQ(MenuScreen::badges_for(daily), (Marks{"events"})) << "only the check-in is open";
  daily.set("checkin_day", "2027-01-01");
  EXPECT_TRUE(MenuScreen::badges_for(daily).empty());
}

TEST(MenuRules, ServerClockWrapsAtMidnightAndFallsBackToLocal) {
  // The offset is server time minus local time, both in seconds of the day: the server stood at
  // 86390 when the local clock stood at 10.
  const double offset = 86390.0 - 10.0;
  EXPECT_DOUBLE_EQ(offset, 86380.0);
  struct Case {
    double offset, local;
    const char* text;
  };
  // Offset plus local time wraps in both directions. 86380 + 80 = 86460, which is 60 s past
  // midnight, 00:01; -7200 + 3600 = -3600, which becomes 82800, 23:00. Seconds are cut, not
  // rounded, so 45296.9 (12:34:56) reads 12:34. With NO_CLOCK the sum is not used and the local
  // text is shortened to 09:15.
  for (const Case& c :
       {Case{offset, 80.0, "00:01"}, Case{offset, 10.0, "23:59"}, Case{-7200.0, 3600.0, "23:00"},
        Case{0.0, 45296.9, "12:34"}, Case{MenuScreen::NO_CLOCK, 0.0, "09:15"}}) {
    EXPECT_EQ(MenuScreen::clock_text(c.offset, c.local, "09:15:42"), c.text) << c.local;
  }
}

TEST(MenuRules, ColumnsResourcesAndAmounts) {
  // The fourth column starts at exactly 1100, so one pixel less still gives three.
  EXPECT_EQ(MenuScreen::columns_for(1099.0f), 3);
  EXPECT_EQ(MenuScreen::columns_for(1100.0f), 4);
  EXPECT_EQ(MenuScreen::amount_text(-1500), "-1.500");
  EXPECT_EQ(MenuScreen::amount_text(999), "999");
  EXPECT_EQ(MenuScreen::amount_text(1234567), "1.234.567");
  Dict status = BaseScreen::default_status();
  status.set("gold", 1500);
  // A resource is left out when the status has no such key, not when its amount is 0, which is why
  // the potions at 0 keep their row.
  const auto rows = MenuScreen::resource_rows(status);
  std::vector<std::string> names;
  for (const auto& r : rows) names.push_back(r.name);
  EXPECT_EQ(names,
            (Marks{"Oro", "Cristal Zerav", "Hierro Abisal", "Pociones de vida", "Pociones de chi"}))
      << "no jade, honour or clan coins in the HUD's status";
  EXPECT_EQ(rows[0].icon, "gold");
  EXPECT_EQ(rows[0].value, 1500);
  EXPECT_EQ(rows[3].value, 0) << "potion_hp 0 still shows";
}

// Members are initialised in the order they are declared, and the references point at nodes owned
// by the tree, so the tree has to stay first.
struct MenuFixture : ::testing::Test {
  SceneTree tree;
  ui::Gui& gui = tree.root().make_child<ui::Gui>();
  Net::Hub& hub = tree.root().make_child<Net::Hub>();
  MenuScreen& menu = tree.root().make_child<ui::CanvasLayer>("Capa", 0).make_child<MenuScreen>();
  std::vector<std::string> chosen, urls;
  void SetUp() override {
    gui.set_screen_size({1280, 720});
    menu.chosen.connect([this](const std::string& id) { chosen.push_back(id); });
    // Replacing open_url records the address, so the test opens no browser.
    menu.open_url = [this](const std::string& u) { urls.push_back(u); };
  }
  // Advances in frames of 1/60 s, as the game would, so that timed fades run. The 1e-9 keeps
  // rounding in the sum from adding a frame: 0.5 s is 30 frames.
  void step(double seconds) {
    for (double t = 0.0; t < seconds - 1e-9; t += 1.0 / 60.0) tree.step(1.0 / 60.0);
  }
};

TEST_F(MenuFixture, TilesShortcutsAndTheNotice) {
  menu.open();
  EXPECT_TRUE(menu.is_visible());
  menu.tile("gear")->pressed.emit();
  EXPECT_EQ(chosen, (Marks{"gear"}));
  EXPECT_FALSE(menu.is_visible()) << "a choice hides the menu";

  menu.open();
  menu.tile("craft")->pressed.emit();
  EXPECT_TRUE(menu.is_visible()) << "not available: the menu stays";
  EXPECT_EQ(menu.notice_text(), "Próximamente");
  // The second press comes 1.3 s after the first. After 1.2 s more the first notice would be 2.5 s
  // old and gone, so full alpha can only come from the restart. At 1.8 s the second has faded too,
  // which puts a notice's length between those two times.
  step(0.5);
  EXPECT_FLOAT_EQ(menu.notice_alpha(), 1.0f);
  step(0.8);
  menu.tile("ranking")->pressed.emit();  // restarts rather than stacking two
  step(1.2);
  EXPECT_FLOAT_EQ(menu.notice_alpha(), 1.0f) << "the first notice's fade-out no longer runs";
  step(0.6);
  EXPECT_LT(menu.notice_alpha(), 0.01f);

  menu.shortcut("community")->pressed.emit();
  EXPECT_EQ(urls, (Marks{std::string(MenuScreen::COMMUNITY_URL)}));
  EXPECT_TRUE(menu.is_visible());
  menu.shortcut("quality")->pressed.emit();
  // The list still holds only "gear" and "quality": the unavailable tiles and the community
  // shortcut did not emit a choice.
  EXPECT_EQ(chosen, (Marks{"gear", "quality"}));
  EXPECT_FALSE(menu.is_visible());
  EXPECT_EQ(menu.resources(), "") << "no title row, no resources line";
}

TEST_F(MenuFixture, BadgesColumnsClockAndBackdrop) {
  Dict daily;
  daily.set("day", "2027-01-01");
  daily.set("checkin_day", "2026-12-31");
  menu.set_daily(daily);
  gui.set_screen_size({1099, 720});
  menu.open();
  EXPECT_EQ(menu.columns(), 3);
  EXPECT_TRUE(menu.badge_shown("events"));
  // The server's counts replace the marks of the daily record and are not merged with them:
  // "events" disappears although the check-in is still open there.
  menu.set_server_badges(counts({{"board", 2}}));
  EXPECT_FALSE(menu.badge_shown("events")) << "badge counts decide once they arrived";
  EXPECT_TRUE(menu.badge_shown("board"));
  menu.set_server_badges({});
  EXPECT_TRUE(menu.badge_shown("events")) << "an empty record hands back to the daily record";

  // The clock label is refreshed by passing frames, so the tree has to step before it is read,
  // here and again after the new offset.
  step(0.1);
  EXPECT_NE(menu.clock_label().find("\nHora del servidor"), std::string::npos);
  Dict self;
  // Clock 0 is midnight on the server, so the offset is minus the local seconds of the day. The 2
  // s tolerance covers the local clock moving on between the emit and the check.
  self.set("clock", 0);
  hub.self_received.emit(self);
  EXPECT_NEAR(menu.clock_offset(), -MenuScreen::seconds_today(), 2.0);
  step(0.1);
  EXPECT_EQ(menu.clock_label().substr(0, 5), "00:00");

  gui.set_screen_size({1100, 720});
  menu.open();
  EXPECT_EQ(menu.columns(), 4);
  tree.step(1.0 / 60.0);
  // The press goes in through the Gui, not straight to the menu, so finding the control under the
  // pointer is tested too. A frame runs before it and another after it.
  auto press = test::button_event(input::MOUSE_LEFT, true, {550.0f, 300.0f});
  gui.input(press);
  tree.step(1.0 / 60.0);
  EXPECT_FALSE(menu.is_visible()) << "a press on the backdrop closes the menu";
}

TEST(MenuInHud, ChoicesOpenScreensAndBadgesReachTheQuickButton) {
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  auto& hub = tree.root().make_child<Net::Hub>();
  auto& hud = tree.root().make_child<Hud>();
  // The HUD hands out its screens by a general type. The cast gives null if another kind of screen
  // sits under MENU, and the ASSERT then stops the test before the pointer is used.
  auto* menu = dynamic_cast<MenuScreen*>(hud.screen(ScreenId::MENU));
  ASSERT_NE(menu, nullptr);
  hud.open_screen("menu");
  menu->tile("war")->pressed.emit();
  EXPECT_TRUE(hud.screen(ScreenId::CLAN)->is_visible()) << "war opens the clan screen";
  EXPECT_FALSE(menu->is_visible());
  // The test touches only the hub; the record must reach the menu through the HUD's own wiring,
  // with no direct call to set_server_badges.
  hub.event_received.emit("badges", counts({{"missions", 2}, {"rooms", 3}}));
  EXPECT_EQ(menu->server_badges().get_int("missions"), 2);
}

}  // namespace
