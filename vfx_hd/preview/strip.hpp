// The frame strip: timed pictures of the running scene side by side in one PNG (frames of
// 400 x 225 pixels), with the most draw calls of the frames waited through. Time is the
// scene's: each frame steps the tree by a fixed step, so a strip is the same on any machine.
#pragma once

#include "engine/app/app.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace zerav::HdStrip {

inline constexpr int FRAME_W = 400;
inline constexpr int FRAME_H = 225;
inline constexpr double STEP = 1.0 / 60.0;

struct Strip {
  render::Image image;      // 400 x n by 225
  uint64_t draw_calls = 0;  // the most of any frame waited through
};

// Pictures at the given seconds from now, in list order; a time already past takes the
// picture after the next frame and notes no draw calls for it.
Strip capture(app::App& app, const std::vector<double>& times);
// Writes the strip; false (and a log line) when the file could not be written.
[[nodiscard]] bool save(const render::Image& image, const std::string& path);
// The most draw calls of 8 frames.
uint64_t baseline(app::App& app);

}  // namespace zerav::HdStrip
