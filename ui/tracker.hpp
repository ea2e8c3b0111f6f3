// The daily tracker under the player panel: the chronicle's current step, then today's daily
// missions and the check-in reward with progress bars. Pressing the chronicle line follows the
// story; pressing elsewhere opens the missions or the events screen. It folds to one summary
// line by the player's choice, or when the party frame leaves it no room, and hides when even
// that would not fit.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"

#include <string>
#include <vector>

namespace zerav {

class CornerFrame;

class Tracker : public ui::BaseButton {
 public:
  static constexpr float WIDTH = 300.0f;
  static constexpr size_t SHOWN = 3;
  static constexpr float LINE = 22.0f;
  static constexpr float HEADER = 26.0f;
  static constexpr float FOLDED = 48.0f;
  static constexpr float FOLD_BUTTON = 48.0f;
  static constexpr float CORNER = 18.0f;

  struct Row {
    std::string title, detail;
    bool ready = false;
    double ratio = -1.0;  // -1: no bar
    bool operator==(const Row&) const = default;
  };

  Tracker();

  Signal<const std::string&> open_pressed;  // "missions" or "events"
  Signal<> story_pressed;                   // the chronicle line

  void set_daily(const Dict& daily);
  // The current story line (title, detail, locked); empty shows no chronicle line.
  void set_story(const Dict& line);
  void set_squeezed(bool on);
  void set_crowded(bool on);
  void set_folded(bool on);
  bool squeezed() const { return squeezed_; }
  bool crowded() const { return crowded_; }
  bool folded() const { return folded_; }
  float full_height() const;
  ui::Button& fold_button() { return *fold_; }

  static std::vector<Row> rows(const Dict& daily);
  // What a press outside the fold button opens for this record.
  static std::string target(const Dict& daily);
  // The one-line summary shown folded.
  static std::string folded_text(const Dict& daily);
  // The chronicle line's text: the story line's title without its chapter number.
  std::string story_text() const;

 protected:
  void draw(ui::Canvas& c) override;
  void gui_input(input::InputEvent& e) override;

 private:
  void lay_out();
  bool compact() const { return folded_ || squeezed_; }

  Dict daily_, story_;
  std::vector<Row> rows_;
  bool folded_ = false, squeezed_ = false, crowded_ = false;
  bool press_on_story_ = false;
  ui::Button* fold_ = nullptr;
  CornerFrame* corners_ = nullptr;
};

}  // namespace zerav
