// The HUD's feeders from a recorded own-player entry: the panel, bars and arcs, the technique,
// potion, scroll, mount, ultimate and dash buttons, the channel caption, the purse, the rules
// line, the event line's precedence, badges, AUTO, the ping's tones and the status line.
#include "engine/core/scene_tree.hpp"
#include "engine/ui/gui.hpp"
#include "shared/boss_schedule.hpp"
#include "shared/combat.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"
#include "ui/combat_arcs.hpp"
#include "ui/hud.hpp"
#include "ui/mobility_arcs.hpp"
#include "ui/player_panel.hpp"
#include "ui/quick_button.hpp"
#include "ui/skill_button.hpp"
#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zerav;

namespace {

// An own entry as the main scene controller hands it over, self record merged.
Dict recorded_entry() {
  return Dict{{"level", int64_t(2)},
              {"power", 1234567.0},
              {"posture", int64_t(2)},
              {"hp", 300.0},
              {"max_hp", 940.0},
              {"chi", 100.0},
              {"max_chi", 410.0},
              {"crystals", int64_t(17)},
              {"steel", int64_t(4)},
              {"xp", int64_t(0)},
              {"channel", 0.4},
              {"cooldowns", Dict{{"attack", 0.3}, {"skill", 1.5}, {"potion_hp", 4.0}}},
              {"potions", Dict{{"potion_hp", int64_t(3)}, {"potion_chi_5", int64_t(2)}}},
              {"travel_cd", 2.5},
              {"mount", Dict{{"mounted", true},
                             {"summon_left", 0.25},
                             {"cooldown", 1.5},
                             {"active", "mist_wolf_mount"}}},
              {"ultimate", 40.0},
              {"hero", "mei"},
              {"pos", glm::vec3(0.0f)},
              {"wanted", false}};
}

struct Fixture {
  SceneTree tree;
  Hud* hud = nullptr;
  Fixture() {
    tree.root().make_child<ui::Gui>();
    hud = &tree.root().make_child<Hud>();
    hud->show_game("Mei");
  }
  SkillButton& action(const std::string& a) { return *hud->layer->actions.at(a); }
};

TEST(HudFeeders, AnOwnEntryReachesEveryWidget) {
  Fixture f;
  Hud& hud = *f.hud;
  hud.set_player(recorded_entry(), int64_t(Rules::Zone::SAFE), 0.6);
  GameLayer& l = *hud.layer;
  EXPECT_EQ(l.panel->level(), 2);
  EXPECT_EQ(l.panel->power(), 1234567);
  EXPECT_EQ(l.panel->mode_chip().text(), "Hostil");
  EXPECT_DOUBLE_EQ(l.panel->hp->max_value, 940.0);
  EXPECT_DOUBLE_EQ(l.panel->hp->value(), 300.0);
  EXPECT_DOUBLE_EQ(l.panel->chi->value(), 100.0);
  EXPECT_DOUBLE_EQ(l.combat->health().x, 300.0);
  EXPECT_EQ(hud.screen_status().get_int("crystals"), 17);
  EXPECT_EQ(hud.screen_status().get_int("max_hp"), 940);
  EXPECT_EQ(l.purse->crystals(), 17);
  EXPECT_FLOAT_EQ(l.purse->pop(), 1.0f);  // the first count does not jump
  EXPECT_EQ(l.purse->steel(), 4);

  // Techniques: the fraction of the full cooldown, and the lock below the unlock level.
  EXPECT_NEAR(f.action("attack").cooldown(), 0.3 / 0.6, 1e-9);
  EXPECT_DOUBLE_EQ(f.action("attack").seconds(), 0.3);
  EXPECT_NEAR(f.action("skill").cooldown(), 0.5, 1e-9);
  EXPECT_EQ(f.action("whirl").locked_level(), 0);  // unlocked at level 2
  EXPECT_EQ(f.action("bolt").locked_level(), 3);
  // Potions: the bag's best usable grade; a grade 5 needs a higher level, so the chi slot
  // shows the grade-2 icon and no count.
  EXPECT_EQ(l.potion_hp->count(), 3);
  EXPECT_NEAR(l.potion_hp->cooldown(), 0.5, 1e-9);
  EXPECT_EQ(l.potion_hp->art_override(), "items/potion_hp_2_64");
  EXPECT_EQ(l.potion_chi->count(), 0);
  EXPECT_EQ(l.potion_chi->art_override(), "items/potion_chi_2_64");
  EXPECT_EQ(l.potion_chi->tooltip_text(), "Poción de Chi Común");
  EXPECT_NEAR(l.scroll->cooldown(), 0.5, 1e-9);
  EXPECT_EQ(l.scroll->count(), 0);
  // Mount: riding, summoning (three quarters done), waiting to remount.
  EXPECT_TRUE(f.action("mount").lit());
  EXPECT_NEAR(f.action("mount").progress(), 0.75, 1e-9);
  EXPECT_NEAR(f.action("mount").cooldown(), 0.5, 1e-9);
  EXPECT_EQ(f.action("ultimate").caption, "40%");
  EXPECT_NEAR(f.action("ultimate").cooldown(), 0.6, 1e-9);
  EXPECT_NEAR(f.action("dash").cooldown(), 0.5, 1e-9);
  EXPECT_NEAR(l.mobility->dash(), 0.5, 1e-9);
  // The techniques are named for the hero, in their hover texts.
  EXPECT_EQ(f.action("attack").hero(), "mei");
  EXPECT_FALSE(f.action("attack").caption.empty());
  EXPECT_EQ(f.action("attack").tooltip_text(), f.action("attack").caption + " [1]");
  EXPECT_FALSE(f.action("ultimate").tooltip_text().empty());
  // Mining: the caption counts down the rest of an extraction.
  EXPECT_TRUE(l.channel->is_visible());
  EXPECT_EQ(l.channel_caption->text(), "Extrayendo Cristal Zerav... 1.5 s");
  EXPECT_FALSE(l.rules_line->text().empty());

  // A full charge reads "Lista"; travelling replaces mining in the channel.
  Dict e = recorded_entry();
  e.set("ultimate", 100.0);
  e.set("cast", 0.5);
  e.set("cast_name", "Refugio");
  hud.set_player(e, int64_t(Rules::Zone::ROAD), 0.0);
  EXPECT_EQ(f.action("ultimate").caption, "Lista");
  EXPECT_EQ(l.channel_caption->text(), "Viajando a Refugio... 1.5 s");
  EXPECT_EQ(l.channel->color, UI::JADE);

  // More crystals: the count jumps and settles back within a quarter of a second.
  e.set("crystals", int64_t(18));
  hud.set_player(e, int64_t(Rules::Zone::ROAD), 0.0);
  f.tree.step(1.0 / 60.0);
  EXPECT_GT(l.purse->pop(), 1.15f);
  for (int i = 0; i < 20; ++i) f.tree.step(1.0 / 60.0);
  EXPECT_FLOAT_EQ(l.purse->pop(), 1.0f);
}

TEST(HudFeeders, EventLinePrecedenceAndColours) {
  struct Case {
    Dict world;
    std::string text;
    ui::Color colour;
  };
  const std::vector<Case> cases = {
      {Dict{{"room", "Sala del Eco"}, {"left", 60.0}, {"chest", 30.0}}, "Sala del Eco   1:00",
       ui::lightened(UI::VERMILION, 0.3f)},
      {Dict{{"room", "Sala del Eco"}, {"left", 61.0}}, "Sala del Eco   1:01", UI::GOLD_LIGHT},
      {Dict{{"chest", 45.0}, {"chest_kind", "nada:x"}, {"boss_in", 10.0}},
       "Botín en disputa   0:45", UI::GOLD_LIGHT},
      {Dict{{"boss_in", 31.0}}, "", UI::GOLD_LIGHT},
      {Dict{{"boss_in", 30.0}}, "Jefe del Valle en 0:30", UI::GOLD_LIGHT},
      {Dict{}, "", UI::GOLD_LIGHT},
  };
  for (const Case& k : cases) {
    const Hud::EventLine line = Hud::event_line(k.world);
    EXPECT_EQ(line.text, k.text);
    EXPECT_EQ(line.colour, k.colour) << k.text;
  }
}

TEST(HudFeeders, PingTonesStatusLineBadgesAndAuto) {
  EXPECT_EQ(Hud::ping_color(100), UI::JADE);
  EXPECT_EQ(Hud::ping_color(101), ui::rgb(0xe0a93b));
  EXPECT_EQ(Hud::ping_color(200), ui::rgb(0xe0a93b));
  EXPECT_EQ(Hud::ping_color(201), ui::lightened(UI::VERMILION, 0.2f));
  EXPECT_EQ(Hud::status_text(0.123456, "09:05"), "EXP 12.3456%   09:05");
  EXPECT_EQ(Hud::status_text(2.0, "09:05", 80), "EXP 100.0000%   09:05   Bat. 80%");

  Fixture f;
  Hud& hud = *f.hud;
  hud.set_auto(true);
  EXPECT_TRUE(hud.layer->auto_attack->on());
  EXPECT_TRUE(hud.layer->auto_gather->on());
  EXPECT_EQ(hud.layer->auto_attack->tooltip_text(), "Auto ataque: prendido");
  hud.set_auto(false, true);
  EXPECT_FALSE(hud.layer->auto_attack->on());
  EXPECT_TRUE(hud.layer->auto_gather->on());
  EXPECT_EQ(hud.layer->auto_attack->tooltip_text(), "Auto ataque");

  // The player's own toggle goes out; set_auto never does.
  std::vector<std::pair<std::string, bool>> sent;
  hud.auto_toggled.connect([&](const std::string& k, bool on) { sent.emplace_back(k, on); });
  hud.set_auto(true, true);
  EXPECT_TRUE(sent.empty());
  hud.layer->auto_attack->set_pressed(false);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<std::string, bool>{"attack", false}));

  // The status tick: once a second while the game layer shows.
  hud.status_tick(1.0);
  EXPECT_EQ(hud.layer->status_line->text().rfind("EXP 0.0000%   ", 0), 0u);

  // Potion slot rules, as a table.
  EXPECT_EQ(Hud::potion_slot(Dict{{"potion_hp_5", int64_t(4)}}, "potion_hp", 1).grade, 2);
  EXPECT_EQ(Hud::potion_slot(Dict{{"potion_hp_5", int64_t(4)}}, "potion_hp", 1).count, 0);
  EXPECT_EQ(Hud::potion_slot(Dict{}, "potion_hp", 1).tooltip, "Poción de Vida Común");
}

TEST(HudFeeders, ShortAndNarrowWindowsRefitTheGameLayer) {
  Fixture f;
  ui::Gui& gui = *ui::Gui::of(&f.tree);
  struct Case {
    glm::ivec2 window;
    float factor, row_x;
  };
  // 1024 x 768 is 960 logical units wide: narrow. 960 x 540 is short: enlarged and narrow.
  for (const Case& k : {Case{{1920, 1080}, 1.0f, 330.0f}, Case{{1024, 768}, 1.0f, 160.0f},
                        Case{{960, 540}, 0.85f / 0.75f, 160.0f}}) {
    gui.set_screen_size(k.window);
    f.tree.step(1.0 / 60.0);
    EXPECT_NEAR(f.hud->layer->factor(), k.factor, 1e-5f) << k.window.x;
    EXPECT_FLOAT_EQ(f.hud->layer->potion_hp->position().x, k.row_x) << k.window.x;
    // The layer, scaled, covers the root exactly: the attack button stays in the corner.
    const ui::Rect2 attack = f.action("attack").global_rect();
    EXPECT_NEAR(attack.end().x, gui.logical_size().x - 28.0f * k.factor, 0.5f) << k.window.x;
  }
}

TEST(HudFeeders, ButtonsRaiseTheHudsRequests) {
  Fixture f;
  Hud& hud = *f.hud;
  std::vector<std::string> actions;
  std::vector<bool> jumps;
  int quality = 0;
  hud.action_pressed.connect([&](const std::string& a) { actions.push_back(a); });
  hud.jump_held.connect([&](bool held) { jumps.push_back(held); });
  hud.quality_pressed.connect([&] { ++quality; });
  f.action("bolt").pressed.emit();
  f.action("jump").button_down.emit();
  f.action("jump").button_up.emit();
  hud.layer->potion_chi->pressed.emit();
  hud.layer->quick.at("settings")->pressed.emit();
  hud.layer->quick.at("camera")->pressed.emit();
  hud.layer->panel->mode_pressed.emit();
  EXPECT_EQ(actions, (std::vector<std::string>{"bolt", "jump", "potion_chi", "camera", "mode"}));
  EXPECT_EQ(jumps, (std::vector<bool>{true, false}));
  EXPECT_EQ(quality, 1);
  hud.layer->quick.at("mail")->pressed.emit();
  EXPECT_EQ(hud.notice(), "Próximamente");
}

TEST(HudFeeders, NoticesZoneBossTimerGoalsAndDialogueReachTheirWidgets) {
  SceneTree tree;
  tree.root().make_child<ui::Gui>();
  Net::Hub& hub = tree.root().make_child<Net::Hub>();
  Hud& hud = tree.root().make_child<Hud>();
  hud.show_game("Mei");

  // Alerts on the banner, in their tone; loot and achievements in the notice feed.
  hud.alert("Cuidado");
  EXPECT_EQ(hud.banner->text(), "Cuidado");
  EXPECT_EQ(hud.banner->tone(), UI::VERMILION);
  hud.alert("Peligro", ui::rgb(0xe0a93b));
  EXPECT_EQ(hud.banner->tone(), ui::rgb(0xe0a93b));
  hud.loot(Dict{{"slot", "weapon"}, {"rarity", int64_t(9)}, {"grade", int64_t(1)}}, true);
  ASSERT_EQ(hud.feed->count(), 1);
  EXPECT_TRUE(hud.feed->rows()[0].text.starts_with("Fabricaste: "));
  EXPECT_EQ(hud.feed->rows()[0].colour, ui::rgb(0xffc24a)) << "rarity clamped to legendary";
  hud.achievement("Subiste al nivel 2");
  EXPECT_EQ(hud.feed->rows().back().colour, UI::GOLD_LIGHT);
  // The "gains" event goes whole to the gain feed.
  hub.event_received.emit("gains", Dict{{"xp", int64_t(50)}});
  ASSERT_EQ(hud.gains->count(), 1);
  EXPECT_EQ(hud.gains->rows()[0].text, "+50 EXP");

  // A zone change names the zone in its tone and fades the banner in.
  Dict entry = recorded_entry();
  hud.set_player(entry, int64_t(Rules::Zone::SAFE), 0.0);
  EXPECT_TRUE(hud.zone_banner->is_visible());
  EXPECT_EQ(hud.zone_banner->zone(), hud.zone_label);
  EXPECT_EQ(hud.zone_banner->tone(), UI::JADE);
  EXPECT_FLOAT_EQ(hud.zone_banner->modulate().a, 0.0f);
  tree.step(0.3);
  EXPECT_FLOAT_EQ(hud.zone_banner->modulate().a, 1.0f);
  hud.warn_contested("Zona de disputa");
  EXPECT_EQ(hud.notice(), "Zona de disputa");
  tree.step(0.12);
  EXPECT_GT(hud.zone_banner->self_modulate().r, 1.5f) << "the banner flashes red";
  for (int i = 0; i < 70; ++i) tree.step(0.01);
  EXPECT_FLOAT_EQ(hud.zone_banner->self_modulate().g, 1.0f);

  // The field boss's countdown from the world status.
  hud.set_world(Dict{{"boss_in", 95.0}, {"boss", "nadie"}}, 0, "");
  const int64_t world = BossSchedule::seconds_to_world(BossSchedule::local_now());
  if (world > BossTimer::WORLD_SHOWN || world <= 0) {
    EXPECT_TRUE(hud.boss_timer->is_visible());
    EXPECT_EQ(hud.boss_timer->shown().text, "Jefe de campo");
    EXPECT_EQ(hud.boss_timer->shown().clock, "1:35");
  }

  // The daily record reaches the tracker, the story line the quest line and the tracker.
  hud.set_daily(Dict{{"day", "2027-01-01"}, {"checkin_day", ""}});
  EXPECT_TRUE(hud.tracker->is_visible());
  const Dict line{{"title", "1. La voz del Refugio"}, {"detail", "Hablá"}, {"locked", false}};
  hud.set_story_line(line);
  EXPECT_TRUE(hud.quest_line->is_visible());
  EXPECT_EQ(hud.tracker->story_text(), "Misión: La voz del Refugio");
  std::vector<std::string> opened;
  int followed = 0;
  hud.story_pressed.connect([&] { ++followed; });
  hud.quest_line->pressed.emit();
  hud.tracker->story_pressed.emit();
  EXPECT_EQ(followed, 2);
  hud.tracker->open_pressed.emit("events");
  EXPECT_TRUE(hud.screen("events")->is_visible());

  // The dialogue's signals leave as the HUD's, and Escape closes it.
  std::vector<std::string> asked;
  hud.story_shortcut.connect([&](const std::string& a) { asked.push_back(a); });
  hud.story_buy.connect(
      [&](const std::string& k, const std::string& i) { asked.push_back(k + ":" + i); });
  hud.dialog->open("jin_bao", Dict{{"quest", Dict{{"step", int64_t(0)}}}}, {});
  hud.open_screen("gear");
  EXPECT_FALSE(hud.dialog->is_visible()) << "opening a screen hides the box";
  hud.close_screens();
  hud.dialog->open("jin_bao", Dict{{"quest", Dict{{"step", int64_t(0)}}}}, {});
  hud.dialog->buttons().front()->pressed.emit();
  hud.dialog->shortcut.emit("hunt");
  EXPECT_EQ(asked, (std::vector<std::string>{"shop:", "hunt"}));
  EXPECT_TRUE(hud.close_screens());
  EXPECT_FALSE(hud.dialog->is_visible());
}

}  // namespace
