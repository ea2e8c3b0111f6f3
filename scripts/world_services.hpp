// Stand-ins for the world nodes the main scene controller builds at start-up whose real
// versions arrive with their own subsystems: companion and mount views, status-effect
// overlays and the AUTO pilot. Each offers the operations the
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

}  // namespace zerav
