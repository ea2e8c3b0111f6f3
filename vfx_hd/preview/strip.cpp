#include "vfx_hd/preview/strip.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"

#include <algorithm>

namespace zerav::HdStrip {

namespace {

uint64_t frame(app::App& app) {
  app.step(STEP);
  return app.renderer() ? app.renderer()->stats().draw_calls : 0;
}

void paste(render::Image& strip, const render::Image& picture, int index) {
  if (picture.empty()) return;
  const render::Image small = picture.resized(FRAME_W, FRAME_H);
  for (int y = 0; y < FRAME_H; ++y) {
    for (int x = 0; x < FRAME_W; ++x) {
      glm::u8vec4 c = small.at(x, y);
      c.a = 255;
      strip.set(FRAME_W * index + x, y, c);
    }
  }
}

}  // namespace

Strip capture(app::App& app, const std::vector<double>& times) {
  Strip out;
  out.image = render::Image(FRAME_W * static_cast<int>(std::max<size_t>(times.size(), 1)), FRAME_H);
  const double start = app.tree().time();
  for (size_t i = 0; i < times.size(); ++i) {
    while (app.tree().time() - start < times[i] - 1e-9)
      out.draw_calls = std::max(out.draw_calls, frame(app));
    (void)frame(app);
    paste(out.image, app.read_frame(), static_cast<int>(i));
  }
  return out;
}

bool save(const render::Image& image, const std::string& path) {
  if (render::save_png(image, path)) return true;
  log::error("No se pudo guardar la tira en {}", path);
  return false;
}

uint64_t baseline(app::App& app) {
  uint64_t most = 0;
  for (int i = 0; i < 8; ++i) most = std::max(most, frame(app));
  return most;
}

}  // namespace zerav::HdStrip
