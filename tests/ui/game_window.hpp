// The game's window as the program opens it, but offscreen (1280 x 720 unless asked) for pixel
// tests of the screens: the focus global where the program puts it, the hub and the GUI attached.
#pragma once

#include "engine/app/app.hpp"
#include "engine/app/gui_wiring.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/gui.hpp"
#include "shared/net.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zerav::test {

// Null where the offscreen driver gives no GL context.
inline std::unique_ptr<app::App> open_game_window(glm::ivec2 size = {1280, 720}) {
  render::globals::declare("zerav_focus", glm::vec3(0.0f, -10000.0f, 0.0f));
  app::AppConfig cfg;
  cfg.mode = app::DisplayMode::OFFSCREEN;
  cfg.size = size;
  cfg.vsync = false;
  auto app = std::make_unique<app::App>(cfg);
  if (!app->open()) return nullptr;
  Node& root = app->tree().root();
  root.make_child<Net::Hub>();
  app::attach_gui(*app, root.make_child<ui::Gui>());
  return app;
}

// The GL driver's threads outlive the test, so the window stays open until the process ends;
// every window a program opened stays held, so none of them reads as leaked.
inline void keep_open(std::unique_ptr<app::App> app) {
  static auto* kept = new std::vector<app::App*>();
  EXPECT_NE(app, nullptr);
  kept->push_back(app.release());
}

// How many pixels of a frame within a rectangle (in pixels) are of a kind, for checks of where
// a screen's parts stand.
template <typename Kind>
int count_pixels(const render::Image& img, const ui::Rect2& r, Kind&& kind) {
  int n = 0;
  for (int y = int(r.position.y); y < int(r.end().y); ++y)
    for (int x = int(r.position.x); x < int(r.end().x); ++x)
      n += x >= 0 && y >= 0 && x < img.width && y < img.height && kind(img.color(x, y));
  return n;
}

}  // namespace zerav::test
