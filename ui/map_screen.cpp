/*
 * Offers travel targets in two ways, a point picked on the map or one of five destination buttons,
 * and passes both on as the same request signal without moving anyone itself. The map widget
 * supplies the current domain, the live data and the route. A timer rewrites the button texts from
 * that data while the screen is visible.
 */
#include "ui/map_screen.hpp"

#include "shared/domains.hpp"
#include "shared/rules.hpp"
#include "shared/world_map_manager.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <cmath>

namespace zerav {

MapScreen::MapScreen() : GameScreen("map", "Mapa del Mundo") {
  build_page();
}

void MapScreen::build_page() {
  build(title());
  map = &body->make_child<ValleyMap>();
  map->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  map->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  map->picked.connect(*this, [this](glm::vec3 point) { travel_requested.emit(point); });
  auto& col = body->make_child<ui::VBoxContainer>("Destinos");
  col.set_custom_minimum_size({330.0f, 0.0f});
  col.add_theme_constant_override("separation", 8);
  text(col, "Destinos", 20, UI::GOLD_LIGHT, true);
  for (size_t i = 0; i < destinations_.size(); ++i) {
    auto& b = col.make_child<ui::Button>("Destino");
    // Only the index is captured; the point is worked out on the press, so the same button serves
    // whichever domain the map shows then. Its caption is left empty for refresh().
    button(b, "", [this, i] { travel_requested.emit(destination(int(i))); });
    b.set_text_align(ui::HAlign::LEFT);
    b.add_theme_font_size_override("font_size", 15);
    destinations_[i] = &b;
  }
  stop_ = &button(col.make_child<ui::Button>("Detener"), "Detener viaje",
                  [this] { stop_requested.emit(); });
  button(col.make_child<ui::Button>("Regiones"), "Camino Nv. 1 a 100",
         [this] { regions_requested.emit(); });
  text(col, HELP, 14, UI::MUTED).set_autowrap(true);
}

// Assumes the widget's domain is a valid index into the centres. An index with no vein or portal
// behind it falls back to the domain's centre.
glm::vec3 MapScreen::destination(int i) const {
  const int d = map->domain();
  const glm::vec3 c = Domains::CENTERS[size_t(d)];
  if (i >= 1 && i <= 3) {
    // Veins lie in one table, three per domain: for d = 2, buttons 1 to 3 give 6 to 8. refresh()
    // repeats this formula for the names and states, so the two must change together.
    const size_t vein = size_t(3 * d + i - 1);
    if (vein >= Rules::VEINS.size()) return c;
    const glm::vec3 v = Rules::VEINS[vein];
    const glm::vec3 to_centre = c - v;
    const float len = std::hypot(to_centre.x, to_centre.z);
    // A vein exactly at the centre has no direction to step in, and dividing by its zero length
    // would give invalid coordinates.
    if (len <= 0.0f) return v;
    // The target is STANDOFF away from the vein on the side facing the centre. The direction is
    // flat, so the vein's own height is kept.
    return v + glm::vec3(to_centre.x, 0.0f, to_centre.z) / len * float(WorldMap::STANDOFF);
  }
  if (i == 4 && size_t(d) < Domains::PORTALS.size()) return Domains::PORTALS[size_t(d)].at;
  return c;
}

void MapScreen::process(double delta) {
  // The countdown also runs while the screen is hidden, so after a quarter of a second or more out
  // of sight the first visible frame refreshes at once.
  countdown_ -= delta;
  if (!is_visible() || countdown_ > 0.0) return;
  countdown_ = REFRESH;
  refresh();
}

// Without a source, or when the player's own id is not in its list, distances are measured from
// the world origin.
void MapScreen::refresh() {
  const Minimap* src = map->source;
  glm::vec3 me(0.0f);
  if (src) {
    for (const Value& v : src->players) {
      if (v.is_dict() && v.dict().get_int("id", -1) == src->my_id) {
        me = v.dict().get_vec3("pos");
        break;
      }
    }
  }
  const int d = map->domain();
  // A domain with no portal entry shows only its refuge; the vein and portal buttons are hidden
  // and their texts left alone.
  const bool field = size_t(d) < Domains::PORTALS.size();
  for (size_t i = 0; i < destinations_.size(); ++i) {
    ui::Button& b = *destinations_[i];
    b.set_visible(i == 0 || field);
    if (!b.is_visible()) continue;
    const glm::vec3 point = destination(int(i));
    std::string title;
    std::string detail = fmt::format("{} m", std::lround(Rules::flat_distance(me, point)));
    if (i == 0) {
      title = std::string(Domains::REFUGES[size_t(d)]);
      detail += ", zona segura";
    } else if (i == 4) {
      title = fmt::format("Portal a {}", Domains::NAMES[size_t(Domains::PORTALS[size_t(d)].to)]);
    } else {
      const size_t vein = size_t(3 * d + int(i) - 1);
      title = ValleyMap::vein_name(int(vein));
      if (src) {
        // Zero or less counts as exhausted. A vein with no entry in the list counts as open, and
        // with no source at all its state is left out.
        const bool spent = vein < src->veins.size() && src->veins[vein].as_int() <= 0;
        detail += spent ? ", agotada" : ", PvP abierto";
        const std::string owner = vein < src->owners.size() && src->owners[vein].is_text()
                                      ? src->owners[vein].as_text()
                                      : "";
        if (!owner.empty()) detail += fmt::format(", clan {}", owner);
      }
    }
    b.set_text(fmt::format("  {}\n  {}", title, detail));
  }
  stop_->set_visible(!map->route.empty());
}

}  // namespace zerav
