// zerav: the game client. User arguments follow "--" (zerav -- --autoconnect --clase=lyra).
// SDL_VIDEODRIVER=offscreen draws without a display; ZERAV_HEADLESS=1 runs with no window and
// no GL at all (the end-to-end tests). `--teclado` gives every text field the game's own
// on-screen keyboard on any platform (touch-screen laptops, tests).
#include "audio/sfx.hpp"
#include "engine/app/app.hpp"
#include "engine/app/gui_wiring.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/gui.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/tour_driver.hpp"
#include "scripts/user_args.hpp"
#include "scripts/view_settings.hpp"
#include "shared/graphics.hpp"
#include "shared/net.hpp"
#include "ui/onscreen_keyboard.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  using namespace zerav;
  app::AppConfig cfg;
  cfg.title = "Zerav";
  cfg.mode = app::display_mode_from_env(app::DisplayMode::WINDOWED);
  app::App app(cfg);
  // The renderer needs the focus point declared before its first frame.
  render::globals::declare("zerav_focus", glm::vec3(0.0f, -10000.0f, 0.0f));
  if (cfg.mode != app::DisplayMode::HEADLESS && !app.open()) {
    log::warn("sin ventana: el cliente sigue sin imagen");
  }
  Sfx::start_up(cfg.mode == app::DisplayMode::WINDOWED ? Sfx::Output::DEVICE : Sfx::Output::NONE);
  Node& root = app.tree().root();
  // Under the root before the main scene: the network hub and the interface.
  root.make_child<Net::Hub>();
  auto& gui = root.make_child<ui::Gui>();
  app::attach_gui(app, gui);
  const std::vector<std::string> args = UserArgs::after_separator(argc, argv);
  root.make_child<TouchKeyboard>(UserArgs::has(UserArgs::parse(args), "teclado"));
  auto& main = root.make_child<Main>(args);
  app.router().add_unhandled_handler(main,
                                     [&main](input::InputEvent& e) { main._unhandled_input(e); });
  main.player().keys = &app.input();
  // The profile's view settings reach the renderer, now and after every change.
  auto to_renderer = [&app](const Graphics::ViewQuality& q, const std::string& profile) {
    render::Renderer* r = app.renderer();
    if (!r) return;
    r->set_settings(ViewSettings::apply(r->settings(), q, profile));
  };
  main.view_changed.connect(main, to_renderer);
  app.resized.connect(main, [&main](glm::ivec2 pixels) { main.on_window_resized(pixels); });
  main.on_window_resized(app.size());
  // The soak tour, for tests that watch the real client from outside.
  if (UserArgs::has(main.args, "recorrido")) {
    const double hold = TourDriver::hold_of(UserArgs::get(main.args, "recorrido"));
    if (hold > 0.0) {
      root.make_child<TourDriver>(main, hold, [&app](int code) { app.quit(code); });
    } else {
      log::warn("recorrido: se esperaban de {} a {} segundos por parada", TourDriver::MIN_HOLD,
                TourDriver::MAX_HOLD);
    }
  }
  const int code = app.run();
  // The layered effects' meshes go while the renderer can still delete their uploads.
  HdFx::shutdown();
  Sfx::shut_down();
  return code;
}
