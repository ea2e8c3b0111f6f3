/*
 * Lists game servers as cards grouped by region, filtered by tab and region, and reports the
 * chosen one through `picked`. The constructor lays out the fixed frame; `rebuild` refills the
 * tabs, regions and cards from `selected`, `tab_` and `region_`. State changes go through `open`,
 * `set_tab`, `set_region` or `press`, which each end in `rebuild`. Because that removes the
 * buttons it replaces, their handlers defer the change until the signal has finished.
 */
#include "ui/server_picker.hpp"

#include "engine/core/files.hpp"
#include "engine/core/unicode.hpp"
#include "shared/characters.hpp"
#include "shared/rules.hpp"
#include "shared/servers.hpp"
#include "ui/title_screen.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

ui::Label& text_label(ui::Control& parent, std::string_view text, float size,
                      const ui::Color& colour) {
  auto& l = parent.make_child<ui::Label>("Texto");
  l.set_text(text);
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  // Labels are also placed on top of cards, so they ignore the mouse and leave presses to the
  // button beneath.
  l.set_mouse_filter(ui::MouseFilter::IGNORE);
  return l;
}

// Detaches children at once, with no waiting for the end of the frame, so it must not run inside
// the signal of a button it removes.
void clear(ui::Control& box) {
  while (box.child_count() > 0) box.remove_child(*box.child(0));
}

// The initial state is set without a signal, so rebuilding a row of toggles does not set off a
// selection. The pressed look is what marks the current choice.
ui::Button& toggle(ui::Control& parent, std::string_view text, bool on) {
  auto& b = parent.make_child<ui::Button>("Pestana", std::string(text));
  b.set_toggle_mode(true);
  b.set_pressed_no_signal(on);
  b.add_theme_stylebox_override("normal", UI::box(ui::rgb(0x111627), 8));
  b.add_theme_stylebox_override("hover", UI::box(ui::rgb(0x1a2238), 8));
  b.add_theme_stylebox_override("pressed", UI::box(ui::rgb(0x26365a), 8, UI::GOLD_LIGHT));
  return b;
}

}  // namespace

// A status outside the table gets the muted colour. The legend and the card dots both use this
// function, so their colours agree.
ui::Color ServerPicker::dot_color(std::string_view status) {
  static constexpr std::array<std::pair<std::string_view, uint32_t>, 6> DOT = {{
      {"online", 0x39d98a},
      {"busy", 0xf2b230},
      {"full", 0xf0463a},
      {"maintenance", 0x8a8a8a},
      {"soon", 0x5d5d66},
      {"custom", 0xa97cff},
  }};
  for (const auto& [s, hex] : DOT)
    if (s == status) return ui::rgb(hex);
  return UI::MUTED;
}

// Creates the parts that last as long as the picker and starts hidden. `tabs_`, `regions_` and
// `cards_box_` are left empty here for `rebuild` to fill.
ServerPicker::ServerPicker() : ui::Control("Servidores") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  auto& bg = make_child<ui::ColorRect>("Fondo", ui::rgb(0x080a12));
  bg.set_anchors_preset(ui::Preset::FULL_RECT);
  bg.set_opaque_cover(true);

  auto& top = make_child<ui::HBoxContainer>("Arriba");
  // Anchors are fractions of the picker's size and the offsets are zero, so the layout scales with
  // the window. The top bar ends at 0.14, where the two scroll areas begin; those end at 0.88, and
  // the bottom bar starts at 0.9.
  top.set_anchors(0.02f, 0.0f, 0.98f, 0.14f);
  top.set_offsets(0, 0, 0, 0);
  top.add_theme_constant_override("separation", 26);
  tabs_ = &top.make_child<ui::HBoxContainer>("Pestanas");
  tabs_->add_theme_constant_override("separation", 10);
  tabs_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  // An empty control that takes the spare width, keeping the tabs at the left and the legend and
  // close button at the right.
  top.make_child<ui::Control>("Espacio").set_h_size_flags(ui::SIZE_EXPAND_FILL);
  for (const auto& [status, text] : LEGEND) {
    auto& l = text_label(top, "● " + std::string(text), 16, dot_color(status));
    l.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  }
  auto& close = top.make_child<ui::Button>("Cerrar", "X");
  close.set_custom_minimum_size({44, 44});
  close.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  close.pressed.connect(*this, [this] {
    hide();
    closed.emit();
  });

  auto& rscroll = make_child<ui::ScrollContainer>("Regiones");
  rscroll.set_anchors(0.0f, 0.14f, 0.17f, 0.88f);
  rscroll.set_offsets(0, 0, 0, 0);
  regions_ = &rscroll.make_child<ui::VBoxContainer>("Lista");
  regions_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  regions_->add_theme_constant_override("separation", 2);

  auto& cscroll = make_child<ui::ScrollContainer>("Tarjetas");
  // Leaves a narrow gap after the region list: at a width of 1280 that list ends near 218 and the
  // cards start near 230.
  cscroll.set_anchors(0.18f, 0.14f, 0.985f, 0.88f);
  cscroll.set_offsets(0, 0, 0, 0);
  cards_box_ = &cscroll.make_child<ui::VBoxContainer>("Lista");
  cards_box_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  cards_box_->add_theme_constant_override("separation", 12);

  auto& bottom = make_child<ui::HBoxContainer>("Abajo");
  bottom.set_anchors(0.02f, 0.9f, 0.98f, 0.99f);
  bottom.set_offsets(0, 0, 0, 0);
  bottom.add_theme_constant_override("separation", 14);
  auto& recent_panel = bottom.make_child<ui::PanelContainer>("Recientes");
  recent_panel.set_custom_minimum_size({360, 0});
  recent_panel.add_theme_stylebox_override("panel", UI::box(ui::rgb(0x111627), 6));
  auto& rcol = recent_panel.make_child<ui::VBoxContainer>("Columna");
  rcol.add_theme_constant_override("separation", 0);
  text_label(rcol, "Inicios de sesión recientes", 13, UI::MUTED);
  recent_ = &text_label(rcol, "-", 20, UI::BONE);
  host_edit = &bottom.make_child<ui::LineEdit>("Direccion");
  host_edit->set_placeholder(std::string(HOST_PLACEHOLDER));
  host_edit->set_custom_minimum_size({300, 0});
  const auto saved = files::read_user_text(TitleScreen::HOST_SAVED);
  // No saved text and a saved text of blanks both end as an empty string, so both lead to the
  // fallback below.
  const std::string typed = saved ? text::trim(*saved) : std::string();
  // Without a typed host the field offers the public server's host (a setting).
  host_edit->set_text(typed.empty() ? Rules::online_host() : typed);
  bottom.make_child<ui::Control>("Espacio").set_h_size_flags(ui::SIZE_EXPAND_FILL);
  auto& refresh = bottom.make_child<ui::Button>("Actualizar", "Actualizar");
  // Runs directly, without deferring, because `rebuild` does not remove anything from the bottom
  // bar.
  refresh.pressed.connect(*this, [this] { rebuild(); });
  auto& find = bottom.make_child<ui::Button>("Encontrar", "Encontrar personaje");
  find.set_custom_minimum_size({220, 0});
  find.pressed.connect(*this, [this] { find_requested.emit(); });
  hide();
}

void ServerPicker::enter_tree() {
  ui::Control::enter_tree();
  // `rebuild` does nothing outside the tree, so tab, region or selection changes made before this
  // point first become visible here.
  rebuild();
}

// Sets the selection without emitting `picked`. The tab and region filters stay as they were at
// the last visit.
void ServerPicker::open(const Dict& current) {
  selected = current;
  show();
  rebuild();
}

void ServerPicker::set_tab(int tab) {
  // Clamping keeps `tab_` a valid index into TABS: -1 becomes 0 and a number past the end becomes
  // the last tab.
  tab_ = std::clamp(tab, 0, int(TABS.size()) - 1);
  rebuild();
}

// An empty region id stands for all regions.
void ServerPicker::set_region(std::string region) {
  region_ = std::move(region);
  rebuild();
}

void ServerPicker::press(const Dict& server) {
  // Stored before the signal, so a listener that reads `selected` already finds the new server.
  selected = server;
  picked.emit(server);
  rebuild();
}

// Tab 1 keeps recommended servers, tab 2 those holding at least one of the player's characters,
// and other tabs keep all. Server order within the region is unchanged.
List ServerPicker::visible_in(std::string_view region) const {
  List kept;
  // The character list is fetched once per call, and only for the tab that needs it.
  const List mine = tab_ == 2 ? Characters::list() : List{};
  for (const Value& v : Servers::in_region(region)) {
    const Dict& s = v.dict();
    bool keep = true;
    if (tab_ == 1) keep = s.get_bool("recommended");
    if (tab_ == 2) {
      // A flag rather than a push inside the loop, so a server with three matching characters is
      // still listed once.
      keep = false;
      for (const Value& c : mine)
        if (c.dict().get_text("server") == s.get_text("id")) keep = true;
    }
    if (keep) kept.push_back(v);
  }
  return kept;
}

void ServerPicker::rebuild() {
  if (!is_inside_tree()) return;
  const std::string name = selected.get_text("name");
  recent_->set_text(name.empty() ? std::string("-") : name);
  // The address field matters only for a "custom" server and is hidden for other statuses. Its
  // text is not touched, so it survives switching between servers.
  host_edit->set_visible(selected.get_text("status") == "custom");

  clear(*tabs_);
  for (size_t i = 0; i < TABS.size(); ++i) {
    auto& b = toggle(*tabs_, TABS[i], int(i) == tab_);
    b.add_theme_font_size_override("font_size", 20);
    // Deferred: the rebuild frees the button whose signal is running.
    b.pressed.connect(*this, [this, i] { call_deferred([this, i] { set_tab(int(i)); }); });
  }

  clear(*regions_);
  // This row is not one of `regions`; it is pressed exactly when no region filter is set.
  auto& all = toggle(*regions_, ALL_REGIONS, region_.empty());
  all.set_custom_minimum_size({0, 62});
  all.pressed.connect(*this, [this] { call_deferred([this] { set_region({}); }); });
  const List regions = Servers::regions();
  for (const Value& v : regions) {
    const Dict& r = v.dict();
    // Copied for the handler, because `regions` is local and the press comes after this method has
    // returned.
    const std::string id = r.get_text("id");
    auto& b = toggle(*regions_, r.get_text("name") + "\n" + r.get_text("utc"), id == region_);
    b.set_custom_minimum_size({0, 62});
    b.pressed.connect(*this, [this, id] { call_deferred([this, id] { set_region(id); }); });
  }

  clear(*cards_box_);
  // Both counters restart with the emptied box: `headers_` grows here per region shown and
  // `cards_` in `build_card`.
  cards_ = headers_ = 0;
  for (const Value& v : regions) {
    const Dict& r = v.dict();
    const std::string id = r.get_text("id");
    if (!region_.empty() && id != region_) continue;
    const List servers = visible_in(id);
    // A region whose servers are all filtered out gets neither header nor grid. If only one of its
    // four servers is recommended, tab 1 shows one header and one card.
    if (servers.empty()) continue;
    auto& header = text_label(*cards_box_, r.get_text("name"), 24, UI::GOLD_LIGHT);
    header.add_theme_font_override("font", UI::serif());
    header.set_h_align(ui::HAlign::CENTER);
    ++headers_;
    auto& grid = cards_box_->make_child<ui::FlowContainer>("Rejilla");
    grid.add_theme_constant_override("h_separation", 10);
    grid.add_theme_constant_override("v_separation", 10);
    for (const Value& s : servers) build_card(grid, s.dict());
  }
}

void ServerPicker::build_card(ui::Control& grid, const Dict& server) {
  const std::string id = server.get_text("id");
  // The current server is matched by id, so the mark holds even if other fields of the record have
  // changed since it was chosen.
  auto& card = toggle(grid, server.get_text("name"), id == selected.get_text("id"));
  card.set_custom_minimum_size({248, 86});
  card.add_theme_font_size_override("font_size", 20);
  // Replaces the pressed look from `toggle` with one whose second argument is 10 instead of 8; the
  // colours are the same.
  card.add_theme_stylebox_override("pressed", [] {
    auto b = UI::box(ui::rgb(0x26365a), 10, UI::GOLD_LIGHT);
    return b;
  }());
  card.set_tooltip_text(Servers::status_text(server));
  // A server that cannot be entered is only dimmed. The card stays enabled and its press is
  // handled like the others.
  if (!Servers::can_enter(server)) card.set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.55f));
  auto& dot = text_label(card, "●", 16, dot_color(server.get_text("status")));
  dot.set_position({10, 58 - 12});
  dot.set_size({20, 20});
  const size_t here = Characters::in_server(id).size();
  if (here > 0) {
    auto& count = text_label(card, fmt::format("Personajes {}", here), 13, UI::MUTED);
    count.set_h_align(ui::HAlign::RIGHT);
    // Both vertical anchors sit on the bottom edge, so the label is a strip 26 high there. On a
    // 248 x 86 card it spans x 110 to 240 and y 60 to 86, with the text against the right side.
    count.set_anchors(0.0f, 1.0f, 1.0f, 1.0f);
    count.set_offsets(110, -26, -8, 0);
  }
  // The deferred call needs a record of its own: `server` belongs to a list local to `rebuild`,
  // and `press` rebuilds the cards, which removes this one and its handler.
  const Dict copy = server;
  card.pressed.connect(*this, [this, copy] { call_deferred([this, copy] { press(copy); }); });
  ++cards_;
}

}  // namespace zerav
