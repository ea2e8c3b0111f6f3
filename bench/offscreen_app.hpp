// The benchmarks' GL: one application per program under SDL's offscreen driver, without vsync,
// made on first use and kept to the end; null when no context could be made.
#pragma once

#include "engine/app/app.hpp"

#include <glm/vec2.hpp>

#include <memory>

namespace zerav::bench {

inline app::App* offscreen_app(glm::ivec2 size = {1280, 720}) {
  static app::App* app = [size] {
    app::AppConfig cfg;
    cfg.mode = app::DisplayMode::OFFSCREEN;
    cfg.size = size;
    cfg.vsync = false;
    auto a = std::make_unique<app::App>(cfg);
    if (!a->open()) a.reset();
    return a.release();
  }();
  return app;
}

}  // namespace zerav::bench
