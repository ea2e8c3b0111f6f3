// The mounts screen ("Monturas"): the three mounts, which are owned and which one is chosen,
// the choice of another owned one as `world_requested`, and the ride button as `mount_pressed`.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zerav {

// One mount's card: its frame in the card's state, the emblem tinted by the mount, the name, how
// it is won and its button.
class MountCard : public ui::PanelContainer {
 public:
  MountCard();
  std::string state = "locked";
  ui::Color tint;
  ui::Label* name = nullptr;
  ui::Label* source = nullptr;
  ui::Button* choose = nullptr;

 protected:
  void draw(ui::Canvas& c) override;
};

class MountsScreen : public GameScreen {
 public:
  static inline const ui::Color ACTIVE_FRAME = ui::rgb(0x6fd6a8);

  MountsScreen();

  Signal<const std::string&, const std::string&> world_requested;  // op, value
  Signal<> mount_pressed;

  void set_state(const Dict& data);
  void refresh() override;

  // "active", "owned" or "locked".
  static std::string card_state(const Dict& mount, std::string_view id);
  static std::string ride_caption(const Dict& mount);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const std::string& summary() const { return summary_->text(); }
  std::vector<MountCard*> cards() const;
  ui::Button* ride_button() const { return ride_; }

 private:
  ui::Label* summary_ = nullptr;
  ui::HBoxContainer* cards_ = nullptr;
  ui::Button* ride_ = nullptr;
};

}  // namespace zerav
