/*
 * Turns the daily record into plain rows and cards, then draws widgets from them. The static
 * functions rows and view_of decide captions, counts and which buttons are enabled; each refresh
 * throws the old widgets away and builds new ones from that result. The constructors make only the
 * lasting frame around them. Pressing a button changes nothing here: it emits claim_requested, and
 * the screen shows the outcome when refresh runs with a changed record.
 */
#include "ui/daily_screens.hpp"

#include "shared/missions.hpp"
#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

// Entries that are not text are skipped, so a malformed list cannot match or be read as the wrong
// type.
bool listed(const List& list, std::string_view id) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Value& v) { return v.is_text() && v.as_text() == id; });
}

// Puts each part of a comma-separated text on its own line, for the narrow check-in cards. In "a,
// b, c" the first match at 1 becomes a line break, the search goes on from 2 and finds the next
// match at 3.
std::string lines_of(std::string text) {
  for (size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", at + 1)) {
    text.replace(at, 2, "\n");
  }
  return text;
}

}  // namespace

// --- Daily missions -----------------------------------------------------------------------------

std::vector<MissionsScreen::Row> MissionsScreen::rows(const Dict& daily) {
  std::vector<Row> out;
  if (daily.empty()) return out;
  const Dict& progress = daily.sub("progress");
  for (const Missions::Mission& m : Missions::MISSIONS) {
    Row r;
    r.id = std::string(m.id);
    r.title = std::string(m.title);
    r.reward = "Premio: " + Missions::describe(Missions::reward_record(m.reward));
    // A goal of at least 1 keeps the clamp below valid, as its lower bound may not exceed the
    // upper one, and gives the progress bar a length above zero.
    r.goal = std::max<int64_t>(1, m.goal);
    // Progress beyond the goal is cut off: 7 of 5 shows as 5 of 5. A mission missing from the
    // record counts as 0.
    r.count = std::clamp<int64_t>(progress.get_int(m.id, 0), 0, r.goal);
    r.cashed = listed(daily.sub_list("claimed"), m.id);
    r.caption = r.cashed ? "Cobrado" : "Cobrar";
    // Separate from the caption: an unfinished mission also reads "Cobrar", and it is this flag
    // that disables its button.
    r.enabled = Missions::can_claim(daily, m.id);
    out.push_back(std::move(r));
  }
  return out;
}

MissionsScreen::MissionsScreen() : GameScreen("missions", "Misiones del día") {
  build(title());
  auto& col = body->make_child<ui::VBoxContainer>("Misiones");
  col.set_custom_minimum_size({760.0f, 0.0f});
  auto& scroll = col.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  list_ = &scroll.make_child<ui::VBoxContainer>("Lista");
  list_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  list_->add_theme_constant_override("separation", 8);
}

// Both the widgets and shown_ are emptied before the check for an empty record, so no old rows
// remain and shown_ holds no pointers to discarded widgets.
void MissionsScreen::refresh() {
  clear(*list_);
  shown_.clear();
  const std::vector<Row> all = rows(daily);
  if (all.empty()) return;
  for (const Row& r : all) {
    auto& card = list_->make_child<ui::PanelContainer>("Mision");
    card.add_theme_stylebox_override("panel", UI::box(UI::NIGHT_LOW, 10));
    auto& row = card.make_child<ui::HBoxContainer>("Fila");
    row.add_theme_constant_override("separation", 12);
    auto& info = row.make_child<ui::VBoxContainer>("Datos");
    info.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    ui::Label& title = text(info, r.title, 17, r.cashed ? UI::MUTED : UI::BONE);
    text(info, r.reward, 14, UI::MUTED);
    auto& bar = info.make_child<StatBar>();
    bar.color = UI::JADE;
    bar.max_value = double(r.goal);
    bar.set_value(double(r.count));
    bar.set_custom_minimum_size({0.0f, 16.0f});
    auto& b = row.make_child<ui::Button>("Cobrar");
    b.set_custom_minimum_size({120.0f, 0.0f});
    b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    // The handler outlives this call while the rows are local to it, so it needs its own copy of
    // the id.
    const std::string id = r.id;
    button(b, r.caption, [this, id] { claim_requested.emit(id); });
    b.set_disabled(!r.enabled);
    shown_.push_back({&title, &b});
  }
  text(*list_, FOOTER, 14, UI::MUTED);
}

// --- Check-in -----------------------------------------------------------------------------------

CheckinScreen::View CheckinScreen::view_of(const Dict& daily) {
  // Without a record the default view is returned, with no cards; refresh stops before using it.
  View v;
  if (daily.empty()) return v;
  const int current = Missions::checkin_index(daily);
  v.open = Missions::can_check_in(daily);
  v.caption = std::string(v.open ? CLAIM : TOMORROW);
  for (int i = 0; i < int(Missions::CHECKIN.size()); ++i) {
    Card c;
    c.day = fmt::format("Día {}", i + 1);
    c.reward = lines_of(Missions::describe(Missions::reward_record(Missions::CHECKIN[size_t(i)])));
    c.current = i == current;
    // Boxes before the current one count as cashed, and the current one does too once no claim is
    // open. With index 2 and a claim open, days 1 and 2 read "Cobrado" and day 3 "Hoy"; with the
    // claim closed, day 3 reads "Cobrado" as well.
    c.cashed = i < current || (c.current && !v.open);
    c.state = c.cashed ? "Cobrado" : (c.current ? "Hoy" : "");
    v.cards.push_back(std::move(c));
  }
  return v;
}

CheckinScreen::CheckinScreen() : GameScreen("events", "Eventos") {
  build(title());
  auto& col = body->make_child<ui::VBoxContainer>("Calendario");
  col.set_alignment(ui::BoxAlign::CENTER);
  col.add_theme_constant_override("separation", 16);
  text(col, "Siete días en el valle", 24, UI::GOLD_LIGHT, true);
  text(col, "Cada día que entrás podés cobrar una casilla. Si faltás, no se pierde la cuenta.", 16,
       UI::MUTED);
  cards_ = &col.make_child<ui::HBoxContainer>("Casillas");
  cards_->add_theme_constant_override("separation", 10);
  claim_ = &col.make_child<ui::Button>("Cobrar");
  claim_->set_custom_minimum_size({260.0f, 0.0f});
  claim_->set_h_size_flags(ui::SIZE_SHRINK_CENTER);
  // The id is fixed because the claim button always stands for the current box; the cards
  // themselves cannot be pressed.
  button(*claim_, CLAIM, [this] { claim_requested.emit("checkin"); });
}

void CheckinScreen::refresh() {
  clear(*cards_);
  if (daily.empty()) return;
  view_ = view_of(daily);
  for (const Card& c : view_.cards) {
    auto& card = cards_->make_child<ui::PanelContainer>("Casilla");
    card.set_custom_minimum_size({130.0f, 170.0f});
    // The highlight follows the current box and not its claim, so the box keeps its gold edge
    // after being cashed.
    card.add_theme_stylebox_override(
        "panel", c.current ? UI::box(ui::rgb(0x1c2238), 10, UI::GOLD) : UI::box(UI::NIGHT_LOW, 10));
    if (c.cashed) card.set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.8f));
    auto& inner = card.make_child<ui::VBoxContainer>("Contenido");
    inner.add_theme_constant_override("separation", 8);
    text(inner, c.day, 18, c.current ? UI::GOLD_LIGHT : UI::BONE, true);
    auto& reward = text(inner, c.reward, 14, UI::BONE);
    reward.set_autowrap(true);
    reward.set_v_size_flags(ui::SIZE_EXPAND_FILL);
    text(inner, c.state, 15, c.cashed ? UI::JADE : UI::GOLD_LIGHT);
  }
  // Unlike the cards, this button is made once in the constructor, so a refresh only changes its
  // caption and state.
  claim_->set_text(view_.caption);
  claim_->set_disabled(!view_.open);
}

}  // namespace zerav
