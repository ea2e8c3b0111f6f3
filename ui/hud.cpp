/*
 * Builds the widget tree under one full-size root, moves the player between the start-up screens
 * and the game layer, and turns widget signals into the HUD's own requests. The title screen
 * settles the server, realm and host; character select or the creation screens then use them to
 * emit connect_requested. show_game and show_menu switch between play and those start-up screens.
 * Sounds and hub events are hooked on entering the tree, since both are looked up through it.
 * During play the same object routes notices, raid health, loot and screen changes to the widgets,
 * keeping just a few records between calls.
 */
#include "ui/hud.hpp"

#include "audio/sfx.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/gui.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/characters.hpp"
#include "shared/classes.hpp"
#include "shared/items.hpp"
#include "shared/looks.hpp"
#include "shared/net.hpp"
#include "shared/raid_rules.hpp"
#include "ui/chat_panel.hpp"
#include "ui/minimap.hpp"
#include "ui/party_frame.hpp"
#include "ui/skin_picker.hpp"
#include "ui/ui_style.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zerav {

namespace {

// A notice stays opaque for the hold and then fades, so it is gone 2.2 + 0.3 = 2.5 after the last
// notify().
constexpr double NOTICE_HOLD = 2.2;
constexpr double NOTICE_FADE = 0.3;

}  // namespace

// --- Screens ------------------------------------------------------------------------------------

GameScreen::GameScreen(std::string id, std::string title)
    : BaseScreen("Pantalla_" + id), id_(std::move(id)), title_(std::move(title)) {}

void PlaceholderScreen::draw(ui::Canvas& c) {
  const glm::vec2 panel{720.0f, 460.0f};
  // Half of the space left over on each axis centres the panel: in 1920x1080 it starts at (600,
  // 310).
  const ui::Rect2 r((size() - panel) * 0.5f, panel);
  UI::frame(c, r, 12.0f);
  if (!title().empty()) {
    // The plate is 300 wide in a 720 panel, so an offset of (720 - 300) / 2 = 210 centres it, and
    // -16, half its height, lets it straddle the top edge.
    UI::title_plate(c, ui::Rect2(r.position + glm::vec2(210.0f, -16.0f), {300.0f, 32.0f}), title(),
                    15.0f);
  }
}

// --- Theme --------------------------------------------------------------------------------------

std::shared_ptr<ui::Theme> hud_theme() {
  auto t = std::make_shared<ui::Theme>();
  t->default_font = UI::sans();
  t->default_font_size = 16;
  t->set_color("Label", "font_color", UI::BONE);
  t->set_color("Label", "font_outline_color", UI::INK);
  t->set_stylebox("PanelContainer", "panel", UI::box(UI::PANEL, 16, UI::GOLD_DIM));
  // The three button boxes differ only in fill: hover is lighter than normal and pressed is
  // darker, while the text colour stays the same in the loop below.
  t->set_stylebox("Button", "normal", UI::box(ui::rgb(0x3a2a1c), 10, UI::GOLD));
  t->set_stylebox("Button", "hover", UI::box(ui::rgb(0x4d3823), 10, UI::GOLD));
  t->set_stylebox("Button", "pressed", UI::box(ui::rgb(0x2a1f16), 10, UI::GOLD));
  t->set_stylebox("Button", "focus", ui::focus_ring(UI::GOLD_LIGHT));
  for (const char* n : {"font_color", "font_hover_color", "font_pressed_color"})
    t->set_color("Button", n, UI::BONE);
  t->set_stylebox("LineEdit", "normal", UI::box(ui::rgb(0x191520), 10, UI::GOLD_DIM));
  t->set_stylebox("LineEdit", "focus", ui::focus_ring(UI::GOLD_LIGHT));
  t->set_color("LineEdit", "font_color", UI::BONE);
  t->set_color("LineEdit", "font_placeholder_color", ui::darkened(UI::MUTED, 0.1f));
  return t;
}

// --- HUD ----------------------------------------------------------------------------------------

Hud::Hud() : ui::CanvasLayer("HUD", 0) {
  root_ = &make_child<ui::Control>("Raiz");
  root_->set_anchors_preset(ui::Preset::FULL_RECT);
  // The root covers the whole window, so it must not take the mouse itself, or it would swallow
  // clicks meant for what lies beneath the HUD.
  root_->set_mouse_filter(ui::MouseFilter::IGNORE);
  set_theme(hud_theme());
  // Build order is also stacking order, with later children on top: the dialogue and the death
  // panel are made last to lie over the screens.
  build_game_layer();
  build_start_screens();
  build_title();
  build_screens();
  dialog = &root_->make_child<DialogBox>();
  dialog->shortcut.connect(*this,
                           [this](const std::string& action) { story_shortcut.emit(action); });
  dialog->buy_requested.connect(
      *this, [this](const std::string& kind, const std::string& id) { story_buy.emit(kind, id); });
  death = &root_->make_child<DeathPanel>();
}

void Hud::build_game_layer() {
  layer = &root_->make_child<GameLayer>(input::Input::is_touchscreen());
  // game_ and layer are the same object: game_ serves for showing and hiding it as a plain
  // control, layer for reaching its widgets. The pointers copied below are borrowed from the layer
  // and live no longer than it does.
  game_ = layer;
  status_label_ = layer->status_line;
  ping_label_ = layer->ping;
  notice_label_ = layer->notice;
  target = layer->target;
  raid_bar = layer->raid_bar;
  banner = layer->banner;
  feed = layer->feed;
  gains = layer->gains;
  zone_banner = layer->zone_banner;
  boss_timer = layer->boss_timer;
  tracker = layer->tracker;
  quest_line = layer->quest_line;
  target->enraged.connect(*this, [this](const std::string& title) { alert(rage_alert(title)); });
  raid_bar->enraged.connect(*this, [this](const std::string& title) { alert(rage_alert(title)); });
  wire_game_layer();
  game_->hide();
}

// Cuts the level off the title: "Lobo  Nv. 12" gives "Lobo". Without the two-space marker find()
// returns npos, and substr then keeps the whole title.
std::string Hud::rage_alert(std::string_view title) {
  const size_t cut = title.find("  Nv.");
  return fmt::format("¡{} se enoja! Golpea más seguido y más fuerte", title.substr(0, cut));
}

// The four start-up screens, in the order class select, character select, look editor, title;
// the routing between them follows the player's way to the game.
void Hud::build_start_screens() {
  class_select = &root_->make_child<ClassSelect>();
  class_select->hide();
  character_select = &root_->make_child<CharacterSelect>();
  customize = &root_->make_child<CustomizeScreen>();

  // title_screen is still null while this is connected, because build_title() runs later. The
  // handler reads the member only when it fires, so it must not capture the pointer's value here.
  character_select->back_requested.connect(*this, [this] {
    character_select->hide();
    title_screen->show();
  });
  character_select->create_requested.connect(*this, [this] {
    character_select->hide();
    open_creation();
  });
  // select_hero() comes first so that class_select->selected holds this character's hero. The hero
  // is announced before the connection request, and the local copy keeps the argument steady if a
  // listener changes the selection.
  character_select->start_requested.connect(*this, [this](const Dict& entry) {
    select_hero(entry.get_text("hero"));
    const std::string hero = class_select->selected;
    hero_chosen.emit(hero);
    connect_requested.emit(host_, entry.get_text("name"));
  });
  // Going back through the entry point picks what to show next: the first character left on the
  // server, or creation when none is left.
  character_select->delete_requested.connect(*this, [this](const Dict& entry) {
    Characters::remove(entry.get_text("server"), entry.get_text("name"));
    open_entry_point();
  });

  class_select->back_requested.connect(*this, [this] {
    class_select->hide();
    title_screen->show();
  });
  // The three pages get the hero before the signal goes out, so a listener that looks at them
  // finds the new one.
  class_select->hero_chosen.connect(*this, [this](const std::string& id) {
    for (ScreenId s : {ScreenId::GEAR, ScreenId::FORGE, ScreenId::MARKET}) {
      if (GameScreen* page = screen(s)) page->set_hero(id);
    }
    hero_chosen.emit(id);
  });
  class_select->customize_requested.connect(*this, [this](const std::string& name) {
    // The name is typed here but needed only when the look is finished, so it waits in
    // pending_name_ for create_requested below.
    pending_name_ = name;
    class_select->hide();
    const std::string hero = class_select->selected;
    customize->open(hero, SkinPicker::last_skin(), Looks::last(hero));
  });

  customize->back_requested.connect(*this, [this] {
    customize->hide();
    class_select->show();
  });
  customize->create_requested.connect(*this, [this](const std::string& look) {
    // connect_requested carries only the host and the name, so the look is stored by hero first;
    // customize_requested reads it back through Looks::last().
    Looks::remember(customize->hero, look);
    connect_requested.emit(host_, pending_name_);
  });
}

// The title screen is the only interface shown at start.
void Hud::build_title() {
  title_screen = &root_->make_child<TitleScreen>();
  title_screen->entered.connect(*this, [this](const Dict& server, const std::string& host) {
    // The server must be set before open_entry_point(), which lists the characters by the id in
    // server_.
    choose_server(server);
    host_ = host;
    open_entry_point();
  });
  title_screen->character_chosen.connect(*this, [this](const Dict& server, const Dict& entry) {
    choose_server(server);
    host_ = server.get_text("host");
    show_character(entry);
  });
  title_screen->quit_pressed.connect(*this, [] {
    // Quitting goes through the SDL event queue, so the main loop handles it as an ordinary quit
    // event instead of the program ending inside a button handler.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  title_screen->quality_pressed.connect(*this, [this] { quality_pressed.emit(); });
}

void Hud::choose_server(const Dict& server) {
  server_ = server;
  realm_ = server.get_text("name");
  zone_banner->set_channel(realm_);
}

// Picks the first screen for the chosen server: its first saved character, or creation when the
// list is empty or its first item is no record. Character select is hidden in the second case
// because a deletion can lead here while it is showing.
void Hud::open_entry_point() {
  const List mine = Characters::in_server(server_.get_text("id"));
  if (mine.empty() || !mine.front().is_dict()) {
    character_select->hide();
    open_creation();
    return;
  }
  class_select->hide();
  show_character(mine.front().dict());
}

void Hud::open_creation() {
  title_screen->hide();
  class_select->set_status("");
  class_select->show();
}

void Hud::show_character(const Dict& entry) {
  title_screen->hide();
  class_select->hide();
  // Clears a message that show_menu() may have left from an earlier attempt.
  character_select->set_status("");
  character_select->show_character(entry, server_.get_text("name"));
  character_select->show();
}

// The Gui and the hub are found through the tree, so hooking cannot happen in the constructor.
// Each hook sets its flag only once it has found its object: a failed lookup is tried again on the
// next entry, and a repeated entry connects nothing twice.
void Hud::enter_tree() {
  ui::CanvasLayer::enter_tree();
  hook_buttons();
  hook_hub();
}

void Hud::hook_hub() {
  if (hub_hooked_) return;
  Net::Hub* hub = Net::find_hub(*this);
  if (!hub) return;
  hub_hooked_ = true;
  hub->event_received.connect(*this, [this](const std::string& kind, const Dict& payload) {
    if (kind == "gains") gains->push_gains(payload);
    if (kind == "badges") set_badges(payload);
    if (kind == "spirits") feed_collection_screens(kind, payload);
  });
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
  // The interface outlives the HUD (a new game controller makes a new HUD): the hook goes
  // with this HUD.
  button_hook_ = ui::on_control_added<ui::BaseButton>(*gui, [this](ui::BaseButton& b) {
    // The callback is registered on the whole Gui, so buttons outside this HUD have to be filtered
    // out.
    if (is_ancestor_of(b)) hook_button(b);
  });
}

void Hud::hook_button(ui::BaseButton& b) {
  // The mark keeps a button from being hooked twice, for instance when add_overlay() moves it to
  // another parent and it is reported as added again. Without it each click would sound twice.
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
  game_->hide();
  close_screens();
  death->update(false, 0.0, "");
  title_screen->hide();
  customize->hide();
  // A message returns the player to the character they tried to enter with, provided one was shown
  // and a server is chosen. With an empty message, or without either of those, class select opens
  // instead.
  if (!message.empty() && !character_select->entry.empty() && !server_.empty()) {
    class_select->hide();
    character_select->show();
    character_select->set_status(message);
    return;
  }
  character_select->hide();
  class_select->show();
  class_select->set_status(message);
}

void Hud::show_game(std::string_view name) {
  class_select->hide();
  title_screen->hide();
  character_select->hide();
  customize->hide();
  game_->show();
  // From here on remember_character_at() can save, as it refuses while the name is empty.
  display_name_ = std::string(name);
  status_label_->set_text("");
  ping_label_->set_text("");
  set_auto(false, false);
  set_raid({});
  status_left_ = 0.0;
  // The chat, the party and the invite are emptied so that nothing from an earlier session shows
  // in this one.
  layer->chat->clear();
  layer->party_frame->my_id = my_id_;
  layer->party_frame->set_party({});
  layer->invite->show_invite({});
}

void Hud::open_chat() {
  layer->chat->open();
}

// An empty record ends the raid and hides the bar. Any other is only stored; the bar takes its
// contents from set_raid_hp().
void Hud::set_raid(const Dict& raid) {
  raid_ = raid;
  if (raid_.empty()) raid_bar->hide();
}

void Hud::set_raid_hp(double hp) {
  if (raid_.empty()) return;
  // The floor of 1 keeps a missing or zero max_hp from dividing by zero.
  const double ratio = hp / std::max(1.0, raid_.get_float("max_hp", 1.0));
  std::string name = BossEncounterManager::by_id(raid_.get_text("boss")).get_text("name_es");
  if (name.empty()) name = "Jefe de la sala";
  // The phase counts from 0 and indexes TONES, so it is clamped to 0..2; the text shows it plus
  // one, so a phase of 5 reads "Fase 3".
  const int64_t phase = std::clamp<int64_t>(raid_.get_int("phase"), 0, 2);
  static const std::array<ui::Color, 3> TONES = {UI::VERMILION, ui::rgb(0xe0782a),
                                                 ui::rgb(0xb0243a)};
  // Rounding up keeps a living boss from reading 0%: 1 of 10000 health is 0.01%, shown as 1%.
  const double percent = std::ceil(std::clamp(ratio, 0.0, 1.0) * 100.0);
  raid_bar->boss_id = raid_.get_text("boss");
  raid_bar->set_target(
      name, ratio,
      fmt::format("Fase {}: {}   {}%", phase + 1, raid_.get_text("phase_name"), int64_t(percent)),
      TONES[size_t(phase)], {RaidRules::PHASES[1].from, RaidRules::PHASES[2].from});
}

void Hud::remember_character(std::string_view hero, int64_t level, int64_t power,
                             std::string_view zone) {
  const double monotonic =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // The steady clock only spaces the saves; the wall clock only stamps the entry's "last" field.
  remember_character_at(hero, level, power, zone, monotonic, int64_t(std::time(nullptr)));
}

bool Hud::remember_character_at(std::string_view hero, int64_t level, int64_t power,
                                std::string_view zone, double monotonic, int64_t unix_seconds) {
  const std::string server = server_.get_text("id");
  if (server.empty() || display_name_.empty()) return false;
  // saved_at_ starts at 0, and a steady clock may still read under 15, so saved_once_ lets the
  // first save through. After a save at 100.0, a call at 114.9 is refused and one at 115.0 saves.
  // Refused calls leave the time alone, so frequent calls cannot push the next save back.
  if (saved_once_ && monotonic - saved_at_ < double(SAVE_EVERY)) return false;
  saved_once_ = true;
  saved_at_ = monotonic;
  Dict entry;
  entry.set("server", server);
  entry.set("name", display_name_);
  entry.set("hero", std::string(hero));
  entry.set("level", level);
  entry.set("power", power);
  entry.set("clan", my_clan_);
  entry.set("zone", std::string(zone));
  entry.set("last", unix_seconds);
  Characters::upsert(entry);
  return true;
}

bool Hud::in_game() const {
  return game_->is_visible();
}

// Brings a control to the top of the root. One already there moves to the last index; one under
// another parent is taken out, and its ownership passes to the root. One without a parent is left
// alone, since a reference gives no ownership to hand over.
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

ui::Color Hud::ping_color(int ms) {
  // Both limits are inclusive: 100 is still jade, 101 to 200 amber, 201 and up red.
  if (ms <= 100) return UI::JADE;
  if (ms <= 200) return ui::rgb(0xe0a93b);
  return ui::lightened(UI::VERMILION, 0.2f);
}

void Hud::set_ping(int ms) {
  ping_label_->set_text(fmt::format("{} ms", ms));
  ping_label_->add_theme_color_override("font_color", ping_color(ms));
}

const std::string& Hud::ping_text() const {
  return ping_label_->text();
}

void Hud::notify(std::string_view text) {
  system_line(text);
  notice_label_->set_text(text);
  // The previous fade ended at zero alpha, so the label must be made opaque again or the new text
  // would not be seen.
  notice_label_->set_modulate(ui::Color(1.0f));
  // Each notice takes a new serial, and a delayed fade runs only if its own is still the latest.
  // With notices at 0 and 1.0, the timer ending at 2.2 does nothing and the one ending at 3.2
  // fades the second text.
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
  alert(text, UI::VERMILION);
}

void Hud::alert(std::string_view text, const ui::Color& tone) {
  system_line(text);
  banner->show_alert(text, tone);
}

void Hud::system_line(std::string_view text) {
  // Every notice, alert, loot and achievement also stays in the chat as a system line.
  if (!text.empty()) layer->chat->add_message("system", "", std::string(text));
}

void Hud::warn_contested(std::string_view text) {
  notify(text);
  if (!is_inside_tree()) return;
  auto& t = create_tween();
  // Red above 1 brightens that channel while 0.7 dims the other two. The way back starts at this
  // same colour, so the flash has no jump between its two steps.
  const ui::Color red(1.8f, 0.7f, 0.7f, 1.0f);
  const auto tint = [this](ui::Color c) { zone_banner->set_self_modulate(c); };
  t.property(tint, ui::Color(1.0f), red, 0.12).ease(Ease::QUAD_OUT);
  t.property(tint, red, ui::Color(1.0f), 0.6).ease(Ease::QUAD_OUT);
}

std::string Hud::loot_text(const Dict& item, bool crafted, std::string_view hero) {
  // The item's name is looked up for a hero, so an empty hero falls back to the default class.
  return std::string(crafted ? "Fabricaste: " : "Botín: ") +
         Items::name_of(item, hero.empty() ? std::string_view(Classes::DEFAULT) : hero);
}

void Hud::loot(const Dict& item, bool crafted) {
  // The rarity indexes the colour table, so a value outside it is brought to the nearest valid
  // one.
  const int64_t rarity = std::clamp<int64_t>(item.get_int("rarity"), 0, Items::RARITIES - 1);
  system_line(loot_text(item, crafted, hero_now_));
  feed->push(loot_text(item, crafted, hero_now_),
             UI::hex_color(Items::RARITY_COLORS[size_t(rarity)], UI::GOLD_LIGHT));
}

void Hud::achievement(std::string_view text) {
  system_line(text);
  feed->push(text, UI::GOLD_LIGHT);
}

void Hud::set_story_line(const Dict& line) {
  quest_line->set_story(line);
  // The tracker's first line is the chronicle's step too (its folded summary names it).
  tracker->set_story(line);
}

void Hud::set_heading(double degrees) {
  zone_banner->set_heading(degrees);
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
  return ClassSelect::last_hero();
}

// Passes on class_select->selected rather than the id it was given, so the pages follow what class
// select settled on. It emits no hero_chosen itself; the start_requested handler does that after
// calling it.
void Hud::select_hero(std::string_view id) {
  class_select->select(id);
  const std::string hero = class_select->selected;
  for (ScreenId s : {ScreenId::GEAR, ScreenId::FORGE, ScreenId::MARKET}) {
    if (GameScreen* page = screen(s)) page->set_hero(hero);
  }
}

GameScreen* Hud::screen(ScreenId id) const {
  // COUNT and anything above would index past the end of SCREENS, so this check has to come before
  // screen_name().
  if (id >= ScreenId::COUNT) {
    log::warn("pantalla desconocida {}", int(id));
    return nullptr;
  }
  return screen(screen_name(id));
}

GameScreen* Hud::screen(std::string_view id) const {
  const auto it = screens.find(id);
  if (it != screens.end()) return it->second;
  log::warn("pantalla desconocida: {}", id);
  return nullptr;
}

void Hud::open_screen(std::string_view id) {
  GameScreen* page = screen(id);
  if (!page) return;  // only registry ids have a screen
  // Visibility is read before close_screens(), which hides this page too. That makes the call a
  // toggle: asking for "map" while the map shows closes it. An unknown id has already returned,
  // leaving the open screen as it was.
  const bool was_open = page->is_visible();
  close_screens();
  if (!was_open) {
    page->open();
    Sfx::ui(this, "ui_open", -4.0);
  } else {
    Sfx::ui(this, "ui_close", -6.0);
  }
}

bool Hud::close_screens() {
  // Each visibility is read before its close or hide, so the result tells whether anything was
  // open. The hide() stands outside the || so that no screen is skipped once one was found open.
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
  // An alias opens another entry's screen, "war" the clan's for example; an entry that is no alias
  // is used as a screen id itself.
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
  // Any kind other than "clan" counts as a party invite. The second argument stays empty, as an
  // answer names no one.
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
