// The clan screen ("Clan"): outside a clan the server's clans to join and the founding of a new
// one; inside, the clan's level, deposit and members, the donations, invitations, rank changes,
// expulsions, the hand-over of the leadership, the gate and the leaving; in both, who owns each
// crystal vein. The clan rules only decide which buttons show; every request leaves as
// `clan_requested` and the server decides.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/line_edit.hpp"
#include "ui/hud.hpp"

#include <array>
#include <string>
#include <vector>

namespace zerav {

class StatBar;

class ClanScreen : public GameScreen {
 public:
  static constexpr std::array<int64_t, 3> DONATE_STEPS = {100, 500, 1000};
  static constexpr std::array<std::string_view, 6> VEIN_NAMES = {
      "Veta norte", "Veta este", "Veta oeste", "Loto este", "Loto oeste", "Loto sur"};
  static constexpr std::string_view NO_CLANS = "Todavía no hay ninguno. Fundá el primero.";

  // The buttons a member's row offers the player, in order ("Ascender", "Bajar", "Echar",
  // "Liderazgo").
  static std::vector<std::string> member_actions(std::string_view mine, std::string_view row,
                                                 const Dict& counts);
  // Highest rank first, then the most power, else in record order.
  static List sorted_members(const List& members);
  static std::string hall_text(const Dict& clan);
  static std::string vein_text(const List& owners);
  // What the name fields send: the clan name cut as the clan-name rule does, the invited name as
  // the player-name rule does (empty when nothing of it is a name).
  static std::string clan_name(std::string_view typed);
  static std::string invite_name(std::string_view typed);

  ClanScreen();
  Signal<const std::string&, const std::string&> clan_requested;
  void set_clan(const Dict& data);
  void set_war(const List& owners);
  void open() override;
  void refresh() override;
  void refresh_status() override;

  // What the screen shows (tests).
  const Dict& clan() const { return clan_; }
  struct Shown {
    std::string title, detail;
    std::vector<ui::Button*> buttons;
  };
  std::vector<Shown> shown() const { return shown_; }
  ui::LineEdit* name_field() const { return name_field_; }
  ui::LineEdit* invite_field() const { return invite_field_; }
  ui::Button* found_button() const { return found_; }
  ui::Button* invite_button() const { return invite_; }
  ui::Button* gate_button() const { return gate_; }
  ui::Button* leave_button() const { return leave_; }
  ui::Button* donate_button(size_t i) const { return donate_[i]; }
  const std::string& title_text() const { return title_->text(); }
  const std::string& hall_line() const { return hall_->text(); }
  const std::string& veins() const { return veins_->text(); }
  bool hall_shown() const { return hall_box_->is_visible(); }
  double deposit_value() const;
  double deposit_max() const;

 private:
  void build_left();
  void add_member(const Dict& member, const Dict& counts);
  void send(std::string_view op, std::string value);

  Dict clan_;
  List owners_;
  bool leave_armed_ = false;
  std::string transfer_armed_;
  std::vector<Shown> shown_;
  ui::Label* title_ = nullptr;
  ui::LineEdit* name_field_ = nullptr;
  ui::Button* found_ = nullptr;
  ui::VBoxContainer* hall_box_ = nullptr;
  ui::Label* hall_ = nullptr;
  StatBar* deposit_ = nullptr;
  ui::HBoxContainer* donations_ = nullptr;
  std::array<ui::Button*, 3> donate_{};
  ui::HBoxContainer* invite_line_ = nullptr;
  ui::LineEdit* invite_field_ = nullptr;
  ui::Button* invite_ = nullptr;
  ui::Button* gate_ = nullptr;
  ui::Label* veins_ = nullptr;
  ui::Button* leave_ = nullptr;
  ui::VBoxContainer* list_ = nullptr;
};

}  // namespace zerav
