/*
 * Turns a hero's progress into three columns of texts and purchase buttons: meridians, pillars and
 * techniques. The static text helpers only read the progress passed to them, so they work without
 * a screen. set_progress and refresh_status both lead to refresh, which either updates the stage
 * line alone or has build_columns remake everything. Presses and technique choices leave through
 * buy_requested, and the shown progress changes only when set_progress is called again.
 */
#include "ui/cultivation_screen.hpp"

#include "shared/progression.hpp"
#include "shared/skill_db.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

namespace P = Progression;

// Turns a multiplier into a gain: 1.25 gives 25. Rounding matters because 1.15 - 1.0 falls
// slightly below 0.15 in floating point and would be cut to 14.
int64_t percent(double factor) {
  return int64_t(std::lround((factor - 1.0) * 100.0));
}

// Returns null for a hero without techniques, which callers must check.
const Skills::HeroTechniques* techniques_of(std::string_view hero) {
  for (const Skills::HeroTechniques& h : Skills::SKILLS)
    if (h.hero == hero) return &h;
  return nullptr;
}

// An id missing from the table is returned itself, so the line is never left blank.
std::string_view word_of(std::span<const CultivationScreen::Word> table, std::string_view id) {
  for (const auto& w : table)
    if (w.id == id) return w.text;
  return id;
}

}  // namespace

// --- Texts --------------------------------------------------------------------------------------

std::string CultivationScreen::stage_text(const Dict& progress, int64_t crystals) {
  const int64_t opened = progress.get_int("meridian");
  // Five nodes make a stage by integer division: 0 to 4 opened is stage 1 and 12 is stage 3. At 50
  // the sum would be 11, so it is capped at 10.
  const int64_t stage = std::min<int64_t>(10, opened / 5 + 1);
  return fmt::format("Etapa {} de 10 · {} de {} nodos\nFlujo Vital {} · Hierbas {} · Cristal {}",
                     stage, opened, P::MAX_MERIDIAN, progress.get_int("flow"),
                     progress.get_int("herbs"), crystals);
}

std::string CultivationScreen::bonus_text(const Dict& progress) {
  const Dict b = P::meridian_bonus(progress);
  // Missing factors default to 1.0 and read as +0%. The critical rate is not a multiplier, so it
  // is printed directly, without percent.
  return fmt::format("Vida +{}% · Chi +{}% · Ataque +{}%\nDefensa +{}% · Crítico +{:.1f}%",
                     percent(b.get_float("hp", 1.0)), percent(b.get_float("chi", 1.0)),
                     percent(b.get_float("atk", 1.0)), percent(b.get_float("def", 1.0)),
                     b.get_float("crit_rate"));
}

// Decides between three outcomes: an empty price gives a plain text, a pillar with unmet
// requirements gives a disabled button naming them, and the rest give an enabled button with the
// price. Whether the player can afford it is not checked here.
CultivationScreen::Offer CultivationScreen::offer(const Dict& progress, std::string_view kind,
                                                  std::string_view id, std::string_view caption) {
  const Dict price = P::cost(progress, kind, id);
  if (price.empty()) return {std::string(TOP), false, false};
  if (kind == "pillar") {
    const std::string missing = P::missing_pillars(progress, id);
    if (!missing.empty()) return {fmt::format("Antes subí {}", missing), true, false};
  }
  return {fmt::format("{}  ({})", caption, P::describe(price)), true, true};
}

std::string CultivationScreen::pace_text(const Dict& progress, std::string_view slot) {
  const int64_t chi = percent(P::chi_factor(progress, slot));
  // The cooldown factor shrinks as it improves, so the saving is counted down from 1: a factor of
  // 0.9 gives 10.
  const int64_t wait = int64_t(std::lround((1.0 - P::cooldown_factor(progress, slot)) * 100.0));
  // The attack slot shows only its wait, so any chi gain is left out of its text.
  if (slot == "attack") return wait > 0 ? fmt::format("espera -{}%", wait) : "espera base";
  if (chi > 0 || wait > 0) return fmt::format("Chi +{}% · espera -{}%", chi, wait);
  return "Chi y espera base";
}

std::string CultivationScreen::slot_line(const Dict& progress, std::string_view slot) {
  return fmt::format("{} · {} [{}] · {}", word_of(SLOT_NAMES, slot), P::skill_label(progress, slot),
                     P::GRADE_NAMES[size_t(P::skill_grade(progress, slot))],
                     pace_text(progress, slot));
}

std::string CultivationScreen::ultimate_line(const Dict& progress, std::string_view hero) {
  return fmt::format("Definitiva · {} · {} [{}] · carga +{}%", Skills::ultimate(hero),
                     P::skill_label(progress, P::ULTIMATE),
                     P::GRADE_NAMES[size_t(P::skill_grade(progress, P::ULTIMATE))],
                     percent(P::charge_factor(progress)));
}

std::string CultivationScreen::pillar_line(const Dict& progress, std::string_view id) {
  std::string_view effect;
  for (const P::Named& e : P::PILLAR_EFFECTS)
    if (e.id == id) effect = e.text;
  return fmt::format("Pilar de {} · Nv. {} — {}", P::pillar_name(id),
                     progress.sub("pillars").get_int(id), effect);
}

// Entries keep the order of the hero's technique list. build_columns relies on this, as the
// position in the list is also the number stored in the loadout and sent when equipping.
std::vector<std::string> CultivationScreen::technique_choices(std::string_view hero) {
  std::vector<std::string> out;
  const Skills::HeroTechniques* h = techniques_of(hero);
  if (!h) return out;
  for (const Skills::Technique& t : h->techniques)
    out.push_back(fmt::format("{} ({})", t.name, word_of(SHAPE_NAMES, t.shape)));
  return out;
}

// --- The screen ---------------------------------------------------------------------------------

CultivationScreen::CultivationScreen() : GameScreen("cultivo", "Cultivo") {
  hero = "kaelen";
  build(title());
  const std::array<std::pair<const char*, float>, 3> cols = {
      {{"Meridianos", 330.0f}, {"Pilares", 350.0f}, {"Tecnicas", 470.0f}}};
  body->add_theme_constant_override("separation", 24);
  // The columns are made once and kept; build_columns only replaces their contents. They stay
  // empty until there is progress to show.
  for (size_t i = 0; i < cols.size(); ++i) {
    auto& col = body->make_child<ui::VBoxContainer>(cols[i].first);
    col.set_custom_minimum_size({cols[i].second, 0.0f});
    col.add_theme_constant_override("separation", 8);
    columns_[i] = &col;
  }
}

void CultivationScreen::set_progress(const Dict& value) {
  progress_ = value;
  // While hidden, the progress is only stored.
  if (is_visible()) refresh();
}

void CultivationScreen::refresh_status() {
  refresh();
}

void CultivationScreen::refresh() {
  if (progress_.empty()) return;
  // Only the crystal count of the screen status is shown: a change of it alone (every mining
  // tick) updates that line in place, so an open technique list stays open.
  const Dict shown{{"progress", progress_}, {"hero", hero}};
  // The stage_ check makes sure a first build has happened before its label is written to. A
  // different hero also fails the comparison and forces a full build.
  if (shown == built_ && stage_) {
    stage_->set_text(stage_text(progress_, status.get_int("crystals")));
    return;
  }
  built_ = shown;
  build_columns();
}

void CultivationScreen::add_offer(ui::VBoxContainer& col, std::string_view kind,
                                  std::string_view id, std::string_view caption) {
  const Offer o = offer(progress_, kind, id, caption);
  if (!o.button) {
    text(col, o.caption, 15, UI::MUTED);
    return;
  }
  // The handler runs long after this call, so it keeps its own strings instead of the views.
  const std::string k(kind), i(id);
  auto& b = button(col.make_child<ui::Button>("Oferta"), o.caption,
                   [this, k, i] { buy_requested.emit(k, i); });
  b.add_theme_font_size_override("font_size", 14);
  b.set_autowrap(true);
  b.set_disabled(!o.enabled);
}

void CultivationScreen::build_columns() {
  ++builds_;
  for (ui::VBoxContainer* c : columns_) clear(*c);
  const auto heading = [this](ui::Control& col, std::string_view t) {
    text(col, t, 20, UI::GOLD_LIGHT, true);
  };

  ui::VBoxContainer& meridians = *columns_[0];
  heading(meridians, "Meridianos y Flujo Vital");
  // Clearing the column above discarded the previous label, so the pointer has to be renewed with
  // each build for refresh to write to a live one.
  stage_ = &text(meridians, stage_text(progress_, status.get_int("crystals")), 15, UI::BONE);
  text(meridians, bonus_text(progress_), 15, UI::JADE).set_autowrap(true);
  const int64_t opened = progress_.get_int("meridian");
  add_offer(meridians, "meridian", "", fmt::format("Abrir {}", P::node_name(opened)));

  ui::VBoxContainer& pillars = *columns_[1];
  heading(pillars, "Pilares del Valle");
  for (const P::Named& p : P::PILLARS) {
    text(pillars, pillar_line(progress_, p.id), 15, UI::BONE).set_autowrap(true);
    add_offer(pillars, "pillar", p.id,
              fmt::format("Subir a Nv. {}", progress_.sub("pillars").get_int(p.id) + 1));
  }

  ui::VBoxContainer& techniques = *columns_[2];
  // An unknown hero leaves this column empty, while the other two are already filled.
  if (!Skills::has(hero)) return;
  const Dict loadout = Skills::full_loadout(hero, progress_.sub("loadout"));
  const std::vector<std::string> choices = technique_choices(hero);
  heading(techniques, "Técnicas");
  text(techniques, "La ranura guarda su nivel y su espera;\nla técnica cambia la forma del golpe.",
       14, UI::MUTED);
  for (std::string_view slot : Skills::SLOTS) {
    text(techniques, slot_line(progress_, slot), 15, UI::BONE).set_autowrap(true);
    auto& pick = techniques.make_child<ui::OptionButton>("Tecnica");
    for (const std::string& c : choices) pick.add_item(c);
    const int current = int(loadout.get_int(slot));
    // Selected before the handler is connected, so setting the initial choice cannot send a
    // purchase.
    pick.select(current);
    pick.set_custom_minimum_size({0.0f, 40.0f});
    pick.set_focus_mode(ui::FocusMode::NONE);
    pick.add_theme_font_size_override("font_size", 15);
    const std::string s(slot);
    pick.item_selected.connect(*this, [this, s, current](int index) {
      if (index == current) return;  // the slot already holds it
      // Slot and index travel as one value: choosing the third technique for "attack" sends
      // "attack-2".
      buy_requested.emit("equip", fmt::format("{}-{}", s, index));
    });
  }
  text(techniques, ultimate_line(progress_, hero), 15, UI::GOLD_LIGHT).set_autowrap(true);
  text(techniques, FOOTER, 14, UI::MUTED).set_autowrap(true);
}

// Gives the texts in display order. The column must be 0, 1 or 2, as it is not checked.
std::vector<std::string> CultivationScreen::column_texts(size_t column) const {
  std::vector<std::string> out;
  for (Node* n : kept(*columns_[column])) {
    if (auto* l = dynamic_cast<ui::Label*>(n)) {
      out.push_back(l->text());
    } else if (auto* b = dynamic_cast<ui::Button*>(n)) {
      out.push_back(b->text());
    }
  }
  return out;
}

std::vector<ui::Button*> CultivationScreen::column_buttons(size_t column) const {
  std::vector<ui::Button*> out;
  for (Node* n : kept(*columns_[column])) {
    auto* b = dynamic_cast<ui::Button*>(n);
    // Technique pickers are left out explicitly, so only the offers are returned.
    if (b && !dynamic_cast<ui::OptionButton*>(n)) out.push_back(b);
  }
  return out;
}

// Counts the pickers from the top, so the number follows the order of Skills::SLOTS. The result is
// null when there are fewer, as with an unknown hero.
ui::OptionButton* CultivationScreen::choice(size_t slot) const {
  size_t seen = 0;
  for (Node* n : kept(*columns_[2])) {
    if (auto* o = dynamic_cast<ui::OptionButton*>(n)) {
      if (seen++ == slot) return o;
    }
  }
  return nullptr;
}

}  // namespace zerav
