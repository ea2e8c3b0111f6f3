/*
 * Runs each freeze on two timers: the first marks and pauses the visible bodies, the second starts
 * from there and releases them. Both work from one list of weak references, and the mark decides
 * whether a release still applies.
 */
#include "art/hit_stop.hpp"

#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"

#include <cmath>

namespace zerav::HitStop {

int64_t clock_ms(const SceneTree& tree) {
  // The small nudge keeps a product that rounds to just under 250 from counting as 249.
  return static_cast<int64_t>(std::floor(tree.time() * 1000.0 + 1e-6));
}

bool is_frozen(const Node& body) {
  return body.has_meta(META);
}

namespace {

void thaw(SceneTree& tree, const std::vector<WeakRef<Node3D>>& bodies) {
  const int64_t now = clock_ms(tree);
  for (const auto& ref : bodies) {
    Node3D* body = ref.get();
    if (!body || !body->has_meta(META)) continue;
    // With a mark of 1500, a release at 1400 leaves the body frozen, since 1500 exceeds 1420.
    if (body->get_meta(META).as_int() > now + EXTENDED_MS) continue;
    body->remove_meta(META);
    // The monster view hides far monsters and switches them off itself: leave those off.
    if (body->is_visible()) body->set_paused(false);
  }
}

}  // namespace

void apply(SceneTree& tree, const std::vector<Node3D*>& models, double delay, double seconds) {
  std::vector<WeakRef<Node3D>> bodies;
  bodies.reserve(models.size());
  for (Node3D* m : models)
    if (m) bodies.emplace_back(m);
  if (bodies.empty()) return;
  SceneTree* t = &tree;
  tree.create_timer(std::max(delay, 0.0), [t, bodies, seconds] {
    const int64_t until = clock_ms(*t) + static_cast<int64_t>(seconds * 1000.0);
    for (const auto& ref : bodies) {
      Node3D* body = ref.get();
      if (!body || !body->is_visible_in_tree()) continue;
      body->set_meta(META, Value(until));
      body->set_paused(true);
    }
    t->create_timer(seconds, [t, bodies] { thaw(*t, bodies); });
  });
}

}  // namespace zerav::HitStop
