/*
 * Draws a round action button with its icon, cooldown clock, count and labels, and handles presses
 * from several fingers at once. The setters store state and ask for a redraw only when the value
 * changes, so they can be called every frame. draw then paints from back to front: base disc,
 * face, cooldown shade, ring, clock, state arcs and finally texts. Icons come from a glyph, from
 * art or from the vector shapes in draw_action_icon, whichever is available first. Mouse input and
 * the first finger go through the base class, and further fingers are tracked here but emit the
 * same signals.
 */
#include "ui/skill_button.hpp"

#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float TAU = 2.0f * PI;
const ui::Color LIT = ui::rgb(0x6fd6a8);
const ui::Color CLOCK_DARK = ui::rgb(0x05050a, 0.78f);
const ui::Color BOLT = ui::rgb(0xbfe8ff);

// An empty result means the action has no glyph, and draw_face moves on to the art.
std::string_view glyph_of(std::string_view action) {
  if (action == "dash") return "accion/dodge";
  if (action == "jump") return "accion/jump_fly";
  if (action == "mount") return "menu/mount";
  return {};
}

// Points at unit s around a centre.
glm::vec2 at(glm::vec2 centre, float s, float x, float y) {
  return centre + glm::vec2(x, y) * s;
}

// Uses 48 segments for a full turn and a share of that for shorter arcs, with at least 2. An arc
// of 3.8 radians gets 30.
void arc_around(ui::Canvas& c, glm::vec2 centre, float radius, float from, float to, float width,
                const ui::Color& colour) {
  const int n = std::max(2, int(std::ceil(std::abs(to - from) / TAU * 48.0f)));
  c.draw_arc(centre, radius, from, to, n, colour, width, true);
}

}  // namespace

// Shapes are given in units of `s` around the centre `o`, with y growing downwards, so they scale
// with the button. `tint` colours the potions only; the other icons have fixed colours. An unknown
// action draws nothing and returns false.
bool draw_action_icon(ui::Canvas& c, std::string_view action, glm::vec2 o, float s,
                      const ui::Color& tint) {
  const ui::Color bone = UI::BONE;
  if (action == "attack") {
    c.draw_line(at(o, s, -1, 1), at(o, s, 1, -1), bone, 4.0f, true);
    c.draw_line(at(o, s, -0.85f, 0.2f), at(o, s, -0.2f, 0.85f), UI::GOLD, 3.0f, true);
  } else if (action == "skill") {
    const glm::vec2 p = at(o, s, -0.55f, 0.0f);
    c.draw_circle(p, 0.34f * s, ui::lightened(UI::CRYSTAL, 0.25f));
    for (float r : {0.7f, 1.1f, 1.5f}) arc_around(c, p, r * s, -0.8f, 0.8f, 2.0f, bone);
  } else if (action == "mine") {
    const std::array<glm::vec2, 5> gem = {at(o, s, 0, -1.15f), at(o, s, 0.7f, -0.25f),
                                          at(o, s, 0.35f, 1), at(o, s, -0.35f, 1),
                                          at(o, s, -0.7f, -0.25f)};
    c.draw_polygon(gem, UI::CRYSTAL, true);
    c.draw_line(at(o, s, 0, -1.15f), at(o, s, 0, 1), bone, 1.0f, true);
  } else if (action == "whirl") {
    // Three arcs of 3.8 radians with radii 0.4, 0.7 and 1.0, each starting 2.1 radians after the
    // one before, give the look of a spiral.
    for (int i = 0; i < 3; ++i) {
      const float from = 2.1f * float(i);
      arc_around(c, o, (0.4f + 0.3f * float(i)) * s, from, from + 3.8f, 2.5f,
                 i == 1 ? UI::GOLD : bone);
    }
  } else if (action == "bolt") {
    const std::array<glm::vec2, 6> bolt = {at(o, s, 0.3f, -1.15f), at(o, s, -0.55f, 0.1f),
                                           at(o, s, -0.05f, 0.1f), at(o, s, -0.3f, 1.1f),
                                           at(o, s, 0.6f, -0.2f),  at(o, s, 0.05f, -0.2f)};
    c.draw_polygon(bolt, BOLT, true);
  } else if (action == "potion_hp" || action == "potion_chi") {
    const ui::Color glass = ui::lightened(tint, 0.2f);
    c.draw_circle(at(o, s, 0, 0.3f), 0.75f * s, glass);
    c.draw_rect(ui::Rect2(at(o, s, -0.22f, -0.85f), glm::vec2(0.44f, 0.6f) * s), glass);
    c.draw_rect(ui::Rect2(at(o, s, -0.34f, -1.05f), glm::vec2(0.68f, 0.24f) * s), UI::GOLD);
  } else if (action == "scroll_return") {
    c.draw_rect(ui::Rect2(at(o, s, -0.75f, -0.55f), glm::vec2(1.5f, 1.1f) * s), bone);
    for (float x : {-0.8f, 0.8f}) {
      c.draw_line(at(o, s, x, -0.7f), at(o, s, x, 0.7f), UI::GOLD, 2.5f, true);
      c.draw_circle(at(o, s, x, 0.0f), 0.22f * s, UI::GOLD);
    }
    c.draw_circle(at(o, s, 0, 0.05f), 0.22f * s, UI::VERMILION);
  } else if (action == "dash") {
    for (float dx : {-0.6f, 0.0f, 0.6f}) {
      const std::array<glm::vec2, 3> v = {at(o, s, dx - 0.3f, -0.6f), at(o, s, dx + 0.25f, 0),
                                          at(o, s, dx - 0.3f, 0.6f)};
      c.draw_polyline(v, bone, 2.5f, true);
    }
  } else if (action == "ultimate") {
    // Sixteen points alternate between radius 1.25 and 0.5, which makes eight spikes. Subtracting
    // a quarter turn points the first one straight up.
    std::array<glm::vec2, 16> star;
    for (int i = 0; i < 16; ++i) {
      const float a = TAU * float(i) / 16.0f - PI / 2.0f;
      const float r = (i % 2 == 0 ? 1.25f : 0.5f) * s;
      star[size_t(i)] = o + glm::vec2(std::cos(a), std::sin(a)) * r;
    }
    c.draw_polygon(star, UI::GOLD_LIGHT, true);
  } else if (action == "fly") {
    // `side` mirrors the x coordinates, so one set of three lines makes both wings. Each lower
    // line is shorter: the outer ends lie at 1.15, 0.95 and 0.75.
    for (float side : {-1.0f, 1.0f}) {
      for (int i = 0; i < 3; ++i) {
        const float fi = float(i);
        c.draw_line(at(o, s, 0.15f * side, 0.3f * fi - 0.2f),
                    at(o, s, (1.15f - 0.2f * fi) * side, 0.3f * fi - 0.65f), bone, 2.0f, true);
      }
    }
  } else if (action == "jump") {
    for (float dy : {-0.3f, 0.3f}) {
      const std::array<glm::vec2, 3> v = {at(o, s, -0.65f, dy + 0.25f), at(o, s, 0, dy - 0.35f),
                                          at(o, s, 0.65f, dy + 0.25f)};
      c.draw_polyline(v, bone, 2.5f, true);
    }
  } else {
    return false;
  }
  return true;
}

SkillButton::SkillButton(std::string name) : ui::BaseButton(std::move(name)), tint(UI::GOLD) {
  set_focus_mode(ui::FocusMode::NONE);
  // Applies the default diameter, so that the size and the pivot are set even if the owner does
  // not choose one.
  set_diameter(diameter_);
  down_ = button_down.connect([this] { squeeze(true); });
  up_ = button_up.connect([this] { squeeze(false); });
  // The face and the ring are brighter under the pointer, so entering and leaving both need a
  // repaint.
  mouse_entered.connect([this] { redraw(); });
  mouse_exited.connect([this] { redraw(); });
}

// The pivot sits at the centre so that squeeze shrinks the button towards its middle, not towards
// a corner.
void SkillButton::set_diameter(float d) {
  diameter_ = d;
  set_custom_minimum_size({d, d});
  set_size({d, d});
  set_pivot_offset({d * 0.5f, d * 0.5f});
}

void SkillButton::redraw() {
  ++redraws_;
  queue_redraw();
}

// The value is the share of the cooldown still to run, from 1 just after use to 0 when ready.
// Values that are not finite are ignored and the old state stays.
void SkillButton::set_cooldown(double v) {
  if (!std::isfinite(v) || UI::approx(v, cooldown_)) return;
  cooldown_ = std::clamp(v, 0.0, 1.0);
  redraw();
}

void SkillButton::set_seconds(double v) {
  if (!std::isfinite(v)) v = 0.0;
  // Rounds up to tenths, so the text does not reach zero early: 2.31 becomes 2.4. The tiny
  // subtraction keeps floating-point noise just above 2.3 from being shown as 2.4.
  const double r = std::ceil(std::max(0.0, v) * 10.0 - 1e-9) / 10.0;
  if (UI::approx(r, seconds_)) return;
  // Flashes when the countdown reaches zero, but only if it once stood at FLASH_FROM or more, so
  // very short waits end quietly. Repeated zeros return above and do not flash again.
  if (r <= 0.0 && longest_ >= FLASH_FROM) flash();
  // Remembers the highest value of the running countdown and resets at zero. It must change after
  // the flash test, which needs the old value.
  longest_ = r <= 0.0 ? 0.0 : std::max(longest_, r);
  seconds_ = r;
  redraw();
}

// Zero means unlocked; a positive level darkens the button, prints the level and hides the clock.
void SkillButton::set_locked_level(int64_t v) {
  if (v == locked_) return;
  locked_ = v;
  redraw();
}

// A negative count hides the number, while 0 is shown as "x0".
void SkillButton::set_count(int64_t v) {
  if (v == count_) return;
  count_ = v;
  redraw();
}

void SkillButton::set_lit(bool v) {
  if (v == lit_) return;
  lit_ = v;
  redraw();
}

// A negative value hides the arc. Values above 1 are stored as given and limited when drawn.
void SkillButton::set_progress(double v) {
  if (!std::isfinite(v) || UI::approx(v, progress_)) return;
  progress_ = v;
  redraw();
}

// An empty name returns the button to the icon chosen from hero and action.
void SkillButton::set_art_override(std::string v) {
  if (v == art_override_) return;
  art_override_ = std::move(v);
  redraw();
}

void SkillButton::set_hero(std::string v) {
  if (v == hero_) return;
  hero_ = std::move(v);
  redraw();
}

// Starts with colour factors above 1, which overbrighten the button, and eases back to plain white
// in 0.35 seconds.
void SkillButton::flash() {
  ++flashes_;
  const ui::Color bright{1.9f, 1.7f, 1.2f, 1.0f};
  set_self_modulate(bright);
  create_tween()
      .property([this](glm::vec4 c) { set_self_modulate(c); }, bright, glm::vec4(1.0f), 0.35)
      .ease(Ease::QUART_OUT);
}

// The tween starts from the current scale, so a release in the middle of a press turns back
// smoothly instead of jumping to full size first.
void SkillButton::squeeze(bool down) {
  const float to = down ? 0.94f : 1.0f;
  create_tween()
      .property_from_current([this] { return scale(); }, [this](glm::vec2 s) { set_scale(s); },
                             glm::vec2(to), 0.1)
      .ease(Ease::QUART_OUT);
}

void SkillButton::gui_input(input::InputEvent& e) {
  using input::EventType;
  const bool touch = e.type == EventType::TOUCH || e.type == EventType::TOUCH_DRAG;
  if (!touch) {
    ui::BaseButton::gui_input(e);
    return;
  }
  // The first finger reaches the button as the mouse; the others are the button's own.
  if (e.finger <= 0 || disabled()) return;
  if (e.type == EventType::TOUCH && e.pressed) {
    // insert reports whether the finger is new, so a repeated press event for the same finger does
    // not emit button_down twice.
    if (fingers_.insert(e.finger).second) button_down.emit();
    accept(e);
  } else if (e.type == EventType::TOUCH && fingers_.erase(e.finger) > 0) {
    // A lifted finger activates the button wherever it is now.
    button_up.emit();
    pressed.emit();
    accept(e);
  } else if (fingers_.count(e.finger) != 0) {
    // Drags of a finger that went down here are consumed, so they do not also act on something
    // else.
    accept(e);
  }
}

// Prefers the hero's own picture if that art exists. Otherwise it returns the shared name without
// checking that it exists, so callers must test the art themselves.
std::string SkillButton::icon_name(std::string_view hero, std::string_view action) {
  if (!hero.empty()) {
    std::string own = fmt::format("icon_{}_{}", hero, action);
    if (UI::art(own)) return own;
  }
  return fmt::format("icon_{}", action);
}

// The angle lies before TOP by the share still left: 0.25 puts the hand a quarter turn before it.
// As the cooldown runs out, the hand moves clockwise up to TOP.
float SkillButton::clock_hand(double left) {
  return TOP - TAU * static_cast<float>(std::clamp(left, 0.0, 1.0));
}

// The elapsed part runs from TOP clockwise to the hand. The added full turn keeps the end at or
// after the start: with 0.25 left the arc spans three quarters of a circle.
std::pair<float, float> SkillButton::ready_arc(double left) {
  return {TOP, clock_hand(left) + TAU};
}

bool SkillButton::shows_clock(double left, int64_t locked_level) {
  return left > CLOCK_MIN && locked_level == 0;
}

std::string SkillButton::countdown_text(double seconds) {
  if (seconds < 3.0) return fmt::format("{:.1f}", seconds);
  return fmt::format("{}", static_cast<int64_t>(std::ceil(seconds - 1e-9)));
}

void SkillButton::draw_face(ui::Canvas& c, glm::vec2 centre, float r, bool hovered) {
  const float d = diameter_;
  const std::string art_name = art_override_.empty() ? icon_name(hero_, action) : art_override_;
  const auto face = UI::art(art_name);
  const ui::Color bright = hovered ? ui::Color(1.15f, 1.15f, 1.15f, 1.0f) : ui::Color(1.0f);
  const std::string_view g = glyph_of(action);
  // The glyph is tried first and wins even over art_override_. If it cannot be drawn, the art and
  // then the vector icon follow.
  if (!g.empty() && UI::glyph(c, g, centre - glm::vec2(0.0f, 0.05f * d), 0.62f * d, bright)) {
    return;
  }
  if (face) {
    UI::disc(c, face, centre, r - 2.0f, bright);
    return;
  }
  // Four faint discs, each smaller by 0.22 of the radius, overlap so that the glow is strongest in
  // the middle.
  for (int i = 0; i < 4; ++i) {
    c.draw_circle(centre, (r - 6.0f) * (1.0f - 0.22f * float(i)),
                  ui::with_alpha(tint, hovered ? 0.11f : 0.065f));
  }
  draw_action_icon(c, action, centre - glm::vec2(0.0f, 0.08f * d), 0.2f * d, tint);
}

void SkillButton::draw_clock(ui::Canvas& c, glm::vec2 centre, float r) {
  const float w = large() ? 3.0f : 2.4f;
  const float hand = clock_hand(cooldown_);
  const int rest = std::max(4, int(std::floor(48.0 * cooldown_)));
  // The time left is a dark arc from the hand to TOP, slightly wider than the bright arc of
  // elapsed time that completes the circle.
  c.draw_arc(centre, r, hand, TOP, rest, CLOCK_DARK, w + 1.5f, true);
  const auto [from, to] = ready_arc(cooldown_);
  const float length = to - from;
  // Right after use the elapsed arc has almost no length, so it is left out.
  if (length > 0.05f) {
    const int n = std::max(4, int(std::floor(48.0f * length / TAU)));
    c.draw_arc(centre, r, from, to, n, ui::lightened(UI::GOLD_LIGHT, 0.35f), w, true);
  }
  const glm::vec2 dir{std::cos(hand), std::sin(hand)};
  c.draw_line(centre + dir * (0.62f * r), centre + dir * (r - 3.0f),
              ui::with_alpha(UI::GOLD_LIGHT, 0.9f), 1.6f, true);
  const glm::vec2 tip = centre + dir * r;
  c.draw_circle(tip, 1.3f * w, ui::with_alpha(UI::GOLD_LIGHT, 0.35f));
  c.draw_circle(tip, 0.7f * w, ui::lightened(UI::GOLD_LIGHT, 0.4f));
}

void SkillButton::draw_texts(ui::Canvas& c, glm::vec2 centre, float r, bool has_art) {
  const auto& font = *UI::sans();
  const float d = diameter_;
  // The text box reaches 40 units past the button on both sides, so centred captions wider than
  // the button still fit.
  const float box_x = -40.0f, box_w = d + 80.0f;
  const auto centred = [&](std::string_view text, float y, float size, const ui::Color& col) {
    c.draw_string(font, {box_x, y}, text, size, col, UI::outlined(4.0f, ui::HAlign::CENTER, box_w));
  };
  if (locked_ > 0) {
    c.draw_circle(centre, r - 4.0f, ui::Color(0.0f, 0.0f, 0.0f, 0.72f));
    centred(fmt::format("Nv. {}", locked_), centre.y + 2.0f, 15.0f, UI::MUTED);
  }
  if (waiting()) {
    centred(countdown_text(seconds_), centre.y + 8.0f, large() ? 30.0f : 22.0f, UI::GOLD_LIGHT);
  }
  if (action == "ultimate" && !waiting()) {
    // Over a picture the caption is small and sits low, leaving the art visible; without one it
    // takes the middle.
    if (has_art) {
      centred(caption, centre.y + r / 2.0f, 13.0f, UI::BONE);
    } else {
      centred(caption, centre.y + 6.0f, 16.0f, UI::BONE);
    }
  }
  if (count_ >= 0) {
    const std::string n = fmt::format("x{}", count_);
    if (action.starts_with("potion")) {
      // Right of the key hint, which stands centred on nearly the same line: the outlines of
      // the two would run into one another.
      const float hint_edge =
          key_hint.empty() ? 0.0f : font.measure(key_hint, large() ? 13.0f : 11.0f) * 0.5f + 4.0f;
      // The count starts beyond half the hint's width plus 4. With a hint 20 wide and r 40 that is
      // 14 units right of the centre; without a hint it is 2.
      c.draw_string(font, centre + glm::vec2(std::max(0.05f * r, hint_edge), 0.72f * r), n, 14.0f,
                    UI::BONE, UI::outlined(4.0f));
    } else {
      centred(n, centre.y - r + 8.0f, 12.0f, UI::GOLD_LIGHT);
    }
  }
  if (!key_hint.empty())
    centred(key_hint, centre.y + r - 5.0f, large() ? 13.0f : 11.0f, UI::GOLD_LIGHT);
}

void SkillButton::draw(ui::Canvas& c) {
  const float d = diameter_;
  const glm::vec2 centre{d * 0.5f, d * 0.5f};
  const float r = d * 0.5f - 2.0f;
  const bool hovered = is_hovered();
  const bool held = is_pressing();
  c.draw_circle(centre + glm::vec2(0.0f, 3.0f), r + 2.0f, ui::Color(0.0f, 0.0f, 0.0f, 0.4f));
  c.draw_circle(centre, r, ui::with_alpha(UI::NIGHT_LOW, 0.92f));
  const std::string art_name = art_override_.empty() ? icon_name(hero_, action) : art_override_;
  const bool has_art = UI::art(art_name) != nullptr;
  draw_face(c, centre, r, hovered);

  // The shade covers the share still left as a fan: the centre, then points along the rim from the
  // hand to TOP. At 0.5 that is 20 steps and 22 vertices. Unlike the clock, it is also drawn on a
  // locked button.
  if (cooldown_ > CLOCK_MIN) {
    const float hand = clock_hand(cooldown_);
    const int n = std::max(2, int(std::floor(40.0 * cooldown_)));
    std::vector<glm::vec2> sector{centre};
    for (int i = 0; i <= n; ++i) {
      const float a = hand + (TOP - hand) * float(i) / float(n);
      sector.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * (r - 4.0f));
    }
    c.draw_polygon(sector, ui::Color(0.0f, 0.0f, 0.0f, 0.66f), true);
  }

  const ui::Color ring_tint = hovered || held ? ui::Color(1.2f, 1.2f, 1.2f, 1.0f) : ui::Color(1.0f);
  const bool ring_art =
      large() ? UI::frame_ring(c, "ultimate_ring_256", centre, 0.82f * r, ULTIMATE_HOLE, ring_tint)
              : UI::frame_ring(c, "skill_ring_128", centre, r - 3.0f, SKILL_HOLE, ring_tint);
  // frame_ring reports whether its art was drawn; if not, a plain ring takes its place here and
  // its ornaments follow after the clock, so they lie on top of it.
  if (!ring_art) {
    UI::socket_ring(c, centre, r, large() ? 3.0f : 2.2f, hovered || held, hovered ? 0.2f : 0.0f);
  }
  if (shows_clock(cooldown_, locked_)) draw_clock(c, centre, r);
  if (lit_) c.draw_arc(centre, r + 1.0f, 0.0f, TAU, 48, LIT, 2.5f, true);
  // Shares its radius with the lit ring and is painted over it, growing clockwise from TOP.
  if (progress_ >= 0.0) {
    const float p = static_cast<float>(std::clamp(progress_, 0.0, 1.0));
    const int n = std::max(4, int(std::floor(48.0f * p)));
    c.draw_arc(centre, r + 1.0f, TOP, TOP + TAU * p, n, LIT, 3.0f, true);
  }
  if (!ring_art) {
    c.draw_arc(centre, r - 5.0f, 0.0f, TAU, 64,
               ui::with_alpha(ui::lightened(tint, 0.3f), hovered ? 0.55f : 0.3f), 1.0f, true);
    UI::ring_ornaments(c, centre, r, large() ? 3.0f : 2.0f);
  }
  // Texts come last so that no arc or ring covers them.
  draw_texts(c, centre, r, has_art);
}

}  // namespace zerav
