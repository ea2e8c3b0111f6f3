// The gain feed: up to five left-aligned rows listing what the player has just gained
// (experience, currencies, bag items), newest at the bottom, each rising into place and
// drifting up as it fades. Fed whole by the "gains" server event; drawn in code, it takes no
// pointer input and does per-frame work only while it holds rows.
#pragma once

#include "engine/core/value.hpp"
#include "engine/ui/control.hpp"
#include "ui/feed_rows.hpp"

#include <string>
#include <vector>

namespace zerav {

class GainFeed : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{300.0f, 120.0f};
  static constexpr float ROW = 22.0f;
  static constexpr size_t MAX_ROWS = 5;
  static constexpr double LIFE = 3.0;
  static constexpr double ENTER = 0.2;
  static constexpr double LEAVE = 0.6;
  static constexpr float RISE = 8.0f;
  static constexpr float FONT_SIZE = 14.0f;
  static constexpr std::string_view XP_TONE = "9fd7ff";
  static constexpr std::string_view COIN_TONE = "f2cd6b";
  static constexpr std::string_view ITEM_TONE = "8fe3b8";

  struct Line {
    std::string text;
    ui::Color colour;
    bool operator==(const Line&) const = default;
  };

  GainFeed();

  void push_gains(const Dict& bundle);
  static std::vector<Line> lines_for(const Dict& bundle);
  // The one digit grouping of the interface: "." between groups of three.
  static std::string thousands(int64_t value);
  int count() const { return int(rows_.size()); }
  const FeedRows::Rows& rows() const { return rows_; }
  static FeedRows::Rows rows_after_push(const FeedRows::Rows& rows, const FeedRows::Row& row);
  void step(double delta);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void process(double delta) override { step(delta); }

  FeedRows::Rows rows_;
};

}  // namespace zerav
