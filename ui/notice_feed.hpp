// The notice feed: up to three right-aligned rows for loot and achievements, newest at the
// bottom, each sliding in from the right and fading out at the end of its life. Drawn in code,
// it takes no pointer input and does per-frame work only while it holds rows.
#pragma once

#include "engine/ui/control.hpp"
#include "ui/feed_rows.hpp"
#include "ui/ui_style.hpp"

#include <string_view>

namespace zerav {

class NoticeFeed : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{430.0f, 84.0f};
  static constexpr float ROW = 28.0f;
  static constexpr size_t MAX_ROWS = 3;
  static constexpr double LIFE = 4.5;
  static constexpr double ENTER = 0.18;
  static constexpr double LEAVE = 0.25;
  static constexpr float SLIDE = 14.0f;
  static constexpr float FONT_SIZE = 15.0f;

  NoticeFeed();

  void push(std::string_view text, const ui::Color& colour = UI::GOLD_LIGHT);
  int count() const { return int(rows_.size()); }
  const FeedRows::Rows& rows() const { return rows_; }
  static FeedRows::Rows rows_after_push(const FeedRows::Rows& rows, const FeedRows::Row& row);
  // Ages the rows by `delta` seconds (the frame callback does this while active).
  void step(double delta);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void process(double delta) override { step(delta); }

  FeedRows::Rows rows_;
};

}  // namespace zerav
