/*
 * Configures a particle emitter as one of the named weapon auras. setup() finds the kind in KINDS,
 * copies its motion, size and count onto the emitter and derives the particle colour from the hex.
 * The emitter then gets one of two cached billboard materials, which share a single spot texture
 * drawn on first use.
 */
#include "art/aura.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "art/kit.hpp"
#include "engine/core/log.hpp"

namespace zerav::Aura {

namespace {

// A soft round spot: opaque white to 45% of the radius, fading out at the edge.
std::shared_ptr<render::Texture> spot() {
  static std::shared_ptr<render::Texture> tex;
  if (tex) return tex;
  constexpr int SIZE = 32;
  render::Image image(SIZE, SIZE);
  for (int y = 0; y < SIZE; ++y) {
    for (int x = 0; x < SIZE; ++x) {
      // Sampling at pixel centres keeps the spot symmetric: columns 0 and 31 land on -0.969 and
      // 0.969.
      const double dx = (x + 0.5) / SIZE * 2.0 - 1.0, dy = (y + 0.5) / SIZE * 2.0 - 1.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double a = std::clamp((1.0 - r) / 0.55, 0.0, 1.0);
      image.set(x, y, glm::u8vec4(255, 255, 255, static_cast<uint8_t>(a * 255.0)));
    }
  }
  tex = render::Texture::from_image(std::move(image));
  return tex;
}

// One billboard material per blending: the particle colour comes from the instances.
std::shared_ptr<render::Material> particle_material(bool additive) {
  static std::map<bool, std::shared_ptr<render::StandardMaterial>> cache;
  // A reference into the map, so assigning `m` below fills the cache for later callers.
  auto& m = cache[additive];
  if (m) return m;
  render::StandardMaterial look;
  look.state.unshaded = true;
  look.state.blend = additive ? render::BlendMode::ADD : render::BlendMode::ALPHA;
  look.state.cull = render::CullMode::DISABLED;
  // Without depth writes, overlapping particles do not cut holes in one another.
  look.state.depth_write = false;
  look.billboard = render::BillboardMode::PARTICLES;
  look.vertex_color_use_as_albedo = true;
  look.albedo_texture = spot();
  m = render::shared_material(look);
  return m;
}

}  // namespace

const Kind* find(std::string_view kind) {
  const auto it =
      std::find_if(KINDS.begin(), KINDS.end(), [&](const Kind& k) { return k.name == kind; });
  return it == KINDS.end() ? nullptr : &*it;
}

void setup(render::CPUParticles3D& aura, std::string_view kind, std::string_view hex, float z0,
           float z1) {
  const Kind* k = find(kind);
  if (!k) {
    log::warn("Aura de arma desconocida: {}", kind);
    aura.set_emitting(false);
    return;
  }
  aura.set_position({0.0f, 0.0f, (z0 + z1) * 0.5f});
  aura.shape = render::CPUParticles3D::Shape::BOX;
  // fabs accepts the two ends in either order; 0.2 and 1.0 give a centre of 0.6 and a half length
  // of 0.4.
  aura.box_extents = {0.035f, 0.035f, std::fabs(z1 - z0) * 0.5f};
  aura.local_coords = false;
  aura.direction = {0.0f, k->direction, 0.0f};
  aura.spread = kind == "sparks" ? 180.0f : 30.0f;
  aura.initial_velocity_min = k->speed * 0.5f;
  aura.initial_velocity_max = k->speed;
  aura.gravity = {0.0f, k->gravity, 0.0f};
  aura.set_amount(k->amount);
  aura.lifetime = k->lifetime;
  // Particles swell to full size in the first quarter of their life, then shrink to nothing, so
  // they vanish without a pop.
  aura.scale_curve.points = {{0.0f, 0.4f}, {0.25f, 1.0f}, {1.0f, 0.0f}};
  const float side = 1.6f * k->size;
  aura.scale_min = aura.scale_max = side;
  // Petals are flatter than they are wide.
  aura.multimesh->mesh =
      render::mesh_of(render::quad_surface({1.0f, kind == "petals" ? 0.6f : 1.0f}));
  const glm::vec4 c = Kit::color(hex);
  const bool smoke = kind == "smoke";
  if (smoke) {
    // Additive blending can only brighten, so the darkened smoke goes with the alpha material.
    aura.color = {c.r * 0.3f, c.g * 0.3f, c.b * 0.3f, 0.45f};
  } else {
    // Lifts each channel 15% of the way to white: 0 becomes 0.15 and 1 stays 1.
    aura.color = {c.r + (1.0f - c.r) * 0.15f, c.g + (1.0f - c.g) * 0.15f,
                  c.b + (1.0f - c.b) * 0.15f, 1.0f};
  }
  aura.material_override = particle_material(!smoke);
  aura.set_emitting(true);
}

}  // namespace zerav::Aura
