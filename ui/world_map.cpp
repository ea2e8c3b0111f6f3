/*
 * Draws one domain as a square map centred in the control, world x to the right and world z
 * downward. to_map() places everything drawn, and to_world() turns a click back into a position,
 * which press() emits. The ground pictures are baked once per domain on background threads and
 * shared by every map, with plain ground until one is ready. Players, beasts and vein states are
 * read from `source` at each draw; without it the map shows domain 0 with no markers or route.
 */
#include "ui/world_map.hpp"

#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "ui/ui_style.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <future>

namespace zerav {

namespace {

constexpr float PI = 3.14159265358979f;
const ui::Color POND = ui::rgb(0x3f8a9a);
const ui::Color BEAST = ui::rgb(0xffb347);
const ui::Color SPENT = ui::rgb(0x55505f);

glm::dvec3 channels(const ui::Color& c) {
  return {c.r, c.g, c.b};
}

// The finite test comes first, so a NaN or infinite position in the live data is dropped before
// index_of() sees it.
bool in_domain(const glm::vec3& p, int d) {
  return std::isfinite(p.x) && std::isfinite(p.z) && Domains::index_of(p) == d;
}

void label(ui::Canvas& c, glm::vec2 centre, std::string_view text, const ui::Color& colour) {
  const ui::Font& f = *UI::serif();
  constexpr float PX = 15.0f, WIDTH = 180.0f;
  ui::TextStyle style = UI::outlined(5.0f, ui::HAlign::CENTER, WIDTH);
  // The text is centred in a box 180 px wide around centre.x, and lowering it by half the ascent
  // centres the letters on centre.y.
  c.draw_string(f, {centre.x - WIDTH / 2.0f, centre.y + f.ascent(PX) / 2.0f}, text, PX, colour,
                style);
}

// The scenery of every domain, the same list on every call: made once.
const std::vector<Layout::Prop>& scenery() {
  static const std::vector<Layout::Prop> props = Layout::props();
  return props;
}

}  // namespace

ValleyMap::ValleyMap() : ui::Control("MapaValle") {
  set_custom_minimum_size({420.0f, 420.0f});
  set_mouse_filter(ui::MouseFilter::STOP);
}

void ValleyMap::enter_tree() {
  ui::Control::enter_tree();
  // Baked ahead of the first opening, off the main thread: opening the map never waits for it.
  prepare_reliefs();
}

void ValleyMap::process(double) {
  // The source is polled and does not announce changes, so a visible map redraws every frame and a
  // hidden one costs nothing.
  if (is_visible_in_tree()) queue_redraw();
}

// --- Geometry -----------------------------------------------------------------------------------

int ValleyMap::domain() const {
  // Clamped because the result indexes the per-domain tables directly.
  return source ? std::clamp(source->domain, 0, 3) : 0;
}

double ValleyMap::half_shown(int d) {
  return Rules::half_of(d) - EDGE;
}

float ValleyMap::side() const {
  // The shorter side, so the square fits and one scale serves both axes.
  return std::min(size().x, size().y);
}

// k is pixels per world unit. With half_shown 50 and a side of 400, k is 4, and a point 10 units
// east of the domain's centre lands 40 px right of the middle. Points beyond the shown area are
// not clamped.
glm::vec2 ValleyMap::to_map(glm::vec3 at) const {
  const int d = domain();
  const glm::vec3 c = Domains::CENTERS[size_t(d)];
  const float k = side() / float(2.0 * half_shown(d));
  return size() / 2.0f + glm::vec2(at.x - c.x, at.z - c.z) * k;
}

// The inverse of to_map() on the ground plane; the height returned is that of the domain's centre.
glm::vec3 ValleyMap::to_world(glm::vec2 at) const {
  const int d = domain();
  const glm::vec3 c = Domains::CENTERS[size_t(d)];
  const float k = side() / float(2.0 * half_shown(d));
  // A control without a size yet has k = 0, which would divide by zero below; written this way the
  // test also catches NaN.
  if (!(k > 0.0f)) return c;
  const glm::vec2 o = (at - size() / 2.0f) / k;
  return c + glm::vec3(o.x, 0.0f, o.y);
}

// Named by the longer axis of the offset from its domain's centre, with negative z as north: an
// offset of x 10, z -30 gives "Veta del Norte". A tie goes to east or west, and an index out of
// range gives an empty name.
std::string ValleyMap::vein_name(int index) {
  if (index < 0 || size_t(index) >= Rules::VEINS.size()) return "";
  const glm::vec3 v = Rules::VEINS[size_t(index)];
  const glm::vec3 o = v - Domains::CENTERS[size_t(Domains::index_of(v))];
  if (std::abs(o.z) > std::abs(o.x)) return o.z < 0.0f ? "Veta del Norte" : "Veta del Sur";
  return o.x > 0.0f ? "Veta del Este" : "Veta del Oeste";
}

bool ValleyMap::press(glm::vec2 at) {
  const int d = domain();
  const glm::vec3 w = to_world(at);
  // The area that can be picked is a circle, so the corners of the square are refused although
  // they show ground.
  if (Rules::flat_distance(w, Domains::CENTERS[size_t(d)]) > half_shown(d) - PICK_MARGIN) {
    return false;
  }
  picked.emit(w);
  return true;
}

void ValleyMap::gui_input(input::InputEvent& e) {
  // press() is tested last because it emits `picked`. A click it refuses is left unhandled.
  if (e.type == input::EventType::MOUSE_BUTTON && e.pressed && e.button == input::MOUSE_LEFT &&
      press(e.position)) {
    e.handled = true;
  }
}

// --- Relief -------------------------------------------------------------------------------------

render::Image ValleyMap::bake_relief(int d) {
  // Runs on a worker thread, so it is static and works from the terrain functions and constants,
  // not from a map's members.
  d = std::clamp(d, 0, 3);
  render::Image img(PIXELS, PIXELS);
  const glm::vec3 c = Domains::CENTERS[size_t(d)];
  const double h = half_shown(d);
  const double step = 2.0 * h / PIXELS;
  const glm::dvec3 low = channels(LOW), high = channels(HIGH), path = channels(PATH);
  for (int y = 0; y < PIXELS; ++y) {
    for (int x = 0; x < PIXELS; ++x) {
      // Samples the middle of each pixel. Row 0 is the lowest z, which puts north at the top as in
      // to_map().
      const double wx = c.x - h + (x + 0.5) * step, wz = c.z - h + (y + 0.5) * step;
      const double height = Terrain::height(wx, wz);
      // The rise from a point 0.8 units to the north-west on both axes. It is positive on ground
      // that faces the upper left, which is lit below, and negative on ground that faces away,
      // which is darkened.
      const double slope = height - Terrain::height(wx - 0.8, wz - 0.8);
      // Height -1 or lower gives LOW, 4 or higher gives HIGH, with a straight blend between.
      glm::dvec3 col = low + (high - low) * std::clamp(height / 5.0 + 0.2, 0.0, 1.0);
      // Blended in before the shading, so paths show the relief too.
      if (Terrain::path_distance(wx, wz) < 1.8) col += (path - col) * 0.75;
      // Lightens by up to 0.3 toward white, reached at slope 1; the darkening below stops at 0.4,
      // reached near slope -1.33. At most one of the two acts on a pixel.
      const double lift = std::clamp(0.3 * slope, 0.0, 0.3);
      col += (glm::dvec3(1.0) - col) * lift;
      col *= 1.0 - std::clamp(-0.3 * slope, 0.0, 0.4);
      const auto byte = [](double v) {
        return uint8_t(std::clamp(std::lround(v * 255.0), 0L, 255L));
      };
      img.set(x, y, {byte(col.r), byte(col.g), byte(col.b), 255});
    }
  }
  return img;
}

namespace {

// Held for the whole run, so each domain is baked once. Futures from std::async wait when
// destroyed, so a bake still running at exit is finished first.
std::array<std::shared_future<std::shared_ptr<render::Texture>>, 4>& relief_jobs() {
  static std::array<std::shared_future<std::shared_ptr<render::Texture>>, 4> jobs;
  return jobs;
}

std::shared_future<std::shared_ptr<render::Texture>>& relief_job(int d) {
  auto& job = relief_jobs()[size_t(std::clamp(d, 0, 3))];
  // An invalid future means this domain was never asked for. The check and the assignment take no
  // lock, so calls must come from a single thread.
  if (!job.valid()) {
    // The launch policy matters: a deferred task never reports ready to the zero wait in relief(),
    // which would then return null forever.
    job = std::async(std::launch::async, [d] {
            auto tex = render::Texture::from_image(ValleyMap::bake_relief(d));
            tex->repeat = false;
            tex->mipmaps = false;
            return tex;
          }).share();
  }
  return job;
}

}  // namespace

// Never waits: the zero timeout only asks whether the bake is done, and null means not yet. The
// first request also starts the job.
std::shared_ptr<render::Texture> ValleyMap::relief(int d) {
  auto& job = relief_job(d);
  if (job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  return job.get();
}

void ValleyMap::prepare_reliefs() {
  // Calling this again is harmless, since relief_job() starts only the jobs that do not exist yet.
  for (int d = 0; d < 4; ++d) relief_job(d);
}

std::shared_ptr<render::Texture> ValleyMap::relief_now(int d) {
  // Blocks until the picture is done, starting the bake if needed, unlike relief().
  return relief_job(d).get();
}

// --- Drawing ------------------------------------------------------------------------------------

void ValleyMap::draw(ui::Canvas& c) {
  // Later steps cover earlier ones, so markers stay visible over the route and names over
  // everything.
  draw_ground(c);
  draw_scenery(c);
  draw_route(c);
  if (source) draw_markers(c);
  draw_labels(c);
}

void ValleyMap::draw_ground(ui::Canvas& c) const {
  const int d = domain();
  const float s = side();
  // World radii below are multiplied by this scale so they match the ground; line widths stay in
  // pixels.
  const float k = s / float(2.0 * half_shown(d));
  const UI::Rect2 square(size() / 2.0f - glm::vec2(s / 2.0f), glm::vec2(s));
  // Until the bake is done (it starts when the map enters the tree) the ground is plain.
  if (const auto tex = relief(d)) {
    c.draw_texture_rect(tex, square);
  } else {
    c.draw_rect(square, LOW);
  }
  for (const glm::vec3& p : Domains::PONDS) {
    if (in_domain(p, d)) c.draw_circle(to_map(p), 3.5f * k, POND);
  }
  const glm::vec3 centre = Domains::CENTERS[size_t(d)];
  // A domain with an index past the end of PORTALS gets no safe circle here and no portal mark in
  // draw_labels().
  if (d < int(Domains::PORTALS.size())) {
    const float r = float(Rules::SAFE_RADIUS) * k;
    c.draw_circle(to_map(centre), r, ui::with_alpha(UI::JADE, 0.22f));
    c.draw_arc(to_map(centre), r, 0.0f, 2.0f * PI, 48, UI::JADE, 1.5f, true);
  }
  for (const glm::vec3& v : Rules::VEINS) {
    if (!in_domain(v, d)) continue;
    const float r = float(Rules::CONTESTED_RADIUS) * k;
    c.draw_circle(to_map(v), r, ui::with_alpha(UI::VERMILION, 0.2f));
    c.draw_arc(to_map(v), r, 0.0f, 2.0f * PI, 40, UI::VERMILION, 1.5f, true);
  }
}

void ValleyMap::draw_scenery(ui::Canvas& c) const {
  const int d = domain();
  const float k = side() / float(2.0 * half_shown(d));
  const glm::vec3 centre = Domains::CENTERS[size_t(d)];
  // Props farther out than this are skipped although they belong to the domain. Kinds not named
  // below draw nothing.
  const double reach = Rules::half_of(d) - Terrain::RIM_INSET;
  for (const Layout::Prop& p : scenery()) {
    if (!in_domain(p.position, d) || Rules::flat_distance(p.position, centre) > reach) continue;
    const glm::vec2 at = to_map(p.position);
    const float size = float(p.size);
    if (p.kind == "pine") {
      c.draw_circle(at, 0.8f * size * k, ui::rgb(0x14231c));
    } else if (p.kind == "blossom_tree") {
      c.draw_circle(at, 0.9f * size * k, ui::rgb(0xa8668a));
    } else if (p.kind == "rock") {
      c.draw_circle(at, 0.8f * size * k, ui::with_alpha(ui::rgb(0x66636f), 0.9f));
    } else if (p.kind == "pillar") {
      c.draw_circle(at, 0.5f * size * k, ui::rgb(0xb9b1a0));
    } else if (p.kind == "temple") {
      const glm::vec2 half = glm::vec2(4.0f, 3.2f) * size * k;
      const UI::Rect2 outer(at - half, half * 2.0f);
      c.draw_rect(outer, ui::rgb(0x6e3b2c));
      // A smaller, lighter rectangle inside the dark one leaves a border that reads as the roof's
      // eaves.
      c.draw_rect(outer.grown(-1.1f * size * k), ui::rgb(0x8e4c36));
      c.draw_rect(outer, UI::GOLD_DIM, false, 1.0f);
      const float ridge = 2.6f * size * k;
      c.draw_line(at - glm::vec2(ridge, 0.0f), at + glm::vec2(ridge, 0.0f), UI::GOLD_LIGHT, 1.5f);
    }
  }
}

void ValleyMap::draw_route(ui::Canvas& c) const {
  if (route.empty() || !source) return;
  // The line starts at the player's own position when the source lists it, otherwise at the first
  // route point. A single route point and no player gives only the end ring.
  std::vector<glm::vec2> points;
  for (const Value& v : source->players) {
    if (v.is_dict() && v.dict().get_int("id", -1) == source->my_id) {
      points.push_back(to_map(v.dict().get_vec3("pos")));
      break;
    }
  }
  for (const glm::vec3& p : route) points.push_back(to_map(p));
  for (size_t i = 1; i < points.size(); ++i) {
    c.draw_dashed_line(points[i - 1], points[i], UI::GOLD_LIGHT, 2.0f, 7.0f, true);
  }
  c.draw_arc(points.back(), 8.0f, 0.0f, 2.0f * PI, 32, UI::GOLD_LIGHT, 2.0f, true);
}

void ValleyMap::draw_markers(ui::Canvas& c) const {
  const Minimap& src = *source;
  const int d = domain();
  const float k = side() / float(2.0 * half_shown(d));
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
    if (!in_domain(Rules::VEINS[i], d)) continue;
    const glm::vec2 at = to_map(Rules::VEINS[i]);
    // A vein with no entry in the source counts as charged, so a short or empty list does not grey
    // it out.
    const bool charged = i >= src.veins.size() || src.veins[i].as_int() > 0;
    const std::array<glm::vec2, 4> gem = {at + glm::vec2(0.0f, -10.0f), at + glm::vec2(7.0f, 0.0f),
                                          at + glm::vec2(0.0f, 10.0f), at + glm::vec2(-7.0f, 0.0f)};
    c.draw_polygon(gem, charged ? UI::CRYSTAL : SPENT, true);
    const std::string owner =
        i < src.owners.size() && src.owners[i].is_text() ? src.owners[i].as_text() : "";
    if (!owner.empty()) {
      // With no clan of one's own every owner's ring is red; a vein without an owner gets no ring.
      c.draw_arc(at, 15.0f, 0.0f, 2.0f * PI, 40,
                 !src.my_clan.empty() && owner == src.my_clan ? UI::JADE : UI::VERMILION, 2.0f,
                 true);
    }
  }
  for (const Value& v : src.beasts) {
    if (!v.is_dict()) continue;
    const Dict& b = v.dict();
    const glm::vec3 pos = b.get_vec3("pos");
    if (b.get_bool("dead") || !in_domain(pos, d)) continue;
    c.draw_circle(to_map(pos), (b.get_text("kind") == "golem" ? 0.8f : 0.45f) * k, BEAST);
  }
  for (const Value& v : src.players) {
    if (!v.is_dict()) continue;
    const Dict& p = v.dict();
    const glm::vec3 pos = p.get_vec3("pos");
    if (!in_domain(pos, d)) continue;
    const glm::vec2 at = to_map(pos);
    // The player's own arrow is drawn even when dead; other players disappear then.
    if (p.get_int("id", -1) == src.my_id) {
      // Yaw 0 points down the map (+z, south) and a quarter turn of positive yaw points right. The
      // tip is 11 px ahead, with the two rear corners 7 px behind and 8 px to each side.
      const glm::vec2 f(std::sin(float(src.my_yaw)), std::cos(float(src.my_yaw)));
      const glm::vec2 side_dir(-f.y, f.x);
      const std::array<glm::vec2, 3> arrow = {at + f * 11.0f, at - f * 7.0f + side_dir * 8.0f,
                                              at - f * 7.0f - side_dir * 8.0f};
      c.draw_polygon(arrow, UI::BONE, true);
      // Repeats the tip so that the outline closes.
      const std::array<glm::vec2, 4> edge = {arrow[0], arrow[1], arrow[2], arrow[0]};
      c.draw_polyline(edge, UI::INK, 1.5f, true);
    } else if (!p.get_bool("dead")) {
      c.draw_circle(at, 4.5f, ui::lightened(UI::VERMILION, 0.3f));
    }
  }
}

void ValleyMap::draw_labels(ui::Canvas& c) const {
  const int d = domain();
  const glm::vec3 centre = Domains::CENTERS[size_t(d)];
  if (d < int(Domains::PORTALS.size())) {
    const glm::vec2 at = to_map(Domains::PORTALS[size_t(d)].at);
    c.draw_circle(at, 7.0f, ui::with_alpha(UI::GOLD_LIGHT, 0.35f));
    c.draw_arc(at, 7.0f, 0.0f, 2.0f * PI, 24, UI::GOLD_LIGHT, 1.5f, true);
    // Domain 0 has the word below its portal mark, the others above.
    label(c, at + glm::vec2(0.0f, d == 0 ? 24.0f : -12.0f), "Portal", UI::GOLD_LIGHT);
  }
  label(c, to_map(centre) + glm::vec2(0.0f, -14.0f), Domains::REFUGES[size_t(d)],
        ui::lightened(UI::JADE, 0.35f));
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
    if (!in_domain(Rules::VEINS[i], d)) continue;
    label(c, to_map(Rules::VEINS[i]) + glm::vec2(0.0f, -18.0f), vein_name(int(i)), UI::BONE);
  }
  const float s = side();
  c.draw_rect(UI::Rect2(size() / 2.0f - glm::vec2(s / 2.0f), glm::vec2(s)), UI::GOLD_DIM, false,
              1.0f);
  // Three world units inside the top edge, since north is negative z.
  label(c, to_map(centre + glm::vec3(0.0f, 0.0f, -float(half_shown(d) - 3.0))), "N", UI::GOLD);
}

}  // namespace zerav
