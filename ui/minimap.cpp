/*
 * Draws the map of one domain from the lists that refresh stores: terrain, veins, beasts, players
 * and a quest pin, inside a round or a square frame. refresh takes the domain and own position
 * from the player's own record; focus() turns these and the zoom into the world point at the map's
 * centre. Both to_map and view_region start from that point, which keeps the marks aligned with
 * the terrain picture. A worker thread paints the picture, and a plain fill stands in until it is
 * ready. QuestMarker works out the world position a quest points at, in the form set_objective
 * takes.
 */
#include "ui/minimap.hpp"

#include "art/valley.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/npc_db.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
const ui::Color LINE_TONE = ui::rgb(0xa48a66, 0.8f);
const ui::Color DEAD_VEIN = ui::rgb(0x55505f);
const ui::Color BEAST = ui::rgb(0xffb347);
// Fills the round map while its terrain picture is not ready.
const ui::Color GRASSLESS = ui::rgb(0x212b21, 0.92f);

bool finite(glm::vec3 p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// A filled shape with a closed 1.4 px ink outline.
void pin_shape(ui::Canvas& c, std::span<const glm::vec2> pts) {
  // pts must hold at least one point, since the first is repeated at the end of the loop to close
  // the outline.
  c.draw_polygon(pts, UI::GOLD_LIGHT, true);
  std::vector<glm::vec2> loop(pts.begin(), pts.end());
  loop.push_back(pts.front());
  c.draw_polyline(loop, UI::INK, 1.4f, true);
}

}  // namespace

// ---- The widget --------------------------------------------------------------------------

Minimap::Minimap() : ui::Control("Minimapa") {
  set_size({DIAMETER, DIAMETER});
  set_custom_minimum_size({DIAMETER, DIAMETER});
  set_mouse_filter(ui::MouseFilter::IGNORE);  // its owner makes it clickable
  const auto button = [this](std::string name, std::string tip, float top, int step) {
    auto& b = make_child<ui::Button>(std::move(name));
    b.set_flat(true);
    b.set_focus_mode(ui::FocusMode::NONE);
    b.set_tooltip_text(std::move(tip));
    b.set_position({DIAMETER - ZOOM_BUTTON + 6.0f, top});
    b.set_size({ZOOM_BUTTON, ZOOM_BUTTON});
    // The buttons have no look of their own: draw_square_frame paints their discs and signs at the
    // buttons' position and size, so moving a button moves its picture too.
    auto empty = std::make_shared<ui::StyleBoxEmpty>();
    for (const char* state : {"normal", "hover", "pressed", "focus"})
      b.add_theme_stylebox_override(state, empty);
    b.pressed.connect(*this, [this, step] { set_zoom_level(level_ + step); });
    // Both start hidden, as the round map offers no zoom; set_square shows them.
    b.hide();
    return &b;
  };
  zoom_in_ = button("Acercar", "Acercar", DIAMETER / 2.0f - 50.0f, 1);
  zoom_out_ = button("Alejar", "Alejar", DIAMETER / 2.0f + 2.0f, -1);
}

void Minimap::redraw() {
  ++redraws_;
  queue_redraw();
}

// Takes over a new snapshot and asks for a redraw. Domain and own position change only when the
// own record is present with a finite position, so a snapshot without it keeps the map where it
// was.
void Minimap::refresh(const List& new_players, const List& new_veins, int64_t id, double yaw,
                      const List& new_beasts) {
  players = new_players;
  veins = new_veins;
  beasts = new_beasts;
  my_id = id;
  // A non-finite yaw is dropped and a change of up to 1e-6 is ignored, so a player standing still
  // sends no heading signals. The signal carries the bearing in degrees and goes out before my_yaw
  // changes, so a handler that reads my_yaw still finds the old value.
  if (std::isfinite(yaw) && std::abs(yaw - my_yaw) > 1e-6) {
    heading_changed.emit(bearing(yaw));
    my_yaw = yaw;
  }
  for (const Value& v : players) {
    if (!v.is_dict() || v.dict().get_int("id", -1) != my_id) continue;
    const glm::vec3 pos = v.dict().get_vec3("pos");
    if (!finite(pos)) continue;
    domain = Domains::index_of(pos);
    own_ = pos;
  }
  redraw();
}

void Minimap::set_objective(std::optional<glm::vec3> at) {
  // This has to come before the comparison: NaN is unequal to itself, so a bad point would pass as
  // a change on every call. A non-finite point clears the pin.
  if (at && !finite(*at)) at.reset();
  if (at == objective_) return;
  objective_ = at;
  redraw();
}

void Minimap::set_square(bool on) {
  if (on == square_) return;
  square_ = on;
  zoom_in_->set_visible(on);
  zoom_out_->set_visible(on);
  // Leaving the square view hides the zoom buttons, so the zoom goes back to the first level;
  // otherwise the round map could stay enlarged with no button to undo it.
  if (!on) set_zoom_level(0);
  redraw();
}

// The one place that sets level_ and zoom together. The clamp makes a press past either end
// harmless, so the buttons can pass level_ + step unchecked.
void Minimap::set_zoom_level(int index) {
  level_ = std::clamp(index, 0, int(ZOOMS.size()) - 1);
  zoom = ZOOMS[size_t(level_)];
  redraw();
}

// Follows the player but stops where the view would run past the domain's edge. With half 100 and
// level 2 the view reaches 50 each way, so room is 50: a player 80 east of the origin gives a
// focus of 50, and the view covers 0 to 100. level must be at least 1, or the clamp's limits would
// swap.
glm::vec3 Minimap::focus_point(glm::vec3 player, glm::vec3 origin, float half, float level) {
  const float room = half - half / level;
  return {std::clamp(player.x, origin.x - room, origin.x + room), 0.0f,
          std::clamp(player.z, origin.z - room, origin.z + room)};
}

// The part of the terrain picture in view, as fractions of its side. Continuing the example of
// focus_point, a focus 50 east with half 100 and level 2 gives centre.x 0.75 and size 0.5, which
// spans 0.5 to 1.0.
Minimap::Region Minimap::view_region(glm::vec3 focus, glm::vec3 origin, float half, float level) {
  Region r;
  r.centre = glm::vec2(0.5f) + glm::vec2(focus.x - origin.x, focus.z - origin.z) / (2.0f * half);
  r.size = glm::vec2(1.0f / level);
  return r;
}

// Leaves a point within the limit where it is and moves a farther one onto the circle along its
// direction. With a limit of 80, a point 100 px to the right lands 80 px to the right with dir (1,
// 0). r must be at least PIN_MARGIN, so that len is above zero when it divides.
Minimap::Pin Minimap::pin(glm::vec2 c, float r, glm::vec2 at) {
  const float limit = r - PIN_MARGIN;
  const glm::vec2 d = at - c;
  const float len = glm::length(d);
  if (len <= limit) return {at, false, {0.0f, -1.0f}};
  const glm::vec2 dir = d / len;
  return {c + dir * limit, true, dir};
}

// Degrees clockwise from north, where north is -z, the top of the map. Yaw 0 faces +z and gives
// 180, a quarter turn gives 90 (east) and a half turn gives 0.
double Minimap::bearing(double yaw) {
  return std::atan2(std::sin(yaw), -std::cos(yaw)) * 180.0 / std::numbers::pi;
}

// Pixels per world unit: at zoom 1, half a domain's width spans RADIUS pixels.
float Minimap::scale_of(int d, float z) {
  return RADIUS / float(Rules::half_of(d)) * z;
}

// The world point shown at the map's centre: the domain's own centre unless zoomed in. The early
// return also keeps levels below 1 away from focus_point.
glm::vec3 Minimap::focus() const {
  const glm::vec3 origin = Domains::CENTERS[size_t(std::clamp(domain, 0, 3))];
  if (zoom <= 1.0f) return origin;
  return focus_point(own_, origin, float(Rules::half_of(domain)), zoom);
}

// World x runs right and world z runs down. The result is not limited to the map, so drawing code
// tests it with inside() or passes it through pin().
glm::vec2 Minimap::to_map(glm::vec3 world) const {
  const glm::vec3 f = focus();
  const float k = scale_of(domain, zoom);
  return glm::vec2(DIAMETER / 2.0f) + glm::vec2(world.x - f.x, world.z - f.z) * k;
}

bool Minimap::inside(glm::vec2 p) const {
  const glm::vec2 d = p - glm::vec2(DIAMETER / 2.0f);
  if (square_) return std::abs(d.x) <= RADIUS && std::abs(d.y) <= RADIUS;
  return glm::length(d) <= RADIUS;
}

// ---- Drawing -----------------------------------------------------------------------------

void Minimap::draw(ui::Canvas& c) {
  const glm::vec2 centre(DIAMETER / 2.0f);
  const float r = RADIUS;
  // Later layers cover earlier ones: the frame comes last so that its border lies over marks near
  // the edge, and the objective goes above the players.
  draw_base(c, centre, r);
  draw_world(c, centre, r);
  draw_objective(c, centre, r);
  if (square_) {
    draw_square_frame(c, r);
  } else {
    draw_round_frame(c, centre, r);
  }
}

void Minimap::draw_base(ui::Canvas& c, glm::vec2 centre, float r) {
  const auto picture = terrain(domain);
  const glm::vec3 origin = Domains::CENTERS[size_t(std::clamp(domain, 0, 3))];
  const Region view = view_region(focus(), origin, float(Rules::half_of(domain)), zoom);
  const glm::vec2 corner = view.centre - view.size * 0.5f;
  if (square_) {
    c.draw_rect(ui::Rect2(0.0f, 0.0f, DIAMETER, DIAMETER), ui::with_alpha(UI::NIGHT_LOW, 0.96f));
    if (picture) {
      const glm::vec2 px(float(picture->image.width), float(picture->image.height));
      // The source rectangle is in picture pixels, so the fractions of view are scaled by the
      // image size. Without a picture the dark fill above remains.
      c.draw_texture_rect(picture, ui::Rect2(centre - glm::vec2(r), glm::vec2(2.0f * r)),
                          ui::Color(1.0f), ui::Rect2(corner * px, view.size * px));
    }
    return;
  }
  c.draw_circle(centre + glm::vec2(0.0f, 3.0f), r + 6.0f, ui::Color(0.0f, 0.0f, 0.0f, 0.35f));
  c.draw_circle(centre, r + 5.0f, ui::with_alpha(UI::NIGHT_LOW, 0.96f));
  if (!picture) {
    c.draw_circle(centre, r, GRASSLESS);
    return;
  }
  // The round map is a polygon of 48 corners. Each corner takes its texture point in the same
  // direction from the view's centre, so the picture is cut to the circle without being distorted.
  std::array<glm::vec2, 48> pts, uvs;
  for (size_t i = 0; i < pts.size(); ++i) {
    const float a = 2.0f * PI * float(i) / float(pts.size());
    const glm::vec2 dir(std::cos(a), std::sin(a));
    pts[i] = centre + dir * r;
    uvs[i] = view.centre + dir * view.size.x * 0.5f;
  }
  c.draw_textured_polygon(picture, pts, uvs);
}

void Minimap::draw_world(ui::Canvas& c, glm::vec2 centre, float r) {
  const float k = scale_of(domain, zoom);
  // The lines to the veins and the safe circle start at the map's centre. That stands for the
  // domain's centre only while the view is not following the player, so they belong to the first
  // zoom level.
  const bool whole = level_ == 0;
  if (whole) {
    for (const glm::vec3& v : Rules::VEINS) {
      if (Domains::index_of(v) == domain) c.draw_line(centre, to_map(v), LINE_TONE, 3.0f, true);
    }
  }
  if (domain >= 0 && size_t(domain) < Domains::PORTALS.size()) {
    const glm::vec2 at = to_map(Domains::PORTALS[size_t(domain)].at);
    if (inside(at)) c.draw_arc(at, 4.0f, 0.0f, 2.0f * PI, 16, UI::GOLD_LIGHT, 2.0f, true);
    if (whole) {
      c.draw_circle(centre, float(Rules::SAFE_RADIUS) * k, ui::with_alpha(UI::JADE, 0.35f));
    }
  }
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
    // Rules::VEINS, veins and owners share one index, so veins of other domains are skipped here
    // rather than filtered out beforehand, which would shift the numbering.
    if (Domains::index_of(Rules::VEINS[i]) != domain) continue;
    const glm::vec2 at = to_map(Rules::VEINS[i]);
    if (!inside(at)) continue;
    // The contested area grows with the zoom, but stops at 0.4 of the map's radius so that it does
    // not flood the map.
    c.draw_circle(at, std::min(float(Rules::CONTESTED_RADIUS) * k, 0.4f * r),
                  ui::with_alpha(UI::VERMILION, 0.26f));
    // A vein the snapshot has no entry for counts as alive; one with 0 or less is drawn grey.
    const bool alive = i >= veins.size() || veins[i].as_int() > 0;
    const std::array<glm::vec2, 4> gem = {at + glm::vec2(0, -6), at + glm::vec2(4, 0),
                                          at + glm::vec2(0, 6), at + glm::vec2(-4, 0)};
    c.draw_polygon(gem, alive ? UI::CRYSTAL : DEAD_VEIN, true);
    // A missing or empty owner draws no ring. The own clan's ring is jade, any other clan's
    // vermilion.
    const std::string owner = i < owners.size() ? owners[i].as_text() : std::string();
    if (!owner.empty()) {
      c.draw_arc(at, 9.0f, 0.0f, 2.0f * PI, 24, owner == my_clan ? UI::JADE : UI::VERMILION, 2.0f,
                 true);
    }
  }
  for (const Value& v : beasts) {
    if (!v.is_dict()) continue;
    const Dict& b = v.dict();
    const glm::vec3 pos = b.get_vec3("pos");
    // The finite test stands before index_of, so a broken position is dropped without being looked
    // up.
    if (b.get_bool("dead") || !finite(pos) || Domains::index_of(pos) != domain) continue;
    const glm::vec2 at = to_map(pos);
    if (!inside(at)) continue;
    const std::string kind = b.get_text("kind");
    UI::dot(c, at, kind == "golem" ? 3.5f : kind == "boss" ? 7.0f : 2.0f, BEAST);
  }
  // Points into players, which stays unchanged while drawing. It lets the loop pass over the own
  // record and draw it after everyone else.
  const Dict* me = nullptr;
  for (const Value& v : players) {
    if (!v.is_dict()) continue;
    const Dict& p = v.dict();
    if (p.get_int("id", -1) == my_id) {
      me = &p;
      continue;
    }
    const glm::vec3 pos = p.get_vec3("pos");
    if (p.get_bool("dead") || !finite(pos) || Domains::index_of(pos) != domain) continue;
    const glm::vec2 at = to_map(pos);
    if (inside(at)) UI::dot(c, at, 3.5f, ui::lightened(UI::VERMILION, 0.3f));
  }
  // The own arrow last, over everyone, even while down.
  if (me && finite(me->get_vec3("pos"))) {
    const glm::vec2 at = to_map(me->get_vec3("pos"));
    if (Domains::index_of(me->get_vec3("pos")) == domain && inside(at)) {
      // World x and z map to screen x and y, so (sin, cos) of the yaw is already the screen
      // direction: yaw 0 points down the map. The tip lies 7 px ahead and the two rear corners 4
      // px behind, 5 px to each side.
      const glm::vec2 fwd(float(std::sin(my_yaw)), float(std::cos(my_yaw)));
      const glm::vec2 side(-fwd.y, fwd.x);
      const std::array<glm::vec2, 3> arrow = {at + fwd * 7.0f, at - fwd * 4.0f + side * 5.0f,
                                              at - fwd * 4.0f - side * 5.0f};
      c.draw_polygon(arrow, UI::BONE, true);
    }
  }
}

void Minimap::draw_objective(ui::Canvas& c, glm::vec2 centre, float r) {
  // An objective in another domain draws nothing, not even an arrow at the rim, since its
  // direction would mean nothing on this map.
  if (!objective_ || Domains::index_of(*objective_) != domain) return;
  const Pin p = pin(centre, r, to_map(*objective_));
  if (!p.outside) {
    std::array<glm::vec2, 8> star;
    for (size_t i = 0; i < star.size(); ++i) {
      // Eight points 45 degrees apart, starting at the top, with radii alternating between 7 and
      // 3: a star with four tips.
      const float a = -PI / 2.0f + PI * float(i) / 4.0f;
      star[i] = p.at + glm::vec2(std::cos(a), std::sin(a)) * (i % 2 == 0 ? 7.0f : 3.0f);
    }
    pin_shape(c, star);
    return;
  }
  const glm::vec2 side(-p.dir.y, p.dir.x);
  const std::array<glm::vec2, 3> arrow = {p.at + p.dir * 7.0f, p.at - p.dir * 4.0f + side * 6.0f,
                                          p.at - p.dir * 4.0f - side * 6.0f};
  pin_shape(c, arrow);
}

void Minimap::draw_square_frame(ui::Canvas& c, float r) {
  const ui::Rect2 whole(0.0f, 0.0f, DIAMETER, DIAMETER);
  c.draw_rect(whole, UI::GOLD, false, 2.0f);
  c.draw_rect(whole.grown(-4.0f), ui::with_alpha(UI::GOLD_DIM, 0.8f), false, 1.0f);
  for (glm::vec2 k : {glm::vec2(0, 0), glm::vec2(DIAMETER, 0), glm::vec2(0, DIAMETER),
                      glm::vec2(DIAMETER, DIAMETER)}) {
    const std::array<glm::vec2, 4> gem = {k + glm::vec2(0, -5), k + glm::vec2(5, 0),
                                          k + glm::vec2(0, 5), k + glm::vec2(-5, 0)};
    c.draw_polygon(gem, UI::GOLD_LIGHT, true);
  }
  const ui::Font& font = *UI::sans();
  const ui::TextStyle text = UI::outlined(4.0f, ui::HAlign::CENTER, DIAMETER);
  // A negative domain turns into a huge size_t and fails the same test as one that is too high, so
  // both give an empty name.
  const std::string name =
      size_t(domain) < Domains::NAMES.size() ? std::string(Domains::NAMES[size_t(domain)]) : "";
  c.draw_rect(ui::Rect2(6.0f, 4.0f, DIAMETER - 12.0f, 18.0f), ui::with_alpha(UI::NIGHT_LOW, 0.8f));
  c.draw_string(font, {0.0f, 18.0f}, name, 12.0f, UI::BONE, text);
  c.draw_rect(ui::Rect2(6.0f, DIAMETER - 22.0f, DIAMETER - 12.0f, 18.0f),
              ui::with_alpha(UI::NIGHT_LOW, 0.8f));
  c.draw_string(
      font, {0.0f, DIAMETER - 8.0f},
      fmt::format("X: {}  Y: {}", int64_t(std::round(own_.x)), int64_t(std::round(own_.z))), 12.0f,
      UI::BONE, text);
  (void)r;
  // Painted from the buttons' own rectangles, because their style boxes are empty.
  for (ui::Button* b : {zoom_in_, zoom_out_}) {
    const glm::vec2 at = b->position() + b->size() * 0.5f;
    c.draw_circle(at, 12.0f, ui::with_alpha(UI::NIGHT_LOW, 0.92f));
    c.draw_arc(at, 12.0f, 0.0f, 2.0f * PI, 20, UI::GOLD, 1.4f, true);
    const std::string glyph = b == zoom_in_ ? "+" : "\u2212";
    c.draw_string(font, {at.x - 12.0f, at.y + 6.0f}, glyph, 18.0f, UI::GOLD_LIGHT,
                  UI::outlined(0.0f, ui::HAlign::CENTER, 24.0f));
  }
}

void Minimap::draw_round_frame(ui::Canvas& c, glm::vec2 centre, float r) {
  // frame_ring reports whether it could draw the ring picture. If not, a thin arc and a socket
  // ring replace it, and the compass moves outwards and gains its ticks.
  if (UI::frame_ring(c, "minimap_ring_256", centre, r - 6.0f, RING_HOLE)) {
    draw_compass(c, centre, r - 15.0f, false);
    return;
  }
  c.draw_arc(centre, r, 0.0f, 2.0f * PI, 72, UI::GOLD_DIM, 1.0f, true);
  UI::socket_ring(c, centre, r + 5.0f, 2.4f);
  draw_compass(c, centre, r + 5.0f, true);
}

void Minimap::draw_compass(ui::Canvas& c, glm::vec2 centre, float radius, bool ticks) {
  if (ticks) {
    for (int i = 0; i < 36; ++i) {
      const float a = 2.0f * PI * float(i) / 36.0f;
      const glm::vec2 dir(std::cos(a), std::sin(a));
      // 36 ticks are 10 degrees apart, so every ninth falls on a quarter turn and is drawn longer.
      const float reach = i % 9 == 0 ? 6.0f : 4.0f;
      c.draw_line(centre + dir * (radius + 2.0f), centre + dir * (radius + reach),
                  ui::with_alpha(UI::GOLD_LIGHT, 0.75f), 1.0f);
    }
  }
  const float at = ticks ? radius + 4.0f : radius;
  const ui::Font& font = *UI::sans();
  for (const Letter& l : COMPASS) {
    // Degrees count from the right-hand side and run clockwise on screen because y points down:
    // 270 would be the top.
    const float a = l.degrees * PI / 180.0f;
    const glm::vec2 p = centre + glm::vec2(std::cos(a), std::sin(a)) * at;
    c.draw_circle(p, 7.5f, ui::with_alpha(UI::NIGHT_LOW, 0.95f));
    c.draw_string(font, {p.x - 10.0f, p.y + 4.5f}, l.text, 12.0f,
                  l.text == "N" ? UI::GOLD_LIGHT : UI::BONE,
                  UI::outlined(3.0f, ui::HAlign::CENTER, 20.0f));
  }
}

// ---- Terrain pictures --------------------------------------------------------------------

render::Image Minimap::draw_terrain(int index, int side) {
  // Each pixel needs the height at its corner and at the next corner to the east and south, hence
  // side + 1 samples per row. Keeping two rows and swapping them means each height is computed
  // once. side must be above zero, as it divides the step.
  render::Image img(side, side);
  const glm::vec3 origin = Domains::CENTERS[size_t(std::clamp(index, 0, 3))];
  const double half = Rules::half_of(index);
  const double step = 2.0 * half / double(side);
  // One row of heights ahead: each pixel's slope and shade come from its neighbours.
  std::vector<double> above(size_t(side) + 1), here(size_t(side) + 1);
  const auto row = [&](std::vector<double>& out, double z) {
    for (int i = 0; i <= side; ++i) out[size_t(i)] = Terrain::height(origin.x - half + step * i, z);
  };
  row(above, origin.z - half);
  for (int y = 0; y < side; ++y) {
    const double z = origin.z - half + step * (y + 1);
    row(here, z);
    for (int x = 0; x < side; ++x) {
      const double h = above[size_t(x)];
      const double dx = (above[size_t(x) + 1] - h) / step, dz = (here[size_t(x)] - h) / step;
      // Heights are sampled at the pixel's corners but the colour at its middle, which is why half
      // a step is added to x and taken off z, the pixel's lower edge.
      const glm::vec4 ground = Valley::ground_color(origin.x - half + step * (x + 0.5),
                                                    z - step * 0.5, std::hypot(dx, dz));
      // Light from the north-west: slopes facing it lighten, the others darken.
      const double shade = std::clamp(1.0 - 0.9 * (dx + dz) + 0.012 * h, 0.55, 1.35);
      const auto channel = [&](float v) {
        // Clamped before the cast because shade can exceed 1: 0.9 * 1.35 * 255 is about 310, which
        // does not fit in a byte.
        return uint8_t(std::clamp(double(v) * shade * 255.0, 0.0, 255.0));
      };
      img.set(x, y, {channel(ground.r), channel(ground.g), channel(ground.b), 255});
    }
    std::swap(above, here);
  }
  return img;
}

std::shared_ptr<render::Texture> Minimap::terrain(int index) {
  // Returns null for an index outside the four domains and while the picture is still being
  // painted, so callers need a fallback for both.
  if (index < 0 || index > 3) return nullptr;
  // One picture per domain for the process, drawn once on a worker thread; the map keeps
  // redrawing at the snapshot rate, so it picks the picture up when it is done.
  static std::array<std::shared_future<std::shared_ptr<render::Texture>>, 4> jobs;
  // Testing and starting a job takes no lock, so calls have to come from one thread, as they do
  // from draw().
  auto& job = jobs[size_t(index)];
  if (!job.valid()) {
    // launch::async is required: a deferred job would never report ready to the zero wait below,
    // and the picture would not appear. share() allows get() on every redraw, where a plain future
    // gives its result once. Repeat is off so that samples at the border do not wrap round to the
    // opposite edge.
    job = std::async(std::launch::async, [index] {
            auto tex = render::Texture::from_image(draw_terrain(index));
            tex->repeat = false;
            return tex;
          }).share();
  }
  if (job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  return job.get();
}

// ---- Quest marker ------------------------------------------------------------------------

namespace QuestMarker {

namespace {

// An empty or unknown id gives no point, which passes through point() as no marker.
std::optional<glm::vec3> npc_at(std::string_view id) {
  if (id.empty()) return std::nullopt;
  const NpcDb::Npc* npc = NpcDb::find(id);
  if (!npc) return std::nullopt;
  return npc->pos;
}

struct Teacher {
  std::string_view type, npc;
};
// Quest types that are completed by visiting a fixed character, with that character's id.
constexpr std::array<Teacher, 4> TEACHERS = {{{"upgrade_meridian", "lin_yue"},
                                              {"upgrade_skill", "lin_yue"},
                                              {"upgrade_pillar", "anciano_corvo"},
                                              {"shop", "jin_bao"}}};

}  // namespace

// Chooses where the marker goes: to the quest's giver while ready is false, otherwise to the place
// its type calls for. An empty quest or an unlisted type gives no point, and set_objective then
// clears the pin.
std::optional<glm::vec3> point(const Dict& quest, bool ready) {
  if (quest.empty()) return std::nullopt;
  if (!ready) return npc_at(quest.get_text("giver"));
  const std::string type = quest.get_text("type");
  // For a talk quest the target field is itself a character id, so it needs no table entry.
  if (type == "talk") return npc_at(quest.get_text("target"));
  if (type == "kill_mob" || type == "gather_herb" || type == "gather_iron")
    return Combat::camp_center(Rules::VEINS[1]);
  if (type == "mine_crystal") return Rules::VEINS[0];
  for (const Teacher& t : TEACHERS)
    if (t.type == type) return npc_at(t.npc);
  return std::nullopt;
}

}  // namespace QuestMarker

}  // namespace zerav
