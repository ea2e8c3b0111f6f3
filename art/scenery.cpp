/*
 * Builds the large scenery around the domains: waterfalls, the arched bridge, pavilions and
 * floating lanterns, plus warm lights at lantern props when quality is high. build() drives it all
 * and shares one water material among the falls. Most pieces take their height from the terrain,
 * while the bridge hangs from the fixed DECK level and only its piers reach down to the ground.
 * water() and pier() can also be called from outside, and each works without build() having run.
 */
#include "art/scenery.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "art/kit.hpp"
#include "art/nature.hpp"
#include "art/props.hpp"
#include "art/see_through.hpp"
#include "engine/core/random.hpp"
#include "engine/render/effect_emitter.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"
#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/terrain.hpp"

namespace zerav::Scenery {
namespace {

constexpr double PI = std::numbers::pi;

// The plan point's y is the world's z.
glm::vec3 ground(glm::dvec2 p) {
  return Terrain::on_ground(p.x, p.y);
}

// Lays a ribbon of FALL_ROWS quads over the terrain along the direction fall.angle, running inward
// from 52 to 41 units from the first domain's centre. It widens on the way from 0.6 to 1.1 times
// fall.width.
void waterfall(Node3D& world, const std::shared_ptr<render::ShaderMaterial>& water_look,
               const Fall& fall) {
  const glm::dvec2 c(Domains::CENTERS[0].x, Domains::CENTERS[0].z);
  const glm::dvec2 out(std::cos(fall.angle), std::sin(fall.angle));
  const glm::dvec2 side(out.y, -out.x);
  render::Surface s;
  for (int r = 0; r <= FALL_ROWS; ++r) {
    const double v = double(r) / FALL_ROWS;
    const double width = fall.width * (0.6 + 0.5 * v);
    const double distance = 52.0 - 11.0 * v;
    for (int u = 0; u <= 1; ++u) {
      // Each edge vertex finds its own ground height, so the ribbon follows the slope. The lift of
      // 0.45 and the half unit towards the centre keep it off the terrain surface.
      glm::vec3 p = ground(c + out * distance + side * ((u - 0.5) * width));
      p += glm::vec3(float(-0.5 * out.x), 0.45f, float(-0.5 * out.y));
      s.positions.push_back(p);
      s.uvs.emplace_back(float(u), float(v));
    }
  }
  for (uint32_t r = 0; r < FALL_ROWS; ++r) {
    const uint32_t a = r * 2;
    // Vertices come in pairs per row, so row r starts at 2r and the last quad uses the extra row
    // that the <= loop above adds. Both triangles wind the same way, which keeps the generated
    // normals consistent.
    s.indices.insert(s.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  s.generate_normals();
  auto& ribbon = world.make_child<render::MeshInstance3D>("Cascada", render::mesh_of(std::move(s)),
                                                          water_look);
  ribbon.cast_shadow = false;

  auto& mist = world.make_child<render::CPUParticles3D>("Bruma");
  // 41 is the distance of the ribbon's last row, 52 - 11, so the mist rises at the foot of the
  // fall.
  mist.set_position(ground(c + out * 41.0) + glm::vec3(0.0f, 0.8f, 0.0f));
  mist.set_amount(14);
  mist.lifetime = 2.6f;
  // Equal to the lifetime, so the mist is already spread out when it first shows.
  mist.preprocess = 2.6f;
  mist.shape = render::CPUParticles3D::Shape::BOX;
  // The same extent in x and z, because the emitter is not turned to the fall's angle.
  mist.box_extents = {float(0.6 * fall.width), 0.2f, float(0.6 * fall.width)};
  mist.direction = {0.0f, 1.0f, 0.0f};
  mist.spread = 0.0f;
  mist.initial_velocity_min = 0.2f;
  mist.initial_velocity_max = 0.7f;
  mist.gravity = glm::vec3(0.0f);
  mist.multimesh->mesh = render::mesh_of(render::quad_surface({1.6f, 1.6f}));
  render::StandardMaterial puff;
  puff.albedo_texture = render::soft_dot_texture();
  puff.albedo_color = {0.55f, 0.78f, 0.86f, 0.14f};
  puff.state.unshaded = true;
  puff.state.blend = render::BlendMode::ALPHA;
  // Overlapping puffs must blend, and writing depth would let one cut out those behind it.
  puff.state.depth_write = false;
  puff.state.cull = render::CullMode::DISABLED;
  puff.billboard = render::BillboardMode::PARTICLES;
  puff.billboard_keep_scale = true;
  mist.material_override = render::shared_material(puff);
  mist.cast_shadow = false;
  mist.restart();
}

// Spans BRIDGE_FROM to BRIDGE_TO with straight boxes along a sine arch. BRIDGE_STEPS must be at
// least 2 and the two ends must differ, since the code divides by BRIDGE_STEPS - 1 and by the
// length.
void bridge(Node3D& world) {
  const auto deck = SeeThrough::stone("8b93a6");
  const auto dark = SeeThrough::stone("596074");
  const auto lamp = Kit::material("ffb45e", 2.4);
  const glm::dvec2 f(BRIDGE_FROM), t(BRIDGE_TO);
  const glm::dvec2 along = t - f;
  const double length = glm::length(along);
  const float heading = float(-std::atan2(along.y, along.x));
  // Perpendicular to the span and 1.3 long, so the posts stand just inside the deck's half width
  // of 1.5.
  const glm::dvec2 rail = glm::dvec2(along.y, -along.x) / length * 1.3;
  const double step = length / (BRIDGE_STEPS - 1);
  for (int i = 0; i < BRIDGE_STEPS; ++i) {
    const double s = double(i) / (BRIDGE_STEPS - 1);
    const glm::dvec2 p = f + along * s;
    const double arch = std::sin(PI * s);
    // The tilt is the slope of the arch: the derivative of 2.4 sin(PI s) over the bridge's length.
    // The underside does the same with its own rise of 5.4, so a changed rise must be changed in
    // both places.
    const float deck_tilt = float(std::atan(2.4 * PI * std::cos(PI * s) / length));
    const float under_tilt = float(std::atan(5.4 * PI * std::cos(PI * s) / length));
    const glm::vec3 top(float(p.x), float(DECK + 2.4 * arch), float(p.y));
    // The extra 0.1 of length overlaps neighbouring boxes and closes the gaps where the tilt
    // changes.
    Kit::part(world, Kit::box({float(step + 0.1), 0.45f, 3.0f}), deck, top,
              {0.0f, heading, deck_tilt});
    // The underside rises faster than the deck: their centres are 4.2 apart at the ends and 4.2 +
    // 2.4 - 5.4 = 1.2 at mid-span.
    Kit::part(world, Kit::box({float(step + 0.25), 0.7f, 2.6f}), dark,
              {float(p.x), float(DECK - 4.2 + 5.4 * arch), float(p.y)},
              {0.0f, heading, under_tilt});
    for (double sign : {-1.0, 1.0}) {
      const glm::vec3 post = top + glm::vec3(float(sign * rail.x), 0.65f, float(sign * rail.y));
      Kit::part(world, Kit::box({0.2f, 0.9f, 0.2f}), dark, post, {0.0f, heading, 0.0f});
      Kit::part(world, Kit::box({float(step + 0.1), 0.14f, 0.16f}), deck,
                post + glm::vec3(0.0f, 0.42f, 0.0f), {0.0f, heading, deck_tilt});
      // Lamps stand on both rails at steps 1, 6, 11 and so on.
      if (i % 5 == 1)
        Kit::part(world, Kit::sphere(0.24, 8), lamp, post + glm::vec3(0.0f, 0.75f, 0.0f));
    }
  }
  for (double s : {0.04, 0.96}) {
    const glm::dvec2 p = f + along * s;
    const Pier made = pier(DECK - 0.2, Terrain::height(p.x, p.y));
    Kit::part(world, Kit::box({2.4f, float(made.height), 3.4f}), dark,
              {float(p.x), float(made.centre), float(p.y)}, {0.0f, heading, 0.0f});
  }
}

void warm_light(Node3D& world, const glm::vec3& at, float energy, float range) {
  auto& light = world.make_child<render::OmniLight3D>("Farol");
  light.color = glm::vec3(Kit::color(WARM));
  light.energy = energy;
  light.range = range;
  light.set_position(at);
}

void pavilions(Node3D& world) {
  for (const Pavilion& pv : PAVILIONS) {
    std::unique_ptr<Node3D> temple = Props::build("temple", 0);
    temple->set_name("Pabellon");
    temple->set_position(ground(glm::dvec2(pv.at)));
    // Turns the temple's +z side towards the world origin, whatever its place on the map.
    temple->set_rotation({0.0f, std::atan2(-pv.at.x, -pv.at.y), 0.0f});
    temple->set_scale(glm::vec3(float(pv.size)));
    world.add_child(std::move(temple));
    // The light sits on the side facing the origin, further out for larger temples. A pavilion at
    // the origin itself has no direction to normalize.
    const glm::vec2 in = -glm::normalize(pv.at) * float(3.5 * pv.size);
    warm_light(world, ground(glm::dvec2(pv.at)) + glm::vec3(in.x, 2.5f, in.y), 2.4f, 9.0f);
  }
}

void sky_lanterns(Node3D& world) {
  // With a fixed seed the lanterns keep their places between runs, as long as angle, distance and
  // height are drawn in this order.
  Pcg32 rng(SKY_SEED);
  auto cloud = std::make_shared<render::MultiMesh>();
  cloud->mesh = Kit::cylinder(0.22, 0.3, 0.55, 8);
  cloud->set_instance_count(SKY_LANTERNS);
  for (size_t i = 0; i < size_t(SKY_LANTERNS); ++i) {
    const double a = rng.unit() * 2.0 * PI;
    const double d = rng.range(24.0, 68.0);
    const double h = rng.range(7.0, 27.0);
    glm::mat4 m(1.0f);
    // The fourth column holds the translation. The height is absolute, not measured from the
    // ground below.
    m[3] = glm::vec4(float(std::cos(a) * d), float(h), float(std::sin(a) * d), 1.0f);
    cloud->set_instance_transform(i, m);
  }
  auto& view = world.make_child<render::MultiMeshInstance3D>("Farolillos");
  view.multimesh = cloud;
  view.material_override =
      std::make_shared<render::ShaderMaterial>(Nature::shader_variant("sky_lantern", {}));
  view.cast_shadow = false;
}

}  // namespace

// Makes a new material on each call, so a caller can set its own colours without tinting other
// water.
std::shared_ptr<render::ShaderMaterial> water() {
  auto m = std::make_shared<render::ShaderMaterial>(Nature::shader_variant("water", {}));
  m->set_shader_parameter("noise", Nature::noise_texture(0.03));
  return m;
}

// Stretches a pier from top to 5 below the ground, so its foot stays buried on a slope: top 10 and
// ground 4 give height 11 and centre 4.5, from -1 to 10. The minimum of 1 keeps the height
// positive when the ground reaches the top.
Pier pier(double top, double ground) {
  return {std::max(top - ground, 1.0) + 5.0, (top + ground - 5.0) / 2.0};
}

void build(Node3D& world, bool high_quality) {
  const auto water_look = water();
  for (const Fall& f : FALLS) waterfall(world, water_look, f);
  bridge(world);
  pavilions(world);
  sky_lanterns(world);
  // Low quality skips only the lights of the lantern props; the pavilions have theirs already.
  if (!high_quality) return;
  for (const Layout::Prop& entry : Layout::props()) {
    if (entry.kind == "lantern")
      warm_light(world, entry.position + glm::vec3(0.0f, 1.8f, 0.0f), 1.7f, 6.0f);
  }
}

}  // namespace zerav::Scenery
