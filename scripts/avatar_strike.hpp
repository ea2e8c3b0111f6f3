// The combat and mining side of a player's view: the strike the server announces (its
// animation reusing the local prediction, its sound, the slash, wave, shots or arrow rain of a
// hero without layered effects), the moments its impacts land, the mining knock in rhythm and
// the burst of a finished extraction. One per avatar view, made on first use as its child.
#pragma once

#include "engine/core/node.hpp"
#include "scripts/avatar.hpp"

#include <glm/vec3.hpp>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

// What a strike's tier tells the view.
struct StrikeTier {
  double trail_duration = 0.35;  // life of the weapon trail
  bool ultimate = false;         // an ultimate's tier has 5 or more rings
};

class AvatarStrike : public Node {
 public:
  static constexpr double MINE_BEAT = 0.9;
  static constexpr float WAVE_RANGE = 5.0f;
  static constexpr float RAIN_REACH = 3.6f;
  static constexpr int RAIN_ARROWS = 14;

  // The sound player and the effects that are not in the view's world (tests replace them).
  struct Hooks {
    std::function<void(std::string_view id, const glm::vec3& at, double db, std::string_view bus,
                       double jitter)>
        sound;
    // Whether the layered effects draw this hero's slot (then the older impact visuals stay out).
    std::function<bool(std::string_view hero, std::string_view slot)> layered;
    // The local player's camera rig, for the blows' shake.
    std::function<void(double)> shake;
  };

  static AvatarStrike& of(AvatarView& view);
  explicit AvatarStrike(AvatarView& view);

  Hooks hooks;

  // A strike of this player. `at` is the target point.
  void strike(std::string_view kind, std::optional<glm::vec3> at, const StrikeTier& tier = {});
  // Seconds from now to each impact of the strike just given.
  std::vector<double> impact_times(std::string_view kind, std::optional<glm::vec3> at) const;
  bool own_impact() const;
  bool ranged() const;
  // An extraction completed: the burst at the nearest vein.
  void mined();

  int counter() const { return counter_; }
  double strike_elapsed() const { return elapsed_; }
  double mining_clock() const { return mine_clock_; }
  // Projectile flight between two points (the damage number waits for it).
  static double flight(const glm::vec3& from, const glm::vec3& to);
  static size_t nearest_vein(const glm::vec3& at);

 private:
  void process(double delta) override;
  void release(std::string_view kind, std::optional<glm::vec3> at, bool ultimate);
  void skill_vfx(std::string_view kind, std::optional<glm::vec3> at);
  void fire_slash(std::string_view kind, std::optional<glm::vec3> at, bool ultimate);
  void wave();
  void shoot(std::string_view kind, std::optional<glm::vec3> at);
  void arrow_rain();
  void play(std::string_view id, const glm::vec3& at, double db, std::string_view bus = "SFX",
            double jitter = 0.08);
  float facing() const;
  Node3D* world() const;

  AvatarView& view_;
  int counter_ = 0;
  double elapsed_ = 0.0;
  bool layered_ = false;
  double mine_clock_ = MINE_BEAT / 2;
  uint32_t rain_seed_ = 1;
};

}  // namespace zerav
