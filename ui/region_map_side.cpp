// The region map's side panel: the selected region's picture, line-up, bosses and resource
// nodes, its texts, the chosen design spot with its fast-travel box, the spot filter and list,
// and the requests they make.
#include "engine/render/texture.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/domains.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "shared/events_db.hpp"
#include "shared/rules.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/world_map_manager.hpp"
#include "ui/region_map_panel.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

// A part of a picture shown covering the control (a portrait cut from a sheet).
class Cutout : public ui::Control {
 public:
  // source is in texture pixels and shown is the least size in the layout. A null texture is
  // accepted: the control then keeps its place and tooltip but paints nothing.
  Cutout(std::shared_ptr<render::Texture> texture, UI::Rect2 source, glm::vec2 shown)
      : ui::Control("Recorte"), texture_(std::move(texture)), source_(source) {
    set_custom_minimum_size(shown);
  }

 protected:
  void draw(ui::Canvas& c) override {
    // Also guards the divisions below, since a boss without a portrait comes with an empty source
    // rectangle as well as a null texture.
    if (!texture_) return;
    // Cover: keep the source's aspect and crop what overflows the control.
    const glm::vec2 s = size();
    // The larger ratio fills both directions. A 200 x 200 source in a 120 x 96 control gives
    // max(0.6, 0.48) = 0.6, so 200 x 160 source pixels are seen and 20 are cut from the top and
    // from the bottom.
    const float scale = std::max(s.x / source_.size.x, s.y / source_.size.y);
    const glm::vec2 seen = s / scale;
    const UI::Rect2 src(source_.position + (source_.size - seen) / 2.0f, seen);
    c.draw_texture_rect(texture_, UI::Rect2({0.0f, 0.0f}, s), ui::Color(1.0f), src);
  }

 private:
  std::shared_ptr<render::Texture> texture_;
  UI::Rect2 source_;
};

int metres(const glm::vec3& a, const glm::vec3& b) {
  // Rounds to the nearest metre, so 12.5 shows as 13.
  return int(std::lround(Rules::flat_distance(a, b)));
}

std::string without_prefix(std::string text, std::string_view prefix) {
  // rfind with position 0 only looks at the start, so the prefix is left alone elsewhere in the
  // text.
  if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
  return text;
}

std::string room_name(std::string_view id) {
  for (const auto& r : Events::ROOMS)
    if (r.id == id) return std::string(r.name);
  // An id missing from the table is shown as it is, so the note still names something.
  return std::string(id);
}

ui::PanelContainer& framed(ui::Control& parent, const ui::Color& border) {
  auto& box = parent.make_child<ui::PanelContainer>("Recuadro");
  box.add_theme_stylebox_override("panel",
                                  UI::box(ui::Color(0.035f, 0.05f, 0.08f, 0.9f), 12, border));
  return box;
}

}  // namespace

// Runs once. The containers are created here in their order from top to bottom and kept as plain
// pointers into the widget tree; rebuild() later empties and refills them without replacing them.
void RegionMapPanel::build_side(ui::Control& parent) {
  auto& scroll = parent.make_child<ui::ScrollContainer>("Panel");
  scroll.set_custom_minimum_size({SIDE_WIDTH, 0.0f});
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  scroll_ = &scroll;
  auto& col = scroll.make_child<ui::VBoxContainer>("Columna");
  col.add_theme_constant_override("separation", 10);
  picture_ = &col.make_child<ui::TextureRect>("Ambiente");
  picture_->set_stretch_mode(ui::StretchMode::KEEP_ASPECT_COVERED);
  picture_->set_custom_minimum_size({0.0f, 130.0f});
  lineup_ = &col.make_child<ui::GridContainer>("Monstruos");
  lineup_->set_columns(6);
  bosses_ = &col.make_child<ui::HBoxContainer>("Jefes");
  bosses_->add_theme_constant_override("separation", 8);
  nodes_ = &col.make_child<ui::HBoxContainer>("Nodos");
  nodes_->add_theme_constant_override("separation", 8);
  title_ = &text(col, "", 22, UI::GOLD_LIGHT, true);
  title_->set_autowrap(true);
  summary_ = &text(col, "", 14, UI::BONE);
  summary_->set_autowrap(true);
  notes_ = &col.make_child<ui::VBoxContainer>("Notas");
  notes_->add_theme_constant_override("separation", 2);
  detail_ = &col.make_child<ui::VBoxContainer>("Detalle");
  detail_->add_theme_constant_override("separation", 8);
  auto& chips = col.make_child<ui::HBoxContainer>("Filtros");
  chips.add_theme_constant_override("separation", 6);
  for (size_t i = 0; i < FILTERS.size(); ++i) {
    auto& b = chips.make_child<ui::Button>("Filtro");
    b.set_toggle_mode(true);
    // The click handler captures its own copy of the key, because it runs long after this loop has
    // ended.
    const std::string key(FILTERS[i].key);
    button(b, FILTERS[i].caption, [this, key] { set_filter(key); });
    chips_[i] = &b;
  }
  list_ = &col.make_child<ui::VBoxContainer>("Spots");
  list_->add_theme_constant_override("separation", 6);
  // The last two buttons only emit requests. They sit outside the refilled containers, so a
  // rebuild leaves them in place.
  button(col.make_child<ui::Button>("Detener"), "Detener viaje", [this] { stop_requested.emit(); });
  button(col.make_child<ui::Button>("Valle"), "Mapa del valle",
         [this] { valley_requested.emit(); });
}

void RegionMapPanel::set_filter(std::string_view key) {
  // An unknown key becomes "all", so filter_ holds one of the three chip keys and exactly one chip
  // is shown as on.
  filter_ = key == "farm" || key == "vein" ? std::string(key) : std::string("all");
  // Forced, because pressing the chip that is already on flips its toggle without changing the
  // filter; the rebuild sets it back to pressed.
  rebuild();
}

bool RegionMapPanel::shows(std::string_view chosen, std::string_view kind) {
  // A filter other than "farm" or "vein" lets all kinds through: "all" shows a vein, "farm" hides
  // it.
  return chosen == kind || (chosen != "farm" && chosen != "vein");
}

// Everything the panel's content depends on; the timer rebuilds only when it changes.
std::string RegionMapPanel::signature() const {
  std::string visited_ids;
  // The comma after each id keeps lists apart that would otherwise join to the same text, such as
  // "a", "bc" and "ab", "c".
  for (const Value& v : visited) visited_ids += v.as_text() + ",";
  const glm::vec3 p = player_position;
  // Values are rounded to what the reader can notice: the position to whole metres and the wait to
  // whole seconds, so standing still causes no rebuild and a running wait causes about one a
  // second. An input newly shown in the side panel must be added here, or the timer will leave its
  // old text standing. Inputs used only by the canvas don't belong here.
  return fmt::format("{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}|{}", selected, selected_spot, filter_,
                     std::lround(p.x), std::lround(p.z), level, gold, quest_step,
                     int(std::ceil(std::max(0.0, Teleports::PVP_SPOT_WAIT - since_travel))),
                     visited_ids, Domains::index_of(p), player_level);
}

void RegionMapPanel::rebuild(bool force) {
  // Until build_side() has run there is nothing to fill. An unknown region also returns early,
  // leaving the previous content and its signature untouched.
  if (!title_) return;
  const Dict& region = WorldMap::by_id(selected);
  if (region.empty()) return;
  std::string now = signature();
  if (!force && now == shown_) return;
  // Stored on forced rebuilds too, so the next timer tick doesn't repeat the same work.
  shown_ = std::move(now);
  ++rebuilds_;
  // Read before the containers are emptied, since the shorter content could pull the scroll
  // position back.
  const float scrolled = scroll_->scroll();
  title_->set_text(fmt::format("{}. {}", region.get_int("order"), region.get_text("name_es")));
  picture_->set_texture(render::Texture::load(region.get_text("art")));
  fill_lineup(region);
  fill_bosses(region);
  fill_nodes(region);
  summary_->set_text(WorldMap::summary(region) + "\n" +
                     (region.get_text("zone_type") == "safe_zone"
                          ? "Zona segura"
                          : "Zona disputada, PvP en vetas y claros de jefe"));
  clear(*notes_);
  const auto note = [this](std::string line) {
    // The line is made by text() and then set to wrap, because the notes can be longer than the
    // panel is wide.
    text(*notes_, line, 13, UI::MUTED).set_autowrap(true);
  };
  for (const Value& b : region.get("boss_ids").list_or_empty()) {
    const Dict boss = Bosses::by_index(b.as_int());
    note(fmt::format("Jefe {:02d}: {} (nivel {})", b.as_int(), boss.get_text("name_es"),
                     boss.get_int("recommended_level")));
  }
  for (const Value& r : region.get("access_rooms").list_or_empty()) {
    note(fmt::format("Acceso a {} (Menú, Salas)", room_name(r.as_text())));
  }
  const Dict& design = region.sub("design");
  const int64_t size_m = design.get_int("map_size_m");
  note(fmt::format("Diseño: {} x {} m, {} monstruos en {} spots, respawn {} s (élite {} s)", size_m,
                   size_m, design.get_int("active_mobs"), design.get_int("spot_count"),
                   design.sub("respawn_s").get_int("normal"),
                   design.sub("respawn_s").get_int("elite")));
  if (region.get_bool("valley_dominion")) note("Se disputa el Dominio del Valle");
  // Compares the region's domain with the one the player stands in now, which is why the domain is
  // part of the signature.
  if (region.get_int("domain") != Domains::index_of(player_position)) {
    note("Queda del otro lado del portal: el viaje lo cruza solo");
  }
  for (size_t i = 0; i < FILTERS.size(); ++i) {
    const bool on = FILTERS[i].key == filter_;
    // The state is set without a signal, so the chip's handler doesn't call set_filter() and start
    // another rebuild from inside this one.
    chips_[i]->set_pressed_no_signal(on);
    chips_[i]->add_theme_color_override("font_color", on ? UI::JADE : UI::BONE);
  }
  fill_list(region);
  fill_detail(region);
  // Keep the reader's place: the new content scrolls where the old one was.
  scroll_->update_layout();
  // The new maximum is known only after the layout update. If the reader was at 600 and the new
  // content scrolls to 350 at most, the panel ends at 350.
  scroll_->set_scroll(std::min(scrolled, scroll_->max_scroll()));
}

void RegionMapPanel::fill_lineup(const Dict& region) {
  // Emptied before any early return, so a region without a line-up sheet doesn't keep the
  // portraits of the last one.
  clear(*lineup_);
  const Dict& design = region.sub("design");
  const std::string sheet = design.get_text("lineup_sheet");
  const auto tex = sheet.empty() ? nullptr : render::Texture::load(sheet);
  if (!tex) return;
  for (const Value& t : design.get("types").list_or_empty()) {
    for (const Value& v : t.dict().get("varieties").list_or_empty()) {
      const Dict& variety = v.dict();
      const List& r = variety.get("portrait_rect").list_or_empty();
      // portrait_rect is x, y, width and height in sheet pixels; a variety without all four gets
      // no portrait.
      if (r.size() != 4) continue;
      auto& cut =
          lineup_->make_child<Cutout>(tex,
                                      UI::Rect2({float(r[0].as_float()), float(r[1].as_float())},
                                                {float(r[2].as_float()), float(r[3].as_float())}),
                                      glm::vec2(58.0f, 70.0f));
      const List& range = variety.get("level_range").list_or_empty();
      // A level range without two entries reads as 0-0, and elite varieties get an extra word at
      // the end.
      cut.set_tooltip_text(fmt::format(
          "{}, Nv. {}-{}{}", variety.get_text("name_es"), range.size() == 2 ? range[0].as_int() : 0,
          range.size() == 2 ? range[1].as_int() : 0, variety.get_bool("elite") ? ", élite" : ""));
    }
  }
}

void RegionMapPanel::fill_bosses(const Dict& region) {
  clear(*bosses_);
  const List& ids = region.get("boss_ids").list_or_empty();
  // An empty row is hidden so that it takes no space in the column.
  bosses_->set_visible(!ids.empty());
  for (const Value& b : ids) {
    const Dict boss = Bosses::by_index(b.as_int());
    auto& card = bosses_->make_child<ui::VBoxContainer>("Jefe");
    card.set_custom_minimum_size({120.0f, 0.0f});
    // Stays null when the boss has no portrait; the card then shows an empty frame above its name
    // and level, and the cards stay aligned.
    std::shared_ptr<render::Texture> tex;
    UI::Rect2 cell;
    if (const auto p = Bosses::portrait(boss)) {
      tex = render::Texture::load(p->sheet);
      cell = UI::Rect2({float(p->x), float(p->y)}, {float(p->width), float(p->height)});
    }
    auto& face = card.make_child<Cutout>(tex, cell, glm::vec2(120.0f, 96.0f));
    face.set_tooltip_text(fmt::format("Jefe {:02d}: {}, nivel {}", b.as_int(),
                                      boss.get_text("name_es"), boss.get_int("recommended_level")));
    text(card, boss.get_text("name_es"), 13, UI::BONE).set_autowrap(true);
    text(card, fmt::format("Nivel {}", boss.get_int("recommended_level")), 12, UI::MUTED);
  }
}

void RegionMapPanel::fill_nodes(const Dict& region) {
  clear(*nodes_);
  const List& nodes = region.sub("design").get("nodes").list_or_empty();
  const auto sheet = render::Texture::load(NODE_SHEET);
  // The row needs both nodes and the shared sheet. Visibility is set before the return, so a sheet
  // that fails to load also hides the row.
  nodes_->set_visible(!nodes.empty() && sheet);
  if (!sheet) return;
  for (const Value& v : nodes) {
    const Dict& n = v.dict();
    const auto kind = std::find_if(NODE_KINDS.begin(), NODE_KINDS.end(),
                                   [&](const NodeKind& k) { return k.kind == n.get_text("kind"); });
    // A kind outside NODE_KINDS has no cell in the sheet, so it gets no card.
    if (kind == NODE_KINDS.end()) continue;
    auto& card = nodes_->make_child<ui::VBoxContainer>("Nodo");
    // Cells are 512 pixels square in a single row: cell 2 starts at x = 1024.
    card.make_child<Cutout>(sheet, UI::Rect2({kind->cell * 512.0f, 0.0f}, {512.0f, 512.0f}),
                            glm::vec2(84.0f, 84.0f));
    text(card, kind->caption, 13, UI::BONE);
    text(card, fmt::format("Grado {}", n.get_text("grade")), 12, UI::MUTED);
  }
}

// Fills two groups of buttons: first the region's own farm and vein spots, then, under a heading,
// its numbered design spots. Both start a walking trip through trip().
void RegionMapPanel::fill_list(const Dict& region) {
  clear(*list_);
  const int domain = int(region.get_int("domain"));
  const std::string region_id = region.get_text("id");
  for (const Value& v : WorldMap::spots(region)) {
    const Dict& s = v.dict();
    const std::string kind = s.get_text("kind");
    if (!shows(filter_, kind)) continue;
    const bool farm = kind == "farm";
    const glm::vec3 point = WorldMap::spot_point(s, domain);
    std::string second;
    if (farm) {
      // Only farm spots have the monster line. A vein's second line starts at the distance.
      const List& lv = s.get("mob_level").list_or_empty();
      second = fmt::format("Nv. {}-{}, grupo {}, drop {}, ", lv.size() == 2 ? lv[0].as_int() : 0,
                           lv.size() == 2 ? lv[1].as_int() : 0, s.get_int("group_size"),
                           s.get_text("drop_grade"));
    }
    second += fmt::format("{} m", metres(player_position, point));
    if (!s.get_bool("built")) {
      second += fmt::format(", sin {} en el mundo todavía", farm ? "monstruos" : "veta");
    }
    auto& b = list_->make_child<ui::Button>("Spot");
    // auto_mode() decides what the character does on arrival. Mode, label and point are captured
    // by value because the button outlives this loop.
    const std::string mode = WorldMap::auto_mode(s), label = s.get_text("name_es");
    button(b, fmt::format("{}{}\n{}", farm ? "Farmear: " : "Minar: ", label, second),
           [this, point, mode, label] { trip(point, mode, label); });
    b.set_text_align(ui::HAlign::LEFT);
    b.add_theme_font_size_override("font_size", 14);
    if (s.get_text("id") == selected_spot) b.add_theme_color_override("font_color", UI::JADE);
  }
  const List spots = WorldMap::design_spots(region_id);
  // Design spots count as farming, so the "vein" filter hides the whole group with its heading.
  if (!shows(filter_, "farm") || spots.empty()) return;
  text(*list_, fmt::format("Spots de la zona ({})", spots.size()), 15, UI::GOLD_LIGHT, true);
  for (const Value& v : spots) {
    const Dict& s = v.dict();
    const std::string id = s.get_text("spot_id"), label = s.get_text("label");
    std::string name = id;
    // Only the name on the button changes, "spot_7" to "spot 7"; id keeps its form for SpotSpawns
    // and for the comparison with selected_spot.
    if (name.rfind("spot_", 0) == 0) name.replace(0, 5, "spot ");
    auto& b = list_->make_child<ui::Button>("Diseno");
    const glm::vec3 point = WorldMap::design_spot_point(region, s);
    button(b,
           fmt::format("Farmear: {}, {}\n{}\n{}", name, label, WorldMap::design_spot_summary(s),
                       EnemySpawnerManager::describe(s)),
           [this, point, label] { trip(point, "attack", label); });
    b.set_text_align(ui::HAlign::LEFT);
    b.set_autowrap(true);
    b.add_theme_font_size_override("font_size", 13);
    b.set_tooltip_text(SpotSpawns::is_built(region_id, id)
                           ? "Ya hay monstruos en el mundo"
                           : "Sin monstruos en el mundo todavía: camina hasta el punto comprimido "
                             "y enciende el ataque automático");
    if (id == selected_spot) b.add_theme_color_override("font_color", UI::JADE);
  }
}

// Shows either a hint or the framed details of the chosen design spot, and ends with the
// fast-travel box in both cases.
void RegionMapPanel::fill_detail(const Dict& region) {
  clear(*detail_);
  const std::string region_id = region.get_text("id");
  Dict spot;
  for (const Value& v : WorldMap::design_spots(region_id)) {
    // The empty test keeps a design spot without an id from matching when nothing is chosen. The
    // match is copied because the list being walked is gone after the loop.
    if (v.dict().get_text("spot_id") == selected_spot && !selected_spot.empty()) spot = v.dict();
  }
  // Also taken when selected_spot holds the id of a farm or vein icon, unless a design spot has
  // the same id. The travel box then gets an empty spot id and lists no spot nodes.
  if (spot.empty()) {
    text(*detail_, "Elegí un spot numerado en el mapa para ver su detalle.", 14, UI::MUTED)
        .set_autowrap(true);
    fill_travel(*detail_, region, "");
    return;
  }
  auto& box = framed(*detail_, UI::GOLD_DIM);
  auto& col = box.make_child<ui::VBoxContainer>("Spot");
  col.add_theme_constant_override("separation", 4);
  // Lines are 14 points unless a size is given, and wrap because summaries can exceed the panel's
  // width.
  const auto line = [&](std::string t, const ui::Color& colour, float px = 14) {
    text(col, t, px, colour).set_autowrap(true);
  };
  const std::string id = spot.get_text("spot_id"), label = spot.get_text("label");
  // "spot_7" is shown as "Spot 7" followed by the label.
  line(fmt::format("Spot {}: {}", without_prefix(id, "spot_"), label), UI::GOLD_LIGHT, 16);
  line(WorldMap::design_spot_summary(spot), UI::BONE);
  line(EnemySpawnerManager::describe(spot), UI::BONE);
  line(fmt::format("Reaparecen en {} s (élite {} s), radio de grupo {} m",
                   spot.get_int("respawn_normal_sec"), spot.get_int("respawn_elite_sec"),
                   std::lround(spot.get_float("aoe_cluster_radius"))),
       UI::MUTED);
  // The same point serves the distance shown and the walk below, so the text agrees with where the
  // trip leads.
  const glm::vec3 point = WorldMap::design_spot_point(region, spot);
  line(fmt::format("A {} m de vos", metres(player_position, point)), UI::BONE);
  if (SpotSpawns::is_built(region_id, id)) {
    line(
        "Ya hay monstruos en el mundo (lobos y guardianes por ahora): el ataque automático se "
        "enciende al llegar.",
        UI::JADE);
  } else {
    line(
        "Todavía sin monstruos en el mundo: llegás al punto comprimido y se enciende el ataque "
        "automático.",
        UI::MUTED);
  }
  button(col.make_child<ui::Button>("Caminar"), "Ir caminando a este spot",
         [this, point, label] { trip(point, "attack", label); });
  fill_travel(*detail_, region, id);
}

List RegionMapPanel::travel_nodes(std::string_view region_id, std::string_view spot_id) {
  List out;
  for (const Value& v : Teleports::nodes()) {
    const Dict& n = v.dict();
    const std::string kind = n.get_text("kind");
    const bool mine = n.get_text("zone_id") == region_id;
    // Stones are listed for all regions, a waypoint only for its own region, and a spot node only
    // when it belongs to both the region and the chosen spot. The empty test keeps nodes without a
    // spot_id out when no spot is chosen. The order is that of Teleports::nodes().
    if (kind == "stone" || (kind == "waypoint" && mine) ||
        (kind == "spot" && mine && !spot_id.empty() && n.get_text("spot_id") == spot_id)) {
      out.push_back(v);
    }
  }
  return out;
}

RegionMapPanel::Travel RegionMapPanel::travel_of(const Dict& node) const {
  Travel t;
  const int from = Domains::index_of(player_position);
  const bool discovered = Teleports::unlocked(visited, node);
  // The price depends on the domain the player stands in as well as on the destination, so
  // crossing a portal can change it.
  t.price = Teleports::cost(from, node);
  t.text = node.get_text("name_es") +
           (t.price == 0 ? std::string("  (gratis)") : fmt::format("  ({} de oro)", t.price));
  const int64_t min_level = node.get_int("min_level", 1);
  // The gate uses level, while the recommended region on the map comes from player_level; the two
  // are separate inputs.
  const bool low = level < min_level;
  const int domain = int(node.get_int("domain"));
  const bool quest = !Teleports::quest_done(quest_step, domain);
  const double wait = Teleports::wait_left(node, since_travel);
  // Only the first reason that applies is shown, from the most lasting to the shortest. A player
  // who hasn't discovered the node and is also below its level reads only about discovering it.
  if (!discovered) {
    t.text += "\nAcercate una vez para descubrirla";
  } else if (low) {
    t.text += fmt::format("\nSe abre en nivel {}", min_level);
  } else if (quest) {
    t.text += fmt::format("\nSe abre al terminar «{}»", Teleports::quest_title(domain));
  } else if (wait > 0.0) {
    // Rounded up, so 0.2 s left still reads as 1 s, and the text doesn't show 0 while the wait is
    // running.
    t.text += fmt::format("\nZona de disputa: esperá {} s", int64_t(std::ceil(wait)));
  }
  // A running wait or too little gold doesn't disable the button: the first only adds its line to
  // the text, the second only sets the tooltip.
  t.disabled = !discovered || low || quest;
  if (discovered && gold < t.price) t.tooltip = "No te alcanza el oro";
  return t;
}

// Adds a framed box with one button for each node from travel_nodes(), taking text, state and
// tooltip from travel_of(). The caller has emptied the parent already.
void RegionMapPanel::fill_travel(ui::Control& parent, const Dict& region,
                                 std::string_view spot_id) {
  auto& box = framed(parent, UI::JADE);
  auto& col = box.make_child<ui::VBoxContainer>("Viaje");
  col.add_theme_constant_override("separation", 6);
  text(col, fmt::format("Viaje rápido: canaliza {} s sin combate", int64_t(Teleports::CAST_TIME)),
       15, UI::JADE, true)
      .set_autowrap(true);
  for (const Value& v : travel_nodes(region.get_text("id"), spot_id)) {
    const Dict& n = v.dict();
    const Travel t = travel_of(n);
    auto& b = col.make_child<ui::Button>("Viajar");
    const std::string id = n.get_text("id");
    // Captures the id and not the node, and only emits: unlike trip(), it doesn't hide the panel
    // itself.
    button(b, t.text, [this, id] { teleport_requested.emit(id); });
    b.set_text_align(ui::HAlign::LEFT);
    b.add_theme_font_size_override("font_size", 14);
    b.set_disabled(t.disabled);
    b.set_tooltip_text(t.tooltip);
  }
}

void RegionMapPanel::trip(glm::vec3 point, std::string_view mode, std::string_view label) {
  // Hidden before the signal goes out, so its handlers already find the map closed.
  hide();
  trip_requested.emit(point, std::string(mode), std::string(label));
}

// --- What the panel shows (tests) ---------------------------------------------------------------

std::vector<ui::Button*> RegionMapPanel::list_entries() const {
  std::vector<ui::Button*> out;
  for (Node* n : kept(*list_))
    if (auto* b = dynamic_cast<ui::Button*>(n)) out.push_back(b);
  return out;
}

std::vector<ui::Control*> RegionMapPanel::node_cards() const {
  std::vector<ui::Control*> out;
  // fill_nodes() adds only containers to this row, so the static cast holds; another type of child
  // would need a check here.
  for (Node* n : kept(*nodes_)) out.push_back(static_cast<ui::Control*>(n));
  return out;
}

std::vector<ui::Control*> RegionMapPanel::boss_cards() const {
  std::vector<ui::Control*> out;
  for (Node* n : kept(*bosses_)) out.push_back(static_cast<ui::Control*>(n));
  return out;
}

std::vector<ui::Button*> RegionMapPanel::travel_buttons() const {
  std::vector<ui::Button*> out;
  // Walks the box level by level. The buttons are all children of the same column, so they come
  // out in the order in which they were added.
  std::vector<Node*> todo = kept(*detail_);
  while (!todo.empty()) {
    Node* n = todo.front();
    todo.erase(todo.begin());
    // A node waiting for deletion can still be in the tree after a rebuild, and its whole branch
    // is skipped.
    if (n->is_queued_for_deletion()) continue;
    // Found by the name given in fill_travel(). The static cast relies on that name being used for
    // buttons alone, so renaming one means renaming the other.
    if (n->name() == "Viajar") {
      out.push_back(static_cast<ui::Button*>(n));
      continue;
    }
    for (Node& c : n->children()) todo.push_back(&c);
  }
  return out;
}

std::vector<std::string> RegionMapPanel::note_lines() const {
  std::vector<std::string> out;
  // notes_ holds only the labels added by rebuild(), one for each note.
  for (Node* n : kept(*notes_)) out.push_back(static_cast<ui::Label*>(n)->text());
  return out;
}

// Collects label and button texts level by level, so the order goes by depth: with no spot chosen,
// the hint directly under the box comes before the travel texts, which lie deeper.
std::vector<std::string> RegionMapPanel::detail_lines() const {
  std::vector<std::string> out;
  std::vector<Node*> todo = kept(*detail_);
  while (!todo.empty()) {
    Node* n = todo.front();
    todo.erase(todo.begin());
    if (n->is_queued_for_deletion()) continue;
    if (auto* l = dynamic_cast<ui::Label*>(n)) out.push_back(l->text());
    if (auto* b = dynamic_cast<ui::Button*>(n)) out.push_back(b->text());
    for (Node& c : n->children()) todo.push_back(&c);
  }
  return out;
}

}  // namespace zerav
