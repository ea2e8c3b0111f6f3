// The arena screen ("Arena"): the player's rating and season record, how many of today's fights
// still pay gold, the week's ranking with each place's season prize, and the one button that
// joins or leaves the matchmaking queue. Every arena view the server sends replaces the kept
// one; requests leave as `world_requested`.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"

#include <string>
#include <vector>

namespace zerav {

class ArenaScreen : public GameScreen {
 public:
  static constexpr std::string_view NOBODY = "Todavía nadie peleó esta semana.";
  // How one ranking row is marked.
  enum class Mark { OWN, PODIUM, REST };
  struct RankRow {
    std::string place, name, record, rating, prize;
    Mark mark = Mark::REST;
  };
  struct View {
    std::string rating, record, status, caption;
    bool queued = false, fighting = false;
    std::vector<RankRow> ranking;
  };
  // The view before the first one arrives.
  static Dict initial();
  static View view_of(const Dict& arena);
  static std::string rules_text();

  ArenaScreen();
  Signal<const std::string&, const std::string&> world_requested;
  void set_state(const Dict& data) override;
  void open() override;
  void refresh() override;

  const View& view() const { return view_; }
  ui::Button* search_button() const { return search_; }
  size_t ranking_lines() const { return kept(*ranking_).size(); }

 private:
  ui::Label* rating_ = nullptr;
  ui::Label* record_ = nullptr;
  ui::Label* status_ = nullptr;
  ui::Button* search_ = nullptr;
  ui::VBoxContainer* ranking_ = nullptr;
  View view_;
};

}  // namespace zerav
