// The map screen ("Mapa del Mundo"): the valley map of the domain the player is in, with a column
// of destinations (the refuge, the domain's three veins and its portal, each with its distance
// and the veins with their state), the stop button, the way to the region map and a help line.
// A press on the map or a destination asks to walk there.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "ui/hud.hpp"
#include "ui/world_map.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <string>

namespace zerav {

class MapScreen : public GameScreen {
 public:
  static constexpr double REFRESH = 0.25;
  static constexpr std::string_view HELP =
      "Tocá cualquier punto del mapa y tu cultivador va solo. Moverte a mano cancela el viaje.";

  MapScreen();

  Signal<glm::vec3> travel_requested;
  Signal<> stop_requested;
  Signal<> regions_requested;

  void refresh() override;
  void refresh_status() override {}
  // The point of destination i (0 refuge, 1 to 3 the domain's veins, 4 its portal) for the
  // widget's domain now.
  glm::vec3 destination(int i) const;

  ValleyMap* map = nullptr;
  ui::Button* destination_button(size_t i) const { return destinations_[i]; }
  ui::Button* stop_button() const { return stop_; }

 private:
  void process(double delta) override;
  void build_page();

  std::array<ui::Button*, 5> destinations_{};
  ui::Button* stop_ = nullptr;
  double countdown_ = 0.0;
};

}  // namespace zerav
