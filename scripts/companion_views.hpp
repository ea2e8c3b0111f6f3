// The spirit companions that follow the players: one small creature body per player with a
// companion, tinted from the spirit catalogue, trailing its owner at a fixed offset and
// dashing at a target when the server reports a companion strike. Rebuilt from the player
// entries of every snapshot.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/weak_ref.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace zerav {

class AvatarView;
class Beast;
struct PlayerRow;

class CompanionViews : public Node3D {
 public:
  static constexpr glm::vec2 OFFSET{1.3f, 1.6f};  // along x and z of the owner
  static constexpr double FOLLOW = 5.0;
  static constexpr double DASH_TIME = 0.35;
  static constexpr double DASH_WINDUP = 0.25;

  struct Pet {
    std::string id;
    WeakRef<Beast> body;
    WeakRef<AvatarView> owner;
    double dash_left = 0.0;
    glm::vec3 dash_to{0.0f};
  };

  CompanionViews();

  void sync(std::span<const PlayerRow> players, const std::map<int64_t, AvatarView*>& avatars);
  // A companion strike: the owner's companion dashes to `at`.
  void strike(int64_t owner, const glm::vec3& at);
  bool has_pet(int64_t owner) const { return pets_.count(owner) > 0; }
  Beast* body_of(int64_t owner) const;
  // Re-colours a creature body: each standard material's colour times `tint` (a merged body
  // takes the tint as its figure's own).
  static void tint(Beast& body, const glm::vec3& tint);

  void step(double delta);

 private:
  void process(double delta) override { step(delta); }
  void drop(int64_t owner);

  std::map<int64_t, Pet> pets_;
};

}  // namespace zerav
