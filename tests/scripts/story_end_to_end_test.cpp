// The chronicle against the stand-in server, by the quest line alone: a new character presses it,
// walks to the Maestro Shen Yun and talks to him (the server moves the chronicle on); a hunter
// whose chronicle stands at the wolf hunt presses it and walks to the first camp, where AUTO
// hunting starts. The first chapter's cinematic plays once for a new character (to its end, and
// the server then lists it as seen) and a second character skips it with Escape. Pictures of the
// quest line with the walk's ring and of a cinematic frame stay with ZERAV_KEEP_FRAMES set.
#include "scripts/cinematic_player.hpp"
#include "scripts/main_scene.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/story_walks.hpp"
#include "scripts/traveler.hpp"
#include "server/store.hpp"
#include "shared/cinematics.hpp"
#include "shared/net.hpp"
#include "shared/npc_db.hpp"
#include "shared/quest_db.hpp"
#include "shared/rules.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/dialog_box.hpp"
#include "ui/hud.hpp"
#include "ui/quest_line.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zerav {
namespace {

using server::testing::ServerRun;
using Clock = std::chrono::steady_clock;

constexpr const char* PASSWORD = "clave-muy-segura";

int64_t step_of(std::string_view id) {
  for (int64_t s = 0; s < QuestDb::COUNT; ++s) {
    if (QuestDb::current(Dict{{"step", s}, {"count", int64_t(0)}}).get_text("id") == id) return s;
  }
  return -1;
}

class StoryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    data_ = server::testing::temp_dir("story");
    std::filesystem::create_directories(data_ / "user");
    const auto ca = data_ / "ca.pem";
    std::ofstream(ca) << tls_.certificate_pem();
    ::setenv("ZERAV_TLS_CA", ca.c_str(), 1);
  }
  void TearDown() override {
    others_.clear();
    if (app_) test::keep_open(std::move(app_));
    log::set_quiet(false);
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(data_);
  }

  // Registers the accounts (each joins once); `step` sets a chronicle step for some.
  void prepare(const std::vector<std::string>& users, const std::map<std::string, int64_t>& step) {
    {
      ServerRun run(data_, tls_);
      ASSERT_EQ(run.error(), "");
      for (const std::string& user : users) {
        server::Bot bot(server::testing::trusting(tls_, run.port()), *world_);
        ASSERT_TRUE(bot.connect());
        ASSERT_TRUE(server::testing::drive(
            {&bot}, [&] { return bot.stage() == server::BotStage::CONNECTED; }, 30));
        const Dict reply = server::testing::ask_account(bot, "register", user, PASSWORD, 30);
        ASSERT_TRUE(reply.get_bool("ok")) << reply.get_text("text");
        bot.join(reply.get_text("token"));
        ASSERT_TRUE(server::testing::drive(
            {&bot}, [&] { return bot.stage() == server::BotStage::JOINED && bot.has_self(); }, 30));
        bot.disconnect();
      }
      server::testing::drive_for({}, 0.5);
    }
    server::Store store;
    ASSERT_EQ(store.open(data_ / server::STORE_FILE), "");
    for (const auto& [user, s] : step) {
      std::optional<server::CharacterRow> row = store.character(user);
      ASSERT_TRUE(row);
      Dict story = row->records.get_dict("story");
      story.set("quest", Dict{{"step", s}, {"count", int64_t(0)}});
      ASSERT_TRUE(store.save_character(user, row->level, row->xp, Dict{{"story", story}}));
    }
  }

  std::vector<std::string> args(const ServerRun& run, const std::string& user,
                                bool cinematics) const {
    std::vector<std::string> a{
        "--autoconnect",        "--host=localhost", "--port=" + std::to_string(run.port()),
        "--name=" + user,       "--user=" + user,   std::string("--pass=") + PASSWORD,
        "--calidad=rendimiento"};
    if (!cinematics) a.emplace_back("--no-cinematics");
    return a;
  }
  // The client in the window; null without a GL context.
  Main* open(const ServerRun& run, const std::string& user, bool cinematics) {
    app_ = test::open_game_window({1280, 720});
    if (!app_) return nullptr;
    files::set_user_dir_override(data_ / "user");
    main_ = &app_->tree().root().make_child<Main>(args(run, user, cinematics));
    return main_;
  }
  // Another client on a tree of its own, headless.
  Main& other(const ServerRun& run, const std::string& user, bool cinematics) {
    auto tree = std::make_unique<SceneTree>();
    tree->root().make_child<Net::Hub>();
    Main& m = tree->root().make_child<Main>(args(run, user, cinematics));
    others_.push_back(std::move(tree));
    return m;
  }
  // Steps every client in real time until `done` or `seconds` pass.
  bool run_until(const std::function<bool()>& done, double seconds) {
    auto last = Clock::now();
    return server::testing::drive({}, done, seconds, [&](double) {
      const auto now = Clock::now();
      const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
      last = now;
      if (app_) app_->tree().step(dt);
      for (auto& t : others_) t->step(dt);
    });
  }
  void shot(const std::string& name) {
    for (int i = 0; i < 3; ++i) app_->step(1.0 / 60.0);
    const render::Image img = app_->read_frame();
    const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
    EXPECT_TRUE(render::save_png(
        img, ((keep ? std::filesystem::path(keep) : data_) / ("e2e_" + name + ".png")).string()));
  }
  static bool in_game(const Main& m) { return m.player().me && !m.views().story.empty(); }
  static int64_t step(const Main& m) { return m.views().story.sub("quest").get_int("step", -1); }
  static bool seen(const Main& m, int chapter) {
    for (const Value& v : m.views().story.get_list("cinematics"))
      if (v.is_int() && v.as_int() == chapter) return true;
    return false;
  }

  const wire::TlsServerOptions& tls_ = test::self_signed_tls();
  std::unique_ptr<server::GameWorld> world_ = server::GameWorld::build();
  std::filesystem::path data_;
  std::unique_ptr<app::App> app_;
  std::vector<std::unique_ptr<SceneTree>> others_;
  Main* main_ = nullptr;
};

TEST_F(StoryEndToEnd, TheQuestLineLeadsToTheFirstNpcAndToTheCamp) {
  const int64_t hunt = step_of("c2_lobos");
  ASSERT_GT(hunt, 0);
  ASSERT_NO_FATAL_FAILURE(prepare({"viajera", "cazadora"}, {{"cazadora", hunt}}));
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Main* opened = open(run, "viajera", false);
  if (!opened) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& m = *opened;
  Hud& hud = *m.hud;
  ASSERT_TRUE(run_until([&] { return in_game(m); }, 90.0)) << "menu: " << hud.menu_message();
  ASSERT_EQ(step(m), 0);
  run_until([] { return false; }, 1.0);
  EXPECT_EQ(hud.quest_line->story().get_text("title"), "1. La voz del Refugio");

  // The quest line alone: a walk to the Maestro, the ring at its end, a talk on arrival.
  hud.quest_line->pressed.emit();
  ASSERT_TRUE(m.traveler->active());
  run_until([] { return false; }, 0.4);
  EXPECT_TRUE(m.marker->is_visible());
  shot("linea_y_destino");
  ASSERT_TRUE(run_until([&] { return step(m) >= 1; }, 40.0))
      << "at " << Rules::flat_distance(m.player().me->position(), NpcDb::find("shen_yun")->pos)
      << " m from Shen Yun";
  EXPECT_LE(Rules::flat_distance(m.player().me->position(), NpcDb::find("shen_yun")->pos),
            NpcDb::TALK_RANGE);
  EXPECT_TRUE(hud.dialog->is_visible());
  EXPECT_EQ(hud.dialog->npc, "shen_yun");
  run_until([&] { return hud.quest_line->story().get_text("title") == "1. Salto sobre la grieta"; },
            5.0);
  EXPECT_EQ(hud.quest_line->story().get_text("title"), "1. Salto sobre la grieta");
  shot("primer_paso");

  // The hunter at the wolf hunt: the quest line walks to the first camp and AUTO starts there.
  Main& h = other(run, "cazadora", false);
  ASSERT_TRUE(run_until([&] { return in_game(h); }, 90.0)) << "menu: " << h.hud->menu_message();
  ASSERT_EQ(step(h), hunt);
  run_until([] { return false; }, 0.5);
  h.hud->quest_line->pressed.emit();
  ASSERT_TRUE(h.traveler->active());
  const glm::vec3 camp = StoryWalk::hunt_point(StoryWalk::HUNT_VEIN);
  ASSERT_TRUE(run_until([&] { return h.auto_pilot->attack; }, 60.0))
      << "at " << Rules::flat_distance(h.player().me->position(), camp) << " m from the camp";
  EXPECT_LE(Rules::flat_distance(h.player().me->position(), camp), 1.5);
  EXPECT_TRUE(h.hud->auto_attack());
}

TEST_F(StoryEndToEnd, TheFirstChapterPlaysOnceAndASecondCharacterSkipsIt) {
  ASSERT_NO_FATAL_FAILURE(prepare({"primera", "segunda"}, {}));
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  Main* opened = open(run, "primera", true);
  if (!opened) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& m = *opened;
  ASSERT_TRUE(run_until([&] { return m.cinematic() != nullptr; }, 90.0))
      << "menu: " << m.hud->menu_message();
  CinematicPlayer& cine = *m.cinematic();
  EXPECT_EQ(cine.chapter, 1);
  EXPECT_FALSE(m.hud->is_visible());
  bool skipped = true;
  cine.finished.connect(m, [&](int, bool s) { skipped = s; });
  // A frame with the bars and the Maestro's subtitle.
  ASSERT_TRUE(run_until([&] { return !cine.speaker_text().empty(); }, 15.0));
  shot("cinematica");
  EXPECT_EQ(cine.speaker_text(), "Maestro Shen Yun");
  ASSERT_TRUE(run_until([&] { return m.cinematic() == nullptr; }, 30.0));
  EXPECT_FALSE(skipped) << "played to its end";
  EXPECT_TRUE(m.hud->is_visible());
  EXPECT_TRUE(m.player().me->is_visible());
  ASSERT_TRUE(run_until([&] { return seen(m, 1); }, 10.0)) << "the server lists it as seen";
  // Later story records (the talk to the Maestro moves the chronicle) do not start it again.
  m.walks().follow_story();
  run_until([&] { return step(m) >= 1 || m.cinematic() != nullptr; }, 40.0);
  EXPECT_EQ(m.cinematic(), nullptr);

  // A second character sees it too, and skips it with Escape.
  Main& b = other(run, "segunda", true);
  ASSERT_TRUE(run_until([&] { return b.cinematic() != nullptr; }, 90.0))
      << "menu: " << b.hud->menu_message();
  run_until([] { return false; }, 1.0);
  ASSERT_NE(b.cinematic(), nullptr);
  EXPECT_LT(b.cinematic()->clock, Cinematics::scene(1).get_float("length"));
  input::InputEvent esc = test::key_event(SDL_SCANCODE_ESCAPE);
  b._unhandled_input(esc);
  EXPECT_TRUE(esc.handled);
  EXPECT_EQ(b.cinematic(), nullptr);
  EXPECT_TRUE(b.hud->is_visible());
  ASSERT_TRUE(run_until([&] { return seen(b, 1); }, 10.0)) << "skipped counts as seen";
}

}  // namespace
}  // namespace zerav
