/*
 * Builds the menu's widgets once, hidden, and then feeds them from three sources: the `status`
 * record fills the resource rows, the badge counts or the `daily` record decide which tiles carry
 * a mark, and the server's self record sets the clock offset. The static functions turn those
 * records into rows, ids and text without touching a widget. A press runs the other way: a
 * medallion calls choose_tile or choose_shortcut, which hides the menu and emits `chosen`, opens
 * the community page or shows the notice.
 */
#include "ui/menu_screen.hpp"

#include "engine/core/log.hpp"
#include "engine/core/tween.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/gui.hpp"
#include "shared/missions.hpp"
#include "shared/net.hpp"
#include "ui/corner_frame.hpp"
#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <ctime>

namespace zerav {

namespace {

const ui::Color BACKDROP(0.02f, 0.03f, 0.06f, 0.55f);
const ui::Color PANEL_FILL = ui::with_alpha(UI::NIGHT_LOW, 0.94f);

// A flat medallion: the icon picture over a word-wrapped caption, lit while hovered, with an
// optional "!" badge at its top right.
class Medallion : public ui::BaseButton {
 public:
  Medallion(std::string_view caption, std::string_view icon, glm::vec2 side)
      : ui::BaseButton("Medallon"), icon_(fmt::format("menu_principal/{}_64", icon)) {
    set_focus_mode(ui::FocusMode::NONE);
    set_custom_minimum_size(side);
    caption_ = &make_child<ui::Label>("Leyenda", std::string(caption));
    caption_->set_autowrap(true);
    caption_->set_h_align(ui::HAlign::CENTER);
    // The label lies over the lower part of the button; ignoring the mouse lets hover and presses
    // reach the medallion itself.
    caption_->set_mouse_filter(ui::MouseFilter::IGNORE);
    // size() counts bytes, so an accented letter counts as two in UTF-8. "Habilidades" has 11 and
    // keeps 15 px; "Salas de jefe" has 13 and drops to 13 px.
    caption_->add_theme_font_size_override("font_size", caption.size() > 11 ? 13.0f : 15.0f);
    caption_->set_outline_size(3);
    caption_->set_anchors_preset(ui::Preset::FULL_RECT);
    // The caption starts at 58 % of the height, where the picture's area in draw() ends, and
    // overhangs 6 px on both sides to give long words room. Change the two 0.58 factors together.
    caption_->set_offsets(-6.0f, side.y * 0.58f, 6.0f, 0.0f);
  }
  bool marked = false;
  // Redraws on a real change only, since refresh() calls this for every tile whether or not its
  // mark moved.
  void mark(bool on) {
    if (on == marked) return;
    marked = on;
    queue_redraw();
  }

 protected:
  void on_hover_changed(bool hovered) override {
    caption_->add_theme_color_override("font_color", hovered ? UI::GOLD_LIGHT : UI::BONE);
    queue_redraw();
  }
  void draw(ui::Canvas& c) override {
    // The picture takes the largest square that fits the upper 58 %, less 4 px. A 96 x 96 tile
    // gives min(96, 55.68) - 4 = 51.68 px, centred at 29 % of the height plus 2.
    const float side = std::min(size().x, size().y * 0.58f) - 4.0f;
    const glm::vec2 centre(size().x * 0.5f, size().y * 0.29f + 2.0f);
    // The medallion's face, under its picture (or alone where the picture is missing).
    c.draw_circle(centre, side * 0.42f, ui::rgb(0x111626));
    c.draw_circle(centre, side * 0.42f,
                  is_hovered() ? UI::GOLD_LIGHT : ui::with_alpha(UI::GOLD_DIM, 0.9f), false, 1.5f);
    if (auto tex = UI::art(icon_)) {
      const ui::Color tint = is_hovered() ? ui::Color(1.25f, 1.25f, 1.25f, 1.0f) : ui::Color(1.0f);
      c.draw_texture_rect(tex, ui::Rect2(centre - glm::vec2(side * 0.5f), glm::vec2(side)), tint);
    }
    if (!marked) return;
    const ui::Rect2 pill({size().x - 24.0f, 2.0f}, {20.0f, 18.0f});
    c.draw_rounded_rect(pill, glm::vec4(9.0f), UI::VERMILION);
    c.draw_string(*UI::sans(), {pill.position.x, pill.position.y + 14.0f}, "!", 14.0f, UI::BONE,
                  ui::TextStyle{ui::HAlign::CENTER, pill.size.x});
  }

 private:
  std::string icon_;
  ui::Label* caption_ = nullptr;
};

// A box of the night-blue panel fill that keeps presses from the backdrop.
class MenuPanel : public ui::Control {
 public:
  explicit MenuPanel(std::string name) : ui::Control(std::move(name)) {
    set_mouse_filter(ui::MouseFilter::STOP);
  }

 protected:
  void draw(ui::Canvas& c) override { c.draw_rect(ui::Rect2({0, 0}, size()), PANEL_FILL); }
};

// One resource row: its picture, name and amount.
class ResourceRow : public ui::Control {
 public:
  explicit ResourceRow(MenuScreen::Row row) : ui::Control("Recurso"), row_(std::move(row)) {
    set_custom_minimum_size({0.0f, 34.0f});
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }
  // Uses the same amount_text as draw(), so the text that resource_lines() reports matches the
  // painted amount.
  std::string line() const {
    return fmt::format("{} {}", row_.name, MenuScreen::amount_text(row_.value));
  }

 protected:
  void draw(ui::Canvas& c) override {
    if (auto tex = UI::art(fmt::format("currency/{}_32", row_.icon)))
      c.draw_texture_rect(tex, ui::Rect2(0.0f, 3.0f, 28.0f, 28.0f));
    c.draw_string(*UI::sans(), {38.0f, 23.0f}, row_.name, 16.0f, UI::MUTED, UI::outlined(3.0f));
    c.draw_string(*UI::sans(), {0.0f, 23.0f}, MenuScreen::amount_text(row_.value), 17.0f, UI::BONE,
                  UI::outlined(3.0f, ui::HAlign::RIGHT, size().x - 4.0f));
    c.draw_rect(ui::Rect2(0.0f, size().y - 1.0f, size().x, 1.0f),
                ui::with_alpha(UI::GOLD_DIM, 0.4f));
  }

 private:
  MenuScreen::Row row_;
};

// The divider picture, when the UI art has it.
class Divider : public ui::Control {
 public:
  Divider() : ui::Control("Divisor") {
    set_custom_minimum_size({0.0f, 26.0f});
    set_mouse_filter(ui::MouseFilter::IGNORE);
  }

 protected:
  void draw(ui::Canvas& c) override {
    if (auto tex = UI::art("frames/divider")) c.draw_texture_rect(tex, ui::Rect2({0, 0}, size()));
  }
};

// A linear search that compares strings and string views directly, so it serves both the constexpr
// tables and the vectors of ids.
template <class Table>
bool contains(const Table& t, std::string_view v) {
  return std::find(t.begin(), t.end(), v) != t.end();
}

}  // namespace

// --- Pure operations ----------------------------------------------------------------------------

int64_t MenuScreen::claim_total(const Dict& counts) {
  // Adds up the counts of the sections that stand for something to claim. A negative count adds
  // nothing instead of lowering the others: missions 2, rooms 3, board -1 gives 2, because "rooms"
  // is listed in NOT_CLAIMS.
  int64_t total = 0;
  for (const auto& [section, count] : counts) {
    if (contains(NOT_CLAIMS, section)) continue;
    total += std::max<int64_t>(0, count.as_int());
  }
  return total;
}

// Shows the server's time of day as HH:MM. Without a finite offset, as before the first self
// record with a clock, it falls back on the first five characters of local_text, so "14:05:33"
// shows as "14:05".
std::string MenuScreen::clock_text(double offset, double local_seconds,
                                   std::string_view local_text) {
  if (!std::isfinite(offset) || !std::isfinite(local_seconds)) {
    return std::string(local_text.substr(0, 5));
  }
  const double sum = std::trunc(local_seconds + offset);
  // The remainder is taken before the cast, to bring the value within one day first. fmod keeps
  // the sign, so a server behind local time across midnight needs the extra day: local 3600 with
  // offset -7200 gives -3600, then 82800, shown as 23:00.
  int64_t s = int64_t(std::fmod(sum, 86400.0));
  if (s < 0) s += 86400;
  return fmt::format("{:02d}:{:02d}", s / 3600, (s / 60) % 60);
}

// Seconds since local midnight by the wall clock. on_self() subtracts this value and tick_clock()
// adds it back, so both must keep using the same base.
double MenuScreen::seconds_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return double(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

// A width of exactly NARROW_BELOW still gets four columns.
int MenuScreen::columns_for(float width) {
  return width < NARROW_BELOW ? 3 : 4;
}

// Rows come out in the order of RESOURCES. A key missing from its record gives no row, while a key
// present with 0 still shows a 0.
std::vector<MenuScreen::Row> MenuScreen::resource_rows(const Dict& status) {
  std::vector<Row> rows;
  const Dict& potions = status.sub("potions");
  for (const Resource& r : RESOURCES) {
    // Amounts whose key starts with "potion_" are read from the nested "potions" record, the
    // others from the top level of status.
    const bool potion = r.key.starts_with("potion_");
    const Dict& from = potion ? potions : status;
    if (!from.has(r.key)) continue;
    rows.push_back({std::string(r.name), std::string(r.icon), from.get_int(r.key)});
  }
  return rows;
}

// The fallback used while no server counts have arrived: it derives the marks from the daily
// record, and an empty record marks nothing.
std::vector<std::string> MenuScreen::badges_for(const Dict& daily) {
  if (daily.empty()) return {};
  std::vector<std::string> out;
  const bool check_in = Missions::can_check_in(daily);
  // The check-in is taken off the pending total because it has its own mark on the "events" tile.
  // With one pending and the check-in open, 1 - 1 = 0 leaves "missions" unmarked and marks
  // "events".
  if (Missions::pending(daily) - (check_in ? 1 : 0) > 0) out.emplace_back("missions");
  if (check_in) out.emplace_back("events");
  return out;
}

// Section names and tile ids differ: "checkin" marks "events" and "chest" marks "rooms". A section
// outside SECTION_TILE marks nothing, however high its count.
std::vector<std::string> MenuScreen::marks_for(const Dict& counts) {
  std::vector<std::string> out;
  for (const auto& [section, tile] : SECTION_TILE) {
    if (counts.get_int(section) > 0) out.emplace_back(tile);
  }
  return out;
}

std::string MenuScreen::amount_text(int64_t value) {
  return StatBar::grouped(value);
}

// --- The menu -----------------------------------------------------------------------------------

MenuScreen::MenuScreen() : GameScreen("menu", "") {
  open_url = [](const std::string& url) {
    if (SDL_OpenURL(url.c_str()) != 0) log::warn("no se pudo abrir {}: {}", url, SDL_GetError());
  };
  build_page();
}

// The hub is looked up through the tree, so this waits until the menu has entered it. Without a
// hub the offset stays NO_CLOCK and the clock shows local time.
void MenuScreen::enter_tree() {
  GameScreen::enter_tree();
  if (Net::Hub* hub = Net::find_hub(*this)) {
    hub->self_received.connect(*this, [this](const Dict& self) { on_self(self); });
  }
}

// Keeps the difference to local time rather than the clock itself, so the display runs on between
// records: a server clock of 50000 received at local second 46400 stores 3600. A missing or
// non-finite clock leaves the last offset standing.
void MenuScreen::on_self(const Dict& self) {
  if (!self.has("clock")) return;
  const double clock = self.get_float("clock", NO_CLOCK);
  if (std::isfinite(clock)) offset_ = clock - seconds_today();
}

// left and right are fractions of the menu's width; the panel spans its full height.
ui::Control& MenuScreen::panel(std::string name, float left, float right) {
  auto& p = make_child<MenuPanel>(std::move(name));
  p.set_anchors(left, 0.0f, right, 1.0f);
  p.set_offsets(0.0f, 0.0f, 0.0f, 0.0f);
  p.make_child<CornerFrame>();
  return p;
}

void MenuScreen::build_page() {
  if (built_) return;
  built_ = true;
  set_anchors_preset(ui::Preset::FULL_RECT);
  set_mouse_filter(ui::MouseFilter::STOP);

  // The left panel: heading, divider, resources and the shortcuts.
  ui::Control& left = panel("Izquierda", 0.0f, SIDE_WIDTH);
  auto& col = left.make_child<ui::VBoxContainer>("Columna");
  col.set_anchors_preset(ui::Preset::FULL_RECT);
  col.set_offsets(28.0f, 28.0f, -28.0f, -28.0f);
  col.add_theme_constant_override("separation", 10);
  text(col, "Menú del juego", 26, UI::GOLD_LIGHT, true).set_outline_size(4);
  col.make_child<Divider>();
  resources_ = &col.make_child<ui::VBoxContainer>("Recursos");
  // The resource list takes the spare height, which pushes the shortcuts to the bottom of the
  // panel.
  resources_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  auto& quick = col.make_child<ui::GridContainer>("Atajos");
  quick.set_columns(3);
  quick.set_h_size_flags(ui::SIZE_SHRINK_CENTER);
  quick.add_theme_constant_override("h_separation", 8);
  quick.add_theme_constant_override("v_separation", 8);
  for (const Shortcut& s : SHORTCUTS) {
    auto& m = quick.make_child<Medallion>(s.caption, s.icon, SHORTCUT);
    // Capturing s by reference holds up after the loop because it refers to an element of the
    // static SHORTCUTS table. A table local to this function would leave the handler dangling.
    m.pressed.connect(*this, [this, &s] { choose_shortcut(s); });
    shortcuts_.emplace_back(std::string(s.id), &m);
  }

  // The right panel: the tile grid in a scroll area.
  ui::Control& right = panel("Derecha", 1.0f - GRID_WIDTH, 1.0f);
  auto& scroll = right.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_anchors_preset(ui::Preset::FULL_RECT);
  scroll.set_offsets(24.0f, 28.0f, -16.0f, -28.0f);
  auto& holder = scroll.make_child<ui::CenterContainer>("Centro");
  grid_ = &holder.make_child<ui::GridContainer>("Fichas");
  grid_->set_columns(4);
  grid_->add_theme_constant_override("h_separation", 10);
  grid_->add_theme_constant_override("v_separation", 12);
  for (const Entry& e : ENTRIES) {
    auto& m = grid_->make_child<Medallion>(e.caption, e.icon, TILE);
    m.pressed.connect(*this, [this, &e] { choose_tile(e); });
    tiles_.emplace_back(std::string(e.id), &m);
  }

  // The server clock at the bottom centre and the notice in the middle.
  clock_ = &text(*this, "", 26, UI::BONE);
  clock_->set_h_align(ui::HAlign::CENTER);
  clock_->set_outline_size(4);
  clock_->set_mouse_filter(ui::MouseFilter::IGNORE);
  clock_->set_anchors(0.5f, 1.0f, 0.5f, 1.0f);
  // A box 320 px wide around the centre line and 70 px high, with its lower edge CLOCK_LIFT above
  // the bottom of the screen.
  clock_->set_offsets(-160.0f, -CLOCK_LIFT - 70.0f, 160.0f, -CLOCK_LIFT);
  clock_->set_v_align(ui::VAlign::BOTTOM);
  notice_ = &text(*this, "", 20, UI::GOLD_LIGHT);
  notice_->set_h_align(ui::HAlign::CENTER);
  notice_->set_v_align(ui::VAlign::CENTER);
  notice_->set_outline_size(4);
  notice_->set_mouse_filter(ui::MouseFilter::IGNORE);
  notice_->set_anchors(0.5f, 0.5f, 0.5f, 0.5f);
  notice_->set_offsets(-200.0f, -20.0f, 200.0f, 20.0f);
  // The notice is hidden by alpha, which soon() animates; its visible flag is not touched.
  notice_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
  hide();
}

void MenuScreen::draw(ui::Canvas& c) {
  c.draw_rect(ui::Rect2({0, 0}, size()), BACKDROP);
}

void MenuScreen::gui_input(input::InputEvent& e) {
  // A press on the backdrop (the middle, where the game shows through) closes the menu.
  const bool press =
      e.type == input::EventType::MOUSE_BUTTON && e.pressed && e.button == input::MOUSE_LEFT;
  const bool touch = e.type == input::EventType::TOUCH && e.pressed;
  if (!press && !touch) return;
  press_backdrop();
  accept(e);
}

void MenuScreen::press_backdrop() {
  hide();
}

// An entry that is not available shows the notice and leaves the menu open.
void MenuScreen::choose_tile(const Entry& e) {
  if (!e.available) {
    soon();
    return;
  }
  // Hidden before the signal goes out, so whoever opens the chosen screen finds the menu already
  // closed.
  hide();
  chosen.emit(std::string(e.id));
}

// The community page opens with the menu still up, and "quality" closes it like a tile. The
// remaining shortcuts have no action here beyond the notice.
void MenuScreen::choose_shortcut(const Shortcut& s) {
  if (s.id == "community") {
    if (open_url) open_url(std::string(COMMUNITY_URL));
  } else if (s.id == "quality") {
    hide();
    chosen.emit("quality");
  } else {
    soon();
  }
}

void MenuScreen::soon() {
  notice_->set_text(SOON);
  // Each call takes a new serial, and the setter below keeps its own copy. When a second press
  // comes during the first fade, the first tween runs on but its steps no longer touch the alpha.
  const uint64_t serial = ++notice_serial_;
  // Outside the tree there is no tween: the notice goes straight to full alpha and stays there.
  if (!is_inside_tree()) {
    notice_->set_modulate(ui::Color(1.0f));
    return;
  }
  // A new notice stops the running one: its steps check the serial.
  auto set = [this, serial](float a) {
    if (serial == notice_serial_) notice_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a));
  };
  auto& t = create_tween();
  t.property(set, 0.0f, 1.0f, SOON_IN).ease(Ease::QUAD_OUT);
  t.interval(SOON_HOLD);
  t.property(set, 1.0f, 0.0f, SOON_OUT).ease(Ease::QUAD_OUT);
}

// While the menu is hidden only the record is stored; the marks follow at the next refresh.
void MenuScreen::set_server_badges(const Dict& counts) {
  badges_ = counts;
  if (is_visible()) refresh();
}

void MenuScreen::refresh() {
  if (const ui::Gui* gui = ui::Gui::of(tree())) {
    grid_->set_columns(columns_for(gui->logical_size().x));
  }
  refresh_status();
  // Server counts replace the daily estimate as a whole, without merging. An empty record hands
  // the decision back to `daily`. The cast below relies on tiles_ holding nothing but Medallions,
  // as build_page fills it.
  const std::vector<std::string> marks = badges_.empty() ? badges_for(daily) : marks_for(badges_);
  for (auto& [id, b] : tiles_) static_cast<Medallion*>(b)->mark(contains(marks, id));
}

// Rebuilds the rows from scratch, so a resource that left the record disappears. Put no other kind
// of child in resources_: resource_lines() casts what it finds there to ResourceRow.
void MenuScreen::refresh_status() {
  clear(*resources_);
  for (Row& r : resource_rows(status)) resources_->make_child<ResourceRow>(std::move(r));
}

void MenuScreen::process(double) {
  if (is_visible()) tick_clock();
}

void MenuScreen::tick_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::string local_text =
      fmt::format("{:02d}:{:02d}:{:02d}", local.tm_hour, local.tm_min, local.tm_sec);
  const std::string shown =
      clock_text(offset_, seconds_today(), local_text) + "\n" + std::string(CLOCK_CAPTION);
  // This runs on every processed frame while the menu is visible, but the text changes once a
  // minute; the comparison avoids setting the label needlessly.
  if (shown != clock_->text()) clock_->set_text(shown);
}

// --- What the menu shows ------------------------------------------------------------------------

ui::BaseButton* MenuScreen::tile(std::string_view id) const {
  for (const auto& [k, b] : tiles_)
    if (k == id) return b;
  return nullptr;
}

ui::BaseButton* MenuScreen::shortcut(std::string_view id) const {
  for (const auto& [k, b] : shortcuts_)
    if (k == id) return b;
  return nullptr;
}

// An unknown id counts as unmarked, because tile() returns null for it.
bool MenuScreen::badge_shown(std::string_view id) const {
  const ui::BaseButton* b = tile(id);
  return b && static_cast<const Medallion*>(b)->marked;
}

std::vector<std::string> MenuScreen::resource_lines() const {
  std::vector<std::string> out;
  for (Node* n : kept(*resources_)) out.push_back(static_cast<ResourceRow*>(n)->line());
  return out;
}

}  // namespace zerav
