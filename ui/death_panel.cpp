/*
 * Shows the tinted overlay while the player is down and hides it afterwards. The update method is
 * fed repeatedly and compares each state with the last one: the change to down starts a fade-in,
 * the change back hides the panel, and while down the countdown and the two buttons are refreshed.
 * A button only emits its choice; the panel stays until an update reports the player up again.
 */
#include "ui/death_panel.hpp"

#include "engine/ui/containers.hpp"
#include "shared/death_rules.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <cmath>

namespace zerav {

namespace {

const ui::Color VEIL = ui::rgb(0x14050a, 0.45f);

}  // namespace

DeathPanel::DeathPanel() : ui::Control("Muerte") {
  set_anchors_preset(ui::Preset::FULL_RECT);
  // The veil lets the pointer through to the world; only the panel's buttons take it.
  set_mouse_filter(ui::MouseFilter::IGNORE);

  auto& box = make_child<ui::PanelContainer>("Panel");
  box.add_theme_stylebox_override("panel", UI::box(ui::with_alpha(UI::INK, 0.94f), 18));
  box.set_anchors(0.5f, 0.0f, 0.5f, 0.0f);
  // Top and bottom offsets are equal, so the panel is given no height of its own and takes it from
  // its contents. Horizontally it spans 230 to each side of the centre.
  box.set_offsets(-WIDTH / 2.0f, TOP, WIDTH / 2.0f, TOP);
  panel_ = &box;
  auto& column = box.make_child<ui::VBoxContainer>("Columna");
  column.add_theme_constant_override("separation", 10.0f);

  auto& title = column.make_child<ui::Label>("Titulo", "Caíste");
  title.add_theme_font_override("font", UI::serif());
  title.add_theme_font_size_override("font_size", 40.0f);
  title.add_theme_color_override("font_color", UI::GOLD_LIGHT);
  title.set_h_align(ui::HAlign::CENTER);

  line_ = &column.make_child<ui::Label>("Cuenta");
  line_->add_theme_color_override("font_color", UI::MUTED);
  line_->set_h_align(ui::HAlign::CENTER);

  auto& row = column.make_child<ui::HBoxContainer>("Opciones");
  row.add_theme_constant_override("separation", 12.0f);
  row.set_alignment(ui::BoxAlign::CENTER);
  const auto button = [&](std::string caption, std::string kind) {
    auto& b = row.make_child<ui::Button>(kind, std::move(caption));
    b.set_custom_minimum_size({200.0f, 44.0f});
    b.set_focus_mode(ui::FocusMode::NONE);
    // The kind is copied into the handler, since the parameter is gone long before the button is
    // pressed.
    b.pressed.connect([this, kind] { chosen.emit(kind); });
    return &b;
  };
  city_ = button("Volver a la ciudad", "city");
  here_ = button(fmt::format("Resucitar acá  ·  {} de oro", DeathRules::REVIVE_GOLD), "here");
  hide();
}

// Rounds up, so 4.2 seconds left reads 5 and 0 appears only when the time is over. The small
// subtraction keeps a value such as 5.0000000001 from reading 6. A negative or non-finite time
// reads 0, which also keeps the cast to an integer defined.
std::string DeathPanel::line_text(std::string_view refuge, double left) {
  const double shown = std::isfinite(left) ? std::max(0.0, std::ceil(left - 1e-9)) : 0.0;
  return fmt::format("Volvés solo a {} en {} s", refuge, static_cast<int64_t>(shown));
}

void DeathPanel::update(bool dead, double left, std::string_view refuge) {
  if (dead && !down_) {
    show();
    // Made transparent before the tween starts, so the overlay does not flash at full strength.
    set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
    // Outside the tree no tween is created and the panel is simply made opaque, or it would stay
    // invisible.
    if (is_inside_tree()) {
      create_tween()
          .property([this](float a) { set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a)); }, 0.0f, 1.0f,
                    FADE_SECONDS)
          .ease(Ease::QUART_OUT);
    } else {
      set_modulate(ui::Color(1.0f));
    }
  } else if (!dead && down_) {
    hide();
  }
  // Stored after the comparisons above, which need the previous state to see a change.
  down_ = dead;
  if (!dead) return;
  // Both ways back open at the same moment, decided from the seconds left.
  const bool may = DeathRules::can_choose(left);
  city_->set_disabled(!may);
  here_->set_disabled(!may);
  line_->set_text(line_text(refuge, left));
}

void DeathPanel::draw(ui::Canvas& c) {
  c.draw_rect(ui::Rect2({0.0f, 0.0f}, size()), VEIL);
}

}  // namespace zerav
