/*
 * Builds a short list of today's rewards and missions from a daily record and draws it as a framed
 * panel that can shrink to one line. The setters store their value and go through lay_out(), which
 * rebuilds the rows and sets visibility, size and the fold button; the squeezed and crowded
 * setters skip that when nothing changed. A press notes whether it fell on the story line, and the
 * pressed handler uses that note to choose which signal to emit.
 */
#include "ui/tracker.hpp"

#include "engine/ui/text_layout.hpp"
#include "shared/missions.hpp"
#include "ui/corner_frame.hpp"
#include "ui/quest_line.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

const ui::Color LACKING = ui::rgb(0xf0b0a0);

bool claimed(const Dict& daily, std::string_view id) {
  for (const Value& v : daily.sub_list("claimed")) {
    if (v.is_text() && v.text() == id) return true;
  }
  return false;
}

}  // namespace

Tracker::Tracker() : ui::BaseButton("Diarias") {
  set_focus_mode(ui::FocusMode::NONE);
  corners_ = &make_child<CornerFrame>();
  corners_->set_corner(CORNER);
  fold_ = &make_child<ui::Button>("Plegar", "−");
  fold_->set_flat(true);
  fold_->set_focus_mode(ui::FocusMode::NONE);
  fold_->set_tooltip_text("Plegar o desplegar las misiones");
  fold_->pressed.connect(*this, [this] { set_folded(!folded_); });
  pressed.connect(*this, [this] {
    if (press_on_story_) {
      story_pressed.emit();
    } else {
      open_pressed.emit(target(daily_));
    }
  });
  lay_out();
}

std::vector<Tracker::Row> Tracker::rows(const Dict& daily) {
  std::vector<Row> out;
  if (daily.empty()) return out;
  if (Missions::can_check_in(daily)) out.push_back({"Premio por ingreso", "", true, 1.0});
  // Two passes put missions that can be claimed ahead of the others, and claimed ones drop out.
  // The check-in row counts toward SHOWN, so with it present at most two missions fit. The break
  // leaves just the inner loop, but a full list stops the second pass on its first mission too.
  for (const bool ready_pass : {true, false}) {
    for (const Missions::Mission& m : Missions::MISSIONS) {
      if (out.size() >= SHOWN) break;
      if (claimed(daily, m.id) || Missions::can_claim(daily, m.id) != ready_pass) continue;
      const int64_t count = daily.sub("progress").get_int(m.id);
      // A goal of zero or less counts as 1 so the division holds; a count of 7 against a goal of 5
      // clamps to a full bar.
      const double goal = double(std::max<int64_t>(1, m.goal));
      out.push_back({std::string(m.title), fmt::format("{} / {}", count, m.goal), ready_pass,
                     std::clamp(double(count) / goal, 0.0, 1.0)});
    }
  }
  if (out.empty()) out.push_back({"Misiones del día completas", "Volvé mañana", false, -1.0});
  return out;
}

// Takes the check-in out of the pending total to see whether a mission is waiting. Pending 1 with
// a check-in leaves 0 and opens events; pending 3 leaves 2 and opens missions, as does having
// nothing to collect.
std::string Tracker::target(const Dict& daily) {
  const bool check_in = Missions::can_check_in(daily);
  const int ready = Missions::pending(daily) - (check_in ? 1 : 0);
  return ready == 0 && check_in ? "events" : "missions";
}

std::string Tracker::folded_text(const Dict& daily) {
  std::string out = "Crónica y misiones (J)";
  const int pending = Missions::pending(daily);
  if (pending > 0) out += fmt::format("   {} para cobrar", pending);
  return out;
}

std::string Tracker::story_text() const {
  if (story_.empty()) return "";
  return QuestLine::title_of(story_);
}

void Tracker::set_daily(const Dict& daily) {
  daily_ = daily;
  lay_out();
}

void Tracker::set_story(const Dict& line) {
  story_ = line;
  lay_out();
}

void Tracker::set_squeezed(bool on) {
  if (on == squeezed_) return;
  squeezed_ = on;
  lay_out();
}

void Tracker::set_crowded(bool on) {
  if (on == crowded_) return;
  crowded_ = on;
  lay_out();
}

void Tracker::set_folded(bool on) {
  folded_ = on;
  lay_out();
}

// Three rows and a story line give 26 + 22 * 4 + 6 = 120.
float Tracker::full_height() const {
  const size_t n = rows_.size() + (story_.empty() ? 0 : 1);
  return HEADER + LINE * float(n) + 6.0f;
}

void Tracker::lay_out() {
  rows_ = rows(daily_);
  // Without a daily record the panel stays hidden, even if a story line is set.
  set_visible(!daily_.empty() && !crowded_);
  fold_->set_text(compact() ? "+" : "−");
  set_size({WIDTH, compact() ? FOLDED : full_height()});
  fold_->set_position({WIDTH - FOLD_BUTTON, 0.0f});
  fold_->set_size({FOLD_BUTTON, FOLD_BUTTON});
  queue_redraw();
}

void Tracker::gui_input(input::InputEvent& e) {
  const bool press =
      (e.type == input::EventType::MOUSE_BUTTON || e.type == input::EventType::TOUCH) && e.pressed;
  if (press) {
    // The chronicle line is the first line under the title plate, while unfolded.
    press_on_story_ =
        !compact() && !story_.empty() && e.position.y >= HEADER && e.position.y < HEADER + LINE;
  }
  // The pressed signal carries no position, so the flag must be set before the base class handles
  // the event. A release leaves it as the press set it.
  ui::BaseButton::gui_input(e);
}

void Tracker::draw(ui::Canvas& c) {
  const glm::vec2 s = size();
  UI::frame(c, ui::Rect2({0.0f, 0.0f}, s), 7.0f, 0.72f);
  const auto& font = *UI::sans();
  if (compact()) {
    ui::TextStyle style = UI::outlined(4.0f);
    style.clip_width = WIDTH - 58.0f - 12.0f;
    c.draw_string(font, {12.0f, s.y * 0.5f + 14.0f * 0.36f}, folded_text(daily_), 14.0f,
                  ui::lightened(UI::GOLD, 0.3f), style);
    return;
  }
  const std::string plate = "Diarias (J)";
  // title_plate() draws the text in upper case, so that is what gets measured; the spare 26 leaves
  // 13 a side, clear of the 9 wide slants.
  const float plate_w = UI::serif()->measure(ui::to_upper(plate), 12.0f) + 26.0f;
  UI::title_plate(c, ui::Rect2({22.0f, 5.0f}, {plate_w, 18.0f}), plate, 12.0f);
  UI::dot(c, {14.0f, 14.0f}, 4.0f, UI::JADE);
  float top = HEADER;
  const auto line = [&](const std::string& title, const std::string& right,
                        const ui::Color& right_tone, double ratio, bool ready) {
    ui::TextStyle style = UI::outlined(4.0f);
    style.clip_width = WIDTH - 12.0f - 64.0f;
    c.draw_string(font, {12.0f, top + 14.0f}, title, 14.0f, UI::BONE, style);
    ui::TextStyle r = UI::outlined(4.0f, ui::HAlign::RIGHT, 64.0f - 10.0f);
    c.draw_string(font, {WIDTH - 64.0f, top + 14.0f}, right, 13.0f, right_tone, r);
    if (ratio >= 0.0) {
      const ui::Rect2 track({10.0f, top + 18.0f}, {WIDTH - 20.0f, 2.0f});
      c.draw_rect(track, ui::with_alpha(UI::INK, 0.8f));
      c.draw_rect(ui::Rect2(track.position, {track.size.x * float(ratio), 2.0f}),
                  ready ? UI::JADE : ui::lightened(UI::GOLD_DIM, 0.2f));
    }
    top += LINE;
  };
  if (!story_.empty()) {
    line(story_text(), "Crónica", story_.get_bool("locked") ? LACKING : UI::GOLD_LIGHT, -1.0,
         false);
  }
  for (const Row& row : rows_) {
    line(row.title, row.ready ? "¡Cobrar!" : row.detail,
         row.ready ? ui::lightened(UI::JADE, 0.3f) : UI::MUTED, row.ratio, row.ready);
  }
}

}  // namespace zerav
