// The rune stone screen ("Piedras Mágicas"): the stones the character holds, what the chosen one
// gives now and one fusion higher with the odds of each outcome, and the fusion of two equal
// stones, optionally under a preservation scroll, asked as `rune_requested`. The server's
// answer is shown by `show_result`.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav {

class RuneScreen : public GameScreen {
 public:
  struct Outcome {
    std::string_view id, text;
    uint32_t colour;
  };
  static constexpr std::array<Outcome, 4> OUTCOME_TEXT = {
      {{"UPGRADE_PLUS_2", "La piedra subió", 0x4fbf8f},
       {"STAY_SAME", "La piedra quedó igual", 0xf4ead2},
       {"DOWNGRADE", "La piedra bajó", 0xc9a24e},
       {"BREAK", "La piedra se rompió", 0xd9482b}}};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 34> WORDS = {{
      {"dano", "daño"},
      {"fisico", "físico"},
      {"fisica", "física"},
      {"magica", "mágica"},
      {"crit", "crítico"},
      {"dmg", "daño"},
      {"mana", "maná"},
      {"regen", "regeneración"},
      {"cdr", "reducción de recarga"},
      {"hp", "vida"},
      {"aoe", "de área"},
      {"ulti", "definitiva"},
      {"cc", "a control"},
      {"cd", "recarga"},
      {"penetracion", "penetración"},
      {"evasion", "evasión"},
      {"reduccion", "reducción"},
      {"ralentizacion", "ralentización"},
      {"curacion", "curación"},
      {"mitigacion", "mitigación"},
      {"precision", "precisión"},
      {"vel", "velocidad"},
      {"mov", "movimiento"},
      {"rango", "a distancia"},
      {"def", "defensa"},
      {"bono", "bono"},
      {"pc", "PC"},
      {"pvp", "PvP"},
      {"pve", "PvE"},
      {"max", "máxima"},
      {"rate", "probabilidad"},
      {"esquive", "de esquive"},
      {"robo", "robo de"},
      {"baja", "baja"},
  }};
  static constexpr std::string_view PROTECTED = "El Pergamino de Preservación la salvó";
  static constexpr std::string_view NOTE =
      "Las piedras salen de los cofres de jefe. Fundir gasta siempre las 2 piedras iguales y "
      "devuelve la que quede.";
  static constexpr double RESULT_FADE = 0.25;

  RuneScreen();

  Signal<const std::string&, const std::string&> rune_requested;  // op, value

  void set_progress(const Dict& progress);
  void show_result(const Dict& data) override;
  void open() override;
  void refresh() override;
  void refresh_status() override;
  void select(std::string_view key);
  void set_protect(bool on);
  void fuse();

  // --- The texts (pure) -----------------------------------------------------------------------
  static std::string stat_name(std::string_view key);
  static std::string stat_text(const Dict& stone);
  // The outcome's line and colour.
  static std::pair<std::string, ui::Color> result_line(const Dict& data);
  static std::string chances_text(int64_t level);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const Dict& inventory() const { return inv_; }
  const std::string& selected() const { return selected_; }
  const std::string& counter() const { return counter_->text(); }
  // The rows of the list (each row's text, or the empty text's two lines).
  std::vector<std::string> rows() const;
  ui::Button* row(size_t i) const;
  const std::string& stone_title() const { return title_->text(); }
  const std::string& detail() const { return detail_->text(); }
  const std::string& chances() const { return chances_->text(); }
  const std::string& result() const { return result_->text(); }
  ui::Color result_colour() const { return result_->theme_color("font_color"); }
  ui::CheckBox* protect_box() const { return protect_; }
  ui::Button* fuse_button() const { return fuse_; }

 private:
  Dict inv_;
  std::string selected_;
  ui::Label* counter_ = nullptr;
  ui::VBoxContainer* list_ = nullptr;
  ui::Label* title_ = nullptr;
  ui::Label* detail_ = nullptr;
  ui::Label* chances_ = nullptr;
  ui::CheckBox* protect_ = nullptr;
  ui::Button* fuse_ = nullptr;
  ui::Label* result_ = nullptr;
};

}  // namespace zerav
