// The three small screens of the game menu's settings: the problem report ("Reportar
// problema"), the volumes ("Sonido") and the AUTO settings ("Automático"). The report leaves as
// `report_sent`; the other two write the device's settings at once and send nothing.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/range.hpp"
#include "engine/ui/text_edit.hpp"
#include "engine/ui/widgets.hpp"
#include "ui/hud.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav {

class ReportScreen : public GameScreen {
 public:
  static constexpr std::string_view INTRO =
      "Estás jugando la beta. Si algo falla, contanos qué pasó y qué estabas haciendo.";
  static constexpr std::string_view PLACEHOLDER =
      "Ejemplo: en el Bosque de Bambú el jefe quedó trabado en una roca y no recibía daño.";
  static constexpr std::string_view SEND = "Enviar reporte";
  static constexpr std::string_view SENDING = "Enviando...";
  static inline const ui::Color REFUSED = ui::rgb(0xe8907a);

  ReportScreen();

  // The chosen category id and the cleaned text.
  Signal<const std::string&, const std::string&> report_sent;

  void open() override;
  void show_result(const Dict& data) override;
  std::string category() const;
  void choose_category(int index);
  // As if the player typed: the box's whole text becomes `t`.
  void set_text(std::string_view t);
  void send();

  // --- What the screen shows (tests) ----------------------------------------------------------
  std::string box_text() const { return box_->text(); }
  const std::string& counter() const { return counter_->text(); }
  const std::string& status_line() const { return status_->text(); }
  ui::Color status_colour() const;
  ui::Button* send_button() const { return send_; }
  ui::OptionButton* categories() const { return categories_; }
  ui::TextEdit* box() const { return box_; }

 private:
  void edited();

  ui::OptionButton* categories_ = nullptr;
  ui::TextEdit* box_ = nullptr;
  ui::Label* counter_ = nullptr;
  ui::Button* send_ = nullptr;
  ui::Label* status_ = nullptr;
};

class SoundScreen : public GameScreen {
 public:
  static constexpr std::string_view KEYBOARD = "Teclado del juego (si el del celular no aparece)";

  // The keyboard switch is built only on a phone or tablet.
  explicit SoundScreen(bool mobile);
  SoundScreen();

  void refresh() override;
  void move_slider(size_t channel, double value);

  // --- What the screen shows (tests) ----------------------------------------------------------
  ui::HSlider* slider(size_t channel) const { return sliders_[channel]; }
  const std::string& percent(size_t channel) const { return percents_[channel]->text(); }
  ui::CheckButton* keyboard_switch() const { return keyboard_; }

 private:
  std::array<ui::HSlider*, 3> sliders_{};
  std::array<ui::Label*, 3> percents_{};
  ui::CheckButton* keyboard_ = nullptr;
};

class AutoScreen : public GameScreen {
 public:
  struct Potion {
    std::string_view key, caption;
  };
  static constexpr std::array<Potion, 2> POTIONS = {
      {{"hp_at", "Poción de vida"}, {"chi_at", "Poción de chi"}}};
  struct KeyHint {
    std::string_view kind, key;
  };
  static constexpr std::array<KeyHint, 4> SKILL_KEYS = {
      {{"skill", "2"}, {"whirl", "3"}, {"bolt", "4"}, {"ultimate", "F"}}};
  static constexpr std::string_view TECHNIQUES = "Técnicas que usa solo (el golpe básico siempre):";

  AutoScreen();

  // The technique loadout of the progress record, to name the techniques.
  Dict loadout;

  void open() override;
  void refresh() override;
  void move_slider(size_t potion, double value);
  void toggle(size_t technique, bool on);

  // "nunca" at 0, else "bajo el %d %%".
  static std::string threshold_text(int64_t value);
  // "%s  [%s]": the technique's name in that slot of the hero's loadout (the ultimate's own
  // name for the ultimate) and its key.
  static std::string switch_text(std::string_view hero, const Dict& loadout, size_t technique);

  // --- What the screen shows (tests) ----------------------------------------------------------
  ui::HSlider* slider(size_t potion) const { return sliders_[potion]; }
  const std::string& caption(size_t potion) const { return captions_[potion]->text(); }
  ui::CheckButton* technique(size_t i) const { return switches_[i]; }

 private:
  std::array<ui::HSlider*, 2> sliders_{};
  std::array<ui::Label*, 2> captions_{};
  std::array<ui::CheckButton*, 4> switches_{};
};

}  // namespace zerav
