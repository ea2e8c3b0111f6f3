/*
 * Shows a consumable with its count and countdown, and asks for a redraw only when the text on
 * screen would differ. The setters store the new value, compare it in the form in which it is
 * shown, and leave the painting to draw. The countdown label and the redraw test share one
 * rounding rule, so the label keeps step with the stored time.
 */
#include "ui/supply_slot.hpp"

#include "shared/consumables.hpp"
#include "ui/item_slot.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <cmath>

namespace zerav {

const ui::Color SupplySlot::ACTIVE = ui::rgb(0x6fd6a8);

SupplySlot::SupplySlot(std::string id) : ui::BaseButton("Consumible"), item(std::move(id)) {
  set_focus_mode(ui::FocusMode::NONE);
  set_mouse_filter(ui::MouseFilter::PASS);
  set_custom_minimum_size({SIDE, SIDE});
}

void SupplySlot::enter_tree() {
  ui::BaseButton::enter_tree();
  const Consumables::ConsumableEntry* entry = Consumables::find(item);
  set_tooltip_text(entry ? std::string(entry->name) : item);
}

int64_t SupplySlot::whole_up(double seconds) {
  if (!std::isfinite(seconds)) return 0;
  // The clamp keeps the value inside int64_t, since converting a double beyond its range is
  // undefined. Rounding up makes 0.2 s read as 1, so a running effect does not show 0s.
  return int64_t(std::ceil(std::clamp(seconds, -1.0e9, 1.0e9)));
}

void SupplySlot::set_count(int64_t count) {
  if (count == count_) return;
  count_ = count;
  ++redraws_;
  queue_redraw();
}

void SupplySlot::set_left(double seconds) {
  // Compared before left_ is overwritten. Going from 12.4 to 12.1 gives 13 both times, so the new
  // time is stored without a redraw.
  const bool changed = whole_up(seconds) != whole_up(left_);
  left_ = std::isfinite(seconds) ? seconds : 0.0;
  if (!changed) return;
  ++redraws_;
  queue_redraw();
}

std::string SupplySlot::icon_path(std::string_view id) {
  const std::string icon = Consumables::icon(id);
  std::string large = fmt::format("items/{}_64", icon);
  if (UI::art(large)) return large;
  return fmt::format("status/{}_32", icon);
}

std::string SupplySlot::time_text(double seconds) {
  const int64_t n = whole_up(seconds);
  // The test uses the rounded value: 59.2 becomes 60 and reads 1:00, not 60s.
  if (n < 60) return fmt::format("{}s", n);
  return fmt::format("{}:{:02d}", n / 60, n % 60);
}

void SupplySlot::draw(ui::Canvas& c) {
  const ui::Rect2 area(glm::vec2(2.0f), size() - glm::vec2(4.0f));
  const bool owned = count_ > 0;
  const bool running = left_ > 0.0;
  c.draw_rect(area, ItemSlot::DARK);
  if (running) {
    c.draw_rect(area, ACTIVE, false, 2.0f);
  } else {
    c.draw_rect(area, ui::with_alpha(UI::GOLD_DIM, owned ? 0.8f : 0.35f), false, 1.5f);
  }
  if (auto tex = UI::art(icon_path(item))) {
    c.draw_texture_rect(tex, area.grown(-5.0f), ui::Color(1.0f, 1.0f, 1.0f, owned ? 1.0f : 0.35f));
  }
  c.draw_string(*UI::sans(), {area.position.x, area.end().y - 3.0f}, fmt::format("{}", count_),
                13.0f, owned ? UI::BONE : UI::MUTED,
                UI::outlined(4.0f, ui::HAlign::RIGHT, area.size.x - 3.0f));
  if (running) {
    const ui::Rect2 band(area.position, {area.size.x, 15.0f});
    c.draw_rect(band, ui::with_alpha(UI::INK, 0.78f));
    c.draw_string(*UI::sans(), {area.position.x, area.position.y + 12.0f}, time_text(left_), 12.0f,
                  ACTIVE, UI::outlined(4.0f, ui::HAlign::CENTER, area.size.x));
  }
}

}  // namespace zerav
