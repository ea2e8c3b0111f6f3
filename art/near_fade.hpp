// The near fade: a copy of a standard material that dissolves by a per-pixel dither when the
// camera comes within a few metres, so that a tall trunk, pillar or wall right in front of the
// camera does not fill the view.
#pragma once

#include <memory>

#include "engine/render/material.hpp"

namespace zerav::NearFade {

inline constexpr float START = 1.5f;  // nothing drawn nearer than this
inline constexpr float END = 5.5f;    // all of it drawn from here on

// A new copy of `material` with the near fade; the original is left as it is.
std::shared_ptr<render::StandardMaterial> faded(const render::StandardMaterial& material);

}  // namespace zerav::NearFade
