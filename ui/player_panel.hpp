// The local player's vitals panel at the top left of the game HUD: the hero's portrait with a
// level plate, level and combat power, the PvP posture chip (pressing it asks to change
// posture), the health and chi bars, the own status-effect row, the state chips (safe zone,
// PvP, flying) and, on touch devices, a dock that opens the menu, the gear and the forge.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/control.hpp"
#include "ui/stat_bar.hpp"

#include <string>

namespace zerav {

class EffectRow;

class PlayerPanel : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{372.0f, 104.0f};
  static constexpr float BAR_X = 94.0f;
  static constexpr float HP_HEIGHT = 15.0f, CHI_HEIGHT = 14.0f;
  static constexpr glm::vec2 PORTRAIT{44.0f, 44.0f};
  static constexpr float PORTRAIT_RADIUS = 34.0f;
  static constexpr float STATE = 22.0f;
  static constexpr float STATE_STEP = 29.0f;

  // With `touch` the dock of three buttons shows under the panel.
  explicit PlayerPanel(bool touch = false);

  StatBar* hp = nullptr;
  StatBar* chi = nullptr;
  // The own status-effect row, beside the bars.
  EffectRow* effects = nullptr;
  ui::Control* dock = nullptr;

  void set_data(const std::string& name, int64_t level, int64_t power, int64_t posture);
  void set_states(bool safe, bool flying);
  void set_hero(const std::string& hero);
  const std::string& hero() const { return hero_; }
  int64_t level() const { return level_; }
  int64_t power() const { return power_; }
  int64_t posture() const { return posture_; }
  bool safe() const { return safe_; }
  bool flying() const { return flying_; }
  ui::Button& mode_chip() { return *mode_; }
  // The centres of the state chips shown now, in the chip row's units, and their kinds.
  struct Chip {
    std::string_view kind;  // "safe", "pvp", "flying"
    glm::vec2 centre;
  };
  std::vector<Chip> chips() const;
  int redraws() const { return redraws_; }

  Signal<> mode_pressed;
  Signal<const std::string&> open_pressed;

  static ui::Color mode_tone(int64_t posture);
  static std::string level_text(int64_t level);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void restyle_mode();
  void redraw();
  void draw_chips(ui::Canvas& c);
  void draw_dock(ui::Canvas& c);

  std::string hero_, name_;
  int64_t level_ = 1, power_ = 0, posture_ = 0;
  bool safe_ = true, flying_ = false;
  ui::Button* mode_ = nullptr;
  ui::Control* states_ = nullptr;
  int redraws_ = 0;
};

}  // namespace zerav
