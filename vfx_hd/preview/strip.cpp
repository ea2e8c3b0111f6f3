/*
 * Steps the app at a fixed rate and copies chosen frames into one wide image. capture waits with
 * frame until each time is reached, takes one more frame for the picture, and has paste put it in
 * its slot. The highest draw count is gathered from the waiting frames alone.
 */
#include "vfx_hd/preview/strip.hpp"

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/renderer.hpp"

#include <glm/common.hpp>

#include <algorithm>

namespace zerav::HdStrip {

namespace {

void paste(render::Image& strip, const render::Image& picture, glm::ivec2 size, int index) {
  // An empty picture leaves its slot untouched, and the others keep their places.
  if (picture.empty()) return;
  const bool same = picture.width == size.x && picture.height == size.y;
  const render::Image small = same ? render::Image{} : picture.resized(size.x, size.y);
  const render::Image& shown = same ? picture : small;
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      glm::u8vec4 c = shown.at(x, y);
      // Forces the pixel opaque, so the PNG does not show through where the scene wrote a lower
      // alpha.
      c.a = 255;
      strip.set(size.x * index + x, y, c);
    }
  }
}

}  // namespace

uint64_t frame(app::App& app, const Frames& frames, bool picture) {
  const bool drawn = picture || !frames.draw || frames.draw();
  if (drawn) {
    app.step(STEP);
  } else {
    app.tree().step(STEP);
  }
  if (frames.after) frames.after(drawn);
  return drawn && app.renderer() ? app.renderer()->stats().draw_calls : 0;
}

Strip capture(app::App& app, const std::vector<double>& times, const Frames& frames) {
  Strip out;
  const glm::ivec2 size = glm::max(frames.size, glm::ivec2(1));
  out.image = render::Image(size.x * static_cast<int>(std::max<size_t>(times.size(), 1)), size.y);
  const double start = app.tree().time();
  for (size_t i = 0; i < times.size(); ++i) {
    // The small margin absorbs rounding: three steps of 1/60 may sum to just under 0.05 and would
    // otherwise cost a fourth waiting frame.
    while (app.tree().time() - start < times[i] - 1e-9)
      out.draw_calls = std::max(out.draw_calls, frame(app, frames));
    (void)frame(app, frames, true);
    paste(out.image, app.read_frame(), size, static_cast<int>(i));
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
