// The party list on the left of the game HUD: a header with the member count, the leader's
// crown and the leave button, and per other member an emblem, the name and level, a health bar,
// a chi lane and, for the leader, a kick button. Its static drawing rules (a hero's emblem,
// portrait or vector badge in a circle, the class tone, the name line and the health tone) serve
// the player panel too. Requests leave as `party_requested`; nothing here talks to the network.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/core/value.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/control.hpp"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class PartyFrame : public ui::Control {
 public:
  static constexpr float WIDTH = 252.0f;
  static constexpr float HEADER = 48.0f, ROW = 48.0f, TOUCH = 48.0f;
  static constexpr glm::vec2 BAR{150.0f, 7.0f};
  static constexpr float CHI_BAR = 3.0f;
  static constexpr float EMBLEM = 13.0f, EMBLEM_X = 22.0f, TEXT_X = 44.0f;
  static constexpr float PORTRAIT_SMALL = 128.0f;
  static constexpr float PORTRAIT_LARGE = 512.0f;
  static constexpr double LOW_AT = 0.25;
  static constexpr int KICKS = 4;  // the largest party less the local player

  struct Member {
    int64_t id = 0;
    std::string name;
  };
  struct Vitals {
    double hp = 0.0, max_hp = 1.0;
    bool dead = false;
    std::string hero;
    int64_t level = 0;
    double chi = -1.0;  // 0..1, -1 without an entry in the party's chi map
    bool operator==(const Vitals&) const = default;
  };

  PartyFrame();

  // The local player's peer id, set before each set_party.
  int64_t my_id = 0;

  // An empty record leaves the party.
  void set_party(const Dict& view);
  bool in_party() const { return !members_.empty(); }
  // Every snapshot: all players' rows and the party's chi map (peer id -> 0..100).
  void set_players(const List& players, const Dict& party_chi = {});

  Signal<const std::string&, const std::string&> party_requested;

  // The members other than the local player, in the party view's order.
  std::vector<Member> others() const;
  int64_t leader() const { return leader_; }
  const std::map<int64_t, Vitals>& vitals() const { return vitals_; }
  ui::Button& leave_button() { return *leave_; }
  ui::Button& kick_button(int i) { return *kicks_[size_t(i)]; }
  int redraws() const { return redraws_; }

  static ui::Color class_tone(std::string_view hero);
  // portraits/<hero>_128 up to a radius of 32, else _512; none for unknown heroes or no art.
  static std::shared_ptr<render::Texture> portrait(std::string_view hero, float radius);
  static void emblem(ui::Canvas& c, glm::vec2 centre, float radius, std::string_view hero,
                     bool down = false);
  static std::string name_line(std::string_view name, int64_t level);
  static ui::Color health_tone(double fraction);
  static void crown(ui::Canvas& c, glm::vec2 centre);

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void layout();
  void kick(int i);
  void draw_row(ui::Canvas& c, const Member& m, float y);

  std::vector<Member> members_;
  int64_t leader_ = 0;
  std::map<int64_t, Vitals> vitals_;
  ui::Button* leave_ = nullptr;
  std::array<ui::Button*, KICKS> kicks_{};
  int redraws_ = 0;
};

// The prompt shown when another player invites the local player to a party or a clan, with a
// countdown and the buttons "Aceptar" and "Rechazar". The answer leaves as `answered`.
class PartyInvite : public ui::Control {
 public:
  static constexpr glm::vec2 SIZE{360.0f, 92.0f};

  PartyInvite();

  // "clan" for a clan invitation, anything else for a party one.
  std::string kind;

  // An empty record never closes a clan invitation on screen.
  void show_invite(const Dict& invite);
  Signal<const std::string&> answered;

  const std::string& from() const { return from_; }
  const std::string& clan() const { return clan_; }
  double left() const { return left_; }
  std::string line() const;
  std::string countdown() const;
  ui::Button& accept_button() { return *accept_; }
  ui::Button& decline_button() { return *decline_; }
  void step(double delta);
  int redraws() const { return redraws_; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  void process(double delta) override { step(delta); }
  void answer(const std::string& op);

  std::string from_, clan_;
  double left_ = 0.0;
  int64_t shown_seconds_ = -1;
  ui::Button* accept_ = nullptr;
  ui::Button* decline_ = nullptr;
  int redraws_ = 0;
};

}  // namespace zerav
