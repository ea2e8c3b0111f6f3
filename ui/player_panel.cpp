/*
 * Builds the panel's child controls once, then repaints only what a changed value touches. The
 * setters compare with the stored state first: a new name, level, power, posture or hero repaints
 * the panel, while a new posture, safe or flying flag repaints the chip row, a separate child
 * whose drawing signal calls back into draw_chips. The bars and the effect row get only their
 * place and look here. Presses leave as signals, mode_pressed from the posture button and
 * open_pressed with a screen id from the dock.
 */
#include "ui/player_panel.hpp"

#include "engine/ui/style.hpp"
#include "shared/pvp_rules.hpp"
#include "ui/party_frame.hpp"
#include "ui/status_row.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <array>
#include <numbers>

namespace zerav {

namespace {

const ui::Color FLY_TONE = ui::rgb(0x4fc3ee);
const ui::Color CHI_TONE = ui::rgb(0x2f9fd0);

// `screen` serves as the button's name, the id sent by open_pressed and the key draw_dock picks an
// icon by, so the three change together.
struct DockSlot {
  std::string_view screen, tooltip, key;
};
// Slot i spans x 48i to 48i + 48. The fixed menu and forge centres in draw_dock, 24 and 120, are
// those of slots 0 and 2, so a new order must move them too.
constexpr std::array<DockSlot, 3> DOCK = {
    {{"menu", "Menú (N)", "N"}, {"gear", "Equipo (I)", "I"}, {"forge", "Fragua (C)", "C"}}};

// A flat button that draws nothing of its own: its owner draws the face.
std::shared_ptr<ui::StyleBoxEmpty> empty_box() {
  static auto box = std::make_shared<ui::StyleBoxEmpty>();
  return box;
}

void make_flat(ui::BaseButton& b) {
  b.set_focus_mode(ui::FocusMode::NONE);
  for (const char* s : {"normal", "hover", "pressed", "disabled", "focus"}) {
    b.add_theme_stylebox_override(s, empty_box());
  }
}

}  // namespace

PlayerPanel::PlayerPanel(bool touch) : ui::Control("PanelJugador") {
  set_mouse_filter(ui::MouseFilter::IGNORE);
  set_size(SIZE);
  set_custom_minimum_size(SIZE);

  mode_ = &make_child<ui::Button>("Postura");
  make_flat(*mode_);
  mode_->add_theme_font_override("font", UI::sans());
  mode_->add_theme_font_size_override("font_size", 14.0f);
  // The button spans y -5 to 43 and the chip painted in draw only 8 to 30; both centre on y 19,
  // which gives a taller target than the face.
  mode_->set_position({262.0f, -5.0f});
  mode_->set_size({100.0f, 48.0f});
  mode_->pressed.connect([this] { mode_pressed.emit(); });
  // set_data restyles only on a changed posture, so a first posture of 0 would otherwise leave the
  // button without text or tone.
  restyle_mode();

  hp = &make_child<StatBar>("Vida");
  hp->set_position({BAR_X, 36.0f});
  hp->set_size({268.0f, HP_HEIGHT});
  hp->color = UI::VERMILION;
  hp->tag = "HP";
  chi = &make_child<StatBar>("Chi");
  chi->set_position({BAR_X, 54.0f});
  chi->set_size({268.0f, CHI_HEIGHT});
  chi->color = CHI_TONE;
  chi->tag = "MP";

  effects = &make_child<EffectRow>();
  effects->set_position({370.0f, 32.0f});

  states_ = &make_child<ui::Control>("Estados");
  states_->set_mouse_filter(ui::MouseFilter::IGNORE);
  states_->set_position({BAR_X, 73.0f});
  states_->set_size({3.0f * STATE_STEP, STATE});
  states_->drawing.connect([this](ui::Canvas& c) { draw_chips(c); });

  if (touch) {
    dock = &make_child<ui::Control>("Dock");
    dock->set_mouse_filter(ui::MouseFilter::IGNORE);
    dock->set_position({4.0f, 110.0f});
    dock->set_size({144.0f, 48.0f});
    for (size_t i = 0; i < DOCK.size(); ++i) {
      auto& b = dock->make_child<ui::Button>(std::string(DOCK[i].screen));
      make_flat(b);
      b.set_position({48.0f * float(i), 0.0f});
      b.set_size({48.0f, 48.0f});
      b.set_tooltip_text(std::string(DOCK[i].tooltip));
      const std::string id(DOCK[i].screen);
      b.pressed.connect([this, id] { open_pressed.emit(id); });
      b.mouse_entered.connect([this] { dock->queue_redraw(); });
      b.mouse_exited.connect([this] { dock->queue_redraw(); });
    }
    dock->drawing.connect([this](ui::Canvas& c) { draw_dock(c); });
  }
}

ui::Color PlayerPanel::mode_tone(int64_t posture) {
  if (posture == PvpRules::HOSTILE) return ui::lightened(UI::VERMILION, 0.35f);
  return ui::lightened(UI::JADE, 0.25f);
}

std::string PlayerPanel::level_text(int64_t level) {
  return fmt::format("NV. {}", level);
}

void PlayerPanel::redraw() {
  ++redraws_;
  queue_redraw();
}

void PlayerPanel::restyle_mode() {
  // Only the label's index is clamped: with -1 the first name shows, with a value past the end the
  // last. The tone and the chips use the posture as given. NAMES must hold at least one entry.
  const int64_t p = std::clamp<int64_t>(posture_, 0, int64_t(PvpRules::NAMES.size()) - 1);
  mode_->set_text(PvpRules::NAMES[size_t(p)]);
  const ui::Color tone = mode_tone(posture_);
  for (const char* name : {"font_color", "font_hover_color", "font_pressed_color"}) {
    mode_->add_theme_color_override(name, tone);
  }
}

void PlayerPanel::set_data(const std::string& name, int64_t level, int64_t power, int64_t posture) {
  if (name == name_ && level == level_ && power == power_ && posture == posture_) return;
  name_ = name;
  level_ = level;
  power_ = power;
  // The posture also shows outside this control's own drawing, in the button's text and the chip
  // row, so both are refreshed besides the redraw below.
  if (posture != posture_) {
    posture_ = posture;
    restyle_mode();
    states_->queue_redraw();
  }
  redraw();
}

void PlayerPanel::set_states(bool safe, bool flying) {
  if (safe == safe_ && flying == flying_) return;
  safe_ = safe;
  flying_ = flying;
  // Not counted in redraws_, since the panel itself stays as painted.
  states_->queue_redraw();
}

void PlayerPanel::set_hero(const std::string& hero) {
  if (hero == hero_) return;
  hero_ = hero;
  redraw();
}

std::vector<PlayerPanel::Chip> PlayerPanel::chips() const {
  std::vector<Chip> out;
  const auto add = [&](std::string_view kind) {
    // The count before the push sets the place, so chips close up to the left: safe, pvp and
    // flying sit at x 11, 40 and 69, but flying alone sits at 11.
    out.push_back({kind, {11.0f + STATE_STEP * float(out.size()), 11.0f}});
  };
  if (safe_) add("safe");
  // Any posture but PEACE raises this chip, a wider test than mode_tone, which turns red for
  // HOSTILE alone.
  if (posture_ != PvpRules::PEACE) add("pvp");
  if (flying_) add("flying");
  return out;
}

void PlayerPanel::draw_chips(ui::Canvas& c) {
  for (const Chip& chip : chips()) {
    const glm::vec2 o = chip.centre;
    const ui::Color tone = chip.kind == "safe"  ? UI::JADE
                           : chip.kind == "pvp" ? UI::VERMILION
                                                : FLY_TONE;
    c.draw_circle(o, 11.0f, ui::with_alpha(UI::NIGHT_LOW, 0.9f));
    c.draw_arc(o, 11.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, 32, tone, 1.6f, true);
    if (chip.kind == "safe") {
      const glm::vec2 shield[5] = {o + glm::vec2(-7, -7), o + glm::vec2(7, -7), o + glm::vec2(6, 2),
                                   o + glm::vec2(0, 8), o + glm::vec2(-6, 2)};
      c.draw_polygon(shield, tone, true);
    } else if (chip.kind == "pvp") {
      c.draw_line(o + glm::vec2(-7, 7), o + glm::vec2(7, -7), UI::BONE, 2.5f, true);
      c.draw_line(o + glm::vec2(-6, 1), o + glm::vec2(-1, 6), tone, 2.5f, true);
    } else {
      // Three strokes, each higher and shorter than the last: the first runs from (-7, 5) to (7,
      // -2), the third from (-7, -3) to (3, -8).
      for (int i = 0; i < 3; ++i) {
        const float fi = float(i);
        c.draw_line(o + glm::vec2(-7, 5 - 4 * fi), o + glm::vec2(7 - 2 * fi, -2 - 3 * fi), tone,
                    2.0f, true);
      }
    }
  }
}

void PlayerPanel::draw_dock(ui::Canvas& c) {
  const float s = 7.0f;
  const auto& font = *UI::sans();
  for (size_t i = 0; i < DOCK.size(); ++i) {
    const glm::vec2 o{48.0f * (float(i) + 0.5f), 20.0f};
    c.draw_circle(o, 16.0f, ui::with_alpha(UI::NIGHT_LOW, 0.85f));
    if (DOCK[i].screen == "gear") {
      const glm::vec2 badge[5] = {o + glm::vec2(-s, -s), o + glm::vec2(s, -s),
                                  o + glm::vec2(0.85f * s, 0.3f * s), o + glm::vec2(0, 1.1f * s),
                                  o + glm::vec2(-0.85f * s, 0.3f * s)};
      c.draw_polygon(badge, UI::BONE, true);
    } else if (DOCK[i].screen == "forge") {
      const glm::vec2 head[4] = {o + glm::vec2(-0.1f * s, -s), o + glm::vec2(1.1f * s, -0.2f * s),
                                 o + glm::vec2(0.7f * s, 0.3f * s),
                                 o + glm::vec2(-0.5f * s, -0.5f * s)};
      c.draw_polygon(head, UI::BONE, true);
    }
    c.draw_string(font, {o.x - 20.0f, 46.0f}, DOCK[i].key, 11.0f, UI::MUTED,
                  UI::outlined(3.0f, ui::HAlign::CENTER, 40.0f));
  }
  const glm::vec2 menu{24.0f, 20.0f}, forge{120.0f, 20.0f};
  for (float y : {-5.0f, 0.0f, 5.0f}) {
    c.draw_line(menu + glm::vec2(-s, y), menu + glm::vec2(s, y), UI::BONE, 2.0f, true);
  }
  c.draw_line(forge + glm::vec2(-0.9f * s, s), forge + glm::vec2(0.4f * s, -0.3f * s), UI::BONE,
              2.0f, true);
  for (size_t i = 0; i < DOCK.size(); ++i) {
    UI::socket_ring(c, {48.0f * (float(i) + 0.5f), 20.0f}, 16.0f, 1.6f);
  }
}

void PlayerPanel::draw(ui::Canvas& c) {
  const auto& font = *UI::sans();
  c.draw_circle(PORTRAIT + glm::vec2(0.0f, 2.0f), 38.0f, ui::Color(0.0f, 0.0f, 0.0f, 0.4f));
  PartyFrame::emblem(c, PORTRAIT, PORTRAIT_RADIUS, hero_, false);
  UI::socket_ring(c, PORTRAIT, 36.0f, 3.0f);
  UI::title_plate(c, ui::Rect2(14.0f, 72.0f, 60.0f, 18.0f), level_text(level_), 12.0f);
  const std::string level = level_text(level_);
  // draw_string returns the drawn width, so the power figure follows the level text: a width of 50
  // puts x0 at 158, the swords' centre at 166 and the number at 180.
  const float level_w =
      c.draw_string(font, {BAR_X, 27.0f}, level, 20.0f, UI::BONE, UI::outlined(5.0f));
  const float x0 = BAR_X + level_w + 14.0f;
  const glm::vec2 swords{x0 + 8.0f, 20.0f};
  c.draw_line(swords + glm::vec2(-7, 7), swords + glm::vec2(7, -7), UI::GOLD_LIGHT, 2.2f, true);
  c.draw_line(swords + glm::vec2(-7, -7), swords + glm::vec2(7, 7), UI::GOLD_LIGHT, 2.2f, true);
  c.draw_string(font, {x0 + 22.0f, 28.0f}, StatBar::grouped(power_), 22.0f, UI::GOLD_LIGHT,
                UI::outlined(5.0f));
  const ui::Color tone = mode_tone(posture_);
  // Same x and width as the posture button set in the constructor; moving one without the other
  // parts the face from its press area.
  const ui::Rect2 chip(262.0f, 8.0f, 100.0f, 22.0f);
  c.draw_rect(chip, ui::with_alpha(ui::darkened(tone, 0.7f), 0.85f));
  c.draw_rect(chip, ui::with_alpha(tone, 0.9f), false, 1.2f);
}

}  // namespace zerav
