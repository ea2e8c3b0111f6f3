// Two players against zerav-server on loopback: Ana (drawn offscreen at 1280 x 720) and Bo (a
// second client on a tree of its own). Ana writes in the chat and Bo reads it under "Todo";
// Ana invites Bo with the chat command, Bo answers the invite prompt, and both party frames show
// the other; Bo's party line reaches Ana under "Grupo". The frames stay for a look with
// ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"

#include "engine/core/files.hpp"
#include "tests/scripts/client_driver.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/chat_panel.hpp"
#include "ui/hud.hpp"
#include "ui/minimap.hpp"
#include "ui/party_frame.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

using namespace zerav;

namespace {

class Social : public test::ClientDriver {
 protected:
  Social() : ClientDriver("social", {1280, 720}) {}

  std::vector<std::string> args(const std::string& name) const {
    return {"--autoconnect",  "--host=localhost",      "--port=" + std::to_string(port_),
            "--name=" + name, "--token=token-" + name, "--calidad=rendimiento",
            "--no-cinematics"};
  }
  // Both clients in real time until `done` or out of `seconds`.
  bool both_until(const std::function<bool()>& done, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
      const auto now = Clock::now();
      const double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
      last = now;
      app_->step(dt);
      if (bo_tree_) bo_tree_->step(dt);
      if (done()) return true;
    }
    return false;
  }
  // Types a line in a client's chat and presses Enter, as the player would.
  static void say(Main& m, const std::string& line) {
    ChatPanel& chat = *m.hud->layer->chat;
    chat.open();
    chat.field().set_text(line);
    chat.field().text_submitted.emit(chat.field().text());
  }
  static bool heard(const Main& m, const std::string& channel, const std::string& text) {
    for (const auto& line : m.hud->layer->chat->kept())
      if (line.channel == channel && line.text == text) return true;
    return false;
  }
  void save(const std::string& name) {
    EXPECT_TRUE(render::save_png(app_->read_frame(), (dir_ / name).string()));
  }

  std::unique_ptr<app::App> app_;
  std::unique_ptr<SceneTree> bo_tree_;
};

TEST_F(Social, ChatAndAPartyBetweenTwoClients) {
  app_ = test::open_game_window();
  if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
  Main& ana = app_->tree().root().make_child<Main>(args("Ana"));
  ASSERT_TRUE(both_until([&] { return ana.joined() && ana.player().me; }, 60.0))
      << test::slurp(dir_ / "server.log");
  // Bo's own user folder: nothing of Ana's is shared.
  std::filesystem::create_directories(dir_ / "bo");
  files::set_user_dir_override(dir_ / "bo");
  bo_tree_ = std::make_unique<SceneTree>();
  bo_tree_->root().make_child<Net::Hub>();
  bo_tree_->root().make_child<ui::Gui>().set_screen_size({1280, 720});
  Main& bo = bo_tree_->root().make_child<Main>(args("Bo"));
  ASSERT_TRUE(both_until([&] { return bo.joined() && bo.player().me; }, 60.0));
  both_until([] { return false; }, 1.5);  // chat lines are a second apart at least

  say(ana, "hola valle");
  ASSERT_TRUE(both_until([&] { return heard(bo, "chat", "hola valle"); }, 10.0));
  EXPECT_TRUE(heard(ana, "chat", "hola valle"));
  EXPECT_EQ(bo.hud->layer->chat->log_lines().back().author, "Ana");
  save("chat.png");

  both_until([] { return false; }, 1.2);
  say(ana, "/grupo invitar Bo");
  PartyInvite& prompt = *bo.hud->layer->invite;
  ASSERT_TRUE(both_until([&] { return prompt.is_visible(); }, 10.0));
  EXPECT_EQ(prompt.line(), "Ana te invita a su grupo");
  prompt.accept_button().pressed.emit();
  PartyFrame& ana_party = *ana.hud->layer->party_frame;
  PartyFrame& bo_party = *bo.hud->layer->party_frame;
  ASSERT_TRUE(both_until(
      [&] { return ana_party.others().size() == 1 && bo_party.others().size() == 1; }, 10.0));
  EXPECT_EQ(ana_party.others()[0].name, "Bo");
  EXPECT_EQ(bo_party.others()[0].name, "Ana");
  EXPECT_EQ(ana_party.leader(), ana.session().my_id());
  EXPECT_TRUE(ana_party.kick_button(0).is_visible());
  EXPECT_FALSE(bo_party.kick_button(0).is_visible());
  // The vitals of the next snapshots fill both rows.
  ASSERT_TRUE(both_until(
      [&] {
        return ana_party.vitals().count(bo.session().my_id()) &&
               bo_party.vitals().count(ana.session().my_id());
      },
      5.0));

  both_until([] { return false; }, 1.2);
  bo.hud->layer->chat->open();
  bo.hud->layer->chat->_select("party");
  say(bo, "voy");
  ASSERT_TRUE(both_until([&] { return heard(ana, "party", "voy"); }, 10.0));
  ana.hud->layer->chat->_select("party");
  EXPECT_EQ(ana.hud->layer->chat->log_lines().back().text, "voy");
  // The minimap knows both players and the own place.
  EXPECT_GE(ana.hud->layer->minimap->players.size(), 2u);
  both_until([] { return false; }, 0.5);
  save("grupo.png");
  test::keep_open(std::move(app_));
}

}  // namespace
