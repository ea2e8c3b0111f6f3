// The particle aura a weapon skin trails along a stretch of its weapon: motes, embers, snow,
// sparks, petals, smoke or drops, living in world space so a swung weapon leaves them behind.
#pragma once

#include <array>
#include <string_view>

#include "engine/render/particles.hpp"

namespace zerav::Aura {

struct Kind {
  std::string_view name;
  float direction;  // +1 up, -1 down
  float speed;      // m/s
  float gravity;    // m/s², vertical
  float size;       // m
  int amount;
  float lifetime;  // s
};
inline constexpr std::array<Kind, 7> KINDS = {{{"motes", 1, 0.08f, 0.12f, 0.012f, 14, 1.2f},
                                               {"embers", 1, 0.18f, 0.55f, 0.013f, 22, 0.8f},
                                               {"snow", -1, 0.06f, -0.22f, 0.011f, 20, 1.3f},
                                               {"sparks", 1, 0.7f, 0.0f, 0.007f, 18, 0.22f},
                                               {"petals", -1, 0.1f, -0.2f, 0.02f, 12, 1.5f},
                                               {"smoke", 1, 0.1f, 0.25f, 0.036f, 20, 1.1f},
                                               {"drops", -1, 0.02f, -0.9f, 0.011f, 10, 0.8f}}};

const Kind* find(std::string_view kind);
// Fills `aura` with the particles of `kind` in `hex` along z0..z1 of its parent's z axis; an
// unknown kind is logged and leaves the emitter off.
void setup(render::CPUParticles3D& aura, std::string_view kind, std::string_view hex, float z0,
           float z1);

}  // namespace zerav::Aura
