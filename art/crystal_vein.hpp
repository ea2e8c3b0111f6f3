// A crystal vein of the shared world: a ring of base rocks, violet crystal shards and their
// light. The main scene shows or hides the crystals with the vein's charges, marks it while it
// is mined and names the clan that holds it.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

class CrystalVein : public Node3D {
 public:
  static constexpr std::string_view CRYSTAL = "7d45e8";

  CrystalVein();
  void set_active(bool active);
  void set_mining(bool mining);
  // The holding clan's name ("" for none) and whether it is the local player's clan.
  void set_holder(std::string_view clan, bool mine);
  bool active() const { return active_; }
  bool mining() const { return mining_; }
  const std::string& holder() const { return holder_; }

 protected:
  void ready() override;

 private:
  Node3D* crystals_ = nullptr;
  render::OmniLight3D* light_ = nullptr;
  bool active_ = true;
  bool mining_ = false;
  std::string holder_;
};

}  // namespace zerav
