// The soak tour, compiled in: with the `recorrido=SECONDS` argument the client walks the way a
// new player does, holding each stop that many seconds: the title (from when the valley behind
// it is built), class select, the look editor, the account form (after connecting to the LOCAL
// server) and, once registered, joined and past the first chapter's cinematic, the valley (half
// as long again: it loads on for a while after the join); then it quits. Each stop is logged as
// "recorrido: <stop>" ("entrando" while the join is under way) so that a test watching the
// process from outside knows where it is. It presses what a player would press; no code or
// input is read from files.
#pragma once

#include "engine/core/node.hpp"

#include <functional>
#include <string_view>

namespace zerav {

class Main;

class TourDriver : public Node {
 public:
  enum class Stop { TITLE, CLASSES, LOOK, ACCOUNT, JOINING, VALLEY, DONE };
  static constexpr double VALLEY_HOLDS = 1.5;
  // Seconds to wait for the connection to bring up the form, and for the join.
  static constexpr double CONNECT_SECONDS = 60.0;
  // Seconds after the own avatar comes for the story record to start a cinematic.
  static constexpr double CINEMATIC_GRACE = 2.0;
  static constexpr double MIN_HOLD = 1.0;
  static constexpr double MAX_HOLD = 3600.0;

  TourDriver(Main& game, double hold_seconds, std::function<void(int)> quit);
  static std::string_view stop_name(Stop s);
  // The hold of an argument's value: a number of seconds within MIN_HOLD..MAX_HOLD, or 0.
  static double hold_of(std::string_view text);
  Stop stop() const { return stop_; }

 private:
  void ready() override;
  void process(double delta) override;
  void arrive(Stop s);
  void fail(std::string_view why);

  Main& game_;
  double hold_;
  std::function<void(int)> quit_;
  Stop stop_ = Stop::TITLE;
  double time_ = 0.0;
  bool connecting_ = false;  // the look chosen, the form not up yet
  bool loading_ = true;      // the valley behind the title not built yet
  double joined_at_ = -1.0;  // when the own avatar came, while joining
};

}  // namespace zerav
