// The HUD's side of the two maps: their requests closed into the HUD's signals, the valley map
// drawing the minimap's live fields, and the records that reach the region map.
#include "shared/teleports.hpp"
#include "ui/hud.hpp"
#include "ui/map_screen.hpp"
#include "ui/region_map_panel.hpp"

namespace zerav {

void Hud::wire_maps() {
  auto* map = static_cast<MapScreen*>(screen(ScreenId::MAP));
  auto* regions = static_cast<RegionMapPanel*>(screen(ScreenId::REGIONS));
  // The valley map reads the minimap through this pointer, so the game layer has to exist before
  // build_screens gets here.
  map->map->source = layer->minimap;
  map->travel_requested.connect(*this, [this](glm::vec3 point) {
    // The screens close before the signal goes out, so its listeners run with the map already
    // shut. The trip and stop requests keep the same order.
    close_screens();
    travel_requested.emit(point);
  });
  const auto stop = [this] {
    close_screens();
    stop_travel_requested.emit();
  };
  map->stop_requested.connect(*this, stop);
  regions->stop_requested.connect(*this, stop);
  map->regions_requested.connect(*this, [this] { open_screen("regions"); });
  regions->trip_requested.connect(
      *this, [this](glm::vec3 point, const std::string& mode, const std::string& label) {
        close_screens();
        trip_requested.emit(point, mode, label);
      });
  regions->teleport_requested.connect(*this, [this](const std::string& id) { teleport_to(id); });
  regions->valley_requested.connect(*this, [this] { open_screen("map"); });
}

void Hud::feed_maps(std::string_view kind, const Value& value) {
  auto& regions = *static_cast<RegionMapPanel*>(screen(ScreenId::REGIONS));
  // Static, so that d can refer to an empty Dict that outlives the expression when the value is a
  // list or null.
  static const Dict NONE;
  const Dict& d = value.is_dict() ? value.dict() : NONE;
  if (kind == "player") {
    const Dict& entry = d.sub("entry");
    regions.level = entry.get_int("level", 1);
    // A missing "tp_since" reads as the whole PVP_SPOT_WAIT having gone by, not as a journey made
    // just now.
    regions.since_travel = entry.get_float("tp_since", Teleports::PVP_SPOT_WAIT);
  } else if (kind == "progress") {
    regions.gold = d.get_int("gold");
  } else if (kind == "travel") {
    // This kind is a list and not a dict, which is why the method takes the raw value; d is empty
    // here.
    regions.visited = value.list_or_empty();
  } else if (kind == "war") {
    // The same record also reaches the clan screen in feed_screens and the minimap in set_war,
    // each reading "owners" for itself.
    regions.owners = d.sub_list("owners");
    regions.dominion = d.get_text("dominion");
    regions.attackers = d.sub_list("attackers");
    regions.progress = d.sub_list("progress");
    regions.siege = d.sub("siege");
    regions.clock_offset = d.get_int("offset");
    regions.lords = d.get_text("lords");
    regions.tax = d.get_int("tax");
  }
}

}  // namespace zerav
