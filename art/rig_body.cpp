/*
 * Gives a Humanoid a body made from an imported skinned model and keeps it in step with the
 * owner's state and actions. The build step places the model, finds its animation tree, skeleton
 * and mesh, and hangs weapons, carriers, trails and pose helpers on its bones. Whatever a rig or
 * weapon kind lacks stays a null pointer, which later steps test before use. An action enters
 * either through a torso layer over the run or as a whole-body state. The frame step then settles
 * detail level, cancels and holster first, feeds the pose helpers next, and poses the weapons
 * last.
 */
#include "art/rig_body.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "art/action_priority.hpp"
#include "art/attack_flair.hpp"
#include "art/back_carry.hpp"
#include "art/blade_trail.hpp"
#include "art/bow.hpp"
#include "art/bow_draw.hpp"
#include "art/character_assets.hpp"
#include "art/clip_markers.hpp"
#include "art/grip.hpp"
#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "art/pickaxe.hpp"
#include "art/quiver.hpp"
#include "art/spear_stance.hpp"
#include "art/strike_timing.hpp"
#include "art/two_hand_aim.hpp"
#include "art/weapons.hpp"
#include "engine/anim/model.hpp"
#include "engine/core/files.hpp"
#include "engine/import/model_import.hpp"
#include "engine/render/ribbon.hpp"
#include "shared/classes.hpp"
#include "shared/looks.hpp"
#include "shared/skins.hpp"

namespace zerav {

using BodyParts::fabric;
using BodyParts::Station;
using BodyParts::turned;

namespace {

constexpr float PI = std::numbers::pi_v<float>;

}  // namespace

// The model waits in unplaced_ until build() moves it into the owner, so build() can run once per
// body.
RigBody::RigBody(Humanoid& owner, std::unique_ptr<Node3D> model)
    : HumanoidBody(owner), unplaced_(std::move(model)) {}

// The order of the builders matters. build_weapon() leaves the holders that the holster, guards
// and trails read, and build_holster() must come before the bow and guards because they copy the
// holster's pointer while being built.
void RigBody::build() {
  const std::string& hero = owner_.hero;
  model_ = &owner_.add_child(std::move(unplaced_));
  tree_ = model_->find_as<anim::AnimationTree>("Estados");
  skeleton_ = anim::first_skeleton(*model_);
  // Looked up before anything is hung on the bones, so the search cannot return a weapon's mesh
  // and show_look() repaints the body.
  rig_mesh_ = first_mesh();
  // The sockets of the hero entry and the trail point at the hips.
  std::vector<std::pair<std::string, std::string>> map;
  for (const Classes::Socket& s : Classes::stats(hero).sockets())
    map.emplace_back(std::string(s.name), std::string(s.bone));
  // A hero entry that names its own TrailSocket keeps it; the hips are the fallback.
  if (std::none_of(map.begin(), map.end(), [](const auto& p) { return p.first == "TrailSocket"; }))
    map.emplace_back("TrailSocket", "Hips");
  Node3D* first = nullptr;
  for (auto& [name, point] : Assets::bone_sockets(*model_, map)) {
    if (!first) first = point;
    add_socket(name, *point);
  }
  // An optional weapon model hangs on the first socket made. A hero without the file, or a rig
  // that yields no socket, goes on without it.
  if (const auto weapon_file = "assets/characters/" + hero + "/weapon.glb";
      first && files::resource_exists(weapon_file)) {
    if (auto w = anim::instance_model(weapon_file)) first->add_child(std::move(w));
  }
  build_quiver();
  build_weapon();
  build_pose_modifiers();
  build_talisman();
  build_holster();
  build_bow();
  build_guards();
  build_pickaxe();
  build_trails();
  show_look();
  if (anim::StateMachine* m = Assets::playback(tree_)) m->start_state("idle");
}

// Returns how long the action will last: the clip node's stretch when it is positive, otherwise
// the length asked for. A node stretched to 0.8 turns a request of 0.6 into 0.8. Armed actions
// first switch off the draw layer, so it does not play over the strike.
double RigBody::begin_action(std::string_view action, double length) {
  if (!tree_) return length;
  const auto& armed = Humanoid::ARMED_ACTIONS;
  if (std::find(armed.begin(), armed.end(), action) != armed.end())
    Assets::torso(tree_, "draw", false);
  enter_state_machine(action);
  const auto* n = dynamic_cast<const anim::ClipNode*>(Assets::playback(tree_)->state_node(action));
  return n && n->stretch() > 0.0f ? n->stretch() : length;
}

bool RigBody::runs(WeaponPose stage) const {
  // The two-hand aim sleeps beyond the near range.
  return stage != WeaponPose::TWO_HAND_AIM || owner_.lod == 0;
}

// Null when build_weapon() recorded no blade, as with bows and weapons supplied by
// Weapons::custom; show_blade() then does nothing.
std::shared_ptr<render::Material> RigBody::blade_material() const {
  return blade_ ? blade_->material_override : nullptr;
}

void RigBody::show_blade(std::shared_ptr<render::Material> shown) {
  if (blade_) blade_->material_override = std::move(shown);
}

// Asks for a single socket on the bone with this suffix. The result is null when none could be
// made, so callers check it before hanging anything.
Node3D* RigBody::rig_point(std::string name, std::string_view suffix) {
  auto made = Assets::bone_sockets(*model_, {{std::move(name), std::string(suffix)}});
  return made.empty() ? nullptr : made.front().second;
}

// Makes a holder under a hand whose axes follow the character's rest pose instead of the bone's
// own, and whose scale cancels the skeleton's. A positive side means the left hand, anything else
// the right. skeleton_ must be set and the hand bone must exist.
Node3D& RigBody::seat(Node3D& hand, int side, std::string name) {
  const int bone = skeleton_->find_bone_suffix(side > 0 ? "LeftHand" : "RightHand");
  const glm::mat3 raw = glm::mat3(skeleton_->bone_global_rest(bone));
  const glm::vec3 bx = glm::normalize(raw[0]);
  // Removes the part of the second axis that lies along the first, then rebuilds the third by
  // cross product. The result is orthonormal even if the rest matrix carries scale, which is what
  // lets the transpose below serve as its inverse.
  const glm::vec3 by = glm::normalize(raw[1] - bx * glm::dot(bx, raw[1]));
  const glm::mat3 rest(bx, by, glm::cross(bx, by));
  const glm::mat3 into_bone = glm::transpose(rest);
  // World scale is read from the x axis alone, so uniform scale is assumed. A skeleton scaled by
  // 0.01 gives a unit of 100, and an offset of 0.08 becomes 8 bone units that measure 0.08 in the
  // world again. The floor avoids dividing by zero.
  const float scale_x = glm::length(glm::vec3(skeleton_->global_transform()[0]));
  const float unit = 1.0f / std::max(scale_x, 1e-6f);
  const glm::vec3 forward =
      glm::normalize(glm::vec3(static_cast<float>(side) * 0.22f, -0.08f, 1.0f));
  glm::vec3 up(0.0f, 1.0f, 0.0f);
  // Makes up perpendicular to the tilted forward, so the holder's axes have no shear.
  up = glm::normalize(up - forward * glm::dot(forward, up));
  const glm::vec3 z = into_bone * forward, y = into_bone * up;
  const glm::vec3 x = glm::cross(y, z);
  const std::string hand_name = side > 0 ? "LeftHand" : "RightHand";
  // Fallback for hands without finger bones, 0.08 world units along the bone. A finger's rest
  // position, middle before index, replaces it and is already in bone units, so it is not
  // multiplied by unit.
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
  // The grip sits 80 percent of the way to the knuckle and 0.026 world units lower. With the
  // fallback knuckle that is 0.064 along the bone.
  t[3] = glm::vec4(0.8f * knuckle + into_bone * glm::vec3(0.0f, -0.026f, 0.0f) * unit, 1.0f);
  holder.set_transform(t);
  return holder;
}

// Builds the held weapon and, for daggers, its twin. Bows leave here at once because build_bow()
// makes them, so holder_ stays null for them, as it does on a rig without the hand; the holster,
// guards and trails rely on that.
void RigBody::build_weapon() {
  const Classes::HeroEntry& e = Classes::stats(owner_.hero);
  const std::string_view kind = e.weapon;
  const bool left = kind == "fan";
  if (kind == "bow" || !skeleton_) return;
  Node3D* hand = rig_point("HeldSocket", left ? "LeftHand" : "RightHand");
  if (!hand) return;
  holder_ = &seat(*hand, left ? 1 : -1, "Sosten");
  auto& w = holder_->make_child<Node3D>("Arma");
  set_weapon_node(w);
  if (kind == "spear") {
    // Added before the custom weapon is tried, so a custom spear has its tip socket too.
    auto& tip = w.make_child<Node3D>("TipSocket");
    tip.set_position({0.0f, 0.0f, Humanoid::TIP_REACH});
  }
  const auto off_hand = [&] {
    Node3D* other = rig_point("OffSocket", "LeftHand");
    if (!other) return;
    off_holder_ = &seat(*other, 1, "SostenIzq");
    if (!Weapons::custom(*off_holder_, owner_.hero, owner_.skin, "dagger"))
      Weapons::dagger(*off_holder_, fabric(e.trim), "c45cff", owner_.skin);
  };
  // A custom weapon replaces the built one entirely, so blade_ stays null and the aura below is
  // skipped. A custom dagger still needs its second hand filled.
  if (Weapons::custom(w, owner_.hero, owner_.skin, kind)) {
    if (kind == "dagger") off_hand();
    return;
  }
  if (kind == "spear") {
    blade_ = &Weapons::spear(w, fabric("a8231f"), "ff7a45", owner_.skin);
  } else if (kind == "staff") {
    blade_ = &Weapons::staff(w, fabric(e.trim), "7fd4ff", owner_.skin);
  } else if (kind == "orb") {
    blade_ = &Weapons::orb(w, e.trim, owner_.skin);
    w.set_position(Humanoid::ORB_OFFSET);
  } else if (kind == "fan") {
    blade_ = &Weapons::fan(w, e.trim, owner_.skin);
  } else if (kind == "dagger") {
    blade_ = &Weapons::dagger(w, fabric(e.trim), "c45cff", owner_.skin);
    off_hand();
  } else {
    blade_ = &Weapons::sword(w, fabric(e.trim), "7fd8ff", owner_.skin);
    // The tassel hangs still on a rig.
    auto& tassel = w.make_child<Node3D>("Borla");
    tassel.set_position({0.0f, 0.0f, -0.18f});
    tassel.set_rotation({0.3f, 0.0f, 0.0f});
    turned(tassel,
           std::array<Station, 4>{
               {{0.004f, 0.0f}, {0.006f, -0.07f}, {0.026f, -0.09f}, {0.022f, -0.2f}}},
           fabric(e.trim), 1.0f);
  }
  const Skins::SkinDef& skin_def = Weapons::skin_look(owner_.skin);
  // The aura goes in the overlay slot, apart from the override that show_blade() swaps, so
  // changing the blade's material does not remove it.
  if (!skin_def.chi.empty() && blade_)
    blade_->material_overlay = Weapons::aura_overlay(skin_def.chi);
}

// Weapon kinds without an entry in the times table get no holster, and owner_.holster stays as it
// was. A bow passes without a holder because build_bow() runs later and links itself to the
// holster.
void RigBody::build_holster() {
  const std::string_view kind = owner_.weapon_kind();
  const auto times = std::find_if(Humanoid::HOLSTER_TIMES.begin(), Humanoid::HOLSTER_TIMES.end(),
                                  [&](const Humanoid::HolsterTimes& t) { return t.kind == kind; });
  const bool bow = kind == "bow";
  if (times == Humanoid::HOLSTER_TIMES.end() || (!holder_ && !bow)) return;
  // The chest anchor is the back socket, then the quiver socket, then a point made on the upper
  // spine. Without a chest nothing is built, while a missing hip only drops the spots that hang
  // there.
  Node3D* chest = owner_.socket("BackSocket");
  if (!chest) chest = owner_.socket("QuiverSocket");
  if (!chest) chest = rig_point("ChestSocket", "Spine2");
  Node3D* hip = rig_point("HipSocket", "Hips");
  if (!chest) return;
  // The carriers, bow and spear stance keep raw pointers to this object, so replacing it after the
  // build would leave them dangling.
  owner_.holster = std::make_unique<Holster>(times->draw, times->sheathe);
  for (const Humanoid::HolsterClip& c : Humanoid::HOLSTER_CLIPS) {
    // Clip timing is used only when both the draw and sheathe layers exist; otherwise the holster
    // keeps the times given to its constructor.
    if (c.hero == owner_.hero && Assets::has_torso(tree_, "draw") &&
        Assets::has_torso(tree_, "sheathe"))
      owner_.holster->use_clip(c.grab, c.release);
  }
  const auto carry = [&](Node3D* held, std::string_view spot_name) {
    const Carry::Spot* spot = Carry::spot(spot_name);
    if (!spot) return;
    Node3D* anchor = spot->anchor == Carry::Anchor::CHEST ? chest : hip;
    if (!anchor) return;
    Node3D* sheath = nullptr;
    // A spot with a sheath length of zero carries the weapon bare, and its carrier receives a null
    // sheath.
    if (spot->sheath > 0.0f) {
      sheath = &owner_.add_child(Carry::make_sheath(
          spot->sheath, kind == "sword" ? 0.06f : 0.045f, Kit::material(Humanoid::SHEATH_LEATHER),
          Kit::material(Humanoid::SHEATH_METAL, 0.0, 0.8)));
      sheath->set_top_level(true);
    }
    auto& c = owner_.make_child<BackCarry>("Guardado_" + std::string(spot_name));
    c.held = held;
    c.spine = anchor;
    c.body = &owner_;
    c.holster = owner_.holster.get();
    c.spot = spot;
    c.sheath = sheath;
    c.take_seat();
    owner_.add_carrier(c);
  };
  if (holder_) carry(holder_, kind);
  if (off_holder_) carry(off_holder_, "dagger_left");
}

// Makes one trail per held weapon, so paired daggers get two and the other kinds one. It reads the
// weapon node and off_holder_, which build_weapon() must have set already.
void RigBody::build_trails() {
  const std::string_view kind = owner_.weapon_kind();
  const auto span = std::find_if(Humanoid::TRAIL.begin(), Humanoid::TRAIL.end(),
                                 [&](const Humanoid::TrailSpan& t) { return t.kind == kind; });
  if (span == Humanoid::TRAIL.end()) return;
  const StrikeTiming::TrailStyle* style = StrikeTiming::trail_style(owner_.hero);
  const Skins::SkinDef& skin_def = Weapons::skin_look(owner_.skin);
  // The skin's chi colour wins over the hero's trail style, which wins over the default tone.
  const std::string_view tone =
      !skin_def.chi.empty() ? skin_def.chi : (style ? style->tone : std::string_view("dfefff"));
  for (Node3D* held : {owner_.weapon_node(), off_holder_}) {
    if (!held) continue;
    auto& t = owner_.make_child<BladeTrail>(held == owner_.weapon_node() ? "Estela" : "EstelaIzq");
    t.weapon = held;
    // A span in the hero's style replaces both ends of the weapon kind's span, never one of them
    // alone.
    t.from = style && style->span ? static_cast<float>((*style->span)[0]) : span->from;
    t.to = style && style->span ? static_cast<float>((*style->span)[1]) : span->to;
    t.tone = glm::vec3(Kit::color(tone));
    t.glow = style ? static_cast<float>(style->glow) : 1.0f;
    t.life = owner_.trail_life();
    trails_.push_back(&t);
  }
}

// Depth-first search with an explicit stack, skipping mesh nodes that hold no mesh. Null when the
// model has none.
render::MeshInstance3D* RigBody::first_mesh() const {
  if (!model_) return nullptr;
  std::vector<Node*> stack{model_};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (auto* m = dynamic_cast<render::MeshInstance3D*>(n); m && m->mesh) return m;
    std::vector<Node*> kids;
    for (Node& c : n->children()) kids.push_back(&c);
    // Pushed in reverse so that the first child is popped first: for children A and B, A and
    // everything below it are visited before B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

// Renders the original texture through the recolour shader into a target, and shows that target on
// a copy of the material. It can be called again after the look changes; the target and the copy
// are made once and reused.
void RigBody::show_look() {
  // Only a rig's texture is repainted.
  render::MeshInstance3D* mesh = rig_mesh_;
  if (!mesh) return;
  // The original material and texture are captured once. Reading the active material later would
  // return the painted copy, and each new look would be painted over the last one.
  if (!own_material_) {
    auto current = mesh->active_material(0);
    const auto* standard = dynamic_cast<const render::StandardMaterial*>(current.get());
    if (!standard || !standard->albedo_texture) return;
    own_material_ = current;
    unpainted_ = standard->albedo_texture;
  }
  if (owner_.look == Looks::DEFAULT) {
    // If nothing was ever painted there is no override to undo, and the mesh is left alone.
    if (recolour_) mesh->set_surface_override_material(0, own_material_);
    return;
  }
  if (!recolour_) {
    auto shader = render::Shader::load(Humanoid::RECOLOR_SHADER);
    // A shader that fails to load leaves the mesh as it was, and since recolour_ is still null the
    // next call tries again.
    if (!shader) return;
    recolour_ =
        &owner_.make_child<render::ShaderRectTarget>("Repintado", glm::ivec2(owner_.look_size));
    recolour_->material = std::make_shared<render::ShaderMaterial>(shader);
    recolour_->material->set_shader_parameter("source", unpainted_);
    // The cast holds because own_material_ is stored only after the dynamic cast above succeeded.
    // Duplicating keeps the new texture away from anything else that shares the material.
    painted_ = static_cast<const render::StandardMaterial&>(*own_material_).duplicate();
    painted_->albedo_texture = recolour_->texture();
  }
  const Looks::Parts parts = Looks::parse(owner_.look);
  auto& m = *recolour_->material;
  // Looks store degrees and percentages while the shader takes fractions: a hue of 180 becomes 0.5
  // and a saturation of 100 becomes 1.0.
  m.set_shader_parameter("hue", static_cast<float>(parts.hue) / 360.0f);
  m.set_shader_parameter("sat", static_cast<float>(parts.sat) / 100.0f);
  m.set_shader_parameter("val", static_cast<float>(parts.val) / 100.0f);
  m.set_shader_parameter("skin", static_cast<float>(parts.skin) / 100.0f);
  m.set_shader_parameter("hair", parts.hair.empty() ? glm::vec4(0.0f) : Kit::color(parts.hair));
  recolour_->request_render();
  mesh->set_surface_override_material(0, painted_);
}

void RigBody::build_pose_modifiers() {
  if (!skeleton_) return;
  if (owner_.weapon_kind() != "bow") {
    auto& flair = skeleton_->make_child<AttackFlair>("Combo");
    flair.set_up(*skeleton_);
    flair_ = &flair;
  }
  auto& grip = skeleton_->make_child<Grip>("Agarre");
  grip.set_up(*skeleton_);
  grip_ = &grip;
}

// Adds the two-hand aim for spears and staffs that have strike timing, and the guard stance for
// spears with a holster. Their own processing is switched off because the owner steps them through
// the registered weapon poses.
void RigBody::build_guards() {
  const std::string_view kind = owner_.weapon_kind();
  if (!skeleton_ || !holder_) return;
  if ((kind == "spear" || kind == "staff") && StrikeTiming::has_timing(owner_.hero)) {
    if (Node3D* left = rig_point("AimLeft", "LeftHand")) {
      auto aim = std::make_unique<TwoHandAim>();
      aim->held = holder_;
      aim->left = left;
      aim->body = &owner_;
      const int middle = skeleton_->find_bone_suffix("LeftHandMiddle1");
      // Uses the same 80 percent share toward the knuckle as seat(), so the off hand's palm
      // matches where a weapon would be held.
      if (middle >= 0) aim->palm = 0.8f * skeleton_->bone_rest(middle).position;
      aim->set_process(false);
      aim_ = &owner_.add_child(std::move(aim));
      aim_->take_seat();
      // The callback captures this body, which must therefore live as long as the owner may run
      // its weapon poses.
      owner_.add_weapon_pose(WeaponPose::TWO_HAND_AIM, [this](double delta) { aim_->step(delta); });
    }
  }
  if (kind == "spear" && owner_.holster) {
    auto guard = std::make_unique<SpearStance>();
    guard->held = holder_;
    guard->body = &owner_;
    guard->skeleton = skeleton_;
    guard->holster = owner_.holster.get();
    guard->set_process(false);
    guard_ = &owner_.add_child(std::move(guard));
    guard_->set_up();
    owner_.add_weapon_pose(WeaponPose::GUARD, [this](double delta) { guard_->step(delta); });
  }
}

// Copies the owner's state into the helpers as plain inputs. The action time counts down, so a
// value above zero means an action is still running.
void RigBody::drive_pose_modifiers() {
  const bool running = owner_.action_time() > 0.0;
  const std::string& action = owner_.action();
  const bool striking =
      running && std::find(Humanoid::ARMED_ACTIONS.begin(), Humanoid::ARMED_ACTIONS.end(),
                           action) != Humanoid::ARMED_ACTIONS.end();
  if (guard_) {
    // The guard holds only while idle or running, with no action under way and none waiting.
    guard_->guard = (owner_.state == BodyState::IDLE || owner_.state == BodyState::RUN) &&
                    !running && owner_.pending().empty();
    guard_->striking = striking;
  }
  if (grip_) {
    const std::string_view kind = owner_.weapon_kind();
    const double relaxed = Grip::RELAXED;
    // These defaults serve swords, spears and staffs. Mining is tested first below because both
    // hands then hold the pickaxe, whatever the weapon.
    double left = relaxed, right = 1.0;
    if (owner_.state == BodyState::MINE) {
      left = right = 1.0;
    } else if (kind == "bow") {
      left = 1.0;
      right = running && (action == "attack" || action == "skill") ? 0.85 : relaxed;
    } else if (kind == "dagger") {
      left = right = 1.0;
    } else if (kind == "orb") {
      right = 0.2;
    } else if (kind == "fan") {
      left = 1.0;
      right = relaxed;
    }
    // Applied after the weapon's own choice so that a talisman overrides it, except while mining,
    // when the talisman is hidden.
    if (talisman_ && owner_.state != BodyState::MINE) left = 0.75;
    grip_->left = left;
    grip_->right = right;
  }
  if (flair_) {
    flair_->combo = owner_.combo();
    // Progress runs from 0 to 1, and -1 means no combo pose. With a length of 0.8 and 0.6 left it
    // is 1 - 0.75 = 0.25. Heroes with strike timing of their own stay at -1.
    flair_->phase = running && action == "attack" && !StrikeTiming::has_timing(owner_.hero)
                        ? 1.0 - owner_.action_time() / std::max(owner_.action_length(), 0.01)
                        : -1.0;
  }
  if (aim_) {
    aim_->active = striking;
    aim_->aim = striking ? StrikeTiming::aim(owner_.hero, action) : glm::vec3(0.0f);
  }
}

// Both hands are required, since the pickaxe is linked to each; otherwise pickaxe_ stays null and
// frame() skips it.
void RigBody::build_pickaxe() {
  if (!skeleton_ || skeleton_->find_bone_suffix("RightHand") < 0 ||
      skeleton_->find_bone_suffix("LeftHand") < 0)
    return;
  Node3D* right = rig_point("HeldSocket", "RightHand");
  Node3D* left = rig_point("OffSocket", "LeftHand");
  if (!right || !left) return;
  auto pick = std::make_unique<Pickaxe>();
  pick->right_hand = right;
  pick->left_hand = left;
  pick->body = &owner_;
  pick->build();
  pick->set_process(false);
  pickaxe_ = &owner_.add_child(std::move(pick));
}

// Makes the bow and the arm pose that draws it. It needs the holster already built, because both
// store its pointer here.
void RigBody::build_bow() {
  if (owner_.weapon_kind() != "bow" || !skeleton_) return;
  Node3D* right = rig_point("HeldSocket", "RightHand");
  Node3D* left = rig_point("OffSocket", "LeftHand");
  if (!right || !left) return;
  auto bow = std::make_unique<Bow>();
  bow->right_hand = right;
  bow->left_hand = left;
  bow->body = &owner_;
  bow->skin = owner_.skin;
  bow->holster = owner_.holster.get();
  bow->spine = owner_.socket("BackSocket");
  if (!bow->spine) bow->spine = owner_.socket("QuiverSocket");
  if (!bow->spine) bow->spine = rig_point("ChestSocket", "Spine2");
  bow->build();
  bow->set_process(false);
  bow_ = &owner_.add_child(std::move(bow));
  auto pose = std::make_unique<BowDraw>();
  pose->skeleton = skeleton_;
  pose->body = &owner_;
  pose->holster = owner_.holster.get();
  pose->set_process(false);
  bow_draw_ = &owner_.add_child(std::move(pose));
  bow_draw_->set_up();
  // The drawing flag is worked out once per step so the arms and the bow agree. frame() steps the
  // bow after the weapon poses, so it sees arms already posed and the fresh flag.
  owner_.add_weapon_pose(WeaponPose::BOW_DRAW, [this](double delta) {
    const bool drawing = bow_drawing();
    bow_draw_->drawing = drawing;
    bow_draw_->step(delta);
    bow_->drawing = drawing;
  });
}

// True from the start of a shot until its first hit plus the release lag. With a length of 1.0 and
// 0.7 left, 0.3 has passed, so a first hit at 0.35 keeps the string drawn.
bool RigBody::bow_drawing() const {
  const std::string& a = owner_.action();
  if ((a != "attack" && a != "skill") || owner_.action_time() <= 0.0) return false;
  const double elapsed = owner_.action_length() - owner_.action_time();
  return elapsed <= StrikeTiming::first_hit(owner_.hero, a) + BOW_RELEASE_LAG;
}

// Heroes listed as having the quiver in their model get loose arrows placed at its mouth instead
// of a separate quiver. quiver_ may therefore point at either kind of node.
void RigBody::build_quiver() {
  if (owner_.weapon_kind() != "bow" || !skeleton_) return;
  auto* point = dynamic_cast<anim::BoneAttachment*>(owner_.socket("QuiverSocket"));
  if (!point) return;
  if (std::find(Humanoid::QUIVER_IN_MODEL.begin(), Humanoid::QUIVER_IN_MODEL.end(), owner_.hero) !=
      Humanoid::QUIVER_IN_MODEL.end()) {
    const int bone = skeleton_->find_bone(point->bone_name());
    if (bone >= 0) build_model_arrows(*point, bone);
    return;
  }
  auto& q = owner_.make_child<Quiver>("Carcaj");
  q.spine = point;
  q.body = &owner_;
  q.skin = owner_.skin;
  q.build();
  quiver_ = &q;
}

void RigBody::build_model_arrows(Node3D& point, int bone) {
  // Model coordinates into the skeleton's, then into the bone's rest frame.
  glm::mat4 skeleton_in_model(1.0f);
  // Walks up from the skeleton, multiplying each parent on the left, and stops before model_ so
  // that the model's own placement is left out.
  for (const Node* n = skeleton_; n && n != model_; n = n->parent()) {
    if (const Node3D* n3 = n->as_node3d()) skeleton_in_model = n3->transform() * skeleton_in_model;
  }
  const glm::mat4 into_bone =
      glm::inverse(skeleton_->bone_global_rest(bone)) * glm::inverse(skeleton_in_model);
  const glm::vec3 mouth = glm::vec3(into_bone * glm::vec4(Humanoid::QUIVER_MOUTH, 1.0f));
  const glm::vec3 bottom = glm::vec3(into_bone * glm::vec4(Humanoid::QUIVER_BOTTOM, 1.0f));
  const glm::vec3 axis = glm::normalize(mouth - bottom);
  const float scale_x = glm::length(glm::vec3(skeleton_->global_transform()[0]));
  const float unit = 1.0f / std::max(scale_x, 1e-6f);
  // +y onto the quiver's axis.
  const glm::vec3 side = std::fabs(axis.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
  // The helper axis switches from x to z when the quiver lies within about 26 degrees of x, since
  // a cross product of nearly parallel vectors is too short to normalise reliably.
  const glm::vec3 z = glm::normalize(glm::cross(side, axis));
  const glm::vec3 x = glm::cross(axis, z);
  auto& arrows = point.make_child<Node3D>("FlechasDelCarcaj");
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(x * unit, 0.0f);
  t[1] = glm::vec4(axis * unit, 0.0f);
  t[2] = glm::vec4(z * unit, 0.0f);
  t[3] = glm::vec4(mouth, 1.0f);
  arrows.set_transform(t);
  const Skins::SkinDef& skin_def = Weapons::skin_look(owner_.skin);
  const auto shaft = Kit::material(skin_def.shaft.empty() ? "c9b48a" : skin_def.shaft);
  const auto feather = Kit::material(skin_def.chi.empty() ? "7dffb0" : skin_def.chi, 0.9);
  // Five arrows stand 72 degrees apart on a ring of radius 0.018; the second is at about x 0.0056,
  // z 0.0171. Each feather turns by its arrow's angle.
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

// The seat is computed from the left hand's rest pose whichever bone the socket follows, so the
// socket belongs on that hand for the paper to lie as intended.
void RigBody::build_talisman() {
  Node3D* point = owner_.socket("TalismanSocket");
  if (!point || !dynamic_cast<anim::BoneAttachment*>(point) || !skeleton_) return;
  talisman_ = &seat(*point, 1, "Talisman");
  const auto paper = Kit::material("f1e2b0", 0.35);
  const auto seal = Kit::material(Classes::stats(owner_.hero).trim, 1.6);
  Kit::part(*talisman_, Kit::box({0.075f, 0.004f, 0.17f}), paper, {0, 0, 0.07f}).cast_shadow =
      false;
  // The seal is 0.002 thicker than the paper, so its face does not share a plane with the paper's
  // and flicker.
  Kit::part(*talisman_, Kit::box({0.035f, 0.006f, 0.1f}), seal, {0, 0, 0.08f}).cast_shadow = false;
}

void RigBody::sync_holster_layers() {
  if (!owner_.holster || !owner_.holster->clip_driven() || !tree_) return;
  const int now = static_cast<int>(owner_.holster->state());
  // Layers are switched once per change of state; without this check they would be requested again
  // on each frame.
  if (now == holster_seen_) return;
  switch (owner_.holster->state()) {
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

// While the owner runs and the action has a torso layer, the legs stay in the run state and the
// action plays above them, remembered in torso_action_ so it can be switched off later. Otherwise
// the action takes the whole body.
void RigBody::enter_state_machine(std::string_view action) {
  anim::StateMachine* m = Assets::playback(tree_);
  if (!m) return;
  if (owner_.state == BodyState::RUN && Assets::has_torso(tree_, action)) {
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
  // Travelling to the state already playing would not start the swing again, so a repeated attack
  // goes to a twin state. A third attack finds the twin playing and returns to the first, so
  // chained attacks alternate.
  if (m->current_state() == target && action == "attack")
    target = std::string(Assets::REPEAT_OF_ATTACK);
  // Travel needs a playing state to leave from, so an idle or empty machine is started directly.
  if (m->current_state().empty() || !m->is_playing()) {
    m->start_state(target);
  } else {
    m->travel(target);
  }
}

void RigBody::set_level(int level) {
  owner_.lod = level;
  // Clears time saved during an earlier far spell, so it is not played back in one jump when the
  // body is far again.
  lod_saved_ = 0.0;
  // A far body's tree waits to be told; the two-hand aim sleeps beyond the near range.
  if (tree_)
    tree_->update =
        level == 2 ? anim::AnimationTree::Update::MANUAL : anim::AnimationTree::Update::EVERY_FRAME;
}

void RigBody::level_of_detail(double delta) {
  ++lod_frames_;
  if (lod_frames_ % Humanoid::LOD_EVERY == 0) {
    const render::Camera3D* camera = render::current_camera(owner_);
    // Without a camera the distance counts as zero, which selects the nearest and most detailed
    // level.
    const float d = camera ? glm::distance(camera->eye_position(), owner_.global_position()) : 0.0f;
    const int level = d < Humanoid::LOD_MID ? 0 : (d < Humanoid::LOD_FAR ? 1 : 2);
    if (level != owner_.lod) set_level(level);
  }
  if (owner_.lod != 2 || !tree_) return;
  // Skipped frames add up here: with a step of 3, three frames of 0.016 s become one advance of
  // 0.048 s.
  lod_saved_ += delta;
  if (lod_frames_ % Humanoid::FAR_STEP == 0) {
    // A third of the frames, the whole time: far bodies keep their pace.
    tree_->advance(static_cast<float>(lod_saved_));
    lod_saved_ = 0.0;
  }
}

void RigBody::frame(double delta) {
  level_of_detail(delta);
  const bool armed_running =
      owner_.action_time() > 0.0 &&
      std::find(Humanoid::ARMED_ACTIONS.begin(), Humanoid::ARMED_ACTIONS.end(), owner_.action()) !=
          Humanoid::ARMED_ACTIONS.end();
  if (armed_running) {
    // The owner is running but the action holds the whole body, so the legs cannot show the run.
    // Such an action may be cut as soon as it recovers, without asking the priority rules.
    const bool whole_body_run = owner_.state == BodyState::RUN && torso_action_.empty();
    if (ActionPriority::cancels(name_of(owner_.state)) || whole_body_run) {
      // A marker in the clip sets when the action may be cut, and a negative time means there is
      // none, so the moment is derived from the action's hits. With a length of 1.0, 0.3 left and
      // an opening at 0.6, the elapsed 0.7 counts as recovering.
      double open = ClipMarkers::time(owner_.hero, owner_.action(), "cancel_open");
      if (open < 0.0) {
        open = ActionPriority::cancel_open(owner_.hits_of(owner_.action()));
      }
      const bool recovering = owner_.action_length() - owner_.action_time() >= open;
      if (recovering && (whole_body_run || ActionPriority::interrupts(
                                               owner_.action(), name_of(owner_.state), recovering)))
        end_action();
    }
  }
  tick_holster(delta);
  sync_holster_layers();
  // Runs after the cancel above, so an action cut in this frame loses its torso layer at once
  // instead of playing on over the run.
  if (owner_.action_time() <= 0.0 && !torso_action_.empty()) {
    Assets::torso(tree_, torso_action_, false);
    torso_action_.clear();
  }
  const bool mining = owner_.state == BodyState::MINE;
  if (holder_) holder_->set_visible(!mining);
  if (off_holder_) off_holder_->set_visible(!mining);
  // With a holster the talisman shows only past half of its weight, read after the holster was
  // ticked for this frame.
  if (talisman_)
    talisman_->set_visible(!mining && (!owner_.holster || owner_.holster->weight() > 0.5));
  // Trails draw only inside the hero's trail window of the armed action still running (a
  // cancel above may have ended it).
  const bool trailing = armed_running && owner_.action_time() > 0.0 &&
                        StrikeTiming::trail_on(owner_.hero, owner_.action(),
                                               owner_.action_length() - owner_.action_time());
  for (BladeTrail* t : trails_) t->active = trailing;
  anim::StateMachine* m = Assets::playback(tree_);
  const std::string_view named = name_of(owner_.state);
  // Once no action is running the body returns to the state matching its movement. A state the
  // machine does not have is ignored, leaving the current clip in place.
  if (m && owner_.action_time() <= 0.0 && m->has_state(named) && m->current_state() != named)
    m->travel(named);
  // The inputs must be set before pose_weapons(), or the guard and the two-hand aim would work
  // from the previous frame's values.
  drive_pose_modifiers();
  owner_.pose_weapons(delta);
  if (pickaxe_) {
    pickaxe_->set_visible(mining);
    pickaxe_->step(delta);
  }
  if (bow_) {
    bow_->set_visible(!mining);
    bow_->step(delta);
  }
}

}  // namespace zerav
