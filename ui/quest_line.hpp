// The quest line: a two-line button on the right of the game HUD with the current story quest
// and what it still needs; pressing it asks the game to lead the player there.
#pragma once

#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"

#include <string>

namespace zerav {

class QuestLine : public ui::BaseButton {
 public:
  static constexpr glm::vec2 SIZE{320.0f, 52.0f};
  static constexpr float TITLE_SIZE = 18.0f;
  static constexpr float DETAIL_SIZE = 14.0f;

  QuestLine();

  // The story line (title, detail, locked); the empty record hides the quest line.
  void set_story(const Dict& line);
  const Dict& story() const { return story_; }
  // "Misión: " and the title without its leading chapter number.
  static std::string title_of(const Dict& line);

 protected:
  void draw(ui::Canvas& c) override;
  void on_hover_changed(bool) override { queue_redraw(); }

 private:
  Dict story_;
};

}  // namespace zerav
