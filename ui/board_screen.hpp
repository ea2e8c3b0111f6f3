// The task board screen ("Tablero de Encargos"): today's offered tasks with their progress and
// the buttons that take, turn in or drop them, and the week's goals with the one that cashes
// each. It keeps the last board view, which it reads from the network hub's "board" events
// itself; requests leave as `world_requested`.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "ui/hud.hpp"

#include <string>
#include <vector>

namespace zerav {

class BoardScreen : public GameScreen {
 public:
  static constexpr std::string_view WAITING = "Consultando el tablero...";
  static constexpr std::string_view FOOTER =
      "Tomá y entregá los encargos al lado de Vane, en el Refugio.";

  struct Action {
    std::string caption, op;
    bool enabled = false;
  };
  // How a row shows its progress: nothing, a bar, or the delivery's carried count.
  enum class Progress { NONE, BAR, CARRY };
  struct Row {
    std::string id, title, detail, carry;
    bool muted = false, carry_ready = false;
    Progress progress = Progress::NONE;
    int64_t count = 0, goal = 1;
    std::vector<Action> actions;
  };

  // A board view the screen can draw from whatever arrived: the board rules' cleaning, the
  // offers kept in their order without ids the rules do not know or repeats, and `have` as
  // whole counts of the delivery materials.
  static Dict sanitize(const Value& raw);
  static std::string summary(const Dict& view);
  static std::string week_line(const Dict& view);
  static std::vector<Row> task_rows(const Dict& view);
  static std::vector<Row> weekly_rows(const Dict& view);

  BoardScreen();
  Signal<const std::string&, const std::string&> world_requested;
  void set_board(const Value& data);
  void open() override;
  void refresh() override;

  bool has_view() const { return has_view_; }
  const Dict& view() const { return view_; }
  // The shown rows' buttons by caption, in order (tests).
  std::vector<std::vector<ui::Button*>> task_buttons() const { return task_buttons_; }
  std::vector<ui::Button*> weekly_buttons() const { return weekly_buttons_; }
  size_t left_lines() const { return kept(*left_).size(); }

 protected:
  void enter_tree() override;

 private:
  void hook_hub();
  std::vector<ui::Button*> add_row(ui::VBoxContainer& list, const Row& r);

  Dict view_;
  bool has_view_ = false, hooked_ = false;
  ui::VBoxContainer* left_ = nullptr;
  ui::VBoxContainer* right_ = nullptr;
  std::vector<std::vector<ui::Button*>> task_buttons_;
  std::vector<ui::Button*> weekly_buttons_;
};

}  // namespace zerav
