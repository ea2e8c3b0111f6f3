/*
 * Turns one strike (hero, kind, place, radius, grade) into lights, rings, particles, ground marks
 * and sounds. play() gathers the inputs into a Strike and hands it to a row of steps, which thin
 * themselves out by detail level; sounds() builds the same Strike and runs just the two steps that
 * make sound, with drawing off. The effect manifest decides whether a hero has an effect of its
 * own for a kind: an empty id means no, and release times, ring counts, glow and fallbacks follow
 * from it. Optional hooks let other modules draw or play their part.
 */
#include "art/skill_fx.hpp"

#include "art/effects.hpp"
#include "art/kit.hpp"
#include "audio/sfx.hpp"
#include "engine/core/data_table.hpp"
#include "engine/core/weak_ref.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particles.hpp"
#include "shared/graphics.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace zerav::SkillFx {

namespace {

using Releases = std::map<std::string_view, double>;

const Releases TECHNIQUE = {{"kaelen", 0.15}, {"suyin", 0.267}, {"bram", 0.167},  {"lyra", 0.233},
                            {"sora", 0.167},  {"vael", 0.2},    {"thorne", 0.15}, {"mei", 0.183}};
const Releases WHIRL = {{"kaelen", 0.2}, {"suyin", 0.283}, {"bram", 0.25},    {"lyra", 0.317},
                        {"sora", 0.25},  {"vael", 0.267},  {"thorne", 0.233}, {"mei", 0.25}};
const Releases BOLT = {{"kaelen", 0.15}, {"suyin", 0.25}, {"bram", 0.2},   {"lyra", 0.233},
                       {"sora", 0.3},    {"vael", 0.2},   {"thorne", 0.2}, {"mei", 0.2}};
const Releases ULTIMATE = {{"suyin", 0.3}, {"kaelen", 0.183}, {"bram", 0.567},   {"lyra", 0.567},
                           {"sora", 0.4},  {"vael", 0.567},   {"thorne", 0.367}, {"mei", 0.5}};

double from(const Releases& table, std::string_view hero, double fallback) {
  const auto it = table.find(hero);
  return it == table.end() ? fallback : it->second;
}

// The ids of the effect manifest, read on first need.
const std::set<std::string, std::less<>>& manifest_ids() {
  static const JsonTable table("data/vfx_manifest.json");
  static std::shared_ptr<const std::set<std::string, std::less<>>> ids;
  static std::shared_ptr<const Value> seen;
  auto raw = table.get();
  // The set is rebuilt only when the table hands out another value. Holding `seen` keeps the old
  // value alive, so a new one cannot land on the same address and pass for unchanged. A missing or
  // non-list manifest gives an empty set, and then no hero has an own effect.
  if (!ids || raw != seen) {
    auto out = std::make_shared<std::set<std::string, std::less<>>>();
    if (raw && raw->is_list()) {
      for (const Value& e : raw->list()) {
        if (e.is_dict()) {
          if (const Value* id = e.dict().find("id"); id && id->is_text())
            out->insert(id->as_text());
        }
      }
    }
    // This frees the previous set, so the returned reference must not be kept across a later call;
    // own() uses it within one expression.
    ids = out;
    seen = raw;
  }
  return *ids;
}

// The id is the prefix plus the hero's name with a capital first letter, so "bram" adds "Bram". An
// id the manifest lacks comes back empty, which callers read as "no own effect".
std::string own(std::string_view prefix, std::string_view hero) {
  std::string id(prefix);
  if (!hero.empty()) {
    // toupper is undefined for negative values, hence the cast to unsigned char first.
    id += static_cast<char>(std::toupper(static_cast<unsigned char>(hero[0])));
    id += hero.substr(1);
  }
  return manifest_ids().count(id) ? id : std::string();
}

}  // namespace

const Profile& profile(std::string_view hero) {
  for (const Profile& p : PROFILES)
    if (p.hero == hero) return p;
  return PROFILES[0];
}

glm::vec3 main_color(std::string_view hero) {
  return glm::vec3(Kit::color(profile(hero).main));
}

double technique_release(std::string_view hero) {
  return from(TECHNIQUE, hero, 0.15);
}

// Every kind but "bolt" reads the whirl table, so callers sort out other kinds first, as release()
// does.
double slot_release(std::string_view hero, std::string_view kind) {
  return from(kind == "bolt" ? BOLT : WHIRL, hero, 0.15);
}

double ultimate_release(std::string_view hero) {
  return from(ULTIMATE, hero, 0.3);
}

double slot_lift(std::string_view kind) {
  return kind == "whirl" ? 0.9 : 1.0;
}

double ultimate_lift(std::string_view hero) {
  return hero == "suyin" ? 0.1 : 1.0;
}

std::string technique_effect(std::string_view hero) {
  return own(TECHNIQUE_PREFIX, hero);
}

std::string slot_effect(std::string_view hero, std::string_view kind) {
  if (kind == "whirl") return own(WHIRL_PREFIX, hero);
  if (kind == "bolt") return own(BOLT_PREFIX, hero);
  return {};
}

std::string ultimate_effect(std::string_view hero) {
  return own(ULTIMATE_PREFIX, hero);
}

// The time is zero when the hero has no own effect for the kind: "bram" with "ultimate" gives
// 0.567 if his effect is in the manifest and 0.0 if not.
double release(std::string_view hero, std::string_view kind) {
  if (kind == "skill") return technique_effect(hero).empty() ? 0.0 : technique_release(hero);
  if (kind == "whirl" || kind == "bolt")
    return slot_effect(hero, kind).empty() ? 0.0 : slot_release(hero, kind);
  if (kind == "ultimate") return ultimate_effect(hero).empty() ? 0.0 : ultimate_release(hero);
  return 0.0;
}

// ---- Sounds, tiers and looks --------------------------------------------------------------

namespace {

// A hero's sound counts as present when Sfx knows at least one variant of it: "mei" with "bolt"
// asks for "rayo_mei" and gets "boom" if there is none.
std::string own_sound(std::string_view prefix, std::string_view hero, std::string_view fallback) {
  std::string id(prefix);
  id += hero;
  return Sfx::variant_count(id) > 0 ? id : std::string(fallback);
}

bool listed(std::string_view hero, const std::array<std::string_view, 1>& heroes) {
  return std::find(heroes.begin(), heroes.end(), hero) != heroes.end();
}

}  // namespace

std::string slot_sound(std::string_view hero, std::string_view kind) {
  return own_sound(kind == "bolt" ? "rayo_" : "tor_", hero, "boom");
}

std::string technique_sound(std::string_view hero) {
  return own_sound("tec_", hero, "boom");
}

std::string ultimate_sound(std::string_view hero) {
  return own_sound("ult_", hero, "ultimate");
}

const Tier& tier(std::string_view kind) {
  for (const Tier& t : TIERS)
    if (t.kind == kind) return t;
  return TIERS[0];
}

// Clamped at both ends, so a negative grade takes the first look and one past the table the last.
const GradeLook& grade_look(int grade) {
  return GRADE_LOOKS[size_t(std::clamp(grade, 0, int(GRADE_LOOKS.size()) - 1))];
}

// Grade 3 at plus 10 gives 1 + 0.12 + 0.15 = 1.27; grade 5 at plus 20 just reaches the cap of 1.5.
double gear_scale(int grade, int plus) {
  return std::min(1.0 + 0.04 * grade + 0.015 * plus, 1.5);
}

namespace {

bool has_own(std::string_view hero, std::string_view kind) {
  if (kind == "skill") return !technique_effect(hero).empty();
  if (kind == "whirl" || kind == "bolt") return !slot_effect(hero, kind).empty();
  if (kind == "ultimate") return !ultimate_effect(hero).empty();
  return false;
}

}  // namespace

// An own effect cuts the common rings to one, whatever the tier asks for; common_glow() changes
// the glow on the same test.
int common_rings(std::string_view hero, std::string_view kind) {
  return has_own(hero, kind) ? 1 : tier(kind).rings;
}

double common_glow(std::string_view hero, std::string_view kind) {
  return has_own(hero, kind) ? OWN_ULTIMATE_GLOW : 1.0;
}

int detail(std::string_view profile) {
  if (profile == "equilibrado") return 1;
  if (profile == "rendimiento") return 0;
  return 2;
}

int detail() {
  // The profile in force, as every other presentation budget (the saved one may not be
  // applied yet).
  return detail(Graphics::current());
}

// One shared set, made on first use. An unset drawing hook is skipped, while an unset sound hook
// falls back to Sfx::at.
Hooks& hooks() {
  static Hooks made;
  return made;
}

// ---- Rings, lights and lingering marks ----------------------------------------------------

namespace {

constexpr glm::vec3 UP(0.0f, 1.0f, 0.0f);

// Each call makes a new material because the tweens fade its alpha; a shared one would fade every
// ring and mark together.
std::shared_ptr<render::StandardMaterial> glow_material(const glm::vec4& color) {
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = color;
  m->state.unshaded = true;
  m->state.blend = render::BlendMode::ADD;
  m->state.cull = render::CullMode::DISABLED;
  m->state.depth_write = false;
  return m;
}

void sound(Node3D& world, std::string_view id, const glm::vec3& at, double db, std::string_view bus,
           double jitter) {
  // The hook replaces the normal playback entirely; the two never sound together.
  if (const auto& h = hooks().sound) return h(world, id, at, db, bus, jitter);
  Sfx::at(&world, id, at, db, bus, jitter);
}

// A point light that falls to nothing with a quartic ease-out over its life, then goes.
void flash_light(Node3D& world, const glm::vec3& at, const glm::vec4& color, float energy,
                 float range, double seconds) {
  auto& light = world.make_child<render::OmniLight3D>(std::string(LIGHT_NODE));
  // Callers give world-space points, but the light is a child of `world`, so the point is brought
  // into that node's space.
  light.set_position(world.to_local(at));
  light.color = glm::vec3(color);
  light.energy = energy;
  light.range = range;
  render::OmniLight3D* l = &light;
  light.create_tween()
      .property([l](float v) { l->energy = v; }, energy, 0.0f, seconds)
      .ease(Ease::QUART_OUT)
      .on_finished([l] { l->queue_free(); });
}

// One mesh serves every ring, since size and colour sit on the node and its material.
std::shared_ptr<render::Mesh> ring_mesh() {
  static const auto mesh = render::mesh_of(render::torus_surface(0.95f, 1.0f, 48, 4));
  return mesh;
}

// A star of n rays (each widest at 45 % of its length, 9 % of its reach across) and a band
// between 0.72 and 0.8 of the reach, for a reach of 1; flat on the ground.
std::shared_ptr<render::Mesh> star_mesh(int n) {
  // Marks with the same ray count share one mesh, kept for the life of the program.
  static std::map<int, std::shared_ptr<render::Mesh>> cache;
  if (auto it = cache.find(n); it != cache.end()) return it->second;
  render::Surface s;
  auto add = [&s](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    for (const glm::vec3& v : {a, b, c}) {
      s.positions.push_back(v);
      s.normals.push_back(UP);
    }
  };
  auto dir = [](double angle) {
    return glm::vec3(float(std::cos(angle)), 0.0f, float(std::sin(angle)));
  };
  // Each ray is two triangles mirrored about its axis. For i = 0 the axis is +x: they run from the
  // centre to the tip (1, 0, 0) by way of (0.45, 0, 0.09) and (0.45, 0, -0.09).
  for (int i = 0; i < n; ++i) {
    const double a = glm::two_pi<double>() * i / n;
    const glm::vec3 along = dir(a), across = dir(a + glm::half_pi<double>());
    const glm::vec3 wide = along * 0.45f, tip = along;
    add(glm::vec3(0.0f), wide + across * 0.09f, tip);
    add(glm::vec3(0.0f), tip, wide - across * 0.09f);
  }
  constexpr int BAND = 48;
  // Each step is a quad of two triangles, and the last one ends at a full turn, which closes the
  // band.
  for (int i = 0; i < BAND; ++i) {
    const glm::vec3 a = dir(glm::two_pi<double>() * i / BAND);
    const glm::vec3 b = dir(glm::two_pi<double>() * (i + 1) / BAND);
    add(a * 0.72f, a * 0.8f, b * 0.8f);
    add(a * 0.72f, b * 0.8f, b * 0.72f);
  }
  auto mesh = render::mesh_of(std::move(s));
  cache.emplace(n, mesh);
  return mesh;
}

// The references are weak because a mark frees itself when its tween ends; the list neither owns
// marks nor keeps them alive.
std::vector<WeakRef<Node3D>>& lingers() {
  static std::vector<WeakRef<Node3D>> live;
  return live;
}

// Dead entries go first, so the limit counts only living marks. Each call adds one mark, so
// dropping the single oldest is enough to get back to the limit.
void keep_linger(Node3D& mark) {
  auto& live = lingers();
  std::erase_if(live, [](const WeakRef<Node3D>& r) { return !r.valid(); });
  live.emplace_back(&mark);
  if (live.size() > MAX_LINGERS) {
    Node3D* oldest = live.front().get();
    live.erase(live.begin());
    if (oldest) oldest->free();
  }
}

}  // namespace

render::MeshInstance3D& _ring(Node3D& world, const glm::vec3& at, const glm::vec4& color,
                              float size, double seconds, double delay, float alpha) {
  auto mat = glow_material(glm::vec4(glm::vec3(color), alpha));
  auto& ring = world.make_child<render::MeshInstance3D>(std::string(RING_NODE), ring_mesh(), mat);
  ring.cast_shadow = false;
  // Hidden until the delay has passed; otherwise a later ring of a series would stand there at its
  // small starting size.
  ring.hide();
  ring.set_position(world.to_local(at + UP * 0.14f));
  // Must match the start of the tween below, or the ring would jump on its first step. The height
  // stays at 0.25 throughout, so the ring spreads without growing taller.
  ring.set_scale({0.15f, 0.25f, 0.15f});
  render::MeshInstance3D* r = &ring;
  auto& t = ring.create_tween();
  if (delay > 0.0) t.interval(delay);
  t.callback([r] { r->show(); });
  // Growth and fade run side by side over the same seconds, and the ring frees itself at the end.
  // The lambda holds the material by shared pointer, the node by plain pointer.
  t.property([r](glm::vec3 v) { r->set_scale(v); }, glm::vec3(0.15f, 0.25f, 0.15f),
             glm::vec3(size, 0.25f, size), seconds)
      .ease(Ease::EXPO_OUT)
      .parallel()
      .property([mat](float v) { mat->albedo_color.a = v; }, alpha, 0.0f, seconds)
      .on_finished([r] { r->queue_free(); });
  return ring;
}

Node3D& _linger(Node3D& world, const glm::vec3& at, float size, int points, const Tier& t,
                const glm::vec4& main, const glm::vec4& alt) {
  // The star is built for a reach of 1, so this is also its scale: size 4 gives a reach of 3.4,
  // with embers born within 2.72 of the centre.
  const float reach = size * 0.85f;
  auto& mark = world.make_child<Node3D>(std::string(LINGER_NODE));
  mark.set_position(world.to_local(at + UP * 0.1f));
  auto mat = glow_material(glm::vec4(glm::vec3(main), 0.28f));
  auto& star =
      mark.make_child<render::MeshInstance3D>("Estrella", star_mesh(std::max(points, 1)), mat);
  star.cast_shadow = false;
  star.set_scale({reach, 1.0f, reach});

  auto& embers = mark.make_child<render::CPUParticles3D>("Brasas");
  embers.set_amount(std::max(t.embers, 1));
  // A 2 s mark gives embers that live 1.2 s; from about 2.7 s upward the cap of 1.6 s holds.
  embers.lifetime = float(std::min(1.6, t.linger_duration * 0.6));
  embers.shape = render::CPUParticles3D::Shape::SPHERE;
  embers.sphere_radius = reach * 0.8f;
  embers.direction = UP;
  embers.spread = 20.0f;
  embers.initial_velocity_min = 0.2f;
  embers.initial_velocity_max = 0.9f;
  embers.gravity = {0.0f, 0.7f, 0.0f};
  embers.scale_min = embers.scale_max = 0.1f;
  embers.cast_shadow = false;
  embers.material_override = Effects::spark(alt);
  embers.set_emitting(true);

  Node3D* m = &mark;
  render::CPUParticles3D* e = &embers;
  const double life = t.linger_duration;
  // The mark makes a quarter turn while it fades. The quadratic ease-in holds the brightness early
  // on: at half the life a quarter of the fade is done, so alpha is still 0.21 of the initial
  // 0.28.
  mark.create_tween()
      .property(
          [m](float yaw) {
            m->set_rotation({0.0f, yaw, 0.0f});
          },
          0.0f, glm::half_pi<float>(), life)
      .parallel()
      .property([mat](float a) { mat->albedo_color.a = a; }, 0.28f, 0.0f, life)
      .ease(Ease::QUAD_IN)
      .on_finished([m] { m->queue_free(); });
  // No embers are born in the last 35 % of the life, so they thin out as the star fades: a 4 s
  // mark stops at 2.6 s.
  mark.later(life * 0.65, [e] { e->set_emitting(false); });
  keep_linger(mark);
  return mark;
}

// Prunes before counting, since marks that ended by themselves stay in the list as dead
// references.
size_t linger_count() {
  auto& live = lingers();
  std::erase_if(live, [](const WeakRef<Node3D>& r) { return !r.valid(); });
  return live.size();
}

// ---- The director -------------------------------------------------------------------------

namespace {

// What the steps of one strike share. It holds references and string views into the caller's data,
// so it is good only for the duration of the call; anything delayed must copy what it needs, as
// ultimate_pillars() does. `level` is the detail from 0 to 2, and `basic` marks the plain
// "attack".
struct Strike {
  Node3D& world;
  std::string_view hero, kind;
  glm::vec3 at, origin;
  const Tier& tier;
  const GradeLook& look;
  glm::vec4 main, alt;
  float size;
  double glow, scale;
  int level;
  bool basic;
};

void strike_light(const Strike& s) {
  if (s.level < 2 || s.basic) return;
  const float energy = float(s.tier.light * s.scale * 0.6 * s.glow * s.look.light);
  flash_light(s.world, s.at + UP * 1.6f, s.main, energy, std::max(s.size * 2.0f, 4.0f),
              s.tier.vfx_duration);
}

// Extra layers for the gear's grade. Unlike the rings and the strike light, these also apply to
// plain attacks.
void grade_layers(const Strike& s) {
  if (s.level < 1) return;
  const glm::vec4 gold = Kit::color(GRADE_GOLD), divine = Kit::color(GRADE_DIVINE);
  for (int i = 0; i < s.look.halos; ++i) {
    // Halos grow outward one after another: 1.15, 1.33 and 1.51 times the size, after 0.06, 0.16
    // and 0.26 s. The third takes the divine colour.
    _ring(s.world, s.at, i == 2 ? divine : gold, s.size * (1.15f + 0.18f * float(i)),
          s.tier.vfx_duration * 1.2, 0.06 + 0.1 * i, 0.55f);
  }
  if (s.look.sparks > 0) Effects::sparks(s.world, s.at + UP * 1.1f, gold, s.look.sparks);
  if (const double p = s.look.pillar; p > 0.0) {
    Effects::pillar(s.world, s.at, divine, float(s.size * p * 0.4));
    flash_light(s.world, s.at + UP * 3.6f, divine, float(2.5 * p), std::max(s.size * 2.5f, 4.0f),
                s.tier.vfx_duration * 1.4);
  }
}

void rings(const Strike& s) {
  if (s.basic) return;
  // The lowest detail draws one ring. Above it, each further ring is 12 % of the size smaller,
  // starts 0.11 s later and swaps between the two colours.
  const int count = s.level >= 1 ? common_rings(s.hero, s.kind) : 1;
  for (int i = 0; i < count; ++i) {
    _ring(s.world, s.at, i % 2 == 0 ? s.main : s.alt, s.size * (1.0f - 0.12f * float(i)),
          s.tier.vfx_duration, 0.11 * i, float(0.5 * s.glow));
  }
}

void strike_sparks(const Strike& s) {
  // The product comes before the integer division: levels 0, 1 and 2 give 4, 8 and 12 sparks for
  // an attack and 13, 26 and 40 for other kinds.
  const int count = (s.kind == "attack" ? 12 : 40) * (s.level + 1) / 3;
  Effects::sparks(s.world, s.at + UP * 0.9f, s.alt, count);
}

// False when no hook is set, otherwise the hook's answer. own_effect_and_sound() ignores it, so
// the hero's sound plays either way.
bool own(const Strike& s, const std::string& id, float lift, float k) {
  const auto& h = hooks().own;
  return h && h(s.world, id, s.at + UP * lift, k);
}

// An ultimate without its own effect: a pillar in the main colour and six in the second colour
// around it, one after another, each with its boom.
void ultimate_pillars(const Strike& s) {
  Effects::pillar(s.world, s.at, s.main, s.size * 0.35f);
  // The delayed callbacks run after the Strike is gone, so they copy the spot and the colour.
  // Capturing this local reference by reference binds to the node itself, not to the Strike.
  Node3D& world = s.world;
  const glm::vec4 alt = s.alt;
  for (int i = 0; i < 6; ++i) {
    const double a = glm::radians(60.0 * i);
    // Turned about the up axis from +x.
    const glm::vec3 spot =
        s.at + s.size * 0.7f * glm::vec3(float(std::cos(a)), 0.0f, float(-std::sin(a)));
    // The six start between 0.14 s and 0.59 s. At size 4 they stand 2.8 from the centre, the
    // second one at about (1.4, 0, -2.42) from it.
    world.later(0.14 + 0.09 * i, [&world, spot, alt] {
      Effects::pillar(world, spot, alt, 0.55f);
      sound(world, "boom", spot, -6.0, "Combat_Heavy", 0.12);
    });
  }
}

// Step by step: the own effect with its sound, else the common sound (and an unowned
// ultimate's pillars when drawing).
void own_effect_and_sound(const Strike& s, bool draw) {
  const Tier& t = s.tier;
  const std::string hero(s.hero);
  // slot_effect() gives an id only for "whirl" and "bolt", so this branch cannot take a skill or
  // an ultimate.
  if (const std::string id = slot_effect(hero, s.kind); !id.empty()) {
    // The effect grows with the strike within bounds: size 3.6 gives 1.2, while anything under 2.7
    // stays at 0.9 and anything over 4.5 at 1.5.
    if (draw) own(s, id, float(slot_lift(s.kind)), std::clamp(s.size / 3.0f, 0.9f, 1.5f));
    sound(s.world, slot_sound(hero, s.kind), s.at, 0.0, t.audio_bus, t.pitch_jitter);
  } else if (s.kind == "skill" && !technique_effect(hero).empty()) {
    if (draw) {
      own(s, technique_effect(hero), float(TECHNIQUE_LIFT), std::clamp(s.size / 1.6f, 1.0f, 1.6f));
    }
    sound(s.world, technique_sound(hero), s.at, 0.0, t.audio_bus, t.pitch_jitter);
  } else if (s.kind == "ultimate" && !ultimate_effect(hero).empty()) {
    if (draw) {
      own(s, ultimate_effect(hero), float(ultimate_lift(hero)),
          std::clamp(s.size / 3.0f, 0.8f, 1.6f));
    }
    sound(s.world, ultimate_sound(hero), s.at, 2.0, t.audio_bus, t.pitch_jitter);
  } else if (s.kind == "ultimate") {
    if (draw) ultimate_pillars(s);
    sound(s.world, "ultimate", s.at, 2.0, t.audio_bus, t.pitch_jitter);
  } else if (s.kind != "attack") {
    sound(s.world, "boom", s.at, s.kind == "skill" ? -3.0 : 0.0, t.audio_bus, t.pitch_jitter);
  }
  // A quiet tail on top of the sound chosen above, whether that was the hero's own or the common
  // one.
  if (s.kind == "whirl" || s.kind == "bolt" || s.kind == "ultimate")
    sound(s.world, "residue", s.at, -9.0, "SFX", 0.05);
}

void pack_effects(const Strike& s, bool draw) {
  const std::string hero(s.hero);
  const Hooks& h = hooks();
  // The slash stands in for a missing technique effect, so a listed hero who has one does not get
  // both.
  if (draw && s.kind == "skill" && listed(hero, SLASH_HEROES) && technique_effect(hero).empty() &&
      h.sword_slash)
    h.sword_slash(s.world, s.origin, s.at);
  // A bolt without an own effect becomes a fireball for the listed heroes and lightning for the
  // rest. The thunder is outside the `draw` test, so sounds() plays it too.
  if (s.kind == "bolt" && slot_effect(hero, s.kind).empty()) {
    if (listed(hero, FIREBALL_HEROES)) {
      if (draw && h.fireball) h.fireball(s.world, s.origin, s.at);
    } else {
      if (draw && h.lightning) h.lightning(s.world, s.at);
      sound(s.world, "thunder_clap", s.at, -4.0, "Combat_Heavy", 0.06);
    }
  }
  // Thunder follows bram's whirl and ultimate even when they have own effects, but his skill only
  // when it has none.
  if (hero == "bram" && (s.kind == "whirl" || s.kind == "ultimate" ||
                         (s.kind == "skill" && technique_effect(hero).empty())))
    sound(s.world, "thunder_short", s.at, -10.0, "Combat_Heavy", 0.08);
}

Strike make_strike(Node3D& world, std::string_view hero, std::string_view kind, const glm::vec3& at,
                   double radius, double scale, std::optional<glm::vec3> from, int grade) {
  const Profile& p = profile(hero);
  const Tier& t = tier(kind);
  const GradeLook& look = grade_look(grade);
  // The radius counts as at least 1.2, so a strike with radius 0 still has a visible size. Radius
  // 3 at gear scale 1.27, with the other factors at 1, gives 3.81.
  const float size = float(std::max(radius, 1.2) * t.vfx_scale * scale * look.scale);
  return Strike{world,
                hero,
                kind,
                at,
                from.value_or(at + glm::vec3(0.0f, 0.0f, float(FIREBALL_FLIGHT))),
                t,
                look,
                Kit::color(p.main),
                Kit::color(p.alt),
                size,
                common_glow(hero, kind),
                scale,
                detail(),
                kind == "attack"};
}

}  // namespace

void play(Node3D& world, std::string_view hero, std::string_view kind, const glm::vec3& at,
          double radius, double scale, std::optional<glm::vec3> from, int grade, bool hd) {
  // With `hd` set nothing is drawn here and only the sounds are made; radius, scale, start and
  // grade then have no effect.
  if (hd) return sounds(world, hero, kind, at);
  const Strike s = make_strike(world, hero, kind, at, radius, scale, from, grade);
  strike_light(s);
  grade_layers(s);
  rings(s);
  strike_sparks(s);
  if (s.level >= 1 && !s.basic)
    _linger(world, at, float(s.size * (0.5 + 0.5 * s.glow)), profile(hero).points, s.tier, s.main,
            s.alt);
  own_effect_and_sound(s, true);
  if (s.level >= 1 && hooks().sheet) hooks().sheet(world, hero, kind, at);
  pack_effects(s, true);
}

void sounds(Node3D& world, std::string_view hero, std::string_view kind, const glm::vec3& at) {
  // Radius, scale and grade are neutral fillers: they feed only size, look and scale, which
  // neither step reads when drawing is off.
  const Strike s = make_strike(world, hero, kind, at, 0.0, 1.0, std::nullopt, 0);
  own_effect_and_sound(s, false);
  pack_effects(s, false);
}

}  // namespace zerav::SkillFx
