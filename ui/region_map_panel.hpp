// The region map ("Mapa Regional, Nv. 1 a 100"): the continent of the open-world regions as
// numbered nodes on the painted picture, joined by roads and portals, with icons for each
// region's farming spots, veins, bosses and rooms, the fort of its first built vein, the weekly
// siege countdown, the ring of the selected region's numbered spots with the route to the chosen
// one, and a card on hover or tap. Beside it the side panel plans walking trips and fast travel
// for the selected region. Requests leave as signals; the HUD closes the screens and re-emits
// them.
//
// Sections: constants and records, inputs, selection, the canvas (region_map_panel.cpp), the
// side panel (region_map_side.cpp).
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "shared/teleports.hpp"
#include "ui/hud.hpp"
#include "ui/ui_style.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class RegionMapCanvas;

class RegionMapPanel : public GameScreen {
 public:
  // --- Sizes and colours ----------------------------------------------------------------------
  static constexpr std::string_view ART = "assets/ui/map/continent.jpg";
  static constexpr std::string_view NODE_SHEET = "assets/regions/nodos_recursos.jpg";
  static constexpr float NODE_RADIUS = 27.0f;
  static constexpr float ICON_RADIUS = 8.0f;
  static constexpr float ICON_STEP = 21.0f;
  static constexpr int ICONS_PER_ROW = 4;
  static constexpr float RING_RADIUS = 82.0f;
  static constexpr float RING_ARC = 0.75f;  // of a full turn
  static constexpr float MARKER_RADIUS = 10.0f;
  static constexpr float CARD_WIDTH = 272.0f;
  static constexpr double REBUILD = 0.4;
  static constexpr float SIDE_WIDTH = 400.0f;
  static inline const ui::Color ROAD = ui::rgb(0xc9a24e);
  static inline const ui::Color PORTAL = ui::rgb(0x6fc7e8);
  static inline const ui::Color FARM_ICON = ui::rgb(0xff8a4c);
  static inline const ui::Color CRYSTAL_ICON = ui::rgb(0x7fd8ff);
  static inline const ui::Color STEEL_ICON = ui::rgb(0xa9a3b8);
  static inline const ui::Color BOSS_ICON = ui::rgb(0xe0463a);
  static inline const ui::Color ROOM_ICON = ui::rgb(0xa97cff);
  static inline const ui::Color ROUTE = ui::rgb(0x7fe0a8);
  static inline const ui::Color SIEGE = ui::rgb(0xff5a3c);

  struct Legend {
    std::string_view word;
    const ui::Color* colour;
  };
  static inline const std::array<Legend, 8> LEGEND = {{{"Farmeo", &FARM_ICON},
                                                       {"Cristal Zerav", &CRYSTAL_ICON},
                                                       {"Hierro Abisal", &STEEL_ICON},
                                                       {"Jefe", &BOSS_ICON},
                                                       {"Sala", &ROOM_ICON},
                                                       {"Camino", &ROAD},
                                                       {"Portal", &PORTAL},
                                                       {"Asedio", &SIEGE}}};
  static constexpr std::string_view DIMMED = "Apagado = todavía sin monstruos o veta en el mundo";

  struct Filter {
    std::string_view caption, key;
  };
  static constexpr std::array<Filter, 3> FILTERS = {
      {{"Todo", "all"}, {"Farmeo", "farm"}, {"Vetas", "vein"}}};
  struct NodeKind {
    std::string_view kind, caption;
    int cell;
  };
  static constexpr std::array<NodeKind, 3> NODE_KINDS = {{{"cristal_zerav", "Cristal Zerav", 0},
                                                          {"hierro_abisal", "Hierro Abisal", 1},
                                                          {"flujo_vital", "Flujo Vital", 2}}};

  // One thing shown above a region node: a region spot ("farm", "vein"), a boss or a room.
  struct MapIcon {
    std::string kind, id, resource;
    bool built = false;
    glm::vec2 at{0.0f};
  };
  // One numbered design spot on the selected region's ring.
  struct RingMarker {
    std::string id;
    int number = 0;
    glm::vec2 at{0.0f};
    Dict spot;
  };

  RegionMapPanel();

  // --- Inputs (read at the next redraw or rebuild) --------------------------------------------
  int64_t player_level = 1;
  glm::vec3 player_position{0.0f};
  int64_t level = 999;
  double since_travel = 999.0;
  int64_t gold = 0;
  int64_t quest_step = Teleports::ALL_DONE;
  List visited, owners, attackers, progress;
  std::string dominion, lords;
  Dict siege;
  int64_t clock_offset = 0;
  int64_t tax = 0;

  // --- Requests -------------------------------------------------------------------------------
  Signal<glm::vec3, const std::string&, const std::string&> trip_requested;  // point, mode, label
  Signal<const std::string&> teleport_requested;
  Signal<> stop_requested;
  Signal<> valley_requested;

  // --- Selection ------------------------------------------------------------------------------
  std::string selected, selected_spot;
  const std::string& hovered() const { return hovered_; }
  const std::string& pinned() const { return pinned_; }
  const std::string& filter() const { return filter_; }
  void select(std::string_view region_id, std::string_view spot_id = "");
  void open() override;
  void refresh() override {}
  void refresh_status() override {}

  // --- The canvas -----------------------------------------------------------------------------
  RegionMapCanvas& canvas() const { return *canvas_; }
  glm::vec2 region_at(const Dict& region) const;
  std::vector<MapIcon> icon_positions(const Dict& region) const;
  std::vector<RingMarker> spot_ring(const Dict& region) const;
  // Pointer input in canvas points (the canvas hands its events here).
  void hover(std::optional<glm::vec2> at);
  void press(glm::vec2 at);
  // The siege banner's text for the window, the local clock (with the offset) and the zone's
  // minutes from UTC; "" for none.
  static std::string banner_text(const Dict& window, int64_t now, int64_t bias);
  int redraws() const { return redraws_; }

  // --- The side panel -------------------------------------------------------------------------
  void set_filter(std::string_view key);
  static bool shows(std::string_view chosen, std::string_view kind);
  std::vector<ui::Button*> list_entries() const;
  std::vector<ui::Control*> node_cards() const;
  std::vector<ui::Control*> boss_cards() const;
  // The travel buttons of the detail box, in order.
  std::vector<ui::Button*> travel_buttons() const;
  // The fast-travel button's lines, state and tooltip for a node (pure).
  struct Travel {
    std::string text, tooltip;
    bool disabled = false;
    int64_t price = 0;
  };
  Travel travel_of(const Dict& node) const;
  // The travel nodes the box lists for a region and a chosen design spot.
  static List travel_nodes(std::string_view region_id, std::string_view spot_id);
  // Rebuilds the panel when what it shows changed (`force`: always), keeping its scroll.
  void rebuild(bool force = true);
  int rebuilds() const { return rebuilds_; }
  ui::ScrollContainer& side_scroll() const { return *scroll_; }
  const std::string& title_line() const { return title_->text(); }
  const std::string& summary_line() const { return summary_->text(); }
  std::vector<std::string> note_lines() const;
  std::vector<std::string> detail_lines() const;
  ui::Button* filter_chip(size_t i) const { return chips_[i]; }

 private:
  friend class RegionMapCanvas;
  void process(double delta) override;
  void build_page();
  void build_side(ui::Control& parent);
  std::string signature() const;
  void fill_lineup(const Dict& region);
  void fill_bosses(const Dict& region);
  void fill_nodes(const Dict& region);
  void fill_list(const Dict& region);
  void fill_detail(const Dict& region);
  void fill_travel(ui::Control& parent, const Dict& region, std::string_view spot_id);
  void trip(glm::vec3 point, std::string_view mode, std::string_view label);
  void redraw();

  std::string hovered_, pinned_, filter_ = "all";
  double countdown_ = 0.0;
  int redraws_ = 0, rebuilds_ = 0;
  std::string shown_;  // the signature of the panel's last content
  RegionMapCanvas* canvas_ = nullptr;
  ui::ScrollContainer* scroll_ = nullptr;
  ui::TextureRect* picture_ = nullptr;
  ui::GridContainer* lineup_ = nullptr;
  ui::HBoxContainer* bosses_ = nullptr;
  ui::HBoxContainer* nodes_ = nullptr;
  ui::Label* title_ = nullptr;
  ui::Label* summary_ = nullptr;
  ui::VBoxContainer* notes_ = nullptr;
  ui::VBoxContainer* detail_ = nullptr;
  ui::VBoxContainer* list_ = nullptr;
  std::array<ui::Button*, 3> chips_{};
};

// The map area on the left of the region map: draws the continent, the nodes and their marks,
// and passes the pointer to the screen.
class RegionMapCanvas : public ui::Control {
 public:
  explicit RegionMapCanvas(RegionMapPanel& screen);
  void redraw() { queue_redraw(); }
  // The fitted rectangle of the picture in the canvas (the whole canvas without a picture).
  UI::Rect2 fitted() const;

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;
  void on_hover_changed(bool hovered) override;

 private:
  void draw_paths(ui::Canvas& c) const;
  void draw_node(ui::Canvas& c, const Dict& region) const;
  void draw_fort(ui::Canvas& c, const Dict& region, glm::vec2 at) const;
  void draw_icon(ui::Canvas& c, const RegionMapPanel::MapIcon& icon, bool chosen) const;
  void draw_ring(ui::Canvas& c) const;
  void draw_banner(ui::Canvas& c) const;
  void draw_legend(ui::Canvas& c) const;
  void draw_card(ui::Canvas& c) const;
  RegionMapPanel& screen_;
};

}  // namespace zerav
