// The weather around the local player: the particles of the open-world region the player
// stands in (petals, rising motes, mist banks, snow), one emitter per region built on first use
// from the region's preset and kept for the run. The region is checked every half second; the
// old emitter stops at once and its particles live out their lives where they fell.
#pragma once

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/texture.hpp"

namespace zerav {

class WeatherParticles : public Node3D {
 public:
  static constexpr double CHECK_EVERY = 0.5;
  static constexpr float SPREAD = 13.0f;

  WeatherParticles();
  // The local player's position and the tick's length.
  void follow(const glm::vec3& point, double delta);
  // Switches to a region id (one without a preset, or "", shows none).
  void switch_to(std::string_view region);
  const std::string& current() const { return current_; }
  // The emitter built for a region, null before its first use.
  render::CPUParticles3D* emitter(std::string_view region) const;
  // The 32 x 32 soft dot every weather particle is drawn with.
  static const std::shared_ptr<render::Texture>& dot();

 private:
  render::CPUParticles3D& build(std::string_view region);

  std::string current_;
  std::map<std::string, render::CPUParticles3D*, std::less<>> emitters_;
  double check_left_ = 0.0;
};

}  // namespace zerav
