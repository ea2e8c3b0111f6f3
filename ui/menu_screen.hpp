// The game menu: the hub the player reaches every other screen from. A see-through page with a
// left panel (heading, resources, six shortcut medallions) and a right panel (the 24 entry
// tiles with their claim badges), the server's clock and a short "Próximamente" notice. A
// choice hides the menu and leaves as `chosen`; the HUD opens the screen.
//
// Sections: tables, the menu (signals, feeds, pure operations, state), building and drawing.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class MenuScreen : public GameScreen {
 public:
  // --- Tables -------------------------------------------------------------------------------
  struct Entry {
    std::string_view id, caption;
    bool available;
    std::string_view icon;
  };
  static constexpr std::array<Entry, 24> ENTRIES = {{
      {"gear", "Personaje", true, "character"},
      {"runes", "Habilidades", true, "skills"},
      {"mounts", "Monturas", true, "mount"},
      {"spirits", "Espíritus", true, "spirit"},
      {"cultivo", "Cultivo", true, "cultivation"},
      {"forge", "Fragua", true, "forge"},
      {"craft", "Fabricar", false, "craft"},
      {"chronicle", "Códice", true, "codex"},
      {"market", "Mercado", true, "market"},
      {"missions", "Misiones", true, "missions"},
      {"regions", "Dominio", true, "domain"},
      {"board", "Encargos", true, "board"},
      {"arena", "Arena", true, "arena"},
      {"map", "Portal", true, "portal"},
      {"clan", "Clan", true, "clan"},
      {"war", "Asedio", true, "siege"},
      {"ranking", "Clasificación", false, "ranking"},
      {"rooms", "Salas de jefe", true, "boss_rooms"},
      {"raids", "Jefes en grupo", true, "boss_rooms"},
      {"events", "Recompensas", true, "rewards"},
      {"wardrobe", "Vestidor", true, "character"},
      {"auto", "Automático", true, "system"},
      {"sound", "Sistema", true, "system"},
      {"report", "Reportar problema", true, "guide"},
  }};
  struct Shortcut {
    std::string_view id, caption, icon;
  };
  static constexpr std::array<Shortcut, 6> SHORTCUTS = {{
      {"community", "Comunidad", "community"},
      {"guide", "Guía", "guide"},
      {"power_save", "Ahorro de energía", "power_save"},
      {"photo", "Foto", "photo"},
      {"unstuck", "Salida de emergencia", "emergency_exit"},
      {"quality", "Ajustes rápidos", "quick_settings"},
  }};
  struct Resource {
    std::string_view key, name, icon;
  };
  static constexpr std::array<Resource, 8> RESOURCES = {{
      {"gold", "Oro", "gold"},
      {"crystals", "Cristal Zerav", "zerav_crystal"},
      {"steel", "Hierro Abisal", "abyssal_iron"},
      {"jade", "Jade", "jade"},
      {"potion_hp", "Pociones de vida", "potion_hp"},
      {"potion_chi", "Pociones de chi", "potion_chi"},
      {"arena_honor", "Honor de arena", "arena_honor"},
      {"clan_coins", "Monedas de clan", "clan_coin"},
  }};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> SECTION_TILE = {
      {{"missions", "missions"},
       {"checkin", "events"},
       {"board", "board"},
       {"cultivo", "cultivo"},
       {"chest", "rooms"}}};
  static constexpr std::array<std::string_view, 1> NOT_CLAIMS = {"rooms"};
  static constexpr glm::vec2 TILE{96.0f, 96.0f};
  static constexpr glm::vec2 SHORTCUT{96.0f, 92.0f};
  static constexpr float SIDE_WIDTH = 0.31f;
  static constexpr float GRID_WIDTH = 0.36f;
  static constexpr float NARROW_BELOW = 1100.0f;
  static constexpr float CLOCK_LIFT = 118.0f;
  static constexpr std::string_view SOON = "Próximamente";
  static constexpr std::string_view CLOCK_CAPTION = "Hora del servidor";
  // The community page: a fixed address of the client's own, never one a server sends.
  static constexpr std::string_view COMMUNITY_URL = "https://zerav.example/comunidad";
  static constexpr double SOON_IN = 0.15, SOON_HOLD = 1.2, SOON_OUT = 0.25;

  MenuScreen();

  // --- Signals and feeds ----------------------------------------------------------------------
  Signal<const std::string&> chosen;
  void set_server_badges(const Dict& counts);
  void soon();
  // Opens a web address in the system's browser; tests replace it.
  std::function<void(const std::string&)> open_url;

  // --- Pure operations ------------------------------------------------------------------------
  static constexpr double NO_CLOCK = std::numeric_limits<double>::quiet_NaN();
  static int64_t claim_total(const Dict& counts);
  static std::string clock_text(double offset, double local_seconds, std::string_view local_text);
  static double seconds_today();
  static int columns_for(float width);
  struct Row {
    std::string name, icon;
    int64_t value = 0;
  };
  static std::vector<Row> resource_rows(const Dict& status);
  // The tile ids that carry the "!" badge.
  static std::vector<std::string> badges_for(const Dict& daily);
  static std::vector<std::string> marks_for(const Dict& counts);
  // A whole number with "." between groups of three digits and a leading "-".
  static std::string amount_text(int64_t value);

  void refresh() override;
  void refresh_status() override;
  // A self record: the server's clock (its seconds of the day) sets the offset.
  void on_self(const Dict& self);
  double clock_offset() const { return offset_; }

  // --- What the menu shows (tests) ------------------------------------------------------------
  const std::string& clock_label() const { return clock_->text(); }
  const std::string& notice_text() const { return notice_->text(); }
  float notice_alpha() const { return notice_->modulate().a; }
  ui::BaseButton* tile(std::string_view id) const;
  ui::BaseButton* shortcut(std::string_view id) const;
  bool badge_shown(std::string_view id) const;
  int columns() const { return grid_->columns(); }
  std::vector<std::string> resource_lines() const;
  const Dict& server_badges() const { return badges_; }
  void press_backdrop();

 protected:
  void enter_tree() override;
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;

 private:
  void process(double delta) override;
  void build_page();
  ui::Control& panel(std::string name, float left, float right);
  void tick_clock();
  void choose_tile(const Entry& e);
  void choose_shortcut(const Shortcut& s);

  bool built_ = false;
  double offset_ = NO_CLOCK;
  Dict badges_;
  ui::VBoxContainer* resources_ = nullptr;
  ui::GridContainer* grid_ = nullptr;
  ui::Label* clock_ = nullptr;
  ui::Label* notice_ = nullptr;
  std::vector<std::pair<std::string, ui::BaseButton*>> tiles_, shortcuts_;
  uint64_t notice_serial_ = 0;
};

}  // namespace zerav
