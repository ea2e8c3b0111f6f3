/*
 * Turns the owner's requests into timed actions and hands the visible work to the one body worn.
 * build() or build_on() picks that body through wear(), and from then on calls about blade, look
 * and pose are passed to it. play_action() either starts an action at once or parks it until the
 * weapon is drawn; step() counts both down and then lets the body pose its frame. The accessors at
 * the end answer from the body worn and give null, zero or an empty list when it is the other
 * kind.
 */
#include "art/humanoid.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "art/back_carry.hpp"
#include "art/blade_trail.hpp"
#include "art/character_assets.hpp"
#include "art/figure_body.hpp"
#include "art/kit.hpp"
#include "art/rig_body.hpp"
#include "art/strike_timing.hpp"
#include "art/weapons.hpp"
#include "shared/classes.hpp"
#include "shared/items.hpp"
#include "shared/looks.hpp"

namespace zerav {

namespace BodyParts {

// A private, shared-by-colour fabric: the kit colour with softer highlights, both faces and a
// rim of light so robes read against dark ground.
MatRef fabric(std::string_view hex) {
  static std::map<std::string, std::shared_ptr<render::StandardMaterial>, std::less<>> cache;
  if (auto it = cache.find(hex); it != cache.end()) return it->second;
  // Works on a duplicate, so the kit's own material for this colour keeps its settings.
  auto m = Kit::material(hex)->duplicate();
  m->roughness = 0.72f;
  m->state.cull = render::CullMode::DISABLED;
  m->rim_enabled = true;
  m->rim = 0.4f;
  m->rim_tint = 0.55f;
  cache.emplace(std::string(hex), m);
  return m;
}

std::shared_ptr<render::Mesh> turned_mesh(std::span<const Station> profile) {
  static std::map<std::string, std::shared_ptr<render::Mesh>> cache;
  std::string key;
  // Profiles that agree to four decimals share one mesh.
  for (const Station& s : profile) key += fmt::format("{:.4f},{:.4f};", s.radius, s.height);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  constexpr int COLS = 18;
  std::vector<glm::vec3> pos, nrm;
  std::vector<uint32_t> idx;
  const size_t n = profile.size();
  for (size_t i = 0; i < n; ++i) {
    // The end rings use themselves as the missing neighbour, which gives a one-sided slope there.
    const Station& before = profile[i == 0 ? 0 : i - 1];
    const Station& after = profile[i + 1 < n ? i + 1 : i];
    const float dh = after.height - before.height, dr = after.radius - before.radius;
    for (int k = 0; k < COLS; ++k) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(k) / COLS;
      const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
      pos.push_back(out * profile[i].radius + glm::vec3(0, profile[i].height, 0));
      // Square to the slope between the neighbouring rings. A straight wall running down from
      // height 1 to 0 has dh -1 and dr 0, which gives the plain outward direction; that direction
      // also stands in when both differences are zero.
      glm::vec3 normal = out * -dh + glm::vec3(0, 1, 0) * dr;
      nrm.push_back(glm::length(normal) > 1e-9f ? glm::normalize(normal) : out);
    }
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    for (uint32_t k = 0; k < COLS; ++k) {
      // The modulo joins column 17 back to column 0, so the ring closes without a doubled seam.
      const uint32_t a = i * COLS + k, b = i * COLS + (k + 1) % COLS;
      // Outward in front for a profile that runs downward, as every body profile does.
      idx.insert(idx.end(), {a, b, a + COLS, b, b + COLS, a + COLS});
    }
  }
  auto mesh = render::make_surface_mesh(std::move(pos), std::move(idx), std::move(nrm));
  cache.emplace(key, mesh);
  return mesh;
}

render::MeshInstance3D& turned(Node3D& at, std::span<const Station> profile, MatRef mat,
                               float squash, glm::vec3 offset) {
  return Kit::part(at, turned_mesh(profile), Weapons::two_sided(mat), offset, glm::vec3(0.0f),
                   {1.0f, 1.0f, squash});
}

}  // namespace BodyParts

void HumanoidBody::add_socket(std::string name, Node3D& point) {
  owner_.sockets_.emplace_back(std::move(name), &point);
}

void HumanoidBody::set_weapon_node(Node3D& weapon) {
  owner_.weapon_ = &weapon;
}

void HumanoidBody::end_action() {
  owner_.action_time_ = 0.0;
}

void HumanoidBody::tick_holster(double delta) {
  if (!owner_.holster) return;
  // An action still running or a strike waiting for the draw counts as busy, even while the
  // owner's state is IDLE.
  const bool idle =
      owner_.state == BodyState::IDLE && owner_.action_time_ <= 0.0 && owner_.pending_.empty();
  owner_.holster->tick(delta, idle);
}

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
    // build_on() returns early on a body already marked built, so the mark is taken back before
    // the model is handed over.
    built_ = false;
    build_on(std::move(rig));
    return;
  }
  wear(std::make_unique<FigureBody>(*this));
}

void Humanoid::build_on(std::unique_ptr<Node3D> model) {
  if (built_ || !model) return;
  built_ = true;
  hero = Classes::sanitize(hero);
  look = Looks::sanitize(Value(look));
  wear(std::make_unique<RigBody>(*this, std::move(model)));
}

void Humanoid::wear(std::unique_ptr<HumanoidBody> body) {
  body_ = std::move(body);
  // Both typed pointers are set before the body builds, so calls back into this object during
  // build() already find it; the cast that does not match leaves its pointer null.
  rig_ = dynamic_cast<RigBody*>(body_.get());
  figure_body_ = dynamic_cast<FigureBody*>(body_.get());
  body_->build();
}

void Humanoid::set_trail_life(double seconds) {
  trail_life_ = seconds;
  if (rig_)
    for (BladeTrail* t : rig_->trails()) t->life = seconds;
}

Node3D* Humanoid::socket(std::string_view name) const {
  for (const auto& [n, node] : sockets_)
    if (n == name) return node;
  return nullptr;
}

Node3D* Humanoid::cast_point() const {
  if (Node3D* t = talisman()) return t;
  // The kind is asked for only once built, because the hero's name is sanitized there.
  const std::string_view kind = built_ ? weapon_kind() : std::string_view();
  if ((kind == "orb" || kind == "fan") && weapon_ && weapon_->is_inside_tree()) return weapon_;
  return nullptr;
}

bool Humanoid::has_blade() const {
  return body_ && body_->has_blade();
}

std::shared_ptr<render::Material> Humanoid::blade_material() const {
  return body_ ? body_->blade_material() : nullptr;
}

void Humanoid::show_blade(std::shared_ptr<render::Material> shown) {
  if (body_) body_->show_blade(std::move(shown));
}

void Humanoid::set_weapon(int rarity) {
  // Rarity starts at 0, so a first call with 0 leaves the blade as the body made it. Without a
  // blade nothing is recorded, so the same rarity can be set again later.
  if (rarity == rarity_ || !has_blade()) return;
  rarity_ = rarity;
  const size_t r = static_cast<size_t>(std::clamp(rarity, 0, Items::RARITIES - 1));
  const std::string_view hex = rarity == 0 ? Weapons::STEEL : Items::RARITY_COLORS[r];
  // Rarity 2 gives 0.15 + 0.70 = 0.85.
  auto mat = Kit::material(hex, 0.15 + 0.35 * rarity, 0.9);
  // While the mining glow shows, the new material waits in saved_blade_ and appears when the glow
  // ends.
  if (glowing_) {
    saved_blade_ = mat;
  } else {
    show_blade(mat);
  }
}

void Humanoid::set_look(std::string_view code) {
  // The procedural figure keeps its robe colours; only a rig's texture is repainted.
  look = Looks::sanitize(Value(std::string(code)));
  if (body_) body_->show_look();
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
  // Starting at once also drops a strike still waiting, so it cannot fire later on top of this
  // action.
  pending_.clear();
  pending_left_ = 0.0;
  begin_action(action);
}
std::vector<double> Humanoid::hits_of(std::string_view action) const {
  if (action == "attack" && !attack_hits.empty()) return attack_hits;
  return StrikeTiming::hits(hero, action);
}

void Humanoid::begin_action(std::string_view action) {
  if (action == "attack") {
    const std::vector<double> hits = hits_of("attack");
    const double last = hits.empty() ? 0.0 : hits.back();
    // Time runs from the start of the previous attack, not its end. With a last hit at 0.5 s, an
    // attack begun at 0.8 s moves to the next of three steps and one at 1.0 s restarts at 0;
    // another action in between also restarts it, as action_ then differs.
    const bool chains = action_ == "attack" && since_attack_ <= last + 0.4;
    combo_ = chains ? (combo_ + 1) % 3 : 0;
    since_attack_ = 0.0;
  }
  action_ = std::string(action);
  action_time_ = default_action_time(action);
  // The default length is only a proposal; the body returns the one that counts.
  if (body_) action_time_ = body_->begin_action(action, action_time_);
  action_length_ = action_time_;
}

void Humanoid::step(double delta) {
  // Counts down before the pending strike starts, so that an action begun in this step keeps its
  // full length.
  action_time_ = std::max(0.0, action_time_ - delta);
  since_attack_ += delta;
  if (!pending_.empty()) {
    pending_left_ -= delta;
    if (pending_left_ <= 0.0) {
      // Moved to a local first, because begin_action() takes a view and pending_ is cleared before
      // the call.
      const std::string next = std::move(pending_);
      pending_.clear();
      pending_left_ = 0.0;
      begin_action(next);
    }
  }
  if (!built_ || !body_) return;
  apply_mining_glow();
  body_->frame(delta);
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
  // Seats go back first, so the stages work from the weapon's place in the hand rather than last
  // frame's blended one.
  for (BackCarry* c : carriers_) c->restore_seat();
  for (auto& [stage, run] : weapon_poses_) {
    if (body_ && !body_->runs(stage)) continue;
    run(delta);
  }
  for (BackCarry* c : carriers_) c->blend(delta);
}

void Humanoid::apply_mining_glow() {
  if (!has_blade()) return;
  const bool mine = state == BodyState::MINE;
  // Acts only on the change of state, so the saved material is the blade's own and not the glow
  // itself.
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

// ---- What each body shows ---------------------------------------------------------------------

namespace {

// Accessors that return references need an object that outlives the call when the other body is
// worn.
const Humanoid::Joints NO_JOINTS;
const std::vector<Humanoid::ClothPivot> NO_CLOTH;
const std::vector<BladeTrail*> NO_TRAILS;

}  // namespace

Node3D* Humanoid::model() const {
  return rig_ ? rig_->model() : nullptr;
}

anim::AnimationTree* Humanoid::tree() const {
  return rig_ ? rig_->tree() : nullptr;
}

render::ShaderRectTarget* Humanoid::recolour_target() const {
  return rig_ ? rig_->recolour_target() : nullptr;
}

Node3D* Humanoid::talisman() const {
  return rig_ ? rig_->talisman() : nullptr;
}

Node3D* Humanoid::quiver() const {
  return rig_ ? rig_->quiver() : nullptr;
}

const std::vector<BladeTrail*>& Humanoid::trails() const {
  return rig_ ? rig_->trails() : NO_TRAILS;
}

const Humanoid::Joints& Humanoid::joints() const {
  return figure_body_ ? figure_body_->joints() : NO_JOINTS;
}

const std::vector<Humanoid::ClothPivot>& Humanoid::cloth() const {
  return figure_body_ ? figure_body_->cloth() : NO_CLOTH;
}

double Humanoid::drag() const {
  return figure_body_ ? figure_body_->drag() : 0.0;
}

double Humanoid::clock() const {
  return figure_body_ ? figure_body_->clock() : 0.0;
}

FigureMesh* Humanoid::figure() const {
  return figure_body_ ? figure_body_->figure() : nullptr;
}

}  // namespace zerav
