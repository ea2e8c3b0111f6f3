// The target bar at the top centre of the game HUD: an emblem (the boss's portrait or a
// crest), the target's rank tag, name and level, a health bar with phase marks, a frame that
// pulses while a boss is enraged, the status effects known on the target with their seconds
// left, and a health text. It keeps its own target effect book from the server's "effect"
// notices, so switching targets shows the new target's effects at once.
//
// Sections: the bar (constants, fields, operations, rules), drawing, effect icons.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"
#include "ui/target_effects.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class TargetBar : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{420.0f, 58.0f};
  static constexpr float BAR_X = 56.0f, BAR_Y = 28.0f, BAR_W = 340.0f, BAR_H = 16.0f;
  static constexpr float FX_ICON = 18.0f;
  static constexpr float FX_STEP = 40.0f;
  static constexpr int64_t HOLD_MS = 400;
  static constexpr double PULSE = 2.4;  // enrage pulse cycles per second
  static constexpr std::string_view ELITE_PREFIX = "Élite  ";
  static constexpr std::string_view LEVEL_MARK = "  Nv. ";

  struct Parts {
    std::string tag, name, level;
  };

  explicit TargetBar(std::string name = "BarraObjetivo");

  // Set by the caller before set_target for creature ("m") and player ("p") targets.
  int64_t target_id = -1;
  std::string target_kind = "m";
  // The shown boss's id (its portrait), "" for any other target; set before set_target.
  std::string boss_id;
  // The monotonic millisecond clock the book and the icons count on (tests set their own).
  std::function<int64_t()> now_ms;

  // Raised once when the shown target enters its enrage range.
  Signal<const std::string&> enraged;

  void set_target(const std::string& title, double ratio, const std::string& detail,
                  const ui::Color& tone, std::vector<double> marks = {}, double rage_at = 0.0);
  // Records a status notice in the bar's book, as the hub's "effect" events do.
  void add_effect(const Dict& notice);
  std::string target_key() const;

  const std::string& title() const { return title_; }
  double ratio() const { return ratio_; }
  const std::string& detail() const { return detail_; }
  const ui::Color& tone() const { return tone_; }
  const std::vector<double>& marks() const { return marks_; }
  bool pulsing() const { return pulsing_; }
  double pulse_clock() const { return clock_; }
  const TargetEffects::Book& book() const { return book_; }
  // The icons shown now (none without a target id).
  std::vector<TargetEffects::Shown> icons() const;
  int hovered_icon() const { return fx_hover_; }
  bool tooltip_shown() const;
  // How many times the bar asked to be drawn again (tests).
  int redraws() const { return redraws_; }
  ui::Control& icon_strip() { return *fx_hit_; }

  static bool is_enraged(double ratio, double rage_at);
  static float mark_x(double fraction);
  static int fx_index_at(float x, int count);
  static std::vector<std::string> fx_tooltip(const TargetEffects::Shown& entry);
  static std::string hp_text(const std::string& detail);
  static Parts parts(const std::string& title);
  // The portrait of a boss of the catalogue by its id; none for other ids or without art.
  static std::shared_ptr<render::Texture> boss_art(const std::string& boss_id);
  static void forget_boss_art();

  // Pointer input on the icon strip (local x along the strip).
  void strip_motion(float x);
  void strip_touch(float x, bool down);
  void strip_left();

 protected:
  void enter_tree() override;
  void draw(ui::Canvas& c) override;

 private:
  void process(double delta) override;
  void redraw();
  void draw_emblem(ui::Canvas& c);
  float draw_title(ui::Canvas& c, const Parts& p);
  void draw_health(ui::Canvas& c);
  void draw_icons(ui::Canvas& c, const std::vector<TargetEffects::Shown>& shown);
  void layout_strip(int count);

  std::string title_, detail_, raged_;
  double ratio_ = 0.0;
  ui::Color tone_;
  std::vector<double> marks_;
  double rage_at_ = 0.0;
  double clock_ = 0.0;
  bool pulsing_ = false;
  TargetEffects::Book book_;
  ui::Control* fx_hit_ = nullptr;
  int fx_hover_ = -1;
  int64_t fx_press_ms_ = -1;
  bool hold_drawn_ = false;
  std::vector<int64_t> shown_seconds_;
  bool hooked_ = false;
  int redraws_ = 0;
};

}  // namespace zerav
