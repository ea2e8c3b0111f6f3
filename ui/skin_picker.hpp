// The weapon-skin picker: the remembered weapon skin of the whole client (`last_skin`, read
// from skin.txt) and a small framed panel that shows the current hero's weapon in 3D with the
// chosen skin, swaying, with arrows that step through the skins and save every step at once.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "ui/ui_style.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav {

class SkinPicker : public ui::Control {
 public:
  static constexpr std::string_view SAVED = "skin.txt";
  struct Frame {
    std::string_view kind;
    float offset, half;
  };
  static constexpr std::array<Frame, 7> FRAMES = {{{"sword", 0.45f, 0.62f},
                                                   {"dagger", 0.18f, 0.34f},
                                                   {"spear", 0.4f, 1.12f},
                                                   {"staff", 0.35f, 0.98f},
                                                   {"orb", 0.0f, 0.46f},
                                                   {"fan", 0.1f, 0.42f},
                                                   {"bow", 0.0f, 0.8f}}};
  static constexpr std::string_view TIP = "Cambiar cosmético de arma";

  // The id in skin.txt, trimmed and sanitized; read afresh at every call.
  static std::string last_skin();
  // The weapon kind framed for a hero: its own when FRAMES has it, else "sword".
  static std::string_view kind_for(std::string_view hero);

  SkinPicker();

  Signal<> changed;
  std::string selected;

  void set_hero(std::string_view hero);
  void step(int by);
  const std::string& name_text() const { return name_->text(); }
  float camera_width() const { return camera_ ? camera_->size : 0.0f; }
  Node3D* holder() const { return holder_; }

 protected:
  void enter_tree() override;
  void draw(ui::Canvas& c) override;

 private:
  void process(double delta) override;
  void build();
  void rebuild();

  bool built_ = false;
  std::string hero_ = "kaelen";
  double clock_ = 0.0;
  UI::PreviewPace pace_;
  render::SubViewport* view_ = nullptr;
  render::Camera3D* camera_ = nullptr;
  Node3D* holder_ = nullptr;
  ui::Label* name_ = nullptr;
};

}  // namespace zerav
