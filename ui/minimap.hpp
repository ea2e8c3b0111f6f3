// The small map in the top-right corner of the game HUD: the domain the local player stands in,
// north up, over a terrain picture drawn from the game's own terrain; the vein lines, the
// portal, the safe disc, the veins with their charge and owner, monsters, other players, the own
// arrow and the quest pin, in a round frame with a compass or a square one with zoom buttons.
// It is the client's one holder of the live map state, which the map screen reads too.
//
// Sections: the widget (constants, state, operations, projection rules), the terrain pictures,
// the quest marker.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace zerav {

class Minimap : public ui::Control {
 public:
  static constexpr float DIAMETER = 168.0f;
  static constexpr float RADIUS = DIAMETER / 2.0f - 4.0f;  // 80: the map's radius or half side
  static constexpr float PIN_MARGIN = 9.0f;
  static constexpr std::array<float, 3> ZOOMS = {1.0f, 1.8f, 3.0f};
  static constexpr float ZOOM_BUTTON = 48.0f;
  static constexpr float RING_HOLE = 97.0f / 128.0f;
  // Compass letters and their screen angles in degrees (0 = right, 90 = down).
  struct Letter {
    std::string_view text;
    float degrees;
  };
  static constexpr std::array<Letter, 4> COMPASS = {
      {{"N", 270.0f}, {"E", 0.0f}, {"S", 90.0f}, {"O", 180.0f}}};

  Minimap();

  // --- Live map state (the map screen reads it) ---------------------------------------------
  List players;  // player entries: id, pos, dead
  List veins;    // extractions left per vein index
  List beasts;   // monster rows with kind: pos, dead, kind
  List owners;   // clan name per vein index, "" for none
  std::string my_clan;
  int64_t my_id = 0;
  double my_yaw = 0.0;
  int domain = 0;
  float zoom = 1.0f;

  void refresh(const List& new_players, const List& new_veins, int64_t id, double yaw,
               const List& new_beasts);
  // The local player's compass bearing in degrees whenever the facing changes.
  Signal<double> heading_changed;
  // The quest pin; none without one. A different value redraws.
  void set_objective(std::optional<glm::vec3> at);
  const std::optional<glm::vec3>& objective() const { return objective_; }
  void set_square(bool on);
  bool square() const { return square_; }
  void set_zoom_level(int index);
  int zoom_level() const { return level_; }
  glm::vec3 own_position() const { return own_; }
  ui::Button& zoom_in() { return *zoom_in_; }
  ui::Button& zoom_out() { return *zoom_out_; }
  int redraws() const { return redraws_; }

  // --- Projection rules ---------------------------------------------------------------------
  // The centre of a zoomed view: the player's x and z each kept within origin +- (half -
  // half / level), y 0.
  static glm::vec3 focus_point(glm::vec3 player, glm::vec3 origin, float half, float level);
  struct Region {
    glm::vec2 centre{0.5f}, size{1.0f};
  };
  // The shown part of the terrain picture in image fractions.
  static Region view_region(glm::vec3 focus, glm::vec3 origin, float half, float level);
  struct Pin {
    glm::vec2 at{0.0f};
    bool outside = false;
    glm::vec2 dir{0.0f, -1.0f};
  };
  // The objective's place on a map of radius r around c: stopped PIN_MARGIN inside the rim.
  static Pin pin(glm::vec2 c, float r, glm::vec2 at);
  // Degrees from north (world -z), clockwise: 0 north, 90 east, +-180 south, -90 west.
  static double bearing(double yaw);
  // Pixels per metre of a domain at a zoom.
  static float scale_of(int domain, float zoom);
  // A world point on the map, for the current domain, zoom and own position.
  glm::vec2 to_map(glm::vec3 world) const;
  bool inside(glm::vec2 map_point) const;

  // --- Terrain pictures ----------------------------------------------------------------------
  // The domain's picture, or none while it is being drawn (once per domain for the process,
  // on a worker thread) or for an index outside the four domains.
  static std::shared_ptr<render::Texture> terrain(int index);
  // The picture drawn here and now (the worker's job; benchmarks time it).
  static render::Image draw_terrain(int index, int side = TERRAIN_SIDE);
  static constexpr int TERRAIN_SIDE = 192;

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void redraw();
  glm::vec3 focus() const;
  void draw_base(ui::Canvas& c, glm::vec2 centre, float r);
  void draw_world(ui::Canvas& c, glm::vec2 centre, float r);
  void draw_objective(ui::Canvas& c, glm::vec2 centre, float r);
  void draw_square_frame(ui::Canvas& c, float r);
  void draw_round_frame(ui::Canvas& c, glm::vec2 centre, float r);
  void draw_compass(ui::Canvas& c, glm::vec2 centre, float radius, bool ticks);

  std::optional<glm::vec3> objective_;
  bool square_ = false;
  int level_ = 0;
  glm::vec3 own_{0.0f};
  ui::Button* zoom_in_ = nullptr;
  ui::Button* zoom_out_ = nullptr;
  int redraws_ = 0;
};

// The world point the minimap pins for the current chronicle quest: none for an empty quest,
// the giver while its requirements are not met, else by the quest's type.
namespace QuestMarker {

std::optional<glm::vec3> point(const Dict& quest, bool ready);

}  // namespace QuestMarker

}  // namespace zerav
