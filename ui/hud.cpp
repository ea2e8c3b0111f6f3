#include "ui/hud.hpp"

#include "audio/sfx.hpp"
#include "engine/core/files.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/gui.hpp"
#include "shared/classes.hpp"
#include "ui/ui_style.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

constexpr double NOTICE_HOLD = 2.2;
constexpr double NOTICE_FADE = 0.3;

// A framed plate with the player's name, the first thing the game layer shows.
struct NamePlate : ui::Control {
  NamePlate() : ui::Control("Placa") { set_mouse_filter(ui::MouseFilter::IGNORE); }
  void draw(ui::Canvas& c) override {
    UI::frame(c, ui::Rect2({0, 0}, size()));
    UI::socket_ring(c, {36.0f, size().y * 0.5f}, 24.0f, 3.0f, true);
    UI::dot(c, {36.0f, size().y * 0.5f}, 14.0f, ui::with_alpha(UI::CYAN, 0.5f));
  }
};

ui::Label& label(ui::Control& parent, std::string_view name, float size, const ui::Color& colour) {
  auto& l = parent.make_child<ui::Label>(std::string(name));
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  l.set_outline_size(3);
  l.set_mouse_filter(ui::MouseFilter::IGNORE);
  return l;
}

}  // namespace

// --- Screens ------------------------------------------------------------------------------------

GameScreen::GameScreen(std::string id, std::string title)
    : ui::Control("Pantalla_" + id), id_(std::move(id)), title_(std::move(title)) {
  set_anchors_preset(ui::Preset::FULL_RECT);
  hide();
}

void GameScreen::open() {
  show();
  set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
  auto& t = create_tween();
  t.property([this](float a) { set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a)); }, 0.0f, 1.0f, 0.15);
}

void GameScreen::draw(ui::Canvas& c) {
  const glm::vec2 panel{720.0f, 460.0f};
  const ui::Rect2 r((size() - panel) * 0.5f, panel);
  UI::frame(c, r, 12.0f);
  if (!title_.empty()) {
    UI::title_plate(c, ui::Rect2(r.position + glm::vec2(210.0f, -16.0f), {300.0f, 32.0f}), title_,
                    15.0f);
  }
}

DeathPanel::DeathPanel() : ui::Control("Muerte") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  set_mouse_filter(ui::MouseFilter::IGNORE);
  hide();
}

void DeathPanel::update(bool dead, double, bool) {
  set_visible(dead);
}

DialogBox::DialogBox() : ui::Control("Dialogo") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  hide();
}

// --- Theme --------------------------------------------------------------------------------------

std::shared_ptr<ui::Theme> hud_theme() {
  auto t = std::make_shared<ui::Theme>();
  t->default_font = UI::sans();
  t->default_font_size = 16;
  t->set_color("Label", "font_color", UI::BONE);
  t->set_color("Label", "font_outline_color", UI::INK);
  t->set_stylebox("PanelContainer", "panel", UI::box(UI::PANEL, 16, UI::GOLD_DIM));
  t->set_stylebox("Button", "normal", UI::box(ui::rgb(0x3a2a1c), 10, UI::GOLD));
  t->set_stylebox("Button", "hover", UI::box(ui::rgb(0x4d3823), 10, UI::GOLD));
  t->set_stylebox("Button", "pressed", UI::box(ui::rgb(0x2a1f16), 10, UI::GOLD));
  t->set_stylebox("Button", "focus", std::make_shared<ui::StyleBoxEmpty>());
  for (const char* n : {"font_color", "font_hover_color", "font_pressed_color"})
    t->set_color("Button", n, UI::BONE);
  t->set_stylebox("LineEdit", "normal", UI::box(ui::rgb(0x191520), 10, UI::GOLD_DIM));
  t->set_color("LineEdit", "font_color", UI::BONE);
  t->set_color("LineEdit", "font_placeholder_color", ui::darkened(UI::MUTED, 0.1f));
  return t;
}

// --- HUD ----------------------------------------------------------------------------------------

Hud::Hud() : ui::CanvasLayer("HUD", 0) {
  root_ = &make_child<ui::Control>("Raiz");
  root_->set_anchors_preset(ui::Preset::FULL_RECT);
  root_->set_mouse_filter(ui::MouseFilter::IGNORE);
  set_theme(hud_theme());
  build_game_layer();
  build_menu();
  build_title();
  for (const auto& [id, title] : SCREENS) {
    auto& s = root_->make_child<GameScreen>(std::string(id), std::string(title));
    screens.emplace(std::string(id), &s);
  }
  dialog = &root_->make_child<DialogBox>();
  death = &root_->make_child<DeathPanel>();
  hero_ = last_hero();
}

void Hud::build_game_layer() {
  game_ = &root_->make_child<ui::Control>("Juego");
  game_->set_anchors_preset(ui::Preset::FULL_RECT);
  game_->set_mouse_filter(ui::MouseFilter::IGNORE);
  auto& plate = game_->make_child<NamePlate>();
  plate.set_rect(ui::Rect2(16, 16, 300, 64));
  name_label_ = &label(plate, "Nombre", 20, UI::GOLD_LIGHT);
  name_label_->add_theme_font_override("font", UI::serif());
  name_label_->set_rect(ui::Rect2(72, 8, 220, 28));
  status_label_ = &label(plate, "Estado", 14, UI::MUTED);
  status_label_->set_rect(ui::Rect2(72, 36, 220, 20));
  ping_label_ = &label(*game_, "Ping", 15, UI::JADE);
  ping_label_->set_anchors_preset(ui::Preset::TOP_RIGHT);
  ping_label_->set_offsets(-120, 12, -16, 36);
  ping_label_->set_h_align(ui::HAlign::RIGHT);
  notice_label_ = &label(*game_, "Aviso", 18, UI::BONE);
  notice_label_->set_anchors_preset(ui::Preset::CENTER_TOP);
  notice_label_->set_offsets(-400, 96, 400, 124);
  notice_label_->set_h_align(ui::HAlign::CENTER);
  game_->hide();
}

void Hud::build_menu() {
  menu_ = &root_->make_child<ui::Control>("Menu");
  menu_->set_anchors_preset(ui::Preset::FULL_RECT);
  auto& centre = menu_->make_child<ui::CenterContainer>("Centro");
  centre.set_anchors_preset(ui::Preset::FULL_RECT);
  auto& panel = centre.make_child<ui::PanelContainer>("Panel");
  panel.set_custom_minimum_size({460, 0});
  auto& col = panel.make_child<ui::VBoxContainer>("Columna");
  col.add_theme_constant_override("separation", 14);
  auto& title = label(col, "Titulo", 28, UI::GOLD_LIGHT);
  title.set_text("Zerav");
  title.set_uppercase(true);
  title.add_theme_font_override("font", UI::serif());
  title.set_h_align(ui::HAlign::CENTER);
  menu_label_ = &label(col, "Mensaje", 16, UI::BONE);
  menu_label_->set_autowrap(true);
  menu_label_->set_h_align(ui::HAlign::CENTER);
  auto& play = col.make_child<ui::Button>("Jugar", "Jugar");
  play.set_custom_minimum_size({0, 48});
  play.pressed.connect(*this, [this] {
    const auto name = files::read_user_text("player_name.txt");
    connect_requested.emit(host_.empty() ? std::string("localhost") : host_,
                           name ? text::trim(*name) : std::string());
  });
  auto& back = col.make_child<ui::Button>("Volver", "Volver");
  back.set_custom_minimum_size({0, 40});
  back.pressed.connect(*this, [this] {
    menu_->hide();
    title_screen->show();
  });
  menu_->hide();
}

// The title screen is the only interface shown at start; entering a server moves on to the
// hero choice (the menu stands in for it until class select arrives).
void Hud::build_title() {
  title_screen = &root_->make_child<TitleScreen>();
  title_screen->entered.connect(*this, [this](const Dict& server, const std::string& host) {
    server_ = server;
    host_ = host;
    title_screen->hide();
    menu_message_.clear();
    menu_label_->set_text("");
    menu_->show();
  });
  title_screen->quit_pressed.connect(*this, [] {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  title_screen->quality_pressed.connect(*this, [this] { quality_pressed.emit(); });
}

void Hud::enter_tree() {
  ui::CanvasLayer::enter_tree();
  hook_buttons();
}

void Hud::hook_buttons() {
  if (hooked_) return;
  ui::Gui* gui = ui::Gui::of(tree());
  if (!gui) return;
  hooked_ = true;
  // Every button below the HUD, now or whenever it is added, clicks and hovers with sound.
  for_each_descendant([this](Node& n) {
    if (auto* b = dynamic_cast<ui::BaseButton*>(&n)) hook_button(*b);
  });
  ui::on_control_added<ui::BaseButton>(*gui, [this](ui::BaseButton& b) {
    if (is_ancestor_of(b)) hook_button(b);
  });
}

void Hud::hook_button(ui::BaseButton& b) {
  if (b.has_meta("sonido")) return;
  b.set_meta("sonido", true);
  ui::BaseButton* button = &b;
  b.button_down.connect(b, [this] { Sfx::ui(this, "ui_click", -6.0); });
  b.mouse_entered.connect(b, [this, button] {
    if (!button->disabled()) Sfx::ui(this, "ui_hover", -12.0, Sfx::UI_BUS, 0.03);
  });
}

void Hud::show_menu(std::string_view message) {
  menu_message_ = std::string(message);
  menu_label_->set_text(message);
  game_->hide();
  close_screens();
  title_screen->hide();
  menu_->show();
}

void Hud::show_game(std::string_view name) {
  name_label_->set_text(name);
  status_label_->set_text("");
  ping_label_->set_text("");
  auto_attack_ = auto_gather_ = false;
  menu_->hide();
  title_screen->hide();
  game_->show();
}

bool Hud::in_game() const {
  return game_->is_visible();
}

void Hud::add_overlay(ui::Control& node) {
  if (node.parent() == root_) {
    root_->move_child(node, root_->child_count() - 1);
    return;
  }
  if (node.parent()) {
    auto owned = node.parent()->remove_child(node);
    root_->add_child(std::move(owned));
  }
}

void Hud::set_ping(int ms) {
  ping_label_->set_text(fmt::format("{} ms", ms));
  const ui::Color c = ms <= 100 ? UI::JADE : ms <= 200 ? ui::rgb(0xf0b040) : UI::VERMILION;
  ping_label_->add_theme_color_override("font_color", c);
}

const std::string& Hud::ping_text() const {
  return ping_label_->text();
}

void Hud::notify(std::string_view text) {
  notice_label_->set_text(text);
  notice_label_->set_modulate(ui::Color(1.0f));
  const uint64_t serial = ++notice_serial_;
  if (!is_inside_tree()) return;
  later(NOTICE_HOLD, [this, serial] {
    if (serial != notice_serial_) return;
    auto& t = create_tween();
    t.property([this](float a) { notice_label_->set_modulate(ui::Color(1, 1, 1, a)); }, 1.0f, 0.0f,
               NOTICE_FADE);
  });
}

void Hud::alert(std::string_view text) {
  notify(text);
}

const std::string& Hud::notice() const {
  return notice_label_->text();
}

void Hud::set_status(std::string_view text) {
  status_label_->set_text(text);
}

bool Hud::is_typing() const {
  const ui::Gui* gui = ui::Gui::of(tree());
  return gui && gui->is_typing();
}

std::string Hud::last_hero() const {
  const auto text = files::read_user_text("hero.txt");
  return Classes::sanitize(text ? text::trim(*text) : std::string());
}

void Hud::select_hero(std::string_view id) {
  hero_ = Classes::sanitize(id);
}

void Hud::open_screen(std::string_view id) {
  auto it = screens.find(id);
  if (it == screens.end()) return;  // only registry ids have a screen
  const bool was_open = it->second->is_visible();
  close_screens();
  if (!was_open) {
    it->second->open();
    Sfx::ui(this, "ui_open", -4.0);
  } else {
    Sfx::ui(this, "ui_close", -6.0);
  }
}

bool Hud::close_screens() {
  bool any = dialog->is_visible();
  dialog->close();
  for (auto& [id, s] : screens) {
    any = any || s->is_visible();
    s->hide();
  }
  return any;
}

void Hud::menu_chosen(std::string_view entry) {
  if (entry == "quality") {
    quality_pressed.emit();
    return;
  }
  for (const auto& [from, to] : MENU_ALIASES) {
    if (entry == from) {
      open_screen(to);
      return;
    }
  }
  open_screen(entry);
}

void Hud::quick_pressed(std::string_view id) {
  if (std::find(SOON.begin(), SOON.end(), id) != SOON.end()) {
    notify(SOON_TEXT);
    return;
  }
  open_screen(id == "plus" ? "menu" : id);
}

void Hud::invite_answered(std::string_view kind, std::string_view answer) {
  if (kind == "clan") {
    clan_requested.emit(std::string(answer), "");
  } else {
    party_requested.emit(std::string(answer), "");
  }
}

void Hud::teleport_to(std::string_view node) {
  close_screens();
  world_requested.emit("teleport", std::string(node));
}

}  // namespace zerav
