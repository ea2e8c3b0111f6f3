// The attack flair: a skeleton pose modifier that gives a generic attack weight, a twist and a
// bend of the spine and a forward lunge of the hips, different for each step of the combo,
// rising fast to a peak and falling slower to nothing at the strike's end.
#pragma once

#include "engine/anim/skeleton.hpp"

#include <array>
#include <string>

namespace zerav {

class AttackFlair : public anim::SkeletonModifier {
 public:
  struct Offsets {
    double twist = 0.0;  // radians about the spine bones' own y axis
    double bend = 0.0;   // radians about their own x axis
    double lunge = 0.0;  // metres forward
  };
  static constexpr std::array<Offsets, 3> PEAKS = {
      {{0.45, 0.22, 0.06}, {-0.55, 0.12, 0.04}, {0.12, 0.3, 0.32}}};
  static constexpr double PEAK_AT = 0.35;
  static constexpr double HIP_HEIGHT = 0.95;

  explicit AttackFlair(std::string name = "Combo") : SkeletonModifier(std::move(name)) {}

  int combo = 0;
  double phase = -1.0;  // fraction of the strike elapsed; negative: off

  static Offsets offsets(int step, double fraction);
  void set_up(anim::Skeleton& skeleton);

 protected:
  void enter_tree() override;
  void modify(anim::Skeleton& skeleton) override;

 private:
  bool set_ = false;
  int spine_ = -1, chest_ = -1, hips_ = -1;
};

}  // namespace zerav
