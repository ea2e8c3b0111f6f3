// The boss body a creature wears: each boss of the catalogue built of kit parts at its height
// (a figure, a beast on four legs, a spider or a stone guardian), its weapon in the right hand
// with its trail, a spectral aura of two rings and rising smoke in the boss's colour, the attack
// motion of its style, the channel that pulses the aura and lands the blow as a telegraph ends,
// and the enraged look.
#include "art/beast.hpp"

#include "art/blade_trail.hpp"
#include "art/boss_looks.hpp"
#include "art/boss_weapons.hpp"
#include "art/effects.hpp"
#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"
#include "shared/bite.hpp"
#include "shared/boss_body.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

// Builds a boss body as a tree of simple parts and animates its attacks each frame. wear_boss
// clears the old body and calls build_boss, which picks one of three builders by id, arms the hand
// if there is one, adds the aura, merges the parts and attaches the trail last. The builders size
// everything from the boss's height, with the ground at y = 0 and the front towards +z, and leave
// behind the joints and arm pointers that later motion needs. From then on boss_step derives the
// pose from since_bite_ and windup_, while channel delays the start of a bite so that its blow
// falls at the end of a telegraph.
constexpr double PI = std::numbers::pi;

double smooth(double a, double b, double x) {
  // since_bite_ is infinite until the first bite, so an infinite x gives the finished end of the
  // curve directly. Finite values ease from 0 at a to 1 at b with no slope at either end; halfway
  // between them the result is 0.5.
  if (std::isinf(x)) return x > 0 ? 1.0 : 0.0;
  const double u = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return u * u * (3.0 - 2.0 * u);
}

// Moves each colour channel the share f of its way to 1 and keeps alpha: with f = 0.2, a channel
// of 0.5 becomes 0.6.
glm::vec4 lighten(glm::vec4 c, float f) {
  return {c.r + (1.0f - c.r) * f, c.g + (1.0f - c.g) * f, c.b + (1.0f - c.b) * f, c.a};
}

// A flat ring of 48 quads between radius − width/2 and radius + width/2, u around, v outward.
std::shared_ptr<render::Mesh> ring_mesh(double radius, double width) {
  // The loop runs to STEPS inclusive, so the first and last vertex pairs share a place but carry u
  // = 0 and u = 1. Without the extra pair the last quad would run its u backwards across the whole
  // texture.
  render::Surface s;
  constexpr int STEPS = 48;
  const float inner = float(radius - width * 0.5);
  const float outer = float(radius + width * 0.5);
  for (int i = 0; i <= STEPS; ++i) {
    const float a = float(2.0 * PI * i / STEPS);
    const glm::vec3 dir(std::cos(a), 0.0f, std::sin(a));
    for (int edge = 0; edge < 2; ++edge) {
      s.positions.push_back(dir * (edge ? outer : inner));
      s.normals.emplace_back(0.0f, 1.0f, 0.0f);
      s.uvs.emplace_back(float(i) / STEPS, float(edge));
    }
  }
  // Vertices alternate inner, outer, so step i owns 2i and 2i + 1. The last quad, i = 47, uses 94
  // to 97, the end of the 98 vertices. The index order makes both triangles wind towards +y,
  // matching the normals.
  for (uint32_t i = 0; i < STEPS; ++i) {
    const uint32_t a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
  }
  return render::mesh_of(std::move(s));
}

using Mat = std::shared_ptr<render::StandardMaterial>;

// --- Figures ---------------------------------------------------------------------------------

struct Figure {
  // The fields are filled by position in build_boss_figure, so inserting or reordering one
  // silently shifts the values of the bosses listed there. The views must refer to text that
  // outlives the Figure, as the string literals do.
  std::string_view main, trim, skin, glow;
  double shoulders = 0.2;  // half width at the shoulders, share of the height
  double bulk = 1.0;       // girth factor
  bool robe = false;       // a long robe instead of legs
  bool horns = false, wings = false, crown = false, halo = false, hood = false, lotus = false;
  double lift = 0.0;  // hovering height, share of the height
};

}  // namespace

// Adds a pivot under `on`; parts hung from it turn about `at`. Only pivots with `swings` enter
// joints_, so the arms stay out of the leg swing and can be posed separately.
Node3D& Beast::boss_joint(Node3D& on, glm::vec3 at, bool swings) {
  auto& j = on.make_child<Node3D>("Articulacion");
  j.set_position(at);
  if (swings) joints_.push_back(&j);
  return j;
}

void Beast::build_boss_figure(Node3D& m, const std::string& id, double h) {
  Figure f;
  if (id == "crimson_phoenix_demon_warlord") {
    f = {"8a1a12", "ff8a3a", "3a1410", "ffb04a", 0.2, 1.0, false, false, true, false, false, false};
  } else if (id == "shadow_phantom_swordsman") {
    f = {"241a3a", "9d5bff", "120c1e", "c9a0ff", 0.18,  0.85,
         true,     false,    false,    false,    false, true};
  } else if (id == "ironclad_demon_general") {
    f = {"3a2a28", "ff6a2a", "5a4a48", "ff8a3a", 0.24, 1.25, false, true, false, false, false};
  } else if (id == "frost_lotus_empress") {
    f = {"dfeeff", "bfe8ff", "f2e6e0", "bfe8ff", 0.16,  0.85, true,
         false,    false,    true,     false,    false, true};
  } else if (id == "thunderous_oni_monk") {
    f = {"4a6a8a", "9fd8ff", "6a3a5a", "9fd8ff", 0.23, 1.3, false, true, false, false, false};
  } else if (id == "celestial_astral_sage") {
    f = {"2a3a7a", "ffd27a", "e8d2b0", "ffd27a", 0.17, 0.9, true, false, false, false, true};
    f.lift = 0.06;
  } else {  // underworld_blood_lotus_king
    f = {"5a1020", "ff4a6a", "3a2a2a", "ff4a6a", 0.2,   1.05, true,
         false,    false,    true,     false,    false, true};
  }
  const float H = float(h);
  const float bulk = float(f.bulk);
  auto main = Kit::material(f.main, 0.0, 0.2);
  auto trim = Kit::material(f.trim, 0.6, 0.5);
  auto skin = Kit::material(f.skin);
  auto glow = Kit::material(f.glow, 2.0);
  const float lift = float(f.lift) * H;
  // Hip and shoulder carry the lift, so what is placed from them rises together. The wings and the
  // lotus petals use plain heights, which works because the only figure with a lift has neither.
  const float hip = 0.48f * H + lift;
  const float shoulder = 0.78f * H + lift;
  const float sw = float(f.shoulders) * H;
  // Torso and belt.
  Kit::part(m, Kit::cylinder(0.15 * H * bulk, 0.11 * H * bulk, 0.32 * H, 8), main,
            {0, 0.64f * H + lift, 0});
  Kit::part(m, Kit::cylinder(0.12 * H * bulk, 0.12 * H * bulk, 0.04 * H, 8), trim,
            {0, hip + 0.02f * H, 0});
  // Shoulder guards.
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(m, Kit::sphere(0.075 * H * bulk, 8), trim, {side * sw, shoulder, 0}, {},
              {1.0f, 0.7f, 1.0f});
  }
  // Head.
  const float head = 0.875f * H + lift;
  Kit::part(m, Kit::sphere(0.065 * H, 10), skin, {0, head, 0.01f * H});
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(m, Kit::sphere(0.012 * H, 6), glow,
              {side * 0.025f * H, head + 0.005f * H, 0.06f * H});
  }
  if (f.hood) {
    Kit::part(m, Kit::cylinder(0.0, 0.09 * H, 0.2 * H, 8), main, {0, head + 0.04f * H, -0.01f * H});
  }
  if (f.horns) {
    for (float side : {-1.0f, 1.0f}) {
      Kit::part(m, Kit::cylinder(0.0, 0.02 * H, 0.12 * H, 5), trim,
                {side * 0.05f * H, head + 0.08f * H, 0}, {0, 0, -side * 0.5f});
    }
  }
  if (f.crown) {
    for (int i = 0; i < 5; ++i) {
      // Five spikes fan over 1.8 radians, from -0.9 to 0.9, centred on the front of the head.
      const float a = float(-0.9 + 0.45 * i);
      Kit::part(m, Kit::cylinder(0.0, 0.014 * H, 0.08 * H, 4), glow,
                {std::sin(a) * 0.05f * H, head + 0.075f * H, std::cos(a) * 0.05f * H},
                {0.2f * std::cos(a), 0, -0.4f * std::sin(a)});
    }
  }
  if (f.halo) {
    Kit::part(m, Kit::cylinder(0.13 * H, 0.13 * H, 0.01 * H, 16), glow,
              {0, head + 0.06f * H, -0.08f * H}, {1.35f, 0, 0});
  }
  if (f.wings) {
    // From the inside out each blade is shorter, lower and turned further from upright: lengths
    // 0.42, 0.34 and 0.26 of the height, turns 0.9, 1.2 and 1.5 radians.
    for (float side : {-1.0f, 1.0f}) {
      for (int i = 0; i < 3; ++i) {
        Kit::part(m, Kit::cylinder(0.0, 0.05 * H, 0.42 * H - 0.08f * H * i, 4), glow,
                  {side * (0.18f + 0.05f * i) * H, (0.84f - 0.04f * i) * H, -0.12f * H},
                  {-0.35f, 0, -side * (0.9f + 0.3f * i)});
      }
    }
  }
  // Lower body: a robe, or legs that swing.
  if (f.robe) {
    // The robe fills the gap from the hover height to the hip, so its length is hip - lift,
    // without the lift counted twice. It adds no swinging joints.
    Kit::part(m, Kit::cylinder(0.12 * H * bulk, 0.24 * H * bulk, hip - lift, 10), main,
              {0, lift + (hip - lift) * 0.5f, 0});
    Kit::part(m, Kit::cylinder(0.245 * H * bulk, 0.245 * H * bulk, 0.025 * H, 10), trim,
              {0, lift + 0.0125f * H, 0});
    if (f.lotus) {
      for (int i = 0; i < 8; ++i) {
        // Petals stand 45 degrees apart. The same angle places each one and yaws it, so its long
        // side points outward.
        const float a = float(2.0 * PI * i / 8);
        Kit::part(m, Kit::box({0.09 * H, 0.015 * H, 0.2 * H}), glow,
                  {std::sin(a) * 0.26f * H, 0.01f * H, std::cos(a) * 0.26f * H}, {0.25f, a, 0});
      }
    }
  } else {
    for (float side : {-1.0f, 1.0f}) {
      // The pivot sits at the hip so the whole leg turns from there. The boot's centre is 0.455
      // below it and half its height is 0.025, which puts the sole 0.48 down, exactly on the
      // ground at rest.
      Node3D& j = boss_joint(m, {side * 0.07f * H * bulk, hip, 0}, true);
      Kit::part(j, Kit::cylinder(0.05 * H * bulk, 0.04 * H * bulk, 0.44 * H, 7), main,
                {0, -0.22f * H, 0});
      Kit::part(j, Kit::box({0.09 * H * bulk, 0.05 * H, 0.15 * H}), trim,
                {0, -0.455f * H, 0.03f * H});
    }
  }
  // Arms: the left hangs, the right holds the weapon and strikes.
  for (float side : {1.0f, -1.0f}) {
    // Facing +z with y up, the right side is -x, hence the test for a negative side below.
    Node3D& j = boss_joint(m, {side * sw, shoulder - 0.02f * H, 0}, false);
    Kit::part(j, Kit::cylinder(0.04 * H * bulk, 0.032 * H * bulk, 0.32 * H, 7), main,
              {0, -0.16f * H, 0});
    Kit::part(j, Kit::sphere(0.035 * H * bulk, 6), skin, {0, -0.34f * H, 0});
    if (side < 0.0f) {
      boss_arm_ = &j;
      // A negative x turn brings the hanging arm forward. The rest angle of -0.5 is repeated in
      // boss_step and undone by the hand's +0.5; change all three together or the arm jumps on the
      // first frame and the weapon tilts.
      j.set_rotation({-0.5f, 0, 0});
      boss_hand_ = &j.make_child<Node3D>("ManoDerecha");
      boss_hand_->set_position({0, -0.34f * H, 0});
      // The hand is level with the body, whatever the arm's rest turn.
      boss_hand_->set_rotation({0.5f, 0, 0});
    } else {
      j.set_rotation({-0.15f, 0, side * 0.12f});
    }
  }
  if (id == "shadow_phantom_swordsman") {
    // A spectral blade grows out of the right forearm.
    Kit::part(*boss_hand_, Kit::box({0.02 * H, 0.008 * H, 0.42 * H}), glow, {0, 0, 0.22f * H});
  }
}

// Handles the spider by itself and returns; the other three share one four-legged layout. An id
// that is neither tortoise nor dragon is built as the wolf. No arm or hand is set here, so these
// bodies carry no weapon and attack with the motion of the whole model.
void Beast::build_boss_beast(Node3D& m, const std::string& id, double h) {
  const float H = float(h);
  if (id == "venomsilk_spider_matriarch") {
    auto chitin = Kit::material("1e2a14", 0.0, 0.3);
    auto mark = Kit::material("9aff3a", 1.6);
    Kit::part(m, Kit::sphere(0.3 * H, 12), chitin, {0, 0.42f * H, -0.32f * H}, {},
              {1.0f, 0.85f, 1.25f});
    Kit::part(m, Kit::sphere(0.1 * H, 8), mark, {0, 0.62f * H, -0.38f * H}, {}, {1.0f, 0.4f, 1.6f});
    Kit::part(m, Kit::sphere(0.17 * H, 10), chitin, {0, 0.36f * H, 0.12f * H});
    for (int i = 0; i < 4; ++i) {
      for (float side : {-1.0f, 1.0f}) {
        Kit::part(m, Kit::sphere(0.022 * H, 6), mark,
                  {side * (0.03f + 0.03f * i) * H, 0.42f * H, 0.27f * H});
      }
    }
    for (int i = 0; i < 4; ++i) {
      for (float side : {-1.0f, 1.0f}) {
        const float z = (0.22f - 0.13f * i) * H;
        // Both leg segments hang from one pivot and swing as a unit. The lower one ends at about
        // 0.38 - 0.12 - 0.216 = 0.044 of the height, just above the ground.
        Node3D& j = boss_joint(m, {side * 0.12f * H, 0.38f * H, z}, true);
        j.set_rotation({0, float(side * (0.6 - 0.4 * i)), 0});
        Kit::part(j, Kit::cylinder(0.025 * H, 0.02 * H, 0.4 * H, 5), chitin,
                  {side * 0.17f * H, 0.1f * H, 0}, {0, 0, side * 1.1f});
        Kit::part(j, Kit::cylinder(0.02 * H, 0.006 * H, 0.46 * H, 5), chitin,
                  {side * 0.4f * H, -0.12f * H, 0}, {0, 0, side * 0.35f});
      }
    }
    return;
  }
  // Four legs: the wolf lord, the jade tortoise and the void dragon.
  const bool tortoise = id == "colossal_jade_tortoise_spirit";
  const bool dragon = id == "abyssal_void_dragon";
  auto hide = Kit::material(tortoise ? "2f6a4a" : dragon ? "221a3a" : "3a1c22", 0.0, 0.2);
  auto dark = Kit::material(tortoise ? "1e3a2a" : dragon ? "120c22" : "1c0e12");
  auto glow = Kit::material(tortoise ? "5affc8" : dragon ? "b57bff" : "ff4a5a", 2.0);
  // leg is both the height of the hip pivot and the length of the leg, so the feet reach y = 0
  // whichever value is chosen.
  const float leg = tortoise ? 0.3f * H : 0.42f * H;
  const float back = tortoise ? 0.5f * H : 0.62f * H;
  const float length = dragon ? 1.0f * H : tortoise ? 0.9f * H : 0.8f * H;
  if (tortoise) {
    Kit::part(m, Kit::sphere(0.5 * H, 14), hide, {0, 0.42f * H, 0}, {}, {1.0f, 0.55f, 1.15f});
    Kit::part(m, Kit::cylinder(0.52 * H, 0.52 * H, 0.05 * H, 14), glow, {0, 0.42f * H, 0}, {},
              {1.0f, 1.0f, 1.15f});
    for (int i = 0; i < 6; ++i) {
      const float a = float(2.0 * PI * i / 6);
      Kit::part(m, Kit::rock(i % 3), dark,
                {std::sin(a) * 0.22f * H, 0.66f * H, std::cos(a) * 0.26f * H}, {0, a, 0},
                glm::vec3(0.07f * H));
    }
    Kit::part(m, Kit::rock(1), glow, {0, 0.72f * H, 0}, {}, glm::vec3(0.09f * H));
  } else {
    Kit::part(m, Kit::box({0.34 * H, 0.3 * H, length}), hide, {0, back, 0});
    Kit::part(m, Kit::box({0.38 * H, 0.22 * H, 0.3 * H}), dark, {0, back + 0.08f * H, 0.26f * H});
  }
  // Neck and head.
  const float head_y = tortoise ? 0.4f * H : back + (dragon ? 0.3f : 0.14f) * H;
  // The head is placed from the front end of the body, so a change of length carries it along. For
  // the dragon this gives 0.5 + 0.3 = 0.8 of the height ahead of the centre, leaving room for the
  // neck.
  const float head_z = length * 0.5f + (dragon ? 0.3f : 0.12f) * H;
  if (dragon) {
    Kit::part(m, Kit::cylinder(0.08 * H, 0.13 * H, 0.45 * H, 8), hide,
              {0, back + 0.16f * H, length * 0.5f + 0.1f * H}, {0.9f, 0, 0});
  }
  Kit::part(m, Kit::box({0.24 * H, 0.2 * H, 0.3 * H}), tortoise ? hide : dark, {0, head_y, head_z});
  Kit::part(m, Kit::box({0.16 * H, 0.12 * H, 0.2 * H}), dark,
            {0, head_y - 0.04f * H, head_z + 0.2f * H});
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(m, Kit::sphere(0.025 * H, 6), glow,
              {side * 0.08f * H, head_y + 0.05f * H, head_z + 0.14f * H});
    if (!tortoise) {
      Kit::part(m, Kit::cylinder(0.0, 0.04 * H, 0.16 * H, 4), dragon ? glow : dark,
                {side * 0.08f * H, head_y + 0.16f * H, head_z - 0.06f * H},
                {-0.5f, 0, -side * 0.3f});
    }
  }
  // Tail.
  if (!tortoise) {
    Kit::part(m, Kit::cylinder(0.02 * H, 0.1 * H, (dragon ? 0.8 : 0.5) * H, 6), dark,
              {0, back - 0.05f * H, -length * 0.5f - (dragon ? 0.35f : 0.22f) * H},
              {dragon ? -1.35f : -1.0f, 0, 0});
  }
  if (dragon) {
    for (float side : {-1.0f, 1.0f}) {
      for (int i = 0; i < 3; ++i) {
        Kit::part(
            m, Kit::cylinder(0.0, 0.07 * H, (0.7 - 0.12 * i) * H, 4), glow,
            {side * (0.3f + 0.08f * i) * H, back + (0.3f - 0.05f * i) * H, (0.05f - 0.14f * i) * H},
            {-0.2f, 0, -side * (1.1f + 0.25f * i)});
      }
    }
  }
  if (!tortoise && !dragon) {
    // The wolf lord's blood-moon mane.
    for (int i = 0; i < 5; ++i) {
      Kit::part(m, Kit::cylinder(0.0, 0.05 * H, 0.2 * H, 4), glow,
                {(i - 2) * 0.06f * H, back + 0.2f * H, (0.3f - 0.1f * std::abs(i - 2)) * H},
                {-0.8f, 0, (i - 2) * 0.3f});
    }
  }
  for (float side : {-1.0f, 1.0f}) {
    for (float front : {-1.0f, 1.0f}) {
      // The pivots lie at 0.36 of the length from the centre, inside the body's half length of
      // 0.5. They enter joints_ side by side, the rear leg before the front one.
      Node3D& j =
          boss_joint(m, {side * (tortoise ? 0.36f : 0.15f) * H, leg, front * length * 0.36f}, true);
      Kit::part(j, Kit::cylinder(0.07 * H, 0.05 * H, leg, 7), dark, {0, -leg * 0.5f, 0});
    }
  }
}

// The layout is written in the measures of a golem GOLEM_TALL high. Factor k multiplies each
// position and each scale, so proportions hold at any height; a new part needs k in both. Only the
// legs hang from pivots, while the arms are fixed to the model.
void Beast::build_boss_guardian(Node3D& m, double h) {
  const float k = float(h / CreatureChoice::GOLEM_TALL);
  auto stone = Kit::material("6b6250", 0.0, 0.0, true);
  auto gold = Kit::material("ffd84a", 1.6, 0.6);
  Kit::part(m, Kit::rock(1), stone, glm::vec3(0, 1.6f, 0) * k, {},
            glm::vec3(1.0f, 0.85f, 0.8f) * k);
  Kit::part(m, Kit::rock(2), stone, glm::vec3(0, 2.6f, 0.15f) * k, {}, glm::vec3(0.45f) * k);
  Kit::part(m, Kit::sphere(0.28, 8), gold, glm::vec3(0, 1.7f, 0.72f) * k, {}, glm::vec3(k));
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(m, Kit::sphere(0.07, 6), gold, glm::vec3(side * 0.17f, 2.68f, 0.52f) * k, {},
              glm::vec3(k));
    Kit::part(m, Kit::rock(0), stone, glm::vec3(side * 1.05f, 2.2f, 0.0f) * k, {},
              glm::vec3(0.42f) * k);
    Kit::part(m, Kit::box({0.5, 0.08, 0.5}), gold, glm::vec3(side * 1.05f, 2.55f, 0.0f) * k,
              {0, 0.7f, 0}, glm::vec3(k));
    Kit::part(m, Kit::rock(1), stone, glm::vec3(side * 1.25f, 1.2f, 0.15f) * k, {},
              glm::vec3(0.38f, 0.8f, 0.38f) * k);
  }
  for (float side : {-1.0f, 1.0f}) {
    Node3D& j = boss_joint(m, glm::vec3(side * 0.48f, 0.95f, 0) * k, true);
    Kit::part(j, Kit::rock(2), stone, glm::vec3(0, -0.5f, 0) * k, {},
              glm::vec3(0.34f, 0.56f, 0.38f) * k);
  }
}

// Before the body is built this only records the id and answers whether the catalogue knows it.
// Afterwards a new id replaces the whole body at once, and pointers obtained earlier from the
// accessors no longer refer to the worn body.
bool Beast::wear_boss(const std::string& id) {
  // The answer comes from boss_model_, so repeating an unknown id still reports false while the
  // golem is worn.
  if (id == boss_id && built_) return boss_model_ != nullptr;
  boss_id = id;
  if (!built_) return BossLooks::look_of(id) != nullptr;
  // Clear the body.
  while (body_->child_count() > 0) body_->remove_child(*body_->children().begin());
  // The rings, smoke and trail are children of the creature, not of body_, so emptying body_
  // leaves them behind and they are taken off one by one. This happens before the pointers are
  // cleared, since they are the only handle used to find them.
  for (render::MeshInstance3D* r : rings_) {
    if (r) remove_child(*r);
  }
  if (smoke_) remove_child(*smoke_);
  if (boss_trail_) remove_child(*boss_trail_);
  // These pointers refer to nodes of the old body. joints_ must be emptied too, or the new legs
  // would be appended after the old ones.
  joints_.clear();
  orbit_ = nullptr;
  figure_ = nullptr;
  boss_model_ = nullptr;
  boss_arm_ = boss_hand_ = boss_weapon_ = nullptr;
  boss_trail_ = nullptr;
  smoke_ = nullptr;
  rings_.clear();
  ring_tints_.clear();
  // The new aura starts in its calm colours. If raging_ stayed true, rage(true) would see no
  // change and never redden it.
  raging_ = channelling_ = false;
  channel_left_ = 0.0;
  if (build_boss()) return true;
  build_procedural("golem");
  height_ = CreatureChoice::GOLEM_TALL;
  return false;
}

// Returns false before creating anything when the id is unknown, so the caller can build another
// body in the empty node. boss_model_ is set only past that check, and the rest of the code uses
// it as the sign that a boss is worn.
bool Beast::build_boss() {
  const BossLooks::Look* boss_look = BossLooks::look_of(boss_id);
  if (!boss_look) return false;
  auto& m = body_->make_child<Node3D>("Jefe");
  boss_model_ = &m;
  const double h = boss_look->height;
  height_ = h;
  if (boss_id == "ancient_stone_golem_guardian") {
    build_boss_guardian(m, h);
  } else if (boss_id == "colossal_jade_tortoise_spirit" || boss_id == "abyssal_void_dragon" ||
             boss_id == "venomsilk_spider_matriarch" || boss_id == "bloodmoon_wolf_lord") {
    build_boss_beast(m, boss_id, h);
  } else {
    build_boss_figure(m, boss_id, h);
  }
  // Only figures set boss_hand_; beasts and the guardian skip the weapon and so the trail. Arming
  // comes before the merge so that the weapon is under body_ when its parts are gathered.
  if (boss_hand_) boss_weapon_ = BossWeapons::arm(*boss_hand_, boss_id, h);
  build_aura(boss_look->aura);
  if (merged) {
    FigureMesh::Options merging;
    // The id alone is enough as a key because the parts and the height depend on nothing else.
    // Anything that makes two bodies of one boss differ has to enter the key.
    merging.share_key = "jefe/" + boss_id;
    figure_ = FigureMesh::merge(*body_, merging);
    if (figure_) {
      figure_->shadow_range_end = 0.0f;
      figure_->coarse_shadow = false;
    }
  }
  if (boss_weapon_) {
    // The trail hangs from the creature itself, outside the merged body. Its gate captures this
    // and asks trail_state for the current phase of the bite.
    boss_trail_ = &BossWeapons::trail(*this, *boss_weapon_, boss_id);
    boss_trail_->gate = [this] { return trail_state(); };
  }
  return true;
}

// Rings and smoke widen with the boss's body through grow. They are children of the creature, so
// they stay in place while boss_step hops, spins or dashes the model.
void Beast::build_aura(std::string_view hex) {
  const double grow = BossLooks::grow(boss_id);
  const glm::vec4 colour = Kit::color(hex);
  for (const BossLooks::Ring& r : BossLooks::AURA_RINGS) {
    // Each ring gets a material of its own because rage rewrites the tint, and the rings differ in
    // alpha.
    auto mat = std::make_shared<render::ShaderMaterial>(
        render::Shader::load(std::string(BossLooks::RING_SHADER)));
    const glm::vec4 ring_tint(glm::vec3(colour), float(r.alpha));
    mat->set_shader_parameter("tint", ring_tint);
    // The count follows the ring's unscaled radius, so a wider boss gets longer segments, not more
    // of them.
    mat->set_shader_parameter("segments", float(6.0 * r.radius));
    auto& view = make_child<render::MeshInstance3D>(
        "AnilloAura", ring_mesh(r.radius * grow, r.width * grow), mat);
    view.cast_shadow = false;
    // A small lift keeps the flat ring from flickering against ground at the same height.
    view.set_position({0.0f, 0.04f, 0.0f});
    view.set_meta("tint", Value(glm::vec3(ring_tint)));
    // rings_ and ring_tints_ grow together; rage pairs them by index to restore the colours.
    rings_.push_back(&view);
    ring_tints_.push_back(ring_tint);
  }
  auto& smoke = make_child<render::CPUParticles3D>("HumoAura");
  smoke.set_position({0.0f, 0.2f, 0.0f});
  smoke.shape = render::CPUParticles3D::Shape::RING;
  smoke.ring_axis = {0.0f, 1.0f, 0.0f};
  smoke.ring_radius = float(1.05 * grow);
  smoke.ring_inner_radius = float(0.8 * grow);
  smoke.ring_height = 0.1f;
  smoke.direction = {0.0f, 1.0f, 0.0f};
  smoke.spread = 15.0f;
  // Gravity points up, so puffs speed up as they rise. Going straight up for 1.8 s they climb
  // about 1.3 to 1.9 units, from 0.2 * 1.8 + 0.97 to 0.5 * 1.8 + 0.97.
  smoke.gravity = {0.0f, 0.6f, 0.0f};
  smoke.initial_velocity_min = 0.2f;
  smoke.initial_velocity_max = 0.5f;
  smoke.lifetime = 1.8f;
  smoke.set_amount(BossLooks::AURA_SMOKE);
  smoke.scale_min = smoke.scale_max = float(BossLooks::AURA_PUFF);
  smoke.scale_curve.points = {{0.0f, 0.4f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
  smoke.multimesh->mesh = render::mesh_of(render::quad_surface({1.0f, 1.0f}));
  glm::vec4 puff = lighten(colour, 0.2f);
  puff.a = 0.7f;
  smoke.cast_shadow = false;
  smoke.material_override = Effects::spark(puff);
  smoke.set_emitting(true);
  smoke_ = &smoke;
}

// Splits the telegraph into a wait and a strike of at most CHANNEL_STRIKE. If that limit were 0.5,
// a telegraph of 2 would wait 1.5 and then wind up for 0.5; one of 0.3 would start the bite at
// once with a wind-up of 0.3.
void Beast::channel(double seconds) {
  // A bite still winding up or returning is not interrupted, and the telegraph is then dropped
  // without a pulse. During the wait of an earlier channel this test passes again, and the new
  // times replace the old ones.
  if (since_bite_ < windup_ + BossLooks::DASH_RETURN) return;
  channelling_ = true;
  channel_windup_ = std::min(seconds, BossLooks::CHANNEL_STRIKE);
  channel_left_ = seconds - channel_windup_;
  if (channel_left_ <= 0.0) {
    channel_left_ = 0.0;
    start_bite(channel_windup_);
  }
}

// Switching off returns false as well, so a caller can start one-time effects on true. The early
// return also means that layered_aura is only heeded at a switch, not when it changes during a
// rage.
bool Beast::rage(bool on, bool layered_aura) {
  if (on == raging_) return false;
  raging_ = on;
  const float size = on ? float(BossLooks::RAGE_AURA_SIZE) : 1.0f;
  const glm::vec4 red = Kit::color(BossLooks::RAGE_AURA);
  for (size_t i = 0; i < rings_.size(); ++i) {
    render::MeshInstance3D* r = rings_[i];
    r->set_scale(glm::vec3(size));
    const glm::vec4 own = ring_tints_[i];
    auto mat = std::dynamic_pointer_cast<render::ShaderMaterial>(r->active_material(0));
    if (mat) {
      // The alpha is raised by 1.4 and capped at 1: 0.5 becomes 0.7, while 0.8 would give 1.12 and
      // stops at 1. Calming down puts back the stored tint, so repeated rages don't drift.
      mat->set_shader_parameter("tint",
                                on ? glm::vec4(glm::vec3(red), std::min(1.0f, 1.4f * own.a)) : own);
    }
  }
  if (smoke_) {
    smoke_->set_amount(on && !layered_aura ? 2 * BossLooks::AURA_SMOKE : BossLooks::AURA_SMOKE);
  }
  if (figure_) {
    const auto& t = BossLooks::RAGE_TINT;
    // The tint is set per instance because the mesh may be shared with other bodies; white leaves
    // the colours as they are. Without a merged figure only the aura shows the rage.
    figure_->set_instance_shader_parameter("albedo_tint",
                                           on ? glm::vec3(t[0], t[1], t[2]) : glm::vec3(1.0f));
  }
  return on;
}

// The window lies around the blow, which lands when since_bite_ equals windup_. With a wind-up of
// 0.45 the trail is cleared after 1.45; the infinite start value also gives -1.
int Beast::trail_state() const {
  if (!boss_model_ || since_bite_ > windup_ + 1.0) return -1;
  const double t = since_bite_;
  const double w = windup_;
  return (t > w - BossLooks::TRAIL_LEAD && t < w + BossLooks::TRAIL_TAIL) ? 1 : 0;
}

void Beast::boss_step(double delta) {
  if (!boss_model_) return;
  // The channel.
  if (channel_left_ > 0.0) {
    const double pulse = raging_ ? BossLooks::RAGE_AURA_SIZE : 1.0;
    // The last frame of the wait puts the rings back to their resting size, larger when raging,
    // before the bite starts. Otherwise they would stay at whatever size the pulse had reached.
    if (channel_left_ <= delta) {
      for (auto* r : rings_) r->set_scale(glm::vec3(float(pulse)));
      channel_left_ = 0.0;
      start_bite(channel_windup_);
    } else {
      channel_left_ -= delta;
      // The absolute sine never shrinks the ring below its resting size and beats twice per sine
      // period, about every 0.79 of clock_.
      const double s = (1.0 + BossLooks::CHANNEL_PULSE * std::abs(std::sin(4.0 * clock_))) * pulse;
      for (auto* r : rings_) r->set_scale(glm::vec3(float(s)));
    }
  }
  // Read after the channel part, which may have just started a bite.
  const double t = since_bite_;
  const double w = windup_;
  // The striking arm: raised over the wind-up, brought down at the blow, back after.
  if (boss_arm_) {
    // The raise peaks at three quarters of the wind-up and is gone at the blow, as the strike
    // takes over. The x angle thus goes from -0.5 at rest to -2.2, hand above the shoulder, then
    // -0.9 at the blow and back. With no bite yet both terms are 0 and only the idle sway remains.
    const double raise = smooth(0.0, 0.75 * w, t) * (1.0 - smooth(0.75 * w, w, t));
    const double strike = smooth(0.75 * w, w, t) * (1.0 - smooth(w, w + BossLooks::DASH_RETURN, t));
    const double idle = 0.06 * std::sin(clock_);
    boss_arm_->set_rotation(
        {float(-0.5 - 1.7 * raise - 0.4 * strike + idle), 0.0f, float(-0.25 * raise)});
  }
  // The look is not tested for null: boss_model_ exists only when build_boss found this id.
  // Assigning boss_id directly on a built body, without wear_boss, would break that.
  const BossLooks::Look* boss_look = BossLooks::look_of(boss_id);
  const BossLooks::Style& style = boss_look->style;
  if (style.hop == 0.0 && style.dash == 0.0 && style.spin == 0.0) return;
  // Ends the motion exactly at the identity, so no small offset remains. A spin of whole turns
  // meets it without a jump; a fractional one would snap back here.
  if (t >= w + BossLooks::DASH_RETURN) {
    boss_model_->set_transform(glm::mat4(1.0f));
    return;
  }
  const double s = t <= w ? Bite::push(t, w) : 1.0 - smooth(w, w + BossLooks::DASH_RETURN, t);
  // The hop fills the last quarter of the wind-up: for 0.45 it leaves the ground at 0.3375, peaks
  // near 0.394 and lands with the blow. The 0.01 floor avoids a division by zero for a tiny
  // wind-up.
  const double air = std::sin(PI * std::clamp((t - 0.75 * w) / std::max(0.25 * w, 0.01), 0.0, 1.0));
  const double turn = style.spin * 2.0 * PI * smooth(0.0, w, t);
  // The dash is a world distance but moves a child of the scaled creature, so it is divided by the
  // scale: at scale 2, a dash of 1 becomes 0.5 locally. The hop is not divided and grows with the
  // body. Outside the tree only the creature's own scale is used.
  const double sx =
      is_inside_tree() ? double(glm::length(glm::vec3(global_transform()[0]))) : double(scale().x);
  // A channelled blow lands on the spot, with hop and spin kept.
  const double dash = channelling_ ? 0.0 : style.dash / std::max(sx, 0.01);
  // Rotation comes first in the product, so the offset turns with the body. After whole turns it
  // points to +z again at the blow.
  glm::mat4 m = glm::rotate(glm::mat4(1.0f), float(turn), glm::vec3(0.0f, 1.0f, 0.0f));
  m = glm::translate(m, glm::vec3(0.0f, float(style.hop * air), float(dash * s)));
  boss_model_->set_transform(m);
}

namespace BossLooks {

// The aura never shrinks below its base size: a body radius of twice AURA_BODY gives 2, half of it
// still gives 1.
double grow(std::string_view id) {
  return std::max(1.0, BossBody::row_of(id).radius / AURA_BODY);
}

}  // namespace BossLooks

}  // namespace zerav
