/*
 * Draws the fire of melee attacks as short-lived nodes: crescents, lines on the ground, flares, a
 * rim glow on a struck model and a spark for critical hits. The plan functions turn an attack into
 * plain numbers, the mesh builders turn those into coloured strips and diamonds, and tweens
 * reveal, stretch and fade the result before its node frees itself. Geometry is shared through a
 * bounded cache, while animated materials are made anew for each effect because their fade belongs
 * to that effect alone. Crescents, lines and flares also enter a bounded list of live nodes, where
 * a new one pushes out the oldest.
 */
#include "art/fire_slash.hpp"

#include "art/effects.hpp"
#include "art/kit.hpp"
#include "engine/core/noise.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/effect_emitter.hpp"
#include "engine/render/effect_library.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace zerav::FireSlash {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
const glm::vec3 WHITE(1.0f);

glm::vec3 toward(const glm::vec3& a, const glm::vec3& b, float t) {
  return a + (b - a) * t;
}

glm::vec3 tail_tone() {
  return glm::vec3(Effects::hex(TAIL_TONE));
}

// Gives a colour's text form for the mesh cache keys. Channels are clamped to 0..1 and rounded to
// 8 bits, so 0.5 becomes 127.5, then 128, then "80", and colours that round to the same bytes
// share a key.
std::string hex6(const glm::vec3& c) {
  auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return fmt::format("{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

// The unit ground direction for a yaw: 0 is +z and PI / 2 is +x. It matches both a pivot turned by
// yaw about y, whose local +z ends up here, and the atan2(dx, dz) in thrust_plan().
glm::vec3 forward(float yaw) {
  return {std::sin(yaw), 0.0f, std::cos(yaw)};
}

// ---- Caches ----------------------------------------------------------------------------------

struct MeshCache {
  std::map<std::string, std::shared_ptr<render::Mesh>> meshes;
  std::deque<std::string> order;  // oldest first: the first to go when the cache is full
};

MeshCache& mesh_cache() {
  static MeshCache cache;
  return cache;
}

// Returns the mesh stored under `key`, or runs `build` and stores its result. The key has to cover
// everything that shapes the mesh, since a hit never looks at what `build` would have made.
// Eviction goes by age of insertion: a hit does not move its key back in the queue.
template <class Build>
std::shared_ptr<render::Mesh> cached(const std::string& key, Build build) {
  MeshCache& c = mesh_cache();
  if (const auto it = c.meshes.find(key); it != c.meshes.end()) return it->second;
  // Room is made before the insertion, so the cache holds at most MAX_MESHES entries afterwards.
  // The map and the queue are changed together so that each stored key is queued exactly once.
  while (c.meshes.size() >= MAX_MESHES && !c.order.empty()) {
    c.meshes.erase(c.order.front());  // views still drawing it keep their own reference
    c.order.pop_front();
  }
  auto mesh = build();
  c.meshes.emplace(key, mesh);
  c.order.push_back(key);
  return mesh;
}

// The effect nodes still playing, oldest first. The references are weak because the scene owns the
// nodes and they free themselves when their tweens end.
std::vector<WeakRef<Node3D>>& live() {
  static std::vector<WeakRef<Node3D>> nodes;
  return nodes;
}

// Drops nodes that are gone and those already waiting for deletion, so an effect that has finished
// takes no place in the budget.
void prune_live() {
  auto& l = live();
  l.erase(
      std::remove_if(l.begin(), l.end(),
                     [](const WeakRef<Node3D>& n) { return !n || n->is_queued_for_deletion(); }),
      l.end());
}

// Registers a new effect and keeps the list within MAX_LIVE. Pruning comes first so that finished
// nodes do not cost a playing one its place; only then are the oldest queued for deletion.
void count_live(Node3D& node) {
  prune_live();
  auto& l = live();
  while (l.size() >= MAX_LIVE) {
    if (Node3D* oldest = l.front().get()) oldest->queue_free();
    l.erase(l.begin());
  }
  l.emplace_back(node);
}

// ---- Materials -------------------------------------------------------------------------------

const std::shared_ptr<render::Texture>& noise_texture() {
  // Built on the first call and then shared by every slash material. The noise is sampled as
  // tileable over the full 64 x 64 image so that it repeats without a seam.
  static const std::shared_ptr<render::Texture> tex = [] {
    constexpr int N = 64;
    render::Image img(N, N);
    const NoiseField noise(NoiseField::Settings{7, 1.0 / 16.0, 3, 2.0, 0.5});
    for (int y = 0; y < N; ++y) {
      for (int x = 0; x < N; ++x) {
        // Moves noise from -1..1 to 0..1; the clamp below keeps any overshoot from wrapping around
        // in the 8-bit conversion.
        const double v = noise.sample_tileable(x, y, N, N) * 0.5 + 0.5;
        const auto b = static_cast<uint8_t>(std::clamp(v, 0.0, 1.0) * 255.0);
        img.set(x, y, {b, b, b, 255});
      }
    }
    return render::Texture::from_image(std::move(img));
  }();
  return tex;
}

// Makes a new material on each call because its progress and fade are animated per effect; a
// shared one would make all slashes fade together. `progress` is how much of the strip shows at
// the start: 0 for a sweep, SHOWN for a line that is visible at once.
std::shared_ptr<render::Material> slash_material(float progress) {
  if (auto shader = render::Shader::load(SLASH_SHADER)) {
    auto m = std::make_shared<render::ShaderMaterial>(shader);
    m->set_shader_parameter("progress", progress);
    m->set_shader_parameter("fade", 1.0f);
    m->set_shader_parameter("boost", HDR_CORE);
    m->set_shader_parameter("soft", REVEAL_SOFT);
    m->set_shader_parameter("noise_texture", noise_texture());
    return m;
  }
  // Without the shader asset the strips still show, in their vertex colours.
  auto m = std::make_shared<render::StandardMaterial>();
  m->vertex_color_use_as_albedo = true;
  m->state.unshaded = true;
  m->state.blend = render::BlendMode::ADD;
  m->state.cull = render::CullMode::DISABLED;
  m->state.depth_write = false;
  return m;
}

// Lets the tweens drive either kind of slash material. On the standard fallback "fade" becomes the
// albedo's alpha and other names are ignored, so there a crescent appears whole and merely fades.
void set_param(const std::shared_ptr<render::Material>& m, std::string_view name, float v) {
  if (auto* s = dynamic_cast<render::ShaderMaterial*>(m.get())) {
    s->set_shader_parameter(name, v);
  } else if (auto* st = dynamic_cast<render::StandardMaterial*>(m.get()); st && name == "fade") {
    st->albedo_color.a = v;
  }
}

// ---- Meshes ----------------------------------------------------------------------------------

render::Surface strip_surface(const Strip& s, float alpha_scale) {
  render::Surface out;
  out.primitive = render::PrimitiveType::TRIANGLE_STRIP;
  out.positions = s.vertices;
  out.uvs = s.uvs;
  out.colors = s.colors;
  for (auto& c : out.colors) c.a *= alpha_scale;
  out.normals.assign(out.positions.size(), glm::vec3(0, 1, 0));
  return out;
}

// Two layers in one mesh: a wide, faint halo and the crescent itself. With a width of 0.55 the
// halo is 1.43 wide. The cache key holds only `key` and the colour, not radius, width, arc or
// segments, so each `key` must stand for one fixed set of dimensions.
std::shared_ptr<render::Mesh> crescent_mesh(std::string_view key, const glm::vec3& color,
                                            float radius, float width, float arc, int segments) {
  return cached(fmt::format("{}:{}", key, hex6(color)), [&] {
    auto mesh = std::make_shared<render::Mesh>();
    Strip halo =
        crescent(radius, width * 2.6f, arc * 1.04f, segments, toward(color, EDGE_TONE, 0.5f));
    mesh->add_surface(strip_surface(halo, 0.45f));
    mesh->add_surface(strip_surface(crescent(radius, width, arc, segments, color), 1.0f));
    return mesh;
  });
}

// Four triangles around a centre: half-length L along the first axis, half-height H along the
// second. `lay` maps (a, b) onto the mesh's space.
template <class Lay>
render::Surface diamond(float L, float H, const glm::vec4& centre, Lay lay) {
  render::Surface s;
  const glm::vec2 tips[4] = {{L, 0}, {0, H}, {-L, 0}, {0, -H}};
  for (int i = 0; i < 4; ++i) {
    const glm::vec2 a = tips[i], b = tips[(i + 1) % 4];
    s.positions.push_back(lay(0.0f, 0.0f));
    s.positions.push_back(lay(a.x, a.y));
    s.positions.push_back(lay(b.x, b.y));
    s.colors.push_back(centre);
    // The tips keep the centre's colour with zero alpha, so the diamond fades towards its outline
    // without any texture.
    s.colors.push_back(glm::vec4(glm::vec3(centre), 0.0f));
    s.colors.push_back(glm::vec4(glm::vec3(centre), 0.0f));
    s.uvs.emplace_back(0.5f, 0.5f);
    // Maps the diamond onto 0..1 with its centre at 0.5, so the tip at +L lands on u = 1. The
    // lower bound on L and H avoids a division by zero for a diamond with no extent.
    s.uvs.emplace_back(0.5f + 0.5f * a.x / std::max(L, 1e-4f),
                       0.5f + 0.5f * a.y / std::max(H, 1e-4f));
    s.uvs.emplace_back(0.5f + 0.5f * b.x / std::max(L, 1e-4f),
                       0.5f + 0.5f * b.y / std::max(H, 1e-4f));
  }
  s.normals.assign(s.positions.size(), glm::vec3(0, 0, 1));
  return s;
}

std::shared_ptr<render::Mesh> flare_mesh(const glm::vec3& color, float size) {
  return cached(fmt::format("flare:{}:{:.2f}", hex6(color), size), [&] {
    auto mesh = std::make_shared<render::Mesh>();
    const glm::vec4 hot(core_color(color), 1.0f);
    // Half-extents of the three overlaid diamonds: a long flat streak, a thin upright one and a
    // square heart. At size 1.2 the streak reaches 2.64 to each side and 0.084 up and down.
    const glm::vec2 parts[3] = {{2.2f, 0.07f}, {0.18f, 0.9f}, {0.5f, 0.5f}};
    for (const glm::vec2& p : parts) {
      mesh->add_surface(diamond(p.x * size, p.y * size, hot,
                                [](float a, float b) { return glm::vec3(a, b, 0.0f); }));
    }
    return mesh;
  });
}

// A line lying flat from its origin forward along +z over `length`, `w` to each side.
std::shared_ptr<render::Mesh> line_mesh(const glm::vec3& color, float length, float w) {
  return cached(fmt::format("line:{}:{:.2f}:{:.2f}", hex6(color), length, w), [&] {
    auto mesh = std::make_shared<render::Mesh>();
    const float half = length * 0.5f;
    mesh->add_surface(diamond(half, w, glm::vec4(color, 1.0f),
                              [half](float a, float b) { return glm::vec3(b, 0.0f, a + half); }));
    return mesh;
  });
}

// ---- Pieces ----------------------------------------------------------------------------------

void sweep_and_fade(Node3D& pivot, const std::shared_ptr<render::Material>& mat, double delay,
                    double sweep, double fade) {
  Node3D* p = &pivot;
  auto& t = pivot.create_tween();
  t.set_parallel(true);
  t.property([mat](float v) { set_param(mat, "progress", v); }, 0.0f, SHOWN, sweep)
      .delay(delay)
      .ease(Ease::EXPO_OUT);
  t.property([mat](float v) { set_param(mat, "fade", v); }, 1.0f, 0.0f, fade)
      .delay(delay + 0.6 * sweep)
      .ease(Ease::EXPO_OUT);
  // Back to sequential, so that freeing the pivot follows the reveal and the fade instead of
  // running beside them.
  t.set_parallel(false);
  t.callback([p] { p->queue_free(); });
}

// Places one crescent facing `yaw`. The pivot holds position and heading while the view beneath it
// holds tilt and scale, so the growth tween leaves the heading alone. `key` must belong to this
// `shape`, because crescent_mesh() caches by it.
void one_crescent(Node3D& world, const glm::vec3& at, float yaw, const glm::vec3& color,
                  std::string_view key, const Shape& shape, float tilt, bool flat, double delay) {
  auto& pivot = world.make_child<Node3D>("Tajo");
  pivot.set_position(world.to_local(at));
  pivot.set_rotation({0.0f, yaw, 0.0f});
  auto mat = slash_material(0.0f);
  auto mesh = crescent_mesh(key, color, 1.6f * shape.size, shape.width, shape.arc, SEGMENTS);
  auto& view = pivot.make_child<render::MeshInstance3D>("Media luna", mesh, mat);
  view.cast_shadow = false;
  // Pulls the arc's centre behind the pivot so that the blade passes just ahead of it: at size 1
  // and scale 1, a radius of 1.6 less 0.6 puts the middle of the arc 1.0 in front.
  view.set_position({0.0f, 0.0f, -0.6f * shape.size});
  // The mesh is built lying flat. A flat cut is only pitched by `tilt`, while an upright one is
  // rolled a quarter turn about the forward axis to stand on edge, with `tilt` leaning it from
  // there.
  view.set_rotation(flat ? glm::vec3(tilt, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, PI / 2 + tilt));
  view.set_scale(glm::vec3(0.85f));
  render::MeshInstance3D* v = &view;
  view.create_tween()
      .property([v](float s) { v->set_scale(glm::vec3(s)); }, 0.85f, 1.12f, 0.44)
      .delay(delay)
      .ease(Ease::EXPO_OUT);
  count_live(pivot);
  sweep_and_fade(pivot, mat, delay, SWEEP_SECONDS, FADE_SECONDS);
}

// Draws a line that shoots forward from `ground` and fades over `seconds`. Exact WHITE is kept as
// the hot core of a double line; other colours move 70 % of the way to EDGE_TONE. The 0.04 lift
// keeps the line from sharing a plane with the floor.
void ground_line(Node3D& world, const glm::vec3& ground, float yaw, float length, float w,
                 const glm::vec3& color, double seconds) {
  const glm::vec3 tone = color == WHITE ? WHITE : toward(color, EDGE_TONE, 0.7f);
  auto& pivot = world.make_child<Node3D>("Grieta");
  pivot.set_position(world.to_local(ground + glm::vec3(0.0f, 0.04f, 0.0f)));
  pivot.set_rotation({0.0f, yaw, 0.0f});
  auto mat = slash_material(SHOWN);
  auto& view = pivot.make_child<render::MeshInstance3D>("Linea", line_mesh(tone, length, w), mat);
  view.cast_shadow = false;
  view.set_scale({1.0f, 1.0f, 0.2f});
  render::MeshInstance3D* v = &view;
  Node3D* p = &pivot;
  count_live(pivot);
  auto& t = pivot.create_tween();
  t.set_parallel(true);
  t.property(
       [v](float k) {
         v->set_scale({1.0f, 1.0f, k});
       },
       0.2f, 1.0f, 0.14)
      .ease(Ease::EXPO_OUT);
  t.property([mat](float f) { set_param(mat, "fade", f); }, 1.0f, 0.0f, seconds)
      .delay(0.12)
      .ease(Ease::EXPO_OUT);
  t.set_parallel(false);
  t.callback([p] { p->queue_free(); });
}

}  // namespace

// ---- Plans -----------------------------------------------------------------------------------

Shape sweep_for(std::string_view kind, int hit) {
  if (kind == "skill") return {true, true, 0.18f, 1.5f, 1.15f * PI, 0.75f, 3.0f, false};
  if (kind == "ultimate") return {true, false, 0.0f, 2.3f, 1.5f * PI, 0.8f, 0.0f, false};
  const bool even = hit % 2 == 0;
  return {false, false, even ? 0.55f : -0.55f,  1.0f, 0.95f * PI,
          0.55f, 2.2f,  hit > 0 && hit % 3 == 0};
}

// Measures on the ground only, ignoring height, and clamps the length. A thrust from (0, y, 0) to
// (3, y, 0) gets a yaw of PI / 2. With both points at the same place the yaw is 0 and the length
// THRUST_MIN.
ThrustPlan thrust_plan(const glm::vec3& from, const glm::vec3& to) {
  const float dx = to.x - from.x, dz = to.z - from.z;
  return {std::clamp(std::sqrt(dx * dx + dz * dz), THRUST_MIN, THRUST_MAX), std::atan2(dx, dz)};
}

RimLook rim_look(bool crit) {
  return crit ? RimLook{2.0f, 4.0f, 0.24} : RimLook{2.0f, 2.6f, 0.16};
}

FinalePlan finale_plan(float r) {
  return {r, 0.32f, 0.45, 0.5, 2.2f * r, 5};
}

// ---- Strips ----------------------------------------------------------------------------------

glm::vec3 core_color(const glm::vec3& c) {
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
  if (mx <= 0.0f) return glm::vec3(1.0f);
  // Same hue, 35 % of the saturation, full value: each channel keeps its place between the
  // largest and the smallest.
  const float s = (mx - mn) / mx * 0.35f;
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    const float k = mx > mn ? (mx - c[i]) / (mx - mn) : 0.0f;  // 0 at the largest channel
    out[i] = 1.0f - s * k;
  }
  return out;
}

// How visible the strip is at `u`, from 0 to 1 along it: 1 behind the moving front, 0 ahead of it,
// with a smooth step of width REVEAL_SOFT between. The far end, u = 1, is fully shown only once
// progress reaches 1 + REVEAL_SOFT.
float reveal(float progress, float u) {
  const float a = progress - REVEAL_SOFT, b = progress;
  const float t = std::clamp((u - a) / (b - a), 0.0f, 1.0f);
  return 1.0f - t * t * (3.0f - 2.0f * t);
}

// Builds the arc in the ground plane, centred on +z, as n + 1 pairs of inner and outer vertices.
// The hot core colour lies along the inner edge, and the outer edge falls to 22 % of its alpha.
Strip crescent(float radius, float width, float arc, int segments, const glm::vec3& color) {
  Strip s;
  const glm::vec3 core = core_color(color);
  const glm::vec3 edge = toward(color, EDGE_TONE, 0.55f) * 0.85f;
  const glm::vec3 tail = tail_tone();
  // At least one segment, since `t` divides by n.
  const int n = std::max(segments, 1);
  for (int i = 0; i <= n; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(n);
    const float angle = -arc / 2 + arc * t;
    const glm::vec3 d(std::sin(angle), 0.0f, std::cos(angle));
    // Zero at both ends and 1 in the middle, so the crescent closes to points and its alpha
    // vanishes there too.
    const float taper = std::sin(PI * t);
    const float half = width * taper / 2;
    s.vertices.push_back(d * (radius - half));
    s.vertices.push_back(d * (radius + half));
    // Brightness leans towards the end of the swing: at t = 0.25 the glow is about 0.47, at t =
    // 0.75 about 0.63. The tail tone does the reverse, its weight falling from 0.7 at the start to
    // 0 at the tip.
    const float glow = taper * (0.55f + 0.45f * t);
    const float tl = 0.7f * (1.0f - t) * (1.0f - t);
    s.colors.emplace_back(toward(core, tail, tl), glow);
    s.colors.emplace_back(toward(edge, tail, tl * 0.6f), glow * 0.22f);
    s.uvs.emplace_back(t, 0.0f);
    s.uvs.emplace_back(t, 1.0f);
  }
  return s;
}

// ---- Drawing ---------------------------------------------------------------------------------

void slash(Node3D& world, const glm::vec3& at, float yaw, const glm::vec3& color,
           std::string_view kind, int hit) {
  const Shape shape = sweep_for(kind, hit);
  if (shape.cross) {
    Shape upright = shape;
    for (float tilt : {0.62f, -0.62f})
      one_crescent(world, at, yaw, color, "cross", upright, tilt, false, 0.0);
    flare(world, at + forward(yaw) * (0.9f * shape.size), color, 1.2f);
    one_crescent(world, at, yaw, color, kind, shape, 0.18f, true, 1.3 * SWEEP_SECONDS);
    return;
  }
  // Folds every remaining kind into "attack", so the cache key names the shape that sweep_for()
  // returned and not the caller's word for it.
  const std::string key = kind == "ultimate" ? "ultimate" : "attack";
  one_crescent(world, at, yaw, color, key, shape, shape.tilt, shape.horizontal, 0.0);
}

void thrust(Node3D& world, const glm::vec3& from, const glm::vec3& to, const glm::vec3& color) {
  const ThrustPlan plan = thrust_plan(from, to);
  flare(world, from, color, 0.7f);
  // Takes off beforehand the lift that ground_line() adds.
  const glm::vec3 ground = from - glm::vec3(0.0f, 0.04f, 0.0f);  // at the height of `from`
  ground_line(world, ground, plan.yaw, plan.length, 0.16f, color, THRUST_SECONDS);
  ground_line(world, ground, plan.yaw, plan.length * 0.92f, 0.05f, WHITE, 0.27);
  Effects::sparks(world, from + forward(plan.yaw) * plan.length,
                  glm::vec4(toward(color, EDGE_TONE, 0.5f), 1.0f), 18);
}

// Leaves a mark only for kinds whose plan has a scar length; the ultimate's is 0, so it returns
// without drawing. The sparks land at 80 % of the line.
void scar(Node3D& world, const glm::vec3& ground, float yaw, const glm::vec3& color,
          std::string_view kind) {
  const float length = sweep_for(kind, 0).scar;
  if (length <= 0.0f) return;
  ground_line(world, ground, yaw, length, 0.09f, color, SCAR_SECONDS);
  Effects::sparks(world, ground + forward(yaw) * (0.8f * length) + glm::vec3(0, 0.2f, 0),
                  glm::vec4(toward(color, EDGE_TONE, 0.6f), 1.0f), 10);
}

// Opens a ring, then after a delay splits the ground through it, and returns that delay so the
// caller can time things to the crack.
double finale(Node3D& world, const glm::vec3& ground, float yaw, const glm::vec3& color) {
  const FinalePlan plan = finale_plan(3.0f);
  auto& pivot = world.make_child<Node3D>("Anillo final");
  pivot.set_position(world.to_local(ground + glm::vec3(0.0f, 0.05f, 0.0f)));
  // The ring spans 97 % of a circle, centred on its local +z. The half turn puts its brightest
  // part behind `ground`, where the crack will start, and its gap in front.
  pivot.set_rotation({0.0f, yaw + PI, 0.0f});
  auto mat = slash_material(0.0f);
  auto mesh = crescent_mesh("ring", color, plan.ring_radius, plan.ring_width, 0.97f * 2.0f * PI,
                            RING_SEGMENTS);
  auto& view = pivot.make_child<render::MeshInstance3D>("Anillo", mesh, mat);
  view.cast_shadow = false;
  count_live(pivot);
  sweep_and_fade(pivot, mat, 0.0, plan.ring_seconds, 0.9);
  // The crack fires later, when the world may already be gone, so the callback holds a weak
  // reference and does nothing if it has expired.
  WeakRef<Node3D> w(world);
  world.later(plan.crack_delay, [w, ground, yaw, color, plan] {
    Node3D* wn = w.get();
    if (!wn) return;
    // Starts the crack on the ring's rear edge. With radius 3 and length 6.6 it crosses the centre
    // and ends 3.6 beyond it, just outside the ring.
    const glm::vec3 start = ground - forward(yaw) * plan.ring_radius;
    ground_line(*wn, start, yaw, plan.crack_length, 0.34f, color, 1.4);
    ground_line(*wn, start, yaw, plan.crack_length * 0.9f, 0.12f, WHITE, 0.7);
    flare(*wn, ground + glm::vec3(0, 0.4f, 0), color, 2.0f);
    const glm::vec4 ember(toward(color, EDGE_TONE, 0.6f), 1.0f);
    for (int i = 0; i < plan.embers; ++i) {
      // Centres each burst in its equal share of the crack: five bursts fall at 0.1, 0.3, 0.5, 0.7
      // and 0.9 of the length, none on the tips.
      const float share = (static_cast<float>(i) + 0.5f) / static_cast<float>(plan.embers);
      Effects::sparks(*wn,
                      start + forward(yaw) * (plan.crack_length * share) + glm::vec3(0, 0.3f, 0),
                      ember, 14);
    }
  });
  return plan.crack_delay;
}

void flare(Node3D& world, const glm::vec3& at, const glm::vec3& color, float size) {
  auto& node = world.make_child<render::MeshInstance3D>("Destello", flare_mesh(color, size));
  auto mat = std::make_shared<render::StandardMaterial>();
  mat->vertex_color_use_as_albedo = true;
  mat->state.unshaded = true;
  mat->state.blend = render::BlendMode::ADD;
  mat->state.cull = render::CullMode::DISABLED;
  // Without the depth test the flare shows through the body it was struck on instead of being cut
  // by it.
  mat->state.depth_test = false;
  mat->state.depth_write = false;
  mat->billboard = render::BillboardMode::ENABLED;
  mat->billboard_keep_scale = true;
  node.material_override = mat;
  node.cast_shadow = false;
  node.set_position(world.to_local(at));
  node.set_scale(glm::vec3(0.5f));
  count_live(node);
  Effects::sparks(world, at, glm::vec4(toward(color, EDGE_TONE, 0.4f), 1.0f), 16);
  render::MeshInstance3D* n = &node;
  auto& t = node.create_tween();
  t.set_parallel(true);
  t.property([n](float s) { n->set_scale(glm::vec3(s)); }, 0.5f, 1.15f, FLARE_SECONDS)
      .ease(Ease::EXPO_OUT);
  t.property([mat](float a) { mat->albedo_color.a = a; }, 1.0f, 0.0f, FLARE_SECONDS)
      .delay(0.3 * FLARE_SECONDS)
      .ease(Ease::EXPO_OUT);
  t.set_parallel(false);
  t.callback([n] { n->queue_free(); });
}

void hit_glow(Node3D& model, const glm::vec3& color, bool crit) {
  const RimLook look = rim_look(crit);
  std::shared_ptr<render::Material> mat;
  if (auto shader = render::Shader::load(RIM_SHADER)) {
    auto m = std::make_shared<render::ShaderMaterial>(shader);
    m->set_shader_parameter("tint", toward(color, WHITE, 0.25f));
    m->set_shader_parameter("power", look.power);
    m->set_shader_parameter("intensity", look.intensity);
    m->set_shader_parameter("fade", 1.0f);
    mat = m;
  } else {
    auto m = std::make_shared<render::StandardMaterial>();
    m->albedo_color = glm::vec4(toward(color, WHITE, 0.25f), 0.6f);
    m->state.unshaded = true;
    m->state.blend = render::BlendMode::ADD;
    mat = m;
  }
  // One material overlays every mesh found, so a single tween fades the whole model. The
  // references are weak because a mesh can be removed while the glow runs.
  std::vector<WeakRef<render::MeshInstance3D>> meshes;
  model.for_each_descendant([&](Node& n) {
    if (auto* m = dynamic_cast<render::MeshInstance3D*>(&n)) {
      m->material_overlay = mat;
      meshes.emplace_back(m);
    }
  });
  if (!model.is_inside_tree()) return;
  model.create_tween()
      .property([mat](float f) { set_param(mat, "fade", f); }, 1.0f, 0.0f, look.seconds)
      .ease(Ease::QUART_OUT)
      .on_finished([meshes, mat] {
        for (const auto& ref : meshes) {
          // A newer glow stays where it was put.
          if (auto* m = ref.get(); m && m->material_overlay == mat) m->material_overlay.reset();
        }
      });
}

void crit_spark(Node3D& world, const glm::vec3& at) {
  // Kept between calls, so the library outlives each single spark. When the effect cannot be
  // loaded, plain sparks take its place.
  static render::EffectLibrary library;
  auto effect = library.load_now(CRIT_EFFECT);
  if (!effect) {
    Effects::sparks(world, at, glm::vec4(1.0f, 0.85f, 0.5f, 1.0f), 24);
    return;
  }
  auto& fx = world.make_child<render::EffectEmitter3D>("Chispa critica");
  fx.set_position(world.to_local(at));
  fx.set_effect(std::move(effect));
  fx.auto_free = true;
  fx.play();
}

// Prunes before counting, so finished effects are left out.
size_t live_count() {
  prune_live();
  return live().size();
}

size_t mesh_cache_size() {
  return mesh_cache().meshes.size();
}

}  // namespace zerav::FireSlash
