// The region map: selection, projection, pointer input and the canvas's drawing. The side
// panel is in region_map_side.cpp.
#include "ui/region_map_panel.hpp"

#include "engine/render/texture.hpp"
#include "engine/ui/text_layout.hpp"
#include "shared/boss_schedule.hpp"
#include "shared/region_card.hpp"
#include "shared/siege.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/world_map_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace zerav {

namespace {

// Turns region data into canvas positions, and uses the same positions to draw the map and to
// decide what the pointer hits. The canvas hands its events to hover() and press(), which change
// the hovered, pinned and selected ids kept by the panel; the canvas reads those back, with the
// public inputs, when it next draws. Positions hang on the fitted picture rectangle, so nodes,
// icons and ring markers move together on a resize. A short timer in process() redraws the canvas
// and refills the side widgets when their signature changed. build_page() must create both parts
// before the first rebuild().
constexpr float PI = 3.14159265358979f;
const ui::Color BACKDROP = ui::rgb(0x080b14);
const ui::Color ART_TINT(0.62f, 0.64f, 0.7f, 1.0f);
const ui::Color NODE_DARK(0.03f, 0.05f, 0.08f, 0.72f);
const ui::Color CARD_FILL(0.035f, 0.05f, 0.08f, 0.96f);
constexpr float CARD_MARGIN = 16.0f;
constexpr float TITLE_SIZE = 17.0f;
constexpr float VALUE_SIZE = 14.0f;
constexpr float LABEL_SIZE = 12.0f;

// May return null, so both users test the result: fitted() falls back to an empty picture size and
// draw() skips the picture.
std::shared_ptr<render::Texture> continent() {
  return render::Texture::load(RegionMapPanel::ART);
}

// Only the exact type "safe_zone" gives jade; a missing or different type falls through to gold.
const ui::Color& tone_of(const Dict& region) {
  return region.get_text("zone_type") == "safe_zone" ? UI::JADE : UI::GOLD;
}

// Counts at least one line, so an empty text still reserves the height of one.
float lines_height(std::string_view text, float px, float width) {
  const ui::Font& f = *UI::sans();
  const auto lines = ui::wrap_text(f, text, px, {.width = width});
  return float(std::max<size_t>(lines.size(), 1)) * f.line_height(px);
}

void label_at(ui::Canvas& c, glm::vec2 centre, std::string_view text, float px,
              const ui::Color& colour, float width = 180.0f) {
  const ui::Font& f = *UI::sans();
  // The text box runs width / 2 to each side of the centre and the text is centred inside it.
  // draw_string takes a baseline, so half the ascent is added to bring the glyphs' middle near
  // centre.y.
  c.draw_string(f, {centre.x - width / 2.0f, centre.y + f.ascent(px) / 2.0f}, text, px, colour,
                UI::outlined(3.0f, ui::HAlign::CENTER, width));
}

}  // namespace

// --- The screen ---------------------------------------------------------------------------------

RegionMapPanel::RegionMapPanel() : GameScreen("regions", "Mapa Regional, Nv. 1 a 100") {
  build_page();
}

void RegionMapPanel::build_page() {
  // build() comes first because the canvas and the side panel are added to the body it prepares.
  build(title());
  canvas_ = &body->make_child<RegionMapCanvas>(*this);
  canvas_->set_custom_minimum_size({560.0f, 420.0f});
  canvas_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  canvas_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  build_side(*body);
  // Until open() looks at the player's position, the level alone picks the region. rebuild() comes
  // last since it writes into the widgets made by build_side().
  selected = WorldMap::of_level(int(player_level)).get_text("id");
  rebuild();
}

void RegionMapPanel::open() {
  std::string id = WorldMap::of_position(player_position).get_text("id");
  // A position outside the known regions gives an empty id; the region for the player's level then
  // takes its place.
  if (id.empty()) id = WorldMap::of_level(int(player_level)).get_text("id");
  selected = id;
  // The chosen spot and the pinned card belong to the last visit, so both are dropped. The side
  // panel is not refilled here: selected and selected_spot are part of signature(), so the timer
  // in process() notices the change.
  selected_spot.clear();
  pinned_.clear();
  GameScreen::open();
  redraw();
}

void RegionMapPanel::select(std::string_view region_id, std::string_view spot_id) {
  // A new string is built before the assignment because region_id may be a view of selected
  // itself, as when press() chooses a ring marker. Leaving out spot_id clears the chosen spot.
  selected = std::string(region_id);
  selected_spot = std::string(spot_id);
  rebuild();
  redraw();
}

void RegionMapPanel::process(double delta) {
  // The countdown also falls while the panel is hidden, so once it has run out the next visible
  // tick refreshes at once instead of waiting a full interval.
  countdown_ -= delta;
  if (!is_visible() || countdown_ > 0.0) return;
  countdown_ = REBUILD;
  // Only a change of what the panel shows rebuilds it: a rebuild every tick would lose a click
  // between press and release, flicker the tooltips and reset the scroll.
  rebuild(false);
  // The redraw does not depend on the signature: owners, siege progress and the banner's clock
  // appear only on the canvas and would otherwise go stale.
  redraw();
}

void RegionMapPanel::redraw() {
  ++redraws_;
  if (canvas_) canvas_->redraw();
}

// --- Projection ---------------------------------------------------------------------------------

glm::vec2 RegionMapPanel::region_at(const Dict& region) const {
  // Without a canvas the rectangle is empty and all regions project to the origin.
  const UI::Rect2 r = canvas_ ? canvas_->fitted() : UI::Rect2({0.0f, 0.0f}, {0.0f, 0.0f});
  const List& pos = region.get("map_pos").list_or_empty();
  // map_pos holds fractions of the picture, not pixels. On a picture fitted at (20, 10) with size
  // 800 x 600, the pair 0.5, 0.25 lands at (420, 160). A list without exactly two entries counts
  // as 0, 0, the picture's top left corner.
  const float fx = pos.size() == 2 ? float(pos[0].as_float()) : 0.0f;
  const float fy = pos.size() == 2 ? float(pos[1].as_float()) : 0.0f;
  return r.position + glm::vec2(fx * r.size.x, fy * r.size.y);
}

std::vector<RegionMapPanel::MapIcon> RegionMapPanel::icon_positions(const Dict& region) const {
  // Icons are gathered in a fixed order, spots, bosses, then rooms, and only then placed, because
  // centring a row needs the total count.
  std::vector<MapIcon> out;
  for (const Value& v : WorldMap::spots(region)) {
    const Dict& s = v.dict();
    out.push_back(
        {s.get_text("kind"), s.get_text("id"), s.get_text("resource"), s.get_bool("built"), {}});
  }
  for (const Value& b : region.get("boss_ids").list_or_empty()) {
    // Bosses and rooms have no built flag in the region data, so they are marked built and
    // draw_icon() shows them at full strength.
    out.push_back({"boss", fmt::format("boss_{}", b.as_int()), "", true, {}});
  }
  for (const Value& r : region.get("access_rooms").list_or_empty()) {
    out.push_back({"room", r.as_text(), "", true, {}});
  }
  const glm::vec2 node = region_at(region);
  const int n = int(out.size());
  for (int i = 0; i < n; ++i) {
    const int row = i / ICONS_PER_ROW;
    // The last row may be short and is centred on its own count. With 6 icons, i = 5 is in row 1
    // with in_row = 2 and column 1, so it sits (1 - 0.5) * 21 = 10.5 right of the node and 27 + 15
    // + 21 = 63 above it.
    const int in_row = std::min(ICONS_PER_ROW, n - ICONS_PER_ROW * row);
    const int column = i % ICONS_PER_ROW;
    out[size_t(i)].at = node + glm::vec2((float(column) - float(in_row - 1) / 2.0f) * ICON_STEP,
                                         -(NODE_RADIUS + 15.0f) - float(row) * ICON_STEP);
  }
  return out;
}

std::vector<RegionMapPanel::RingMarker> RegionMapPanel::spot_ring(const Dict& region) const {
  std::vector<RingMarker> out;
  const List spots = WorldMap::design_spots(region.get_text("id"));
  const glm::vec2 node = region_at(region);
  const int n = int(spots.size());
  for (int i = 0; i < n; ++i) {
    // The angles start at 135 degrees, which is lower left because y grows downwards, and sweep
    // 270 degrees over the top to the lower right. Four spots fall at 135, 225, 315 and 405
    // degrees. The open quarter at the bottom leaves room for the node's labels. max() avoids
    // dividing by zero when there is a single spot, which then takes the starting angle.
    const float a = 0.75f * PI + RING_ARC * 2.0f * PI * float(i) / float(std::max(n - 1, 1));
    const Dict& s = spots[size_t(i)].dict();
    // Numbers count from 1 in list order, so reordering the design spots renumbers the markers
    // while their ids stay the same.
    out.push_back({s.get_text("spot_id"), i + 1,
                   node + glm::vec2(std::cos(a), std::sin(a)) * RING_RADIUS, s});
  }
  return out;
}

// --- Pointer ------------------------------------------------------------------------------------

void RegionMapPanel::hover(std::optional<glm::vec2> at) {
  std::string now;
  if (at) {
    for (const Value& v : WorldMap::all()) {
      // The loop doesn't stop at a hit, so where two nodes overlap the later region wins. That is
      // also the one drawn on top.
      if (glm::distance(region_at(v.dict()), *at) <= NODE_RADIUS + 6.0f) {
        now = v.dict().get_text("id");
      }
    }
  }
  // Motion events arrive in a stream; only a change of region, or leaving the nodes, costs a
  // redraw.
  if (now == hovered_) return;
  hovered_ = std::move(now);
  redraw();
}

void RegionMapPanel::press(glm::vec2 at) {
  // The selected region's ring is tested first because it is drawn over the nodes and may cover a
  // neighbour's icons.
  const Dict& chosen = WorldMap::by_id(selected);
  if (!chosen.empty()) {
    for (const RingMarker& m : spot_ring(chosen)) {
      if (glm::distance(m.at, at) <= MARKER_RADIUS + 4.0f) {
        select(selected, m.id);
        return;
      }
    }
  }
  for (const Value& v : WorldMap::all()) {
    const Dict& region = v.dict();
    const std::string id = region.get_text("id");
    for (const MapIcon& icon : icon_positions(region)) {
      // Boss and room icons take no press. Hits reach 4 points past the drawn radius to make small
      // marks easier to tap.
      if ((icon.kind == "farm" || icon.kind == "vein") &&
          glm::distance(icon.at, at) <= ICON_RADIUS + 4.0f) {
        // This stores a region spot's id in selected_spot, while the ring stores a design spot's
        // id there. Drawing compares both kinds, and the one that matches is highlighted.
        select(id, icon.id);
        return;
      }
    }
    if (glm::distance(region_at(region), at) <= NODE_RADIUS + 4.0f) {
      // The pin is updated from its old value before select() redraws, so the card and the
      // selection change in the same frame. Selecting a node also drops the chosen spot.
      pinned_ = RegionCard::tap(pinned_, id);
      select(id);
      return;
    }
  }
  // A press on empty map only closes the pinned card; the selected region and spot stay.
  pinned_.clear();
  redraw();
}

std::string RegionMapPanel::banner_text(const Dict& window, int64_t now, int64_t bias) {
  if (window.empty()) return "";
  return Siege::label(window, now, bias);
}

// --- The canvas ---------------------------------------------------------------------------------

RegionMapCanvas::RegionMapCanvas(RegionMapPanel& screen) : ui::Control("Mapa"), screen_(screen) {
  set_mouse_filter(ui::MouseFilter::STOP);
  // Labels, icons and rings of nodes near the edge reach past the canvas and would otherwise paint
  // over the side panel.
  set_clip_contents(true);
}

UI::Rect2 RegionMapCanvas::fitted() const {
  // A missing picture counts as an empty one: the nodes then spread over the whole canvas.
  const auto art = continent();
  const glm::dvec2 art_size = art ? glm::dvec2(art->image.width, art->image.height) : glm::dvec2(0);
  const RegionCard::Rect r = RegionCard::fit(art_size, glm::dvec2(size()));
  return UI::Rect2(glm::vec2(r.pos), glm::vec2(r.size));
}

void RegionMapCanvas::gui_input(input::InputEvent& e) {
  if (e.type == input::EventType::MOUSE_MOTION) {
    // Motion is passed on without being marked handled; only a left press is consumed.
    screen_.hover(e.position);
  } else if (e.type == input::EventType::MOUSE_BUTTON && e.pressed &&
             e.button == input::MOUSE_LEFT) {
    screen_.press(e.position);
    e.handled = true;
  }
}

void RegionMapCanvas::on_hover_changed(bool hovered) {
  // No motion event reports a position outside the canvas, so leaving it has to clear the hovered
  // region here.
  if (!hovered) screen_.hover(std::nullopt);
}

void RegionMapCanvas::draw(ui::Canvas& c) {
  const glm::vec2 s = size();
  c.draw_rect(UI::Rect2({0.0f, 0.0f}, s), BACKDROP);
  if (const auto art = continent()) c.draw_texture_rect(art, fitted(), ART_TINT);
  c.draw_rect(UI::Rect2({0.0f, 0.0f}, s), ui::with_alpha(UI::GOLD_DIM, 0.6f), false, 1.5f);
  // Later calls paint over earlier ones: paths go under the nodes, the ring over all nodes, and
  // the card over everything else.
  draw_paths(c);
  for (const Value& v : WorldMap::all()) draw_node(c, v.dict());
  draw_ring(c);
  draw_banner(c);
  draw_legend(c);
  draw_card(c);
}

void RegionMapCanvas::draw_paths(ui::Canvas& c) const {
  for (const Value& v : WorldMap::all()) {
    const Dict& from = v.dict();
    for (const Value& p : from.get("paths").list_or_empty()) {
      if (!p.is_dict()) continue;
      const Dict& to = WorldMap::by_id(p.dict().get_text("to"));
      // A path listed by both of its regions is drawn once, from the one with the lower order: 3
      // to 5 is drawn, 5 to 3 is skipped. A path to an unknown region is skipped too.
      if (to.empty() || to.get_int("order") < from.get_int("order")) continue;
      const bool portal = p.dict().get_text("kind") == "portal";
      c.draw_dashed_line(
          screen_.region_at(from), screen_.region_at(to),
          ui::with_alpha(portal ? RegionMapPanel::PORTAL : RegionMapPanel::ROAD, 0.85f), 2.5f, 9.0f,
          true);
    }
  }
}

void RegionMapCanvas::draw_node(ui::Canvas& c, const Dict& region) const {
  const RegionMapPanel& m = screen_;
  const glm::vec2 at = m.region_at(region);
  const std::string id = region.get_text("id");
  const bool chosen = id == m.selected;
  const ui::Color& tone = tone_of(region);
  const float r = RegionMapPanel::NODE_RADIUS;
  // A dark disc goes under the tinted one so the number stays readable on the painted picture.
  c.draw_circle(at, r, NODE_DARK);
  c.draw_circle(at, r, ui::with_alpha(tone, chosen ? 0.4f : 0.18f));
  c.draw_arc(at, r, 0.0f, 2.0f * PI, 48, chosen ? ui::lightened(tone, 0.3f) : tone,
             chosen ? 3.0f : 1.8f, true);
  label_at(c, at, fmt::format("{}", region.get_int("order")), 20.0f, UI::BONE, 60.0f);
  label_at(c, at + glm::vec2(0.0f, r + 14.0f), region.get_text("name_es"), 14.0f, UI::BONE);
  const List& range = region.get("level_range").list_or_empty();
  if (range.size() == 2) {
    label_at(c, at + glm::vec2(0.0f, r + 31.0f),
             fmt::format("Nv. {}-{}", range[0].as_int(), range[1].as_int()), 12.0f, UI::MUTED);
  }
  draw_fort(c, region, at);
  // Marks the region that suits the player's level, which may differ from the one they stand in
  // and from the selected one.
  if (WorldMap::of_level(int(m.player_level)).get_text("id") == id) {
    label_at(c, at + glm::vec2(0.0f, r + 47.0f), "Tu camino", 12.0f, UI::JADE);
  }
  for (const RegionMapPanel::MapIcon& icon : m.icon_positions(region)) {
    // The empty test keeps an icon without an id from being highlighted while no spot is chosen.
    draw_icon(c, icon, chosen && !m.selected_spot.empty() && icon.id == m.selected_spot);
  }
}

void RegionMapCanvas::draw_fort(ui::Canvas& c, const Dict& region, glm::vec2 node) const {
  const RegionMapPanel& m = screen_;
  const RegionCard::FortState state = RegionCard::fort(region, m.owners, m.attackers, m.progress);
  if (!state.has) return;
  // Up and to the right of the node, 0.95 of its radius along each axis, clear of the icon rows
  // above and the labels below.
  const glm::vec2 at = node + glm::vec2(25.65f, -25.65f);
  const ui::Color tone = state.fort.owner.empty() ? ui::darkened(UI::BONE, 0.35f) : UI::GOLD_LIGHT;
  c.draw_circle(at, 13.0f, ui::Color(0.03f, 0.05f, 0.08f, 0.9f));
  // The keep: a body under two roofs.
  c.draw_rect(UI::Rect2(at + glm::vec2(-4.5f, -2.0f), {9.0f, 8.0f}), tone);
  const std::array<glm::vec2, 3> roof = {at + glm::vec2(-7.0f, -2.0f), at + glm::vec2(7.0f, -2.0f),
                                         at + glm::vec2(0.0f, -6.5f)};
  const std::array<glm::vec2, 3> top = {at + glm::vec2(-4.5f, -6.0f), at + glm::vec2(4.5f, -6.0f),
                                        at + glm::vec2(0.0f, -9.5f)};
  c.draw_polygon(roof, tone, true);
  c.draw_polygon(top, tone, true);
  c.draw_arc(at, 13.0f, 0.0f, 2.0f * PI, 32, tone, 1.5f, true);
  if (!state.fort.attacker.empty()) {
    // Progress is clamped to a full turn. The arc starts at the top and runs clockwise, so 0.25
    // ends at the right-hand side.
    const float turn = float(std::clamp(state.fort.progress, 0.0, 1.0)) * 2.0f * PI;
    c.draw_arc(at, 16.0f, -0.5f * PI, -0.5f * PI + turn, 40, RegionMapPanel::SIEGE, 2.5f, true);
  }
  const std::string word = state.fort.owner.empty() ? "Libre" : "Clan " + state.fort.owner;
  const ui::Font& f = *UI::sans();
  c.draw_string(f, at + glm::vec2(17.0f, 4.0f), word, 12.0f, tone, UI::outlined(3.0f));
}

void RegionMapCanvas::draw_icon(ui::Canvas& c, const RegionMapPanel::MapIcon& icon,
                                bool chosen) const {
  const float alpha = icon.built ? 1.0f : 0.45f;
  const glm::vec2 at = icon.at;
  if (icon.kind == "farm") {
    c.draw_circle(at, RegionMapPanel::ICON_RADIUS,
                  ui::with_alpha(RegionMapPanel::FARM_ICON, alpha));
    const ui::Color ink = ui::with_alpha(UI::INK, 0.9f * alpha);
    c.draw_line(at + glm::vec2(-4.0f, -4.0f), at + glm::vec2(4.0f, 4.0f), ink, 1.6f, true);
    c.draw_line(at + glm::vec2(4.0f, -4.0f), at + glm::vec2(-4.0f, 4.0f), ink, 1.6f, true);
  } else if (icon.kind == "vein") {
    const ui::Color& tone =
        icon.resource == "crystals" ? RegionMapPanel::CRYSTAL_ICON : RegionMapPanel::STEEL_ICON;
    const std::array<glm::vec2, 4> gem = {at + glm::vec2(0.0f, -9.0f), at + glm::vec2(7.2f, 0.0f),
                                          at + glm::vec2(0.0f, 9.0f), at + glm::vec2(-7.2f, 0.0f)};
    c.draw_polygon(gem, ui::with_alpha(tone, alpha), true);
  } else if (icon.kind == "boss") {
    std::array<glm::vec2, 20> star;
    // Twenty points, 18 degrees apart and starting at the top, alternate between radius 10 and
    // 3.6, which gives a star of ten spikes.
    for (size_t i = 0; i < star.size(); ++i) {
      const float a = -0.5f * PI + PI * float(i) / 10.0f;
      star[i] = at + glm::vec2(std::cos(a), std::sin(a)) * (i % 2 == 0 ? 10.0f : 3.6f);
    }
    c.draw_polygon(star, RegionMapPanel::BOSS_ICON, true);
  } else if (icon.kind == "room") {
    c.draw_arc(at, RegionMapPanel::ICON_RADIUS, 0.0f, 2.0f * PI, 24, RegionMapPanel::ROOM_ICON,
               2.0f, true);
    c.draw_circle(at, 2.5f, RegionMapPanel::ROOM_ICON);
  }
  if (chosen) c.draw_arc(at, 13.0f, 0.0f, 2.0f * PI, 32, UI::BONE, 2.0f, true);
}

void RegionMapCanvas::draw_ring(ui::Canvas& c) const {
  const RegionMapPanel& m = screen_;
  const Dict& region = WorldMap::by_id(m.selected);
  if (region.empty()) return;
  const std::string id = region.get_text("id");
  const RegionMapPanel::RingMarker* chosen = nullptr;
  // chosen points into this vector, so it has to stay a named local until the route is drawn.
  const auto ring = m.spot_ring(region);
  for (const RegionMapPanel::RingMarker& mk : ring) {
    const bool on = mk.id == m.selected_spot;
    if (on) chosen = &mk;
    // The chosen marker is shown at full strength even where no monsters are built yet.
    const bool lit = on || SpotSpawns::is_built(id, mk.id);
    const float r = RegionMapPanel::MARKER_RADIUS;
    c.draw_circle(mk.at, r, ui::with_alpha(RegionMapPanel::FARM_ICON, lit ? 1.0f : 0.4f));
    if (on) {
      c.draw_arc(mk.at, r + 4.0f, 0.0f, 2.0f * PI, 32, UI::BONE, 2.0f, true);
    } else {
      c.draw_arc(mk.at, r, 0.0f, 2.0f * PI, 32, ui::with_alpha(UI::INK, 0.8f), 1.5f, true);
    }
    label_at(c, mk.at, fmt::format("{}", mk.number), 12.0f, on ? UI::INK : UI::BONE, 40.0f);
  }
  if (!chosen) return;
  const Dict& here = WorldMap::of_position(m.player_position);
  // The route starts at the node of the player's region, not at the exact position. With no region
  // for that position it starts at the selected node.
  const glm::vec2 start = m.region_at(here.empty() ? region : here);
  c.draw_dashed_line(start, chosen->at, ui::with_alpha(RegionMapPanel::ROUTE, 0.9f), 2.5f, 8.0f,
                     true);
  c.draw_circle(start, 5.0f, RegionMapPanel::ROUTE);
  label_at(c, start + glm::vec2(0.0f, -14.0f), "Vos", 13.0f, RegionMapPanel::ROUTE, 60.0f);
}

void RegionMapCanvas::draw_banner(ui::Canvas& c) const {
  const RegionMapPanel& m = screen_;
  const int64_t local = int64_t(std::time(nullptr));
  // local holds Unix seconds, so the difference is the zone's distance from UTC in minutes: 7200 s
  // ahead gives 120. clock_offset shifts only the time passed to banner_text(), not the zone.
  const int64_t bias = (BossSchedule::local_now() - local) / 60;
  const std::string text = RegionMapPanel::banner_text(m.siege, local + m.clock_offset, bias);
  if (text.empty()) return;
  const bool active = m.siege.get_bool("active");
  const ui::Font& f = *UI::sans();
  const float px = 14.0f;
  // The width adds 28 on the left for the dot and 14 on the right; the height adds 7 above and 7
  // below the line.
  const glm::vec2 box_size(f.measure(text, px) + 28.0f + 14.0f, f.line_height(px) + 14.0f);
  const UI::Rect2 r({14.0f, 14.0f}, box_size);
  UI::box(ui::Color(0.035f, 0.05f, 0.08f, 0.92f), 0, active ? RegionMapPanel::SIEGE : UI::GOLD_DIM)
      ->draw(c, r);
  c.draw_circle(r.position + glm::vec2(14.0f, box_size.y / 2.0f), 4.0f,
                active ? RegionMapPanel::SIEGE : UI::GOLD);
  c.draw_string(f, r.position + glm::vec2(28.0f, 7.0f + f.ascent(px)), text, px,
                active ? ui::rgb(0xffb4a6) : UI::BONE);
}

void RegionMapCanvas::draw_legend(ui::Canvas& c) const {
  const ui::Font& f = *UI::sans();
  const float px = 12.0f;
  const float y = size().y - 16.0f;
  float x = 16.0f;
  c.draw_string(f, {x - 4.0f, y - 22.0f}, RegionMapPanel::DIMMED, px, UI::MUTED,
                UI::outlined(2.0f));
  for (const RegionMapPanel::Legend& e : RegionMapPanel::LEGEND) {
    c.draw_circle({x, y - 4.0f}, 4.5f, *e.colour);
    x += 9.0f;
    // draw_string's result serves as the word's width, so entries follow one another whatever
    // their length.
    x += c.draw_string(f, {x, y}, e.word, px, UI::MUTED, UI::outlined(2.0f)) + 14.0f;
  }
}

void RegionMapCanvas::draw_card(ui::Canvas& c) const {
  const RegionMapPanel& m = screen_;
  // An empty or unknown id finds no region, and then no card is drawn.
  const Dict& region = WorldMap::by_id(RegionCard::shown(m.hovered(), m.pinned()));
  if (region.empty()) return;
  const auto rows =
      RegionCard::rows(region, m.owners, m.dominion, m.attackers, m.progress, m.lords, m.tax);
  const float text_w = RegionMapPanel::CARD_WIDTH - 2.0f * CARD_MARGIN;
  const std::string title = region.get_text("name_es");
  float h = 30.0f + lines_height(title, TITLE_SIZE, text_w);
  // Must agree with the drawing below: 19 for the label and 8 after the value make 27 a row. The
  // fixed 30 is the top margin of 16, the 6 under the title and 8 more, which with the last row's
  // gap leaves 16 at the bottom.
  for (const auto& [label, value] : rows) h += 27.0f + lines_height(value, VALUE_SIZE, text_w);
  // The height has to be known first, because the position is chosen from the card's full size and
  // the canvas bounds.
  const RegionCard::Rect place = RegionCard::place(
      glm::dvec2(m.region_at(region)), {RegionMapPanel::CARD_WIDTH, h}, glm::dvec2(size()));
  const UI::Rect2 r(glm::vec2(place.pos), glm::vec2(place.size));
  UI::box(CARD_FILL, 0, UI::GOLD)->draw(c, r);
  const ui::Font& f = *UI::sans();
  const ui::Font& serif = *UI::serif();
  float y = r.position.y + CARD_MARGIN;
  const float x = r.position.x + CARD_MARGIN;
  for (const ui::TextLine& line : ui::wrap_text(serif, title, TITLE_SIZE, {.width = text_w})) {
    c.draw_string(serif, {x, y + serif.ascent(TITLE_SIZE)}, line.text, TITLE_SIZE, UI::GOLD_LIGHT);
    y += serif.line_height(TITLE_SIZE);
  }
  y += 6.0f;
  for (const auto& [label, value] : rows) {
    c.draw_string(f, {x, y + f.ascent(LABEL_SIZE)}, label, LABEL_SIZE, UI::MUTED);
    y += 19.0f;
    for (const ui::TextLine& line : ui::wrap_text(f, value, VALUE_SIZE, {.width = text_w})) {
      c.draw_string(f, {x, y + f.ascent(VALUE_SIZE)}, line.text, VALUE_SIZE, UI::BONE);
      y += f.line_height(VALUE_SIZE);
    }
    y += 8.0f;
  }
}

}  // namespace zerav
