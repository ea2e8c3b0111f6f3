#include "art/near_fade.hpp"

namespace zerav::NearFade {

std::shared_ptr<render::StandardMaterial> faded(const render::StandardMaterial& material) {
  auto copy = material.duplicate();
  // The renderer's distance fade dithers with a screen-space pattern and ramps the density
  // smoothly between the two distances.
  copy->distance_fade = true;
  copy->distance_fade_min = START;
  copy->distance_fade_max = END;
  return copy;
}

}  // namespace zerav::NearFade
