/*
 * Paints the current target and keeps a timed record of the effects on it. set_target stores what
 * the caller knows of the target, while hub events go through add_effect into the book, also while
 * the bar is hidden. Once per frame process compares the clock with what was last drawn and asks
 * for a redraw when a second, a held touch or the pulse calls for one. The strip under the bar
 * turns pointer events into a hovered icon index, which draw uses for the tooltip. Both the book
 * and the touch timing read now_ms, so they have to stay on the same clock.
 */
#include "ui/target_bar.hpp"

#include "engine/core/clock.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/net.hpp"
#include "shared/status_effects.hpp"
#include "ui/stat_bar.hpp"
#include "ui/status_row.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>

namespace zerav {

namespace {

const ui::Color TAG_RED = ui::rgb(0xff5f4f);

ui::Color with_alpha(ui::Color c, float a) {
  c.a = a;
  return c;
}

ui::TextStyle outlined(float size) {
  ui::TextStyle s;
  s.outline_size = size;
  s.outline_color = UI::INK;
  return s;
}

// True for a text that is one int64_t in full. A leading minus passes; a plus sign, a space or an
// empty text does not.
bool whole_number(std::string_view text) {
  if (text.empty()) return false;
  int64_t v = 0;
  const auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Both tests are needed: "12a" parses without an error but stops before the end, and a number
  // too large for int64_t sets the error.
  return err == std::errc() && end == text.data() + text.size();
}

// The ids of the boss catalogue, shared by every bar; empty until the catalogue gives some.
// Keyed by id: two bosses may share a display name.
std::set<std::string, std::less<>>& boss_ids() {
  static std::set<std::string, std::less<>> ids;
  return ids;
}

// The icon strip: the area under the bar that takes the pointer for the effect icons and lets
// every event go on to the world as well.
class FxStrip : public ui::Control {
 public:
  explicit FxStrip(TargetBar& bar) : ui::Control("Efectos"), bar_(bar) {
    set_mouse_filter(ui::MouseFilter::PASS);
  }

 protected:
  void gui_input(input::InputEvent& e) override {
    if (e.type == input::EventType::MOUSE_MOTION) bar_.strip_motion(e.position.x);
    if (e.type == input::EventType::TOUCH) bar_.strip_touch(e.position.x, e.pressed);
  }
  void on_hover_changed(bool hovered) override {
    // Without this the tooltip would stay up after the pointer has gone, as no further motion
    // reaches the strip.
    if (!hovered) bar_.strip_left();
  }

 private:
  TargetBar& bar_;
};

}  // namespace

// ---- The bar -------------------------------------------------------------------------------

TargetBar::TargetBar(std::string name) : ui::Control(std::move(name)), tone_(UI::VERMILION) {
  now_ms = [] { return clock::ticks_ms(); };
  set_size(SIZE);
  set_mouse_filter(ui::MouseFilter::IGNORE);  // clicks go through to the world
  fx_hit_ = &add_child(std::make_unique<FxStrip>(*this));
  // The strip starts with no width, so it takes no pointer input until layout_strip sizes it to
  // the icons.
  fx_hit_->set_rect(ui::Rect2(BAR_X, 46.0f, 0.0f, 24.0f));
  // process skips a hidden bar, so the pulse is ended here; the next set_target decides it anew.
  visibility_changed.connect(*this, [this] {
    if (!is_visible()) pulsing_ = false;
  });
  hide();
}

void TargetBar::enter_tree() {
  ui::Control::enter_tree();
  // Entering the tree a second time must not connect again, or one notice would run add_effect
  // twice.
  if (hooked_) return;
  hooked_ = true;
  if (Net::Hub* hub = Net::find_hub(*this)) {
    hub->event_received.connect(*this, [this](const std::string& kind, const Dict& payload) {
      if (kind == "effect") add_effect(payload);
    });
  }
}

void TargetBar::redraw() {
  ++redraws_;
  queue_redraw();
}

void TargetBar::set_target(const std::string& title, double ratio, const std::string& detail,
                           const ui::Color& tone, std::vector<double> marks, double rage_at) {
  show();
  marks_ = std::move(marks);
  rage_at_ = rage_at;
  const bool angry = is_enraged(ratio, rage_at);
  pulsing_ = angry;
  // raged_ holds the title last announced, so repeated updates of an enraged target emit once.
  // Looking at a calm target in between leaves raged_ alone, and coming back to the first one,
  // still enraged, stays silent.
  if (angry && raged_ != title) {
    raged_ = title;
    enraged.emit(title);
  } else if (!angry && raged_ == title) {
    raged_.clear();  // a later return into the range is announced again
  }
  // std::clamp would let a NaN through, and the fill width would then be NaN too; a ratio that is
  // not finite counts as an empty bar.
  const double clamped = std::isfinite(ratio) ? std::clamp(ratio, 0.0, 1.0) : 0.0;
  // ratio_ keeps the last accepted value, not the last one received, so a slow drain of tiny steps
  // adds up until it passes the tolerance and is drawn.
  if (title == title_ && std::abs(clamped - ratio_) < 1e-4 && detail == detail_) return;
  title_ = title;
  ratio_ = clamped;
  detail_ = detail;
  tone_ = tone;
  redraw();
}

void TargetBar::add_effect(const Dict& notice) {
  // add returns a new book without the ended entries, so the book does not grow with effects long
  // gone.
  book_ = TargetEffects::add(book_, notice, now_ms());
  redraw();
}

std::string TargetBar::target_key() const {
  return fmt::format("{}:{}", target_kind, target_id);
}

std::vector<TargetEffects::Shown> TargetBar::icons() const {
  // A negative id means no creature or player is set, so there is no key to look up.
  if (target_id < 0) return {};
  return TargetEffects::active(book_, target_key(), now_ms());
}

bool TargetBar::tooltip_shown() const {
  // The list is read again because the hovered effect may have ended since the pointer last moved,
  // leaving the index past the end.
  if (fx_hover_ < 0 || fx_hover_ >= int(icons().size())) return false;
  // A mouse hover has no press time and shows at once; a touch has to be held for HOLD_MS first.
  return fx_press_ms_ < 0 || now_ms() - fx_press_ms_ >= HOLD_MS;
}

void TargetBar::process(double delta) {
  if (!is_visible()) return;
  if (pulsing_) {
    clock_ += delta;
    redraw();
  }
  // hold_drawn_ limits this to one redraw per touch; otherwise a held finger would redraw the bar
  // on every frame.
  if (fx_press_ms_ >= 0 && !hold_drawn_ && now_ms() - fx_press_ms_ >= HOLD_MS) {
    hold_drawn_ = true;  // the held touch's tooltip shows now
    redraw();
  }
  const auto shown = icons();
  std::vector<int64_t> seconds;
  seconds.reserve(shown.size());
  // Rounded up as in draw_icons, so the bar redraws just when a label changes: 2.9 and 2.1 both
  // show 3s.
  for (const auto& s : shown) seconds.push_back(int64_t(std::ceil(s.left)));
  if (seconds != shown_seconds_) {
    shown_seconds_ = std::move(seconds);
    // The pointer area follows the icon count, so three icons give a strip 120 px wide and the
    // space beyond them stays free.
    layout_strip(int(shown.size()));
    redraw();
  }
}

void TargetBar::layout_strip(int count) {
  fx_hit_->set_rect(ui::Rect2(BAR_X, 46.0f, FX_STEP * float(count), 24.0f));
}

// ---- Rules ---------------------------------------------------------------------------------

bool TargetBar::is_enraged(double ratio, double rage_at) {
  // A rage_at of 0 means the target has no enrage range, and a ratio of 0, a dead target, is not
  // enraged. The upper bound is excluded: with 0.3, a ratio of 0.3 is calm and 0.29 is enraged.
  return rage_at > 0.0 && ratio > 0.0 && ratio < rage_at;
}

float TargetBar::mark_x(double fraction) {
  // Fractions outside 0 to 1 land on the ends of the bar. A mark at 0.5 lies at 56 + 340 * 0.5 =
  // 226.
  const double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
  return BAR_X + BAR_W * float(f);
}

int TargetBar::fx_index_at(float x, int count) {
  // Written as a negation so that NaN is refused as well as a negative x.
  if (!(x >= 0.0f)) return -1;
  // Cells are FX_STEP wide, gaps included: x = 85 gives 2, which is an icon when count is 3 and -1
  // when it is 2.
  const int i = int(std::floor(x / FX_STEP));
  return i < count ? i : -1;
}

std::vector<std::string> TargetBar::fx_tooltip(const TargetEffects::Shown& entry) {
  const Dict texts = StatusEffects::describe(entry.id);
  Dict e{{"id", entry.id}, {"name", texts.get_text("name")}, {"desc", texts.get_text("desc")}};
  return StatusRow::tooltip_lines(e, entry.left);
}

// Rewrites "1200 / 3500" as a health text with grouped numbers. A detail of another form, such as
// a phrase, comes back unchanged.
std::string TargetBar::hp_text(const std::string& detail) {
  constexpr std::string_view SEP = " / ";
  const size_t at = detail.find(SEP);
  if (at == std::string::npos) return detail;
  const std::string_view a = std::string_view(detail).substr(0, at);
  const std::string_view b = std::string_view(detail).substr(at + SEP.size());
  // A second separator, as in "1 / 2 / 3", is refused too. Past this line both halves are known to
  // parse, so the calls below need no error check.
  if (b.find(SEP) != std::string_view::npos || !whole_number(a) || !whole_number(b)) return detail;
  int64_t x = 0, y = 0;
  std::from_chars(a.data(), a.data() + a.size(), x);
  std::from_chars(b.data(), b.data() + b.size(), y);
  return fmt::format("HP {} / {}", StatBar::grouped(x), StatBar::grouped(y));
}

// Splits a composed title by its fixed marks: "Élite  Lobo  Nv. 12" gives the tag "Élite", the
// name "Lobo" and the level "12". Parts that are absent stay empty. The marks include their double
// spaces, so the caller's title has to match them exactly.
TargetBar::Parts TargetBar::parts(const std::string& title) {
  Parts p;
  std::string_view rest = title;
  if (rest.substr(0, ELITE_PREFIX.size()) == ELITE_PREFIX) {
    p.tag = "Élite";
    rest.remove_prefix(ELITE_PREFIX.size());
  }
  const size_t at = rest.find(LEVEL_MARK);
  if (at == std::string_view::npos) {
    p.name = std::string(rest);
    return p;
  }
  p.name = std::string(rest.substr(0, at));
  std::string_view level = rest.substr(at + LEVEL_MARK.size());
  // A repeated mark ends the level: "Lobo  Nv. 3  Nv. 4" yields "3".
  if (const size_t again = level.find(LEVEL_MARK); again != std::string_view::npos)
    level = level.substr(0, again);
  p.level = std::string(level);
  return p;
}

std::shared_ptr<render::Texture> TargetBar::boss_art(const std::string& boss_id) {
  if (boss_id.empty()) return nullptr;
  auto& ids = boss_ids();
  if (ids.empty()) {
    // An empty or unreadable catalogue leaves the cache empty, so the next lookup tries again.
    if (const auto all = BossEncounterManager::all()) {
      for (const Value& v : *all) {
        // Entries that are not dictionaries or have no id are skipped, so an empty id never enters
        // the set.
        if (v.is_dict() && !v.dict().get_text("id").empty()) ids.insert(v.dict().get_text("id"));
      }
    }
  }
  return ids.contains(boss_id) ? UI::art("bosses/" + boss_id) : nullptr;
}

// Empties the shared set, so the next boss_art call of whichever bar reads the catalogue again.
void TargetBar::forget_boss_art() {
  boss_ids().clear();
}

// ---- Pointer on the icons ------------------------------------------------------------------

void TargetBar::strip_motion(float x) {
  const int i = fx_index_at(x, int(icons().size()));
  // Motion inside one cell changes nothing on screen, so it costs no redraw.
  if (i == fx_hover_) return;
  fx_hover_ = i;
  redraw();
}

void TargetBar::strip_touch(float x, bool down) {
  if (down) {
    fx_hover_ = fx_index_at(x, int(icons().size()));
    fx_press_ms_ = now_ms();
    // Rearms the single redraw in process for this new touch.
    hold_drawn_ = false;
  } else {
    fx_hover_ = -1;
    // Back to the mouse state, where a hover shows its tooltip without waiting.
    fx_press_ms_ = -1;
  }
  redraw();
}

void TargetBar::strip_left() {
  if (fx_hover_ < 0) return;
  fx_hover_ = -1;
  redraw();
}

// ---- Drawing -------------------------------------------------------------------------------

void TargetBar::draw(ui::Canvas& c) {
  const Parts p = parts(title_);
  draw_emblem(c);
  const float heading_end = draw_title(c, p);
  const bool ranked = !marks_.empty() || !p.tag.empty();
  if (ranked) {
    // The crown follows the heading by 14 px but stops at 410, so a long name cannot push it off
    // the bar.
    const glm::vec2 crown(std::min(heading_end + 14.0f, 410.0f), 13.0f);
    // A glyph that could not be drawn is replaced by a polygon crown around the same centre.
    if (!UI::glyph(c, "accion/elite", crown, 22.0f)) {
      const std::array<glm::vec2, 7> shape = {glm::vec2(-8, 5), glm::vec2(-8, -3), glm::vec2(-4, 1),
                                              glm::vec2(0, -6), glm::vec2(4, 1),   glm::vec2(8, -3),
                                              glm::vec2(8, 5)};
      std::array<glm::vec2, 7> pts;
      for (size_t i = 0; i < shape.size(); ++i) pts[i] = crown + shape[i];
      c.draw_polygon(pts, UI::GOLD_LIGHT, true);
    }
  }
  draw_health(c);
  if (ranked) UI::glyph(c, "accion/defenders", {412.0f, 36.0f}, 24.0f, {0.55f, 0.85f, 1.25f, 1.0f});
  // Read before tooltip_shown reads the list again. Between the two reads effects can only run
  // out, so an index valid there is valid in this list as well.
  const auto shown = icons();
  draw_icons(c, shown);
  ui::TextStyle text = outlined(4.0f);
  text.align = ui::HAlign::CENTER;
  text.width = BAR_W;
  c.draw_string(*UI::sans(), {BAR_X, 41.0f}, hp_text(detail_), 13.0f, UI::BONE, text);
  if (tooltip_shown()) {
    StatusRow::draw_tooltip(c, *UI::sans(), fx_tooltip(shown[size_t(fx_hover_)]),
                            {65.0f + FX_STEP * float(fx_hover_), 57.0f});
  }
}

void TargetBar::draw_emblem(ui::Canvas& c) {
  const glm::vec2 centre(26.0f, 33.0f);
  c.draw_circle(centre, 21.0f, with_alpha(UI::NIGHT_LOW, 0.92f));
  if (auto portrait = boss_art(boss_id)) {
    UI::disc(c, portrait, centre, 20.0f);
  } else {
    const std::array<glm::vec2, 6> shield = {glm::vec2(0, -12), glm::vec2(10, -6),
                                             glm::vec2(8, 6),   glm::vec2(0, 12),
                                             glm::vec2(-8, 6),  glm::vec2(-10, -6)};
    std::array<glm::vec2, 6> pts;
    for (size_t i = 0; i < shield.size(); ++i) pts[i] = centre + shield[i];
    c.draw_polygon(pts, with_alpha(ui::lightened(tone_, 0.25f), 0.85f), true);
    c.draw_line(centre + glm::vec2(-9, -9), centre + glm::vec2(-14, -17), UI::GOLD_LIGHT, 2.0f,
                true);
    c.draw_line(centre + glm::vec2(9, -9), centre + glm::vec2(14, -17), UI::GOLD_LIGHT, 2.0f, true);
  }
  UI::socket_ring(c, centre, 22.0f, 2.2f);
}

float TargetBar::draw_title(ui::Canvas& c, const Parts& p) {
  float x = BAR_X;
  const ui::Font& font = *UI::sans();
  if (!p.tag.empty()) {
    // draw_string returns the width it used, which puts the heading right behind the tag.
    x += c.draw_string(font, {x, 20.0f}, fmt::format("[{}] ", p.tag), 16.0f, TAG_RED, outlined(5));
  }
  const std::string heading =
      p.level.empty() ? p.name : fmt::format("{} • NV. {}", p.name, p.level);
  ui::TextStyle s = outlined(5.0f);
  // 396 is the right end of the health bar, BAR_X + BAR_W. The floor of 1 keeps the clip width
  // positive when a tag takes up the whole line.
  s.clip_width = std::max(396.0f - x, 1.0f);
  const float width = c.draw_string(font, {x, 20.0f}, heading, 16.0f, UI::BONE, s);
  // Capped at the clip width, so the crown is placed after the visible part of the name.
  return x + std::min(width, s.clip_width);
}

void TargetBar::draw_health(ui::Canvas& c) {
  const ui::Rect2 bar(BAR_X, BAR_Y, BAR_W, BAR_H);
  const ui::Rect2 frame(BAR_X - 2.0f, BAR_Y - 2.0f, BAR_W + 4.0f, BAR_H + 4.0f);
  c.draw_rect(frame, with_alpha(UI::NIGHT_LOW, 0.95f));
  const float fill = BAR_W * float(ratio_);
  // A fill of 2 px or less is left out, so a nearly dead target shows an empty bar.
  if (fill > 2.0f) {
    c.draw_gradient_rect(ui::Rect2(BAR_X, BAR_Y, fill, BAR_H), ui::lightened(tone_, 0.2f),
                         ui::darkened(tone_, 0.35f));
  }
  for (double f : marks_) {
    const float x = mark_x(f);
    const bool ahead = ratio_ > f;  // the health has not come down to it yet
    c.draw_line({x, bar.position.y - 5.0f}, {x, bar.position.y + bar.size.y + 5.0f},
                ahead ? UI::GOLD_LIGHT : with_alpha(UI::BONE, 0.8f), ahead ? 3.0f : 2.0f);
  }
  ui::Color border = UI::GOLD;
  if (is_enraged(ratio_, rage_at_)) {
    // The cosine is moved from -1..1 to 0..1 to serve as a blend weight. clock_ advances in
    // process only while pulsing, which drives the frame colour.
    const float mix = 0.5f + 0.5f * float(std::cos(glm::two_pi<double>() * PULSE * clock_));
    border = ui::blended(ui::lightened(UI::VERMILION, 0.25f), UI::GOLD_LIGHT, mix);
  }
  c.draw_rect(frame, border, false, 1.4f);
}

void TargetBar::draw_icons(ui::Canvas& c, const std::vector<TargetEffects::Shown>& shown) {
  for (size_t i = 0; i < shown.size(); ++i) {
    // The first centre is BAR_X plus half an icon, 56 + 9 = 65, so icon i lies inside cell i of
    // fx_index_at. The tooltip anchor in draw uses the same formula; change them together.
    const glm::vec2 centre(65.0f + FX_STEP * float(i), 57.0f);
    c.draw_circle(centre, FX_ICON * 0.5f, with_alpha(UI::NIGHT_LOW, 0.9f));
    const std::string icon = TargetEffects::icon_of(shown[i].id);
    if (auto art = UI::art(fmt::format("status/{}_32", icon))) UI::disc(c, art, centre, 8.0f);
    c.draw_arc(centre, FX_ICON * 0.5f, 0.0f, glm::two_pi<float>(), 32, TAG_RED, 1.4f, true);
    c.draw_string(*UI::sans(), centre + glm::vec2(10.0f, 4.0f),
                  fmt::format("{}s", int64_t(std::ceil(shown[i].left))), 10.0f, UI::BONE,
                  outlined(3.0f));
  }
}

}  // namespace zerav
