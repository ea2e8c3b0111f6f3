// The spirits screen ("Espíritus"): the deployed team's leader, power, essence and deploy
// effects, the five team slots, and every spirit of the catalogue in a grid (owned first, then
// the missing ones by shard progress). For the chosen spirit it asks, as `world_requested`, to
// deploy or remove it, lead, combine four of its rarity, level it at the altar or summon it.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "ui/hud.hpp"
#include "ui/spirit_tile.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav {

// The leader's emblem: rings in the leader's rarity tone around its portrait.
class SpiritOrb : public ui::Control {
 public:
  SpiritOrb();
  ui::Color tone;
  std::shared_ptr<render::Texture> face;

 protected:
  void draw(ui::Canvas& c) override;
};

class SpiritsScreen : public GameScreen {
 public:
  static constexpr int COLUMNS = 6;
  static constexpr std::string_view NO_LEADER = "Sin espíritu desplegado";
  static constexpr std::string_view NO_EFFECT = "Sin efecto: no hay espíritus desplegados.";
  static constexpr std::string_view PICK_ONE = "Tocá un espíritu para ver su efecto.";

  SpiritsScreen();

  Signal<const std::string&, const std::string&> world_requested;  // op, value

  void set_state(const Dict& data);
  void open() override;
  void refresh() override;
  void select(std::string_view id);

  // --- Reads of a spirit view (pure) ----------------------------------------------------------
  static List team_of(const Dict& view);
  static Dict entry_of(const Dict& view, std::string_view id);
  static int level_of(const Dict& view, std::string_view id);
  static std::string effect_text(std::string_view id, int level);
  static int64_t total_power(const Dict& view);
  static std::vector<std::string> effect_lines(const Dict& view);
  static std::string slot_lock_text(int index);
  static std::pair<int64_t, int64_t> shard_progress(const Dict& view, std::string_view id);
  static std::vector<std::string> missing(const Dict& view);
  // Four owned spirits of the selected one's rarity, its own copies first; empty when fewer.
  static std::vector<std::string> combine_pick(const List& owned, std::string_view id);
  static std::string thousands(int64_t value);
  // A bonus value rounded to 0.1 with no fixed decimals ("1.1", "2").
  static std::string bonus_value(double v);

  // --- What the screen shows (tests) ----------------------------------------------------------
  const Dict& view() const { return state; }
  const std::string& selected() const { return selected_; }
  const std::string& leader_name() const { return leader_->text(); }
  const std::string& leader_line() const { return leader_line_->text(); }
  const std::string& power_line() const { return power_->text(); }
  const std::string& essence_line() const { return essence_->text(); }
  const std::string& effects() const { return effects_->text(); }
  const std::string& detail() const { return detail_->text(); }
  ui::Button* team_button() const { return team_; }
  ui::Button* deploy_button() const { return deploy_; }
  ui::Button* lead_button() const { return lead_; }
  ui::Button* combine_button() const { return combine_; }
  ui::Button* altar_button() const { return altar_; }
  ui::Button* summon_button() const { return summon_; }
  std::vector<SpiritTile*> team_tiles() const;
  std::vector<SpiritTile*> grid_tiles() const;
  const SpiritOrb& orb() const { return *orb_; }

 private:
  SpiritTile& add_tile(ui::Control& parent, std::string_view id, bool deployed, int level);
  void refresh_detail();
  void ask(std::string_view op, std::string value);

  std::string selected_;
  ui::Label* leader_ = nullptr;
  ui::Label* leader_line_ = nullptr;
  ui::Label* power_ = nullptr;
  ui::Label* essence_ = nullptr;
  SpiritOrb* orb_ = nullptr;
  ui::Label* effects_ = nullptr;
  ui::Button* team_ = nullptr;
  ui::HBoxContainer* team_row_ = nullptr;
  ui::GridContainer* grid_ = nullptr;
  ui::Label* detail_ = nullptr;
  ui::Button* deploy_ = nullptr;
  ui::Button* lead_ = nullptr;
  ui::Button* combine_ = nullptr;
  ui::Button* altar_ = nullptr;
  ui::Button* summon_ = nullptr;
};

}  // namespace zerav
