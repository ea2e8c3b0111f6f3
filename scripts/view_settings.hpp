// What a graphics profile's view quality asks of the renderer: one mapping for the client and
// the benchmarks, so that a benchmark draws what the game draws.
#pragma once

#include <string_view>

#include "engine/render/frame.hpp"
#include "shared/graphics.hpp"

namespace zerav::ViewSettings {

// `base` with the view's multisampling, screen anti-aliasing, anisotropy, render scale and
// detail bias, and the profile's shadows.
render::RenderSettings apply(render::RenderSettings base, const Graphics::ViewQuality& q,
                             std::string_view profile);

}  // namespace zerav::ViewSettings
