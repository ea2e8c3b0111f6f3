/*
 * Builds glowing shapes as children of the caller's node. column() and rune() pair a mesh shared
 * by size with a material of their own, so fading one shape leaves the others alone. explosion()
 * combines both with a burst, arcs and sparks, and drives the fade of column and rune through a
 * single tween. A Shapes object forwards the same calls through the EnergyShapes interface and
 * supplies the random source explosion() needs.
 */
#include "vfx/energy.hpp"

#include "art/effects.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/particles.hpp"
#include "vfx/arc.hpp"

#include <glm/gtc/constants.hpp>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace zerav::Energy {

namespace {

// Meshes are shared per size (a vein keeps one of each for its life, casts make many); the
// materials never are, because owners animate them one by one.
template <class Key, class Make>
std::shared_ptr<render::Mesh> cached(std::map<Key, std::shared_ptr<render::Mesh>>& cache,
                                     const Key& key, Make&& make) {
  // Keys are compared exactly, so two radii that differ in the last bit get separate meshes.
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Clearing drops only the cache's references: shapes still on screen hold their mesh by shared
  // pointer and keep it. The test runs before the insertion, so a map can reach 65 entries.
  if (cache.size() > 64) cache.clear();  // sizes are few; a runaway caller cannot grow it
  auto mesh = make();
  cache.emplace(key, mesh);
  return mesh;
}

std::shared_ptr<render::Mesh> tube(float radius, float tall) {
  static std::map<std::pair<float, float>, std::shared_ptr<render::Mesh>> cache;
  return cached(cache, std::pair{radius, tall}, [&] {
    return render::mesh_of(
        render::cylinder_surface(radius * COLUMN_TOP, radius, tall, COLUMN_SIDES, 1, false, false));
  });
}

std::shared_ptr<render::Mesh> square(float radius) {
  static std::map<float, std::shared_ptr<render::Mesh>> cache;
  return cached(cache, radius, [&] {
    return render::mesh_of(render::plane_surface({2.0f * radius, 2.0f * radius}));
  });
}

// Makes a new material on each call. Sharing one would make a fade on one shape show on the
// others, since "strength" lives in the material.
std::shared_ptr<render::ShaderMaterial> own_material(std::string_view shader,
                                                     const glm::vec4& color, float strength) {
  // A missing shader file is logged once by the loader; the shape then draws nothing.
  auto m = std::make_shared<render::ShaderMaterial>(render::Shader::load(shader));
  m->set_shader_parameter("tint", color);
  m->set_shader_parameter("strength", strength);
  return m;
}

}  // namespace

render::MeshInstance3D& column(Node3D& parent, const glm::vec3& foot, const glm::vec4& color,
                               float radius, float tall, float strength) {
  auto& view = parent.make_child<render::MeshInstance3D>(
      "Columna", tube(radius, tall), own_material(AURA_SHADER, color, strength));
  view.cast_shadow = false;
  // The mesh is centred on its node, so it is raised by half its height: with the foot at y = 0
  // and tall = 8, the node sits at y = 4.
  view.set_position(foot + glm::vec3(0.0f, tall * 0.5f, 0.0f));
  return view;
}

render::MeshInstance3D& rune(Node3D& parent, const glm::vec3& at, const glm::vec4& color,
                             float radius, float strength) {
  auto& view = parent.make_child<render::MeshInstance3D>(
      "Runa", square(radius), own_material(RUNE_SHADER, color, strength));
  view.cast_shadow = false;
  view.set_position(at + glm::vec3(0.0f, RUNE_LIFT, 0.0f));
  return view;
}

void arc(Node3D& node, const glm::vec3& from, const glm::vec3& to, const glm::vec4& color,
         float width, double life) {
  static uint64_t next_seed = 1;
  // The counter gives arcs made in the same frame different seeds, and so different jitter. The
  // fields can be set after the child is added because the ribbon is first built in process().
  auto& a = node.make_child<Arc>(next_seed++);
  a.from = from;
  a.to = to;
  a.color = color;
  a.width = width;
  a.life = life;
}

render::ShaderMaterial* material_of(render::MeshInstance3D& view) {
  // The cast also yields null when the node has no override material, so callers must check the
  // result.
  return dynamic_cast<render::ShaderMaterial*>(view.material_override.get());
}

void _fade(float value, render::ShaderMaterial& material) {
  material.set_shader_parameter("strength", value);
}

float strength_of(const render::ShaderMaterial& material) {
  const auto v = material.get_shader_parameter("strength");
  // A parameter that is unset or holds another type counts as full strength, 1.0.
  const float* f = v ? std::get_if<float>(&*v) : nullptr;
  return f ? *f : 1.0f;
}

// ---- Explosion ---------------------------------------------------------------------------

namespace {

void shower(Node3D& world, const glm::vec3& at, const glm::vec4& color) {
  auto& p = world.make_child<render::CPUParticles3D>("Estallido");
  p.set_position(at + glm::vec3(0.0f, 0.3f, 0.0f));
  p.set_amount(28);
  p.lifetime = 0.6f;
  p.one_shot = true;
  // Close to 1, so nearly all 28 sparks leave together instead of being spread over the lifetime.
  p.explosiveness = 0.95f;
  p.direction = {0, 1, 0};
  p.spread = 75.0f;
  p.initial_velocity_min = 2.0f;
  p.initial_velocity_max = 5.5f;
  p.gravity = {0, -8.0f, 0};
  p.scale_min = p.scale_max = 0.16f;
  p.cast_shadow = false;
  p.material_override = Effects::spark(color);
  // The handler is connected before restart() so that the end of this single run frees the node.
  p.finished.connect(p, [&p] { p.queue_free(); });
  p.restart();
}

}  // namespace

void explosion(Node3D& world, const glm::vec3& at, const glm::vec4& color, float radius,
               RandomSource& rng) {
  auto& col = column(world, at, color, 0.55f * radius, 8.0f, 0.9f);
  auto& disc = rune(world, at, color, 1.3f * radius, 0.9f);
  // The burst takes a global point, unlike the other helpers here, which take points in the frame
  // of `world`.
  Effects::burst(world, world.to_global(at + glm::vec3(0.0f, 0.15f, 0.0f)), color, 4.0f * radius);
  for (int i = 0; i < 3; ++i) {
    // Spaces the arcs a third of a turn apart and adds a separate random offset, in radians, to
    // each.
    const double angle = glm::two_pi<double>() * i / 3.0 + rng.unit();
    const glm::vec3 ground =
        at + radius * glm::vec3(float(std::cos(angle)), 0.0f, float(std::sin(angle)));
    arc(world, at + glm::vec3(0.0f, 3.2f, 0.0f), ground, color, 0.07f, 0.35);
  }
  shower(world, at, color);

  render::MeshInstance3D* c = &col;
  // The tween is bound to the column, which is why a plain pointer serves for that one. The rune
  // can be freed earlier by someone else, so it is held weakly and checked at the end.
  WeakRef<render::MeshInstance3D> d(&disc);
  // Shared ownership keeps both materials alive for the fades even if a shape goes first. The
  // static cast holds because own_material() made them.
  auto cm = std::static_pointer_cast<render::ShaderMaterial>(col.material_override);
  auto dm = std::static_pointer_cast<render::ShaderMaterial>(disc.material_override);
  // One tween, bound to the column, runs all three; both shapes go when the longest ends.
  col.create_tween()
      .property([c](glm::vec3 s) { c->set_scale(s); }, glm::vec3(1.0f), glm::vec3(0.2f, 1.0f, 0.2f),
                0.5)
      .ease(Ease::QUART_OUT)
      .parallel()
      .property([cm](float v) { _fade(v, *cm); }, 0.9f, 0.0f, 0.5)
      .ease(Ease::QUART_OUT)
      .parallel()
      .property([dm](float v) { _fade(v, *dm); }, 0.9f, 0.0f, 0.8)
      .ease(Ease::QUART_OUT)
      .on_finished([c, d] {
        // Runs after the 0.8 s fade of the rune; the column has been at zero strength since 0.5 s.
        c->queue_free();
        if (auto* r = d.get()) r->queue_free();
      });
}

namespace {

class Shapes final : public EnergyShapes {
 public:
  render::MeshInstance3D& column(Node3D& parent, const glm::vec3& foot, const glm::vec4& color,
                                 float radius, float tall, float strength) override {
    // The namespace qualifier matters: a bare column() would find this member and call itself
    // without end. The same goes for rune() and arc().
    return Energy::column(parent, foot, color, radius, tall, strength);
  }
  render::MeshInstance3D& rune(Node3D& parent, const glm::vec3& at, const glm::vec4& color,
                               float radius, float strength) override {
    return Energy::rune(parent, at, color, radius, strength);
  }
  void arc(Node3D& node, const glm::vec3& from, const glm::vec3& to, const glm::vec4& color,
           float width, double life) override {
    Energy::arc(node, from, to, color, width, life);
  }
  void explosion(Node3D& world, const glm::vec3& at, const glm::vec4& color,
                 float radius) override {
    Energy::explosion(world, at, color, radius, rng_);
  }

 private:
  // A fixed seed, so successive explosions draw the same sequence of arc angles in each run.
  Pcg32 rng_{0x5eed};
};

}  // namespace

EnergyShapes& shapes() {
  // Built on the first call; all callers share this object and its random sequence.
  static Shapes made;
  return made;
}

}  // namespace zerav::Energy
