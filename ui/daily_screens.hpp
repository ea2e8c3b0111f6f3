// The two screens of the daily record: the daily missions ("Misiones del día"), each with its
// progress and its "Cobrar" once finished, and the seven-day check-in ("Eventos") with today's
// box to cash. Both draw the daily record the HUD hands every screen and send only claims.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "ui/hud.hpp"

#include <string>
#include <vector>

namespace zerav {

class MissionsScreen : public GameScreen {
 public:
  static constexpr std::string_view FOOTER = "Se renuevan cada día.";
  struct Row {
    std::string id, title, reward, caption;
    int64_t count = 0, goal = 1;
    bool cashed = false, enabled = false;
  };
  // One row per daily mission in table order; none without a record.
  static std::vector<Row> rows(const Dict& daily);

  MissionsScreen();
  Signal<const std::string&> claim_requested;
  void refresh() override;

  // What the screen shows (tests): each row's title label and button, in order.
  struct Shown {
    ui::Label* title = nullptr;
    ui::Button* button = nullptr;
  };
  std::vector<Shown> shown() const { return shown_; }

 private:
  ui::VBoxContainer* list_ = nullptr;
  std::vector<Shown> shown_;
};

class CheckinScreen : public GameScreen {
 public:
  static constexpr std::string_view CLAIM = "Cobrar premio de hoy";
  static constexpr std::string_view TOMORROW = "Volvé mañana";
  struct Card {
    std::string day, reward, state;
    bool cashed = false, current = false;
  };
  struct View {
    std::vector<Card> cards;  // none without a record
    bool open = true;
    std::string caption = std::string(CLAIM);
  };
  static View view_of(const Dict& daily);

  CheckinScreen();
  Signal<const std::string&> claim_requested;
  void refresh() override;

  const View& view() const { return view_; }
  ui::Button* claim_button() const { return claim_; }
  size_t card_count() const { return kept(*cards_).size(); }

 private:
  ui::HBoxContainer* cards_ = nullptr;
  ui::Button* claim_ = nullptr;
  View view_;
};

}  // namespace zerav
