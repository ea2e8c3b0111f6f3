// The game HUD's in-game layer: every widget of the game, hung from seven anchor points of a
// 1280 x 720 design, built in drawing order, scaled up on short windows so it never drops below
// 85 % of its design size, with the bottom row re-placed for narrow layers and the left column
// fitted around the party frame. The HUD feeds the widgets; this class only builds and places.
//
// Sections: anchors, widgets by group, fitting.
#pragma once

#include "engine/ui/control.hpp"
#include "engine/ui/label.hpp"

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace zerav {

class AlertBanner;
class AutoButton;
class BossTimer;
class ChatPanel;
class CombatArcs;
class GainFeed;
class Minimap;
class PartyFrame;
class PartyInvite;
class SiegeBanner;
class MobilityArcs;
class NoticeFeed;
class PlayerPanel;
class QuestLine;
class QuickButton;
class SkillButton;
class StatBar;
class TargetBar;
class TouchStick;
class Tracker;
class WingCrest;
class ZoneBanner;

// The purse under the minimap: crystal and steel counts, drawn.
class Purse : public ui::Control {
 public:
  Purse();
  // A count that grew makes the crystal number jump to 1.25 and shrink back in 0.25 s.
  void set_counts(int64_t crystals, int64_t steel);
  int64_t crystals() const { return crystals_; }
  int64_t steel() const { return steel_; }
  float pop() const { return pop_; }

 protected:
  void draw(ui::Canvas& c) override;

 private:
  int64_t crystals_ = 0, steel_ = 0;
  float pop_ = 1.0f;
  bool counted_ = false;
};

class GameLayer : public ui::Control {
 public:
  enum Anchor : uint8_t {
    TOP_LEFT,
    TOP_CENTRE,
    TOP_RIGHT,
    CENTRE,
    BOTTOM_LEFT,
    BOTTOM_CENTRE,
    BOTTOM_RIGHT
  };
  static constexpr std::array<glm::vec2, 7> FRACTIONS = {
      glm::vec2{0, 0}, {0.5f, 0}, {1, 0}, {0.5f, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};

  // Quick buttons of the top-right grid, in slot order, with their tooltips.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> QUICK = {{
      {"plus", "Menú del juego (N)"},
      {"gift", "Regalos (próximamente)"},
      {"mail", "Correo (próximamente)"},
      {"gear", "Bolsa (I)"},
      {"missions", "Misiones (J)"},
      {"events", "Eventos"},
      {"clan", "Clan (G)"},
  }};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> COLUMN_TIPS = {{
      {"camera", "Cámara: acercar o alejar"},
      {"chat", "Chat (Enter)"},
      {"chat_clan", "Chat de clan"},
  }};

  // With `touch` the stick and the panel's dock take input.
  explicit GameLayer(bool touch);

  ui::Control& anchor(Anchor a) { return *anchors_[a]; }

  // --- Widgets, by group in drawing order ------------------------------------------------------
  TouchStick* stick = nullptr;
  PlayerPanel* panel = nullptr;
  Tracker* tracker = nullptr;
  // The party frame, when there is one: the tracker folds and hides to leave it room.
  PartyFrame* party_frame = nullptr;
  PartyInvite* invite = nullptr;
  Minimap* minimap = nullptr;
  std::map<std::string, QuickButton*, std::less<>> quick;  // grid and column buttons, settings
  Purse* purse = nullptr;
  ZoneBanner* zone_banner = nullptr;
  ui::Label* rules_line = nullptr;
  TargetBar* target = nullptr;
  SiegeBanner* siege = nullptr;
  CombatArcs* combat = nullptr;
  TargetBar* raid_bar = nullptr;
  ui::Label* event_line = nullptr;
  AlertBanner* banner = nullptr;
  NoticeFeed* feed = nullptr;
  BossTimer* boss_timer = nullptr;
  QuestLine* quest_line = nullptr;
  WingCrest* crest = nullptr;
  ui::Label* notice = nullptr;
  ui::Label* channel_caption = nullptr;
  StatBar* channel = nullptr;
  StatBar* xp = nullptr;
  ui::Label* status_line = nullptr;
  ChatPanel* chat = nullptr;
  ui::Label* ping = nullptr;
  GainFeed* gains = nullptr;
  SkillButton* potion_hp = nullptr;
  SkillButton* potion_chi = nullptr;
  SkillButton* scroll = nullptr;
  AutoButton* auto_attack = nullptr;
  AutoButton* auto_gather = nullptr;
  MobilityArcs* mobility = nullptr;
  ui::Control* skillbar_frame = nullptr;                     // only when its art ships
  std::map<std::string, SkillButton*, std::less<>> actions;  // the ten fan buttons

  // The scale that fits a window this many pixels tall, and the layer's size in the root's
  // units; the bottom row is then placed for that width.
  void fit(glm::vec2 root_size, float window_height);
  float factor() const { return factor_; }
  // Places the bottom row for the layer's width.
  void place_row();
  // The target bar's top: lower while the siege banner shows.
  void set_siege_shown(bool shown);

 protected:
  void on_resized() override;

 private:
  void process(double delta) override;
  ui::Label& text(ui::Control& parent, std::string_view name, float size, const ui::Color& colour,
                  bool sans = true);
  void build_top_left(bool touch);
  void build_top_right();
  void build_top_centre();
  void build_right_column();
  void fit_left_column();
  void build_bottom_centre();
  void build_bottom_left();
  void build_bottom_right();

  std::array<ui::Control*, 7> anchors_{};
  std::map<std::string, ui::Control*, std::less<>> row_items_;
  float factor_ = 1.0f;
  float placed_width_ = -1.0f;
  bool target_was_visible_ = false;
};

}  // namespace zerav
