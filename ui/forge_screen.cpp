/*
 * Lets the player pick a gear slot on a wheel and craft a piece for it or refine the one worn
 * there. The chosen slot drives the page: choose() stores it, refresh() rebuilds the cells and
 * refresh_status() derives captions and button states from gear and status. Presses change no gear
 * here; they leave through item_requested, and show_result() displays a crafted item handed to it.
 * The static functions build texts and checks from their arguments alone.
 */
#include "ui/forge_screen.hpp"

#include "engine/core/tween.hpp"
#include "shared/items.hpp"
#include "shared/progression.hpp"
#include "ui/item_slot.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

namespace zerav {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
// Forty degrees between slots, in radians. The spacing is fixed and does not follow the number of
// slots: nine fill the circle, and more would overlap.
constexpr float STEP = 40.0f * PI / 180.0f;

// The angle of slot i on the wheel: the first at the top, the others clockwise.
float angle_of(size_t i) {
  return -0.5f * PI + STEP * float(i);
}

}  // namespace

// The slot wheel: its rings and spokes under the cells.
class ForgeScreen::Wheel : public ui::Control {
 public:
  explicit Wheel(const ForgeScreen& owner) : ui::Control("Rueda"), owner_(owner) {
    set_custom_minimum_size(glm::vec2(WHEEL));
    set_mouse_filter(ui::MouseFilter::PASS);
  }

 protected:
  void draw(ui::Canvas& c) override {
    const glm::vec2 o(size() * 0.5f);
    c.draw_circle(o, RADIUS, UI::GOLD_DIM, false, 2.0f);
    c.draw_circle(o, RADIUS - 46.0f, ui::with_alpha(UI::CRYSTAL, 0.45f), false, 1.0f);
    c.draw_circle(o, RADIUS + 46.0f, ui::with_alpha(UI::GOLD_DIM, 0.35f), false, 1.0f);
    for (size_t i = 0; i < Items::SLOTS.size(); ++i) {
      const glm::vec2 d(std::cos(angle_of(i)), std::sin(angle_of(i)));
      // The chosen slot's spoke is the bright one; the choice is read from the screen at draw
      // time.
      const float a = i == owner_.chosen() ? 0.8f : 0.2f;
      c.draw_line(o + d * 70.0f, o + d * 116.0f, ui::with_alpha(UI::CRYSTAL, a), 2.0f, true);
    }
  }

 private:
  const ForgeScreen& owner_;
};

// --- Pure captions ------------------------------------------------------------------------------

ForgeScreen::Refine ForgeScreen::refine_of(const Dict& worn, const Dict& status) {
  if (worn.empty()) return {"Refinar", std::string(NO_PIECE), false};
  // Clamping keeps a damaged or missing plus inside the range used below.
  const int64_t plus = std::clamp<int64_t>(worn.get_int("plus"), 0, Items::MAX_PLUS);
  const bool broken = worn.get_bool("broken");
  // Leaving here at the maximum also keeps the CHANCE lookup below it. A piece both broken and at
  // the maximum is captioned as broken.
  if (plus >= Items::MAX_PLUS || broken) {
    return {broken ? "Fracturada" : "Refinado al máximo",
            "Reparala o trascendela desde Equipo (I).", false};
  }
  const Dict price = Items::upgrade_cost(worn);
  // The chance is looked up by the current plus, while the caption names the next: a +3 piece
  // reads +4, and a chance of 0.35 would read 35%.
  return {fmt::format("Refinar puesta a +{}  ({}%)", plus + 1,
                      int64_t(std::round(Items::CHANCE[size_t(plus)] * 100.0))),
          "Cuesta: " + Progression::describe(price), Items::can_pay(price, status)};
}

std::string ForgeScreen::materials_text(size_t slot, const Dict& status) {
  // The modulo keeps an index past the last slot from reading outside the names.
  return fmt::format("{}\n\nCristal Zerav   {} / {}\nHierro Abisal   {} / {}",
                     Items::SLOT_NAMES[slot % Items::SLOT_NAMES.size()], status.get_int("crystals"),
                     Items::CRAFT_CRYSTALS, status.get_int("steel"), Items::CRAFT_STEEL);
}

std::string ForgeScreen::odds_text() {
  std::string out = "Probabilidades:";
  for (size_t r = 0; r < Items::RARITY_NAMES.size(); ++r) {
    // Weights are printed as they stand, without dividing by their sum, so they read as
    // percentages only while they total about 100. There must be one for each rarity name.
    out += fmt::format("\n{} {}%", Items::RARITY_NAMES[r],
                       int64_t(std::round(Items::CRAFT_WEIGHTS[r])));
  }
  return out;
}

bool ForgeScreen::can_craft(const Dict& gear, const Dict& status) {
  // Empty gear disables crafting whatever the materials.
  return !gear.empty() &&
         Items::can_craft(gear, status.get_int("crystals"), status.get_int("steel"));
}

// --- The screen ---------------------------------------------------------------------------------

ForgeScreen::ForgeScreen() : GameScreen("forge", "Fragua") {
  // The hero comes before the page, because building it ends in refresh(), which copies the hero
  // into the cells.
  hero = "kaelen";
  build_page();
}

void ForgeScreen::build_page() {
  build(title());
  wheel_ = &body->make_child<Wheel>(*this);
  wheel_->set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  auto& side = body->make_child<ui::VBoxContainer>("Lado");
  side.set_custom_minimum_size({320.0f, 0.0f});
  side.set_alignment(ui::BoxAlign::CENTER);
  side.add_theme_constant_override("separation", 16);
  materials_ = &text(side, "", 18, UI::BONE);
  text(side, odds_text(), 15, UI::MUTED);
  craft_ = &button(side.make_child<ui::Button>("Fabricar"), "Fabricar",
                   [this] { item_requested.emit("craft", int64_t(chosen_)); });
  refine_ = &button(side.make_child<ui::Button>("Refinar"), "Refinar", [this] {
    // The worn piece is looked up at the press, so the request carries the uid for the slot and
    // gear of that moment.
    const int64_t uid = Items::worn(gear, Items::SLOTS[chosen_]).get_int("uid");
    item_requested.emit("upgrade", uid);
  });
  note_ = &text(side, "", 14, UI::MUTED);
  note_->set_autowrap(true);
  result_ = &text(side, "", 18, UI::BONE, true);
  result_->set_autowrap(true);
  result_->set_outline_size(3);
  // Last, because refresh() writes to the wheel, labels and buttons created above.
  refresh();
}

void ForgeScreen::set_hero(std::string_view id) {
  // The same hero again would rebuild the cells for nothing.
  if (id == hero) return;
  GameScreen::set_hero(id);
  refresh();
}

void ForgeScreen::choose(size_t slot) {
  chosen_ = slot % Items::SLOTS.size();
  refresh();
}

void ForgeScreen::refresh() {
  clear(*wheel_);
  // These are plain pointers to children of the wheel, so they are dropped together with the
  // cells.
  cells_.clear();
  const glm::vec2 o(WHEEL * 0.5f);
  const auto cell = [this](std::string_view slot, float side, glm::vec2 centre) -> ItemSlot& {
    auto& c = wheel_->make_child<ItemSlot>();
    c.hero = hero;
    c.slot = std::string(slot);
    // Cells show a blank item of their slot, not the piece the hero wears, so a change of gear
    // alone needs only refresh_status().
    c.item = Items::new_item(0, slot, 0, 0, 0);
    c.round_shape = true;
    c.set_side(side);
    c.set_rect(ui::Rect2(centre - glm::vec2(side * 0.5f), glm::vec2(side)));
    return c;
  };
  centre_ = &cell(Items::SLOTS[chosen_], CENTRE_SIDE, o);
  // The large centre cell is a picture of the choice; selection is left to the cells on the ring.
  centre_->set_mouse_filter(ui::MouseFilter::IGNORE);
  for (size_t i = 0; i < Items::SLOTS.size(); ++i) {
    const glm::vec2 d(std::cos(angle_of(i)), std::sin(angle_of(i)));
    ItemSlot& c = cell(Items::SLOTS[i], CELL_SIDE, o + d * RADIUS);
    c.selected = i == chosen_;
    c.set_tooltip_text(std::string(Items::SLOT_NAMES[i]));
    c.pressed.connect(*this, [this, i] { choose(i); });
    cells_.push_back(&c);
  }
  // The spokes highlight the choice too, so the wheel is redrawn along with the new cells.
  wheel_->queue_redraw();
  refresh_status();
}

void ForgeScreen::refresh_status() {
  materials_->set_text(materials_text(chosen_, status));
  craft_->set_disabled(!can_craft(gear, status));
  // Without gear the empty record makes refine_of() return the no-piece note and a disabled
  // button.
  const Dict worn = gear.empty() ? Dict{} : Items::worn(gear, Items::SLOTS[chosen_]);
  const Refine r = refine_of(worn, status);
  refine_->set_text(r.caption);
  refine_->set_disabled(!r.enabled);
  note_->set_text(r.note);
}

void ForgeScreen::show_result(const Dict& item) {
  GameScreen::show_result(item);
  // Clamped because it indexes the colour table: a rarity below zero takes the first colour, one
  // too high the last.
  const int64_t rarity = std::clamp<int64_t>(item.get_int("rarity"), 0, Items::RARITIES - 1);
  result_->set_text("Salió: " + Items::name_of(item, hero));
  result_->add_theme_color_override("font_color",
                                    UI::hex_color(Items::RARITY_COLORS[size_t(rarity)]));
  // Hidden at once, so the new text does not flash at full strength before the fade begins.
  result_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
  // Outside the tree the result is shown directly, without a tween.
  if (!is_inside_tree()) {
    result_->set_modulate(ui::Color(1.0f));
    return;
  }
  fade_.kill();  // a second result fades in on its own
  auto& t = create_tween();
  t.property([this](float a) { result_->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a)); }, 0.0f, 1.0f,
             RESULT_FADE)
      .ease(Ease::QUAD_OUT);
  fade_ = t.handle();
}

}  // namespace zerav
