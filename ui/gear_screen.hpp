// The equipment screen ("Equipo"): the nine worn pieces around a turning figure of the hero in
// its own small 3D view, the bag of pieces not worn, the consumables with the time left of
// their effects, and the sheet of the selected piece compared with the one worn in its slot.
// Every press sends its request at once; the next gear record shows the outcome.
//
// Sections: the sheet (pure), the screen (signals, feeds, state), building, refresh.
#pragma once

#include "engine/core/signal.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/containers.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/widgets.hpp"
#include "ui/hud.hpp"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zerav {

class Humanoid;
class ItemSlot;
class SupplySlot;

class GearScreen : public GameScreen {
 public:
  static constexpr int BAG_COLUMNS = 5;
  static constexpr int SUPPLY_COLUMNS = 6;
  static constexpr int BAG_CELLS = 30;
  static constexpr double SUPPLY_EVERY = 0.5;
  static constexpr double TURN_SPEED = 0.5;
  static constexpr glm::ivec2 PORTRAIT{270, 430};
  static constexpr std::string_view NO_PIECE = "Elegí un objeto";

  // --- The sheet of a piece, as the detail column shows it ------------------------------------
  struct Action {
    std::string caption;
    bool shown = true, enabled = true;
  };
  struct Sheet {
    bool piece = false;
    std::string name;
    ui::Color colour{1.0f};
    std::vector<std::string> lines;
    Action equip{"Equipar"}, refine{"Mejorar"}, fuse{"Fusionar copia"}, salvage{"Desarmar"};
  };
  static Sheet sheet_of(const Dict& gear, int64_t uid, std::string_view hero, const Dict& status);
  // The nearest whole number within 0.05 of it, else one decimal.
  static std::string number_text(double v);
  // The pieces not worn, rarest first and, within a rarity, newest first.
  static std::vector<Dict> bag_order(const Dict& gear);
  static std::vector<std::string> supply_list(const Dict& bag);
  static std::map<std::string, double, std::less<>> effect_timers(const List& effects,
                                                                  int64_t received_ms,
                                                                  int64_t now_ms);

  GearScreen();
  ~GearScreen() override;

  // --- Signals and feeds ----------------------------------------------------------------------
  Signal<const std::string&, int64_t> item_requested;
  Signal<const std::string&> use_requested;
  void set_hero(std::string_view id) override;
  void select(int64_t uid);
  void refresh() override;
  void refresh_status() override;
  void refresh_supplies();

  // --- What the screen shows (tests) ----------------------------------------------------------
  int64_t selected() const { return selected_; }
  int weapon_rarity() const { return weapon_rarity_; }
  const Sheet& sheet() const { return sheet_; }
  ItemSlot* worn_cell(std::string_view slot) const;
  const std::vector<ItemSlot*>& bag_cells() const { return bag_cells_; }
  const std::vector<SupplySlot*>& supply_cells() const { return supply_cells_; }
  ui::Button* equip_button() const { return equip_; }
  ui::Button* refine_button() const { return refine_; }
  ui::Button* fuse_button() const { return fuse_; }
  ui::Button* salvage_button() const { return salvage_; }
  ui::Button* salvage_common_button() const { return salvage_common_; }
  Humanoid* figure() const { return figure_; }
  render::SubViewport* portrait() const { return view_; }
  int supply_updates() const { return supply_updates_; }

 private:
  void process(double delta) override;
  void build_page();
  void build_portrait(ui::Control& parent);
  ui::VBoxContainer& worn_column(std::string_view name, size_t from, size_t to);
  void make_figure();
  ItemSlot& make_cell(ui::Control& parent, const Dict& item, std::string_view slot, float side,
                      bool round);
  void apply(ui::Button& b, const Action& a);

  int64_t selected_ = 0;
  int weapon_rarity_ = 0;
  Sheet sheet_;
  double supply_wait_ = 0.0;
  int supply_updates_ = 0;
  double yaw_ = 0.0;

  std::map<std::string, ui::Control*, std::less<>> worn_places_;
  std::vector<ItemSlot*> bag_cells_;
  std::vector<SupplySlot*> supply_cells_;
  ui::GridContainer* bag_ = nullptr;
  ui::GridContainer* supplies_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::Label* lines_ = nullptr;
  ui::Button *equip_ = nullptr, *refine_ = nullptr, *fuse_ = nullptr, *salvage_ = nullptr,
             *salvage_common_ = nullptr;
  render::SubViewport* view_ = nullptr;
  Node3D* stand_ = nullptr;
  Humanoid* figure_ = nullptr;
};

}  // namespace zerav
