/*
 * Shows what an NPC says, what the player still lacks for a chapter and the services on offer. The
 * open method chooses the text, adds the missing rows and builds a button for each offer that
 * services works out from the player's progress; complete shows only a quest's closing words.
 * Buttons emit either a purchase or a shortcut and change nothing themselves. Old rows are freed
 * late, so code that reads the children has to skip those already queued. Each filling ends with
 * fit, which sizes the box upwards from the bottom of its parent.
 */
#include "ui/dialog_box.hpp"

#include "engine/ui/text_layout.hpp"
#include "shared/npc_db.hpp"
#include "shared/progression.hpp"
#include "shared/quest_db.hpp"
#include "shared/skill_db.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace zerav {

namespace {

const ui::Color LACKING = ui::rgb(0xf0b0a0);
constexpr float NAME_SIZE = 19.0f;
constexpr float TEXT_SIZE = 16.0f;
constexpr float BUTTON_TEXT = 14.0f;

ui::Label& label(ui::Control& parent, std::string_view name, float size, const ui::Color& colour) {
  auto& l = parent.make_child<ui::Label>(std::string(name));
  l.add_theme_font_override("font", UI::sans());
  l.add_theme_font_size_override("font_size", size);
  l.add_theme_color_override("font_color", colour);
  return l;
}

ui::Button& button(ui::Control& parent, const std::string& caption) {
  auto& b = parent.make_child<ui::Button>("Boton", caption);
  b.add_theme_font_size_override("font_size", BUTTON_TEXT);
  b.set_focus_mode(ui::FocusMode::NONE);
  b.set_custom_minimum_size({0.0f, DialogBox::BUTTON_HEIGHT});
  return b;
}

}  // namespace

DialogBox::DialogBox() : ui::PanelContainer("Dialogo") {
  add_theme_stylebox_override("panel", UI::box(ui::rgb(0x15121c, 0.95f), 12, UI::GOLD_DIM));
  set_anchors(0.5f, 1.0f, 0.5f, 1.0f);
  // Seeded from the clock, so the spoken lines vary between runs; the generator is used only to
  // pick a line in open.
  random_ = std::make_unique<Pcg32>(
      uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));

  auto& column = make_child<ui::VBoxContainer>("Columna");
  column.add_theme_constant_override("separation", 8.0f);
  auto& header = column.make_child<ui::HBoxContainer>("Cabecera");
  header.add_theme_constant_override("separation", 10.0f);
  name_ = &label(header, "Nombre", NAME_SIZE, ui::lightened(UI::GOLD, 0.35f));
  name_->add_theme_font_override("font", UI::serif());
  name_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  close_ = &button(header, "Cerrar");
  // Closing only hides the box; its rows stay until the next open or complete clears them.
  close_->pressed.connect(*this, [this] { hide(); });

  text_ = &label(column, "Texto", TEXT_SIZE, UI::BONE);
  text_->set_autowrap(true);
  missing_ = &column.make_child<ui::VBoxContainer>("Faltas");
  missing_->add_theme_constant_override("separation", 6.0f);
  grid_ = &column.make_child<ui::GridContainer>("Servicios");
  grid_->set_columns(2);
  grid_->add_theme_constant_override("h_separation", 8.0f);
  grid_->add_theme_constant_override("v_separation", 8.0f);
  hide();
}

// An action without an entry in the table is returned as it is, so its button still shows some
// text.
std::string DialogBox::shortcut_name(std::string_view action) {
  for (const auto& [id, caption] : SHORTCUT_NAMES) {
    if (id == action) return std::string(caption);
  }
  return std::string(action);
}

// Lists what a service offers for the given progress, without touching the widgets. Forge and
// board give one shortcut each, which needs no progress; the other services give purchases, and an
// unknown service gives an empty list.
std::vector<DialogBox::Offer> DialogBox::services(std::string_view service, const Dict& raw,
                                                  std::string_view hero) {
  std::vector<Offer> out;
  if (service == "forge") return {{"Abrir Fragua (C)", "forge", "", false}};
  if (service == "board") return {{"Tablero de Encargos", "board", "", false}};
  // The captions and prices below, and the grades used as array indices, are read from this
  // cleaned copy and not from the raw record.
  const Dict progress = Progression::sanitize(Value(raw));
  const auto offer = [&](std::string caption, std::string_view kind, std::string_view id) {
    const Dict price = Progression::cost(progress, kind, id);
    // An empty price means there is nothing to buy, so no button is made. Otherwise the price goes
    // on a second line of the caption.
    if (price.empty()) return;
    out.push_back(
        {caption + "\n" + Progression::describe(price), std::string(kind), std::string(id), true});
  };
  if (service == "meridian") {
    // The caption names the level being bought: at meridian 3 it reads "Nv. 4". The pillars below
    // count the same way.
    offer(fmt::format("Meridiano Nv. {}", progress.get_int("meridian") + 1), "meridian", "");
    const Dict& loadout = progress.sub("loadout");
    for (std::string_view slot : Progression::SKILL_IDS) {
      // The name depends on the technique placed in the slot, but the purchase is made for the
      // slot's id.
      const std::string name = Skills::equipped(hero, slot, loadout).get_text("name");
      offer(fmt::format("{} [{}] → {}", name,
                        Progression::GRADE_NAMES[size_t(Progression::skill_grade(progress, slot))],
                        Progression::next_label(progress, slot)),
            "skill", slot);
    }
    std::string ultimate(Skills::ultimate(hero));
    if (ultimate.empty()) ultimate = "Definitiva";
    offer(fmt::format("{} [{}] → {}", ultimate,
                      Progression::GRADE_NAMES[size_t(
                          Progression::skill_grade(progress, Progression::ULTIMATE))],
                      Progression::next_label(progress, Progression::ULTIMATE)),
          "skill", Progression::ULTIMATE);
    // Starts at 1, so the first book of the table gets no fusing offer.
    for (size_t i = 1; i < Progression::BOOKS.size(); ++i) {
      const std::string_view book = Progression::BOOKS[i];
      offer(fmt::format("Fundir: Libro {} (tenés {})", Progression::BOOK_GRADES[i],
                        std::max<int64_t>(0, progress.get_int(book))),
            "fuse", book);
    }
  } else if (service == "pillars") {
    for (const Progression::Named& p : Progression::PILLARS) {
      offer(fmt::format("Pilar de {} Nv. {}", p.text, progress.sub("pillars").get_int(p.id) + 1),
            "pillar", p.id);
    }
  } else if (service == "shop") {
    offer(fmt::format("{} pociones de cada tipo", Progression::SHOP_POTIONS), "shop", "");
    for (const Progression::Good& g : Progression::FORGE_GOODS) {
      offer(fmt::format("{} (tenés {})", Progression::resource_name(g.key),
                        std::max<int64_t>(0, progress.get_int(g.key))),
            "goods", g.key);
    }
  }
  return out;
}

void DialogBox::clear() {
  for (ui::Control* holder :
       {static_cast<ui::Control*>(missing_), static_cast<ui::Control*>(grid_)}) {
    // Rows are only queued here and remain children until they are freed, so the count does not
    // shrink during the loop.
    for (size_t i = holder->child_count(); i-- > 0;) {
      // A row may be going away from inside its own button's press: freed at the frame's end.
      auto* c = dynamic_cast<ui::Control*>(holder->child(i));
      if (!c || c->is_queued_for_deletion()) continue;
      // Hidden at once, because new rows are often added in the same frame and the old ones would
      // show beside them.
      c->hide();
      c->queue_free();
    }
  }
  offers_.clear();
}

// The text must stay the first child and the button the second: missing_rows reads them by
// position.
void DialogBox::add_missing(const Dict& requirement) {
  auto& row = missing_->make_child<ui::HBoxContainer>("Falta");
  row.add_theme_constant_override("separation", 10.0f);
  auto& what = label(row, "Texto", TEXT_SIZE, LACKING);
  what.set_text("• " + requirement.get_text("text"));
  what.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  what.set_v_align(ui::VAlign::CENTER);
  const std::string action = requirement.get_text("action");
  ui::Button& go = button(row, shortcut_name(action));
  go.pressed.connect(*this, [this, action] { shortcut.emit(action); });
}

void DialogBox::fill_services(std::string_view service, const Dict& progress) {
  offers_ = services(service, progress, hero);
  for (const Offer& o : offers_) {
    ui::Button& b = button(*grid_, o.caption);
    b.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    // The button keeps its own copy, since offers_ is emptied and refilled while an old button may
    // still exist.
    const Offer copy = o;
    b.pressed.connect(*this, [this, copy] {
      // A purchase needs both kind and id, while a shortcut sends just the kind as its action.
      if (copy.purchase) {
        buy_requested.emit(copy.kind, copy.id);
      } else {
        shortcut.emit(copy.kind);
      }
    });
  }
}

// Chooses among three texts: the quest's introduction if this NPC gives the current quest and
// nothing is missing, the locked text with a list if something is, and otherwise a random line.
// The services are offered in each case.
void DialogBox::open(std::string_view npc_id, const Dict& story, const List& missing) {
  npc = std::string(npc_id);
  const NpcDb::Npc* who = NpcDb::find(npc);
  if (!who) return;  // callers pass ids of the table
  clear();
  const Dict& quest = QuestDb::current(QuestDb::sanitize(story.get("quest")));
  // The upper bound is part of the range, hence the minus 1; an NPC needs at least one line for it
  // to be valid.
  std::string text(who->lines[size_t(random_->range_int(0, int64_t(who->lines.size()) - 1))]);
  const bool gives = !quest.empty() && quest.get_text("giver") == npc;
  if (gives && missing.empty()) {
    text = fmt::format("{}\n\nObjetivo: {}.", quest.get_text("narration_intro"),
                       quest.get_text("guide"));
  } else if (gives) {
    text = fmt::format("{}\n\nCapítulo {} bloqueado. Te falta:", who->locked,
                       quest.get_int("chapter"));
    for (const Value& m : missing) {
      // An entry that is not a dictionary is passed over, though it still counts towards the
      // chapter being locked.
      if (m.is_dict()) add_missing(m.dict());
    }
  }
  name_->set_text(fmt::format("{} · {}", who->name, who->title));
  text_->set_text(text);
  fill_services(who->service, story.sub("progress"));
  show();
  fit();
}

// The speaker is the quest's giver; if the table does not know it, the name stays blank and the
// text is shown all the same. No services are filled in after the clearing, so the grid is empty.
void DialogBox::complete(const Dict& quest) {
  npc = quest.get_text("giver");
  const NpcDb::Npc* who = NpcDb::find(npc);
  clear();
  name_->set_text(who ? fmt::format("{} · {}", who->name, who->title) : std::string());
  text_->set_text(quest.get_text("narration_complete"));
  show();
  fit();
}

void DialogBox::fit() {
  // The wrapped text's height is known before layout: the box can be sized at once.
  const auto lines = ui::wrap_text(*UI::sans(), text_->text(), TEXT_SIZE, {.width = WRAP});
  // An empty text still reserves one line, so the box does not collapse around it.
  text_->set_custom_minimum_size(
      {WRAP, UI::sans()->line_height(TEXT_SIZE) * float(std::max<size_t>(lines.size(), 1))});
  update_minimum_size();
  const glm::vec2 want = glm::max(combined_minimum_size(), glm::vec2(MIN_WIDTH, 0.0f));
  // The lower edge stays BOTTOM_GAP above the parent's bottom and the box grows upwards. A wanted
  // size of 600 by 200 gives x from -300 to 300 and a top edge 200 above the lower one.
  set_offsets(-want.x * 0.5f, -BOTTOM_GAP - want.y, want.x * 0.5f, -BOTTOM_GAP);
  // Once the frame's layout has settled (wide buttons, rows just made) it is sized again.
  call_deferred([this] {
    // Measured afresh instead of reusing the earlier size, which may be out of date by then.
    const glm::vec2 now = glm::max(combined_minimum_size(), glm::vec2(MIN_WIDTH, 0.0f));
    set_offsets(-now.x * 0.5f, -BOTTOM_GAP - now.y, now.x * 0.5f, -BOTTOM_GAP);
  });
}

// Gives each row as its text and its button's caption with " | " between them. Rows queued by
// clear are skipped, or the previous NPC's would be listed too.
std::vector<std::string> DialogBox::missing_rows() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < missing_->child_count(); ++i) {
    auto* row = dynamic_cast<ui::Control*>(missing_->child(i));
    if (!row || row->is_queued_for_deletion()) continue;
    const auto* what = dynamic_cast<ui::Label*>(row->child(0));
    const auto* go = dynamic_cast<ui::Button*>(row->child(1));
    out.push_back((what ? what->text() : "") + " | " + (go ? go->text() : ""));
  }
  return out;
}

// Returns the live service buttons in the order of the offers they were made from.
std::vector<ui::Button*> DialogBox::buttons() const {
  std::vector<ui::Button*> out;
  for (size_t i = 0; i < grid_->child_count(); ++i) {
    auto* b = dynamic_cast<ui::Button*>(grid_->child(i));
    if (b && !b->is_queued_for_deletion()) out.push_back(b);
  }
  return out;
}

}  // namespace zerav
