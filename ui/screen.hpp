// The base screen: the full-window page every in-game screen and the account form stand on.
// A near-black backdrop, a title row (title, resources line, "Cerrar (Esc)") over a thin gold
// rule, and `body`, a centred row the screen fills with its columns. It holds the three records
// the HUD feeds to every screen and opens with a short fade.
#pragma once

#include "engine/core/value.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class BaseScreen : public ui::Control {
 public:
  static constexpr float TOUCH = 48.0f;
  static constexpr float MARGIN = 28.0f;
  static constexpr double FADE = 0.15;
  static constexpr std::string_view CLOSE = "Cerrar (Esc)";
  // The status a screen works from until the first one arrives.
  static Dict default_status();

  explicit BaseScreen(std::string name);

  // Lays out the page with its title and hides it; a second call does nothing.
  void build(std::string_view title);
  // Shown with a fade from transparent, then refreshed.
  virtual void open();
  virtual void refresh() { refresh_status(); }
  virtual void refresh_status() {}
  void set_gear(const Dict& record);
  void set_daily(const Dict& record);
  void set_status(const Dict& record);

  // A button of the page's kind: the caption, at least TOUCH x TOUCH, no keyboard focus, the
  // dim disabled look, the action on press.
  ui::Button& button(ui::Button& b, std::string_view caption, std::function<void()> action);
  // Takes every child of `parent` out of the page: hidden at once and freed at the end of the
  // frame inside a tree (a pressed cell may be the one being replaced), at once outside one.
  static void clear(ui::Control& parent);
  // The children `clear` has not taken out, in order.
  static std::vector<Node*> kept(const ui::Control& parent);
  // A new text label under `parent`.
  ui::Label& text(ui::Control& parent, std::string_view content, float size,
                  const ui::Color& colour, bool serif = false);

  Dict gear, daily, status = default_status();
  ui::HBoxContainer* body = nullptr;
  // Empty for a screen that lays out its own page without the title row.
  const std::string& resources() const;
  const std::string& title() const;
  ui::Button* close_button() const { return close_; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  ui::Label* title_ = nullptr;
  ui::Label* resources_ = nullptr;
  ui::Button* close_ = nullptr;
};

}  // namespace zerav
