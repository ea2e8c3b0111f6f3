// The consumable cell: one consumable of the supply bag with its picture, its count and, while
// the effect it started runs, a band with the time left. A button; the screen connects its press.
#pragma once

#include "engine/ui/button.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zerav {

class SupplySlot : public ui::BaseButton {
 public:
  static constexpr float SIDE = 56.0f;
  static const ui::Color ACTIVE;

  explicit SupplySlot(std::string item = {});

  std::string item;
  // Each redraws only when what it shows changes: the count, or the whole seconds left.
  void set_count(int64_t count);
  void set_left(double seconds);
  int64_t count() const { return count_; }
  double left() const { return left_; }
  int redraws() const { return redraws_; }

  // The UI art name of a consumable's picture: "items/<icon>_64" when that picture exists,
  // else "status/<icon>_32".
  static std::string icon_path(std::string_view item);
  // "%ds" under a minute, else "%d:%02d", of the seconds taken up to the next whole one.
  static std::string time_text(double seconds);

 protected:
  void enter_tree() override;
  void draw(ui::Canvas& c) override;

 private:
  static int64_t whole_up(double seconds);
  int64_t count_ = 0;
  double left_ = 0.0;
  int redraws_ = 0;
};

}  // namespace zerav
