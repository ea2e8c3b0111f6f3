/*
 * Hangs a looping particle emitter on a node for as long as a status lasts. on_effect turns a
 * notice into a target and a key, and show_on extends the running effect or attaches one from
 * _take, which reuses a pooled pivot or builds a new one. process drives tick, which ends finished
 * effects and passes their pivots to _give for the pool. live_ is keyed by target key and status,
 * pool_ by status alone, and end times are milliseconds of the scene clock.
 */
#include "vfx_hd/status_fx.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <glm/gtc/constants.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerav::StatusFx {

namespace {

// Relies on _build making the emitter the pivot's first child.
render::CPUParticles3D* emitter_of(Node3D& pivot) {
  return pivot.child_count() ? dynamic_cast<render::CPUParticles3D*>(pivot.child(0)) : nullptr;
}

// Walks the whole subtree for the highest box corner, measured in the target's own space. A hidden
// node is skipped with its children, and particle emitters are left out so that sparks do not
// raise the result.
void highest_top(const Node& n, const glm::mat4& to_target, float& top) {
  for (size_t i = 0; i < n.child_count(); ++i) {
    const Node* c = n.child(i);
    const auto* v3 = c->as_node3d();
    if (v3 && !v3->is_visible()) continue;
    const auto* vis = dynamic_cast<const render::VisualInstance3D*>(c);
    if (vis && !dynamic_cast<const render::CPUParticles3D*>(c)) {
      const render::Aabb box = vis->local_aabb();
      if (!box.empty()) {
        top = std::max(top, box.transformed(to_target * vis->global_transform()).max.y);
      }
    }
    highest_top(*c, to_target, top);
  }
}

}  // namespace

const Spec* spec_of(std::string_view status) {
  for (const Spec& s : STATES) {
    if (s.status == status) return &s;
  }
  return nullptr;
}

// Any name but the two tested gets 16. The limit counts running effects over all targets together.
size_t cap(std::string_view profile) {
  if (profile == "equilibrado") return 8;
  if (profile == "rendimiento") return 4;
  return 16;
}

StatusFx::~StatusFx() = default;

int64_t StatusFx::now_ms() const {
  return tree() ? static_cast<int64_t>(std::llround(tree()->time() * 1000.0)) : 0;
}

void StatusFx::on_effect(const Dict& notice, const std::map<int64_t, Node3D*>& monsters,
                         const std::map<int64_t, Node3D*>& players) {
  const std::string status = notice.get_text("fx");
  Node3D* target = nullptr;
  std::string key;
  // An id missing from the table gives null, which show_on turns down.
  auto look = [](const std::map<int64_t, Node3D*>& table, int64_t id) -> Node3D* {
    const auto it = table.find(id);
    return it == table.end() ? nullptr : it->second;
  };
  if (notice.has("monster")) {
    const int64_t id = notice.get_int("monster");
    target = look(monsters, id);
    // The prefix keeps the two id ranges apart: monster 7 is "m:7" and player 7 is "p:7".
    key = "m:" + std::to_string(id);
  } else if (notice.has("player")) {
    const int64_t id = notice.get_int("player");
    target = look(players, id);
    key = "p:" + std::to_string(id);
  }
  (void)show_on(target, key, status, notice.get_float("left", 0.0));
}

Node3D* StatusFx::show_on(Node3D* target, const std::string& key, std::string_view status,
                          double left, int64_t now) {
  const Spec* spec = spec_of(status);
  if (!HdFx::ENABLED || !spec || !target || target->is_queued_for_deletion() || left <= 0.0)
    return nullptr;
  // A negative time stands for the scene clock.
  if (now < 0) now = now_ms();
  const int64_t until = now + static_cast<int64_t>(left * 1000.0);
  const std::string id = key + "|" + std::string(status);
  if (const auto it = live_.find(id); it != live_.end()) {
    Live& e = it->second;
    if (e.node && e.target.get() == target) {
      // A renewal never shortens an effect: one running until 12500 ms that is renewed at 11000
      // for 1 second keeps 12500, not 12000.
      e.until = std::max(e.until, until);
      return e.node.get();
    }
  }
  // Ended effects are cleared before the count, so they do not hold places under the cap. A
  // renewal has returned by now and is not refused by a full list.
  tick(now);
  if (live_.size() >= cap(HdFx::profile())) return nullptr;
  std::unique_ptr<Node3D> made = _take(*spec);
  // Cancels the target's scale so the sparks keep their size: a target scaled by 2 gets a pivot
  // scaled by 0.5. The floor of 0.01 prevents a division by zero.
  const float sx = std::max(target->scale().x, 0.01f);
  made->set_position({0.0f, _height(*target, *spec), 0.0f});
  made->set_rotation({0.0f, 0.0f, 0.0f});
  made->set_scale(glm::vec3(1.0f / sx));
  Node3D& node = target->add_child(std::move(made));
  if (auto* e = emitter_of(node)) e->restart();
  live_[id] = Live{WeakRef<Node3D>(node), WeakRef<Node3D>(*target), until};
  return &node;
}

void StatusFx::tick(int64_t now) {
  for (auto it = live_.begin(); it != live_.end();) {
    const Live& e = it->second;
    if (e.until > now && e.node && e.target && !e.target->is_queued_for_deletion()) {
      ++it;
      continue;
    }
    // Status and node are read out before the erase, which destroys the entry that both come from.
    const std::string status = it->first.substr(it->first.find('|') + 1);
    Node3D* node = e.node.get();
    it = live_.erase(it);
    _give(status, node);
  }
}

void StatusFx::clear() {
  // A time beyond any real end, so each effect counts as over and takes the normal way back to the
  // pool. Halving leaves room for arithmetic on it.
  tick(std::numeric_limits<int64_t>::max() / 2);
}

size_t StatusFx::pooled(std::string_view status) const {
  const auto it = pool_.find(status);
  return it == pool_.end() ? 0 : it->second.size();
}

void StatusFx::process(double delta) {
  if (live_.empty()) return;
  tick(now_ms());
  for (auto& [id, e] : live_) {
    Node3D* pivot = e.node.get();
    if (!pivot) continue;
    const double spin = pivot->get_meta("spin").as_float(0.0);
    if (spin == 0.0) continue;
    glm::vec3 r = pivot->rotation();
    // The spin is in radians per second, and the remainder keeps the angle within one turn, where
    // a float stays precise.
    r.y = static_cast<float>(std::fmod(r.y + spin * delta, glm::two_pi<double>()));
    pivot->set_rotation(r);
  }
}

std::unique_ptr<Node3D> StatusFx::_take(const Spec& spec) {
  auto& list = pool_[std::string(spec.status)];
  while (!list.empty()) {
    std::unique_ptr<Node3D> n = std::move(list.back());
    list.pop_back();
    if (!n) continue;
    // The quality may have changed while the emitter was pooled, so its amount is set again and
    // emission, stopped by _give, is turned back on.
    if (auto* e = emitter_of(*n)) _tune(*e, spec);
    return n;
  }
  return _build(spec);
}

void StatusFx::_give(std::string_view status, Node3D* node) {
  if (!node || node->is_queued_for_deletion()) return;
  Node* parent = node->parent();
  // Detaching hands over ownership. From here, an early return destroys the pivot, which is how a
  // full pool gets rid of it.
  std::unique_ptr<Node> owned = parent ? parent->remove_child(*node) : nullptr;
  if (!owned) return;
  auto& list = pool_[std::string(status)];
  if (list.size() >= POOL) return;  // freed here
  if (auto* e = emitter_of(*node)) e->set_emitting(false);
  list.emplace_back(static_cast<Node3D*>(owned.release()));
}

std::unique_ptr<Node3D> StatusFx::_build(const Spec& spec) {
  auto pivot = std::make_unique<Node3D>(std::string(PIVOT));
  pivot->set_meta("spin", glm::two_pi<double>() * spec.spin);
  auto& e = pivot->make_child<render::CPUParticles3D>("Chispas");
  HdFx::EffectLayer layer{{"shape", spec.shape},
                          {"color", spec.color},
                          {"core", spec.core},
                          {"intensity", spec.intensity},
                          {"size_end", spec.size_end}};
  e.material_override = HdFx::_sprite_mat(HdFx::EffectContext{}, layer, spec.shape, true);
  e.multimesh->mesh = render::mesh_of(render::quad_surface({spec.size, spec.size}));
  // Particles move with the pivot, so they follow the target and turn with the spin.
  e.local_coords = true;
  e.one_shot = false;
  e.explosiveness = 0.0f;
  e.lifetime_randomness = 0.3f;
  e.cast_shadow = false;
  e.shape = render::CPUParticles3D::Shape::RING;
  e.ring_axis = {0.0f, 1.0f, 0.0f};
  e.ring_height = 0.0f;
  e.direction = {0.0f, 1.0f, 0.0f};
  e.spread = 15.0f;
  e.angle_min = 0.0f;
  e.angle_max = 360.0f;
  _tune(e, spec);
  return pivot;
}

// Holds the settings applied on both building and reuse. A ring of 0.5 emits between 0.45 and 0.5,
// and speeds start at 70 percent of the given one.
void StatusFx::_tune(render::CPUParticles3D& e, const Spec& spec) {
  e.set_amount(HdFx::particle_count(spec.count, HdFx::quality()));
  e.lifetime = spec.life;
  e.ring_radius = spec.ring;
  e.ring_inner_radius = 0.9f * spec.ring;
  e.initial_velocity_min = 0.7f * spec.speed;
  e.initial_velocity_max = spec.speed;
  e.gravity = spec.gravity;
  e.set_emitting(true);
}

// The result is in the target's own units. Dividing the lift by the scale keeps it constant in the
// world: 0.3 on a target scaled by 2 becomes 0.15. At the feet the lift is used as given and grows
// with the target.
float StatusFx::_height(Node3D& target, const Spec& spec) {
  const float s = std::max(target.scale().y, 0.01f);
  if (spec.at == "feet") return spec.lift;
  const float head = _head(target);
  if (spec.at == "body") return 0.55f * head + spec.lift / s;
  return head + spec.lift / s;
}

// Tries the target's own answer, then the stored one, and measures last because that walks the
// subtree.
float StatusFx::_head(Node3D& target) {
  if (const auto* h = dynamic_cast<const HeadHeight*>(&target)) return h->head_height();
  if (target.has_meta(HEAD_META)) return static_cast<float>(target.get_meta(HEAD_META).as_float());
  float top = std::numeric_limits<float>::lowest();
  highest_top(target, glm::inverse(target.global_transform()), top);
  // Covers a target with no visible shapes yet. The default is not stored, so a later call
  // measures again; a real height is stored and then reused.
  if (top <= 0.2f) return HEAD;
  target.set_meta(HEAD_META, static_cast<double>(top));
  return top;
}

}  // namespace zerav::StatusFx
