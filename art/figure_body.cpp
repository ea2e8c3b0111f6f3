/*
 * Builds a robed figure from small parts hung on joints, then moves those joints frame by frame.
 * build() makes hips and torso first, since limbs, weapon and sockets hang from them, and merges
 * the parts last, once they exist. pose() fills a Targets from the rest, state and action poses in
 * that order, later ones overwriting earlier ones, and eases the joints toward it. The merged mesh
 * then reads the joints. Both halves share the joints, the cloth list and the blade pointer, so
 * build() must run before frame().
 */
#include "art/figure_body.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "art/weapons.hpp"
#include "shared/classes.hpp"
#include "shared/skins.hpp"

namespace zerav {

using BodyParts::fabric;
using BodyParts::MatRef;
using BodyParts::Station;
using BodyParts::turned;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A trapezoid whose origin is the middle of its top edge, so turning its parent swings it like
// hanging cloth. Width 0.2 gives 0.144 at the top and 0.248 at the hem. Figures share the cached
// mesh, so it must not be edited through one of them.
std::shared_ptr<render::Mesh> panel_mesh(float width, float tall) {
  static std::map<std::string, std::shared_ptr<render::Mesh>> cache;
  // Sizes that agree to four decimals get the same mesh.
  const std::string key = fmt::format("{:.4f}/{:.4f}", width, tall);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const glm::vec3 tl(-0.36f * width, 0, 0), tr(0.36f * width, 0, 0);
  const glm::vec3 bl(-0.62f * width, -tall, 0), br(0.62f * width, -tall, 0);
  std::vector<glm::vec3> pos = {tl, bl, br, tl, br, tr};
  std::vector<glm::vec3> nrm(6, glm::vec3(0, 0, 1));
  auto mesh = render::make_surface_mesh(std::move(pos), {}, std::move(nrm));
  cache.emplace(key, mesh);
  return mesh;
}

// For c below 1 this starts fast and settles slowly: x = 0.5 with c = 0.5 gives 1 - 0.5^2 = 0.75.
// The clamp keeps the base of pow from going negative, which would give NaN, and holds the result
// at 0 or 1 outside the range.
float ease(float x, float c) {
  x = std::clamp(x, 0.0f, 1.0f);
  return 1.0f - std::pow(1.0f - x, 1.0f / c);
}

float toward(float value, float target, float blend) {
  return value + (target - value) * blend;
}

struct Materials {
  MatRef robe, shade, trim, leather, gold, steel, skin, hair, eye, gem, jade;
};

Materials materials_of(const Classes::HeroEntry& e) {
  // The values are matched to the fields of Materials by position. The fields share one type, so
  // reordering them there would swap colours here without a compile error.
  return {fabric(e.robe),
          fabric(e.shade),
          fabric(e.trim),
          fabric("2a2028"),
          Kit::material("c9a24e", 0.05, 0.85),
          Kit::material("8d93a6", 0.0, 0.8),
          fabric("e0b08c"),
          fabric("17141b"),
          Kit::material("1b1418"),
          Kit::material("58e0b0", 1.2),
          Kit::material("7dffb0", 1.8)};
}

// The target pose of one frame.
struct Targets {
  // Angles are in radians and hip is the height of the hips. Fields that no pose writes keep these
  // defaults, which is how twist, sway and head return to zero in most states.
  float lean = 0, hip = 0.95f, twist = 0, sway = 0;
  // x becomes the head's turn about Y and y its nod about X, the reverse of what the names
  // suggest.
  glm::vec2 head{0.0f};
  // In these pairs, index 0 is the side at +X and index 1 the side at -X. Elbows, thighs and knees
  // hold a single angle because they bend about X alone.
  std::array<glm::vec3, 2> shoulder{};
  std::array<float, 2> elbow{}, thigh{}, knee{};
};

// The waves of the figure's clock that the poses follow.
struct Waves {
  // c is the clock itself; the other three are sines of it, so they stay between -1 and 1.
  float c, swing, breath, shift;
};

// ---- Poses -----------------------------------------------------------------------------------
// The procedural figure's target pose: the rest pose, then the state's, then the running
// action's; each writes over what it moves.

void rest_pose(Targets& t, const Waves& w) {
  // breath moves these values slightly around their middle: the hip height, for instance, runs
  // from 0.942 to 0.958.
  t.lean = 0.02f + 0.012f * w.breath;
  t.hip = 0.95f + 0.008f * w.breath;
  t.shoulder = {glm::vec3(0.1f + 0.03f * w.breath, 0, 0.24f + 0.025f * w.breath),
                glm::vec3(-0.32f - 0.03f * w.breath, 0, -0.3f)};
  t.elbow = {-0.3f - 0.04f * w.breath, -0.75f};
  t.thigh = {-0.1f, 0.08f};
  t.knee = {0.14f, 0.06f};
}

void idle_pose(Targets& t, const Waves& w) {
  // Arms, legs, lean and hip height stay as rest_pose left them.
  t.twist = 0.14f + 0.05f * w.shift;
  t.sway = 0.02f * w.shift;
  t.head = {0.28f * std::sin(0.31f * w.c) - 0.1f, 0.025f * w.breath};
}

void run_pose(Targets& t, const Waves& w) {
  const float swing = w.swing, c = w.c;
  t.lean = 0.2f;
  // fabs makes the hips rise twice per cycle of the clock, once for each step: 1.0 at c = 0 and
  // 0.93 a quarter cycle later.
  t.hip = 0.93f + 0.07f * std::fabs(std::cos(c));
  // Each arm swings against the thigh of its own side, whose factor has the opposite sign.
  t.shoulder = {glm::vec3(0.85f * swing, 0, -0.12f), glm::vec3(-0.7f * swing - 0.2f, 0, 0.14f)};
  t.elbow = {-0.9f, -0.9f};
  t.thigh = {-0.85f * swing, 0.85f * swing};
  // max cuts off half of each wave, so the knees take turns. At c = 0 the first is straight and
  // the second bent by 1.3; half a cycle later they have changed places.
  t.knee = {1.3f * std::max(0.0f, -std::cos(c)), 1.3f * std::max(0.0f, std::cos(c))};
  t.twist = 0.18f * swing;
  t.head.x = -0.12f * swing;
}

void dash_pose(Targets& t, const Waves&) {
  t.lean = 0.65f;
  t.hip = 0.82f;
  t.shoulder = {glm::vec3(1.3f, 0, -0.3f), glm::vec3(1.1f, 0, 0.3f)};
  t.thigh = {-0.9f, 0.7f};
  t.knee = {0.3f, 1.0f};
}

void jump_pose(Targets& t, const Waves&) {
  t.lean = 0.1f;
  t.shoulder = {glm::vec3(-0.5f, 0, -0.9f), glm::vec3(-0.5f, 0, 0.9f)};
  t.thigh = {-0.8f, -0.2f};
  t.knee = {1.4f, 0.9f};
}

void fly_pose(Targets& t, const Waves& w) {
  t.lean = 0.85f + 0.04f * w.breath;
  t.hip = 1.0f + 0.05f * std::sin(3.0f * w.c);
  t.shoulder = {glm::vec3(1.0f, 0, -0.45f), glm::vec3(1.0f, 0, 0.45f)};
  t.elbow = {-0.15f, -0.15f};
  t.thigh = {0.55f, 0.2f};
  t.knee = {0.25f, 0.9f};
}

void mine_pose(Targets& t, const Waves& w) {
  // A quick small tremor added to the lean and both shoulders together, so the body and arms shake
  // as one.
  const float pull = 0.05f * std::sin(5.0f * w.c);
  t.lean = 0.12f + pull;
  t.hip = 0.86f;
  t.shoulder = {glm::vec3(-0.85f, 0, 0.55f + pull), glm::vec3(-1.45f + pull, 0, -0.1f)};
  t.elbow = {-1.55f, -0.15f};
  t.thigh = {-0.55f, 0.45f};
  t.knee = {0.6f, 0.4f};
}

// Per state, in BodyState order: its pose, how far the cloth trails behind, how fast it
// flutters, and whether the figure's clock runs with the speed.
struct StatePose {
  // Called after rest_pose, so a pose sets just the fields it wants to differ.
  void (*pose)(Targets&, const Waves&);
  float drag;
  // Multiplies the clock inside the cloth's sine. The running row uses a smaller value than the
  // others because its clock already speeds up with the figure.
  float flutter;
  bool paced;
};
// pose() indexes this with the numeric value of the state, so a new state needs its row at the
// same position. A missing row would leave a null function pointer that pose() calls.
constexpr std::array<StatePose, BODY_STATE_NAMES.size()> STATE_POSES = {{
    {idle_pose, 0.0f, 2.4f, false},
    {run_pose, 0.75f, 1.0f, true},
    {dash_pose, 1.3f, 2.4f, false},
    {jump_pose, 0.6f, 2.4f, false},
    {fly_pose, 1.1f, 2.4f, false},
    {mine_pose, 0.0f, 2.4f, false},
}};

// An action's pose, `left` seconds before it ends; flips and whirls turn the hips.
struct ActionClock {
  // Seconds that count down to 0, so progress is 1 - left / duration in the poses below.
  float left;
  // 0 and 1 choose the first two cuts; other values get the third.
  int combo;
};

void flip_pose(Targets& t, glm::vec3& hip_turn, const ActionClock& a) {
  // A whole turn ends where it began, so the reset to zero after the action shows no jump. With
  // 0.25 s left, ease gives about 0.685, or 247 degrees. Above 0.5 s the clamp in ease holds the
  // turn at zero.
  hip_turn.x = 2.0f * PI * ease(1.0f - a.left / 0.5f, 0.6f);
  t.thigh = {-1.7f, -1.5f};
  t.knee = {2.0f, 1.9f};
  t.shoulder = {glm::vec3(-0.9f, 0, -0.5f), glm::vec3(-0.9f, 0, 0.5f)};
}

void whirl_pose(Targets& t, glm::vec3& hip_turn, const ActionClock& a) {
  // The same full turn about the vertical axis, with a stronger early rush: at 0.25 s left it has
  // done 0.75 of the circle.
  hip_turn.y = 2.0f * PI * ease(1.0f - a.left / 0.5f, 0.5f);
  t.hip = 0.84f;
  t.shoulder = {glm::vec3(0, 0, -1.5f), glm::vec3(0, 0, 1.5f)};
  t.elbow = {-0.1f, -0.1f};
  t.knee = {0.6f, 0.6f};
}

void land_pose(Targets& t, glm::vec3&, const ActionClock&) {
  t.hip = 0.68f;
  t.lean = 0.45f;
  t.thigh = {-0.9f, 0.2f};
  t.knee = {1.5f, 1.2f};
}

void skill_pose(Targets& t, glm::vec3&, const ActionClock& a) {
  const float push = 1.0f - a.left / 0.45f;
  // Two fixed poses, a wind-up and a push, with no path between them here; the easing in pose()
  // joins them. The switch comes at 0.315 s left, and a longer action simply stays in the wind-up
  // until then.
  if (push < 0.3f) {
    t.lean = -0.1f;
    t.shoulder = {glm::vec3(-0.4f, 0, -0.6f), glm::vec3(0.6f, 0, 0.3f)};
    t.elbow = {-0.6f, -1.6f};
  } else {
    t.lean = 0.28f;
    t.shoulder = {glm::vec3(0.7f, 0, -0.5f), glm::vec3(-1.6f, 0, 0)};
    t.elbow = {-0.6f, -0.05f};
  }
  t.thigh = {-0.6f, 0.55f};
  t.knee = {0.6f, 0.3f};
}

// The attack (and any action without a pose of its own): the three cuts of the combo.
void strike_pose(Targets& t, glm::vec3&, const ActionClock& a) {
  // Runs from 0 to 1 over the last 0.3 s, most of it early: halfway through, cut is already about
  // 0.82. With more time left the arm waits at the start of its cut.
  const float cut = ease(std::clamp(1.0f - a.left / 0.3f, 0.0f, 1.0f), 0.4f);
  t.lean = 0.22f;
  t.thigh = {-0.55f, 0.45f};
  t.knee = {0.55f, 0.22f};
  t.hip = 0.88f;
  t.elbow[1] = -0.2f;
  t.shoulder[0] = {0.6f, 0, 0.6f};
  // The first cut drops from overhead, shoulder pitch -2.7 to -0.1. The second sweeps sideways,
  // roll 0.9 to -1.3. The third is a thrust, in which the elbow opens from -1.6 to -0.05 and
  // replaces the value set above.
  if (a.combo == 0) {
    t.shoulder[1] = {-2.7f + 2.6f * cut, 0, -0.5f + 0.9f * cut};
    t.twist = -0.5f + 0.9f * cut;
  } else if (a.combo == 1) {
    t.shoulder[1] = {-1.45f, 0, 0.9f - 2.2f * cut};
    t.twist = 0.6f - 1.15f * cut;
  } else {
    t.shoulder[1] = {-0.3f - 1.25f * cut, 0, -0.1f};
    t.elbow[1] = -1.6f + 1.55f * cut;
    t.lean = 0.1f + 0.35f * cut;
    t.twist = -0.45f + 0.55f * cut;
  }
}

struct ActionPose {
  std::string_view action;
  void (*pose)(Targets&, glm::vec3&, const ActionClock&);
};
constexpr std::array<ActionPose, 4> ACTION_POSES = {
    {{"flip", flip_pose}, {"whirl", whirl_pose}, {"land", land_pose}, {"skill", skill_pose}}};

void action_pose(Targets& t, glm::vec3& hip_turn, std::string_view action, const ActionClock& a) {
  // Names are compared exactly. One that is not in the table, "attack" included, falls through to
  // strike_pose.
  for (const ActionPose& p : ACTION_POSES) {
    if (p.action == action) return p.pose(t, hip_turn, a);
  }
  strike_pose(t, hip_turn, a);
}

// A drawn bow, over the pose of an attack or a skill.
void bow_pose(Targets& t, std::string_view action, float left) {
  // As the last 0.3 s run out, the second elbow opens from -2.1 to -1.2 while the other arm stays
  // almost straight. The hip height is left as the attack or skill pose set it.
  const float draw = std::clamp(1.0f - left / 0.3f, 0.0f, 1.0f);
  t.shoulder = {glm::vec3(-1.55f, 0, 0.05f), glm::vec3(-1.45f, 0, -0.35f)};
  t.elbow = {-0.05f, -2.1f + 0.9f * draw};
  t.twist = -0.35f;
  t.lean = action == "skill" ? -0.08f : 0.04f;
  t.thigh = {-0.3f, 0.25f};
  t.knee = {0.25f, 0.1f};
}

}  // namespace

void FigureBody::build() {
  const Classes::HeroEntry& e = Classes::stats(owner_.hero);
  const Materials m = materials_of(e);
  auto& hips = owner_.make_child<Node3D>("Cadera");
  // Starts at the default target height, so the first frames do not slide the body up or down.
  hips.set_position({0.0f, 0.95f, 0.0f});
  joints_.hips = &hips;
  joints_.torso = &hips.make_child<Node3D>("Torso");

  turned(hips, std::array<Station, 3>{{{0.15f, 0.1f}, {0.17f, -0.02f}, {0.2f, -0.14f}}}, m.shade,
         0.75f);
  tabard(hips, {0, 0, 0.14f}, 0.2f, 0.62f, -0.1f, m.trim);
  // Front panels have a negative rest angle and rear ones a positive one, so both hems stand away
  // from the legs.
  for (float s : {1.0f, -1.0f})
    tabard(hips, {s * 0.105f, -0.01f, 0.11f}, 0.17f, 0.56f, -0.14f, m.robe);
  for (float s : {1.0f, -1.0f})
    tabard(hips, {s * 0.14f, -0.02f, -0.08f}, 0.2f, 0.66f, 0.14f, m.shade);
  tabard(hips, {0, 0, -0.14f}, 0.24f, 0.74f, 0.12f, m.robe);

  build_torso(*joints_.torso);
  build_head(*joints_.torso);
  for (int i : {0, 1}) {
    build_arm(i);
    build_leg(i);
  }
  build_weapon();
  build_sockets();
  // One skinned mesh for the whole figure; the joints stay and pose it.
  const render::MeshInstance3D* blade = blade_;
  // merge() removes the parts it takes from the tree, after which blade_ may point at a destroyed
  // part. The material is therefore held before the call.
  std::shared_ptr<render::Material> built = blade_ ? blade_->material_override : nullptr;
  FigureMesh::Options merging;
  merging.blade = blade;
  // The mesh bounds are measured from here, as the farthest a joint chain can carry a vertex from
  // the hips.
  merging.centre = joints_.hips;
  // Two-sided surfaces under the weapon node are merged as one outward-facing layer, without a
  // second copy for the inside.
  merging.solid = owner_.weapon_node();
  // Figures with the same hero and skin can share one merged mesh. Anything else that changes the
  // shape or colours of the parts must go into this key; merge() adds just the vertex and bone
  // counts.
  merging.share_key = owner_.hero + "/" + Skins::sanitize(owner_.skin);
  figure_ = FigureMesh::merge(owner_, merging);
  // If nothing was merged, or the blade's material did not qualify, the blade is still a separate
  // part and blade_ stays valid.
  if (figure_ && figure_->has_blade()) {
    blade_ = nullptr;
    figure_blade_ = std::move(built);
  }
}

Node3D& FigureBody::hanging_pivot(Node3D& parent, glm::vec3 offset, float rest) {
  auto& pivot = parent.make_child<Node3D>("Colgante");
  pivot.set_position(offset);
  pivot.set_rotation({rest, 0.0f, 0.0f});
  // pose() overwrites the rotation of these nodes, so they must outlive cloth_. The position in
  // the list also sets the flutter's phase, so the order of creation affects the look.
  cloth_.push_back({&pivot, rest});
  return pivot;
}

void FigureBody::tabard(Node3D& hips, glm::vec3 offset, float width, float tall, float rest,
                        MatRef cloth) {
  // Pushes the point used for the angle 0.06 farther out from the body, which turns side panels
  // less sharply.
  const float sign = offset.z > 0.0f ? 1.0f : (offset.z < 0.0f ? -1.0f : 0.0f);
  // For the front side panel at x = 0.105, z = 0.11 this is atan2(0.105, 0.17), about 32 degrees.
  float turn = std::atan2(offset.x, offset.z + sign * 0.06f);
  // Without the half turn, rear panels would swing the opposite way for the same pivot angle. The
  // panel at x = 0.14, z = -0.08 goes from 135 to -45 degrees, so a positive angle carries its hem
  // backward as it does for the front ones.
  if (offset.z < 0.0f) turn -= PI;
  // The turn needs a node of its own because pose() replaces the pivot's whole rotation with an
  // angle about X.
  auto& yaw = hips.make_child<Node3D>("Faldon");
  yaw.set_position(offset);
  yaw.set_rotation({0.0f, turn, 0.0f});
  Node3D& pivot = hanging_pivot(yaw, glm::vec3(0.0f), rest);
  Kit::part(pivot, panel_mesh(width, tall), std::move(cloth));
  // Hangs from the same pivot as the cloth, just above its lower edge, so the band follows the
  // hem.
  Kit::part(pivot, Kit::box({width * 1.22f, 0.022f, 0.012f}), Kit::material("c9a24e", 0.05, 0.85),
            {0.0f, -tall + 0.02f, 0.0f});
}

void FigureBody::build_torso(Node3D& torso) {
  const Materials m = materials_of(Classes::stats(owner_.hero));
  turned(torso, std::array<Station, 3>{{{0.158f, 0.13f}, {0.172f, 0.06f}, {0.165f, 0.0f}}}, m.trim,
         0.8f);
  turned(torso, std::array<Station, 2>{{{0.176f, 0.085f}, {0.176f, 0.055f}}}, m.gold, 0.8f);
  Kit::part(torso, Kit::sphere(0.045, 10), m.gold, {0, 0.07f, 0.14f}, {}, {1, 1, 0.45f});
  Kit::part(torso, Kit::sphere(0.022, 8), m.gem, {0, 0.07f, 0.163f});
  turned(torso,
         std::array<Station, 5>{
             {{0.09f, 0.58f}, {0.2f, 0.52f}, {0.235f, 0.4f}, {0.19f, 0.24f}, {0.152f, 0.1f}}},
         m.robe, 0.68f);
  // The opposite tilts of the two mirrored strips make the crossed collar; the thin gold edge
  // shares the strip's angle to stay parallel to it.
  for (float s : {-1.0f, 1.0f}) {
    const glm::vec3 turn(-0.06f, 0.0f, s * 0.42f);
    Kit::part(torso, Kit::box({0.055f, 0.36f, 0.016f}), m.trim, {s * 0.045f, 0.37f, 0.155f}, turn);
    Kit::part(torso, Kit::box({0.014f, 0.36f, 0.018f}), m.gold, {s * 0.078f, 0.37f, 0.157f}, turn);
  }
  turned(torso, std::array<Station, 2>{{{0.075f, 0.65f}, {0.092f, 0.57f}}}, m.shade, 0.9f);
  Kit::part(torso, Kit::cylinder(0.048, 0.055, 0.12, 12), m.skin, {0, 0.63f, 0});
}

void FigureBody::build_head(Node3D& torso) {
  const Materials m = materials_of(Classes::stats(owner_.hero));
  auto& head = torso.make_child<Node3D>("Cabeza");
  // The origin is at the neck, so turning this joint pivots the head there and not about its
  // centre.
  head.set_position({0.0f, 0.67f, 0.0f});
  joints_.head = &head;
  Kit::part(head, Kit::sphere(0.118, 20), m.skin, {0, 0.095f, 0}, {}, {0.92f, 1.08f, 0.95f});
  for (float s : {-1.0f, 1.0f}) {
    Kit::part(head, Kit::sphere(0.014, 8), m.eye, {s * 0.04f, 0.095f, 0.105f}, {},
              {1.4f, 0.7f, 0.6f});
    Kit::part(head, Kit::box({0.048f, 0.009f, 0.012f}), m.hair, {s * 0.043f, 0.128f, 0.104f},
              {0, 0, s * 0.18f});
    Kit::part(head, Kit::cylinder(0.028, 0.006, 0.27, 8), m.hair, {s * 0.108f, 0.04f, 0.045f},
              {0, 0, s * 0.08f});
  }
  Kit::part(head, Kit::sphere(0.128, 20), m.hair, {0, 0.138f, -0.02f}, {}, {1.02f, 0.92f, 1.04f});
  Kit::part(head, Kit::sphere(0.06, 12), m.hair, {0, 0.265f, -0.035f}, {}, {1, 0.85f, 1});
  turned(head, std::array<Station, 2>{{{0.046f, 0.25f}, {0.052f, 0.225f}}}, m.gold, 1.0f,
         {0, 0, -0.035f});
  Kit::part(head, Kit::cylinder(0.007, 0.007, 0.2, 6), m.gold, {0, 0.27f, -0.035f},
            {0, 0, PI / 2 - 0.15f});
  Node3D& tail = hanging_pivot(head, {0, 0.23f, -0.12f}, 0.3f);
  turned(tail, std::array<Station, 3>{{{0.02f, 0.02f}, {0.062f, -0.12f}, {0.045f, -0.3f}}}, m.hair,
         0.6f);
  // A child of the first hair piece, so its angle adds to that one and the hair bends in two
  // places.
  Node3D& tip = hanging_pivot(tail, {0, -0.29f, 0}, -0.12f);
  turned(tip, std::array<Station, 3>{{{0.045f, 0.01f}, {0.028f, -0.16f}, {0.003f, -0.34f}}}, m.hair,
         0.6f);
  for (float s : {-1.0f, 1.0f}) {
    // The two ribbons rest at 0.37 and 0.47, so they do not hang in parallel.
    Node3D& ribbon = hanging_pivot(head, {s * 0.03f, 0.23f, -0.13f}, 0.42f + s * 0.05f);
    Kit::part(ribbon, Kit::box({0.026f, 0.34f, 0.006f}), m.trim, {0, -0.17f, 0});
  }
}

void FigureBody::build_arm(int i) {
  const Materials m = materials_of(Classes::stats(owner_.hero));
  // Mirrors offsets and tilts across the body; index 0 is at +X, as in Targets.
  const float side = i == 0 ? 1.0f : -1.0f;
  auto& shoulder = joints_.torso->make_child<Node3D>(i == 0 ? "HombroI" : "HombroD");
  shoulder.set_position({side * 0.245f, 0.49f, 0.0f});
  joints_.shoulder[static_cast<size_t>(i)] = &shoulder;
  // Three overlapping plates that shrink, step outward and down, and tilt more: radii 0.105, 0.091
  // and 0.077, the middle one gold.
  for (int p = 0; p < 3; ++p) {
    const float pf = static_cast<float>(p);
    Kit::part(shoulder, Kit::sphere(0.105 - 0.014 * p, 14), p == 1 ? m.gold : m.steel,
              {side * (0.01f + 0.028f * pf), 0.035f - 0.045f * pf, 0},
              {0, 0, -side * (0.3f + 0.18f * pf)}, {1.15f, 0.5f, 1.1f});
  }
  turned(shoulder, std::array<Station, 3>{{{0.066f, 0.02f}, {0.058f, -0.16f}, {0.064f, -0.3f}}},
         m.robe, 1.0f);
  auto& elbow = shoulder.make_child<Node3D>(i == 0 ? "CodoI" : "CodoD");
  elbow.set_position({0.0f, -0.29f, 0.0f});
  joints_.elbow[static_cast<size_t>(i)] = &elbow;
  turned(elbow, std::array<Station, 3>{{{0.066f, 0.03f}, {0.088f, -0.1f}, {0.118f, -0.2f}}},
         m.shade, 0.8f);
  turned(elbow, std::array<Station, 2>{{{0.122f, -0.19f}, {0.126f, -0.215f}}}, m.gold, 0.8f);
  turned(elbow, std::array<Station, 2>{{{0.052f, -0.14f}, {0.04f, -0.28f}}}, m.leather, 1.0f);
  turned(elbow, std::array<Station, 2>{{{0.047f, -0.25f}, {0.047f, -0.27f}}}, m.gold, 1.0f);
  // The hand's centre is 0.31 below the elbow. The weapon nodes and hand sockets repeat this
  // number, so they have to change with it.
  Kit::part(elbow, Kit::sphere(0.045, 10), m.skin, {0, -0.31f, 0}, {}, {0.85f, 1.15f, 1.0f});
}

void FigureBody::build_leg(int i) {
  const Materials m = materials_of(Classes::stats(owner_.hero));
  const float side = i == 0 ? 1.0f : -1.0f;
  auto& thigh = joints_.hips->make_child<Node3D>(i == 0 ? "MusloI" : "MusloD");
  thigh.set_position({side * 0.095f, -0.05f, 0.0f});
  joints_.thigh[static_cast<size_t>(i)] = &thigh;
  turned(thigh, std::array<Station, 3>{{{0.088f, 0.02f}, {0.094f, -0.14f}, {0.062f, -0.46f}}},
         m.shade, 0.95f);
  auto& knee = thigh.make_child<Node3D>(i == 0 ? "RodillaI" : "RodillaD");
  knee.set_position({0.0f, -0.45f, 0.0f});
  joints_.knee[static_cast<size_t>(i)] = &knee;
  // Fills the gap that opens between the two tubes when the knee bends.
  Kit::part(knee, Kit::sphere(0.06, 10), m.shade);
  turned(knee, std::array<Station, 3>{{{0.07f, -0.02f}, {0.074f, -0.1f}, {0.048f, -0.4f}}},
         m.leather, 1.0f);
  turned(knee, std::array<Station, 2>{{{0.076f, -0.02f}, {0.079f, -0.055f}}}, m.gold, 1.0f);
  Kit::part(knee, Kit::sphere(0.07, 12), m.leather, {0, -0.425f, 0.04f}, {}, {0.85f, 0.6f, 1.65f});
  Kit::part(knee, Kit::box({0.11f, 0.022f, 0.23f}), m.gold, {0, -0.462f, 0.04f});
}

void FigureBody::build_weapon() {
  const Classes::HeroEntry& e = Classes::stats(owner_.hero);
  const std::string_view kind = e.weapon;
  if (kind == "bow") {
    // The bow goes in the other hand and sets its own weapon node, so nothing below may run for
    // it.
    build_bow();
    return;
  }
  auto& w = joints_.elbow[1]->make_child<Node3D>("Arma");
  w.set_position({0.0f, -0.31f, 0.0f});
  w.set_rotation({-0.35f, 0.0f, 0.0f});
  // Must be set before build() merges, which passes this node on as the solid weapon.
  set_weapon_node(w);
  if (kind == "spear") {
    blade_ = &Weapons::spear(w, fabric(e.trim), "ff7a45", owner_.skin);
  } else if (kind == "orb") {
    blade_ = &Weapons::orb(w, e.trim, owner_.skin);
  } else if (kind == "fan") {
    blade_ = &Weapons::fan(w, e.trim, owner_.skin);
  } else if (kind == "staff") {
    blade_ = &Weapons::staff(w, fabric("2a2028"), "7fd4ff", owner_.skin);
  } else {
    // A dagger hero carries a single sword on this figure.
    blade_ = &Weapons::sword(w, fabric(e.trim), "7fd8ff", owner_.skin);
  }
}

void FigureBody::build_bow() {
  const Materials m = materials_of(Classes::stats(owner_.hero));
  // Held by the arm at index 0, the one bow_pose stretches out; the other arm draws.
  auto& w = joints_.elbow[0]->make_child<Node3D>("Arma");
  w.set_position({0.0f, -0.31f, 0.0f});
  set_weapon_node(w);
  Kit::part(w, Kit::cylinder(0.022, 0.022, 0.18, 8), m.trim, {}, {PI / 2, 0, 0});
  for (float s : {-1.0f, 1.0f}) {
    Kit::part(w, Kit::cylinder(0.012, 0.022, 0.38, 6), m.gold, {0, -0.04f, s * 0.27f},
              {s * PI / 2 + s * 0.28f, 0, 0});
    Kit::part(w, Kit::sphere(0.022, 8), m.jade, {0, -0.1f, s * 0.46f});
  }
  // The string counts as the blade, so show_blade() changes its look. Its length of 0.92 spans the
  // two tips at z = -0.46 and 0.46.
  blade_ =
      &Kit::part(w, Kit::cylinder(0.003, 0.003, 0.92, 4), m.jade, {0, -0.1f, 0}, {PI / 2, 0, 0});
  Node3D& torso = *joints_.torso;
  Kit::part(torso, Kit::cylinder(0.075, 0.055, 0.5, 10), m.trim, {-0.08f, 0.34f, -0.19f},
            {0, 0, 0.45f});
  // i % 2 staggers the arrows in height, 0.62 and 0.65 in turn, while they step sideways by 0.025.
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 at(-0.2f - 0.025f * static_cast<float>(i),
                       0.62f + 0.03f * static_cast<float>(i % 2), -0.2f);
    Kit::part(torso, Kit::cylinder(0.006, 0.006, 0.2, 4), m.gold, at, {0, 0, 0.45f});
    Kit::part(torso, Kit::box({0.035f, 0.08f, 0.008f}), m.jade, at + glm::vec3(-0.045f, 0.09f, 0),
              {0, 0, 0.45f});
  }
}

void FigureBody::build_sockets() {
  std::vector<std::pair<std::string_view, std::string_view>> map;
  for (const Classes::Socket& s : Classes::stats(owner_.hero).sockets())
    map.emplace_back(s.name, s.bone);
  // Guarantees a trail socket for a hero whose list has none, without adding a second where there
  // is one.
  if (std::none_of(map.begin(), map.end(), [](const auto& p) { return p.first == "TrailSocket"; }))
    map.emplace_back("TrailSocket", "Hips");
  for (const auto& [name, bone] : map) {
    // "Hips" and bone names not matched below attach at the hips' origin, so a socket is created
    // in any case.
    Node3D* parent = joints_.hips;
    glm::vec3 at(0.0f);
    if (bone == "RightHand") {
      parent = joints_.elbow[1];
      at = {0, -0.31f, 0};
    } else if (bone == "LeftHand") {
      parent = joints_.elbow[0];
      at = {0, -0.31f, 0};
    } else if (bone == "Spine2") {
      parent = joints_.torso;
      at = {0, 0.45f, -0.18f};
    }
    auto& point = parent->make_child<Node3D>(std::string(name));
    point.set_position(at);
    add_socket(std::string(name), point);
  }
}

void FigureBody::pose(double delta) {
  // Used as an index without a bounds check, so the state must be one that the table covers.
  const StatePose& kind = STATE_POSES[static_cast<size_t>(owner_.state)];
  // A running figure at speed 4 advances its clock by 5.8 per second, so the steps quicken with
  // the movement; at speed 0 the stride stops.
  const double rate = kind.paced ? owner_.speed * 1.45 : 1.0;
  // The clock is summed up step by step, so a change of speed alters the pace of the waves without
  // making them jump.
  clock_ += delta * rate;
  const float c = static_cast<float>(clock_);
  const Waves w{c, std::sin(c), std::sin(2.2f * c), std::sin(0.55f * c)};

  Targets t;
  rest_pose(t, w);
  kind.pose(t, w);

  Node3D& hips = *joints_.hips;
  glm::vec3 hip_turn(0.0f);
  const bool acting = owner_.action_time() > 0.0;
  const float left = static_cast<float>(owner_.action_time());
  if (acting) action_pose(t, hip_turn, owner_.action(), {left, owner_.combo()});
  // Set directly, not eased: easing would lag behind a flip and then unwind the whole turn
  // backward when the action ends.
  hips.set_rotation(hip_turn);

  // The exponential makes the easing independent of frame rate for a fixed target. At 1/60 s a
  // joint covers about 39 percent of the remaining way during an action and 23 percent otherwise.
  // A delta of zero moves nothing.
  const float blend = 1.0f - std::exp(-(acting ? 30.0f : 16.0f) * static_cast<float>(delta));
  glm::vec3 hp = hips.position();
  hp.y = toward(hp.y, t.hip, blend);

  // Comes after the action pose because it replaces its arms and legs, and before the torso and
  // cloth read the lean. The hip height was eased already, which is harmless as bow_pose does not
  // touch it.
  if (acting && owner_.weapon_kind() == "bow" &&
      (owner_.action() == "attack" || owner_.action() == "skill"))
    bow_pose(t, owner_.action(), left);

  Node3D& torso = *joints_.torso;
  glm::vec3 tr = torso.rotation();
  tr.x = toward(tr.x, t.lean, blend);
  tr.y = toward(tr.y, t.twist, blend);
  torso.set_rotation(tr);
  hp.x = toward(hp.x, t.sway, blend);
  hips.set_position(hp);
  Node3D& head = *joints_.head;
  glm::vec3 hr = head.rotation();
  // The head hangs from the torso and inherits its rotation, so 60 percent of the twist and lean
  // is taken back to keep the face nearer to forward. A running lean of 0.2 gives a nod of -0.12.
  hr.y = toward(hr.y, t.head.x - 0.6f * t.twist, blend);
  hr.x = toward(hr.x, t.head.y - 0.6f * t.lean, blend);
  head.set_rotation(hr);

  // Slower than the joints, so the cloth takes time to lift and fall. Entering a dash from
  // standing, drag gets halfway to 1.3 in about 0.1 s.
  drag_ += (kind.drag - drag_) * (1.0 - std::exp(-7.0 * delta));
  const float drag = static_cast<float>(drag_);
  const float f = kind.flutter;
  for (size_t i = 0; i < cloth_.size(); ++i) {
    const float fi = static_cast<float>(i);
    // The offset of 1.9 per piece keeps neighbours out of step, and the swing widens with drag.
    const float flutter = std::sin(c * f * 1.7f + 1.9f * fi) * (0.035f + 0.1f * drag);
    // Part of the body's lean is subtracted so that the cloth hangs closer to vertical. In a
    // settled dash the first panel is at -0.1 + 0.91 - 0.455 = 0.355, give or take 0.165 of
    // flutter.
    const float angle =
        cloth_[i].rest + drag * (0.7f + 0.1f * static_cast<float>(i % 3)) + flutter - 0.7f * t.lean;
    cloth_[i].node->set_rotation({angle, 0.0f, 0.0f});
  }

  for (size_t i = 0; i < 2; ++i) {
    Node3D& s = *joints_.shoulder[i];
    const glm::vec3 r = s.rotation();
    s.set_rotation({toward(r.x, t.shoulder[i].x, blend), toward(r.y, t.shoulder[i].y, blend),
                    toward(r.z, t.shoulder[i].z, blend)});
    // These joints ease about X alone and keep their Y and Z angles as they are.
    for (auto [joint, target] :
         {std::pair{joints_.elbow[i], t.elbow[i]}, std::pair{joints_.knee[i], t.knee[i]},
          std::pair{joints_.thigh[i], t.thigh[i]}}) {
      const glm::vec3 jr = joint->rotation();
      joint->set_rotation({toward(jr.x, target, blend), jr.y, jr.z});
    }
  }
}

bool FigureBody::has_blade() const {
  return blade_ || (figure_ && figure_->has_blade());
}

std::shared_ptr<render::Material> FigureBody::blade_material() const {
  // While the blade is a separate part its own material is the answer; after merging, the one kept
  // in figure_blade_ is.
  if (blade_) return blade_->material_override;
  return figure_blade_;
}

void FigureBody::show_blade(std::shared_ptr<render::Material> shown) {
  if (blade_) {
    blade_->material_override = std::move(shown);
    return;
  }
  if (!figure_ || !figure_->has_blade()) return;
  // Stored even when the cast below gives null, so blade_material() returns what was last passed
  // in. A null look, or one that is not a standard material, zeroes the merged mesh's blade
  // override.
  figure_blade_ = std::move(shown);
  figure_->set_blade(dynamic_cast<const render::StandardMaterial*>(figure_blade_.get()));
}

void FigureBody::frame(double delta) {
  tick_holster(delta);
  pose(delta);
  owner_.pose_weapons(delta);
  // Has to be last: it copies the joints' current transforms into the skin, so calling it earlier
  // would draw the previous frame's pose. Without a merged figure the parts are drawn by
  // themselves.
  if (figure_) figure_->update();
}

}  // namespace zerav
