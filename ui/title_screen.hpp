// The title screen: one full-screen key art with its plates painted in, invisible hot areas
// over the plates (sound, change server, quit, image quality), the band with the chosen server
// and its status, a notice line and the version. It never routes: it emits `entered` or the
// plates' signals and the HUD decides where the road goes.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "ui/character_finder.hpp"
#include "ui/server_picker.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav {

class TitleScreen : public ui::Control {
 public:
  static constexpr glm::vec2 ART_SIZE{2000.0f, 1125.0f};
  struct Area {
    std::string_view name;
    ui::Rect2 rect;
  };
  static inline const ui::Rect2 SOUND_PLATE{31, 30, 159, 67};
  static inline const ui::Rect2 CHANGE_PLATE{57, 1015, 268, 71};
  static inline const ui::Rect2 SERVER_BAND{762, 1015, 476, 70};
  static inline const ui::Rect2 QUIT_PLATE{1610, 1015, 145, 71};
  static inline const ui::Rect2 OPTIONS_PLATE{1775, 1015, 174, 71};
  static inline const ui::Rect2 NOTICE_AREA{400, 935, 1200, 56};
  static constexpr std::string_view HOST_SAVED = "server_host.txt";
  static constexpr std::string_view NOT_AVAILABLE =
      "Ese servidor todavía no está disponible. Elegí otro.";
  static constexpr std::string_view PICKED_NOT_AVAILABLE =
      "Ese servidor todavía no está disponible.";
  static constexpr std::string_view ASK_HOST = "Escribí la dirección del servidor.";
  static constexpr std::string_view NO_SERVER = "Sin servidor";

  // The colour of a status text: the known statuses, else MUTED.
  static ui::Color status_color(std::string_view status);

  TitleScreen();

  Signal<const Dict&, const std::string&> entered;  // server, host
  Signal<const Dict&, const Dict&> character_chosen;
  Signal<> quit_pressed;
  Signal<> quality_pressed;

  Dict server;
  // Full-screen layers over the title; while either is shown the title takes no entering.
  ServerPicker* picker = nullptr;
  CharacterFinder* finder = nullptr;
  bool covered() const;

  void enter();
  // A server chosen over the screen: kept, the notice set, the band refreshed; true when a
  // picker showing it may close (enterable and not a custom one).
  bool pick(const Dict& chosen);
  // A character chosen in the finder: both layers close and the road goes to that character.
  void choose_character(const Dict& entry);
  void set_notice(std::string_view text);
  const std::string& notice() const { return notice_; }
  std::string band_name() const;
  std::string band_status() const;

  // Layout figures for the current size.
  float scale() const { return scale_; }
  glm::vec2 origin() const { return origin_; }
  ui::Rect2 place(const ui::Rect2& art_rect) const;
  int name_size() const;
  int status_size() const;
  int notice_size() const;

  ui::Button* sound_plate = nullptr;
  ui::Button* change_plate = nullptr;
  ui::Button* quit_plate = nullptr;
  ui::Button* options_plate = nullptr;

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& event) override;
  void on_resized() override;

 private:
  ui::Button& plate(std::string_view name, std::string_view tip);
  void layout();
  void draw_key_art(ui::Canvas& c, const ui::Rect2& art) const;
  void draw_plate_face(ui::Canvas& c, const ui::Rect2& r, std::string_view text) const;

  std::string notice_;
  float scale_ = 1.0f;
  glm::vec2 origin_{0.0f};
};

}  // namespace zerav
