// A two-bone IK solver as a skeleton pose modifier: chains of root, middle and end bones (an
// arm: upper arm, forearm, hand) whose end reaches for a target point while the middle joint
// bends toward a pole point. An unreachable target gets the chain stretched straight toward it;
// the influence blends every solved bone rotation with the animated one.
#pragma once

#include "engine/anim/skeleton.hpp"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace zerav::anim {

// The rotation that turns direction `from` onto direction `to` along the shortest arc (both
// normalised first; opposite directions turn half a turn about some perpendicular axis).
glm::quat shortest_arc(const glm::vec3& from, const glm::vec3& to);

class TwoBoneIK : public SkeletonModifier {
 public:
  struct Chain {
    std::string root, middle, end;
    glm::vec3 target{0.0f};  // world space
    glm::vec3 pole{0.0f};    // world space
    bool enabled = true;
  };

  explicit TwoBoneIK(std::string name = "TwoBoneIK") : SkeletonModifier(std::move(name)) {}

  // Adds a chain by bone names and returns its index. Chains whose bones the skeleton lacks
  // are skipped when solving.
  size_t add_chain(std::string root, std::string middle, std::string end);
  size_t chain_count() const { return chains_.size(); }
  Chain& chain(size_t i) { return chains_.at(i); }
  const Chain& chain(size_t i) const { return chains_.at(i); }
  void set_target(size_t i, const glm::vec3& world) { chains_.at(i).target = world; }
  void set_pole(size_t i, const glm::vec3& world) { chains_.at(i).pole = world; }

 protected:
  void modify(Skeleton& skeleton) override;

 private:
  void solve(Skeleton& skeleton, const Chain& c);
  std::vector<Chain> chains_;
};

}  // namespace zerav::anim
