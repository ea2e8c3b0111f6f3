/*
 * Keeps one particle emitter per weather region and moves the running one along with the player.
 * follow counts down to the next region check, passes the region found to switch_to, then places
 * the current emitter over the player. switch_to stops the old emitter and starts the new one,
 * calling build the first time a region with a preset is entered. current_ ties the steps
 * together: it is the key under which emitters_ is searched.
 */
#include "art/weather.hpp"

#include <algorithm>
#include <cmath>

#include "shared/weather.hpp"

namespace zerav {

WeatherParticles::WeatherParticles() : Node3D("Clima") {}

const std::shared_ptr<render::Texture>& WeatherParticles::dot() {
  static const auto* made = [] {
    constexpr int SIZE = 32;
    render::Image image(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
      for (int x = 0; x < SIZE; ++x) {
        // Pixel centres map to -1..1, so x = 0 gives -0.96875 and x = 31 gives 0.96875. Alpha
        // falls linearly with distance from the middle, and the clamp keeps the corners, at
        // distance 1.37, at zero.
        const float dx = (float(x) + 0.5f) / SIZE * 2.0f - 1.0f;
        const float dy = (float(y) + 0.5f) / SIZE * 2.0f - 1.0f;
        const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
        image.set(x, y, glm::u8vec4(255, 255, 255, uint8_t(std::lround(a * 255.0f))));
      }
    }
    return new std::shared_ptr<render::Texture>(render::Texture::from_image(std::move(image)));
  }();
  return *made;
}

render::CPUParticles3D* WeatherParticles::emitter(std::string_view region) const {
  const auto it = emitters_.find(region);
  return it == emitters_.end() ? nullptr : it->second;
}

render::CPUParticles3D& WeatherParticles::build(std::string_view region) {
  // The preset is dereferenced unchecked, so the region must have one; switch_to tests that before
  // calling.
  const Weather::Preset& p = *Weather::preset(region);
  render::StandardMaterial look;
  look.state.unshaded = true;
  look.state.blend = p.glow ? render::BlendMode::ADD : render::BlendMode::ALPHA;
  look.state.depth_write = false;
  look.state.cull = render::CullMode::DISABLED;
  look.billboard = render::BillboardMode::PARTICLES;
  look.billboard_keep_scale = true;
  look.albedo_texture = dot();
  auto& e = make_child<render::CPUParticles3D>(std::string(region));
  e.multimesh->mesh = render::mesh_of(render::quad_surface(p.size));
  e.material_override = render::shared_material(look);
  e.set_emitting(false);
  // Particles stay in world space, otherwise those already in the air would be dragged along as
  // follow moves the emitter.
  e.local_coords = false;
  e.cast_shadow = false;
  e.set_amount(p.amount);
  e.lifetime = static_cast<float>(p.life);
  e.shape = render::CPUParticles3D::Shape::BOX;
  e.box_extents = {SPREAD, 0.8f, SPREAD};
  e.gravity = glm::vec3(0.0f);
  if (p.fall != 0.0) {
    e.direction = {0.5f, p.fall > 0.0 ? -1.0f : 1.0f, 0.25f};
    e.spread = 25.0f;
  } else {
    e.direction = {1.0f, 0.0f, 0.4f};
    e.spread = 40.0f;
  }
  const double fall = std::abs(p.fall);
  // With gravity at zero this is what moves the particles. A fall of 1 gives speeds of 0.6 to 1.3;
  // a fall of 0 still drifts at 0.15 to 0.55.
  e.initial_velocity_min = static_cast<float>(std::max(0.6 * fall, 0.15));
  e.initial_velocity_max = static_cast<float>(std::max(1.3 * fall, 0.55));
  // Petals turn as they fall; square motes and wide banks do not.
  if (p.size.x != p.size.y && p.size.x < 1.0f) {
    e.angle_min = 0.0f;
    e.angle_max = 360.0f;
    e.angular_velocity_min = -90.0f;
    e.angular_velocity_max = 90.0f;
  }
  e.scale_min = 0.7f;
  e.scale_max = 1.3f;
  const glm::vec4 clear(glm::vec3(p.color), 0.0f);
  e.color_ramp.stops = {{0.0f, clear}, {0.2f, p.color}, {0.75f, p.color}, {1.0f, clear}};
  emitters_.emplace(std::string(region), &e);
  return e;
}

void WeatherParticles::switch_to(std::string_view region) {
  if (region == current_) return;
  if (render::CPUParticles3D* old = emitter(current_)) old->set_emitting(false);
  // Stored before the preset test, so a region without weather also counts as current and
  // emitter() finds nothing to move.
  current_ = std::string(region);
  if (!Weather::preset(region)) return;
  render::CPUParticles3D* e = emitter(region);
  if (!e) e = &build(region);
  e->set_emitting(true);
}

void WeatherParticles::follow(const glm::vec3& point, double delta) {
  // The countdown starts at zero, so the first call with a positive delta picks a region at once.
  check_left_ -= delta;
  if (check_left_ <= 0.0) {
    check_left_ = CHECK_EVERY;
    switch_to(Weather::at(point));
  }
  if (render::CPUParticles3D* e = emitter(current_)) {
    if (const Weather::Preset* p = Weather::preset(current_))
      e->set_global_position(point + glm::vec3(0.0f, float(p->height), 0.0f));
  }
}

}  // namespace zerav
