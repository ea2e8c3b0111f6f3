// Pieces the start-up screens share: the page background, the back arrow with the screen's
// title, fractional placement on the screen, captions, the chosen-state toggle look and the
// status line colour.
#pragma once

#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"

#include <functional>
#include <string_view>

namespace zerav::StartKit {

// VERMILION lightened by 45 %.
inline const ui::Color STATUS = ui::rgb(0xea9a8a);
inline const ui::Color CHOSEN_FILL = ui::rgb(0x26365a);

// A full-screen colour behind everything of the screen; it takes no pointer.
ui::ColorRect& background(ui::Control& screen, const ui::Color& colour);
// The "<" arrow, 48 x 44 at (22, 18), and the title at (84, 20) in 30 px serif gold.
ui::Button& header(ui::Control& screen, std::string_view title, std::function<void()> back);
// Anchors a control to fractions of its parent, with no offsets.
void place(ui::Control& c, float x0, float y0, float x1, float y1);
ui::Label& caption(ui::Control& parent, std::string_view text, float size, const ui::Color& colour);
// A button with the screen's look: the given text size and, for toggles, the chosen box.
ui::Button& button(ui::Control& parent, std::string_view name, std::string_view text, float size);
void chosen_look(ui::Button& b, int margin = 10);
// The centred status line in STATUS.
ui::Label& status_line(ui::Control& screen);

}  // namespace zerav::StartKit
