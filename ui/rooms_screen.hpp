// The two screens that send the player into instanced fights. The rooms screen ("Salas y
// eventos") lists the timed rooms with the time each has left today, enters or leaves them, and
// shows the valley boss (who, when, which chests), the valley's ruling clan and the player's
// notoriety. The raids screen ("Jefes en grupo") lists the group bosses and lets a party's
// leader open a boss room for the party, or anyone inside leave it. Requests leave as
// `world_requested`; the server decides.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <memory>
#include <string>
#include <vector>

namespace zerav {

// A cell of a picture sheet drawn over the control's rectangle; nothing without a picture.
class SheetPicture : public ui::Control {
 public:
  explicit SheetPicture(std::string name = "Imagen");
  // The sheet under the game's folder and the cell in pixels; a sheet that does not load leaves
  // the control empty. False then.
  bool show(const std::string& sheet, const ui::Rect2& cell);
  bool has_picture() const { return texture_ != nullptr; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  std::shared_ptr<render::Texture> texture_;
  ui::Rect2 cell_;
};

class RoomsScreen : public GameScreen {
 public:
  // Seconds as minutes and seconds: 600 gives "10:00", 59 gives "0:59".
  static std::string clock(int64_t seconds);
  // A room button's caption and whether it is enabled, by the world status and the level.
  struct Entry {
    std::string caption;
    bool enabled = true;
  };
  static Entry entry_of(const Dict& world, std::string_view room, int64_t level);
  static std::string boss_phrase(const Dict& world);
  static std::string info_text(int64_t notoriety, std::string_view ruler);
  static std::string boss_text(const Dict& boss, const Dict& world);
  // A chest cell's label: the colour's name without a leading "Cofre ", then the grade.
  static std::string chest_label(std::string_view color, std::string_view grade);

  RoomsScreen();
  Signal<const std::string&, const std::string&> world_requested;
  void set_world(const Dict& world, int64_t notoriety, const std::string& ruler);
  void refresh_status() override;

  // What the screen shows (tests).
  const Dict& world() const { return world_; }
  ui::Button* room_button(size_t i) const { return rooms_[i]; }
  ui::Button* leave_button() const { return leave_; }
  const std::string& boss_line() const { return boss_->text(); }
  const std::string& info_line() const { return info_->text(); }
  const std::string& chests_line() const { return chests_line_->text(); }
  std::vector<std::string> chest_labels() const;
  bool portrait_shown() const { return portrait_->is_visible(); }
  int boss_loads() const { return boss_loads_; }

 private:
  void build_rooms(ui::VBoxContainer& col);
  void show_boss(const Dict& boss);

  Dict world_;
  int64_t notoriety_ = 0;
  std::string ruler_, shown_boss_;
  bool has_world_ = false;
  int boss_loads_ = 0;
  std::vector<ui::Button*> rooms_;
  ui::Button* leave_ = nullptr;
  SheetPicture* portrait_ = nullptr;
  ui::Label* boss_ = nullptr;
  ui::HBoxContainer* chests_ = nullptr;
  ui::Label* chests_line_ = nullptr;
  ui::Label* info_ = nullptr;
};

class RaidsScreen : public GameScreen {
 public:
  static std::string state_text(const Dict& raid, bool in_party);
  // The group bosses, lowest recommended level first.
  static List group_bosses();

  RaidsScreen();
  Signal<const std::string&, const std::string&> world_requested;
  void set_raid(const Dict& data);
  void refresh_status() override;
  bool in_party = false;
  bool leader = false;

  const std::string& state_line() const { return state_->text(); }
  ui::Button* leave_button() const { return leave_; }
  const std::vector<ui::Button*>& boss_buttons() const { return opens_; }
  const List& bosses() const { return bosses_; }

 private:
  Dict raid_;
  List bosses_;
  ui::Label* state_ = nullptr;
  ui::Button* leave_ = nullptr;
  std::vector<ui::Button*> opens_;
};

}  // namespace zerav
