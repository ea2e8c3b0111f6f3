// The two maps against the stand-in server, as a player uses them: the client in an offscreen
// window joins, opens the region map with M, goes to the valley map from its button and clicks a
// point of the map, walks there, then opens the region map again and travels to the refuge's
// stone from the side panel. Pictures at 1280 x 720 stay for a look with ZERAV_KEEP_FRAMES set.
#include "scripts/main_scene.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/avatar.hpp"
#include "shared/rules.hpp"
#include "shared/teleports.hpp"
#include "shared/world_map_manager.hpp"
#include "tests/engine/input/events.hpp"
#include "tests/server/server_fixture.hpp"
#include "tests/shared/tls_fixture.hpp"
#include "tests/ui/game_window.hpp"
#include "ui/hud.hpp"
#include "ui/map_screen.hpp"
#include "ui/region_map_panel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zerav {
namespace {

using server::testing::ServerRun;
using Clock = std::chrono::steady_clock;

class MapsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    log::set_quiet(true);
    data_ = server::testing::temp_dir("maps");
    std::filesystem::create_directories(data_ / "user");
    const auto ca = data_ / "ca.pem";
    std::ofstream(ca) << tls_.certificate_pem();
    ::setenv("ZERAV_TLS_CA", ca.c_str(), 1);
  }
  void TearDown() override {
    log::set_quiet(false);
    files::set_user_dir_override({});
    ::unsetenv("ZERAV_TLS_CA");
    if (!std::getenv("ZERAV_KEEP_FRAMES")) std::filesystem::remove_all(data_);
  }
  bool run_until(const std::function<bool()>& done, double seconds) {
    auto last = Clock::now();
    return server::testing::drive({}, done, seconds, [&](double) {
      const auto now = Clock::now();
      app_->tree().step(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
      last = now;
    });
  }
  void shot(const std::string& name) {
    for (int i = 0; i < 3; ++i) app_->step(1.0 / 60.0);
    const render::Image img = app_->read_frame();
    const char* keep = std::getenv("ZERAV_KEEP_FRAMES");
    EXPECT_TRUE(render::save_png(
        img, ((keep ? std::filesystem::path(keep) : data_) / ("e2e_" + name + ".png")).string()));
  }
  // A left click at a window point, as the platform delivers it.
  void click(glm::vec2 at) {
    ui::Gui* gui = ui::Gui::of(&app_->tree());
    ASSERT_NE(gui, nullptr);
    for (bool down : {true, false}) {
      input::InputEvent e = test::button_event(input::MOUSE_LEFT, down, at);
      gui->input(e);
    }
  }
  glm::vec3 here() { return main_->player().me->global_position(); }

  const wire::TlsServerOptions& tls_ = test::self_signed_tls();
  std::filesystem::path data_;
  std::unique_ptr<app::App> app_;
  Main* main_ = nullptr;
};

ui::Button* find_button(Node& under, std::string_view caption) {
  for (Node& n : under.children()) {
    if (auto* b = dynamic_cast<ui::Button*>(&n); b && b->text() == caption) return b;
    if (ui::Button* found = find_button(n, caption)) return found;
  }
  return nullptr;
}

TEST_F(MapsEndToEnd, RegionMapValleyClickAndStoneTravel) {
  ServerRun run(data_, tls_);
  ASSERT_EQ(run.error(), "");
  app_ = test::open_game_window({1280, 720});
  if (!app_) GTEST_SKIP() << "no GL context under the offscreen driver";
  files::set_user_dir_override(data_ / "user");
  main_ = &app_->tree().root().make_child<Main>(std::vector<std::string>{
      "--autoconnect", "--host=localhost", "--port=" + std::to_string(run.port()), "--name=Viajera",
      "--no-cinematics"});
  Main& m = *main_;
  Hud& hud = *m.hud;
  auto& regions = *static_cast<RegionMapPanel*>(hud.screen(ScreenId::REGIONS));
  auto& valley = *static_cast<MapScreen*>(hud.screen(ScreenId::MAP));
  ASSERT_TRUE(run_until([&] { return m.player().me && hud.in_game(); }, 90.0))
      << "menu: " << hud.menu_message();
  run_until([] { return false; }, 1.5);

  // M opens the region map on the home region, its first spot chosen on the ring.
  input::InputEvent m_key = test::key_event(SDL_SCANCODE_M);
  m._unhandled_input(m_key);
  ASSERT_TRUE(regions.is_visible());
  EXPECT_EQ(regions.selected, "refugio_de_paz");
  run_until([] { return false; }, 0.5);
  shot("mapa_regional");  // drawn frames lay the page out
  const auto ring = regions.spot_ring(WorldMap::by_id("refugio_de_paz"));
  ASSERT_FALSE(ring.empty());
  click(regions.canvas().global_position() + ring[0].at);
  EXPECT_EQ(regions.selected_spot, "spot_01");
  run_until([] { return false; }, 0.5);
  shot("mapa_regional_spot");

  // Its "Mapa del valle" opens the valley map; a click on it walks there.
  ui::Button* to_valley = find_button(regions, "Mapa del valle");
  ASSERT_NE(to_valley, nullptr);
  to_valley->pressed.emit();
  ASSERT_TRUE(valley.is_visible());
  EXPECT_FALSE(regions.is_visible());
  run_until([] { return false; }, 0.5);
  shot("mapa_del_valle");
  ASSERT_GT(valley.map->side(), 400.0f);
  const glm::vec3 goal(12.0f, 0.0f, -12.0f);
  click(valley.map->global_position() + valley.map->to_map(goal));
  EXPECT_FALSE(valley.is_visible()) << "a pick closes the screens";
  ASSERT_TRUE(run_until([&] { return Rules::flat_distance(here(), goal) < 1.5; }, 30.0))
      << "at " << here().x << ", " << here().z;

  // Back on the region map, the refuge's stone from the travel box.
  m._unhandled_input(m_key);
  ASSERT_TRUE(regions.is_visible());
  run_until([] { return false; }, 0.6);
  ui::Button* stone = nullptr;
  for (ui::Button* b : regions.travel_buttons())
    if (b->text().starts_with("Piedra de Viaje: Refugio de Paz")) stone = b;
  ASSERT_NE(stone, nullptr);
  EXPECT_FALSE(stone->disabled());
  shot("mapa_regional_viaje");
  stone->pressed.emit();
  EXPECT_FALSE(regions.is_visible());
  const glm::vec3 at = Teleports::find("stone_0").get_vec3("at");
  ASSERT_TRUE(run_until([&] { return Rules::flat_distance(here(), at) < 3.0; }, 20.0))
      << "at " << here().x << ", " << here().z << " not at the stone " << at.x << ", " << at.z;
  shot("en_la_piedra");
  test::keep_open(std::move(app_));
}

}  // namespace
}  // namespace zerav
