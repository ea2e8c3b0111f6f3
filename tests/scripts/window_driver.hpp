// The client end to end in the game's own window, offscreen: the controller on the window's tree
// with the interface attached, joining the stand-in server, stepped in real time and drawn only
// when a picture is taken, so a slow software renderer does not hold the ticks back.
#pragma once

#include "scripts/main_scene.hpp"
#include "scripts/view_settings.hpp"

#include "engine/app/app.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "tests/scripts/client_driver.hpp"
#include "tests/ui/game_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zerav::test {

class WindowDriver : public ClientDriver {
 protected:
  using ClientDriver::ClientDriver;

  void TearDown() override {
    if (app_) keep_open(std::move(app_));  // the GL driver's threads outlive the test
    ClientDriver::TearDown();
  }

  // The window at `size` with the controller joining as "Prueba" at "rendimiento" (without the
  // chapter cinematics unless `cinematics_` asks for them), `more` arguments after; null where the
  // offscreen driver gives no GL context.
  Main* start_window_client(glm::ivec2 size, const std::vector<std::string>& more = {}) {
    app_ = open_game_window(size);
    if (!app_) return nullptr;
    std::vector<std::string> args{"--autoconnect", "--host=localhost",
                                  "--port=" + std::to_string(port_), "--name=Prueba",
                                  "--calidad=rendimiento"};
    if (!cinematics_) args.emplace_back("--no-cinematics");
    args.insert(args.end(), more.begin(), more.end());
    Main& m = app_->tree().root().make_child<Main>(args);
    m.player().keys = &keys_;
    main_ = &m;
    m.view_changed.connect(m, [this](const Graphics::ViewQuality& q, const std::string& profile) {
      if (render::Renderer* r = app_->renderer())
        r->set_settings(ViewSettings::apply(r->settings(), q, profile));
    });
    m.on_window_resized(app_->size());
    app_->resized.connect(m, [&m](glm::ivec2 pixels) { m.on_window_resized(pixels); });
    return &m;
  }

  // Frames in real time on the window's tree until `done`; `each` runs after every frame.
  bool frames_until(const std::function<bool()>& done, double seconds,
                    const std::function<void()>& each = {}) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (Clock::now() < end) {
      std::this_thread::sleep_until(last + std::chrono::microseconds(16667));
      const auto now = Clock::now();
      app_->pump_events();
      app_->tree().step(std::min(std::chrono::duration<double>(now - last).count(), 0.25));
      last = now;
      if (each) each();
      if (done()) return true;
    }
    return false;
  }

  // The window (brought to `size` first, when given) drawn a few times and saved as `name`.
  render::Image picture(const std::string& name, std::optional<glm::ivec2> size = std::nullopt) {
    if (size) SDL_SetWindowSize(static_cast<SDL_Window*>(app_->window()), size->x, size->y);
    for (int i = 0; i < 4; ++i) {
      app_->pump_events();
      app_->step(1.0 / 60.0);
    }
    render::Image img = app_->read_frame();
    EXPECT_TRUE(render::save_png(img, (dir_ / name).string()));
    return img;
  }

  std::unique_ptr<app::App> app_;
};

}  // namespace zerav::test
