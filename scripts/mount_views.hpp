// The mounts under mounted players: one creature body per rider, tinted from the mount table,
// under the rider's avatar view, turning and walking with the rider's body and lifting the rider
// by its seat height. Rebuilt from the player entries of every snapshot.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/weak_ref.hpp"

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace zerav {

class AvatarView;
class Beast;
struct PlayerRow;

class MountViews : public Node3D {
 public:
  static constexpr double SEAT_PER_SCALE = 0.55;
  static constexpr double MOVING_SPEED = 0.8;

  struct Ride {
    std::string id;
    WeakRef<Beast> body;
    WeakRef<AvatarView> rider;
  };

  MountViews();

  void sync(std::span<const PlayerRow> players, const std::map<int64_t, AvatarView*>& avatars);
  bool riding(int64_t player) const { return rides_.count(player) > 0; }
  Beast* body_of(int64_t player) const;

  void step(double delta);

 private:
  void process(double delta) override { step(delta); }
  void drop(int64_t player);

  std::map<int64_t, Ride> rides_;
};

}  // namespace zerav
