/*
 * Turns a bundle of gains into short coloured rows and animates them until they expire. push_gains
 * adds the new lines to rows_ at age zero and switches per-frame processing on; step then ages the
 * rows, and draw derives opacity, slide and drift from each row's age alone. Once rows_ is empty,
 * step switches processing off again.
 */
#include "ui/gain_feed.hpp"

#include "shared/progression.hpp"
#include "shared/supply_rules.hpp"
#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

GainFeed::GainFeed() : ui::Control("Ganancias") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_size(SIZE);
  set_process(false);
}

std::string GainFeed::thousands(int64_t value) {
  return StatBar::grouped(value);
}

// Order is fixed: experience, then currencies, then items, so the items end up lowest in the feed.
// Amounts of zero or less give no line. An xp of 1500 reads "+1.500 EXP"; three of one item get
// the suffix " x3", a single one gets none.
std::vector<GainFeed::Line> GainFeed::lines_for(const Dict& bundle) {
  std::vector<Line> out;
  const int64_t xp = bundle.get_int("xp");
  if (xp > 0) out.push_back({fmt::format("+{} EXP", thousands(xp)), UI::hex_color(XP_TONE)});
  for (const auto& [key, amount] : bundle.sub("currencies")) {
    const int64_t n = amount.as_int();
    if (n <= 0) continue;
    // A currency with no display name is shown under its raw key rather than as a bare number.
    std::string_view name = Progression::resource_name(key);
    if (name.empty()) name = key;
    out.push_back({fmt::format("+{} {}", thousands(n), name), UI::hex_color(COIN_TONE)});
  }
  for (const auto& [key, amount] : bundle.sub("items")) {
    const int64_t n = amount.as_int();
    if (n <= 0) continue;
    out.push_back({fmt::format("Obtuviste {}{}", SupplyRules::title(key),
                               n > 1 ? fmt::format(" x{}", n) : std::string()),
                   UI::hex_color(ITEM_TONE)});
  }
  return out;
}

FeedRows::Rows GainFeed::rows_after_push(const FeedRows::Rows& rows, const FeedRows::Row& row) {
  return FeedRows::after_push(rows, row, MAX_ROWS);
}

// Rows are pushed one by one, so a bundle with more than MAX_ROWS lines goes through the cap at
// each push.
void GainFeed::push_gains(const Dict& bundle) {
  const std::vector<Line> lines = lines_for(bundle);
  for (const Line& l : lines) rows_ = rows_after_push(rows_, {l.text, l.colour, 0.0});
  if (rows_.empty()) return;
  set_process(true);
  queue_redraw();
}

void GainFeed::step(double delta) {
  if (rows_.empty()) {
    set_process(false);
    return;
  }
  FeedRows::age(rows_, delta, LIFE);
  // Redraw is requested even when the last row has just expired; without that final empty draw its
  // pixels would stay on screen.
  queue_redraw();
  if (rows_.empty()) set_process(false);
}

void GainFeed::draw(ui::Canvas& c) {
  const auto& font = *UI::sans();
  const size_t n = rows_.size();
  for (size_t i = 0; i < n; ++i) {
    const FeedRows::Row& row = rows_[i];
    const float alpha = FeedRows::opacity(row.age, ENTER, LIFE, LEAVE);
    if (alpha <= 0.0f) continue;
    const float shown = FeedRows::shown(row.age, ENTER);
    // Rows stack up from the bottom edge: with two settled rows the tops are 98 and 76. A new row
    // starts half a row (11 px) lower and slides up, and the drift reaches 8 px at the end of its
    // life, so the top of a fifth row still stays at 2 or more.
    const float top =
        SIZE.y - ROW * float(n - i) + ROW * 0.5f * (1.0f - shown) - RISE * float(row.age / LIFE);
    const float plate_w = std::min(font.measure(row.text, FONT_SIZE) + 26.0f, SIZE.x);
    const ui::Rect2 plate({0.0f, top}, {plate_w, ROW - 2.0f});
    c.draw_gradient_rect(plate, ui::with_alpha(UI::NIGHT_LOW, 0.8f * alpha),
                         ui::with_alpha(UI::NIGHT_LOW, 0.0f), false);
    const ui::Color tone = ui::with_alpha(row.colour, row.colour.a * alpha);
    c.draw_rect(ui::Rect2({0.0f, top}, {3.0f, plate.size.y}), tone);
    ui::TextStyle style = UI::outlined(4.0f);
    // The outline fades along with the text; at full alpha it would remain as a dark ghost of the
    // letters.
    style.outline_color = ui::with_alpha(UI::INK, alpha);
    style.clip_width = 280.0f;  // clipped at 290 px from the plate's left end
    c.draw_string(font, {10.0f, top + plate.size.y * 0.5f + FONT_SIZE * 0.36f}, row.text, FONT_SIZE,
                  tone, style);
  }
}

}  // namespace zerav
