/*
 * Reuses effect scenes through a table of weak references, one list per kind. play() takes an idle
 * copy or makes one, places and tunes it, then starts it; its finished signal leads to
 * give_back(), which hides and lists it again. The world node owns the copies throughout.
 */
#include "vfx/fx_pool.hpp"

#include "engine/core/weak_ref.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"

#include <map>
#include <vector>

namespace zerav::FxPool {

namespace {

using Idle = std::vector<WeakRef<PackScene>>;

std::map<PackKind, Idle>& idle() {
  static std::map<PackKind, Idle> table;
  return table;
}

Idle& idle_of(PackKind scene) {
  Idle& list = idle()[scene];
  // Copies freed with their world leave the list before anything looks at it.
  std::erase_if(list, [](const WeakRef<PackScene>& r) { return !r.valid(); });
  return list;
}

void give_back(PackKind scene, const WeakRef<PackScene>& ref) {
  PackScene* instance = ref.get();
  if (!instance) return;
  Idle& list = idle_of(scene);
  // The limit counts idle copies of this kind across all worlds, so a ninth is freed.
  if (list.size() >= MAX_IDLE) {
    instance->queue_free();
    return;
  }
  instance->hide();
  list.push_back(ref);
}

PackScene* take(PackKind scene, Node3D& world) {
  Idle& list = idle_of(scene);
  for (auto it = list.begin(); it != list.end(); ++it) {
    PackScene* p = it->get();
    if (p && p->parent() == &world) {
      list.erase(it);
      return p;
    }
  }
  return nullptr;
}

}  // namespace

PackScene* play(PackKind scene, Node3D* world, const glm::vec3& at) {
  if (!world || !world->is_inside_tree()) return nullptr;
  PackScene* instance = take(scene, *world);
  if (!instance) {
    auto made = PackScene::instance(scene);
    // Both flags must be set before add_child(): ready() would otherwise start the scene unplaced,
    // and a hit spark would free itself instead of returning here.
    made->auto_free = false;
    made->autoplay = false;
    instance = &world->add_child(std::move(made));
    const WeakRef<PackScene> ref(instance);
    instance->finished.connect(*instance, [scene, ref] { give_back(scene, ref); });
  }
  // Must precede play(), which records the position as the start of the flight.
  instance->set_position(world->to_local(at));
  instance->show();
  tune(*instance);
  instance->play();
  return instance;
}

void tune(PackScene& instance) {
  instance.set_quality(Graphics::fx_quality());
  const bool lights = Graphics::fx_lights();
  instance.for_each_descendant([lights](Node& n) {
    if (auto* l = dynamic_cast<render::Light3D*>(&n)) l->set_visible(lights);
  });
}

size_t idle_count(PackKind scene) {
  return idle_of(scene).size();
}

}  // namespace zerav::FxPool
