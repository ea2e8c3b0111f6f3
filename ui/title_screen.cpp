/*
 * Runs the screen on which a server is chosen and entered, and paints its whole picture in code.
 * The constructor builds invisible buttons over plates that draw paints itself, then the two
 * dialogs for servers and characters. The current server is held in one field that pick and
 * choose_character replace and that the band, the dialogs and enter read. Positions are given in
 * art coordinates, and layout fixes the scale and origin that place applies, so it has to run
 * before drawing or hit testing. The screen opens no connection itself; it reports the player's
 * choice through signals.
 */
#include "ui/title_screen.hpp"

#include "engine/audio/mixer.hpp"
#include "engine/core/files.hpp"
#include "engine/core/unicode.hpp"
#include "shared/servers.hpp"
#include "ui/ui_style.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zerav {

namespace {

std::shared_ptr<ui::StyleBoxFlat> fill_box(const ui::Color& c) {
  auto b = std::make_shared<ui::StyleBoxFlat>();
  b->bg_color = c;
  b->border_width = glm::vec4(0.0f);
  b->set_corner_radius_all(4.0f);
  return b;
}

// A ridge line of a mountain range across the art: a sum of a few sines, the same every run.
std::vector<glm::vec2> ridge(const ui::Rect2& art, float base, float height, float seed, int n) {
  std::vector<glm::vec2> pts;
  // n + 1 points along the ridge plus the two bottom corners that close the polygon.
  pts.reserve(size_t(n) + 3);
  for (int i = 0; i <= n; ++i) {
    const float t = float(i) / float(n);
    // The weights add up to 1, so h stays within -1 to 1 and the ridge between base - height and
    // base. With base 0.60 and height 0.20 it runs between 0.40 and 0.60 of the art's height.
    const float h = 0.55f * std::sin(t * 7.1f + seed) + 0.3f * std::sin(t * 17.3f + seed * 2.1f) +
                    0.15f * std::sin(t * 41.0f + seed * 3.7f);
    pts.emplace_back(art.position.x + t * art.size.x,
                     art.position.y + (base - height * (0.5f + 0.5f * h)) * art.size.y);
  }
  pts.emplace_back(art.end().x, art.end().y);
  pts.emplace_back(art.position.x, art.end().y);
  return pts;
}

}  // namespace

ui::Color TitleScreen::status_color(std::string_view status) {
  static constexpr std::array<std::pair<std::string_view, uint32_t>, 6> COLOURS = {{
      {"online", 0x4fbf8f},
      {"busy", 0xe0a93b},
      {"full", 0xd9482b},
      {"maintenance", 0x9a9a9a},
      {"soon", 0x8a8a8a},
      {"custom", 0xa97cff},
  }};
  for (const auto& [s, hex] : COLOURS)
    if (s == status) return ui::rgb(hex);
  // A status outside the table, an empty one included, gets the muted colour.
  return UI::MUTED;
}

TitleScreen::TitleScreen() : ui::Control("Titulo") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  set_opaque_cover(true);  // the key art and its margins fill the window
  set_mouse_filter(ui::MouseFilter::STOP);
  sound_plate = &plate("Sonido", "Activar o silenciar el sonido");
  change_plate = &plate("Cambiar", "Elegir otro servidor");
  quit_plate = &plate("Salir", "Cerrar ZERAV");
  options_plate =
      &plate("Calidad", "Cambiar la calidad de imagen: Alto, Equilibrado o Rendimiento");
  auto& mixer = audio::mixer();
  sound_plate->set_toggle_mode(true);
  // Pressed means that sound is on, the inverse of the mute flag. It is set without a signal,
  // because this mirrors the mixer and is no request to change it.
  sound_plate->set_pressed_no_signal(!mixer.is_bus_mute(audio::Mixer::MASTER));
  sound_plate->toggled.connect(*this, [this](bool on) {
    audio::mixer().set_bus_mute(audio::Mixer::MASTER, !on);
    queue_redraw();
  });
  // picker is still unset here; the lambda reads the member when the plate is pressed, after the
  // constructor has filled it in.
  change_plate->pressed.connect(*this, [this] { picker->open(server); });
  quit_plate->pressed.connect(*this, [this] { quit_pressed.emit(); });
  options_plate->pressed.connect(*this, [this] { quality_pressed.emit(); });
  server = Servers::last();
  picker = &make_child<ServerPicker>();
  finder = &make_child<CharacterFinder>();
  // The picker closes only when pick says the choice is complete; for a custom server it stays
  // open for the host to be typed.
  picker->picked.connect(*this, [this](const Dict& chosen) {
    if (pick(chosen)) picker->hide();
  });
  picker->find_requested.connect(*this, [this] { finder->open(); });
  finder->connect_requested.connect(*this, [this](const Dict& entry) { choose_character(entry); });
  // Sizes the plates that now exist, as an earlier layout call could set just the scale and
  // origin.
  layout();
}

// Makes a button without text or a normal face, since draw paints the plate and its label
// underneath. Hover and press lay a translucent tint over that painting; an opaque box here would
// hide the label.
ui::Button& TitleScreen::plate(std::string_view name, std::string_view tip) {
  auto& b = make_child<ui::Button>(std::string(name), "");
  auto none = std::make_shared<ui::StyleBoxEmpty>();
  b.add_theme_stylebox_override("normal", none);
  b.add_theme_stylebox_override("focus", none);
  b.add_theme_stylebox_override("disabled", none);
  b.add_theme_stylebox_override("hover", fill_box(ui::rgb(0xffdb80, 0.14f)));
  b.add_theme_stylebox_override("pressed", fill_box(ui::Color(0.0f, 0.0f, 0.0f, 0.3f)));
  b.add_theme_stylebox_override("hover_pressed", fill_box(ui::Color(0.0f, 0.0f, 0.0f, 0.3f)));
  b.set_focus_mode(ui::FocusMode::NONE);
  b.set_tooltip_text(std::string(tip));
  return b;
}

// --- Layout -------------------------------------------------------------------------------------

void TitleScreen::on_resized() {
  layout();
}

void TitleScreen::layout() {
  const glm::vec2 s = size();
  // The smaller ratio lets the whole art fit, and the remainder becomes equal margins on two
  // sides. A window of exactly twice ART_SIZE gives scale 2 and origin 0.
  scale_ = std::min(s.x / ART_SIZE.x, s.y / ART_SIZE.y);
  origin_ = (s - ART_SIZE * scale_) * 0.5f;
  // A resize can arrive before the plates are made; the scale and origin are kept and the
  // constructor calls layout again.
  if (!sound_plate) return;
  sound_plate->set_rect(place(SOUND_PLATE));
  change_plate->set_rect(place(CHANGE_PLATE));
  quit_plate->set_rect(place(QUIT_PLATE));
  options_plate->set_rect(place(OPTIONS_PLATE));
  queue_redraw();
}

// Maps a rectangle from art coordinates to the window. draw and layout both use it, which keeps
// the painted plates under their buttons.
ui::Rect2 TitleScreen::place(const ui::Rect2& r) const {
  return {origin_ + r.position * scale_, r.size * scale_};
}

int TitleScreen::name_size() const {
  // Text shrinks with the art down to a readable floor: scale 0.5 gives 18, while scale 0.25 would
  // give 9 and is raised to 14.
  return int(std::lround(std::max(14.0f, 36.0f * scale_)));
}
int TitleScreen::status_size() const {
  return int(std::lround(std::max(12.0f, 30.0f * scale_)));
}
int TitleScreen::notice_size() const {
  return int(std::lround(std::max(13.0f, 28.0f * scale_)));
}

// --- Behaviour ----------------------------------------------------------------------------------

std::string TitleScreen::band_name() const {
  const std::string name = server.get_text("name");
  return name.empty() ? std::string(NO_SERVER) : name;
}

std::string TitleScreen::band_status() const {
  return Servers::status_text(server);
}

void TitleScreen::set_notice(std::string_view text) {
  notice_ = std::string(text);
  queue_redraw();
}

// Takes the server over even when it cannot be entered, so the band shows what was picked and a
// notice says why it will not do. The result tells the caller whether the picker may close.
bool TitleScreen::pick(const Dict& chosen) {
  server = chosen;
  const bool ok = Servers::can_enter(chosen);
  // An empty notice clears one left from an earlier pick.
  set_notice(ok ? std::string_view() : PICKED_NOT_AVAILABLE);
  queue_redraw();
  return ok && chosen.get_text("status") != "custom";
}

bool TitleScreen::covered() const {
  return picker->is_visible() || finder->is_visible();
}

void TitleScreen::choose_character(const Dict& entry) {
  // The finder is opened from the picker, so both may be showing and both have to go.
  finder->hide();
  picker->hide();
  // The character's entry carries just the server's id; the full record is looked up so that the
  // band and the listener get the same data.
  server = Servers::find(entry.get_text("server"));
  queue_redraw();
  character_chosen.emit(server, entry);
}

// Checks the current server, settles the host and then announces the entry. Each refusal sets a
// notice and returns before anything is remembered or emitted.
void TitleScreen::enter() {
  if (!Servers::can_enter(server)) {
    set_notice(NOT_AVAILABLE);
    return;
  }
  std::string host = server.get_text("host");
  if (server.get_text("status") == "custom") {
    // A custom server's host comes from the picker's text field, even if the picker is closed by
    // now. Trimming makes a field of blanks count as empty.
    host = text::trim(picker->host_edit->text());
    if (host.empty()) {
      set_notice(ASK_HOST);
      // Opened again so that the player has the field in front of them when asked for the host.
      picker->open(server);
      return;
    }
    files::write_user_text(HOST_SAVED, host);  // a failed write goes on with the typed host
  }
  // Reached after the checks have passed, so a refused server does not become the remembered one.
  Servers::remember(server.get_text("id"));
  entered.emit(server, host);
}

void TitleScreen::gui_input(input::InputEvent& e) {
  using input::EventType;
  // Mouse events emulated from a touch are left out, as the touch itself already counts; otherwise
  // one tap could enter twice.
  const bool click = (e.type == EventType::MOUSE_BUTTON && e.pressed &&
                      e.button == input::MOUSE_LEFT && !e.emulated) ||
                     (e.type == EventType::TOUCH && e.pressed);
  // Key repeats are ignored, so holding Enter down does not call enter over and over.
  const bool key = e.type == EventType::KEY && e.pressed && !e.repeat &&
                   (e.scancode == SDL_SCANCODE_RETURN || e.scancode == SDL_SCANCODE_KP_ENTER ||
                    e.scancode == SDL_SCANCODE_SPACE);
  if (!click && !key) return;
  // Marked as handled even while a dialog covers the screen, so the press does not travel on to
  // something else.
  e.handled = true;
  if (!covered()) enter();
}

// --- Drawing ------------------------------------------------------------------------------------

void TitleScreen::draw(ui::Canvas& c) {
  const glm::vec2 s = size();
  // The margins: the night of the art, dimmed as the blurred fill would be.
  c.draw_gradient_rect(ui::Rect2({0, 0}, s), ui::darkened(UI::NIGHT_TOP, 0.45f),
                       ui::darkened(UI::NIGHT_LOW, 0.45f), true);
  const ui::Rect2 art(origin_, ART_SIZE * scale_);
  draw_key_art(c, art);
  draw_plate_face(c, place(SOUND_PLATE), "SONIDO");
  // A released sound plate means muted, shown by a dark veil over the painted face.
  if (sound_plate && !sound_plate->is_pressed())
    c.draw_rect(place(SOUND_PLATE), ui::rgb(0x05050a, 0.55f));
  draw_plate_face(c, place(CHANGE_PLATE), "CAMBIAR SERVIDOR");
  draw_plate_face(c, place(QUIT_PLATE), "SALIR");
  draw_plate_face(c, place(OPTIONS_PLATE), "CALIDAD");

  // The band: the server's name and its status side by side, centred, 48 px apart.
  const ui::Rect2 band = place(SERVER_BAND);
  c.draw_rect(band, ui::Color(0.02f, 0.03f, 0.06f, 0.82f));
  UI::frame(c, band, 10.0f * std::max(scale_, 0.6f));
  const auto& serif = *UI::serif();
  const auto& sans = *UI::sans();
  const std::string name = band_name(), status = band_status();
  const float ns = float(name_size()), ss = float(status_size());
  const float wn = serif.measure(name, ns), ws = sans.measure(status, ss);
  // The pair is centred as one block: widths of 200 and 100 with the gap make 348, so the name
  // starts 174 px left of the centre.
  float x = band.center().x - (wn + 48.0f + ws) * 0.5f;
  // The baseline lies about a third of the font size below the centre, which puts the capitals in
  // the middle. The status uses the same baseline although its font is smaller.
  const float base = band.center().y + 0.35f * ns;
  ui::TextStyle outlined;
  outlined.outline_size = 6.0f;
  outlined.outline_color = UI::INK;
  c.draw_string(serif, {x, base}, name, ns, UI::BONE, outlined);
  x += wn + 48.0f;
  c.draw_string(sans, {x, base}, status, ss, status_color(server.get_text("status")), outlined);

  if (!notice_.empty()) {
    const ui::Rect2 n = place(NOTICE_AREA);
    ui::TextStyle st;
    st.align = ui::HAlign::CENTER;
    st.width = n.size.x;
    st.outline_size = 8.0f;
    st.outline_color = UI::INK;
    const float px = float(notice_size());
    c.draw_string(sans, {n.position.x, n.center().y + 0.35f * px}, notice_, px,
                  ui::lightened(UI::VERMILION, 0.45f), st);
  }
  ui::TextStyle vs;
  vs.align = ui::HAlign::RIGHT;
  vs.width = 212.0f;
  vs.outline_size = 6.0f;
  vs.outline_color = UI::INK;
  // Placed in window pixels, not art coordinates, so it keeps to the corner at any scale: the text
  // ends 8 px from the right edge, with its baseline 6 px above the bottom.
  c.draw_string(sans, {s.x - 220.0f, s.y - 20.0f + 14.0f}, "ZERAV v" ZERAV_VERSION, 12.0f,
                UI::MUTED, vs);
}

void TitleScreen::draw_plate_face(ui::Canvas& c, const ui::Rect2& r, std::string_view text) const {
  const auto oct = UI::octagon(r, std::min(r.size.y * 0.22f, 14.0f));
  std::array<ui::Color, 8> cols;
  // Corners in the upper half get the lighter brown and the rest the darker one; blending between
  // them shades the plate from top to bottom.
  for (size_t i = 0; i < cols.size(); ++i)
    cols[i] = (oct[i].y < r.center().y) ? ui::rgb(0x3a2a1c, 0.94f) : ui::rgb(0x1c140d, 0.94f);
  c.draw_colored_polygon(oct, cols);
  UI::frame(c, r, std::min(r.size.y * 0.22f, 14.0f));
  const auto& font = *UI::serif();
  float px = std::max(11.0f, r.size.y * 0.34f);
  const float fit = r.size.x - 2.0f * std::min(r.size.y * 0.3f, 20.0f);
  const float w = font.measure(text, px);
  // Shrinks a label that is too wide in proportion: at 20 px, a width of 200 with room for 150
  // gives 15 px. The floor of 9 also covers a plate so narrow that fit is negative, and the test
  // for w > 0 rules out a division by zero.
  if (w > fit && w > 0.0f) px = std::max(9.0f, px * fit / w);
  ui::TextStyle st;
  st.align = ui::HAlign::CENTER;
  st.width = r.size.x;
  st.outline_size = 3.0f;
  st.outline_color = UI::INK;
  c.draw_string(font, {r.position.x, r.center().y + 0.36f * px}, text, px, UI::GOLD_LIGHT, st);
}

// The key art, painted in code: a night sky over a moonlit valley of ridges and mist, a
// pagoda on the near crag, the game's name in gold.
void TitleScreen::draw_key_art(ui::Canvas& c, const ui::Rect2& art) const {
  // Turns fractions of the art into window points, so the painting scales with the window.
  const auto at = [&](float fx, float fy) {
    return glm::vec2(art.position.x + fx * art.size.x, art.position.y + fy * art.size.y);
  };
  const float u = art.size.x;  // one art width
  c.draw_gradient_rect(ui::Rect2(art.position, {art.size.x, art.size.y * 0.62f}), UI::NIGHT_LOW,
                       ui::rgb(0x2b3a5e), true);
  // Starts 1 px higher than the upper gradient ends and is 1 px taller, so rounding cannot leave a
  // seam at the horizon. Both have the same colour there.
  c.draw_gradient_rect(
      ui::Rect2(at(0.0f, 0.62f) - glm::vec2(0, 1), {art.size.x, art.size.y * 0.38f + 1}),
      ui::rgb(0x2b3a5e), UI::NIGHT_LOW, true);
  // Stars, placed by a small fixed hash.
  uint32_t h = 2463534242u;
  for (int i = 0; i < 140; ++i) {
    // A xorshift step. Its state must not start at zero, as it would stay zero and put all the
    // stars on one spot; the fixed start gives the same sky in each frame.
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    const float fx = float(h % 10000) / 10000.0f;
    // Uses higher decimal digits than fx, so the two coordinates do not move together. The factor
    // 0.5 keeps the stars in the upper half.
    const float fy = float((h / 10000) % 10000) / 10000.0f * 0.5f;
    const float r = (0.4f + float(h % 7) * 0.15f) * art.size.x / 2000.0f;
    // The floor of half a pixel keeps stars visible when the art is small.
    c.draw_circle(at(fx, fy), std::max(r, 0.5f), ui::rgb(0xf4ead2, 0.35f + float(h % 5) * 0.1f));
  }
  // The moon and its glow.
  const glm::vec2 moon = at(0.8f, 0.3f);
  // Many faint rings, so the glow fades without visible bands.
  for (int i = 36; i >= 1; --i)
    c.draw_circle(moon, u * (0.05f + 0.005f * float(i)), ui::rgb(0xdfe4f4, 0.0062f));
  // Painted over the glow, whose rings shrink from 0.23 to 0.055 of the art's width. Just outside
  // the disc all 36 overlap, so the light is strongest there and thins outwards.
  c.draw_circle(moon, u * 0.052f, ui::rgb(0xf7ecc8));
  c.draw_circle(moon + glm::vec2(u * 0.012f, -u * 0.008f), u * 0.01f, ui::rgb(0xe6d9b0));
  c.draw_circle(moon + glm::vec2(-u * 0.018f, u * 0.014f), u * 0.007f, ui::rgb(0xe6d9b0));
  // Ridges from far to near, each darker, with mist between.
  struct Layer {
    // base and height are fractions of the art's height, and seed shifts the sines so that the
    // ranges differ in outline.
    float base, height, seed;
    uint32_t colour;
  };
  static constexpr std::array<Layer, 5> LAYERS = {{
      {0.60f, 0.20f, 0.3f, 0x34466e},
      {0.68f, 0.22f, 1.7f, 0x27355a},
      {0.76f, 0.20f, 4.1f, 0x1a2544},
      {0.86f, 0.18f, 2.9f, 0x111a31},
      {0.97f, 0.16f, 5.6f, 0x0a0f1e},
  }};
  for (size_t i = 0; i < LAYERS.size(); ++i) {
    const auto& l = LAYERS[i];
    const auto pts = ridge(art, l.base, l.height, l.seed, 90);
    c.draw_polygon(pts, ui::rgb(l.colour));
    // Mist rising from the foot of each range: thick low, gone high, soft at both edges.
    const float top = l.base - 0.09f;
    // The two bands meet at the same opacity, so no edge shows between them. For base 0.60 the
    // mist thickens from 0.51 to 0.57 and fades out by 0.62. It is painted before the next ridge,
    // which then covers its lower part.
    c.draw_gradient_rect(ui::Rect2(at(0.0f, top), {art.size.x, art.size.y * 0.06f}),
                         ui::rgb(0x9fb4d8, 0.0f), ui::rgb(0x9fb4d8, 0.09f), true);
    c.draw_gradient_rect(ui::Rect2(at(0.0f, top + 0.06f), {art.size.x, art.size.y * 0.05f}),
                         ui::rgb(0x9fb4d8, 0.09f), ui::rgb(0x9fb4d8, 0.0f), true);
  }
  // A pagoda on the near crag at the left, lit windows.
  const glm::vec2 foot = at(0.2f, 0.78f);
  // Lengths below are written for an art 2000 px wide, and k scales them to the real width.
  const float k = u / 2000.0f;
  const ui::Color roof = ui::rgb(0x070a14), lamp = ui::rgb(0xf2b230, 0.9f);
  for (int tier = 0; tier < 4; ++tier) {
    // Tiers narrow by 22 and rise by 62: the widths are 120, 98, 76 and 54, before scaling.
    const float w = (120.0f - 22.0f * float(tier)) * k, y = foot.y - float(tier) * 62.0f * k;
    c.draw_rect(ui::Rect2(foot.x - w * 0.35f, y - 40.0f * k, w * 0.7f, 40.0f * k), roof);
    const std::array<glm::vec2, 4> eave = {
        glm::vec2(foot.x - w * 0.75f, y - 36.0f * k), glm::vec2(foot.x + w * 0.75f, y - 36.0f * k),
        glm::vec2(foot.x + w * 0.4f, y - 60.0f * k), glm::vec2(foot.x - w * 0.4f, y - 60.0f * k)};
    c.draw_polygon(eave, roof);
    c.draw_rect(ui::Rect2(foot.x - 8.0f * k, y - 30.0f * k, 16.0f * k, 16.0f * k), lamp);
  }
  // The spire begins at 250, just above the top eave, which ends at 3 * 62 + 60 = 246.
  c.draw_line(foot - glm::vec2(0, 300.0f * k), foot - glm::vec2(0, 250.0f * k), roof, 4.0f * k);
  // The crag the pagoda stands on.
  const std::array<glm::vec2, 5> crag = {
      foot + glm::vec2(-70.0f * k, 0), foot + glm::vec2(70.0f * k, 0),
      foot + glm::vec2(150.0f * k, 160.0f * k), foot + glm::vec2(10.0f * k, 260.0f * k),
      foot + glm::vec2(-170.0f * k, 170.0f * k)};
  c.draw_polygon(crag, roof);
  // The title: the name in gold over a dark plate, ornaments at both ends, the line beneath.
  const glm::vec2 title = at(0.5f, 0.2f);
  const float tp = 150.0f * k;
  ui::TextStyle st;
  st.align = ui::HAlign::CENTER;
  // The text box spans the whole art, so centring in it centres the name on the art, not on the
  // window.
  st.width = art.size.x;
  st.outline_size = 10.0f * k + 2.0f;
  st.outline_color = UI::INK;
  c.draw_string(*UI::serif(), {art.position.x, title.y + 0.35f * tp}, "ZERAV", tp, UI::GOLD_LIGHT,
                st);
  // Measured from the name's baseline, so the line and its ornaments follow when the title size
  // changes.
  const float line_y = title.y + 0.35f * tp + 40.0f * k;
  c.draw_line({title.x - 330.0f * k, line_y}, {title.x + 330.0f * k, line_y}, UI::GOLD, 2.0f);
  UI::ornament(c, {title.x - 345.0f * k, line_y}, 14.0f * k + 4.0f);
  UI::ornament(c, {title.x + 345.0f * k, line_y}, 14.0f * k + 4.0f);
}

}  // namespace zerav
