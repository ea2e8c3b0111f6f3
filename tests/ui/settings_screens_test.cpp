// The report, sound and AUTO settings screens: the report's length limits, counter, send and
// reply; the volume sliders with their saved levels and the phone-only keyboard switch; the
// AUTO thresholds and technique switches kept in auto.cfg, named for the chosen hero.
#include "ui/settings_screens.hpp"

#include "audio/volumes.hpp"
#include "engine/core/files.hpp"
#include "shared/auto_rules.hpp"
#include "shared/comfort.hpp"
#include "shared/skill_db.hpp"
#include "ui/ui_style.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// A user folder of the test's own for the settings files.
struct UserFolder : ::testing::Test {
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zerav_settings_" + std::to_string(::getpid()));
  void SetUp() override {
    std::filesystem::create_directories(dir);
    files::set_user_dir_override(dir);
    Volumes::reset();
    AutoRules::forget_current();
  }
  void TearDown() override {
    files::set_user_dir_override({});
    Volumes::reset();
    AutoRules::forget_current();
    std::filesystem::remove_all(dir);
  }
};

using ReportScreenTest = UserFolder;
using SoundScreenTest = UserFolder;
using AutoScreenTest = UserFolder;

TEST(ReportScreen, LimitsCounterAndCleaning) {
  ReportScreen r;
  EXPECT_EQ(r.category(), "bug");
  EXPECT_EQ(r.categories()->item_count(), 6u);
  EXPECT_EQ(r.categories()->text(), "Error o falla");
  EXPECT_EQ(r.counter(), "0 / 600");
  EXPECT_TRUE(r.send_button()->disabled());
  struct Case {
    std::string text;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"abcdefg", false},
      {"abcdefgh", true},
      {"   abcdefg   ", false},
      {"\x01\x02 abcdefg\x07\t  ", false},
      {"  \x01"
       "abcdefgh\x02  ",
       true},
      {"ñandúes", false},
      {"ñandúes!", true},
  };
  for (const Case& c : cases) {
    r.set_text(c.text);
    EXPECT_EQ(!r.send_button()->disabled(), c.enabled) << c.text;
  }
  // A paste of 700 characters leaves 600.
  r.set_text(std::string(700, 'a'));
  EXPECT_EQ(r.box_text().size(), 600u);
  EXPECT_EQ(r.counter(), "600 / 600");
  EXPECT_EQ(r.box()->caret(), 600u);
}

TEST(ReportScreen, SendReplyAndReopening) {
  ReportScreen r;
  std::vector<std::pair<std::string, std::string>> sent;
  r.report_sent.connect(
      [&](const std::string& c, const std::string& t) { sent.emplace_back(c, t); });
  // Pressing with too short a text shows the refusal and sends nothing.
  r.set_text("corto");
  r.send();
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(r.status_line(), "Contá un poco más qué pasó (al menos 8 letras).");

  r.choose_category(4);
  r.set_text("  el jefe quedó trabado\x01  ");
  r.send_button()->pressed.emit();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (std::pair<std::string, std::string>{"balance", "el jefe quedó trabado"}));
  EXPECT_EQ(r.status_line(), "Enviando...");
  EXPECT_TRUE(r.send_button()->disabled()) << "one report per press";

  // A refusal keeps the text and enables the button again, in salmon red.
  r.show_result(Dict{{"ok", false}, {"text", "Esperá un minuto entre reportes."}});
  EXPECT_EQ(r.status_line(), "Esperá un minuto entre reportes.");
  EXPECT_EQ(r.status_colour(), ReportScreen::REFUSED);
  EXPECT_FALSE(r.send_button()->disabled());
  EXPECT_NE(r.box_text().find("trabado"), std::string::npos);

  // Closing and reopening keeps the category and the text, not the status line.
  r.hide();
  r.open();
  EXPECT_EQ(r.status_line(), "");
  EXPECT_EQ(r.category(), "balance");
  EXPECT_NE(r.box_text().find("trabado"), std::string::npos);

  // An accepted one empties the box, shows the text in gold, and waits for new text.
  r.show_result(Dict{{"ok", true}, {"text", "¡Gracias! Recibimos tu reporte."}});
  EXPECT_EQ(r.box_text(), "");
  EXPECT_EQ(r.status_colour(), UI::GOLD_LIGHT);
  EXPECT_TRUE(r.send_button()->disabled());
  r.set_text("otra cosa más");
  EXPECT_FALSE(r.send_button()->disabled());
}

TEST_F(SoundScreenTest, SlidersShowAndSaveTheLevels) {
  for (int stored : {40, 80, 100}) {
    Volumes::save_levels({{"music", stored}, {"ambient", stored}, {"sfx", stored}});
    Volumes::apply(Volumes::load_levels());
    SoundScreen s(false);
    for (int round = 0; round < 2; ++round) {
      s.hide();
      s.open();
      for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(s.slider(i)->value(), stored);
        EXPECT_EQ(s.percent(i), std::to_string(stored) + " %");
      }
    }
  }
  SoundScreen s(false);
  s.open();
  s.slider(0)->set_value(35);
  EXPECT_EQ(s.percent(0), "35 %");
  EXPECT_EQ(Volumes::level("music"), 35);
  const Volumes::Levels saved = Volumes::load_levels();
  EXPECT_EQ(saved.at("music"), 35);
  EXPECT_EQ(saved.at("sfx"), 100) << "the other levels are saved with it";
  s.move_slider(2, 52);  // snapped to the step of 5
  EXPECT_EQ(s.slider(2)->value(), 50);
  EXPECT_EQ(Volumes::load_levels().at("sfx"), 50);
}

TEST_F(SoundScreenTest, KeyboardSwitchOnlyOnPhones) {
  EXPECT_EQ(SoundScreen(false).keyboard_switch(), nullptr);
  SoundScreen phone(true);
  ASSERT_NE(phone.keyboard_switch(), nullptr);
  EXPECT_EQ(phone.keyboard_switch()->text(), SoundScreen::KEYBOARD);
  phone.open();
  EXPECT_FALSE(phone.keyboard_switch()->is_pressed());
  phone.keyboard_switch()->set_pressed(true);
  EXPECT_TRUE(Comfort::game_keyboard_on());
  Comfort::set_game_keyboard(false);
  phone.hide();
  phone.open();
  EXPECT_FALSE(phone.keyboard_switch()->is_pressed()) << "read from the file at each opening";
}

TEST_F(AutoScreenTest, ThresholdsAndSwitchesAreStored) {
  AutoScreen a;
  a.open();
  EXPECT_EQ(a.slider(0)->value(), 45);
  EXPECT_EQ(a.caption(0), "bajo el 45 %");
  EXPECT_EQ(a.caption(1), "bajo el 25 %");
  EXPECT_EQ(a.slider(0)->max_value(), 90);
  a.move_slider(0, 0);
  EXPECT_EQ(a.caption(0), "nunca");
  a.move_slider(1, 60);
  a.technique(2)->set_pressed(false);
  for (size_t i : {0, 1, 3}) EXPECT_TRUE(a.technique(i)->is_pressed());
  // Saved in auto.cfg at once: a fresh read of the file gives the same settings.
  AutoRules::forget_current();
  const Dict rules = AutoRules::current();
  EXPECT_EQ(rules.get_int("hp_at"), 0);
  EXPECT_EQ(rules.get_int("chi_at"), 60);
  EXPECT_FALSE(AutoRules::allows(rules, "bolt"));
  EXPECT_TRUE(AutoRules::allows(rules, "whirl"));
  AutoScreen again;
  again.open();
  EXPECT_EQ(again.caption(0), "nunca");
  EXPECT_EQ(again.slider(1)->value(), 60);
  EXPECT_FALSE(again.technique(2)->is_pressed());
}

TEST_F(AutoScreenTest, SwitchesNameTheHerosTechniques) {
  AutoScreen a;
  a.open();
  // No hero yet reads as the default hero.
  EXPECT_EQ(a.technique(3)->text(), "Juicio del Filo Abisal  [F]");
  const std::string kaelen = a.technique(0)->text();
  EXPECT_TRUE(kaelen.ends_with("  [2]")) << kaelen;
  a.hero = "lyra";
  a.hide();
  a.open();
  EXPECT_EQ(a.technique(3)->text(), "Floración del Loto Celestial  [F]");
  EXPECT_NE(a.technique(0)->text(), kaelen);
  EXPECT_EQ(a.technique(0)->text(), AutoScreen::switch_text("lyra", {}, 0));
  // The loadout of the progress record names the slot's technique.
  a.loadout = Dict{{"attack", 0}, {"skill", 11}, {"whirl", 2}, {"bolt", 6}};
  a.refresh();
  EXPECT_TRUE(a.technique(0)->text().starts_with(Skills::entry("lyra", 11).get_text("name")));
  a.hero = "nadie";
  a.refresh();
  EXPECT_EQ(a.technique(3)->text(), "Juicio del Filo Abisal  [F]");
}

}  // namespace
