// The valley map: a square, north-up map of the domain the player is in, over a relief picture
// baked from the shared terrain (one per domain for the run, baked on a worker thread before the
// map first needs it), with the ponds, the safe circle, the veins' contested circles, the
// scenery, the travel route, the live markers of its source (veins, monsters, players and the
// own arrow), the portal and the names. A left press inside the map reports the world point.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"
#include "ui/minimap.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <vector>

namespace zerav {

class ValleyMap : public ui::Control {
 public:
  static constexpr int PIXELS = 220;
  static inline const ui::Color LOW = ui::rgb(0x1d2c25);
  static inline const ui::Color HIGH = ui::rgb(0x5c7058);
  static inline const ui::Color PATH = ui::rgb(0x8c7552);
  static constexpr double EDGE = 4.0;  // the map shows the domain's half side less this
  static constexpr double PICK_MARGIN = 2.0;

  ValleyMap();

  // The widget whose live fields are drawn; none by default.
  Minimap* source = nullptr;
  // The path follower's remaining waypoints.
  std::vector<glm::vec3> route;
  Signal<glm::vec3> picked;

  int domain() const;
  float side() const;
  // Half the side shown, in metres, for a domain.
  static double half_shown(int domain);
  glm::vec2 to_map(glm::vec3 at) const;
  glm::vec3 to_world(glm::vec2 at) const;
  static std::string vein_name(int index);
  // Handles a left press at a widget point: true (and `picked`) when it lies on the map.
  bool press(glm::vec2 at);

  // The relief picture of a domain, baked here and now (the worker's job; tests and benchmarks
  // call it).
  static render::Image bake_relief(int domain);
  // The cached relief of a domain, or none while its bake runs; the first ask starts it.
  static std::shared_ptr<render::Texture> relief(int domain);
  // Starts the bakes of every domain so that the first opening finds them done.
  static void prepare_reliefs();
  // Waits for the bake of a domain (tests and benchmarks).
  static std::shared_ptr<render::Texture> relief_now(int domain);

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;
  void enter_tree() override;
  void process(double delta) override;

 private:
  void draw_ground(ui::Canvas& c) const;
  void draw_scenery(ui::Canvas& c) const;
  void draw_route(ui::Canvas& c) const;
  void draw_markers(ui::Canvas& c) const;
  void draw_labels(ui::Canvas& c) const;
};

}  // namespace zerav
