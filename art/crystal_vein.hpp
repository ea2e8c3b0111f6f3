// A crystal vein of the shared world: a ring of base rocks, violet crystal shards, their light,
// an energy column and a ground rune, rising sparkles, and a banner naming the clan that holds
// it. The main scene shows or hides the crystals with the vein's charges, marks it while it is
// mined (falling chips, a stronger column, arcs) and names the holding clan.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/core/random.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

namespace ui {
class Label3D;
}

class CrystalVein : public Node3D {
 public:
  static constexpr std::string_view CRYSTAL = "7d45e8";
  static constexpr double ARC_EVERY = 0.16;
  static constexpr std::string_view NEUTRAL = "8a55f0";
  static constexpr std::string_view OWN = "3fd8a0";
  static constexpr std::string_view RIVAL = "ff5a3c";

  CrystalVein();
  void set_active(bool active);
  void set_mining(bool mining);
  // The holding clan's name ("" for none) and whether it is the local player's clan.
  void set_holder(std::string_view clan, bool mine);
  bool active() const { return active_; }
  bool mining() const { return mining_; }
  const std::string& holder() const { return holder_; }

  // What the build made, for tests.
  Node3D* crystals() const { return crystals_; }
  render::OmniLight3D* light() const { return light_; }
  render::MeshInstance3D* column() const { return column_; }
  render::MeshInstance3D* rune() const { return rune_; }
  ui::Label3D* banner() const { return banner_; }
  render::CPUParticles3D* sparkle() const { return sparkle_; }
  render::CPUParticles3D* chips() const { return chips_; }

 protected:
  void ready() override;

 private:
  void process(double delta) override;

  Node3D* crystals_ = nullptr;
  render::OmniLight3D* light_ = nullptr;
  render::MeshInstance3D* column_ = nullptr;
  render::MeshInstance3D* rune_ = nullptr;
  ui::Label3D* banner_ = nullptr;
  render::CPUParticles3D* sparkle_ = nullptr;
  render::CPUParticles3D* chips_ = nullptr;
  bool active_ = true;
  bool mining_ = false;
  std::string holder_;
  bool mine_ = false;
  double arc_left_ = 0.0;
  Pcg32 rng_{7};
};

}  // namespace zerav
