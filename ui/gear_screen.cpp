/*
 * Turns the gear and status records into the equipment page and turns presses into signals,
 * without changing those records itself. refresh settles the selection, rebuilds the worn and bag
 * cells and ends in refresh_status, which has sheet_of compute a Sheet and copies it to the labels
 * and buttons. selected_ ties these steps together: cells set it through select, and the action
 * buttons read it when pressed. process runs beside this, turning the figure, switching the 3D
 * view on and off and updating the supplies on a timer. The constructor builds the widgets first,
 * because the refresh methods rely on their pointers.
 */
#include "ui/gear_screen.hpp"

#include "art/humanoid.hpp"
#include "engine/core/clock.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ui/gui.hpp"
#include "shared/consumables.hpp"
#include "shared/gear_stat_calculator.hpp"
#include "shared/grade_db.hpp"
#include "shared/items.hpp"
#include "shared/net.hpp"
#include "shared/progression.hpp"
#include "shared/status_effects.hpp"
#include "ui/item_slot.hpp"
#include "ui/supply_slot.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

// Node rotations are given in radians; the light angles below are written in degrees and
// multiplied by this.
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
constexpr float WORN_SIDE = 60.0f;
constexpr float BAG_SIDE = 66.0f;

glm::vec3 from_hex(uint32_t hex) {
  const ui::Color c = ui::rgb(hex);
  return {c.r, c.g, c.b};
}

// The rarity is clamped before it indexes the colour table, so a record with a value out of range
// gets the nearest valid colour.
ui::Color rarity_colour(const Dict& item) {
  const int64_t r = std::clamp<int64_t>(item.get_int("rarity"), 0, Items::RARITIES - 1);
  return UI::hex_color(Items::RARITY_COLORS[size_t(r)]);
}

// The stat lines of a piece against the one worn in its slot.
void stat_lines(const Dict& gear, const Dict& piece, std::string_view hero, bool worn,
                std::vector<std::string>& out) {
  const Dict own = Items::stats(piece, hero);
  const Dict other_piece = Items::worn(gear, piece.get_text("slot"));
  // With nothing worn in the slot the comparison runs against empty stats. When the piece is
  // itself the worn one, both sides are the same piece and every difference is zero.
  const Dict other = other_piece.empty() ? Items::empty_stats() : Items::stats(other_piece, hero);
  for (const Items::StatName& s : Items::STAT_NAMES) {
    const double value = own.get_float(s.key);
    const double diff = value - other.get_float(s.key);
    // A stat the piece lacks is still listed when the worn piece has it, so the loss is visible: 0
    // against 12 gives a line ending in "0  (-12)". A stat absent from both is skipped.
    if (!(value > 0.0) && diff == 0.0) continue;
    std::string line = fmt::format("{} {}", s.label, GearScreen::number_text(value));
    // Differences under 0.05 would print as 0, so they are left out. The plus sign is added by
    // hand, while a negative number brings its own sign.
    if (!worn && std::abs(diff) >= 0.05) {
      line += fmt::format("  ({}{})", diff > 0.0 ? "+" : "", GearScreen::number_text(diff));
    }
    out.push_back(std::move(line));
  }
}

}  // namespace

// --- The sheet ----------------------------------------------------------------------------------

std::string GearScreen::number_text(double v) {
  // Infinity and NaN must be caught here, since converting them to int64_t below is undefined.
  if (!std::isfinite(v)) return "0";
  const double whole = std::round(v);
  // The 1e-9 absorbs binary rounding, so a value such as 11.95, whose distance to 12 may come out
  // a hair above 0.05, still prints as 12. 12.04 also gives 12, while 12.3 keeps its decimal.
  if (std::abs(v - whole) < 0.05 + 1e-9) return fmt::format("{}", int64_t(whole));
  return fmt::format("{:.1f}", v);
}

// Computes the sheet from its arguments alone and touches no widget, so it can be called without a
// screen. The stat lines come first, then set, place and totals, then the cost when a refinement
// is possible; an empty string in lines becomes a blank line.
GearScreen::Sheet GearScreen::sheet_of(const Dict& gear, int64_t uid, std::string_view hero,
                                       const Dict& status) {
  Sheet s;
  const Dict piece = gear.empty() ? Dict{} : Items::find(gear, uid);
  if (piece.empty()) {
    s.name = std::string(NO_PIECE);
    s.colour = UI::BONE;
    // Actions are shown by default, so with no piece each of the four has to be hidden explicitly.
    for (Action* a : {&s.equip, &s.refine, &s.fuse, &s.salvage}) a->shown = false;
    return s;
  }
  s.piece = true;
  // Hidden until the broken or transcend case further down replaces the whole action.
  s.fuse.shown = false;
  s.name = Items::name_of(piece, hero);
  s.colour = rarity_colour(piece);
  const bool worn = Items::is_equipped(gear, uid);
  stat_lines(gear, piece, hero, worn, s.lines);
  const Items::SetInfo set = Items::set_info(gear);
  s.lines.push_back(
      fmt::format("Conjunto {}: {} de 9 (+{}%)", GradeDb::name(set.grade), set.pieces,
                  int64_t(std::round(GearStatCalculator::set_percent(set.grade, set.pieces)))));
  s.lines.emplace_back(worn ? "Puesto" : "En la bolsa");
  s.lines.emplace_back("");
  // The totals come from the hero's status and describe the hero as a whole, not this piece.
  s.lines.push_back(fmt::format("Vida total {}", status.get_int("max_hp")));
  s.lines.push_back(fmt::format("Chi total {}", status.get_int("max_chi")));

  // The clamp keeps plus a valid level even if the record is out of range; the branch below then
  // indexes CHANCE with values from 0 to MAX_PLUS - 1.
  const int64_t plus = std::clamp<int64_t>(piece.get_int("plus"), 0, Items::MAX_PLUS);
  const bool broken = piece.get_bool("broken");
  // A broken piece or one at the top level keeps its refine button visible but disabled, with the
  // reason as caption. Broken is tested first for the text, so a fractured piece at the maximum
  // reads as fractured.
  if (plus >= Items::MAX_PLUS || broken) {
    s.refine = {broken ? "Fracturada: repará con una copia" : "Refinado al máximo", true, false};
  } else {
    const Dict price = Items::upgrade_cost(piece);
    // The caption names the level being attempted, while the chance is looked up by the current
    // one: at plus 4 it reads "Refinar a +5" with CHANCE[4], and a chance of 0.35 would show as
    // 35%.
    s.refine = {fmt::format("Refinar a +{}  ({}%)", plus + 1,
                            int64_t(std::round(Items::CHANCE[size_t(plus)] * 100.0))),
                true, Items::can_pay(price, status)};
    s.lines.emplace_back("");
    s.lines.push_back("Cuesta: " + Progression::describe(price));
    // plus is the level before the attempt, so the warning about dropping a level first appears
    // when going from +4 to +5, and the one about fracture from +7 to +8. The seals and wards held
    // are listed from the same point.
    if (plus >= 4) {
      s.lines.push_back(std::string("Si falla puede bajar de nivel") +
                        (plus >= 7 ? " o fracturarse" : ""));
      s.lines.push_back(fmt::format("Sellos {} · Preservación {}", status.get_int("seals"),
                                    status.get_int("wards")));
    }
  }
  // Repair and transcendence share one button because both spend a copy. Repair applies at any
  // level and takes precedence; transcendence needs the maximum plus and a trans still below its
  // limit. The button stays disabled while duplicate_of returns 0.
  if (broken || (plus >= Items::MAX_PLUS && piece.get_int("trans") < Items::MAX_TRANS)) {
    s.fuse = {broken ? "Reparar (gasta una copia)" : "Trascender (gasta una copia)", true,
              Items::duplicate_of(gear, uid) != 0};
  }
  const int64_t rarity = std::clamp<int64_t>(piece.get_int("rarity"), 0, Items::RARITIES - 1);
  // A worn piece cannot be salvaged from here, nor equipped again, so both buttons are disabled
  // for it but stay visible.
  s.salvage = {fmt::format("Desarmar (+{} Hierro)", Items::SALVAGE_STEEL[size_t(rarity)]), true,
               !worn};
  s.equip = {"Equipar", true, !worn};
  return s;
}

// Copies the loose pieces out of the gear record, skipping list entries that are not dictionaries,
// and sorts the copies, so the order of the record itself is untouched.
std::vector<Dict> GearScreen::bag_order(const Dict& gear) {
  std::vector<Dict> out;
  for (const Value& v : gear.sub_list("items")) {
    if (!v.is_dict()) continue;
    const Dict& it = v.dict();
    if (!Items::is_equipped(gear, it.get_int("uid"))) out.push_back(it);
  }
  std::stable_sort(out.begin(), out.end(), [](const Dict& a, const Dict& b) {
    const int64_t ra = a.get_int("rarity"), rb = b.get_int("rarity");
    if (ra != rb) return ra > rb;
    // A higher uid is taken as newer. With rarities 3, 5, 3 and uids 10, 4, 12 the order is uid 4,
    // then 12, then 10.
    return a.get_int("uid") > b.get_int("uid");
  });
  return out;
}

// Walks the consumables table rather than the bag, so ids come out in table order whatever the
// order of the bag. refresh_supplies compares this list position by position and depends on that
// stable order.
std::vector<std::string> GearScreen::supply_list(const Dict& bag) {
  std::vector<std::string> out;
  for (const Consumables::ConsumableEntry& e : Consumables::ITEMS) {
    if (bag.get_int(e.id) > 0) out.emplace_back(e.id);
  }
  return out;
}

// Maps each effect id to its time left at now_ms, as worked out from when the list was received.
// If an id occurs twice, the later entry wins.
std::map<std::string, double, std::less<>> GearScreen::effect_timers(const List& effects,
                                                                     int64_t received_ms,
                                                                     int64_t now_ms) {
  std::map<std::string, double, std::less<>> out;
  for (const Value& v : effects) {
    if (!v.is_dict()) continue;
    out[v.dict().get_text("id")] = StatusEffects::remaining(v.dict(), received_ms, now_ms);
  }
  return out;
}

// --- The screen ---------------------------------------------------------------------------------

GearScreen::GearScreen() : GameScreen("gear", "Equipo") {
  // The hero must be set before build_page, which reads it while creating the figure and the worn
  // cells.
  hero = "kaelen";
  build_page();
}

GearScreen::~GearScreen() = default;

void GearScreen::build_page() {
  build(title());
  // The first five slots go before the portrait and the rest after it, so the order of
  // Items::SLOTS decides where each piece sits.
  worn_column("Izquierda", 0, 5);
  build_portrait(*body);
  worn_column("Derecha", 5, Items::SLOTS.size());

  auto& bag_col = body->make_child<ui::VBoxContainer>("Bolsa");
  bag_col.add_theme_constant_override("separation", 8);
  text(bag_col, "Consumibles", 14, UI::MUTED);
  supplies_ = &bag_col.make_child<ui::GridContainer>("Consumibles");
  supplies_->set_columns(SUPPLY_COLUMNS);
  auto& scroll = bag_col.make_child<ui::ScrollContainer>("Desplazamiento");
  // Each column takes 72, a 66 cell plus the 6 of separation set below, so five columns need 360;
  // another 12 is added for a total of 372. A change to BAG_SIDE or the separation has to be
  // carried into the 72.
  scroll.set_custom_minimum_size({BAG_COLUMNS * 72.0f + 12.0f, 0.0f});
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  bag_ = &scroll.make_child<ui::GridContainer>("Celdas");
  bag_->set_columns(BAG_COLUMNS);
  bag_->add_theme_constant_override("h_separation", 6);
  bag_->add_theme_constant_override("v_separation", 6);
  salvage_common_ = &button(bag_col.make_child<ui::Button>("DesarmarComunes"), "Desarmar comunes",
                            [this] { item_requested.emit("salvage_common", 0); });

  auto& detail = body->make_child<ui::VBoxContainer>("Detalle");
  detail.set_custom_minimum_size({250.0f, 0.0f});
  detail.add_theme_constant_override("separation", 8);
  name_ = &text(detail, "", 22, UI::BONE, true);
  name_->set_autowrap(true);
  name_->set_outline_size(3);
  auto& sheet_scroll = detail.make_child<ui::ScrollContainer>("Hoja");
  sheet_scroll.set_custom_minimum_size({250.0f, 180.0f});
  sheet_scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  lines_ = &text(sheet_scroll, "", 15, UI::MUTED);
  lines_->set_autowrap(true);
  // Builds a press handler that reads selected_ at the moment of the press, not when the button is
  // made, and sends nothing while it is 0. op is kept as a view, so it must outlive the button;
  // the string literals passed below do.
  const auto act = [this](std::string_view op) {
    return [this, op] {
      if (selected_ != 0) item_requested.emit(std::string(op), selected_);
    };
  };
  const auto wide = [&](std::string name) -> ui::Button& {
    auto& b = detail.make_child<ui::Button>(std::move(name));
    b.set_custom_minimum_size({250.0f, 0.0f});
    return b;
  };
  // The captions given to these four are starting text; apply overwrites them from the sheet on
  // each status refresh.
  equip_ = &button(wide("Equipar"), "Equipar", act("equip"));
  refine_ = &button(wide("Refinar"), "Mejorar", act("upgrade"));
  fuse_ = &button(wide("Fusionar"), "Fusionar copia", act("fuse"));
  salvage_ = &button(wide("Desarmar"), "Desarmar", act("salvage"));
}

// Creates one fixed holder per slot in [from, to) and records it in worn_places_. The holders stay
// for the life of the page; refresh empties them and puts new cells inside, which keeps each
// caption under its own slot.
ui::VBoxContainer& GearScreen::worn_column(std::string_view name, size_t from, size_t to) {
  auto& col = body->make_child<ui::VBoxContainer>(std::string(name));
  col.set_alignment(ui::BoxAlign::CENTER);
  col.add_theme_constant_override("separation", 6);
  for (size_t i = from; i < to; ++i) {
    auto& place = col.make_child<ui::CenterContainer>("Puesto");
    place.set_custom_minimum_size({WORN_SIDE + 10.0f, WORN_SIDE + 6.0f});
    worn_places_.emplace(std::string(Items::SLOTS[i]), &place);
    make_cell(place, {}, Items::SLOTS[i], WORN_SIDE, true);
    auto& caption = text(col, Items::SLOT_NAMES[i], 13, UI::MUTED);
    caption.set_h_align(ui::HAlign::CENTER);
  }
  return col;
}

void GearScreen::build_portrait(ui::Control& parent) {
  auto& stage = parent.make_child<ui::SubViewportContainer>("Retrato");
  stage.set_custom_minimum_size(glm::vec2(PORTRAIT));
  stage.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  view_ = &stage.make_child<render::SubViewport>("Vista", PORTRAIT);
  view_->clear_color = {0.0f, 0.0f, 0.0f, 0.0f};
  view_->msaa = 2;
  // Rendering stays off until process finds the screen visible and uncovered.
  view_->update = render::SubViewport::Update::DISABLED;
  stage.set_viewport(view_);
  render::Environment& env = view_->environment();
  env.ambient_color = from_hex(0xa9b2cc);
  env.ambient_energy = 0.6f;

  auto& warm = view_->make_child<render::DirectionalLight3D>("Calida");
  warm.set_rotation({-35.0f * DEG, 35.0f * DEG, 0.0f});
  warm.color = from_hex(0xffe0bd);
  warm.energy = 1.4f;
  auto& violet = view_->make_child<render::DirectionalLight3D>("Violeta");
  violet.set_rotation({-20.0f * DEG, -140.0f * DEG, 0.0f});
  violet.color = from_hex(0x9a7cff);
  violet.energy = 1.1f;
  auto& camera = view_->make_child<render::Camera3D>("Camara");
  camera.fov = 38.0f;
  camera.set_position({0.0f, 1.25f, 3.5f});
  camera.set_rotation({-0.08f, 0.0f, 0.0f});
  camera.make_current();

  auto mat = std::make_shared<render::StandardMaterial>();
  const glm::vec3 stone = from_hex(0x3a3346);
  mat->albedo_color = glm::vec4(stone, 1.0f);
  mat->roughness = 0.6f;
  auto& pedestal = view_->make_child<render::MeshInstance3D>(
      "Peana", render::mesh_of(render::cylinder_surface(0.85f, 0.95f, 0.16f, 40, 1)), mat);
  // The offset is half of the 0.16 thickness, which puts the top of the pedestal at y 0, the level
  // of stand_ and so of the figure.
  pedestal.set_position({0.0f, -0.08f, 0.0f});
  stand_ = &view_->make_child<Node3D>("Figura");
  // Needs stand_, so it comes last.
  make_figure();
}

// Replaces the figure for the current hero. yaw_ and weapon_rarity_ live on the screen rather than
// on the figure, so the new body continues at the same angle with the same weapon.
void GearScreen::make_figure() {
  if (figure_) {
    Humanoid* old = figure_;
    figure_ = nullptr;
    // A figure in the tree is freed later through the queue, because it may still be in use during
    // this frame; one outside the tree is freed at once. figure_ is cleared beforehand so that it
    // never points at the old body.
    if (old->is_inside_tree()) {
      old->queue_free();
    } else {
      old->free();
    }
  }
  auto made = std::make_unique<Humanoid>();
  // Set before the node joins the stand, so the hero is already known when the figure enters.
  made->hero = hero;
  figure_ = &stand_->add_child(std::move(made));
  figure_->set_rotation({0.0f, float(yaw_), 0.0f});
  figure_->set_weapon(weapon_rarity_);
}

void GearScreen::set_hero(std::string_view id) {
  // Repeating the current hero keeps the existing figure instead of building it again.
  if (figure_ && id == hero) return;
  GameScreen::set_hero(id);
  // make_figure reads hero, so it has to follow the base call.
  make_figure();
}

ItemSlot& GearScreen::make_cell(ui::Control& parent, const Dict& item, std::string_view slot,
                                float side, bool round) {
  auto& cell = parent.make_child<ItemSlot>();
  cell.hero = hero;
  cell.item = item;
  cell.slot = std::string(slot);
  cell.round_shape = round;
  cell.set_side(side);
  // The empty test keeps vacant cells from being marked as selected while selected_ is 0.
  cell.selected = !item.empty() && item.get_int("uid") == selected_;
  if (!item.empty()) {
    // The handler captures the uid by value, since item may be a temporary of the caller. Vacant
    // cells get no handler and so cannot change the selection.
    const int64_t uid = item.get_int("uid");
    cell.pressed.connect(*this, [this, uid] { select(uid); });
  }
  return cell;
}

// Looks the cell up through its holder on each call, because refresh replaces the cells. Returns
// null for an unknown slot or a holder with nothing kept in it.
ItemSlot* GearScreen::worn_cell(std::string_view slot) const {
  auto it = worn_places_.find(slot);
  if (it == worn_places_.end()) return nullptr;
  const std::vector<Node*> cells = kept(*it->second);
  return cells.empty() ? nullptr : static_cast<ItemSlot*>(cells.back());
}

// Rebuilds the cells as well as the sheet, so cell pointers obtained before the call, including
// that of the pressed cell, must not be used afterwards.
void GearScreen::select(int64_t uid) {
  selected_ = uid;
  refresh();
}

// --- Refresh ------------------------------------------------------------------------------------

void GearScreen::refresh() {
  // Without a gear record the cells and the figure stay as they are and just the sheet is updated.
  if (gear.empty()) {
    refresh_status();
    return;
  }
  // The selected piece may be gone from the record, for instance after being salvaged; the
  // selection then falls back to the worn weapon. This must precede the cells below, which compare
  // their uid with selected_.
  if (Items::find(gear, selected_).empty()) {
    selected_ = Items::worn(gear, "weapon").get_int("uid");
  }
  weapon_rarity_ = int(Items::worn(gear, "weapon").get_int("rarity"));
  if (figure_) figure_->set_weapon(weapon_rarity_);

  for (const auto& [slot, place] : worn_places_) {
    clear(*place);
    make_cell(*place, Items::worn(gear, slot), slot, WORN_SIDE, true);
  }
  clear(*bag_);
  // Emptied together with the grid, so the list holds no pointer to a removed cell.
  bag_cells_.clear();
  for (const Dict& it : bag_order(gear)) {
    bag_cells_.push_back(&make_cell(*bag_, it, it.get_text("slot"), BAG_SIDE, false));
  }
  // Pads the grid with vacant cells up to BAG_CELLS: 12 loose pieces get 18 of them, while 35
  // pieces get none and all 35 are shown.
  while (bag_cells_.size() < size_t(BAG_CELLS)) {
    bag_cells_.push_back(&make_cell(*bag_, {}, "", BAG_SIDE, false));
  }
  refresh_status();
}

void GearScreen::apply(ui::Button& b, const Action& a) {
  b.set_visible(a.shown);
  b.set_text(a.caption);
  b.set_disabled(!a.enabled);
}

// Recomputes the whole sheet but leaves the cells alone, so a change of funds or totals can update
// prices and buttons without rebuilding the grids.
void GearScreen::refresh_status() {
  sheet_ = sheet_of(gear, selected_, hero, status);
  name_->set_text(sheet_.name);
  name_->add_theme_color_override("font_color", sheet_.colour);
  std::string joined;
  for (size_t i = 0; i < sheet_.lines.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += sheet_.lines[i];
  }
  lines_->set_text(joined);
  apply(*equip_, sheet_.equip);
  apply(*refine_, sheet_.refine);
  apply(*fuse_, sheet_.fuse);
  apply(*salvage_, sheet_.salvage);
}

// Keeps the existing cells while the list of owned ids is unchanged and updates their counts and
// timers in place. The cells are rebuilt when an id appears, runs out or changes position.
void GearScreen::refresh_supplies() {
  ++supply_updates_;
  const Dict& bag = status.sub("potions");
  const std::vector<std::string> owned = supply_list(bag);
  bool same = owned.size() == supply_cells_.size();
  // The loop does not run when the sizes differ and stops at the first mismatch, so the index is
  // valid in both lists.
  for (size_t i = 0; same && i < owned.size(); ++i) same = supply_cells_[i]->item == owned[i];
  if (!same) {
    clear(*supplies_);
    supply_cells_.clear();
    for (const std::string& id : owned) {
      auto& cell = supplies_->make_child<SupplySlot>(id);
      cell.pressed.connect(*this, [this, id] { use_requested.emit(id); });
      supply_cells_.push_back(&cell);
    }
  }
  std::map<std::string, double, std::less<>> timers;
  // Without a hub the timers stay empty and each cell shows no time left.
  if (const Net::Hub* hub = Net::find_hub(*this)) {
    timers = effect_timers(hub->effects(), hub->effects_at_ms(), clock::ticks_ms());
  }
  for (SupplySlot* cell : supply_cells_) {
    cell->set_count(bag.get_int(cell->item));
    const Consumables::ConsumableEntry* e = Consumables::find(cell->item);
    double left = 0.0;
    // Consumables without an effect, and those whose effect is not running, get 0, which also
    // clears a time shown earlier.
    if (e && !e->effect.empty()) {
      if (auto it = timers.find(e->effect); it != timers.end()) left = it->second;
    }
    cell->set_left(left);
  }
}

void GearScreen::process(double delta) {
  const ui::Gui* gui = ui::Gui::of(tree());
  // Being covered and being hidden are treated differently: a covered screen stops rendering but
  // keeps turning and updating supplies, while a hidden one also returns early below and resumes
  // from the same angle.
  const bool seen = is_visible_in_tree() && !(gui && gui->under_cover(*this));
  view_->update =
      seen ? render::SubViewport::Update::ALWAYS : render::SubViewport::Update::DISABLED;
  if (!is_visible_in_tree()) return;
  // At 0.5 radians a second a full turn takes about 12.6 seconds.
  yaw_ += TURN_SPEED * delta;
  if (figure_) figure_->set_rotation({0.0f, float(yaw_), 0.0f});
  supply_wait_ -= delta;
  // The wait starts at 0, so the first visible frame fills the supplies at once; later updates
  // come about every 0.5 seconds.
  if (supply_wait_ <= 0.0) {
    refresh_supplies();
    supply_wait_ = SUPPLY_EVERY;
  }
}

}  // namespace zerav
