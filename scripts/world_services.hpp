// Stand-ins for the world nodes the main scene controller builds at start-up whose real
// versions arrive with their own subsystems: companion and mount views, weather,
// status-effect overlays, the AUTO pilot and the town figures. Each offers the operations the
// controller calls, with the smallest behaviour that keeps the client whole (they hold state).
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/signal.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"

#include <glm/vec3.hpp>

#include <string>
#include <string_view>

namespace zerav {

class Main;

class Weather : public Node3D {
 public:
  Weather() : Node3D("Clima") {}
  void follow(const glm::vec3& point) { at_ = point; }
  const glm::vec3& at() const { return at_; }

 private:
  glm::vec3 at_{0.0f};
};

// AUTO: hunting and gathering flags; it acts through its `game` reference only.
class AutoPilot : public Node {
 public:
  AutoPilot() : Node("Auto") {}
  Main* game = nullptr;
  bool enabled = false;
  bool attack = false;
  bool gather = false;
  void set_kind(std::string_view kind, bool on);
  void reset() { enabled = attack = gather = false; }
};

// The town figures follow the graphics profile like the valley does.
class TownFolk : public Node3D, public Graphics::ProfileListener {
 public:
  TownFolk();
  void set_profile(std::string_view profile) override { profile_ = std::string(profile); }

 protected:
  void enter_tree() override;

 private:
  std::string profile_;
};

}  // namespace zerav
