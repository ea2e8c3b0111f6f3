#include "art/humanoid.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "art/action_priority.hpp"
#include "art/back_carry.hpp"
#include "art/blade_trail.hpp"
#include "art/character_assets.hpp"
#include "art/clip_markers.hpp"
#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "art/quiver.hpp"
#include "art/strike_timing.hpp"
#include "art/weapons.hpp"
#include "engine/anim/model.hpp"
#include "engine/core/files.hpp"
#include "engine/import/model_import.hpp"
#include "engine/render/ribbon.hpp"
#include "shared/classes.hpp"
#include "shared/items.hpp"
#include "shared/looks.hpp"
#include "shared/skins.hpp"

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
using MatRef = std::shared_ptr<render::Material>;

struct Station {
  float radius, height;
};

// A private, shared-by-colour fabric: the kit colour with softer highlights, both faces and a
// rim of light so robes read against dark ground.
MatRef fabric(std::string_view hex) {
  static std::map<std::string, std::shared_ptr<render::StandardMaterial>, std::less<>> cache;
  if (auto it = cache.find(hex); it != cache.end()) return it->second;
  auto m = Kit::material(hex)->duplicate();
  m->roughness = 0.72f;
  m->state.cull = render::CullMode::DISABLED;
  m->rim_enabled = true;
  m->rim = 0.4f;
  m->rim_tint = 0.55f;
  cache.emplace(std::string(hex), m);
  return m;
}

// A surface of revolution about y through (radius, height) stations, 18 columns, no caps.
// Shared by profile so that every body of the same build uses the same meshes.
std::shared_ptr<render::Mesh> turned_mesh(std::span<const Station> profile) {
  static std::map<std::string, std::shared_ptr<render::Mesh>> cache;
  std::string key;
  for (const Station& s : profile) key += fmt::format("{:.4f},{:.4f};", s.radius, s.height);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  constexpr int COLS = 18;
  std::vector<glm::vec3> pos, nrm;
  std::vector<uint32_t> idx;
  const size_t n = profile.size();
  for (size_t i = 0; i < n; ++i) {
    const Station& before = profile[i == 0 ? 0 : i - 1];
    const Station& after = profile[i + 1 < n ? i + 1 : i];
    const float dh = after.height - before.height, dr = after.radius - before.radius;
    for (int k = 0; k < COLS; ++k) {
      const float a = 2.0f * PI * static_cast<float>(k) / COLS;
      const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
      pos.push_back(out * profile[i].radius + glm::vec3(0, profile[i].height, 0));
      glm::vec3 normal = out * -dh + glm::vec3(0, 1, 0) * dr;
      nrm.push_back(glm::length(normal) > 1e-9f ? glm::normalize(normal) : out);
    }
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    for (uint32_t k = 0; k < COLS; ++k) {
      const uint32_t a = i * COLS + k, b = i * COLS + (k + 1) % COLS;
      // Outward in front for a profile that runs downward, as every body profile does.
      idx.insert(idx.end(), {a, b, a + COLS, b, b + COLS, a + COLS});
    }
  }
  auto mesh = render::make_surface_mesh(std::move(pos), std::move(idx), std::move(nrm));
  cache.emplace(key, mesh);
  return mesh;
}

// A cloth panel: a trapezoid hanging down from its top edge in the z = 0 plane.
std::shared_ptr<render::Mesh> panel_mesh(float width, float tall) {
  static std::map<std::string, std::shared_ptr<render::Mesh>> cache;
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

template <size_t N>
render::MeshInstance3D& turned(Node3D& at, const std::array<Station, N>& profile, MatRef mat,
                               float squash, glm::vec3 offset = glm::vec3(0.0f)) {
  return Kit::part(at, turned_mesh(profile), Weapons::two_sided(mat), offset, glm::vec3(0.0f),
                   {1.0f, 1.0f, squash});
}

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
  float lean = 0, hip = 0.95f, twist = 0, sway = 0;
  glm::vec2 head{0.0f};
  std::array<glm::vec3, 2> shoulder{};
  std::array<float, 2> elbow{}, thigh{}, knee{};
};

// The waves of the figure's clock that the poses follow.
struct Waves {
  float c, swing, breath, shift;
};

// ---- Poses -----------------------------------------------------------------------------------
// The procedural figure's target pose: the rest pose, then the state's, then the running
// action's; each writes over what it moves.

void rest_pose(Targets& t, const Waves& w) {
  t.lean = 0.02f + 0.012f * w.breath;
  t.hip = 0.95f + 0.008f * w.breath;
  t.shoulder = {glm::vec3(0.1f + 0.03f * w.breath, 0, 0.24f + 0.025f * w.breath),
                glm::vec3(-0.32f - 0.03f * w.breath, 0, -0.3f)};
  t.elbow = {-0.3f - 0.04f * w.breath, -0.75f};
  t.thigh = {-0.1f, 0.08f};
  t.knee = {0.14f, 0.06f};
}

void idle_pose(Targets& t, const Waves& w) {
  t.twist = 0.14f + 0.05f * w.shift;
  t.sway = 0.02f * w.shift;
  t.head = {0.28f * std::sin(0.31f * w.c) - 0.1f, 0.025f * w.breath};
}

void run_pose(Targets& t, const Waves& w) {
  const float swing = w.swing, c = w.c;
  t.lean = 0.2f;
  t.hip = 0.93f + 0.07f * std::fabs(std::cos(c));
  t.shoulder = {glm::vec3(0.85f * swing, 0, -0.12f), glm::vec3(-0.7f * swing - 0.2f, 0, 0.14f)};
  t.elbow = {-0.9f, -0.9f};
  t.thigh = {-0.85f * swing, 0.85f * swing};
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
  void (*pose)(Targets&, const Waves&);
  float drag;
  float flutter;
  bool paced;
};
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
  float left;
  int combo;
};

void flip_pose(Targets& t, glm::vec3& hip_turn, const ActionClock& a) {
  hip_turn.x = 2.0f * PI * ease(1.0f - a.left / 0.5f, 0.6f);
  t.thigh = {-1.7f, -1.5f};
  t.knee = {2.0f, 1.9f};
  t.shoulder = {glm::vec3(-0.9f, 0, -0.5f), glm::vec3(-0.9f, 0, 0.5f)};
}

void whirl_pose(Targets& t, glm::vec3& hip_turn, const ActionClock& a) {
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
  const float cut = ease(std::clamp(1.0f - a.left / 0.3f, 0.0f, 1.0f), 0.4f);
  t.lean = 0.22f;
  t.thigh = {-0.55f, 0.45f};
  t.knee = {0.55f, 0.22f};
  t.hip = 0.88f;
  t.elbow[1] = -0.2f;
  t.shoulder[0] = {0.6f, 0, 0.6f};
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
  for (const ActionPose& p : ACTION_POSES) {
    if (p.action == action) return p.pose(t, hip_turn, a);
  }
  strike_pose(t, hip_turn, a);
}

// A drawn bow, over the pose of an attack or a skill.
void bow_pose(Targets& t, std::string_view action, float left) {
  const float draw = std::clamp(1.0f - left / 0.3f, 0.0f, 1.0f);
  t.shoulder = {glm::vec3(-1.55f, 0, 0.05f), glm::vec3(-1.45f, 0, -0.35f)};
  t.elbow = {-0.05f, -2.1f + 0.9f * draw};
  t.twist = -0.35f;
  t.lean = action == "skill" ? -0.08f : 0.04f;
  t.thigh = {-0.3f, 0.25f};
  t.knee = {0.25f, 0.1f};
}

}  // namespace

BodyState body_state_of(std::string_view name) {
  for (size_t i = 0; i < BODY_STATE_NAMES.size(); ++i)
    if (BODY_STATE_NAMES[i] == name) return static_cast<BodyState>(i);
  return BodyState::IDLE;
}

double Humanoid::default_action_time(std::string_view action) {
  if (action == "skill") return 0.45;
  if (action == "flip" || action == "whirl") return 0.5;
  if (action == "land") return 0.18;
  return 0.3;
}

Humanoid::Humanoid(std::string name)
    : Node3D(std::move(name)), hero(Classes::DEFAULT), skin("basica"), look(Looks::DEFAULT) {}

Humanoid::~Humanoid() = default;

std::string_view Humanoid::weapon_kind() const {
  return Classes::stats(hero).weapon;
}

void Humanoid::enter_tree() {
  build();
}

void Humanoid::build() {
  if (built_) return;
  built_ = true;
  hero = Classes::sanitize(hero);
  if (std::unique_ptr<Node3D> rig = Assets::load_model(hero)) {
    built_ = false;
    build_on(std::move(rig));
    return;
  }
  build_procedural();
}

void Humanoid::build_on(std::unique_ptr<Node3D> model) {
  if (built_ || !model) return;
  built_ = true;
  hero = Classes::sanitize(hero);
  model_ = &add_child(std::move(model));
  tree_ = model_->find_as<anim::AnimationTree>("Estados");
  skeleton_ = anim::first_skeleton(*model_);
  rig_mesh_ = first_mesh();
  // The sockets of the hero entry and the trail point at the hips.
  std::vector<std::pair<std::string, std::string>> map;
  for (const Classes::Socket& s : Classes::stats(hero).sockets())
    map.emplace_back(std::string(s.name), std::string(s.bone));
  if (std::none_of(map.begin(), map.end(), [](const auto& p) { return p.first == "TrailSocket"; }))
    map.emplace_back("TrailSocket", "Hips");
  for (auto& [name, point] : Assets::bone_sockets(*model_, map)) sockets_.emplace_back(name, point);
  if (const auto weapon_file = "assets/characters/" + hero + "/weapon.glb";
      !sockets_.empty() && files::resource_exists(weapon_file)) {
    if (auto w = anim::instance_model(weapon_file))
      sockets_.front().second->add_child(std::move(w));
  }
  build_quiver();
  build_rig_weapon();
  build_talisman();
  build_rig_holster();
  build_trails();
  set_look(look);
  if (anim::StateMachine* m = Assets::playback(tree_)) m->start_state("idle");
}

Node3D* Humanoid::rig_point(std::string name, std::string_view suffix) {
  auto made = Assets::bone_sockets(*model_, {{std::move(name), std::string(suffix)}});
  return made.empty() ? nullptr : made.front().second;
}

Node3D& Humanoid::seat(Node3D& hand, int side, std::string name) {
  const int bone = skeleton_->find_bone_suffix(side > 0 ? "LeftHand" : "RightHand");
  const glm::mat3 raw = glm::mat3(skeleton_->bone_global_rest(bone));
  const glm::vec3 bx = glm::normalize(raw[0]);
  const glm::vec3 by = glm::normalize(raw[1] - bx * glm::dot(bx, raw[1]));
  const glm::mat3 rest(bx, by, glm::cross(bx, by));
  const glm::mat3 into_bone = glm::transpose(rest);
  const float scale_x = glm::length(glm::vec3(skeleton_->global_transform()[0]));
  const float unit = 1.0f / std::max(scale_x, 1e-6f);
  const glm::vec3 forward =
      glm::normalize(glm::vec3(static_cast<float>(side) * 0.22f, -0.08f, 1.0f));
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  up = glm::normalize(up - forward * glm::dot(forward, up));
  const glm::vec3 z = into_bone * forward, y = into_bone * up;
  const glm::vec3 x = glm::cross(y, z);
  const std::string hand_name = side > 0 ? "LeftHand" : "RightHand";
  glm::vec3 knuckle(0.0f, 0.08f * unit, 0.0f);
  for (const char* finger : {"Middle1", "Index1"}) {
    const int k = skeleton_->find_bone_suffix(hand_name + finger);
    if (k >= 0) {
      knuckle = skeleton_->bone(k).rest.position;
      break;
    }
  }
  auto& holder = hand.make_child<Node3D>(std::move(name));
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(x * unit, 0.0f);
  t[1] = glm::vec4(y * unit, 0.0f);
  t[2] = glm::vec4(z * unit, 0.0f);
  t[3] = glm::vec4(0.8f * knuckle + into_bone * glm::vec3(0.0f, -0.026f, 0.0f) * unit, 1.0f);
  holder.set_transform(t);
  return holder;
}

void Humanoid::build_rig_weapon() {
  const Classes::HeroEntry& e = Classes::stats(hero);
  const std::string_view kind = e.weapon;
  const bool left = kind == "fan";
  if (kind == "bow" || !skeleton_) return;
  Node3D* hand = rig_point("HeldSocket", left ? "LeftHand" : "RightHand");
  if (!hand) return;
  holder_ = &seat(*hand, left ? 1 : -1, "Sosten");
  auto& w = holder_->make_child<Node3D>("Arma");
  weapon_ = &w;
  if (kind == "spear") {
    auto& tip = w.make_child<Node3D>("TipSocket");
    tip.set_position({0.0f, 0.0f, TIP_REACH});
  }
  const auto off_hand = [&] {
    Node3D* other = rig_point("OffSocket", "LeftHand");
    if (!other) return;
    off_holder_ = &seat(*other, 1, "SostenIzq");
    if (!Weapons::custom(*off_holder_, hero, skin, "dagger"))
      Weapons::dagger(*off_holder_, fabric(e.trim), "c45cff", skin);
  };
  if (Weapons::custom(w, hero, skin, kind)) {
    if (kind == "dagger") off_hand();
    return;
  }
  if (kind == "spear") {
    blade_ = &Weapons::spear(w, fabric("a8231f"), "ff7a45", skin);
  } else if (kind == "staff") {
    blade_ = &Weapons::staff(w, fabric(e.trim), "7fd4ff", skin);
  } else if (kind == "orb") {
    blade_ = &Weapons::orb(w, e.trim, skin);
    w.set_position(ORB_OFFSET);
  } else if (kind == "fan") {
    blade_ = &Weapons::fan(w, e.trim, skin);
  } else if (kind == "dagger") {
    blade_ = &Weapons::dagger(w, fabric(e.trim), "c45cff", skin);
    off_hand();
  } else {
    blade_ = &Weapons::sword(w, fabric(e.trim), "7fd8ff", skin);
    // The tassel hangs still on a rig.
    auto& tassel = w.make_child<Node3D>("Borla");
    tassel.set_position({0.0f, 0.0f, -0.18f});
    tassel.set_rotation({0.3f, 0.0f, 0.0f});
    turned(tassel,
           std::array<Station, 4>{
               {{0.004f, 0.0f}, {0.006f, -0.07f}, {0.026f, -0.09f}, {0.022f, -0.2f}}},
           fabric(e.trim), 1.0f);
  }
  const Skins::SkinDef& skin_def = Weapons::skin_look(skin);
  if (!skin_def.chi.empty() && blade_)
    blade_->material_overlay = Weapons::aura_overlay(skin_def.chi);
}

void Humanoid::build_rig_holster() {
  const std::string_view kind = weapon_kind();
  const auto times = std::find_if(HOLSTER_TIMES.begin(), HOLSTER_TIMES.end(),
                                  [&](const HolsterTimes& t) { return t.kind == kind; });
  if (times == HOLSTER_TIMES.end() || !holder_) return;
  Node3D* chest = socket("BackSocket");
  if (!chest) chest = socket("QuiverSocket");
  if (!chest) chest = rig_point("ChestSocket", "Spine2");
  Node3D* hip = rig_point("HipSocket", "Hips");
  if (!chest) return;
  holster = std::make_unique<Holster>(times->draw, times->sheathe);
  for (const HolsterClip& c : HOLSTER_CLIPS) {
    if (c.hero == hero && Assets::has_torso(tree_, "draw") && Assets::has_torso(tree_, "sheathe"))
      holster->use_clip(c.grab, c.release);
  }
  const auto carry = [&](Node3D* held, std::string_view spot_name) {
    const Carry::Spot* spot = Carry::spot(spot_name);
    if (!spot) return;
    Node3D* anchor = spot->anchor == Carry::Anchor::CHEST ? chest : hip;
    if (!anchor) return;
    Node3D* sheath = nullptr;
    if (spot->sheath > 0.0f) {
      sheath = &add_child(Carry::make_sheath(spot->sheath, kind == "sword" ? 0.06f : 0.045f,
                                             Kit::material(SHEATH_LEATHER),
                                             Kit::material(SHEATH_METAL, 0.0, 0.8)));
      sheath->set_top_level(true);
    }
    auto& c = make_child<BackCarry>("Guardado_" + std::string(spot_name));
    c.held = held;
    c.spine = anchor;
    c.body = this;
    c.holster = holster.get();
    c.spot = spot;
    c.sheath = sheath;
    c.take_seat();
    add_carrier(c);
  };
  carry(holder_, kind);
  if (off_holder_) carry(off_holder_, "dagger_left");
}

void Humanoid::build_trails() {
  const std::string_view kind = weapon_kind();
  const auto span =
      std::find_if(TRAIL.begin(), TRAIL.end(), [&](const TrailSpan& t) { return t.kind == kind; });
  if (span == TRAIL.end()) return;
  const StrikeTiming::TrailStyle* style = StrikeTiming::trail_style(hero);
  const Skins::SkinDef& skin_def = Weapons::skin_look(skin);
  const std::string_view tone =
      !skin_def.chi.empty() ? skin_def.chi : (style ? style->tone : std::string_view("dfefff"));
  for (Node3D* held : {weapon_, off_holder_}) {
    if (!held) continue;
    auto& t = make_child<BladeTrail>(held == weapon_ ? "Estela" : "EstelaIzq");
    t.weapon = held;
    t.from = style && style->span ? static_cast<float>((*style->span)[0]) : span->from;
    t.to = style && style->span ? static_cast<float>((*style->span)[1]) : span->to;
    t.tone = glm::vec3(Kit::color(tone));
    t.glow = style ? static_cast<float>(style->glow) : 1.0f;
    t.life = trail_life_;
    trails_.push_back(&t);
  }
}

void Humanoid::set_trail_life(double seconds) {
  trail_life_ = seconds;
  for (BladeTrail* t : trails_) t->life = seconds;
}

void Humanoid::build_procedural() {
  const Classes::HeroEntry& e = Classes::stats(hero);
  const Materials m = materials_of(e);
  auto& hips = make_child<Node3D>("Cadera");
  hips.set_position({0.0f, 0.95f, 0.0f});
  joints_.hips = &hips;
  joints_.torso = &hips.make_child<Node3D>("Torso");

  turned(hips, std::array<Station, 3>{{{0.15f, 0.1f}, {0.17f, -0.02f}, {0.2f, -0.14f}}}, m.shade,
         0.75f);
  tabard(hips, {0, 0, 0.14f}, 0.2f, 0.62f, -0.1f, m.trim);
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
  std::shared_ptr<render::Material> built = blade_ ? blade_->material_override : nullptr;
  FigureMesh::Options merging;
  merging.blade = blade;
  merging.centre = joints_.hips;
  merging.solid = weapon_;
  merging.share_key = hero + "/" + Skins::sanitize(skin);
  figure_ = FigureMesh::merge(*this, merging);
  if (figure_ && figure_->has_blade()) {
    blade_ = nullptr;
    figure_blade_ = std::move(built);
  }
}

Node3D& Humanoid::hanging_pivot(Node3D& parent, glm::vec3 offset, float rest) {
  auto& pivot = parent.make_child<Node3D>("Colgante");
  pivot.set_position(offset);
  pivot.set_rotation({rest, 0.0f, 0.0f});
  cloth_.push_back({&pivot, rest});
  return pivot;
}

void Humanoid::tabard(Node3D& hips, glm::vec3 offset, float width, float tall, float rest,
                      MatRef cloth) {
  const float sign = offset.z > 0.0f ? 1.0f : (offset.z < 0.0f ? -1.0f : 0.0f);
  float turn = std::atan2(offset.x, offset.z + sign * 0.06f);
  if (offset.z < 0.0f) turn -= PI;
  auto& yaw = hips.make_child<Node3D>("Faldon");
  yaw.set_position(offset);
  yaw.set_rotation({0.0f, turn, 0.0f});
  Node3D& pivot = hanging_pivot(yaw, glm::vec3(0.0f), rest);
  Kit::part(pivot, panel_mesh(width, tall), std::move(cloth));
  Kit::part(pivot, Kit::box({width * 1.22f, 0.022f, 0.012f}), Kit::material("c9a24e", 0.05, 0.85),
            {0.0f, -tall + 0.02f, 0.0f});
}

void Humanoid::build_torso(Node3D& torso) {
  const Materials m = materials_of(Classes::stats(hero));
  turned(torso, std::array<Station, 3>{{{0.158f, 0.13f}, {0.172f, 0.06f}, {0.165f, 0.0f}}}, m.trim,
         0.8f);
  turned(torso, std::array<Station, 2>{{{0.176f, 0.085f}, {0.176f, 0.055f}}}, m.gold, 0.8f);
  Kit::part(torso, Kit::sphere(0.045, 10), m.gold, {0, 0.07f, 0.14f}, {}, {1, 1, 0.45f});
  Kit::part(torso, Kit::sphere(0.022, 8), m.gem, {0, 0.07f, 0.163f});
  turned(torso,
         std::array<Station, 5>{
             {{0.09f, 0.58f}, {0.2f, 0.52f}, {0.235f, 0.4f}, {0.19f, 0.24f}, {0.152f, 0.1f}}},
         m.robe, 0.68f);
  for (float s : {-1.0f, 1.0f}) {
    const glm::vec3 turn(-0.06f, 0.0f, s * 0.42f);
    Kit::part(torso, Kit::box({0.055f, 0.36f, 0.016f}), m.trim, {s * 0.045f, 0.37f, 0.155f}, turn);
    Kit::part(torso, Kit::box({0.014f, 0.36f, 0.018f}), m.gold, {s * 0.078f, 0.37f, 0.157f}, turn);
  }
  turned(torso, std::array<Station, 2>{{{0.075f, 0.65f}, {0.092f, 0.57f}}}, m.shade, 0.9f);
  Kit::part(torso, Kit::cylinder(0.048, 0.055, 0.12, 12), m.skin, {0, 0.63f, 0});
}

void Humanoid::build_head(Node3D& torso) {
  const Materials m = materials_of(Classes::stats(hero));
  auto& head = torso.make_child<Node3D>("Cabeza");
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
  Node3D& tip = hanging_pivot(tail, {0, -0.29f, 0}, -0.12f);
  turned(tip, std::array<Station, 3>{{{0.045f, 0.01f}, {0.028f, -0.16f}, {0.003f, -0.34f}}}, m.hair,
         0.6f);
  for (float s : {-1.0f, 1.0f}) {
    Node3D& ribbon = hanging_pivot(head, {s * 0.03f, 0.23f, -0.13f}, 0.42f + s * 0.05f);
    Kit::part(ribbon, Kit::box({0.026f, 0.34f, 0.006f}), m.trim, {0, -0.17f, 0});
  }
}

void Humanoid::build_arm(int i) {
  const Materials m = materials_of(Classes::stats(hero));
  const float side = i == 0 ? 1.0f : -1.0f;
  auto& shoulder = joints_.torso->make_child<Node3D>(i == 0 ? "HombroI" : "HombroD");
  shoulder.set_position({side * 0.245f, 0.49f, 0.0f});
  joints_.shoulder[static_cast<size_t>(i)] = &shoulder;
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
  Kit::part(elbow, Kit::sphere(0.045, 10), m.skin, {0, -0.31f, 0}, {}, {0.85f, 1.15f, 1.0f});
}

void Humanoid::build_leg(int i) {
  const Materials m = materials_of(Classes::stats(hero));
  const float side = i == 0 ? 1.0f : -1.0f;
  auto& thigh = joints_.hips->make_child<Node3D>(i == 0 ? "MusloI" : "MusloD");
  thigh.set_position({side * 0.095f, -0.05f, 0.0f});
  joints_.thigh[static_cast<size_t>(i)] = &thigh;
  turned(thigh, std::array<Station, 3>{{{0.088f, 0.02f}, {0.094f, -0.14f}, {0.062f, -0.46f}}},
         m.shade, 0.95f);
  auto& knee = thigh.make_child<Node3D>(i == 0 ? "RodillaI" : "RodillaD");
  knee.set_position({0.0f, -0.45f, 0.0f});
  joints_.knee[static_cast<size_t>(i)] = &knee;
  Kit::part(knee, Kit::sphere(0.06, 10), m.shade);
  turned(knee, std::array<Station, 3>{{{0.07f, -0.02f}, {0.074f, -0.1f}, {0.048f, -0.4f}}},
         m.leather, 1.0f);
  turned(knee, std::array<Station, 2>{{{0.076f, -0.02f}, {0.079f, -0.055f}}}, m.gold, 1.0f);
  Kit::part(knee, Kit::sphere(0.07, 12), m.leather, {0, -0.425f, 0.04f}, {}, {0.85f, 0.6f, 1.65f});
  Kit::part(knee, Kit::box({0.11f, 0.022f, 0.23f}), m.gold, {0, -0.462f, 0.04f});
}

void Humanoid::build_weapon() {
  const Classes::HeroEntry& e = Classes::stats(hero);
  const std::string_view kind = e.weapon;
  if (kind == "bow") {
    build_bow();
    return;
  }
  auto& w = joints_.elbow[1]->make_child<Node3D>("Arma");
  w.set_position({0.0f, -0.31f, 0.0f});
  w.set_rotation({-0.35f, 0.0f, 0.0f});
  weapon_ = &w;
  if (kind == "spear") {
    blade_ = &Weapons::spear(w, fabric(e.trim), "ff7a45", skin);
  } else if (kind == "orb") {
    blade_ = &Weapons::orb(w, e.trim, skin);
  } else if (kind == "fan") {
    blade_ = &Weapons::fan(w, e.trim, skin);
  } else if (kind == "staff") {
    blade_ = &Weapons::staff(w, fabric("2a2028"), "7fd4ff", skin);
  } else {
    // A dagger hero carries a single sword on this figure.
    blade_ = &Weapons::sword(w, fabric(e.trim), "7fd8ff", skin);
  }
}

void Humanoid::build_bow() {
  const Materials m = materials_of(Classes::stats(hero));
  auto& w = joints_.elbow[0]->make_child<Node3D>("Arma");
  w.set_position({0.0f, -0.31f, 0.0f});
  weapon_ = &w;
  Kit::part(w, Kit::cylinder(0.022, 0.022, 0.18, 8), m.trim, {}, {PI / 2, 0, 0});
  for (float s : {-1.0f, 1.0f}) {
    Kit::part(w, Kit::cylinder(0.012, 0.022, 0.38, 6), m.gold, {0, -0.04f, s * 0.27f},
              {s * PI / 2 + s * 0.28f, 0, 0});
    Kit::part(w, Kit::sphere(0.022, 8), m.jade, {0, -0.1f, s * 0.46f});
  }
  blade_ =
      &Kit::part(w, Kit::cylinder(0.003, 0.003, 0.92, 4), m.jade, {0, -0.1f, 0}, {PI / 2, 0, 0});
  Node3D& torso = *joints_.torso;
  Kit::part(torso, Kit::cylinder(0.075, 0.055, 0.5, 10), m.trim, {-0.08f, 0.34f, -0.19f},
            {0, 0, 0.45f});
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 at(-0.2f - 0.025f * static_cast<float>(i),
                       0.62f + 0.03f * static_cast<float>(i % 2), -0.2f);
    Kit::part(torso, Kit::cylinder(0.006, 0.006, 0.2, 4), m.gold, at, {0, 0, 0.45f});
    Kit::part(torso, Kit::box({0.035f, 0.08f, 0.008f}), m.jade, at + glm::vec3(-0.045f, 0.09f, 0),
              {0, 0, 0.45f});
  }
}

void Humanoid::build_sockets() {
  std::vector<std::pair<std::string_view, std::string_view>> map;
  for (const Classes::Socket& s : Classes::stats(hero).sockets()) map.emplace_back(s.name, s.bone);
  if (std::none_of(map.begin(), map.end(), [](const auto& p) { return p.first == "TrailSocket"; }))
    map.emplace_back("TrailSocket", "Hips");
  for (const auto& [name, bone] : map) {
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
    sockets_.emplace_back(std::string(name), &point);
  }
}

Node3D* Humanoid::socket(std::string_view name) const {
  for (const auto& [n, node] : sockets_)
    if (n == name) return node;
  return nullptr;
}

Node3D* Humanoid::cast_point() const {
  if (talisman_) return talisman_;
  const std::string_view kind = built_ ? weapon_kind() : std::string_view();
  if ((kind == "orb" || kind == "fan") && weapon_ && weapon_->is_inside_tree()) return weapon_;
  return nullptr;
}

bool Humanoid::has_blade() const {
  return blade_ || (figure_ && figure_->has_blade());
}

std::shared_ptr<render::Material> Humanoid::blade_material() const {
  if (blade_) return blade_->material_override;
  return figure_blade_;
}

void Humanoid::show_blade(std::shared_ptr<render::Material> shown) {
  if (blade_) {
    blade_->material_override = std::move(shown);
    return;
  }
  if (!figure_ || !figure_->has_blade()) return;
  figure_blade_ = std::move(shown);
  figure_->set_blade(dynamic_cast<const render::StandardMaterial*>(figure_blade_.get()));
}

void Humanoid::set_weapon(int rarity) {
  if (rarity == rarity_ || !has_blade()) return;
  rarity_ = rarity;
  const size_t r = static_cast<size_t>(std::clamp(rarity, 0, Items::RARITIES - 1));
  const std::string_view hex = rarity == 0 ? Weapons::STEEL : Items::RARITY_COLORS[r];
  auto mat = Kit::material(hex, 0.15 + 0.35 * rarity, 0.9);
  if (glowing_) {
    saved_blade_ = mat;
  } else {
    show_blade(mat);
  }
}

render::MeshInstance3D* Humanoid::first_mesh() const {
  if (!model_) return nullptr;
  std::vector<Node*> stack{model_};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* m = dynamic_cast<render::MeshInstance3D*>(n); m && m->mesh) return m;
    std::vector<Node*> kids;
    for (Node& c : n->children()) kids.push_back(&c);
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void Humanoid::set_look(std::string_view code) {
  // The procedural figure keeps its robe colours; only a rig's texture is repainted.
  look = Looks::sanitize(Value(std::string(code)));
  render::MeshInstance3D* mesh = rig_mesh_;
  if (!mesh) return;
  if (!own_material_) {
    auto current = mesh->active_material(0);
    const auto* standard = dynamic_cast<const render::StandardMaterial*>(current.get());
    if (!standard || !standard->albedo_texture) return;
    own_material_ = current;
    unpainted_ = standard->albedo_texture;
  }
  if (look == Looks::DEFAULT) {
    if (recolour_) mesh->set_surface_override_material(0, own_material_);
    return;
  }
  if (!recolour_) {
    auto shader = render::Shader::load(RECOLOR_SHADER);
    if (!shader) return;
    recolour_ = &make_child<render::ShaderRectTarget>("Repintado", glm::ivec2(look_size));
    recolour_->material = std::make_shared<render::ShaderMaterial>(shader);
    recolour_->material->set_shader_parameter("source", unpainted_);
    painted_ = static_cast<const render::StandardMaterial&>(*own_material_).duplicate();
    painted_->albedo_texture = recolour_->texture();
  }
  const Looks::Parts parts = Looks::parse(look);
  auto& m = *recolour_->material;
  m.set_shader_parameter("hue", static_cast<float>(parts.hue) / 360.0f);
  m.set_shader_parameter("sat", static_cast<float>(parts.sat) / 100.0f);
  m.set_shader_parameter("val", static_cast<float>(parts.val) / 100.0f);
  m.set_shader_parameter("skin", static_cast<float>(parts.skin) / 100.0f);
  m.set_shader_parameter("hair", parts.hair.empty() ? glm::vec4(0.0f) : Kit::color(parts.hair));
  recolour_->request_render();
  mesh->set_surface_override_material(0, painted_);
}

void Humanoid::build_quiver() {
  if (weapon_kind() != "bow" || !skeleton_) return;
  auto* point = dynamic_cast<anim::BoneAttachment*>(socket("QuiverSocket"));
  if (!point) return;
  if (std::find(QUIVER_IN_MODEL.begin(), QUIVER_IN_MODEL.end(), hero) != QUIVER_IN_MODEL.end()) {
    const int bone = skeleton_->find_bone(point->bone_name());
    if (bone >= 0) build_model_arrows(*point, bone);
    return;
  }
  auto& q = make_child<Quiver>("Carcaj");
  q.spine = point;
  q.body = this;
  q.skin = skin;
  q.build();
  quiver_ = &q;
}

void Humanoid::build_model_arrows(Node3D& point, int bone) {
  // Model coordinates into the skeleton's, then into the bone's rest frame.
  glm::mat4 skeleton_in_model(1.0f);
  for (const Node* n = skeleton_; n && n != model_; n = n->parent()) {
    if (const Node3D* n3 = n->as_node3d()) skeleton_in_model = n3->transform() * skeleton_in_model;
  }
  const glm::mat4 into_bone =
      glm::inverse(skeleton_->bone_global_rest(bone)) * glm::inverse(skeleton_in_model);
  const glm::vec3 mouth = glm::vec3(into_bone * glm::vec4(QUIVER_MOUTH, 1.0f));
  const glm::vec3 bottom = glm::vec3(into_bone * glm::vec4(QUIVER_BOTTOM, 1.0f));
  const glm::vec3 axis = glm::normalize(mouth - bottom);
  const float scale_x = glm::length(glm::vec3(skeleton_->global_transform()[0]));
  const float unit = 1.0f / std::max(scale_x, 1e-6f);
  // +y onto the quiver's axis.
  const glm::vec3 side = std::fabs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
  const glm::vec3 z = glm::normalize(glm::cross(side, axis));
  const glm::vec3 x = glm::cross(axis, z);
  auto& arrows = point.make_child<Node3D>("FlechasDelCarcaj");
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(x * unit, 0.0f);
  t[1] = glm::vec4(axis * unit, 0.0f);
  t[2] = glm::vec4(z * unit, 0.0f);
  t[3] = glm::vec4(mouth, 1.0f);
  arrows.set_transform(t);
  const Skins::SkinDef& skin_def = Weapons::skin_look(skin);
  const auto shaft = Kit::material(skin_def.shaft.empty() ? "c9b48a" : skin_def.shaft);
  const auto feather = Kit::material(skin_def.chi.empty() ? "7dffb0" : skin_def.chi, 0.9);
  for (int i = 0; i < 5; ++i) {
    const float a = 2.0f * PI * static_cast<float>(i) / 5.0f;
    const glm::vec3 at(0.018f * std::cos(a), 0.0f, 0.018f * std::sin(a));
    Kit::part(arrows, Kit::cylinder(0.005, 0.005, 0.2, 5), shaft, at + glm::vec3(0, 0.02f, 0))
        .cast_shadow = false;
    Kit::part(arrows, Kit::box({0.03f, 0.08f, 0.004f}), feather, at + glm::vec3(0, 0.1f, 0),
              {0.0f, a, 0.0f})
        .cast_shadow = false;
  }
  quiver_ = &arrows;
}

void Humanoid::build_talisman() {
  Node3D* point = socket("TalismanSocket");
  if (!point || !dynamic_cast<anim::BoneAttachment*>(point) || !skeleton_) return;
  talisman_ = &seat(*point, 1, "Talisman");
  const auto paper = Kit::material("f1e2b0", 0.35);
  const auto seal = Kit::material(Classes::stats(hero).trim, 1.6);
  Kit::part(*talisman_, Kit::box({0.075f, 0.004f, 0.17f}), paper, {0, 0, 0.07f}).cast_shadow =
      false;
  Kit::part(*talisman_, Kit::box({0.035f, 0.006f, 0.1f}), seal, {0, 0, 0.08f}).cast_shadow = false;
}

double Humanoid::draw_delay() const {
  return holster ? holster->draw_left() : 0.0;
}

void Humanoid::engage() {
  if (holster) (void)holster->engage();
}

std::string Humanoid::weapon_state() const {
  return holster ? std::string(Holster::name_of(holster->state())) : std::string();
}

void Humanoid::play_action(std::string_view action) {
  const bool armed =
      std::find(ARMED_ACTIONS.begin(), ARMED_ACTIONS.end(), action) != ARMED_ACTIONS.end();
  if (holster && armed) {
    const double wait = holster->engage();
    if (wait > 0.0) {
      // A strike asked for during the wait replaces the one waiting.
      pending_ = std::string(action);
      pending_left_ = wait;
      return;
    }
  }
  pending_.clear();
  pending_left_ = 0.0;
  begin_action(action);
}

void Humanoid::begin_action(std::string_view action) {
  if (action == "attack") {
    const double last = attack_hits.empty() ? 0.0 : attack_hits.back();
    const bool chains = action_ == "attack" && since_attack_ <= last + 0.4;
    combo_ = chains ? (combo_ + 1) % 3 : 0;
    since_attack_ = 0.0;
  }
  action_ = std::string(action);
  action_time_ = default_action_time(action);
  if (tree_) {
    if (std::find(ARMED_ACTIONS.begin(), ARMED_ACTIONS.end(), action) != ARMED_ACTIONS.end())
      Assets::torso(tree_, "draw", false);
    enter_state_machine(action);
    const auto* n =
        dynamic_cast<const anim::ClipNode*>(Assets::playback(tree_)->state_node(action));
    if (n && n->stretch() > 0.0f) action_time_ = n->stretch();
  }
  action_length_ = action_time_;
}

void Humanoid::sync_holster_layers() {
  if (!holster || !holster->clip_driven() || !tree_) return;
  const int now = static_cast<int>(holster->state());
  if (now == holster_seen_) return;
  switch (holster->state()) {
    case Holster::State::DRAWING:
      Assets::torso(tree_, "sheathe", false);
      Assets::torso(tree_, "draw", true);
      break;
    case Holster::State::SHEATHING:
      Assets::torso(tree_, "draw", false);
      Assets::torso(tree_, "sheathe", true);
      break;
    case Holster::State::COMBAT_READY:
      Assets::torso(tree_, "sheathe", false);
      break;
    case Holster::State::HOLSTERED:
      break;  // the sheathe clip plays to its end
  }
  holster_seen_ = now;
}

void Humanoid::enter_state_machine(std::string_view action) {
  anim::StateMachine* m = Assets::playback(tree_);
  if (!m) return;
  if (state == BodyState::RUN && Assets::has_torso(tree_, action)) {
    Assets::torso(tree_, action, true);
    torso_action_ = std::string(action);
    if (m->current_state() != "run") m->travel("run");
    return;
  }
  if (!torso_action_.empty()) {
    Assets::torso(tree_, torso_action_, false);
    torso_action_.clear();
  }
  std::string target(action);
  if (m->current_state() == target && action == "attack")
    target = std::string(Assets::REPEAT_OF_ATTACK);
  if (m->current_state().empty() || !m->is_playing()) {
    m->start_state(target);
  } else {
    m->travel(target);
  }
}

void Humanoid::set_level(int level) {
  lod = level;
  lod_saved_ = 0.0;
  // A far body's tree waits to be told; the two-hand aim sleeps beyond the near range.
  if (tree_)
    tree_->update =
        level == 2 ? anim::AnimationTree::Update::MANUAL : anim::AnimationTree::Update::EVERY_FRAME;
}

void Humanoid::level_of_detail(double delta) {
  ++lod_frames_;
  if (lod_frames_ % LOD_EVERY == 0) {
    const render::Camera3D* camera = render::current_camera(*this);
    const float d = camera ? glm::distance(camera->eye_position(), global_position()) : 0.0f;
    const int level = d < LOD_MID ? 0 : (d < LOD_FAR ? 1 : 2);
    if (level != lod) set_level(level);
  }
  if (lod != 2 || !tree_) return;
  lod_saved_ += delta;
  if (lod_frames_ % FAR_STEP == 0) {
    // A third of the frames, the whole time: far bodies keep their pace.
    tree_->advance(static_cast<float>(lod_saved_));
    lod_saved_ = 0.0;
  }
}

void Humanoid::rig_frame(double delta) {
  level_of_detail(delta);
  const bool armed_running =
      action_time_ > 0.0 &&
      std::find(ARMED_ACTIONS.begin(), ARMED_ACTIONS.end(), action_) != ARMED_ACTIONS.end();
  if (armed_running) {
    const bool whole_body_run = state == BodyState::RUN && torso_action_.empty();
    if (ActionPriority::cancels(name_of(state)) || whole_body_run) {
      double open = ClipMarkers::time(hero, action_, "cancel_open");
      if (open < 0.0) {
        const std::vector<double> hits = action_ == "attack" ? attack_hits : std::vector<double>{};
        open = ActionPriority::cancel_open(hits);
      }
      const bool recovering = action_length_ - action_time_ >= open;
      if (recovering &&
          (whole_body_run || ActionPriority::interrupts(action_, name_of(state), recovering)))
        action_time_ = 0.0;
    }
  }
  if (holster) {
    const bool idle = state == BodyState::IDLE && action_time_ <= 0.0 && pending_.empty();
    holster->tick(delta, idle);
    sync_holster_layers();
  }
  if (action_time_ <= 0.0 && !torso_action_.empty()) {
    Assets::torso(tree_, torso_action_, false);
    torso_action_.clear();
  }
  const bool mining = state == BodyState::MINE;
  if (holder_) holder_->set_visible(!mining);
  if (off_holder_) off_holder_->set_visible(!mining);
  if (talisman_) talisman_->set_visible(!mining && (!holster || holster->weight() > 0.5));
  // Trails draw only inside the hero's trail window of the armed action still running (a
  // cancel above may have ended it).
  const bool trailing = armed_running && action_time_ > 0.0 &&
                        StrikeTiming::trail_on(hero, action_, action_length_ - action_time_);
  for (BladeTrail* t : trails_) t->active = trailing;
  apply_mining_glow();
  anim::StateMachine* m = Assets::playback(tree_);
  const std::string_view named = name_of(state);
  if (m && action_time_ <= 0.0 && m->has_state(named) && m->current_state() != named)
    m->travel(named);
  pose_weapons(delta);
}

void Humanoid::step(double delta) {
  action_time_ = std::max(0.0, action_time_ - delta);
  since_attack_ += delta;
  if (!pending_.empty()) {
    pending_left_ -= delta;
    if (pending_left_ <= 0.0) {
      const std::string next = std::move(pending_);
      pending_.clear();
      pending_left_ = 0.0;
      begin_action(next);
    }
  }
  if (!built_) return;
  if (model_) {
    rig_frame(delta);
    return;
  }
  if (holster) {
    const bool idle = state == BodyState::IDLE && action_time_ <= 0.0 && pending_.empty();
    holster->tick(delta, idle);
  }
  pose(delta);
  pose_weapons(delta);
  if (figure_) figure_->update();
}

void Humanoid::add_weapon_pose(WeaponPose stage, std::function<void(double)> run) {
  // Kept sorted by stage; stages of one kind run in the order they were added.
  const auto at = std::upper_bound(weapon_poses_.begin(), weapon_poses_.end(), stage,
                                   [](WeaponPose s, const auto& e) { return s < e.first; });
  weapon_poses_.insert(at, {stage, std::move(run)});
}

void Humanoid::add_carrier(BackCarry& carrier) {
  carriers_.push_back(&carrier);
}

void Humanoid::pose_weapons(double delta) {
  for (BackCarry* c : carriers_) c->restore_seat();
  for (auto& [stage, run] : weapon_poses_) {
    if (stage == WeaponPose::TWO_HAND_AIM && model_ && lod > 0) continue;
    run(delta);
  }
  for (BackCarry* c : carriers_) c->blend(delta);
}

void Humanoid::apply_mining_glow() {
  if (!has_blade()) return;
  const bool mine = state == BodyState::MINE;
  if (mine && !glowing_) {
    saved_blade_ = blade_material();
    show_blade(Kit::material("b790ff", 3.0));
    glowing_ = true;
  } else if (!mine && glowing_) {
    show_blade(saved_blade_);
    saved_blade_.reset();
    glowing_ = false;
  }
}

void Humanoid::pose(double delta) {
  const StatePose& kind = STATE_POSES[static_cast<size_t>(state)];
  const double rate = kind.paced ? speed * 1.45 : 1.0;
  clock_ += delta * rate;
  apply_mining_glow();
  const float c = static_cast<float>(clock_);
  const Waves w{c, std::sin(c), std::sin(2.2f * c), std::sin(0.55f * c)};

  Targets t;
  rest_pose(t, w);
  kind.pose(t, w);

  Node3D& hips = *joints_.hips;
  glm::vec3 hip_turn(0.0f);
  const bool acting = action_time_ > 0.0;
  const float left = static_cast<float>(action_time_);
  if (acting) action_pose(t, hip_turn, action_, {left, combo_});
  hips.set_rotation(hip_turn);

  const float blend = 1.0f - std::exp(-(acting ? 30.0f : 16.0f) * static_cast<float>(delta));
  glm::vec3 hp = hips.position();
  hp.y = toward(hp.y, t.hip, blend);

  if (acting && weapon_kind() == "bow" && (action_ == "attack" || action_ == "skill"))
    bow_pose(t, action_, left);

  Node3D& torso = *joints_.torso;
  glm::vec3 tr = torso.rotation();
  tr.x = toward(tr.x, t.lean, blend);
  tr.y = toward(tr.y, t.twist, blend);
  torso.set_rotation(tr);
  hp.x = toward(hp.x, t.sway, blend);
  hips.set_position(hp);
  Node3D& head = *joints_.head;
  glm::vec3 hr = head.rotation();
  hr.y = toward(hr.y, t.head.x - 0.6f * t.twist, blend);
  hr.x = toward(hr.x, t.head.y - 0.6f * t.lean, blend);
  head.set_rotation(hr);

  drag_ += (kind.drag - drag_) * (1.0 - std::exp(-7.0 * delta));
  const float drag = static_cast<float>(drag_);
  const float f = kind.flutter;
  for (size_t i = 0; i < cloth_.size(); ++i) {
    const float fi = static_cast<float>(i);
    const float flutter = std::sin(c * f * 1.7f + 1.9f * fi) * (0.035f + 0.1f * drag);
    const float angle =
        cloth_[i].rest + drag * (0.7f + 0.1f * static_cast<float>(i % 3)) + flutter - 0.7f * t.lean;
    cloth_[i].node->set_rotation({angle, 0.0f, 0.0f});
  }

  for (size_t i = 0; i < 2; ++i) {
    Node3D& s = *joints_.shoulder[i];
    const glm::vec3 r = s.rotation();
    s.set_rotation({toward(r.x, t.shoulder[i].x, blend), toward(r.y, t.shoulder[i].y, blend),
                    toward(r.z, t.shoulder[i].z, blend)});
    for (auto [joint, target] :
         {std::pair{joints_.elbow[i], t.elbow[i]}, std::pair{joints_.knee[i], t.knee[i]},
          std::pair{joints_.thigh[i], t.thigh[i]}}) {
      const glm::vec3 jr = joint->rotation();
      joint->set_rotation({toward(jr.x, target, blend), jr.y, jr.z});
    }
  }
}

}  // namespace zerav
