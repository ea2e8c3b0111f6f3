/*
 * Shows short notices as rows stacked up from the bottom right, each sliding in and later fading
 * out. push() adds a row and turns processing on; step() ages the rows and turns it off again once
 * none are left, so an idle feed costs no frame work.
 */
#include "ui/notice_feed.hpp"

#include <algorithm>

namespace zerav {

NoticeFeed::NoticeFeed() : ui::Control("Avisos") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_size(SIZE);
  set_process(false);
}

FeedRows::Rows NoticeFeed::rows_after_push(const FeedRows::Rows& rows, const FeedRows::Row& row) {
  return FeedRows::after_push(rows, row, MAX_ROWS);
}

void NoticeFeed::push(std::string_view text, const ui::Color& colour) {
  rows_ = rows_after_push(rows_, {std::string(text), colour, 0.0});
  set_process(true);
  queue_redraw();
}

void NoticeFeed::step(double delta) {
  if (rows_.empty()) {
    set_process(false);
    return;
  }
  FeedRows::age(rows_, delta, LIFE);
  // Queued before the empty check so that the last row to expire is also wiped from the screen.
  queue_redraw();
  if (rows_.empty()) set_process(false);
}

void NoticeFeed::draw(ui::Canvas& c) {
  const auto& font = *UI::sans();
  const float width = size().x;
  const size_t n = rows_.size();
  for (size_t i = 0; i < n; ++i) {
    const FeedRows::Row& row = rows_[i];
    const float alpha = FeedRows::opacity(row.age, ENTER, LIFE, LEAVE);
    // A skipped row still counts in n, so the others keep their places.
    if (alpha <= 0.0f) continue;
    const float shown = FeedRows::shown(row.age, ENTER);
    const float top = SIZE.y - ROW * float(n - i);
    const float plate_w = std::min(font.measure(row.text, FONT_SIZE) + 34.0f, width);
    // At shown 0.25 the plate sits three quarters of SLIDE to the right; at 1 it touches the right
    // edge.
    const float left = width - plate_w + SLIDE * (1.0f - shown);
    const ui::Rect2 plate({left, top}, {plate_w, ROW - 2.0f});
    c.draw_gradient_rect(plate, ui::with_alpha(UI::NIGHT_LOW, 0.0f),
                         ui::with_alpha(UI::NIGHT_LOW, 0.86f * alpha), false);
    c.draw_rect(ui::Rect2({plate.end().x - 3.0f, top}, {3.0f, plate.size.y}),
                ui::with_alpha(row.colour, row.colour.a * alpha));
    ui::TextStyle style = UI::outlined(4.0f);
    style.outline_color = ui::with_alpha(UI::INK, alpha);
    style.clip_width = plate_w - 34.0f;  // 20 px short of the plate's right end
    c.draw_string(font, {left + 14.0f, top + plate.size.y * 0.5f + FONT_SIZE * 0.36f}, row.text,
                  FONT_SIZE, ui::with_alpha(row.colour, row.colour.a * alpha), style);
  }
}

}  // namespace zerav
