// The spell bolt of casting heroes: a projectile shaped by the hero (a lotus, a leaf or a
// talisman) that spins about its flight and leaves a spark trail, on the flight rule of
// projectiles.
#pragma once

#include "art/arrow.hpp"

#include <glm/vec3.hpp>

#include <string_view>

namespace zerav {

class SpellBolt : public Projectile {
 public:
  static constexpr int TRAIL_AMOUNT = 18;
  static constexpr float HEAVY_SIZE = 1.5f;

  struct Look {
    std::string_view hero;
    std::string_view shape;
    double spin;  // rad/s about the flight
  };
  // By hero; any other hero takes the lotus.
  static constexpr Look SHAPES[] = {
      {"lyra", "loto", 6.0}, {"mei", "hoja", 18.0}, {"suyin", "talisman", 9.0}};

  static std::string_view shape_for(std::string_view hero);
  static double spin_for(std::string_view shape);
  // A bolt under `world` from `from` to `to` (world points) in the colour, with its trail when
  // `sparks` is set.
  static SpellBolt& shoot(Node3D& world, const glm::vec3& from, const glm::vec3& to,
                          const glm::vec3& color, std::string_view hero, bool heavy = false,
                          bool sparks = true);

  SpellBolt();

  std::string_view shape = "loto";
  // The spinning body that carries the visible parts.
  Node3D* body() const { return body_; }

 private:
  void flown(double delta) override;
  void build(const glm::vec3& color, bool heavy, bool sparks);

  Node3D* body_ = nullptr;
};

}  // namespace zerav
