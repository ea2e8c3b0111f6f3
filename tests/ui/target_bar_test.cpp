// The target bar and its effect book: the book's rules (replacing, pruning, the eight that end
// soonest, icon names), the title, health-text and mark rules, the enrage announcements and
// pulse, redrawing only on a change, the drawn title, marks and icons, the icon tooltip after
// a touch hold, notices from the hub, the HUD's alert for an enraged target and its raid bar.
#include "ui/target_bar.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/ui/canvas.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/net.hpp"
#include "shared/raid_rules.hpp"
#include "ui/hud.hpp"
#include "ui/stat_bar.hpp"
#include "ui/status_row.hpp"
#include "ui/target_effects.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zerav;

namespace {

Dict notice(std::string fx, int64_t monster, double left) {
  return Dict{{"fx", std::move(fx)}, {"monster", monster}, {"left", left}};
}

TEST(TargetEffects, TheBookKeepsTheLatestEndPrunesAndShowsTheEightEndingSoonest) {
  using namespace TargetEffects;
  EXPECT_EQ(key_of(Dict{{"monster", 4}}), "m:4");
  EXPECT_EQ(key_of(Dict{{"player", 9}}), "p:9");
  EXPECT_EQ(key_of(Dict{{"fx", "poison"}}), "");

  Book b = add({}, notice("poison", 4, 20.0), 1000);
  b = add(b, notice("poison", 4, 5.0), 1000);  // a later notice wins, even a sooner one
  ASSERT_EQ(active(b, "m:4", 1000).size(), 1u);
  EXPECT_DOUBLE_EQ(active(b, "m:4", 1000)[0].left, 5.0);
  EXPECT_TRUE(active(b, "m:4", 6000).empty());  // ended at 6000: never shown

  // Nothing but pruning for a notice without target, effect or time left.
  for (const Dict& bad : {Dict{{"fx", "x"}, {"left", 3.0}}, notice("", 4, 3.0), notice("x", 4, 0.0),
                          notice("x", 4, -1.0), notice("x", 4, std::nan(""))}) {
    const Book after = add(b, bad, 7000);
    EXPECT_TRUE(after.empty()) << bad.get_text("fx");  // poison ended: the target went too
  }

  Book ten;
  for (int i = 0; i < 10; ++i) ten = add(ten, notice("fx" + std::to_string(i), 1, 30.0 - i), 0);
  const auto shown = active(ten, "m:1", 0);
  ASSERT_EQ(shown.size(), size_t(MAX_SHOWN));
  EXPECT_EQ(shown.front().id, "fx9");  // 21 s left
  EXPECT_EQ(shown.back().id, "fx2");
  EXPECT_TRUE(active(ten, "p:1", 0).empty());

  EXPECT_EQ(icon_of("poison"), "debuff_poison");
  EXPECT_EQ(icon_of("atk_up"), "buff_attack");
  // The own row's choice: a definition without an icon gives its kind's generic icon, an id
  // without a definition the debuff's.
  EXPECT_EQ(icon_of("sleep"), "debuff_stun");
  EXPECT_EQ(icon_of("no_such"), "debuff_stun");
  EXPECT_EQ(icon_of("pvp_lock"), "pvp_lock");
}

TEST(TargetBarRules, TitlesHealthTextsMarksAndNumbers) {
  struct Title {
    std::string title, tag, name, level;
  };
  for (const Title& t : std::vector<Title>{
           {"Élite  Golem de piedra  Nv. 12", "Élite", "Golem de piedra", "12"},
           {"Lobo  Nv. 3", "", "Lobo", "3"},
           {"Conquistando la veta", "", "Conquistando la veta", ""},
           {"Ana  Nv. 4  Nv. 5", "", "Ana", "4"},
       }) {
    const auto p = TargetBar::parts(t.title);
    EXPECT_EQ(p.tag, t.tag) << t.title;
    EXPECT_EQ(p.name, t.name) << t.title;
    EXPECT_EQ(p.level, t.level) << t.title;
  }
  struct Text {
    std::string detail, want;
  };
  for (const Text& t : std::vector<Text>{{"1500 / 3000", "HP 1.500 / 3.000"},
                                         {"7 / 12", "HP 7 / 12"},
                                         {"45%", "45%"},
                                         {"3 extracciones restantes", "3 extracciones restantes"},
                                         {"1 / 2 / 3", "1 / 2 / 3"},
                                         {"a / 3", "a / 3"}})
    EXPECT_EQ(TargetBar::hp_text(t.detail), t.want) << t.detail;
  EXPECT_EQ(StatBar::grouped(1234567), "1.234.567");
  EXPECT_EQ(StatBar::grouped(-1234), "-1.234");
  EXPECT_EQ(StatBar::grouped(999), "999");
  EXPECT_EQ(StatBar::grouped(0), "0");
  EXPECT_FLOAT_EQ(TargetBar::mark_x(0.5), 226.0f);
  EXPECT_FLOAT_EQ(TargetBar::mark_x(1.7), 396.0f);
  EXPECT_EQ(TargetBar::fx_index_at(85.0f, 3), 2);
  EXPECT_EQ(TargetBar::fx_index_at(125.0f, 3), -1);
  EXPECT_EQ(TargetBar::fx_index_at(-1.0f, 3), -1);
  EXPECT_EQ(StatusRow::time_text(75.0), "1:15");
  EXPECT_EQ(StatusRow::time_text(4.2), "5s");
  EXPECT_EQ(StatusRow::time_text(-1.0), "");
  const auto lines = TargetBar::fx_tooltip({"poison", 4.5});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Quedan 5s");
}

TEST(TargetBar, EnragingIsAnnouncedOnceAndAgainAfterLeavingTheRange) {
  TargetBar bar;
  std::vector<std::string> said;
  bar.enraged.connect([&](const std::string& t) { said.push_back(t); });
  const std::vector<double> marks{0.6, 0.3};
  const std::string ogre = "Ogro  Nv. 20", troll = "Trol  Nv. 22";
  struct Step {
    std::string title;
    double ratio;
    size_t said;
    bool pulsing;
  };
  for (const Step& s : std::vector<Step>{{ogre, 0.29, 1, true},
                                         {ogre, 0.2, 1, true},
                                         {ogre, 0.31, 1, false},
                                         {ogre, 0.25, 2, true},
                                         {troll, 0.1, 3, true},  // switching targets
                                         {ogre, 0.1, 4, true},
                                         {ogre, 0.0, 4, false}}) {  // dead
    bar.set_target(s.title, s.ratio, "1 / 2", UI::VERMILION, marks, 0.3);
    EXPECT_EQ(said.size(), s.said) << s.title << " " << s.ratio;
    EXPECT_EQ(bar.pulsing(), s.pulsing) << s.title << " " << s.ratio;
  }
  bar.set_target(ogre, 0.2, "1 / 2", UI::VERMILION, marks, 0.3);
  EXPECT_TRUE(bar.pulsing());
  bar.hide();
  EXPECT_FALSE(bar.pulsing());
}

TEST(TargetBar, ItRedrawsOnlyWhenTheTitleRatioOrDetailChange) {
  TargetBar bar;
  EXPECT_FALSE(bar.is_visible());
  bar.set_target("Lobo  Nv. 3", 0.5, "50 / 100", UI::VERMILION);
  EXPECT_TRUE(bar.is_visible());
  const int drawn = bar.redraws();
  bar.set_target("Lobo  Nv. 3", 0.50001, "50 / 100", UI::JADE);  // another tone only
  EXPECT_EQ(bar.redraws(), drawn);
  EXPECT_EQ(bar.tone(), UI::VERMILION);
  bar.set_target("Lobo  Nv. 3", 0.4, "40 / 100", UI::VERMILION);
  EXPECT_EQ(bar.redraws(), drawn + 1);
  EXPECT_DOUBLE_EQ(bar.ratio(), 0.4);
  bar.set_target("Lobo  Nv. 3", 3.0, "40 / 100", UI::VERMILION);
  EXPECT_DOUBLE_EQ(bar.ratio(), 1.0);
}

// The drawing of a bar as commands.
ui::Canvas drawn(TargetBar& bar) {
  ui::Canvas c;
  c.set_recording(true);
  bar.draw_into(c);
  return c;
}

TEST(TargetBar, AnEliteBossTitleTagCrownMarksAndHealthText) {
  UI::forget_art();
  TargetBar bar;
  bar.set_target("Élite  Golem  Nv. 12", 0.5, "1500 / 3000", UI::VERMILION, {0.6, 0.3}, 0.3);
  const ui::Canvas c = drawn(bar);
  std::vector<std::string> texts;
  int reached = 0, ahead = 0;
  bool crown = false;
  for (const auto& cmd : c.commands()) {
    if (cmd.kind == ui::CommandKind::TEXT) texts.push_back(cmd.text);
    if (cmd.kind == ui::CommandKind::POLYGON && cmd.points.size() == 7 &&
        cmd.color == UI::GOLD_LIGHT)
      crown = true;  // the vector crown stands in for missing art
    if (cmd.kind == ui::CommandKind::LINE && cmd.points.size() == 2 &&
        cmd.points[0].x == cmd.points[1].x) {
      if (cmd.points[0].x == TargetBar::mark_x(0.6)) {
        EXPECT_FLOAT_EQ(cmd.width, 2.0f);  // the health has come down past it
        ++reached;
      }
      if (cmd.points[0].x == TargetBar::mark_x(0.3)) {
        EXPECT_EQ(cmd.color, UI::GOLD_LIGHT);
        EXPECT_FLOAT_EQ(cmd.width, 3.0f);
        ++ahead;
      }
    }
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"[Élite] ", "Golem • NV. 12", "HP 1.500 / 3.000"}));
  EXPECT_TRUE(crown);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(ahead, 1);

  // At exactly 0.6 that mark counts as reached.
  bar.set_target("Élite  Golem  Nv. 12", 0.6, "1800 / 3000", UI::VERMILION, {0.6, 0.3}, 0.3);
  int checked = 0;
  const ui::Canvas again = drawn(bar);
  for (const auto& cmd : again.commands()) {
    if (cmd.kind == ui::CommandKind::LINE && cmd.points.size() == 2 &&
        cmd.points[0].x == TargetBar::mark_x(0.6) && cmd.points[1].x == cmd.points[0].x) {
      EXPECT_FLOAT_EQ(cmd.width, 2.0f);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 1);
}

struct Staged {
  SceneTree tree;
  Net::Hub& hub = tree.root().make_child<Net::Hub>();
  int64_t now = 100000;
  TargetBar& bar = [this]() -> TargetBar& {
    auto b = std::make_unique<TargetBar>();
    b->now_ms = [this] { return now; };
    return tree.root().add_child(std::move(b));
  }();
  void frame(int64_t ms) {
    now += ms;
    tree.step(double(ms) / 1000.0);
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    const ui::Canvas c = drawn(bar);
    for (const auto& cmd : c.commands())
      if (cmd.kind == ui::CommandKind::TEXT) out.push_back(cmd.text);
    return out;
  }
};

TEST(TargetBar, EffectIconsComeFromTheHubAndShowTheirSecondsAndATooltipAfterAHold) {
  Staged s;
  s.bar.target_kind = "m";
  s.bar.target_id = 4;
  s.bar.set_target("Lobo  Nv. 3", 1.0, "100 / 100", UI::VERMILION);
  s.hub.event_received.emit("effect", notice("poison", 4, 75.0));
  s.hub.event_received.emit("effect", notice("slow", 5, 9.0));  // another creature's
  s.hub.event_received.emit("chat", notice("stun", 4, 9.0));
  s.frame(16);
  ASSERT_EQ(s.bar.icons().size(), 1u);
  EXPECT_EQ(s.bar.icon_strip().size(), glm::vec2(40.0f, 24.0f));
  const auto texts = s.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "75s"), texts.end());

  // A touch shows the tooltip only once held 400 ms; lifting it hides it.
  s.bar.strip_touch(12.0f, true);
  EXPECT_EQ(s.bar.hovered_icon(), 0);
  EXPECT_FALSE(s.bar.tooltip_shown());
  s.frame(390);
  EXPECT_FALSE(s.bar.tooltip_shown());
  const int before = s.bar.redraws();
  s.frame(20);
  EXPECT_TRUE(s.bar.tooltip_shown());
  EXPECT_GT(s.bar.redraws(), before);
  const auto with_tip = s.texts();
  EXPECT_NE(std::find(with_tip.begin(), with_tip.end(), "Quedan 1:15"), with_tip.end());
  s.bar.strip_touch(12.0f, false);
  EXPECT_FALSE(s.bar.tooltip_shown());
  // A mouse hover shows it at once; leaving the strip hides it.
  s.bar.strip_motion(20.0f);
  EXPECT_TRUE(s.bar.tooltip_shown());
  s.bar.strip_left();
  EXPECT_FALSE(s.bar.tooltip_shown());

  // A bar without a target id (the raid bar) shows no icons and its strip takes nothing.
  s.bar.target_id = -1;
  s.frame(16);
  EXPECT_TRUE(s.bar.icons().empty());
  EXPECT_EQ(s.bar.icon_strip().size().x, 0.0f);
}

TEST(TargetBar, TheHudAlertsWithTheNameWhenItsTargetTurnsEnraged) {
  EXPECT_EQ(Hud::rage_alert("Lobo espiritual  Nv. 3"),
            "¡Lobo espiritual se enoja! Golpea más seguido y más fuerte");
  EXPECT_EQ(Hud::rage_alert("Trol"), "¡Trol se enoja! Golpea más seguido y más fuerte");
  SceneTree tree;
  Hud& hud = tree.root().make_child<Hud>();
  ASSERT_NE(hud.target, nullptr);
  hud.target->set_target("Lobo espiritual  Nv. 3", 0.2, "2 / 10", UI::VERMILION, {0.6, 0.3}, 0.3);
  EXPECT_EQ(hud.banner->text(), "¡Lobo espiritual se enoja! Golpea más seguido y más fuerte");
}

}  // namespace

TEST(RaidBar, TheRaidBossBarShowsThePhaseAndHidesWithoutARaid) {
  SceneTree tree;
  Hud& hud = tree.root().make_child<Hud>();
  TargetBar& bar = *hud.raid_bar;
  hud.set_raid_hp(500.0);  // no raid: nothing
  EXPECT_FALSE(bar.is_visible());

  const Dict first = BossEncounterManager::all()->front().dict();
  hud.set_raid(RaidRules::view(first.get_text("id"), 70, 9000.0, 1));
  hud.set_raid_hp(4455.0);
  ASSERT_TRUE(bar.is_visible());
  EXPECT_EQ(bar.title(), first.get_text("name_es"));
  EXPECT_EQ(bar.detail(), "Fase 2: Furia   50%");  // 49.5 % rounded up
  EXPECT_EQ(bar.tone(), ui::rgb(0xe0782a));
  EXPECT_EQ(bar.marks(), (std::vector<double>{0.66, 0.33}));
  EXPECT_FALSE(bar.pulsing());  // no rage threshold, and no target id, so no icons
  EXPECT_EQ(bar.target_id, -1);

  Dict unknown = RaidRules::view("no_such_boss", 70, 0.0, 7);  // max_hp below 1 counts as 1
  hud.set_raid(unknown);
  hud.set_raid_hp(0.5);
  EXPECT_EQ(bar.title(), "Jefe de la sala");
  EXPECT_EQ(bar.detail(), "Fase 3: Desesperación   50%");
  EXPECT_EQ(bar.tone(), ui::rgb(0xb0243a));

  hud.set_raid({});
  EXPECT_FALSE(bar.is_visible());
  hud.set_raid(unknown);
  hud.set_raid_hp(0.5);
  hud.show_game("Ana");  // a clean raid bar in a new game
  EXPECT_FALSE(bar.is_visible());
  EXPECT_TRUE(hud.raid().empty());
}
