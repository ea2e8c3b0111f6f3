// The main scene controller's input from the world (scripts/main, input section): the keys,
// buttons, wheel, motion and touch drags the interface did not take become actions, screens,
// camera moves, click targeting and click-to-walk; it also builds the movement-target ring,
// answers the NPC dialogue's shortcuts and runs the developer previews on F7 to F9.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/input/input.hpp"
#include "scripts/client_nodes.hpp"
#include "scripts/input_bindings.hpp"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zerav {

class SessionState;
class LocalPlayer;
class WorldViews;

class WorldInput {
 public:
  WorldInput(const ClientNodes& nodes, const SessionState& session, LocalPlayer& player,
             WorldViews& views)
      : nodes_(nodes), session_(session), player_(player), views_(views) {}

  // The graphics profile key (the controller applies the next profile).
  std::function<void()> toggle_quality;
  // A story walk to an NPC (a click on one, a shortcut) and the hunt at the first camp.
  std::function<void(std::string_view npc)> visit;
  std::function<void()> hunt;

  // `_unhandled_input`: one event the interface left.
  void unhandled(input::InputEvent& e);
  // `_click`: a click at a screen point picks a player or an NPC, or walks to the ground.
  void click(glm::vec2 screen);
  // `_shortcut`: a shortcut button of the NPC dialogue.
  void shortcut(const std::string& action);
  // The developer previews (joined; loot and effects also need the local avatar).
  void preview_loot(double seconds = InputBindings::LOOT_SECONDS);
  void preview_forge();
  void preview_effects();

  // `_build_marker`: the ring that marks the movement target, hidden.
  static std::unique_ptr<Node3D> build_marker();

  InputBindings::Pointer pointer;
  int preview_hero = -1;
  int preview_chest = -1;
  int preview_forge_case = -1;

 private:
  void key(input::InputEvent& e);
  glm::vec2 view_size() const;
  glm::vec3 camera_forward() const;
  const ClientNodes& nodes_;
  const SessionState& session_;
  LocalPlayer& player_;
  WorldViews& views_;
};

}  // namespace zerav
