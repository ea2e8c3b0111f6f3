/*
 * Shows active effects as a grid of round icons with countdowns, and companions in a column to its
 * right. The free functions hold the layout, ordering and text rules; EffectRow holds the current
 * lists and the pointer state. A list from the hub is split into effects and companions and
 * stamped with its arrival time, and every countdown is worked out from that stamp and the current
 * clock. step() asks for a redraw only when a displayed time or a held press calls for one.
 * Effects and companions share one index range for hovering, effects first.
 */
#include "ui/status_row.hpp"

#include "engine/core/clock.hpp"
#include "engine/input/input.hpp"
#include "shared/effect_rules.hpp"
#include "shared/net.hpp"
#include "shared/status_effects.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <span>

namespace zerav::StatusRow {

namespace {

constexpr float TAU = 2.0f * std::numbers::pi_v<float>;

struct Pair {
  std::string_view key, value;
};
constexpr Pair BY_ID[] = {
    {"in_combat", "in_combat"}, {"pvp_lock", "pvp_lock"}, {"notoriety", "notoriety"}};
constexpr Pair GENERIC[] = {
    {"buff", "buff_attack"}, {"debuff", "debuff_stun"}, {"food", "food_tea"}};
constexpr Pair BORDER[] = {
    {"buff", "5fd38a"}, {"debuff", "ff5f4f"}, {"food", "e8c15a"}, {"companion", "7fd4ff"}};
// Ranks are kept as text so that the same table type and lookup serve here; order() reads one
// character, so a rank must stay a single digit.
constexpr Pair ORDER[] = {{"buff", "0"}, {"food", "1"}, {"debuff", "2"}};

// An empty result means that no row matched, so a table must not hold an empty value.
std::string_view lookup(std::span<const Pair> table, std::string_view key) {
  for (const Pair& p : table)
    if (p.key == key) return p.value;
  return {};
}

const Text* text_of(std::string_view id) {
  for (const Text& t : TEXTS)
    if (t.id == id) return &t;
  return nullptr;
}

}  // namespace

// Kinds without a rank get 3 and sort after debuffs.
int order(std::string_view kind) {
  const std::string_view rank = lookup(ORDER, kind);
  return rank.empty() ? 3 : rank[0] - '0';
}

ui::Color border(std::string_view kind) {
  const std::string_view hex = lookup(BORDER, kind);
  return hex.empty() ? UI::GOLD : UI::hex_color(hex);
}

// The first source that has an answer wins: the entry's own icon, the table by id, the effect's
// definition, the generic icon of its kind, and finally "buff_attack". The result is therefore
// never empty.
std::string icon_of(std::string_view id, std::string_view icon, std::string_view kind) {
  if (!icon.empty()) return std::string(icon);
  if (std::string_view by_id = lookup(BY_ID, id); !by_id.empty()) return std::string(by_id);
  const EffectRules::Def* def = EffectRules::def(id);
  if (def && !def->icon.empty()) return std::string(def->icon);
  // A known definition's kind overrides the one the caller passed.
  if (def) kind = def->kind;
  if (kind.empty()) kind = "buff";
  if (std::string_view generic = lookup(GENERIC, kind); !generic.empty())
    return std::string(generic);
  return "buff_attack";
}

std::string icon_of(const Dict& entry) {
  return icon_of(entry.get_text("id"), entry.get_text("icon"), entry.get_text("kind"));
}

Split split(const List& list) {
  Split out;
  for (const Value& v : list) {
    // Dropping non-dictionaries here lets the rest of the row call dict() on stored entries
    // without checking.
    if (!v.is_dict()) continue;
    (v.dict().get_text("kind") == "companion" ? out.companions : out.effects).push_back(v);
  }
  // The sort is stable, so effects of equal rank keep the order they arrived in: debuff A, buff B,
  // food C, buff D become B, D, C, A.
  std::stable_sort(out.effects.begin(), out.effects.end(), [](const Value& a, const Value& b) {
    return order(a.dict().get_text("kind")) < order(b.dict().get_text("kind"));
  });
  return out;
}

// On overflow the last slot is given up to the "+N" badge, which also counts the effect it
// displaced: SLOTS + 1 effects show SLOTS - 1 icons and "+2".
Visible visible_count(int total) {
  if (total <= SLOTS) return {std::max(0, total), 0};
  return {SLOTS - 1, total - (SLOTS - 1)};
}

glm::vec2 slot_center(int i) {
  return {STEP.x * float(i % COLUMNS) + 10.0f, STEP.y * float(i / COLUMNS) + 10.0f};
}

// The column starts just past the effect grid, with centres at y = 17, 65, 113 and so on.
glm::vec2 companion_center(int i) {
  return {STEP.x * float(COLUMNS) + 6.0f + COMPANION / 2.0f, 17.0f + 48.0f * float(i)};
}

// A negative or NaN time means no countdown and gives an empty text. Others round up, so 0.3 reads
// "1s", 59.2 reads "1:00" and 75 reads "1:15"; the cap keeps infinity within the integer's range.
std::string time_text(double seconds) {
  if (seconds < 0.0 || std::isnan(seconds)) return {};
  const int64_t whole = int64_t(std::min(std::ceil(seconds), 1e12));
  if (whole >= 60) return fmt::format("{}:{:02}", whole / 60, whole % 60);
  return fmt::format("{}s", whole);
}

// An id without a text row is made readable by turning underscores into spaces and capitalising
// each word: "war_cry" becomes "War Cry".
std::string fallback_name(std::string_view id) {
  if (const Text* t = text_of(id)) return std::string(t->name);
  if (id.empty()) return "Efecto";
  std::string out(id);
  bool start = true;
  for (char& c : out) {
    if (c == '_') {
      c = ' ';
      start = true;
    } else if (start) {
      // std::toupper is undefined for negative values, which a plain char can hold, hence the
      // cast.
      c = char(std::toupper(static_cast<unsigned char>(c)));
      start = false;
    }
  }
  return out;
}

std::vector<std::string> tooltip_lines(const Dict& entry, double seconds) {
  const std::string id = entry.get_text("id");
  std::string name = entry.get_text("name");
  if (name.empty()) name = fallback_name(id);
  std::string desc = entry.get_text("desc");
  if (desc.empty())
    if (const Text* t = text_of(id)) desc = std::string(t->desc);
  std::vector<std::string> lines{name};
  if (!desc.empty()) lines.push_back(desc);
  const std::string time = time_text(seconds);
  lines.push_back(time.empty() ? "Mientras dure" : "Quedan " + time);
  return lines;
}

void draw_tooltip(ui::Canvas& canvas, const ui::Font& font, const std::vector<std::string>& lines,
                  glm::vec2 anchor) {
  float widest = 0.0f;
  for (const std::string& l : lines) widest = std::max(widest, font.measure(l, TOOLTIP_TEXT));
  // The box fits the widest line plus 10 on each side; three lines make it 70 high.
  const ui::Rect2 box(anchor + glm::vec2(-10.0f, 26.0f),
                      {widest + 20.0f, 20.0f * float(lines.size()) + 10.0f});
  canvas.draw_rect(box, ui::Color(UI::NIGHT_LOW.r, UI::NIGHT_LOW.g, UI::NIGHT_LOW.b, 0.96f));
  canvas.draw_rect(box, UI::GOLD_DIM, false, 1.0f);
  for (size_t i = 0; i < lines.size(); ++i) {
    canvas.draw_string(font, box.position + glm::vec2(10.0f, 22.0f + 20.0f * float(i)), lines[i],
                       TOOLTIP_TEXT, i == 0 ? UI::GOLD_LIGHT : UI::BONE);
  }
}

}  // namespace zerav::StatusRow

namespace zerav {

using namespace StatusRow;

EffectRow::EffectRow() : ui::Control("FilaEfectos") {
  now_ms = [] { return clock::ticks_ms(); };
  set_size(StatusRow::SIZE);
  set_mouse_filter(ui::MouseFilter::PASS);
}

void EffectRow::enter_tree() {
  ui::Control::enter_tree();
  // Entering the tree again must not connect a second time, or each list would be handled twice.
  if (hooked_) return;
  hooked_ = true;
  if (Net::Hub* hub = Net::find_hub(*this)) {
    hub->effects_received.connect(
        *this, [this, hub](const List& list) { set_effects(list, hub->effects_at_ms()); });
    // The hub may already hold a list that arrived before this connection, so it is read once
    // directly.
    set_effects(hub->effects(), hub->effects_at_ms());
  }
}

void EffectRow::set_effects(const List& list, int64_t at_ms) {
  Split parts = split(list);
  effects_ = std::move(parts.effects);
  companions_ = std::move(parts.companions);
  received_ms_ = at_ms;
  // Clearing the remembered seconds makes the next step() see a change if there are entries. The
  // hover index goes too, since it could now point at a different effect.
  shown_.clear();
  hover_ = -1;
  redraw();
}

void EffectRow::redraw() {
  ++redraws_;
  queue_redraw();
}

double EffectRow::left_of(const Dict& entry) const {
  return StatusEffects::remaining(entry, received_ms_, now_ms());
}

void EffectRow::step() {
  // A held press brings up the tooltip without any new input event, so the redraw has to come from
  // here; hold_drawn_ limits it to one per press.
  if (press_ms_ >= 0 && hover_ >= 0 && !hold_drawn_ && now_ms() - press_ms_ >= HOLD_MS) {
    hold_drawn_ = true;
    redraw();
  }
  if (effects_.empty() && companions_.empty()) return;
  std::vector<int64_t> seconds;
  seconds.reserve(effects_.size() + companions_.size());
  for (const Value& v : effects_) seconds.push_back(int64_t(std::ceil(left_of(v.dict()))));
  // Companions are compared in quarter seconds so that their ring shrinks more smoothly: 2.6 s
  // left gives 11 here, while an effect would give 3.
  for (const Value& v : companions_) seconds.push_back(int64_t(std::ceil(left_of(v.dict()) * 4.0)));
  if (seconds == shown_) return;
  shown_ = std::move(seconds);
  redraw();
}

// Companion indices start at the full effect count, not at the number shown: with 2 effects, index
// 3 is the second companion. Effects hidden behind the badge yield nothing.
std::optional<EffectRow::Hovered> EffectRow::hovered(int index) const {
  const int count = int(effects_.size());
  if (index >= 0 && index < visible_count(count).shown)
    return Hovered{effects_[size_t(index)].dict(), slot_center(index)};
  const int c = index - count;
  if (index >= 0 && c >= 0 && c < int(companions_.size()))
    return Hovered{companions_[size_t(c)].dict(), companion_center(c) + glm::vec2(0.0f, 19.0f)};
  return std::nullopt;
}

// Uses the numbering hovered() expects. Each circle is enlarged by 3 to make it easier to hit, and
// -1 means nothing was hit.
int EffectRow::index_at(glm::vec2 at) const {
  const int shown = visible_count(int(effects_.size())).shown;
  for (int i = 0; i < shown; ++i)
    if (glm::length(at - slot_center(i)) <= ICON / 2.0f + 3.0f) return i;
  for (int i = 0; i < int(companions_.size()); ++i)
    if (glm::length(at - companion_center(i)) <= COMPANION / 2.0f + 3.0f)
      return int(effects_.size()) + i;
  return -1;
}

// With no touch down, press_ms_ is negative and a hover shows at once; a touch must first last
// HOLD_MS.
bool EffectRow::tooltip_shown() const {
  if (!hovered(hover_)) return false;
  return press_ms_ < 0 || now_ms() - press_ms_ >= HOLD_MS;
}

void EffectRow::pointer_motion(glm::vec2 at) {
  const int i = index_at(at);
  if (i == hover_) return;
  hover_ = i;
  redraw();
}

void EffectRow::pointer_touch(glm::vec2 at, bool down) {
  if (down) {
    hover_ = index_at(at);
    press_ms_ = now_ms();
    hold_drawn_ = false;
  } else {
    hover_ = -1;
    press_ms_ = -1;
  }
  redraw();
}

void EffectRow::gui_input(input::InputEvent& e) {
  if (e.type == input::EventType::MOUSE_MOTION) pointer_motion(e.position);
  if (e.type == input::EventType::TOUCH) pointer_touch(e.position, e.pressed);
}

void EffectRow::on_hover_changed(bool inside) {
  // Entering needs no work, as the next motion sets the index; leaving must clear it or the
  // tooltip would stay up.
  if (inside || hover_ < 0) return;
  hover_ = -1;
  redraw();
}

void EffectRow::draw(ui::Canvas& c) {
  const Visible v = visible_count(int(effects_.size()));
  for (int i = 0; i < v.shown; ++i) draw_effect(c, effects_[size_t(i)].dict(), slot_center(i));
  const ui::Font& font = *UI::sans();
  if (v.more > 0) {
    const glm::vec2 at = slot_center(v.shown);
    c.draw_circle(at, ICON / 2.0f, ui::with_alpha(UI::NIGHT_LOW, 0.9f));
    c.draw_arc(at, ICON / 2.0f, 0.0f, TAU, 20, UI::GOLD_DIM, 1.4f, true);
    ui::TextStyle centred;
    centred.align = ui::HAlign::CENTER;
    centred.width = STEP.x;
    c.draw_string(font, {at.x - STEP.x / 2.0f, at.y + 4.0f}, fmt::format("+{}", v.more), 11.0f,
                  UI::BONE, centred);
  }
  for (size_t i = 0; i < companions_.size(); ++i)
    draw_companion(c, companions_[i].dict(), companion_center(int(i)));
  // Drawn last so that it lies over the icons.
  if (tooltip_shown()) {
    // tooltip_shown() has just checked this same index, so the optional holds a value.
    const auto h = hovered(hover_);
    draw_tooltip(c, font, tooltip_lines(h->entry, left_of(h->entry)), h->anchor);
  }
}

void EffectRow::draw_effect(ui::Canvas& c, const Dict& e, glm::vec2 centre) const {
  c.draw_circle(centre, ICON / 2.0f, ui::with_alpha(UI::NIGHT_LOW, 0.9f));
  if (auto art = UI::art(fmt::format("status/{}_32", icon_of(e)))) UI::disc(c, art, centre, 9.0f);
  const std::string kind = e.get_text("kind", "buff");
  c.draw_arc(centre, ICON / 2.0f, 0.0f, TAU, 20, border(kind.empty() ? "buff" : kind), 1.6f, true);
  const ui::Font& font = *UI::sans();
  if (const int64_t stacks = e.get_int("stacks", 1); stacks > 1) {
    c.draw_string(font, centre + glm::vec2(3.0f, 11.0f), fmt::format("{}", stacks), 10.0f, UI::BONE,
                  UI::outlined(3.0f));
  }
  const std::string time = time_text(left_of(e));
  if (!time.empty()) {
    c.draw_string(font, {centre.x - STEP.x / 2.0f, centre.y + 20.0f}, time, 10.0f, UI::BONE,
                  UI::outlined(3.0f, ui::HAlign::CENTER, STEP.x));
  }
}

void EffectRow::draw_companion(ui::Canvas& c, const Dict& e, glm::vec2 centre) const {
  const float r = COMPANION / 2.0f;
  c.draw_circle(centre, r, ui::with_alpha(UI::NIGHT_LOW, 0.92f));
  auto face = UI::art("companions/" + e.get_text("icon"));
  if (!face) face = UI::art("companions/generic");
  if (face) UI::disc(c, face, centre, 14.0f);
  c.draw_arc(centre, r, 0.0f, TAU, 32, ui::with_alpha(UI::INK, 0.8f), 3.0f, true);
  const double left = left_of(e);
  // Without a countdown the ratio stays at 1, giving a full ring and no time text.
  double ratio = 1.0;
  if (left >= 0.0) {
    double total = e.get_float("duration", 0.0);
    // The full time falls back from "duration" to "left" and then to 1; the negated comparison
    // also catches NaN. With duration 30 and 7.5 s left the ratio is 0.25, a quarter ring.
    if (!(total > 0.0)) total = e.get_float("left", 0.0);
    if (!(total > 0.0)) total = 1.0;
    total = std::max(total, 0.1);
    ratio = std::clamp(left / total, 0.0, 1.0);
  }
  const ui::Color ring = ui::rgb(0x7fd4ff);
  if (ratio > 0.0) {
    // Minus a quarter turn puts the start at the top, since y grows downwards.
    const float start = -TAU / 4.0f;
    // Segments scale with the arc, 8 for a quarter ring, but at least 4 so that a short arc still
    // looks curved.
    c.draw_arc(centre, r, start, start + TAU * float(ratio), std::max(4, int(32.0 * ratio)), ring,
               3.0f, true);
  }
  const std::string time = time_text(left);
  if (!time.empty()) {
    c.draw_string(*UI::sans(), {centre.x - r, centre.y + 28.0f}, time, 11.0f, ring,
                  UI::outlined(3.0f, ui::HAlign::CENTER, COMPANION));
  }
}

}  // namespace zerav
