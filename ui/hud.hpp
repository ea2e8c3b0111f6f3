// The HUD controller: the one canvas layer over the 3D view that every widget, start-up
// screen, game screen and overlay hangs from. It gives them one theme and one set of button
// sounds, keeps the registry of game screens, re-emits every widget and screen request as one
// of its 21 request signals, and is fed by the main scene controller through its display
// operations.
//
// Sections: screens, the HUD (signals, members, display operations, screens, build).
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"
#include "ui/alert_banner.hpp"
#include "ui/banner.hpp"
#include "ui/boss_timer.hpp"
#include "ui/character_select.hpp"
#include "ui/class_select.hpp"
#include "ui/customize_screen.hpp"
#include "ui/death_panel.hpp"
#include "ui/dialog_box.hpp"
#include "ui/gain_feed.hpp"
#include "ui/game_layer.hpp"
#include "ui/notice_feed.hpp"
#include "ui/quest_line.hpp"
#include "ui/screen.hpp"
#include "ui/target_bar.hpp"
#include "ui/title_screen.hpp"
#include "ui/tracker.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace zerav {

// A game screen as the HUD registers it: a base page with its registry id and title. The
// screens not built yet stand as a `PlaceholderScreen` with their title, which opens, closes and
// keeps what it was last given.
class GameScreen : public BaseScreen {
 public:
  GameScreen(std::string id, std::string title);
  const std::string& id() const { return id_; }
  const std::string& title() const { return title_; }
  virtual void show_result(const Dict& data) { result = data; }
  virtual void set_story(const Dict& data) { story = data; }
  virtual void set_state(const Dict& data) { state = data; }
  // The player's hero (the equipment, forge, market and AUTO screens read it).
  virtual void set_hero(std::string_view id) { hero = std::string(id); }
  Dict result, story, state;
  std::string hero;

 private:
  std::string id_, title_;
};

class PlaceholderScreen : public GameScreen {
 public:
  using GameScreen::GameScreen;

 protected:
  void draw(ui::Canvas& c) override;
};

class ForgeFx;

// The game screens of the registry, in its order (`Hud::SCREENS` gives their text ids).
enum class ScreenId {
  MENU,
  GEAR,
  FORGE,
  MISSIONS,
  EVENTS,
  CLAN,
  MAP,
  CULTIVO,
  ROOMS,
  MARKET,
  REGIONS,
  RUNES,
  SOUND,
  AUTO,
  REPORT,
  BOARD,
  RAIDS,
  COMPANIONS,
  MOUNTS,
  SPIRITS,
  CHRONICLE,
  WARDROBE,
  ARENA,
  COUNT
};

class Hud : public ui::CanvasLayer {
 public:
  // Registry order: feeds are handed out and screens stacked in this order.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> SCREENS = {{
      {"menu", ""},
      {"gear", "Equipo"},
      {"forge", "Fragua"},
      {"missions", "Misiones del día"},
      {"events", "Eventos"},
      {"clan", "Clan"},
      {"map", "Mapa del Mundo"},
      {"cultivo", "Cultivo"},
      {"rooms", "Salas y eventos"},
      {"market", "Mercado del Reino"},
      {"regions", "Mapa Regional, Nv. 1 a 100"},
      {"runes", "Piedras Mágicas"},
      {"sound", "Sonido"},
      {"auto", "Automático"},
      {"report", "Reportar problema"},
      {"board", "Tablero de Encargos"},
      {"raids", "Jefes en grupo"},
      {"companions", "Acompañantes"},
      {"mounts", "Monturas"},
      {"spirits", "Espíritus"},
      {"chronicle", "Crónica"},
      {"wardrobe", "Vestidor"},
      {"arena", "Arena"},
  }};
  static_assert(SCREENS.size() == size_t(ScreenId::COUNT));
  static constexpr std::string_view screen_name(ScreenId id) { return SCREENS[size_t(id)].first; }
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> MENU_ALIASES = {
      {{"war", "clan"}, {"skills", "cultivo"}}};
  static constexpr std::array<std::string_view, 2> SOON = {"mail", "gift"};
  static constexpr std::string_view SOON_TEXT = "Próximamente";

  Hud();

  // --- Request signals ------------------------------------------------------------------------
  Signal<const std::string&, const std::string&> connect_requested;  // host, player name
  Signal<const std::string&> hero_chosen;
  Signal<const std::string&> action_pressed;
  Signal<bool> jump_held;
  Signal<const std::string&, int64_t> item_requested;
  Signal<const std::string&> chat_sent;
  Signal<const std::string&, const std::string&> report_requested;
  Signal<const std::string&, bool> auto_toggled;
  Signal<> quality_pressed;
  Signal<const std::string&> claim_requested;
  Signal<glm::vec3> travel_requested;
  Signal<> stop_travel_requested;
  Signal<glm::vec3, const std::string&, const std::string&> trip_requested;
  Signal<> story_pressed;
  Signal<const std::string&> story_shortcut;
  Signal<const std::string&, const std::string&> story_buy;
  Signal<const std::string&, const std::string&> clan_requested;
  Signal<int64_t> cinematic_requested;
  Signal<const std::string&, const std::string&> party_requested;
  Signal<const std::string&, const std::string&> world_requested;
  Signal<const std::string&, const std::string&> rune_requested;

  // --- Members the main scene controller reaches into -----------------------------------------
  std::map<std::string, GameScreen*, std::less<>> screens;
  DialogBox* dialog = nullptr;
  // The forge result overlay, above every screen and below the dialogue and the death panel.
  ForgeFx* forge_fx = nullptr;
  DeathPanel* death = nullptr;
  // The target bar at the top centre: the controller sets its kind, id and contents, and hides
  // it without a target.
  TargetBar* target = nullptr;
  static constexpr float TARGET_TOP = 92.0f;
  // The raid boss bar under it, shown while a raid is on; it never has a target id.
  TargetBar* raid_bar = nullptr;
  static constexpr float RAID_TOP = 152.0f;
  // The alert when the shown target turns enraged: the title's name part fills it.
  static std::string rage_alert(std::string_view title);
  TitleScreen* title_screen = nullptr;
  ClassSelect* class_select = nullptr;
  CharacterSelect* character_select = nullptr;
  CustomizeScreen* customize = nullptr;
  // The zone label last shown in the zone banner ("" before the first).
  std::string zone_label;
  // The notices and goals of the game layer (placed by it, fed here).
  AlertBanner* banner = nullptr;
  NoticeFeed* feed = nullptr;
  GainFeed* gains = nullptr;
  ZoneBanner* zone_banner = nullptr;
  BossTimer* boss_timer = nullptr;
  Tracker* tracker = nullptr;
  QuestLine* quest_line = nullptr;
  // The widgets of the game: placed by the layer, fed by the feeders below.
  GameLayer* layer = nullptr;
  // The touch stick's direction (screen axes, length up to 1), read every fixed tick.
  glm::vec2 stick_vector() const;

  // --- Display operations ---------------------------------------------------------------------
  void show_menu(std::string_view message);
  void show_game(std::string_view name);
  bool in_game() const;
  const std::string& menu_message() const { return menu_message_; }
  void add_overlay(ui::Control& node);
  template <class T, class... A>
  T& make_overlay(A&&... args) {
    T& t = root_->make_child<T>(std::forward<A>(args)...);
    return t;
  }
  void set_ping(int ms);
  static ui::Color ping_color(int ms);

  // --- Feeders --------------------------------------------------------------------------------
  // Every snapshot while joined: the own player entry (with the self record), its zone and the
  // dash time left.
  void set_player(const Dict& entry, int64_t zone, double dash_left);
  void set_air(double air, bool flying);
  void set_world(const Dict& world, int64_t notoriety, const std::string& dominion);
  void set_progress(const Dict& progress);
  void set_daily(const Dict& daily);
  void set_clan(const Dict& clan);
  // Every snapshot: all players' rows, the party's chi, the own id and facing, the vein charges
  // and the monster rows, for the party frame and the minimap.
  void set_players(const Dict& players);
  // Each war state (with the clock offset added): vein owners and the siege banner.
  void set_war(const Dict& war);
  // Enter while joined and no field took the key: the chat opens with the focus in its line.
  void open_chat();
  int64_t my_id() const { return my_id_; }
  // The status line and the boss clocks, once a second while the game layer shows.
  void status_tick(double delta);
  // The record every game screen reads, built on each set_player.
  const Dict& screen_status() const { return screen_status_; }
  const Dict& progress() const { return progress_; }
  // The event line's text (a timed room, a contested chest, the valley boss near), or "".
  const std::string& event_text() const;
  // Names the technique buttons for a hero (no work unless the hero or the loadout changed).
  void name_buttons(const std::string& hero);
  // The potion slot's count, icon and tooltip for a potion type at a level.
  struct PotionSlot {
    int64_t count = 0;
    int grade = 2;
    std::string icon, tooltip;
  };
  static PotionSlot potion_slot(const Dict& bag, std::string_view type, int level);
  // The event line for a world status: text and colour ("" when nothing is on).
  struct EventLine {
    std::string text;
    ui::Color colour;
  };
  static EventLine event_line(const Dict& world);
  // The status line for an experience fraction and a local "HH:MM" clock.
  static std::string status_text(double xp_fraction, std::string_view clock, int battery = -1);
  const std::string& ping_text() const;
  void notify(std::string_view text);
  // The alert banner, in vermilion unless told (the world boss's warnings are amber).
  void alert(std::string_view text);
  void alert(std::string_view text, const ui::Color& tone);
  // Entering contested ground: the notice, and the zone banner flashes red.
  void warn_contested(std::string_view text);
  // A piece found or crafted, in the notice feed in its rarity's colour.
  void loot(const Dict& item, bool crafted = false);
  static std::string loot_text(const Dict& item, bool crafted, std::string_view hero);
  void achievement(std::string_view text);
  // The current story quest (title, detail, locked) for the quest line and the tracker.
  void set_story_line(const Dict& line);
  // The facing of the local player, degrees clockwise from north (the zone banner's compass).
  void set_heading(double degrees);
  const std::string& notice() const;
  void set_status(std::string_view text);
  bool is_typing() const;
  std::string last_hero() const;
  void select_hero(std::string_view id);
  const std::string& selected_hero() const { return class_select->selected; }
  // Saves the played character to the local list, at most once every SAVE_EVERY seconds of a
  // monotonic clock (a wall clock set back must not stop the saving).
  static constexpr int64_t SAVE_EVERY = 15;
  void remember_character(std::string_view hero, int64_t level, int64_t power,
                          std::string_view zone);
  // The same with the clocks given: monotonic seconds and unix seconds. True when it saved.
  bool remember_character_at(std::string_view hero, int64_t level, int64_t power,
                             std::string_view zone, double monotonic, int64_t unix_seconds);
  void set_clan_name(std::string_view name) { my_clan_ = std::string(name); }
  const std::string& display_name() const { return display_name_; }
  void set_auto(bool attack, bool gather);
  void set_auto(bool attack) { set_auto(attack, attack); }
  bool auto_attack() const { return auto_attack_; }
  bool auto_gather() const { return auto_gather_; }
  // Records the main scene controller passes on; the widgets that show them come later and
  // read them from here.
  // Kinds the feeders know ("player", "air", "world", "progress", "daily", "clan") reach
  // their widgets too.
  void set_record(std::string_view kind, Value value);
  // The raid view of the "raid" event ({} outside a raid, which hides the raid bar), and the
  // raid boss's health from each monster message.
  void set_raid(const Dict& raid);
  void set_raid_hp(double hp);
  // The "badges" event: the menu's tile marks and the menu quick button's number.
  void set_badges(const Dict& counts);
  const Dict& raid() const { return raid_; }
  Dict records;

  // --- Screens --------------------------------------------------------------------------------
  // A registered screen; an id without one is logged and gives none.
  GameScreen* screen(ScreenId id) const;
  GameScreen* screen(std::string_view id) const;
  void open_screen(std::string_view id);
  bool close_screens();
  // A menu tile's choice: "quality" cycles the profile, aliases open their screen.
  void menu_chosen(std::string_view entry);
  // A quick button: "mail" and "gift" only tell that they are coming.
  void quick_pressed(std::string_view id);
  // An invite prompt's answer goes to the clan or the party by the prompt's kind.
  void invite_answered(std::string_view kind, std::string_view answer);
  // The region map's teleport: every screen closes first.
  void teleport_to(std::string_view node);

  // The start-up road: the server chosen on the title screen and the address to connect to.
  const Dict& chosen_server() const { return server_; }
  const std::string& host() const { return host_; }
  const std::string& pending_name() const { return pending_name_; }
  // The chosen server's name, for the zone banner's channel and the plates' realm.
  const std::string& realm() const { return realm_; }

  ui::Control& root() { return *root_; }
  ui::Control& game_layer() { return *game_; }

 protected:
  void enter_tree() override;

 private:
  void process(double delta) override;
  void wire_game_layer();
  void wire_social();
  void system_line(std::string_view text);
  void boss_tick();
  void change_zone(const std::string& label, const ui::Color& tone);
  void hook_hub();
  void set_auto_button(AutoButton& b, bool on, std::string_view label);
  void hook_buttons();
  void hook_button(ui::BaseButton& b);
  void build_game_layer();
  // The registry's screens, made and wired in registry order, and the records they are fed
  // (hud_screens.cpp).
  void build_screens();
  void wire_more_screens();
  void feed_screens(std::string_view kind, const Value& value);
  // The cultivation, rune, spirit, collection and settings screens' wiring and feeds.
  void wire_collection_screens();
  void feed_collection_screens(std::string_view kind, const Dict& d);
  // The two maps' requests and inputs (hud_maps.cpp).
  void wire_maps();
  void feed_maps(std::string_view kind, const Value& value);
  void build_start_screens();
  void build_title();
  void choose_server(const Dict& server);
  void open_entry_point();
  void open_creation();
  void show_character(const Dict& entry);

  ui::Control* root_ = nullptr;
  ui::Control* game_ = nullptr;
  ui::Label* status_label_ = nullptr;
  ui::Label* ping_label_ = nullptr;
  ui::Label* notice_label_ = nullptr;
  // What the feeders keep between calls.
  Dict progress_, screen_status_;
  std::string hero_now_, named_, event_text_;
  bool air_flying_ = false;
  double status_left_ = 0.0;
  double xp_fraction_ = 0.0;
  int64_t crystals_shown_ = -1;
  int64_t world_before_ = -1;
  int64_t my_id_ = 0;
  struct Field {
    int64_t left = 0;
    std::string id;
    int64_t at_ms = 0;
  } field_;
  std::string menu_message_;
  Dict server_;
  Dict raid_;
  std::string host_;
  std::string pending_name_, display_name_, my_clan_, realm_;
  double saved_at_ = 0.0;
  bool saved_once_ = false;
  uint64_t notice_serial_ = 0;
  bool auto_attack_ = false, auto_gather_ = false;
  bool hooked_ = false;
  bool hub_hooked_ = false;
  ScopedConnection button_hook_;
};

// The HUD's interface theme (font size 16, bone text, the panel, button and field boxes).
std::shared_ptr<ui::Theme> hud_theme();

}  // namespace zerav
