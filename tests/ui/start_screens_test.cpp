// The start-up road: the routing between title, character select, class select and the look
// editor, the character memory's save throttle, class select, the hero viewer, the look
// editor's history, the weapon-skin memory and character select.
#include "art/humanoid.hpp"
#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "shared/characters.hpp"
#include "shared/looks.hpp"
#include "shared/zone_manager.hpp"
#include "tests/engine/core/user_dir_fixture.hpp"
#include "ui/character_select.hpp"
#include "ui/class_select.hpp"
#include "ui/customize_screen.hpp"
#include "ui/hero_viewer.hpp"
#include "ui/hud.hpp"
#include "ui/skin_picker.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace zerav;

namespace {

// Builds the server and character records that the screens pass around. A character belongs to a
// server when its "server" text equals the server's "id", and a larger "last" means it was played
// more recently.
class StartTest : public test::UserDirTest {
 protected:
  static Dict server(std::string id, std::string host = "10.0.0.5") {
    Dict d;
    d.set("id", std::move(id));
    d.set("name", "Valle de Jade");
    d.set("status", "online");
    d.set("host", std::move(host));
    return d;
  }
  static Dict character(std::string server_id, std::string name, int64_t last,
                        std::string hero = "sora") {
    Dict d;
    d.set("server", std::move(server_id));
    d.set("name", std::move(name));
    d.set("hero", std::move(hero));
    d.set("level", 12);
    d.set("power", 3400);
    d.set("clan", "");
    d.set("zone", "");
    d.set("last", last);
    return d;
  }
  // Returns a marker for a missing file, so a test can tell a file that was never written from one
  // written empty.
  std::string read(std::string_view name) {
    auto t = files::read_user_text(name);
    return t ? *t : std::string("<ninguno>");
  }
};

// --- Routing -------------------------------------------------------------------------------------

struct Road {
  // Drives a whole Hud and records what it asks of its controller. The tree owns the Hud, so the
  // pointer is valid as long as the Road lives. The handlers capture this, so a Road has to stay
  // where it was built.
  SceneTree tree;
  Hud* hud = nullptr;
  std::vector<std::pair<std::string, std::string>> connects;
  std::vector<std::string> heroes;
  Road() {
    hud = &tree.root().make_child<Hud>();
    hud->connect_requested.connect(tree.root(), [this](const std::string& h, const std::string& n) {
      connects.emplace_back(h, n);
    });
    hud->hero_chosen.connect(tree.root(), [this](const std::string& h) { heroes.push_back(h); });
  }
  // Which start-up screen shows: exactly one is expected.
  std::string shown() const {
    // Adds one word, with a space after it, for each screen that shows. Two screens at once would
    // give "title class ", which equals no expected value, so comparing with one word also proves
    // that the others are hidden.
    std::string s;
    if (hud->title_screen->is_visible()) s += "title ";
    if (hud->class_select->is_visible()) s += "class ";
    if (hud->character_select->is_visible()) s += "chars ";
    if (hud->customize->is_visible()) s += "look ";
    if (hud->in_game()) s += "game ";
    return s;
  }
};

TEST_F(StartTest, EnteringAServerRoutesByItsSavedCharacters) {
  Road r;
  EXPECT_EQ(r.shown(), "title ");
  // No character on this server: creation.
  r.hud->title_screen->entered.emit(server("S1"), "10.0.0.5");
  EXPECT_EQ(r.shown(), "class ");
  EXPECT_EQ(r.hud->host(), "10.0.0.5");
  EXPECT_EQ(r.hud->realm(), "Valle de Jade");
  r.hud->class_select->back_requested.emit();
  EXPECT_EQ(r.shown(), "title ");

  // Two characters: the newest shows; deleting it shows the other; deleting that creates.
  Characters::upsert(character("S1", "Viejo", 100));
  Characters::upsert(character("S1", "Nuevo", 200));
  // This record is the newest of all at 300 but belongs to S2. A choice that looked at the time
  // and not at the server would show it.
  Characters::upsert(character("S2", "Ajeno", 300));
  r.hud->title_screen->entered.emit(server("S1"), "10.0.0.5");
  EXPECT_EQ(r.shown(), "chars ");
  EXPECT_EQ(r.hud->character_select->entry.get_text("name"), "Nuevo");
  // The signal is emitted directly, which skips the confirmation box and tests the Hud's part
  // alone: remove the record, then show the next newest or go to creation.
  r.hud->character_select->delete_requested.emit(r.hud->character_select->entry);
  EXPECT_EQ(r.shown(), "chars ");
  EXPECT_EQ(r.hud->character_select->entry.get_text("name"), "Viejo");
  r.hud->character_select->delete_requested.emit(r.hud->character_select->entry);
  EXPECT_EQ(r.shown(), "class ");
  EXPECT_EQ(Characters::list().size(), 1u) << "the other server's character stays";
}

TEST_F(StartTest, CharacterSelectStartsCreatesAndGoesBack) {
  Road r;
  // Picked in the finder: the host is the server entry's, whatever was typed for a custom one.
  r.hud->title_screen->character_chosen.emit(server("S1", "10.0.0.9"),
                                             character("S1", "Mei Ling", 50, "mei"));
  EXPECT_EQ(r.shown(), "chars ");
  EXPECT_EQ(r.hud->host(), "10.0.0.9");
  r.hud->character_select->start_requested.emit(r.hud->character_select->entry);
  ASSERT_EQ(r.connects.size(), 1u);
  EXPECT_EQ(r.connects[0].first, "10.0.0.9");
  EXPECT_EQ(r.connects[0].second, "Mei Ling");
  // The hero comes from the saved record, without a visit to class select.
  EXPECT_EQ(r.heroes, std::vector<std::string>{"mei"});
  EXPECT_EQ(r.hud->selected_hero(), "mei");
  // The controller answers with "Conectando...", then a failure: both stay on this character.
  r.hud->show_menu("Conectando...");
  EXPECT_EQ(r.shown(), "chars ");
  r.hud->show_menu("No se pudo conectar. ¿Está encendido el servidor?");
  EXPECT_EQ(r.shown(), "chars ");
  EXPECT_EQ(r.hud->character_select->status(), "No se pudo conectar. ¿Está encendido el servidor?");
  // Create clears class select's status; an empty message always means class select.
  r.hud->class_select->set_status("viejo");
  r.hud->character_select->create_requested.emit();
  EXPECT_EQ(r.shown(), "class ");
  EXPECT_EQ(r.hud->class_select->status(), "");
  r.hud->show_menu("");
  EXPECT_EQ(r.shown(), "class ");
  r.hud->class_select->back_requested.emit();
  EXPECT_EQ(r.shown(), "title ");
  // Picks a character again, because going back from class select had returned to the title; this
  // time the way back starts at character select.
  r.hud->title_screen->character_chosen.emit(server("S1"), character("S1", "Mei Ling", 50));
  r.hud->character_select->back_requested.emit();
  EXPECT_EQ(r.shown(), "title ");
}

TEST_F(StartTest, CreationGoesThroughTheLookEditorToTheConnection) {
  Road r;
  r.hud->title_screen->entered.emit(server("S1"), "10.0.0.5");
  // Both memories are written before choose(), since the look editor takes the hero's look and the
  // weapon skin when it opens.
  Looks::remember("bram", "20,110,100,5,");
  files::write_user_text("skin.txt", "jade");
  ClassSelect& cs = *r.hud->class_select;
  cs.select("bram");
  cs.name_edit->set_text(" Bram Piedra ");
  cs.choose();
  EXPECT_EQ(r.heroes, std::vector<std::string>{"bram"});
  EXPECT_EQ(r.hud->screens.at("gear")->hero, "bram");
  EXPECT_EQ(r.shown(), "look ");
  CustomizeScreen& look = *r.hud->customize;
  EXPECT_EQ(look.hero, "bram");
  EXPECT_EQ(look.code(), "20,110,100,5,") << "the hero's remembered look";
  EXPECT_EQ(look.viewer->skin(), "jade") << "the remembered weapon skin";
  look.back_requested.emit();
  EXPECT_EQ(r.shown(), "class ");
  cs.choose();
  // Choosing again has opened the editor on the remembered look "20,110,100,5,". The swatch
  // changes just the first field, the hue, so "-95,110,100,5," is what create() remembers for the
  // hero and the other fields carry over.
  look.press_swatch(6);
  look.create();
  EXPECT_EQ(Looks::last("bram"), "-95,110,100,5,");
  ASSERT_EQ(r.connects.size(), 1u);
  EXPECT_EQ(r.connects[0].first, "10.0.0.5");
  EXPECT_EQ(r.connects[0].second, " Bram Piedra ") << "the name as typed; the controller cleans it";
  // No character was shown since start: connecting and failing land on class select.
  r.hud->show_menu("Conectando...");
  EXPECT_EQ(r.shown(), "class ");
  EXPECT_EQ(cs.status(), "Conectando...");
  r.hud->show_menu("Ingresá a tu cuenta para jugar.");
  EXPECT_EQ(r.shown(), "class ");
  EXPECT_EQ(cs.status(), "Ingresá a tu cuenta para jugar.");
  r.hud->show_game("Bram");
  EXPECT_EQ(r.shown(), "game ");
  // A message after a game returns to the screen used before it. No character was picked in this
  // road, so that is class select, whereas a road with a picked character stays on character
  // select.
  r.hud->show_menu("El servidor cerró la conexión.");
  EXPECT_EQ(r.shown(), "class ");
  EXPECT_FALSE(r.hud->title_screen->is_visible()) << "the title returns only through back";
}

TEST_F(StartTest, CharacterMemorySavesOnAMonotonicClock) {
  Road r;
  // Saving needs both a chosen server and a joined game. These two refused calls do not start the
  // throttle: the first step below uses the same time, 1000.0, and still saves.
  EXPECT_FALSE(r.hud->remember_character_at("sora", 3, 100, "", 1000.0, 5000))
      << "no server chosen, no name";
  r.hud->title_screen->entered.emit(server("S1"), "10.0.0.5");
  EXPECT_FALSE(r.hud->remember_character_at("sora", 3, 100, "", 1000.0, 5000)) << "not joined";
  r.hud->show_game("Sora");
  r.hud->set_clan_name("Loto");
  struct Step {
    // The monotonic time decides whether a save is due; the unix time is just stored as the
    // record's "last".
    double monotonic;
    int64_t unix_seconds;
    bool saves;
  };
  // The first snapshot saves at once; 14 s later nothing; 15 s after the first save again.
  // A wall clock set back a day changes nothing: only the monotonic clock counts.
  const Step steps[] = {{1000.0, 5000, true},
                        {1014.0, 5014, false},
                        {1015.0, 5015, true},
                        {1030.0, 5015 - 86400, true},
                        {1040.0, 5025 - 86400, false}};
  // The level rises on every call, saved or not, so it tells which call was stored last. The steps
  // pass 4, 5, 6, 7 and 8; the fifth comes 10 s after the fourth and is refused, so 7 remains.
  int level = 3;
  for (const Step& s : steps) {
    EXPECT_EQ(r.hud->remember_character_at("sora", ++level, 100, "Valle Bajo", s.monotonic,
                                           s.unix_seconds),
              s.saves)
        << s.monotonic;
  }
  const List saved = Characters::in_server("S1");
  // Three saves for the same server and name leave one record, since each later one replaces the
  // earlier.
  ASSERT_EQ(saved.size(), 1u);
  const Dict& e = saved.front().dict();
  EXPECT_EQ(e.get_text("name"), "Sora");
  EXPECT_EQ(e.get_int("level"), 7);
  EXPECT_EQ(e.get_text("clan"), "Loto");
  EXPECT_EQ(e.get_text("zone"), "Valle Bajo");
  // The stored time is the fourth step's, although it is a day older than the one it replaced.
  EXPECT_EQ(e.get_int("last"), 5015 - 86400);
}

TEST_F(StartTest, TheSavedZoneIsTheLabelShownBeforeTheEntrysZoneChange) {
  // Two places of the valley with zone labels of their own.
  glm::vec3 a(0.0f), b(0.0f);
  std::string la, lb;
  // Searches a grid from -200 to 200 in steps of 10 for two points with different labels, so the
  // test depends on no fixed place in the map. The second label is filled only after the first, so
  // both loops stop as soon as it is set.
  for (int x = -200; x <= 200 && lb.empty(); x += 10) {
    for (int z = -200; z <= 200 && lb.empty(); z += 10) {
      const glm::vec3 p(float(x), 0.0f, float(z));
      const std::string l = ZoneManager::label(p);
      // Unlabelled ground is skipped, or an empty text could be taken for the second zone and lb
      // would still look unset.
      if (l.empty()) continue;
      if (la.empty()) {
        a = p;
        la = l;
      } else if (l != la) {
        b = p;
        lb = l;
      }
    }
  }
  ASSERT_FALSE(lb.empty()) << "the valley has two zones";
  Road r;
  r.hud->title_screen->entered.emit(server("S1"), "10.0.0.5");
  r.hud->show_game("Sora");
  auto entry = [](glm::vec3 at) {
    return Dict{{"pos", at}, {"level", int64_t{4}}, {"power", 321.0}};
  };
  // set_player saves the character itself and updates the label afterwards, so the first record
  // has an empty zone. The power goes in as 321.0 and is stored as the whole number 321.
  r.hud->set_player(entry(a), 0, 0.0);
  EXPECT_EQ(r.hud->zone_label, la) << "the label follows the entry";
  const Dict first = Characters::in_server("S1").front().dict();
  EXPECT_EQ(first.get_text("zone"), "") << "the first save comes before any label was shown";
  EXPECT_EQ(first.get_int("power"), 321);
  // This call follows at once, inside the fifteen seconds. The explicit save below passes 1e9 as
  // its monotonic time, which opens the throttle without a wait.
  r.hud->set_player(entry(b), 0, 0.0);
  EXPECT_EQ(r.hud->zone_label, lb);
  // The next save (15 s on) carries the label shown until then.
  ASSERT_TRUE(r.hud->remember_character_at("sora", 4, 321, r.hud->zone_label, 1e9, 5015));
  EXPECT_EQ(Characters::in_server("S1").front().dict().get_text("zone"), lb);
}

// --- Class select --------------------------------------------------------------------------------

TEST_F(StartTest, ClassSelectRemembersTheHeroAndTheName) {
  struct Row {
    const char* file;
    const char* hero;
  };
  // The text is trimmed but its case counts: " lyra\n" gives lyra, while "LYRA" matches no hero
  // and falls back to kaelen, as do an empty and a missing file.
  for (const Row& r : {Row{" lyra\n", "lyra"}, Row{"LYRA", "kaelen"}, Row{"", "kaelen"}}) {
    files::write_user_text(ClassSelect::SAVED, r.file);
    EXPECT_EQ(ClassSelect::last_hero(), r.hero) << r.file;
  }
  std::filesystem::remove(dir_ / ClassSelect::SAVED);
  EXPECT_EQ(ClassSelect::last_hero(), "kaelen");

  // The file must exist before the screen is made, because the name field is filled when the
  // screen enters the tree.
  files::write_user_text(ClassSelect::NAME_SAVED, "  Yin \n");
  SceneTree tree;
  auto& cs = tree.root().make_child<ClassSelect>();
  EXPECT_EQ(cs.name_edit->text(), "Yin");
  EXPECT_EQ(cs.selected, "kaelen");
  EXPECT_TRUE(cs.chip(0)->is_pressed());
  std::vector<std::string> events;
  // Both signals write to one list, so the comparison below also checks their order: the hero
  // first, then the name.
  cs.hero_chosen.connect(tree.root(), [&](const std::string& h) { events.push_back("hero " + h); });
  cs.customize_requested.connect(tree.root(),
                                 [&](const std::string& n) { events.push_back("name " + n); });
  // An unknown hero is ignored and the current choice stays.
  cs.select("nadie");
  EXPECT_EQ(cs.selected, "kaelen");
  cs.select("vael");
  EXPECT_FALSE(cs.chip(0)->is_pressed());
  EXPECT_TRUE(cs.chip(4)->is_pressed());
  EXPECT_EQ(cs.name_text(), "Vael");
  EXPECT_EQ(cs.role_text(), "Arquera del Alba\nHostiga de lejos con el arco");
  EXPECT_EQ(cs.viewer->hero(), "vael");
  // The file and the signal differ: the file keeps the trimmed "Viento", while the signal carries
  // the text as typed, two leading spaces and one trailing.
  cs.name_edit->set_text("  Viento ");
  cs.choose();
  EXPECT_EQ(read(ClassSelect::SAVED), "vael");
  EXPECT_EQ(read(ClassSelect::NAME_SAVED), "Viento");
  EXPECT_EQ(events, (std::vector<std::string>{"hero vael", "name   Viento "}));
  // An empty name is accepted. It overwrites the saved one with an empty file, so an old name does
  // not return at the next start.
  cs.name_edit->set_text("");
  cs.choose();
  EXPECT_EQ(read(ClassSelect::NAME_SAVED), "");
  EXPECT_EQ(events.back(), "name ");
  // The field refuses a 17th character.
  cs.name_edit->set_text("");
  // Inserts the 18 letters a to r at the caret, as typing would. The first 16, up to p, stay and
  // the rest are dropped.
  cs.name_edit->insert_text_at_caret("abcdefghijklmnopqr");
  EXPECT_EQ(cs.name_edit->text(), "abcdefghijklmnop");
}

TEST_F(StartTest, ClassSelectStepsWrapAndProfilesRead) {
  SceneTree tree;
  auto& cs = tree.root().make_child<ClassSelect>();
  // The heroes form a ring in the order of the table below: one step back from kaelen, the first,
  // gives suyin, the last, and one step forward returns.
  cs.viewer->step_requested.emit(-1);
  EXPECT_EQ(cs.selected, "suyin");
  cs.viewer->step_requested.emit(1);
  EXPECT_EQ(cs.selected, "kaelen");
  cs.select("thorne");
  cs.viewer->step_requested.emit(1);
  EXPECT_EQ(cs.selected, "sora");
  const std::pair<const char*, const char*> rows[] = {
      {"kaelen", "Cuerpo a cuerpo  ·  Ataque bajo  ·  Defensa alta  ·  Vida alta"},
      {"lyra", "A distancia  ·  Ataque alto  ·  Defensa baja  ·  Vida baja"},
      {"thorne", "Cuerpo a cuerpo  ·  Ataque medio  ·  Defensa media  ·  Vida media"},
      {"sora", "Cuerpo a cuerpo  ·  Ataque alto  ·  Defensa baja  ·  Vida baja"},
      {"vael", "A distancia  ·  Ataque alto  ·  Defensa baja  ·  Vida baja"},
      {"bram", "Cuerpo a cuerpo  ·  Ataque bajo  ·  Defensa alta  ·  Vida alta"},
      {"mei", "A distancia  ·  Ataque bajo  ·  Defensa media  ·  Vida baja"},
      {"suyin", "A distancia  ·  Ataque bajo  ·  Defensa media  ·  Vida media"},
  };
  for (const auto& [hero, text] : rows) EXPECT_EQ(ClassSelect::profile(hero), text) << hero;
  EXPECT_EQ(ClassSelect::profile("nadie"), ClassSelect::profile("kaelen"));
}

// --- Hero viewer ---------------------------------------------------------------------------------

input::InputEvent wheel(float y) {
  input::InputEvent e;
  e.type = input::EventType::MOUSE_WHEEL;
  e.wheel = {0.0f, y};
  return e;
}

TEST_F(StartTest, HeroViewerZoomsFacesAndSpins) {
  SceneTree tree;
  auto& v = tree.root().make_child<HeroViewer>();
  // Time passes before a hero is shown, and the yaw must stay at its start value to the last
  // digit.
  v.advance(1.0);
  EXPECT_DOUBLE_EQ(v.yaw(), HeroViewer::START_YAW) << "no body: nothing moves";
  v.show_hero("kaelen", "basica");
  for (int i = 0; i < 4; ++i) {
    auto e = wheel(1.0f);
    v.view_input(e);
  }
  EXPECT_NEAR(v.distance(), 2.8, 1e-9);
  for (int i = 0; i < 13; ++i) {
    auto e = wheel(-1.0f);
    v.view_input(e);
  }
  EXPECT_NEAR(v.distance(), 6.5, 1e-9);

  // A new viewer spins from its first frame; a drag pauses the spin for SPIN_PAUSE.
  v.advance(1.0);
  EXPECT_NEAR(v.yaw(), HeroViewer::START_YAW + HeroViewer::IDLE_SPIN, 1e-9);
  input::InputEvent press;
  press.type = input::EventType::MOUSE_BUTTON;
  press.button = input::MOUSE_LEFT;
  press.pressed = true;
  v.view_input(press);
  input::InputEvent move;
  move.type = input::EventType::MOUSE_MOTION;
  move.relative = {100.0f, 0.0f};
  const double before = v.yaw();
  v.view_input(move);
  // 100 pixels turn the body by 1.2 radians, so the gain is 0.012 per pixel.
  EXPECT_NEAR(v.yaw(), before + 1.2, 1e-9);
  press.pressed = false;
  v.view_input(press);
  v.advance(2.0);
  EXPECT_NEAR(v.yaw(), before + 1.2, 1e-9) << "paused after the release";

  // Facing turns to the nearest copy of the angle in 0.45 s.
  const struct {
    size_t button;
    double target;
  } faces[] = {{0, 2.0 * M_PI}, {2, 3.0 * M_PI}};
  // From a yaw of 7.0, button 0 aims at 0: its copy 2π, about 6.28, is nearest. Button 2 aims at
  // π: 3π, about 9.42, is 2.42 away, while π itself is 3.86 away, so the turn goes forward.
  for (const auto& f : faces) {
    press.pressed = true;
    v.view_input(press);
    // Works out the drag that brings the yaw to exactly 7.0, wherever the last turn ended. The
    // pixel distance is a float, hence the looser tolerance of the check that follows.
    move.relative = {float((7.0 - v.yaw()) / HeroViewer::DRAG_GAIN), 0.0f};
    v.view_input(move);
    press.pressed = false;
    v.view_input(press);
    ASSERT_NEAR(v.yaw(), 7.0, 1e-4);
    v.facing_button(f.button)->pressed.emit();
    // The first step ends inside the 0.45 s turn and the second passes its end, 0.5 s in all. The
    // turn must land on its target without overshooting, and the pause left by the drag keeps the
    // idle spin from adding to it.
    v.advance(0.2);
    v.advance(0.3);
    EXPECT_NEAR(v.yaw(), f.target, 1e-3);
    EXPECT_FALSE(v.facing());
  }
}

TEST_F(StartTest, HeroViewerMovesRepeatAndLooksKeepTheBody) {
  SceneTree tree;
  auto& v = tree.root().make_child<HeroViewer>();
  v.show_hero("lyra", "basica");
  Humanoid* body = v.body();
  ASSERT_NE(body, nullptr);
  v.move_button(1)->pressed.emit();  // Correr
  const double y0 = v.yaw();
  v.advance(5.0);
  EXPECT_DOUBLE_EQ(v.yaw(), y0) << "running never spins";
  v.move_button(2)->pressed.emit();  // Ataque
  EXPECT_EQ(v.move_action(), "attack");
  EXPECT_GT(v.move_button(2)->modulate().b, v.move_button(2)->modulate().r - 1.0f);
  // The button of the current move is tinted; the others go back to plain white.
  EXPECT_NE(v.move_button(2)->modulate(), ui::Color(1.0f));
  EXPECT_EQ(v.move_button(1)->modulate(), ui::Color(1.0f));
  v.advance(1.0);
  EXPECT_GT(v.yaw(), y0) << "an action move spins";
  // Same hero and skin: only the look changes, the move and the turn go on.
  const double y1 = v.yaw();
  // The same body pointer proves that a new look is applied to the existing body. Rebuilding it
  // would restart the move and reset the turn.
  v.show_hero("lyra", "basica", "40,100,100,0,");
  EXPECT_EQ(v.body(), body);
  EXPECT_EQ(v.move_action(), "attack");
  EXPECT_DOUBLE_EQ(v.yaw(), y1);
  // Another weapon skin does build a new body, and the viewer drops the attack and returns to
  // idle.
  v.show_hero("lyra", "jade");
  EXPECT_NE(v.body(), body);
  EXPECT_EQ(v.move_action(), "");
  EXPECT_EQ(v.move_state(), "idle");
  EXPECT_TRUE(v.has_arrows());
  auto made = std::make_unique<HeroViewer>();
  made->steps = false;  // set before it enters the interface
  auto& bare = tree.root().add_child(std::move(made));
  bare.show_hero("kaelen", "basica");
  EXPECT_FALSE(bare.has_arrows());
  tree.step(0.016);
}

// --- Look editor ---------------------------------------------------------------------------------

TEST_F(StartTest, LookEditorOpensWithTheLookAndRecordsChanges) {
  SceneTree tree;
  auto& e = tree.root().make_child<CustomizeScreen>();
  e.open("kaelen", "basica", "0,100,100,0,");
  EXPECT_TRUE(e.is_visible());
  EXPECT_DOUBLE_EQ(e.slider(0)->value(), 100.0);
  EXPECT_DOUBLE_EQ(e.slider(1)->value(), 100.0);
  EXPECT_DOUBLE_EQ(e.slider(2)->value(), 0.0);
  EXPECT_DOUBLE_EQ(e.slider(3)->value(), 0.0);
  EXPECT_TRUE(e.hair_chip(0)->is_pressed());
  EXPECT_FALSE(e.can_undo());
  EXPECT_FALSE(e.can_redo());

  e.press_swatch(6);  // 265 degrees
  // The hue is kept as a signed angle, so 265 degrees becomes 265 - 360 = -95.
  EXPECT_EQ(e.parts().hue, -95);
  // The look given to open() is the first entry, so a single change makes two. That entry is also
  // where undo stops.
  EXPECT_EQ(e.history().size(), 2u);
  e.undo();
  EXPECT_EQ(e.parts().hue, 0);
  EXPECT_DOUBLE_EQ(e.slider(3)->value(), 0.0);
  EXPECT_TRUE(e.can_redo());
  e.redo();
  EXPECT_EQ(e.parts().hue, -95);
  EXPECT_FALSE(e.can_redo());

  e.press_hair(3);
  EXPECT_TRUE(e.hair_chip(3)->is_pressed());
  EXPECT_FALSE(e.hair_chip(0)->is_pressed());
  // The history is now the opening look, the swatch and the hair. Undo steps back to the swatch;
  // the preset then replaces the undone hair entry, so the length is three again.
  e.undo();
  e.press_preset(1);  // a new change drops the undone entry
  EXPECT_FALSE(e.can_redo());
  EXPECT_EQ(e.history().size(), 3u);
  e.press_preset(1);
  EXPECT_EQ(e.history().size(), 3u) << "the same preset twice records once";
  e.press_preset(4);  // Violeta: table hue 265
  EXPECT_EQ(e.parts().hue, -95);

  // A slider moved without a drag previews and records nothing; "Crear" still sends it.
  const size_t entries = e.history().size();
  e.slider(0)->set_value(140.0);
  EXPECT_EQ(e.parts().sat, 140);
  EXPECT_EQ(e.history().size(), entries);
  std::string sent;
  e.create_requested.connect(tree.root(), [&](const std::string& c) { sent = c; });
  e.create();
  EXPECT_EQ(sent, e.code());
  EXPECT_EQ(Looks::parse(sent).sat, 140);
  // The end of a drag records once, however many steps it passed.
  e.slider(1)->set_value(120.0);
  e.slider(1)->set_value(121.0);
  // The end of the drag stores the whole current look as one entry, which includes the other
  // slider's 140 that was only previewed. create() added none, so the history grows by exactly
  // one.
  e.slider(1)->drag_ended.emit(true);
  EXPECT_EQ(e.history().size(), entries + 1);
  // A fresh open resets the history.
  e.open("mei", "basica", "basura");
  // A text that cannot be read as a look opens the default one, as the single entry of a new
  // history.
  EXPECT_EQ(e.history(), std::vector<std::string>{std::string(Looks::DEFAULT)});
}

TEST_F(StartTest, LookEditorPanelsAndTheViewSwitch) {
  SceneTree tree;
  auto& e = tree.root().make_child<CustomizeScreen>();
  e.open("kaelen", "basica", "0,100,100,0,");
  EXPECT_FALSE(e.panel_box_shown());
  e.toggle_panel(0);
  EXPECT_TRUE(e.panel_box_shown());
  EXPECT_TRUE(e.panel_shown(0));
  // Opening one panel closes the other, and the box stays up around it.
  e.toggle_panel(1);
  EXPECT_FALSE(e.panel_shown(0));
  EXPECT_TRUE(e.panel_shown(1));
  // The view switch hides the box and the presets but remembers the open panel, so panel 1 is back
  // when the switch is turned off.
  e.set_view_only(true);
  EXPECT_FALSE(e.panel_box_shown());
  EXPECT_FALSE(e.presets_shown());
  e.set_view_only(false);
  EXPECT_TRUE(e.panel_box_shown());
  EXPECT_TRUE(e.panel_shown(1));
  e.toggle_panel(1);
  EXPECT_FALSE(e.panel_box_shown());
  e.set_view_only(true);
  e.set_view_only(false);
  EXPECT_FALSE(e.panel_box_shown()) << "no panel open: the box stays hidden";
  EXPECT_TRUE(e.presets_shown());
}

// --- Weapon skins and character select -----------------------------------------------------------

TEST_F(StartTest, WeaponSkinMemoryAndSteps) {
  // An empty file, an unknown name and a name in the wrong case each give the basic skin. Spaces
  // and line ends around a valid name are trimmed, as the next case shows.
  for (const char* text : {"", "nada", "JADE"}) {
    files::write_user_text(SkinPicker::SAVED, text);
    EXPECT_EQ(SkinPicker::last_skin(), "basica") << text;
  }
  files::write_user_text(SkinPicker::SAVED, " jade\n");
  EXPECT_EQ(SkinPicker::last_skin(), "jade");
  std::filesystem::remove(dir_ / SkinPicker::SAVED);
  EXPECT_EQ(SkinPicker::last_skin(), "basica");

  SceneTree tree;
  auto& p = tree.root().make_child<SkinPicker>();
  int changes = 0;
  p.changed.connect(tree.root(), [&] { ++changes; });
  // No file is left, so the picker starts at the first skin. One step back wraps to the tenth, and
  // the step saves the choice and emits the signal by itself.
  p.step(-1);
  EXPECT_EQ(p.selected, "reliquia");
  EXPECT_EQ(read(SkinPicker::SAVED), "reliquia");
  EXPECT_EQ(SkinPicker::last_skin(), "reliquia");
  EXPECT_EQ(p.name_text(), "Reliquia Divina  10/10");
  p.step(1);
  EXPECT_EQ(p.name_text(), "Acero Básico  1/10");
  EXPECT_EQ(changes, 2);
  p.set_hero("lyra");
  // The camera width follows the hero's weapon: 0.46 * 2.3, about 1.058, for this one and a fixed
  // 2.4 for the bow. The holder's tilt depends on it too: 0 here and 0.28 radians for kaelen.
  EXPECT_NEAR(p.camera_width(), 0.46f * 2.3f, 1e-5f);
  EXPECT_FLOAT_EQ(p.holder()->rotation().z, 0.0f) << "the orb stays level";
  p.set_hero("vael");
  EXPECT_FLOAT_EQ(p.camera_width(), 2.4f);
  ASSERT_NE(p.holder()->find("Arco"), nullptr) << "the bow itself, undrawn";
  p.set_hero("kaelen");
  EXPECT_FLOAT_EQ(p.holder()->rotation().z, 0.28f);
  tree.step(0.016);
}

TEST_F(StartTest, CharacterSelectShowsTheEntryAndAsksBeforeRemoving) {
  SceneTree tree;
  auto& cs = tree.root().make_child<CharacterSelect>();
  std::vector<std::string> removed;
  cs.delete_requested.connect(tree.root(),
                              [&](const Dict& e) { removed.push_back(e.get_text("name")); });
  cs.show_character(character("S1", "Primera", 10), "Valle de Jade");
  // A second character is shown over the first, so a field that was not refreshed would still
  // carry the old name.
  cs.show_character(character("S1", "Kira", 20, "sora"), "Valle de Jade");
  // The last two values replace empty fields of the record: a missing clan reads "-" and a missing
  // zone reads "Valle".
  const std::vector<std::string> values = {"Valle de Jade", "Kira", "12", "3400", "-", "Valle"};
  for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(cs.value(i), values[i]) << i;
  EXPECT_EQ(cs.card(), "Lv.12   Kira\nSombra del Viento");
  EXPECT_EQ(cs.viewer->hero(), "sora");
  // The question already names the character before it is asked, because the text is set when the
  // character is shown.
  EXPECT_EQ(cs.confirm->text_label().text(),
            "Se quita a Kira de este equipo. El progreso guardado en el servidor no se borra.\n"
            "¿Eliminarlo de la lista?");
  cs.ask_delete();
  EXPECT_TRUE(cs.confirm->is_visible());
  cs.confirm->cancel_button().pressed.emit();
  EXPECT_TRUE(removed.empty());
  EXPECT_EQ(cs.entry.get_text("name"), "Kira");
  cs.set_status("No se pudo conectar. ¿Está encendido el servidor?");
  cs.ask_delete();
  // Confirming just emits the request with the entry, once; taking the record out of the list is
  // left to whoever listens, which is the Hud in the routing tests.
  cs.confirm->ok_button().pressed.emit();
  EXPECT_EQ(removed, std::vector<std::string>{"Kira"});
}

}  // namespace
