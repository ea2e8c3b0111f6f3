// The look editor "Personalizar": the last step of making a character. The player sets the
// look code of the hero chosen in class select from presets, sliders, hue swatches and hair
// chips, with undo and redo, watching the hero viewer; "Crear personaje" hands the look code on.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/range.hpp"
#include "shared/looks.hpp"
#include "ui/hero_viewer.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class CustomizeScreen : public ui::Control {
 public:
  static constexpr std::array<int, 8> SWATCHES = {0, 30, 60, 100, 160, 200, 265, 320};
  static constexpr std::string_view VIEW_TIP = "Ocultar los paneles para ver al personaje";

  // The colour a preset's tile shows, and a swatch's hue as a look part.
  static ui::Color preset_color(size_t index);
  static int swatch_hue(int degrees) { return degrees <= 180 ? degrees : degrees - 360; }
  static ui::Color from_hsv(float h, float s, float v);

  CustomizeScreen();

  Signal<const std::string&> create_requested;
  Signal<> back_requested;

  void open(std::string_view hero_id, std::string_view skin, std::string_view look);
  // Sets the look parts from a code (sanitized), the viewer and the controls; records it when
  // asked.
  void set_look(std::string_view code, bool record);
  void undo();
  void redo();
  void press_preset(size_t index);
  void press_swatch(size_t index);
  void press_hair(size_t index);
  // 0 the precise panel, 1 the dye panel.
  void toggle_panel(int which);
  void set_view_only(bool on);
  void create();

  std::string hero = "kaelen";
  const Looks::Parts& parts() const { return parts_; }
  std::string code() const { return Looks::encode(parts_); }
  const std::vector<std::string>& history() const { return history_; }
  size_t position() const { return pos_; }
  bool can_undo() const { return !undo_->disabled(); }
  bool can_redo() const { return !redo_->disabled(); }
  // Sliders in order: "sat", "val", "skin", "hue".
  ui::HSlider* slider(size_t i) const { return sliders_[i]; }
  ui::Button* hair_chip(size_t i) const { return hairs_[i]; }
  bool panel_box_shown() const { return box_->is_visible(); }
  bool panel_shown(int which) const { return panels_[size_t(which)]->is_visible(); }
  bool presets_shown() const { return presets_->is_visible(); }
  HeroViewer* viewer = nullptr;

 private:
  void record(const std::string& code);
  void update_history_buttons();
  ui::HSlider& slider_row(ui::Control& panel, std::string_view caption, size_t index,
                          Looks::Range range);

  Looks::Parts parts_;
  std::vector<std::string> history_{std::string(Looks::DEFAULT)};
  size_t pos_ = 0;
  bool syncing_ = false;
  bool view_only_ = false;
  std::array<ui::HSlider*, 4> sliders_{};
  std::array<ui::Button*, 9> hairs_{};
  std::array<ui::Control*, 2> panels_{};
  std::array<ui::Button*, 2> toggles_{};
  ui::Control* box_ = nullptr;
  ui::Control* presets_ = nullptr;
  ui::Button* create_ = nullptr;
  ui::Button* view_ = nullptr;
  ui::Button* undo_ = nullptr;
  ui::Button* redo_ = nullptr;
};

}  // namespace zerav
