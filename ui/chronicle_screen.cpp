/*
 * Builds one row per story chapter from the list of seen scenes and the quest state, then draws
 * each row as a card. Data enters through set_story(), which cleans and keeps it; refresh()
 * derives the rows afresh and replaces the cards and their buttons together.
 */
#include "ui/chronicle_screen.hpp"

#include "shared/cinematics.hpp"
#include "shared/quest_db.hpp"
#include "ui/ui_style.hpp"

namespace zerav {

std::vector<ChronicleScreen::Row> ChronicleScreen::rows(const List& seen, const Dict& quest) {
  const int reached = Cinematics::reached(quest);
  // No current quest means the story is finished: no chapter is then current and all read
  // "Completo", whatever `reached` says.
  const bool complete = QuestDb::current(quest).empty();
  std::vector<Row> out;
  for (int chapter = Cinematics::FIRST; chapter <= Cinematics::LAST; ++chapter) {
    Row r;
    r.chapter = chapter;
    r.title = Cinematics::title(chapter);
    r.reached = chapter <= reached;
    r.current = !complete && chapter == reached;
    // With `reached` at 3 in an unfinished story, chapter 2 is "Completo", 3 "En curso" and 4 "Por
    // llegar".
    r.state = complete || chapter < reached ? "Completo" : (r.current ? "En curso" : "Por llegar");
    r.replay = Cinematics::can_replay(seen, chapter, quest);
    out.push_back(std::move(r));
  }
  return out;
}

ChronicleScreen::ChronicleScreen() : GameScreen("chronicle", "Crónica") {
  quest_ = QuestDb::new_state();
  build(title());
  auto& col = body->make_child<ui::VBoxContainer>("Capitulos");
  col.set_custom_minimum_size({760.0f, 0.0f});
  col.add_theme_constant_override("separation", 12);
  list_ = &col.make_child<ui::VBoxContainer>("Lista");
  list_->add_theme_constant_override("separation", 8);
  text(col, FOOTER, 14, UI::MUTED);
}

void ChronicleScreen::set_story(const Dict& data) {
  GameScreen::set_story(data);
  seen_ = Cinematics::sanitize(data.get("cinematics"));
  // A record without a quest puts the state back to a new one instead of keeping the former.
  quest_ = data.has("quest") ? QuestDb::sanitize(data.get("quest")) : QuestDb::new_state();
  if (is_visible()) refresh();
}

void ChronicleScreen::refresh() {
  clear(*list_);
  // These raw pointers belong to the cards just cleared, so both lists must be emptied together.
  buttons_.clear();
  rows_ = rows(seen_, quest_);
  for (const Row& r : rows_) {
    auto& card = list_->make_child<ui::PanelContainer>("Capitulo");
    card.add_theme_stylebox_override(
        "panel", UI::box(UI::NIGHT_LOW, 10, r.current ? UI::GOLD : UI::GOLD_DIM));
    auto& row = card.make_child<ui::HBoxContainer>("Fila");
    row.add_theme_constant_override("separation", 12);
    auto& title = text(row, r.title, 18, r.reached ? UI::BONE : UI::MUTED, true);
    title.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    title.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    auto& word = text(row, r.state, 15, r.current ? UI::JADE : UI::MUTED);
    word.set_custom_minimum_size({110.0f, 0.0f});
    word.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    auto& b = row.make_child<ui::Button>("Ver");
    b.set_custom_minimum_size({140.0f, 0.0f});
    // Copied because `r` refers into rows_, which the next refresh() replaces.
    const int64_t chapter = r.chapter;
    button(b, "Ver escena", [this, chapter] { cinematic_requested.emit(chapter); });
    b.set_disabled(!r.replay);
    buttons_.push_back(&b);
  }
}

}  // namespace zerav
