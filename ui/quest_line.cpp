/*
 * Keeps the story record and paints it as two lines set against the right edge. set_story ties
 * visibility to the record, so the control stays hidden from construction until a record with
 * entries arrives.
 */
#include "ui/quest_line.hpp"

#include "ui/ui_style.hpp"

namespace zerav {

namespace {

const ui::Color LACKING = ui::rgb(0xf0b0a0);

}  // namespace

QuestLine::QuestLine() : ui::BaseButton("LineaMision") {
  set_size(SIZE);
  set_focus_mode(ui::FocusMode::NONE);
  set_tooltip_text("Ir a la misión (J)");
  hide();
}

void QuestLine::set_story(const Dict& line) {
  story_ = line;
  set_visible(!story_.empty());
  queue_redraw();
}

std::string QuestLine::title_of(const Dict& line) {
  std::string title = line.get_text("title");
  const size_t dot = title.find(". ");
  // Cuts only when the first full stop is followed by a space: "3. El templo" gives "El templo",
  // while "v1.2. Fin" stays whole.
  if (dot != std::string::npos && dot == title.find('.')) title = title.substr(dot + 2);
  return "Misión: " + title;
}

void QuestLine::draw(ui::Canvas& c) {
  if (story_.empty()) return;
  const glm::vec2 s = size();
  c.draw_gradient_rect(ui::Rect2({0.0f, 0.0f}, s), ui::with_alpha(UI::NIGHT_LOW, 0.0f),
                       ui::with_alpha(UI::NIGHT_LOW, is_hovered() ? 0.55f : 0.35f), false);
  const auto& font = *UI::sans();
  const std::string title = title_of(story_);
  const float right = s.x - 6.0f;
  // Text starts at right minus its width: at the default size right is 314, so a title 200 wide
  // starts at 114.
  const float title_w = font.measure(title, TITLE_SIZE);
  c.draw_string(font, {right - title_w, 22.0f}, title, TITLE_SIZE, UI::GOLD_LIGHT,
                UI::outlined(5.0f));
  UI::ornament(c, {right - title_w - 18.0f, 16.0f}, 4.0f);
  const std::string detail = story_.get_text("detail");
  c.draw_string(font, {right - font.measure(detail, DETAIL_SIZE), 43.0f}, detail, DETAIL_SIZE,
                story_.get_bool("locked") ? LACKING : UI::BONE, UI::outlined(4.0f));
}

}  // namespace zerav
