/*
 * Turns the war state into a small summary and paints it as a banner with a live countdown.
 * set_war takes each new state, stores the siege's end, the clock offset and the summary, and asks
 * for a redraw. Between states step runs every frame and redraws only when the whole second
 * changes. draw reads the stored summary but works out the time left afresh.
 */
#include "ui/siege_banner.hpp"

#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <ctime>

namespace zerav {

namespace {

const ui::Color MINE = ui::rgb(0x2f9e74);
const ui::Color RIVAL = ui::rgb(0xc0392b);
constexpr std::string_view TITLE = "Asedio del Valle  •  Vetas del Dominio";

}  // namespace

SiegeBanner::SiegeBanner() : ui::Control("Asedio") {
  now_s = [] { return int64_t(std::time(nullptr)); };
  set_size(SIZE);
  set_mouse_filter(ui::MouseFilter::IGNORE);
  hide();
}

// Counts veins from parallel lists indexed by vein. The total is limited to the length of owners,
// so owners[i] is in range: siege_veins 5 with three owners gives 3. The other two lists may be
// shorter and are checked at each index.
SiegeBanner::Summary SiegeBanner::summary(const Dict& war, const std::string& my_clan) {
  Summary s;
  const List& owners = war.sub_list("owners");
  const List& attackers = war.sub_list("attackers");
  const List& progress = war.sub_list("progress");
  s.total = int(std::clamp<int64_t>(war.get_int("siege_veins"), 0, int64_t(owners.size())));
  for (size_t i = 0; i < size_t(s.total); ++i) {
    // Without this test a player with no clan would match every vein whose owner is empty.
    if (!my_clan.empty() && owners[i].as_text() == my_clan) ++s.held;
    const bool pushed = i < progress.size() && progress[i].as_float() > 0.0;
    const bool attacked = i < attackers.size() && !attackers[i].as_text().empty();
    // A vein counts as contested only with both progress above zero and a named attacker, whoever
    // holds it.
    if (pushed && attacked) ++s.contested;
  }
  // The divisor is at least 1, so a siege with no veins gives 0 instead of dividing by zero. Two
  // held of five gives 0.4.
  s.ratio = double(s.held) / double(std::max(1, s.total));
  s.line = my_clan.empty()
               ? fmt::format("Sin clan: mirás el asedio   •   En disputa: {}", s.contested)
               : fmt::format("En disputa: {}", s.contested);
  if (const std::string lord = war.get_text("dominion"); !lord.empty())
    s.line += fmt::format("   •   Dominio: {}", lord);
  return s;
}

// Minutes are not split into hours: 125 gives "2:05", 3725 gives "62:05", and negative values give
// "0:00".
std::string SiegeBanner::clock(int64_t seconds) {
  seconds = std::max<int64_t>(0, seconds);
  return fmt::format("Quedan {}:{:02d}", seconds / 60, seconds % 60);
}

void SiegeBanner::set_war(const Dict& war, const std::string& my_clan) {
  const Dict& siege = war.sub("siege");
  if (!siege.get_bool("active")) {
    hide();
    return;
  }
  show();
  end_ = siege.get_int("end");
  offset_ = war.get_int("offset");
  summary_ = summary(war, my_clan);
  // Needs end_ and offset_ from the new state, so it must come after both. Storing it here keeps
  // step from redrawing again for the same second.
  shown_left_ = seconds_left();
  ++redraws_;
  queue_redraw();
}

// Goes negative once the end has passed. With end 1000, local time 900 and offset 10, 90 seconds
// are left.
int64_t SiegeBanner::seconds_left() const {
  return end_ - (now_s() + offset_);
}

// Reaching zero does not hide the banner; that waits for a set_war with an inactive siege.
void SiegeBanner::step() {
  if (!is_visible()) return;
  const int64_t left = seconds_left();
  if (left == shown_left_) return;
  shown_left_ = left;
  ++redraws_;
  queue_redraw();
}

void SiegeBanner::draw(ui::Canvas& c) {
  // Empty until the first active siege arrives.
  if (!summary_) return;
  const Summary& s = *summary_;
  UI::title_plate(c, ui::Rect2(106.0f, 0.0f, 308.0f, 22.0f), TITLE, 13.0f);
  // A flat hexagon around the bar, pointed at mid-height on both ends.
  const float top = 20.0f, bottom = 50.0f, mid = 35.0f, slant = (bottom - top) / 2.0f;
  const std::array<glm::vec2, 6> plate = {
      glm::vec2(16.0f, mid),  glm::vec2(16.0f + slant, top),     glm::vec2(504.0f - slant, top),
      glm::vec2(504.0f, mid), glm::vec2(504.0f - slant, bottom), glm::vec2(16.0f + slant, bottom)};
  c.draw_polygon(plate, ui::with_alpha(UI::NIGHT_LOW, 0.9f), true);
  // The rival colour fills the whole bar and the clan's share is painted over it from the left. A
  // ratio of 0.4 covers 184 of the 460 units.
  c.draw_rect(ui::Rect2(BAR_X, BAR_Y, BAR_W, BAR_H),
              ui::with_alpha(ui::darkened(RIVAL, 0.55f), 0.95f));
  if (s.ratio > 0.0) {
    c.draw_gradient_rect(ui::Rect2(BAR_X, BAR_Y, BAR_W * float(s.ratio), BAR_H),
                         ui::lightened(MINE, 0.25f), ui::darkened(MINE, 0.3f));
  }
  // Ticks fall between veins, not at the ends: five veins put them at x 122, 214, 306 and 398.
  for (int i = 1; i < s.total; ++i) {
    const float x = BAR_X + BAR_W * float(i) / float(s.total);
    c.draw_line({x, BAR_Y}, {x, BAR_Y + BAR_H}, ui::with_alpha(UI::INK, 0.9f), 2.0f);
  }
  std::array<glm::vec2, 7> outline;
  std::copy(plate.begin(), plate.end(), outline.begin());
  // The polyline does not close itself, so the first corner is repeated as the seventh point.
  outline[6] = plate[0];
  c.draw_polyline(outline, UI::GOLD, 1.3f, true);
  const ui::Font& font = *UI::sans();
  c.draw_string(font, {BAR_X, BAR_Y + BAR_H - 3.0f}, fmt::format("{} / {} vetas", s.held, s.total),
                14.0f, UI::BONE, UI::outlined(4.0f, ui::HAlign::CENTER, BAR_W));
  c.draw_string(font, {0.0f, SIZE.y - 4.0f},
                fmt::format("{}   •   {}", s.line, clock(seconds_left())), 14.0f, UI::BONE,
                UI::outlined(4.0f, ui::HAlign::CENTER, SIZE.x));
}

}  // namespace zerav
