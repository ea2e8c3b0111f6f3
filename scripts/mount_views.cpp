/*
 * Keeps one creature under each mounted player: sync() makes the rides match the snapshot, and
 * step() copies the rider's body position and yaw to the mount. The rider's view owns the mount
 * and rides hold only weak references, so either may vanish between snapshots; drop() is where
 * entries leave the map.
 */
#include "scripts/mount_views.hpp"

#include "art/beast.hpp"
#include "art/humanoid.hpp"
#include "scripts/avatar.hpp"
#include "scripts/companion_views.hpp"
#include "scripts/player_rows.hpp"
#include "shared/mount_rules.hpp"

#include <set>

namespace zerav {

MountViews::MountViews() : Node3D("Monturas") {}

Beast* MountViews::body_of(int64_t player) const {
  const auto it = rides_.find(player);
  return it == rides_.end() ? nullptr : it->second.body.get();
}

void MountViews::sync(std::span<const PlayerRow> players,
                      const std::map<int64_t, AvatarView*>& avatars) {
  std::set<int64_t> seen;
  for (const PlayerRow& p : players) {
    const std::string id = p.text("mount");
    const auto view = avatars.find(p.id());
    const MountRules::Mount* mount = id.empty() ? nullptr : MountRules::find(id);
    if (!mount || view == avatars.end() || !view->second) continue;
    seen.insert(p.id());
    // A changed mount or a replaced avatar view drops the old ride, and the code below builds a
    // new one.
    if (auto it = rides_.find(p.id());
        it != rides_.end() && (it->second.id != id || it->second.rider.get() != view->second)) {
      drop(p.id());
    }
    if (rides_.count(p.id())) continue;
    AvatarView& rider = *view->second;
    auto body = std::make_unique<Beast>();
    body->kind = "wolf";
    body->look = std::string(mount->look);
    body->set_scale(glm::vec3(float(mount->scale)));
    CompanionViews::tint(*body, glm::vec3(mount->tint.r, mount->tint.g, mount->tint.b));
    Beast& b = rider.add_child(std::move(body));
    // A mount of scale 1.2 lifts its rider by 0.66.
    rider.seat = SEAT_PER_SCALE * mount->scale;
    rides_[p.id()] = Ride{id, WeakRef<Beast>(b), WeakRef<AvatarView>(rider)};
  }
  for (auto it = rides_.begin(); it != rides_.end();) {
    const int64_t player = it->first;
    // Advancing first keeps the iterator valid, since erasing from a std::map invalidates only the
    // erased entry.
    ++it;
    if (!seen.count(player)) drop(player);
  }
}

void MountViews::drop(int64_t player) {
  const auto it = rides_.find(player);
  if (it == rides_.end()) return;
  if (Beast* b = it->second.body.get()) b->queue_free();
  if (AvatarView* rider = it->second.rider.get()) rider->seat = 0.0;
  rides_.erase(it);
}

void MountViews::step(double) {
  for (auto it = rides_.begin(); it != rides_.end();) {
    AvatarView* rider = it->second.rider.get();
    Beast* body = it->second.body.get();
    if (!rider || !body) {
      const int64_t player = it->first;
      ++it;
      drop(player);
      continue;
    }
    ++it;
    const Humanoid* hero = rider->model;
    const glm::vec3 at = hero ? hero->position() : glm::vec3(0.0f);
    // Relative to the rider's view: the mount follows the hero's sideways offset but stays at
    // height zero.
    body->set_position({at.x, 0.0f, at.z});
    if (hero) body->set_rotation({0.0f, hero->rotation().y, 0.0f});
    body->moving = rider->ground_speed() > MOVING_SPEED;
  }
}

}  // namespace zerav
