// Class select: the eight heroes as a bowed column of chips on the right, the chosen hero's
// name, title, role and profile on the left, the hero viewer in the middle, the name field and
// "Elegir", which saves the choice and asks to go on to the look editor. It also holds the
// selected hero of the whole client.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "ui/hero_viewer.hpp"

#include <array>
#include <string>
#include <string_view>

namespace zerav {

class ClassSelect : public ui::Control {
 public:
  static constexpr std::array<std::string_view, 8> ORDER = {"kaelen", "lyra", "thorne", "sora",
                                                            "vael",   "bram", "mei",    "suyin"};
  static constexpr std::array<float, 8> ARC = {0.0f,  0.02f,  0.038f, 0.05f,
                                               0.05f, 0.038f, 0.02f,  0.0f};
  static constexpr std::string_view SAVED = "hero.txt";
  static constexpr std::string_view NAME_SAVED = "player_name.txt";
  static constexpr size_t NAME_LIMIT = 16;
  // Base-stat columns the profile reads.
  static constexpr size_t HEALTH = 0, ATTACK = 2, DEFENCE = 3;

  // The id in hero.txt, trimmed and sanitized; the default hero without one.
  static std::string last_hero();
  static std::string profile(std::string_view id);
  static std::string tier(std::string_view id, size_t column, std::string_view ending);

  ClassSelect();

  Signal<const std::string&> hero_chosen;
  Signal<const std::string&> customize_requested;
  Signal<> back_requested;

  void select(std::string_view id);
  void set_status(std::string_view message);
  void choose();
  void step(int by);

  std::string selected;
  HeroViewer* viewer = nullptr;
  ui::LineEdit* name_edit = nullptr;
  const std::string& status() const { return status_->text(); }
  const std::string& name_text() const { return name_->text(); }
  const std::string& role_text() const { return role_->text(); }
  const std::string& profile_text() const { return profile_->text(); }
  ui::Button* chip(size_t i) const { return chips_[i]; }

 protected:
  void enter_tree() override;

 private:
  ui::Label* name_ = nullptr;
  ui::Label* role_ = nullptr;
  ui::Label* profile_ = nullptr;
  ui::Label* status_ = nullptr;
  std::array<ui::Button*, 8> chips_{};
  bool built_ = false;
};

}  // namespace zerav
