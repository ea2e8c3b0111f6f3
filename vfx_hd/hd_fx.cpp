/*
 * Turns a recipe, a list of keyed layers, into scene nodes that animate and free themselves. run
 * trims the list to the quality budget, shortens layers for the player's own strikes, and spawns
 * each at once or after a wait; _spawn then picks the builder by the layer's kind. The builders
 * share one pattern: a fresh material, a mesh or emitter placed by anchor, and a tween whose last
 * step frees the node. Meshes, shaders, the decal list and the random source live in one module
 * state, which shutdown empties except for the random source. The rage aura stands apart: it lasts
 * until release.
 */
#include "vfx_hd/hd_fx.hpp"

#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/random.hpp"
#include "shared/graphics.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace zerav::HdFx {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
constexpr double MIN_STEP = 0.01;  // shortest parameter animation
const glm::vec3 UP(0.0f, 1.0f, 0.0f);
const glm::vec3 WHITE(1.0f);
const glm::vec3 RED(1.0f, 0.0f, 0.0f);

// ---- Module state ----------------------------------------------------------------------------

struct State {
  std::string profile;  // the override, empty to follow the game
  // Shared by all layers that ask for the same key; entries stay until shutdown, so the number of
  // different keys decides how large this grows.
  std::map<std::string, std::shared_ptr<render::Mesh>, std::less<>> meshes;
  // Oldest first. The references are weak because a decal normally frees itself at the end of its
  // tween, without telling this list.
  std::vector<WeakRef<Node3D>> decals;
  // Indexed by ShaderId; a null entry means the file was missing or did not compile, and the
  // layers that need it are skipped.
  std::array<std::shared_ptr<render::Shader>, SHADER_FILES.size()> shaders;
  // Says that loading was tried, not that it worked, so a broken file is not read and logged again
  // for every layer.
  bool shaders_loaded = false;
  // A fixed seed, so the same sequence of calls draws the same numbers in each run.
  Pcg32 rng{0x68645f6678ull};
};

State& state() {
  static State s;
  return s;
}

float rand_range(float a, float b) {
  return a + static_cast<float>(state().rng.unit()) * (b - a);
}

// ---- Layer keys ------------------------------------------------------------------------------

float num(const EffectLayer& l, std::string_view key, double def) {
  return static_cast<float>(l.get_float(key, def));
}

// Takes a 3D vector or a list of three numbers. Anything else, such as a list of two, quietly
// gives the default instead of an error.
glm::vec3 vec(const EffectLayer& l, std::string_view key, glm::vec3 def) {
  const Value* v = l.find(key);
  if (!v) return def;
  if (v->is_vec3()) return glm::vec3(v->vec3());
  if (v->is_list() && v->list().size() == 3) {
    const auto& xs = v->list();
    return {static_cast<float>(xs[0].as_float()), static_cast<float>(xs[1].as_float()),
            static_cast<float>(xs[2].as_float())};
  }
  return def;
}

// A pair of numbers (a 2D vector or a list of two).
glm::vec2 pair(const EffectLayer& l, std::string_view key, glm::vec2 def) {
  const Value* v = l.find(key);
  if (!v) return def;
  if (v->is_vec2()) return glm::vec2(v->vec2());
  if (v->is_list() && v->list().size() == 2) {
    return {static_cast<float>(v->list()[0].as_float()),
            static_cast<float>(v->list()[1].as_float())};
  }
  return def;
}

bool is_one_of(std::string_view fx, const auto& list) {
  return std::find(list.begin(), list.end(), fx) != list.end();
}

// Keeps a tween step from having zero length: a layer with a time of 0 still animates over 0.01 s.
double step(double seconds) {
  return std::max(seconds, MIN_STEP);
}

// Turns about the vertical so that local +Z becomes forward(): (0, 0, 1) gives (sin yaw, 0, cos
// yaw). At a quarter turn an offset of (0.25, 0, 0) becomes (0, 0, -0.25).
glm::vec3 turn_y(const glm::vec3& v, float yaw) {
  const float c = std::cos(yaw), s = std::sin(yaw);
  return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// The unit vector across a direction: d x up, or d x +x for a nearly vertical d.
glm::vec3 side_of(const glm::vec3& d) {
  // Expects a unit vector, since the test reads d.y as the steepness. Near the vertical the cross
  // product with up would shrink towards zero and could not be normalised, so +X takes over from
  // 0.95.
  const glm::vec3 ref = std::abs(d.y) >= 0.95f ? glm::vec3(1.0f, 0.0f, 0.0f) : UP;
  return glm::normalize(glm::cross(d, ref));
}

// The axes go in as they are, not normalised, so their lengths become the scale of the node.
glm::mat4 frame(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z, const glm::vec3& at) {
  return glm::mat4(glm::vec4(x, 0.0f), glm::vec4(y, 0.0f), glm::vec4(z, 0.0f), glm::vec4(at, 1.0f));
}

// The material on a mesh view or a particle emitter, if it is a shader material.
render::ShaderMaterial* material_on(Node& n) {
  std::shared_ptr<render::Material> m;
  if (auto* v = dynamic_cast<render::MeshInstance3D*>(&n)) m = v->material_override;
  if (auto* p = dynamic_cast<render::MultiMeshInstance3D*>(&n)) m = p->material_override;
  if (!m || m->kind() != render::Material::Kind::SHADER) return nullptr;
  // The raw pointer stays valid because the node's override still shares ownership; use it at once
  // and do not keep it past the node.
  return static_cast<render::ShaderMaterial*>(m.get());
}

void set_colors(render::ShaderMaterial& m, const EffectContext& c, const EffectLayer& l,
                std::string_view main_fallback, std::string_view core_fallback) {
  m.set_shader_parameter("main_color", color(c, l, "color", main_fallback));
  m.set_shader_parameter("core_color", color(c, l, "core", core_fallback));
}

// A layer with only the placement keys named, so the anchor rule reads no others.
EffectLayer placement(const EffectLayer& l, std::initializer_list<std::string_view> keys) {
  EffectLayer out;
  for (std::string_view k : keys) {
    // A key the layer lacks stays absent in the copy, so builders can test for the anchor and put
    // in their own default.
    if (const Value* v = l.find(k)) out.set(k, *v);
  }
  return out;
}

// Holds the number of ground marks to MAX_DECALS. Entries already gone are dropped first, so that
// they do not count against the limit; after that the oldest live mark is removed at once, without
// waiting for its fade.
void add_decal(Node3D& node) {
  auto& list = state().decals;
  std::erase_if(list, [](const WeakRef<Node3D>& d) { return !d || d->is_queued_for_deletion(); });
  list.emplace_back(node);
  while (list.size() > MAX_DECALS) {
    if (Node3D* oldest = list.front().get()) oldest->free();
    list.erase(list.begin());
  }
}

// Runs build on a miss only; on a hit the stored mesh comes back and the builder is never called.
// The result is shared, so treat it as read-only and put differences in size into the node's
// transform.
template <class Build>
std::shared_ptr<render::Mesh> cached(const std::string& key, Build build) {
  auto& meshes = state().meshes;
  if (const auto it = meshes.find(key); it != meshes.end()) return it->second;
  auto mesh = build();
  meshes.emplace(key, mesh);
  return mesh;
}

// Expects the points in pairs across the ribbon, one edge then the other, with one UV per point; a
// strip joins each point to the two before it.
std::shared_ptr<render::Mesh> strip_mesh(std::vector<glm::vec3> positions,
                                         std::vector<glm::vec2> uvs) {
  render::Surface s;
  s.primitive = render::PrimitiveType::TRIANGLE_STRIP;
  s.positions = std::move(positions);
  s.uvs = std::move(uvs);
  return render::mesh_of(std::move(s));
}

// Flash, particles and projectile are absent because their shader depends on the sprite shape, and
// light because it has no shader of its own here. For these the answer is false for every file.
bool needs_shader(std::string_view fx, std::string_view name) {
  auto uses = [&](ShaderId id) { return SHADER_FILES[static_cast<size_t>(id)] == name; };
  if (fx == "slash" || fx == "helix") return uses(ShaderId::SLASH);
  if (fx == "beam" || fx == "lightning") return uses(ShaderId::BEAM);
  if (fx == "shock" || fx == "decal" || fx == "sigil" || fx == "telegraph")
    return uses(ShaderId::GROUND);
  if (fx == "column" || fx == "cone" || fx == "rage") return uses(ShaderId::AURA);
  if (fx == "distort") return uses(ShaderId::DISTORT);
  return false;
}

// The kind's shaders are all there (sprite kinds check their shape's shader when building).
bool drawable(std::string_view fx) {
  // Asks for each shader the kind uses, which also triggers the first load. A kind that uses none
  // passes straight through.
  for (size_t i = 0; i < SHADER_FILES.size(); ++i) {
    if (needs_shader(fx, SHADER_FILES[i]) && !shader(static_cast<ShaderId>(i))) return false;
  }
  return true;
}

}  // namespace

// ---- Profiles and the layer budget -----------------------------------------------------------

const SpriteShape& shape_of(std::string_view name) {
  for (const SpriteShape& s : SHAPES) {
    if (s.name == name) return s;
  }
  // An unknown shape name is drawn as the first shape in the table rather than dropped.
  return SHAPES[0];
}

std::string profile() {
  return state().profile.empty() ? Graphics::current() : state().profile;
}

void set_profile(std::string_view p) {
  state().profile = Graphics::sanitize(p);
}

QualitySpec quality(std::string_view p) {
  // An empty name means the current profile. The temporary string from profile() lives until the
  // end of this statement, so the view on it is still valid while sanitize reads it.
  const std::string id = Graphics::sanitize(p.empty() ? std::string_view(profile()) : p);
  for (const ProfileRow& row : QUALITY) {
    if (row.profile == id) return row.budget;
  }
  // A profile without a row gets the first row's budget.
  return QUALITY[0].budget;
}

// Works in two passes. The first drops layers the profile forbids outright; the second cuts what
// is left to the layer limit, giving up high priority numbers first. It handles indices rather
// than layers, so the recipe's order can be restored at the end.
Recipe pick(const Recipe& layers, const QualitySpec& q) {
  std::vector<size_t> kept;
  for (size_t i = 0; i < layers.size(); ++i) {
    const EffectLayer& l = layers[i];
    const std::string fx = l.get_text("fx");
    if (l.get_int("prio", 1) > q.prio) continue;
    if (fx == "light" && !q.lights) continue;
    if (fx == "distort" && !q.distort) continue;
    kept.push_back(i);
  }
  // A negative limit counts as zero and leaves an empty recipe.
  if (kept.size() > static_cast<size_t>(std::max(q.layers, 0))) {
    std::vector<size_t> ranked = kept;
    auto impact = [&](size_t i) { return is_one_of(layers[i].get_text("fx"), IMPACT_FX) ? 0 : 1; };
    // Sorts by priority, then puts impact kinds first among equals; being stable, it keeps recipe
    // order for the rest. With a limit of 3 and layers 0 (priority 2), 1 (1), 2 (1, impact) and 3
    // (1), the ranking is 2, 1, 3, 0 and layer 0 is lost.
    std::stable_sort(ranked.begin(), ranked.end(), [&](size_t a, size_t b) {
      const int64_t pa = layers[a].get_int("prio", 1), pb = layers[b].get_int("prio", 1);
      if (pa != pb) return pa < pb;
      return impact(a) < impact(b);
    });
    ranked.resize(static_cast<size_t>(std::max(q.layers, 0)));
    // Back to recipe order, so the survivors 2, 1, 3 spawn as 1, 2, 3.
    std::sort(ranked.begin(), ranked.end());
    kept = std::move(ranked);
  }
  Recipe out;
  out.reserve(kept.size());
  for (size_t i : kept) out.push_back(layers[i]);
  return out;
}

// Scales by the profile and rounds, with a floor of two: 24 at a factor of 0.5 gives 12, and 1 at
// any factor up to 1 gives 2.
int particle_count(double base, const QualitySpec& q) {
  return std::max(2, static_cast<int>(std::round(base * q.particles)));
}

// ---- Timeline and spawn ----------------------------------------------------------------------

std::vector<Node3D*> run(Node3D& world, const Recipe& layers, const EffectContext& context,
                         double impact_delay, std::optional<QualitySpec> q) {
  // The budget is settled once here and copied into the delayed layers, so a profile change
  // halfway does not split one effect between two qualities.
  const QualitySpec budget = q ? *q : quality();
  std::vector<Node3D*> made;
  for (const EffectLayer& picked : pick(layers, budget)) {
    EffectLayer layer = own_layer(picked, context);
    // A layer's time is relative to the impact. With an impact delay of 0.1, a layer at -0.06
    // waits 0.04 s, while one at -0.2 would be due in the past and starts at once.
    const double wait = std::max(0.0, impact_delay + layer.get_float("at", 0.0));
    if (wait <= 0.0) {
      // The result goes in unchecked, so an entry is null where the layer could not be drawn.
      made.push_back(spawn(world, layer, context, budget));
      continue;
    }
    Node3D* w = &world;
    // The layer, context and budget are captured by value because the caller's objects may be gone
    // when the wait ends. Nodes made here are not in the returned list.
    world.later(wait, [w, layer = std::move(layer), context, budget] {
      (void)spawn(*w, layer, context, budget);
    });
  }
  return made;
}

// Shortens the layers around the player's own character when the context says the strike is
// theirs. Layers at the target or in front, and the floor kinds, come back unchanged; a layer
// without an anchor counts as a target one.
EffectLayer own_layer(const EffectLayer& layer, const EffectContext& context) {
  if (!context.own) return layer;
  const std::string fx = layer.get_text("fx");
  const std::string at = layer.get_text("anchor", "target");
  if ((at != "caster" && at != "feet") || is_one_of(fx, FLOOR_FX)) return layer;
  EffectLayer out = layer;
  const double hold = std::min(layer.get_float("hold", 0.0), OWN_HOLD);
  out.set("hold", hold);
  // The fade gets what the hold leaves over, so the two together stay within OWN_FADE.
  out.set("fade", std::min(layer.get_float("fade", 0.3), OWN_FADE - hold));
  // Particles take their duration from life rather than fade, so they need their own cap.
  if (fx == "particles") out.set("life", std::min(layer.get_float("life", 0.6), OWN_FADE * 1.6));
  return out;
}

Node3D* spawn(Node3D& world, const EffectLayer& layer, const EffectContext& context,
              const QualitySpec& q) {
  Node3D* node = _spawn(world, layer, context, q);
  // Done after building, when the children exist too.
  if (node && context.clear) clear_over(*node, *context.clear);
  return node;
}

// Goes down the whole subtree, since a layer can be made of several nodes: a column has an inner
// tube and a projectile carries its trail emitter. Nodes without a shader material, such as
// lights, are passed over.
void clear_over(Node& node, const glm::vec3& point) {
  if (render::ShaderMaterial* m = material_on(node)) {
    m->set_shader_parameter("clear_on", true);
    m->set_shader_parameter("clear_pos", point);
  }
  for (size_t i = 0; i < node.child_count(); ++i) clear_over(*node.child(i), point);
}

Node3D* _spawn(Node3D& world, const EffectLayer& l, const EffectContext& c, const QualitySpec& q) {
  const std::string fx = l.get_text("fx");
  static const std::array<std::string_view, 16> KINDS{
      "slash",  "helix", "beam",  "lightning", "shock",      "decal", "sigil",   "telegraph",
      "column", "cone",  "flash", "particles", "projectile", "light", "distort", "rage"};
  // Checked before anything is built, so the last line can take whatever remains to be rage. A new
  // kind needs an entry in this list as well as a branch below.
  if (!is_one_of(fx, KINDS)) {
    log::error("Capa HD desconocida: {}", fx);
    return nullptr;
  }
  // Silent, because load_shaders has already logged the missing or broken file.
  if (!drawable(fx)) return nullptr;
  if (fx == "slash") return slash(world, l, c);
  if (fx == "helix") return helix(world, l, c);
  if (fx == "beam") return beam(world, l, c);
  if (fx == "lightning") return lightning(world, l, c);
  // The number is the ground shader's mode: 0 shock, 1 decal, 2 sigil, 3 telegraph. Decal has its
  // own builder because it sets mode 1 itself and joins the decal list.
  if (fx == "shock") return ground(world, l, c, 0);
  if (fx == "decal") return decal(world, l, c);
  if (fx == "sigil") return ground(world, l, c, 2);
  if (fx == "telegraph") return ground(world, l, c, 3);
  if (fx == "column") return column(world, l, c);
  if (fx == "cone") return cone(world, l, c);
  if (fx == "flash") return flash(world, l, c);
  if (fx == "particles") return particles(world, l, c, q);
  if (fx == "projectile") return projectile(world, l, c, q);
  // pick already leaves out lights and distortion, but a direct call to spawn does not go through
  // it, so the budget is asked again.
  if (fx == "light") return q.lights ? light(world, l, c) : nullptr;
  if (fx == "distort") return q.distort ? distort(world, l, c) : nullptr;
  return rage(world, l, c, q);
}

// ---- Anchors, sizes and colours --------------------------------------------------------------

glm::vec3 forward(const EffectContext& c) {
  return {std::sin(c.yaw), 0.0f, std::cos(c.yaw)};
}

// Finds the world point of a layer. Lift, offset and the distance ahead grow with the context's
// scale, and the offset turns with the yaw, while the fixed 0.04 above the floor and the 1.0 above
// the target do not. For example, "front" at yaw 0 and scale 1.5 lies 1.2 * 1.5 = 1.8 along +Z
// from the base.
glm::vec3 anchor(const EffectContext& c, const EffectLayer& l) {
  const float k = c.scale;
  const float lift = num(l, "lift", 0.0) * k;
  const glm::vec3 off = turn_y(vec(l, "offset", glm::vec3(0.0f)), c.yaw) * k;
  const std::string at = l.get_text("anchor", "target");
  if (at == "ground") return to_of(c) + off + glm::vec3(0.0f, 0.04f + lift, 0.0f);
  if (at == "caster") return from_of(c) + off + glm::vec3(0.0f, lift, 0.0f);
  if (at == "feet") return base_of(c) + off + glm::vec3(0.0f, 0.04f + lift, 0.0f);
  if (at == "front") {
    return base_of(c) + off + forward(c) * (num(l, "ahead", 1.2) * k) +
           glm::vec3(0.0f, 0.04f + lift, 0.0f);
  }
  // Taken for "target" and for any unknown name alike.
  return to_of(c) + off + glm::vec3(0.0f, 1.0f + lift, 0.0f);
}

// A number, or the fallback, is multiplied by the scale: 2 at scale 1.3 gives 2.6. The word
// "radius" instead takes the context's radius times radius_k and ignores the scale, so 3.6 with a
// factor of 0.5 is 1.8 at any scale.
float size_of(const EffectContext& c, const EffectLayer& l, std::string_view key, float fallback) {
  const Value* v = l.find(key);
  if (v && v->is_text() && v->text() == "radius")
    return c.radius.value_or(fallback) * num(l, "radius_k", 1.0);
  const float value = v && v->is_number() ? static_cast<float>(v->as_float()) : fallback;
  return value * c.scale;
}

// Reads 3, 4, 6 or 8 hex digits with or without a leading #. The alpha digits must be valid but
// are otherwise dropped; a wrong length or character gives no colour.
std::optional<glm::vec3> hex_color(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  const size_t n = text.size();
  if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
  std::array<int, 8> d{};
  for (size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (ch >= '0' && ch <= '9') {
      d[i] = ch - '0';
    } else if (ch >= 'a' && ch <= 'f') {
      d[i] = ch - 'a' + 10;
    } else if (ch >= 'A' && ch <= 'F') {
      d[i] = ch - 'A' + 10;
    } else {
      return std::nullopt;
    }
  }
  auto channel = [&](int i) {
    // A single digit is doubled by multiplying by 17: "f80" gives 255, 136 and 0, the same as
    // "ff8800".
    const int v = n <= 4 ? d[i] * 17 : d[2 * i] * 16 + d[2 * i + 1];
    return static_cast<float>(v) / 255.0f;
  };
  return glm::vec3(channel(0), channel(1), channel(2));
}

// Tries the name in the palette, then as a hex code, then the fallback in the palette, and ends at
// white. A layer without the key starts with the fallback as its name, so the fallback may itself
// be a hex code in that case.
glm::vec3 color(const EffectContext& c, const EffectLayer& l, std::string_view key,
                std::string_view fallback) {
  const std::string name = l.get_text(key, fallback);
  static const EffectPalette NONE;
  const EffectPalette& pal = c.pal ? *c.pal : NONE;
  if (const glm::vec3* p = pal.find(name)) return *p;
  if (auto h = hex_color(name)) return *h;
  if (const glm::vec3* p = pal.find(fallback)) return *p;
  return WHITE;
}

// ---- Materials, views and parameter animations -----------------------------------------------

void load_shaders(const std::filesystem::path& folder) {
  // An empty folder means the game's resources. Calling this again reads all the files anew and
  // replaces the stored shaders; materials already made are not touched here.
  State& s = state();
  const std::filesystem::path dir =
      folder.empty() ? files::resource_root() / SHADER_FOLDER : folder;
  for (size_t i = 0; i < SHADER_FILES.size(); ++i) {
    const std::filesystem::path file = dir / (std::string(SHADER_FILES[i]) + ".glsl");
    std::shared_ptr<render::Shader> sh;
    if (auto text = files::read_text(file)) {
      sh = render::Shader::from_source(*text, file.string());
      if (sh && !sh->error.empty()) {
        log::error("Sombreador HD {} roto: {}; sus capas no se dibujan", SHADER_FILES[i],
                   sh->error);
        // A shader that did not compile is dropped, so the later null checks cover a broken file
        // and a missing one in the same way.
        sh.reset();
      }
    } else {
      log::error("Sombreador HD {} no encontrado en {}; sus capas no se dibujan", SHADER_FILES[i],
                 file.string());
    }
    s.shaders[i] = std::move(sh);
  }
  s.shaders_loaded = true;
}

// Loads all shaders on the first request. The result may be null, so every user has to check it.
std::shared_ptr<render::Shader> shader(ShaderId id) {
  if (!state().shaders_loaded) load_shaders();
  return state().shaders[static_cast<size_t>(id)];
}

// Makes a new material per call, because the tweens write its parameters over time; a shared one
// would make separate effects animate together.
std::shared_ptr<render::ShaderMaterial> _mat(ShaderId id) {
  auto sh = shader(id);
  if (!sh) return nullptr;
  return std::make_shared<render::ShaderMaterial>(std::move(sh));
}

// Common start of the mesh layers: a shadowless child of the world node with its position set in
// world space. Rotation and scale are left to the caller. The extra cull margin widens the bounds
// used for culling.
render::MeshInstance3D& _view(Node3D& world, std::shared_ptr<render::Mesh> mesh,
                              std::shared_ptr<render::ShaderMaterial> material,
                              const glm::vec3& at) {
  auto& v = world.make_child<render::MeshInstance3D>("CapaHD", std::move(mesh));
  v.material_override = std::move(material);
  v.cast_shadow = false;
  v.extra_cull_margin = CULL_MARGIN;
  v.set_global_position(at);
  return v;
}

// Appends one step to the timeline and returns it, so a delay can be chained on. The closure
// shares ownership of the material, which therefore outlives any change of the node's override.
// After a call to parallel(), the step runs beside the one before it.
Tween& _tween_param(Tween& timeline, std::shared_ptr<render::ShaderMaterial> material,
                    std::string name, float from, float to, double seconds, Ease ease) {
  return timeline
      .property<float>([m = std::move(material),
                        n = std::move(name)](float v) { m->set_shader_parameter(n, v); },
                       from, to, step(seconds))
      .ease(ease);
}

// ---- Meshes ----------------------------------------------------------------------------------

std::string crescent_key(float radius, float width, float arc_deg, int segments) {
  // Rounds to hundredths, and the arc to whole degrees, so nearly equal blades share a mesh: 1.6,
  // 0.55, 150 and 24 give "c1.60_0.55_150_24".
  return fmt::format("c{:.2f}_{:.2f}_{:.0f}_{}", radius, width, arc_deg, segments);
}

std::string helix_key(float turns, float radius, float width) {
  return fmt::format("h{:.2f}_{:.2f}_{:.2f}", turns, radius, width);
}

// Builds a flat blade in the XZ plane, centred on +Z, with u running along the cut and v from the
// inner edge (0) to the outer (1).
std::shared_ptr<render::Mesh> crescent_mesh(float radius, float width, float arc_deg,
                                            int segments) {
  return cached(crescent_key(radius, width, arc_deg, segments), [&] {
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    const float arc = arc_deg * PI / 180.0f;
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = -arc / 2.0f + arc * u;
      // Makes the blade uneven: the sine is 0.31 at the start, 1 a little before the middle and
      // 0.16 at the end. With radius 1.6 and width 0.55 the inner edge runs from 1.43 through 1.05
      // to 1.51, while the outer edge stays at 1.6.
      const float taper = std::sin(PI * std::clamp(0.85f * u + 0.1f, 0.0f, 1.0f));
      const glm::vec3 d(std::sin(a), 0.0f, std::cos(a));
      pos.push_back(d * (radius - width * taper));
      uv.emplace_back(u, 0.0f);
      pos.push_back(d * radius);
      uv.emplace_back(u, 1.0f);
    }
    return strip_mesh(std::move(pos), std::move(uv));
  });
}

// Winds a ribbon around +Z from z = 0 to z = 1; helix() stretches that unit length to the real
// one, so the length needs no place in the cache key.
std::shared_ptr<render::Mesh> helix_mesh(float turns, float radius, float width, int segments) {
  return cached(helix_key(turns, radius, width), [&] {
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    for (int i = 0; i <= segments; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(segments);
      const float a = TAU * turns * u;
      // The coil bulges: 35% of the radius at both ends and all of it halfway, so 0.35 starts at
      // about 0.12.
      const float r = radius * (0.35f + 0.65f * std::sin(PI * u));
      const glm::vec3 centre(r * std::cos(a), r * std::sin(a), u);
      // The ribbon's width lies along the radius, pointing away from the axis.
      const glm::vec3 s = glm::vec3(std::cos(a), std::sin(a), 0.0f) * (width / 2.0f);
      pos.push_back(centre - s);
      uv.emplace_back(u, 0.0f);
      pos.push_back(centre + s);
      uv.emplace_back(u, 1.0f);
    }
    return strip_mesh(std::move(pos), std::move(uv));
  });
}

// One unit long along +Z, so that _aim can stretch it between two points. The stroke's real width
// is not in the mesh but goes to the shader as a parameter.
std::shared_ptr<render::Mesh> beam_mesh() {
  return cached("beam", [] {
    std::vector<glm::vec3> pos;
    std::vector<glm::vec2> uv;
    for (int i = 0; i <= BEAM_SEGMENTS; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(BEAM_SEGMENTS);
      pos.emplace_back(-0.5f, 0.0f, u);
      uv.emplace_back(u, 0.0f);
      pos.emplace_back(0.5f, 0.0f, u);
      uv.emplace_back(u, 1.0f);
    }
    return strip_mesh(std::move(pos), std::move(uv));
  });
}

// Two units wide, so a node scale of r reaches r from the centre and can be used as a radius.
std::shared_ptr<render::Mesh> plane_mesh() {
  return cached("plane", [] { return render::mesh_of(render::plane_surface({2.0f, 2.0f})); });
}

// One unit wide, so here the node scale is the full size of the sprite.
std::shared_ptr<render::Mesh> quad_mesh() {
  return cached("quad", [] { return render::mesh_of(render::quad_surface({1.0f, 1.0f})); });
}

std::shared_ptr<render::Mesh> tube_mesh() {
  return cached("tube", [] {
    return render::mesh_of(render::cylinder_surface(1.0f, 1.0f, 1.0f, 24, 1, false, false));
  });
}

// One end has radius 1 and the other 0.08; cone_shape gives the axes that size and aim it.
std::shared_ptr<render::Mesh> cone_mesh() {
  return cached("cone", [] {
    return render::mesh_of(render::cylinder_surface(1.0f, 0.08f, 1.0f, 20, 4, false, false));
  });
}

size_t mesh_count() {
  return state().meshes.size();
}

// Clears out dead entries as it counts, so it changes the list although it looks like a plain
// query.
size_t live_decals() {
  auto& list = state().decals;
  std::erase_if(list, [](const WeakRef<Node3D>& d) { return !d || d->is_queued_for_deletion(); });
  return list.size();
}

// ---- Ribbons ---------------------------------------------------------------------------------

Node3D* slash(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::SLASH);
  if (!m) return nullptr;
  // Snapping to steps of 0.05 limits how many meshes the cache has to hold when scales vary: 1.62
  // becomes 1.60.
  const float radius = std::round(size_of(c, l, "radius", 1.6f) / 0.05f) * 0.05f;
  const float width = std::round(size_of(c, l, "width", 0.55f) / 0.05f) * 0.05f;
  const float arc = num(l, "arc", 150.0);
  // At least one segment per 6 degrees, so wide arcs stay round: 150 degrees asks for 25 and a
  // full circle for 60, unless SLASH_SEGMENTS is higher.
  const int segments = std::max(SLASH_SEGMENTS, static_cast<int>(arc / 6.0f));
  m->set_shader_parameter("core_color", color(c, l, "core", "core"));
  m->set_shader_parameter("main_color", color(c, l, "color", "main"));
  m->set_shader_parameter("tail_color", color(c, l, "tail", "accent"));
  m->set_shader_parameter("intensity", num(l, "intensity", 2.4));
  m->set_shader_parameter("progress", 0.0f);

  const glm::vec3 at = anchor(c, l);
  auto& v = _view(world, crescent_mesh(radius, width, arc, segments), m, at);
  const float h = c.yaw + num(l, "yaw_off", 0.0) * PI / 180.0f;
  bool mirror = l.get_bool("mirror", false);
  float tilt = num(l, "tilt", 0.0) * PI / 180.0f;
  // Every second blow of a combo is the mirror image: both the sweep direction and the tilt are
  // reversed. A layer that is already mirrored flips back.
  if (l.get_bool("combo_flip", false) && c.combo % 2 != 0) {
    mirror = !mirror;
    tilt = -tilt;
  }
  // Read from right to left: mirror across local X, then tilt about Z, then turn to the heading.
  // Putting the mirror last would reverse the heading as well.
  glm::mat4 basis = glm::rotate(glm::mat4(1.0f), h, UP) *
                    glm::rotate(glm::mat4(1.0f), tilt, glm::vec3(0.0f, 0.0f, 1.0f)) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(mirror ? -1.0f : 1.0f, 1.0f, 1.0f));
  // Includes yaw_off, so a travelling slash slides the way the blade points rather than the way
  // the caster faces.
  const glm::vec3 heading(std::sin(h), 0.0f, std::cos(h));
  // Position and growth both drive one transform, so the mirror stays as it is.
  struct Pose {
    glm::vec3 at;
    float grow = 1.0f;
  };
  // Shared because the slide and the growth each write one field and then rebuild the whole
  // transform from both; with separate copies, one animation would undo the other.
  auto pose = std::make_shared<Pose>(Pose{at, 1.0f});
  render::MeshInstance3D* view = &v;
  auto apply = [view, pose, basis] {
    view->set_global_transform(glm::translate(glm::mat4(1.0f), pose->at) * basis *
                               glm::scale(glm::mat4(1.0f), glm::vec3(pose->grow)));
  };
  apply();

  const double sweep = l.get_float("sweep", 0.1), hold = l.get_float("hold", 0.05),
               fade = l.get_float("fade", 0.28);
  const float travel = num(l, "travel", 0.0) * c.scale;
  Tween& tw = v.create_tween();
  _tween_param(tw, m, "progress", 0.0f, 1.15f, sweep);
  if (travel > 0.0f) {
    // The slide starts with the sweep and lasts sweep + hold + 0.6 of the fade, 0.318 s with the
    // default times, slowing towards the end.
    tw.parallel()
        .property<glm::vec3>(
            [pose, apply](glm::vec3 p) {
              pose->at = p;
              apply();
            },
            at, at + heading * travel, step(sweep + hold + 0.6 * fade))
        .ease(Ease::SINE_OUT);
  }
  tw.interval(hold);
  _tween_param(tw, m, "dissolve", 0.0f, 1.2f, fade, Ease::QUAD_IN);
  tw.parallel().property<float>(
      [pose, apply](float g) {
        pose->grow = g;
        apply();
      },
      1.0f, num(l, "grow", 1.12), step(fade));
  // From here on the returned pointer is no longer usable; the same holds for the other layers,
  // which also remove themselves.
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// Draws a coil either standing at the layer's anchor or running level from the caster. It uses the
// slash shader, but its turns, radius and ribbon width are not multiplied by the context's scale.
Node3D* helix(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::SLASH);
  if (!m) return nullptr;
  const bool vertical = l.get_bool("vertical", false);
  glm::vec3 start;
  float length = 0.0f;
  if (vertical) {
    start = anchor(c, l);
    length = size_of(c, l, "tall", 3.0f);
  } else {
    start = from_of(c) + glm::vec3(0.0f, num(l, "lift", 0.0) * c.scale, 0.0f);
    length = num(l, "length", 0.0) * c.scale;
    // Without a given length it reaches for a point 1.0 above the target and is never shorter than
    // 2. With no target the aim is 1.0 above the start, so the length is 2.
    if (length <= 0.0f) {
      const glm::vec3 aim = (c.to ? *c.to : start) + glm::vec3(0.0f, 1.0f, 0.0f);
      length = std::max(glm::length(aim - start), 2.0f);
    }
  }
  m->set_shader_parameter("core_color", color(c, l, "core", "core"));
  m->set_shader_parameter("main_color", color(c, l, "color", "trail"));
  m->set_shader_parameter("tail_color", color(c, l, "tail", "accent"));
  m->set_shader_parameter("intensity", num(l, "intensity", 2.0));
  m->set_shader_parameter("edge_width", 0.35f);
  m->set_shader_parameter("progress", 0.0f);
  auto& v = _view(
      world, helix_mesh(num(l, "turns", 2.0), num(l, "helix_radius", 0.35), num(l, "width", 0.22)),
      m, start);
  // The mesh runs along +Z: a quarter turn back about X stands it upright, while the level one
  // only turns with the yaw and does not tilt towards a higher or lower target.
  const glm::mat4 turn = vertical
                             ? glm::rotate(glm::mat4(1.0f), -PI / 2.0f, glm::vec3(1.0f, 0.0f, 0.0f))
                             : glm::rotate(glm::mat4(1.0f), c.yaw, UP);
  v.set_global_transform(glm::translate(glm::mat4(1.0f), start) * turn *
                         glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, length)));
  Tween& tw = v.create_tween();
  _tween_param(tw, m, "progress", 0.0f, 1.15f, l.get_float("sweep", 0.14));
  tw.interval(l.get_float("hold", 0.04));
  _tween_param(tw, m, "dissolve", 0.0f, 1.2f, l.get_float("fade", 0.35), Ease::QUAD_IN);
  render::MeshInstance3D* view = &v;
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// ---- Strokes ---------------------------------------------------------------------------------

std::pair<glm::vec3, glm::vec3> _ends(const EffectContext& c, const EffectLayer& l) {
  glm::vec3 end = anchor(c, l);
  if (l.get_bool("from_sky", false)) {
    const glm::vec3 start =
        end + glm::vec3(rand_range(-0.8f, 0.8f), num(l, "height", 9.0), rand_range(-0.8f, 0.8f));
    return {start, end};
  }
  // A bare layer, so that the stroke's own lift, offset and anchor move its end and not its start.
  EffectLayer chest;
  chest.set("anchor", "caster");
  const glm::vec3 start =
      anchor(c, chest) + glm::vec3(0.0f, num(l, "from_lift", 0.0) * c.scale, 0.0f);
  const float length = num(l, "length", 0.0) * c.scale;
  if (length > 0.0f) end = start + forward(c) * length;
  return {start, end};
}

render::MeshInstance3D& _aim(Node3D& world, std::shared_ptr<render::ShaderMaterial> material,
                             const glm::vec3& start, const glm::vec3& end) {
  auto& v = _view(world, beam_mesh(), std::move(material), start);
  glm::vec3 z = end - start;
  // Two equal points would give a zero vector that cannot be normalised, so a tiny upward stroke
  // stands in.
  if (glm::length(z) < 0.01f) z = glm::vec3(0.0f, 0.01f, 0.0f);
  const glm::vec3 dz = glm::normalize(z);
  const glm::vec3 x = side_of(dz);
  const glm::vec3 y = glm::cross(x, dz);
  // X and Y are unit vectors but Z keeps the full distance, which stretches the unit mesh exactly
  // from start to end.
  v.set_global_transform(frame(x, y, z, start));
  // Fixed bounds: a long stroke is never culled while its ends are off screen.
  v.custom_aabb = render::Aabb::of(glm::vec3(-50.0f), glm::vec3(50.0f));
  return v;
}

// Shoots the head out along the stroke, holds, then lets the tail catch up while the width shrinks
// to 0.02.
Node3D* beam(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::BEAM);
  if (!m) return nullptr;
  const auto [start, end] = _ends(c, l);
  const float width = size_of(c, l, "width", 0.35f);
  m->set_shader_parameter("mode", 1);
  set_colors(*m, c, l, "main", "core");
  m->set_shader_parameter("intensity", num(l, "intensity", 3.0));
  m->set_shader_parameter("width", width);
  m->set_shader_parameter("glow_pow", num(l, "glow_pow", -1.0));
  m->set_shader_parameter("head", 0.0f);
  auto& v = _aim(world, m, start, end);
  Tween& tw = v.create_tween();
  _tween_param(tw, m, "head", 0.0f, 1.05f, l.get_float("travel", 0.08));
  tw.interval(l.get_float("hold", 0.06));
  const double fade = l.get_float("fade", 0.22);
  _tween_param(tw, m, "tail", 0.0f, 1.0f, fade, Ease::QUAD_IN);
  // Joins the width step to the tail step; without it the beam would thin only after the tail had
  // arrived.
  tw.parallel();
  _tween_param(tw, m, "width", width, 0.02f, fade, Ease::LINEAR);
  render::MeshInstance3D* view = &v;
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// Draws a bolt that changes its seed at each flicker, where a beam grows from one end.
Node3D* lightning(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::BEAM);
  if (!m) return nullptr;
  const auto [start, end] = _ends(c, l);
  m->set_shader_parameter("mode", 0);
  set_colors(*m, c, l, "accent", "core");
  m->set_shader_parameter("intensity", num(l, "intensity", 3.4));
  m->set_shader_parameter("width", size_of(c, l, "width", 0.28f));
  m->set_shader_parameter("jag", num(l, "jag", 0.7));
  m->set_shader_parameter("seed", rand_range(0.0f, 1.0f));
  auto& v = _aim(world, m, start, end);
  Tween& tw = v.create_tween();
  // At least one flicker, which also keeps the division below from dividing by zero.
  const int flickers = std::max(1, static_cast<int>(l.get_int("flickers", 3)));
  const double each = l.get_float("life", 0.3) / flickers;
  for (int i = 0; i < flickers; ++i) {
    // Each flicker is 0.22 weaker: three of them over 0.3 s show alpha 1, 0.78 and 0.56 for 0.1 s
    // each, before the last fade from 0.8 over 0.08 s.
    const float alpha = 1.0f - 0.22f * static_cast<float>(i);
    tw.callback([m, alpha] {
      m->set_shader_parameter("seed", rand_range(0.0f, 1.0f));
      m->set_shader_parameter("alpha", alpha);
    });
    tw.interval(each);
  }
  _tween_param(tw, m, "alpha", 0.8f, 0.0f, 0.08);
  render::MeshInstance3D* view = &v;
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// ---- Ground figures --------------------------------------------------------------------------

Node3D* ground(Node3D& world, const EffectLayer& l, const EffectContext& c, int mode) {
  auto m = _mat(ShaderId::GROUND);
  if (!m) return nullptr;
  m->set_shader_parameter("mode", mode);
  set_colors(*m, c, l, "main", "core");
  m->set_shader_parameter("intensity", num(l, "intensity", 2.0));
  m->set_shader_parameter("thickness", num(l, "thickness", 0.14));
  m->set_shader_parameter("points", num(l, "points", 6.0));
  m->set_shader_parameter("spin", num(l, "spin", 0.5));
  m->set_shader_parameter("seed", rand_range(0.0f, 10.0f));
  // The anchor's general default is the target at chest height, so a layer that names none is put
  // on the ground here. An offset is not copied and has no effect on these figures.
  EffectLayer place = placement(l, {"anchor", "lift", "ahead"});
  if (!place.has("anchor")) place.set("anchor", "ground");
  // Stacks the figures so they do not share a plane and flicker. On the ground without lift, a
  // shock lies at 0.04, a decal at 0.05, a sigil at 0.08 and a telegraph at 0.10.
  const glm::vec3 at = anchor(c, place) + glm::vec3(0.0f, 0.02f * static_cast<float>(mode), 0.0f);
  const float r = size_of(c, l, "radius", 2.0f);
  auto& v = _view(world, plane_mesh(), m, at);
  v.set_scale({r, 1.0f, r});
  const double time = l.get_float("time", 0.45);
  Tween& tw = v.create_tween();
  // A shock fades while it spreads and is gone when its time is up; hold and fade are not read for
  // it.
  if (mode == 0) {
    _tween_param(tw, m, "progress", 0.0f, 1.0f, time, Ease::LINEAR);
    tw.parallel();
    _tween_param(tw, m, "alpha", 1.0f, 0.0f, time, Ease::QUAD_IN);
  } else {
    // The sigil rushes in and settles, but the telegraph fills evenly, so its fill shows how much
    // of the time has passed.
    _tween_param(tw, m, "progress", 0.0f, 1.0f, time, mode == 2 ? Ease::QUART_OUT : Ease::LINEAR);
    tw.interval(l.get_float("hold", 0.3));
    _tween_param(tw, m, "alpha", 1.0f, 0.0f, l.get_float("fade", 0.4), Ease::QUAD_IN);
  }
  render::MeshInstance3D* view = &v;
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// Leaves a mark on the floor that fades late, and registers it so that the number of marks stays
// limited.
Node3D* decal(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::GROUND);
  if (!m) return nullptr;
  m->set_shader_parameter("mode", 1);
  set_colors(*m, c, l, "dark", "accent");
  m->set_shader_parameter("intensity", num(l, "intensity", 2.2));
  m->set_shader_parameter("seed", rand_range(0.0f, 10.0f));
  // Lift and offset are left out on purpose of the height order, so a mark keeps its place just
  // above the shock.
  EffectLayer place = placement(l, {"anchor", "ahead"});
  if (!place.has("anchor")) place.set("anchor", "ground");
  const float r = size_of(c, l, "radius", 1.4f);
  auto& v = _view(world, plane_mesh(), m, anchor(c, place) + glm::vec3(0.0f, 0.01f, 0.0f));
  // A random turn keeps repeated marks from looking alike.
  v.set_rotation({0.0f, rand_range(0.0f, TAU), 0.0f});
  v.set_scale({r, 1.0f, r});
  const double life = l.get_float("life", 1.6);
  Tween& tw = v.create_tween();
  _tween_param(tw, m, "progress", 0.0f, 1.0f, life, Ease::QUAD_OUT);
  tw.parallel();
  // Alpha waits out the first 65% of the life and fades over the rest: with 1.6 s that is 1.04 s
  // of waiting and 0.56 s of fading.
  _tween_param(tw, m, "alpha", 1.0f, 0.0f, 0.35 * life, Ease::LINEAR).delay(0.65 * life);
  render::MeshInstance3D* view = &v;
  tw.callback([view] { view->queue_free(); });
  // Comes last, as it may free the oldest mark to make room for this one.
  add_decal(v);
  return &v;
}

// Raises two nested tubes of flame. With radius 0.8 and height 4 the outer one starts 0.24 wide
// and 0.8 tall, shoots up to 0.8 and 4, and swells to 1.0 and 4.4 as it fades.
Node3D* column(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::AURA);
  if (!m) return nullptr;
  set_colors(*m, c, l, "main", "core");
  const float intensity = num(l, "intensity", 1.3), rise = num(l, "rise", 1.6);
  m->set_shader_parameter("intensity", intensity);
  m->set_shader_parameter("rise", rise);
  const float r = size_of(c, l, "radius", 0.8f), h = size_of(c, l, "height", 4.0f);
  EffectLayer place = placement(l, {"anchor", "ahead", "offset"});
  if (!place.has("anchor")) place.set("anchor", "ground");
  // The tube is centred on its node, so it is raised by half the full height to stand on the
  // ground.
  auto& outer = _view(world, tube_mesh(), m, anchor(c, place) + glm::vec3(0.0f, h / 2.0f, 0.0f));
  outer.set_scale({0.3f * r, 0.2f * h, 0.3f * r});
  // A copy, so the inner flame can be brighter and faster. It also means the alpha has to be faded
  // on both materials below.
  auto inner_m = m->duplicate();
  inner_m->set_shader_parameter("intensity", intensity * 1.35f);
  inner_m->set_shader_parameter("rise", rise * 1.8f);
  inner_m->set_shader_parameter("tongues", 3.0f);
  inner_m->set_shader_parameter("twist", -0.45f);
  inner_m->set_shader_parameter("top_fade", 0.55f);
  // As a child of the outer tube it follows its growth; its own scale is a share of it, 55% of the
  // width and 92% of the height.
  auto& inner = outer.make_child<render::MeshInstance3D>("Interior", tube_mesh());
  inner.material_override = inner_m;
  inner.cast_shadow = false;
  inner.extra_cull_margin = CULL_MARGIN;
  inner.set_scale({0.55f, 0.92f, 0.55f});
  render::MeshInstance3D* view = &outer;
  Tween& tw = outer.create_tween();
  tw.property<glm::vec3>([view](glm::vec3 s) { view->set_scale(s); }, outer.scale(),
                         glm::vec3(r, h, r), step(l.get_float("time", 0.18)))
      .ease(Ease::EXPO_OUT);
  tw.interval(l.get_float("hold", 0.3));
  const double fade = l.get_float("fade", 0.5);
  tw.property<glm::vec3>([view](glm::vec3 s) { view->set_scale(s); }, glm::vec3(r, h, r),
                         glm::vec3(1.25f * r, 1.1f * h, 1.25f * r), step(fade));
  tw.parallel();
  _tween_param(tw, m, "alpha", 1.0f, 0.0f, fade, Ease::QUAD_IN);
  tw.parallel();
  _tween_param(tw, inner_m, "alpha", 1.0f, 0.0f, fade, Ease::QUAD_IN);
  tw.callback([view] { view->queue_free(); });
  return &outer;
}

// ---- Cone, sprites, light, distortion --------------------------------------------------------

ConeShape cone_shape(const glm::vec3& start, const glm::vec3& end, float spread, float spread_up,
                     float g) {
  glm::vec3 a = end - start;
  if (glm::length(a) < 0.01f) a = glm::vec3(0.0f, 0.01f, 0.0f);
  const glm::vec3 d = glm::normalize(a);
  const glm::vec3 side = side_of(d);
  const glm::vec3 up2 = glm::normalize(glm::cross(side, d));
  return {side * spread * g, a * g, up2 * spread_up * g, start + a * g / 2.0f};
}

Node3D* cone(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::AURA);
  if (!m) return nullptr;
  const auto [start, end] = _ends(c, l);
  const float s = size_of(c, l, "spread_radius", 1.8f);
  // Without its own upward spread the cone is round; with one it can be flattened or stretched.
  const float u = l.has("spread_up") ? size_of(c, l, "spread_up", s) : s;
  set_colors(*m, c, l, "main", "core");
  m->set_shader_parameter("intensity", num(l, "intensity", 2.0));
  m->set_shader_parameter("rise", num(l, "rise", 4.0));
  m->set_shader_parameter("tongues", 4.0f);
  m->set_shader_parameter("top_fade", 0.6f);
  m->set_shader_parameter("fill", num(l, "fill", 0.7));
  auto& v = _view(world, cone_mesh(), m, start);
  render::MeshInstance3D* view = &v;
  auto shape = [view, start, end, s, u](float g) {
    const ConeShape k = cone_shape(start, end, s, u, g);
    view->set_global_transform(frame(k.x, k.y, k.z, k.centre));
  };
  // Set before the first frame, and above zero because a transform with no size has no inverse.
  shape(0.05f);
  Tween& tw = v.create_tween();
  tw.property<float>(shape, 0.05f, 1.0f, step(l.get_float("travel", 0.18))).ease(Ease::QUART_OUT);
  tw.interval(l.get_float("hold", 0.4));
  _tween_param(tw, m, "alpha", 1.0f, 0.0f, l.get_float("fade", 0.4), Ease::QUAD_IN);
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// Makes the material for a single sprite or for a particle emitter, and picks the blending or the
// adding shader by the shape. Returns null when that shader is missing.
std::shared_ptr<render::ShaderMaterial> _sprite_mat(const EffectContext& c, const EffectLayer& l,
                                                    std::string_view shape_name, bool particle) {
  const SpriteShape& sh = shape_of(shape_name);
  auto m = _mat(sh.mix ? ShaderId::SPRITE_MIX : ShaderId::SPRITE_ADD);
  if (!m) return nullptr;
  m->set_shader_parameter("shape", sh.index);
  m->set_shader_parameter("tint", color(c, l, "color", "main"));
  m->set_shader_parameter("core_color", color(c, l, "core", "core"));
  m->set_shader_parameter("intensity", num(l, "intensity", 2.2));
  m->set_shader_parameter("particle_life", particle);
  // Sparks have a fixed billboard mode, whatever the layer asks for.
  m->set_shader_parameter("billboard",
                          sh.name == "spark" ? 2 : static_cast<int>(l.get_int("billboard", 1)));
  m->set_shader_parameter("size_start", num(l, "size_start", 1.0));
  m->set_shader_parameter("size_end", num(l, "size_end", 1.0));
  m->set_shader_parameter("stretch", num(l, "stretch", 1.0));
  m->set_shader_parameter("fade_from", num(l, "fade_from", 0.5));
  return m;
}

// Pops a sprite from 35% to full size, then lets it swell to 115% while it fades; the default
// times add up to 0.21 s.
Node3D* flash(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _sprite_mat(c, l, l.get_text("shape", "star"), false);
  if (!m) return nullptr;
  m->set_shader_parameter("rays", num(l, "rays", 6.0));
  const float full = size_of(c, l, "size", 1.6f);
  auto& v = _view(world, quad_mesh(), m, anchor(c, l));
  v.set_rotation({0.0f, 0.0f, rand_range(0.0f, TAU)});
  v.set_scale(glm::vec3(0.35f * full));
  render::MeshInstance3D* view = &v;
  auto size = [view](float s) { view->set_scale(glm::vec3(s)); };
  Tween& tw = v.create_tween();
  tw.property<float>(size, 0.35f * full, full, step(l.get_float("grow", 0.05)))
      .ease(Ease::EXPO_OUT);
  const double fade = l.get_float("fade", 0.16);
  tw.property<float>(size, full, 1.15f * full, step(fade));
  tw.parallel();
  _tween_param(tw, m, "alpha", 1.0f, 0.0f, fade, Ease::QUAD_IN);
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// Builds a burst, or with loop a steady stream that stops after hold. The count follows the
// quality budget, and speed, size and emission radius follow the context's scale, but gravity and
// damping do not.
Node3D* particles(Node3D& world, const EffectLayer& l, const EffectContext& c,
                  const QualitySpec& q) {
  const std::string shape = l.get_text("shape", "spark");
  auto m = _sprite_mat(c, l, shape, true);
  if (!m) return nullptr;
  const bool spark = shape == "spark";
  const float size = size_of(c, l, "size", 0.12f);
  auto& e = world.make_child<render::CPUParticles3D>("ParticulasHD");
  // The size is built into the quad, so each emitter has its own mesh outside the cache. Sparks
  // are 3.5 times as long as they are wide, to be laid along their flight.
  e.multimesh->mesh = render::mesh_of(render::quad_surface({size, spark ? size * 3.5f : size}));
  e.material_override = m;
  e.cast_shadow = false;
  e.extra_cull_margin = CULL_MARGIN;
  // Particles already in the air stay where they are in the world when the emitter's node moves.
  e.local_coords = false;
  e.seed = state().rng.next_u32();
  e.set_amount(particle_count(static_cast<double>(l.get_int("count", 24)), q));
  const double life = l.get_float("life", 0.6);
  const bool loop = l.get_bool("loop", false);
  e.lifetime = static_cast<float>(life);
  e.one_shot = !loop;
  e.explosiveness = num(l, "explosive", 0.95);
  e.shape = render::CPUParticles3D::Shape::SPHERE;
  e.sphere_radius = std::max(size_of(c, l, "emit_radius", 0.2f), 0.01f);
  glm::vec3 dir = vec(l, "dir", UP);
  // Replaces dir by the facing with a slight rise. dir_down bends it towards the floor: at 0.5 the
  // vertical part is 0.35 - 1.0 = -0.65. A plain dir is used as given and does not turn with the
  // yaw.
  if (l.get_bool("dir_forward", false))
    dir =
        glm::normalize(forward(c) + glm::vec3(0.0f, 0.35f - 2.0f * num(l, "dir_down", 0.0), 0.0f));
  e.direction = dir;
  e.spread = num(l, "spread", 180.0);
  e.gravity = vec(l, "gravity", {0.0f, -6.0f, 0.0f});
  const glm::vec2 speed = pair(l, "speed", {3.0f, 7.0f}) * c.scale;
  e.initial_velocity_min = speed.x;
  e.initial_velocity_max = speed.y;
  const float damping = num(l, "damping", 2.0);
  e.damping_min = damping;
  e.damping_max = 1.5f * damping;
  e.scale_min = 0.6f;
  e.scale_max = 1.3f;
  e.angle_min = 0.0f;
  e.angle_max = spark ? 0.0f : 360.0f;
  if (shape == "petal" || shape == "talisman" || shape == "shard") {
    e.angular_velocity_min = -220.0f;
    e.angular_velocity_max = 220.0f;
  }
  e.align_to_velocity = spark;
  // Must come before the restart, so that the first particles leave from the right place.
  e.set_global_position(anchor(c, l));
  e.restart();
  render::CPUParticles3D* node = &e;
  Tween& tw = e.create_tween();
  const double hold = l.get_float("hold", 0.0);
  // A loop with a hold stops emitting first and then shares the wait below, which gives the last
  // particles time to die.
  if (loop && hold > 0.0) {
    tw.interval(hold);
    tw.callback([node] { node->set_emitting(false); });
  }
  // Longer than one lifetime, since not all particles start at the same instant: 0.6 s gives a
  // wait of 1.06 s.
  tw.interval(life * 1.6 + 0.1);
  tw.callback([node] { node->queue_free(); });
  return &e;
}

// Flies a sprite from the caster to the target with a trail of particles behind it. Nothing here
// deals with the hit itself; the recipe has to time its impact layers to the flight.
Node3D* projectile(Node3D& world, const EffectLayer& l, const EffectContext& c,
                   const QualitySpec& q) {
  const std::string shape = l.get_text("shape", "glow");
  auto m = _sprite_mat(c, l, shape, false);
  if (!m) return nullptr;
  // A small layer of its own, so the trail's colour and shrinking do not take over the head's
  // keys.
  EffectLayer trail_layer;
  trail_layer.set("color", l.get_text("trail_color", "trail"));
  trail_layer.set("core", "core");
  trail_layer.set("fade_from", 0.0);
  trail_layer.set("size_end", 0.2);
  auto trail_m = _sprite_mat(c, trail_layer, l.get_text("trail_shape", "glow"), true);
  // Both materials are made before any node, so a missing shader leaves nothing half built in the
  // world.
  if (!trail_m) return nullptr;

  EffectLayer chest;
  chest.set("anchor", "caster");
  const glm::vec3 start =
      anchor(c, chest) + glm::vec3(0.0f, num(l, "from_lift", 0.0) * c.scale, 0.0f);
  EffectLayer aim = placement(l, {"lift", "offset"});
  // The target is forced, so the layer's own anchor has no effect; lift and offset still shift the
  // end point.
  aim.set("anchor", "target");
  const glm::vec3 end = anchor(c, aim);
  const float size = size_of(c, l, "size", 0.6f);
  auto& head = _view(world, quad_mesh(), m, start);
  const bool spark = shape == "spark";
  glm::vec3 d = end - start;
  // With start and end nearly equal there is no direction to normalise, so up is used.
  d = glm::length(d) > 1e-4f ? glm::normalize(d) : UP;
  const glm::vec3 side = side_of(d);
  render::MeshInstance3D* view = &head;
  const float arc = num(l, "arc", 0.0);
  const bool roll = shape == "talisman";
  auto place = [view, start, end, arc, spark, roll, size, d, side](float t) {
    // The height added is a parabola that is zero at both ends and equals arc halfway: with an arc
    // of 1.5 it is 1.125 at t = 0.25 and 1.5 at t = 0.5.
    const glm::vec3 p =
        start + (end - start) * t + glm::vec3(0.0f, 4.0f * arc * t * (1.0f - t), 0.0f);
    // A spark is a thin streak, 3 sizes long, kept along the straight line from start to end even
    // when the path is curved.
    if (spark) {
      view->set_global_transform(
          frame(side * 0.45f * size, d * 3.0f * size, glm::cross(side, d), p));
    } else {
      // A talisman makes two full turns over the flight.
      const float angle = roll ? TAU * 2.0f * t : 0.0f;
      view->set_global_transform(glm::translate(glm::mat4(1.0f), p) *
                                 glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0, 0, 1)) *
                                 glm::scale(glm::mat4(1.0f), glm::vec3(size)));
    }
  };
  place(0.0f);

  // A child of the head, so it is carried along, while its particles stay behind in world space
  // and form the trail.
  auto& trail = head.make_child<render::CPUParticles3D>("Estela");
  const float ts = 0.45f * size;
  trail.multimesh->mesh = render::mesh_of(render::quad_surface({ts, ts}));
  trail.material_override = trail_m;
  trail.local_coords = false;
  trail.seed = state().rng.next_u32();
  trail.set_amount(particle_count(static_cast<double>(l.get_int("trail", 28)), q));
  trail.lifetime = 0.3f;
  trail.direction = UP;
  trail.spread = 180.0f;
  trail.gravity = glm::vec3(0.0f);
  trail.initial_velocity_min = 0.1f;
  trail.initial_velocity_max = 0.5f;
  trail.restart();
  render::CPUParticles3D* emitter = &trail;

  Tween& tw = head.create_tween();
  tw.property<float>(place, 0.0f, 1.0f, step(l.get_float("flight", 0.25)));
  // On arrival the head is hidden rather than freed, since freeing it would take the trail with
  // it. The wait of 0.35 s then covers the 0.3 s lifetime of the last particles.
  tw.callback([emitter, m] {
    emitter->set_emitting(false);
    m->set_shader_parameter("alpha", 0.0f);
  });
  tw.interval(0.35);
  tw.callback([view] { view->queue_free(); });
  return &head;
}

// A lamp without shadows whose energy drops quickly at first and reaches zero at the end of its
// life.
Node3D* light(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto& lamp = world.make_child<render::OmniLight3D>("LuzHD");
  lamp.shadow_enabled = false;
  lamp.color = color(c, l, "color", "main");
  lamp.energy = num(l, "energy", 3.0);
  lamp.range = size_of(c, l, "range", 5.0f);
  lamp.set_global_position(anchor(c, l));
  render::OmniLight3D* node = &lamp;
  Tween& tw = lamp.create_tween();
  tw.property<float>([node](float e) { node->energy = e; }, lamp.energy, 0.0f,
                     step(l.get_float("life", 0.35)))
      .ease(Ease::QUART_OUT);
  tw.callback([node] { node->queue_free(); });
  return &lamp;
}

Node3D* distort(Node3D& world, const EffectLayer& l, const EffectContext& c) {
  auto m = _mat(ShaderId::DISTORT);
  if (!m) return nullptr;
  m->set_shader_parameter("strength", num(l, "strength", 0.035));
  EffectLayer place = placement(l, {"anchor", "ahead"});
  if (!place.has("anchor")) place.set("anchor", "ground");
  // Fixed, whatever the layer says: on the ground at scale 1 this puts the distortion at 0.14,
  // above the ground figures.
  place.set("lift", 0.1);
  const float r = size_of(c, l, "radius", 3.0f);
  auto& v = _view(world, plane_mesh(), m, anchor(c, place));
  v.set_scale({r, 1.0f, r});
  render::MeshInstance3D* view = &v;
  Tween& tw = v.create_tween();
  _tween_param(tw, m, "progress", 0.0f, 1.0f, l.get_float("time", 0.45), Ease::LINEAR);
  tw.callback([view] { view->queue_free(); });
  return &v;
}

// ---- Rage ------------------------------------------------------------------------------------

Node3D& rage_aura(Node3D& parent, const EffectPalette& palette, float radius, float height,
                  std::optional<QualitySpec> q, std::optional<RageTune> tune) {
  const QualitySpec budget = q ? *q : quality();
  const RageTune t = tune.value_or(RageTune{});
  auto& aura = parent.make_child<Node3D>(std::string(RAGE_NODE));
  auto pick_color = [&](std::string_view name, glm::vec3 fallback) {
    const glm::vec3* p = palette.find(name);
    return p ? *p : fallback;
  };
  // A missing shader drops just the flame; the aura node is still returned.
  if (auto m = _mat(ShaderId::AURA)) {
    m->set_shader_parameter("main_color", pick_color(t.main, RED));
    m->set_shader_parameter("core_color", pick_color(t.core, WHITE));
    m->set_shader_parameter("intensity", t.intensity);
    m->set_shader_parameter("alpha", 0.0f);
    m->set_shader_parameter("tongues", 7.0f);
    auto& flame = aura.make_child<render::MeshInstance3D>("Llama", tube_mesh());
    flame.material_override = m;
    flame.cast_shadow = false;
    flame.extra_cull_margin = CULL_MARGIN;
    flame.set_position({0.0f, height / 2.0f, 0.0f});
    flame.set_scale({radius, height, radius});
    if (aura.is_inside_tree()) _tween_param(aura.create_tween(), m, "alpha", 0.0f, t.alpha, 0.5);
  }
  if (budget.prio >= 2) {
    EffectContext ctx;
    ctx.pal = palette;
    // particles() places its emitter in world space, so the aura's own position has to be passed
    // as the target.
    ctx.to = aura.is_inside_tree() ? aura.global_position() : glm::vec3(0.0f);
    // The stream loops with a hold of 36000 s, which is ten hours, so in practice it runs until
    // release stops it.
    EffectLayer embers{{"fx", "particles"},
                       {"shape", "ember"},
                       {"count", 40},
                       {"life", 1.4},
                       {"speed", glm::vec2(0.6f, 1.6f)},
                       {"spread", 25.0},
                       {"gravity", glm::vec3(0.0f, 1.2f, 0.0f)},
                       {"size", 0.12},
                       {"emit_radius", radius},
                       {"explosive", 0.0},
                       {"loop", true},
                       {"anchor", "ground"},
                       {"color", "accent"},
                       {"hold", 36000.0}};
    (void)particles(aura, embers, ctx, budget);
    if (auto seal_m = _mat(ShaderId::GROUND)) {
      seal_m->set_shader_parameter("mode", 2);
      seal_m->set_shader_parameter("main_color", pick_color("main", RED));
      seal_m->set_shader_parameter("core_color", pick_color("accent", WHITE));
      seal_m->set_shader_parameter("points", 8.0f);
      seal_m->set_shader_parameter("spin", -0.6f);
      // Set to complete from the start, since the seal has no tween of its own.
      seal_m->set_shader_parameter("progress", 1.0f);
      seal_m->set_shader_parameter("alpha", 0.7f);
      auto& seal = aura.make_child<render::MeshInstance3D>("Sello", plane_mesh());
      seal.material_override = seal_m;
      seal.cast_shadow = false;
      seal.extra_cull_margin = CULL_MARGIN;
      seal.set_position({0.0f, 0.05f, 0.0f});
      seal.set_scale({1.5f * radius, 1.0f, 1.5f * radius});
    }
  }
  return aura;
}

// Ends an aura softly: emitters stop, the whole node flattens over the given seconds and is then
// freed. A weak reference lets the caller ask even when the aura is already gone.
void release(const WeakRef<Node3D>& aura, double seconds) {
  Node3D* a = aura.get();
  if (!a || a->is_queued_for_deletion() || a->has_meta("liberada")) return;
  // Marks the aura as released, so a second call returns early instead of starting another tween
  // on it.
  a->set_meta("liberada", true);
  for (size_t i = 0; i < a->child_count(); ++i) {
    if (auto* e = dynamic_cast<render::CPUParticles3D*>(a->child(i))) e->set_emitting(false);
  }
  // Outside the tree the fade is skipped and the node is freed at once.
  if (!a->is_inside_tree()) {
    a->free();
    return;
  }
  Tween& tw = a->create_tween();
  tw.property<glm::vec3>([a](glm::vec3 s) { a->set_scale(s); }, a->scale(),
                         glm::vec3(1.2f, 0.2f, 1.2f), step(seconds))
      .ease(Ease::QUAD_IN);
  tw.callback([a] { a->queue_free(); });
}

// The timed form of the aura for use as a recipe layer: it holds, releases the aura and removes
// the holder, 3.6 s in all by default.
Node3D* rage(Node3D& world, const EffectLayer& l, const EffectContext& c, const QualitySpec& q) {
  auto& holder = world.make_child<Node3D>("IraHD");
  // The holder is placed before the aura is built, because the embers read the aura's world
  // position while it is being made.
  holder.set_global_position(to_of(c) + glm::vec3(0.0f, 0.04f, 0.0f));
  const EffectPalette pal = c.pal.value_or(EffectPalette{});
  WeakRef<Node3D> aura(
      rage_aura(holder, pal, size_of(c, l, "radius", 1.6f), size_of(c, l, "height", 3.6f), q));
  Node3D* node = &holder;
  Tween& tw = holder.create_tween();
  tw.interval(l.get_float("hold", 3.0));
  tw.callback([aura] { release(aura, 0.5); });
  // Slightly longer than the 0.5 s release, so the aura finishes flattening before its parent
  // goes.
  tw.interval(0.6);
  tw.callback([node] { node->queue_free(); });
  return &holder;
}

// ---- Module state ----------------------------------------------------------------------------

void shutdown() {
  State& s = state();
  s.meshes.clear();
  s.decals.clear();
  for (auto& sh : s.shaders) sh.reset();
  // Lets the next request for a shader load the files again instead of finding empty entries.
  s.shaders_loaded = false;
  s.profile.clear();
}

}  // namespace zerav::HdFx
