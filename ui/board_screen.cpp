/*
 * Cleans each board event into a view, turns the view into plain rows, and builds cards from those
 * rows. The row functions are static and decide captions, progress and which buttons are enabled,
 * asking the shared rules whether an action is possible; the card code only lays out what they
 * return. Buttons emit an operation name and a task id and leave the view untouched, so the screen
 * changes only when a new board is set. Every refresh rebuilds both columns from nothing.
 */
#include "ui/board_screen.hpp"

#include "shared/board_rules.hpp"
#include "shared/net.hpp"
#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

// Entries that are not text never match, so a malformed list is simply searched past.
bool listed(const List& list, std::string_view id) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Value& v) { return v.is_text() && v.as_text() == id; });
}

}  // namespace

// --- The view and its rows ----------------------------------------------------------------------

Dict BoardScreen::sanitize(const Value& raw) {
  // The shared rules clean the record first; the offers and carried items are then filtered here
  // and set on the result.
  Dict out = BoardRules::sanitize(raw);
  const Dict& in = raw.is_dict() ? raw.dict() : Dict{};
  List offers;
  for (const Value& v : in.sub_list("offers")) {
    // Keeps an offer only if it is text, names a known task and is not already kept. The first of
    // two equal ids stays, and the order of the offers is preserved.
    if (!v.is_text() || !BoardRules::task(v.as_text()) || listed(offers, v.as_text())) continue;
    offers.push_back(v);
  }
  out.set("offers", std::move(offers));
  Dict have;
  // Walks the known item names and not the incoming keys, so unknown items drop out, missing ones
  // count as 0 and negative amounts are raised to 0.
  for (const auto& name : BoardRules::ITEM_NAMES) {
    have.set(name.key, std::max<int64_t>(0, in.sub("have").get_int(name.key, 0)));
  }
  out.set("have", std::move(have));
  return out;
}

std::string BoardScreen::summary(const Dict& view) {
  return fmt::format("Entregados {} de {}   ·   Tomados {} de {}   ·   Se renueva mañana",
                     view.get_int("count"), BoardRules::DAILY_LIMIT, view.sub("taken").size(),
                     BoardRules::ACTIVE_MAX);
}

std::string BoardScreen::week_line(const Dict& view) {
  const std::string week = view.get_text("week");
  const size_t first = week.find('-');
  const size_t second = first == std::string::npos ? first : week.find('-', first + 1);
  // Only a text with exactly two hyphens is rearranged: "a-b-c" is shown as "c/b". With fewer or
  // more hyphens the text is shown unchanged.
  const bool three = second != std::string::npos && week.find('-', second + 1) == std::string::npos;
  const std::string shown =
      three ? week.substr(second + 1) + "/" + week.substr(first + 1, second - first - 1) : week;
  return fmt::format("Semana del {}. Vuelven a cero el lunes.", shown);
}

std::vector<BoardScreen::Row> BoardScreen::task_rows(const Dict& view) {
  std::vector<Row> rows;
  const Dict& taken = view.sub("taken");
  const Dict& have = view.sub("have");
  for (const Value& v : view.sub_list("offers")) {
    const std::string id = v.as_text();
    const BoardRules::Task* t = BoardRules::task(id);
    if (!t) continue;  // an id the rules do not hold has nothing to show
    Row r;
    r.id = id;
    r.title = std::string(t->title);
    r.detail = fmt::format("{}   ·   {}", BoardRules::goal_text(*t),
                           BoardRules::describe(BoardRules::reward_record(t->reward)));
    // A goal of at least 1 keeps the bar's maximum above zero and the clamp range below valid.
    r.goal = std::max<int64_t>(1, t->goal);
    // Done is tested before taken, so an id found in both shows as delivered and offers no further
    // action.
    const bool done = listed(view.sub_list("done"), id);
    r.muted = done;
    if (done) {
      r.actions.push_back({"Entregado", "", false});
    } else if (taken.has(id)) {
      // Delivery tasks are measured by what the player carries, not by the count stored under
      // taken. With a goal of 10 and 14 held the text says 10 of 10, and the row counts as ready.
      if (t->kind == BoardRules::DELIVER) {
        const int64_t held = have.get_int(t->item, 0);
        r.progress = Progress::CARRY;
        r.carry = fmt::format("Llevás {} de {}", std::min(held, t->goal), t->goal);
        r.carry_ready = held >= t->goal;
      } else {
        r.progress = Progress::BAR;
        r.count = std::clamp<int64_t>(taken.get_int(id, 0), 0, r.goal);
      }
      // The rules answer with a problem text, and an empty one means the action is possible. A
      // task not yet finished therefore keeps its button, disabled, whenever the rules name a
      // problem.
      r.actions.push_back(
          {"Entregar", "board_turn_in", BoardRules::turn_in_problem(view, id, have).empty()});
      r.actions.push_back({"Dejar", "board_drop", true});
    } else {
      r.actions.push_back({"Tomar", "board_take", BoardRules::take_problem(view, id).empty()});
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// Rows come from the rules table and not from the view, so every weekly task is listed even when
// the view has no progress for it. Each row gets exactly one action, which refresh relies on.
std::vector<BoardScreen::Row> BoardScreen::weekly_rows(const Dict& view) {
  std::vector<Row> rows;
  for (const BoardRules::Weekly& w : BoardRules::WEEKLY) {
    Row r;
    r.id = std::string(w.id);
    r.title = std::string(w.title);
    r.detail = "Premio: " + BoardRules::describe(BoardRules::reward_record(w.reward));
    r.progress = Progress::BAR;
    r.goal = std::max<int64_t>(1, w.goal);
    r.count = std::clamp<int64_t>(view.sub("weekly").get_int(w.id, 0), 0, r.goal);
    const bool cashed = listed(view.sub_list("weekly_claimed"), w.id);
    r.muted = cashed;
    r.actions.push_back(
        {cashed ? "Cobrado" : "Cobrar", "board_weekly", BoardRules::can_claim_weekly(view, w.id)});
    rows.push_back(std::move(r));
  }
  return rows;
}

// --- The screen ---------------------------------------------------------------------------------

BoardScreen::BoardScreen() : GameScreen("board", "Tablero de Encargos") {
  build(title());
  // Both columns share this layout; the inner list is returned, so a refresh clears the rows and
  // leaves the scroll container in place.
  const auto column = [this](std::string name, float width) -> ui::VBoxContainer& {
    auto& col = body->make_child<ui::VBoxContainer>(std::move(name));
    col.set_custom_minimum_size({width, 0.0f});
    auto& scroll = col.make_child<ui::ScrollContainer>("Desplazamiento");
    scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
    auto& list = scroll.make_child<ui::VBoxContainer>("Lista");
    list.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    list.add_theme_constant_override("separation", 8);
    return list;
  };
  left_ = &column("Hoy", 640.0f);
  right_ = &column("Semana", 520.0f);
  refresh();
}

void BoardScreen::enter_tree() {
  GameScreen::enter_tree();
  hook_hub();
}

// Called on entering the tree and again on opening, because the hub may not be found the first
// time. The flag is set only once a hub is found, so later calls retry until then and never
// connect twice.
void BoardScreen::hook_hub() {
  if (hooked_) return;
  Net::Hub* hub = Net::find_hub(*this);
  if (!hub) return;
  hooked_ = true;
  hub->event_received.connect(*this, [this](const std::string& kind, const Dict& data) {
    if (kind == BoardRules::BOARD_EVENT) set_board(Value(data));
  });
}

// The cleaned view is stored even while the screen is hidden; only the rebuilding of cards is
// skipped.
void BoardScreen::set_board(const Value& data) {
  view_ = sanitize(data);
  has_view_ = true;
  if (is_visible()) refresh();
}

// The hub is hooked before the request goes out, so that the answering event has a listener.
void BoardScreen::open() {
  hook_hub();
  GameScreen::open();
  world_requested.emit("board_refresh", "");
}

std::vector<ui::Button*> BoardScreen::add_row(ui::VBoxContainer& list, const Row& r) {
  auto& card = list.make_child<ui::PanelContainer>("Encargo");
  card.add_theme_stylebox_override("panel", UI::box(UI::NIGHT_LOW, 10));
  auto& row = card.make_child<ui::HBoxContainer>("Fila");
  row.add_theme_constant_override("separation", 10);
  auto& info = row.make_child<ui::VBoxContainer>("Datos");
  info.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  text(info, r.title, 17, r.muted ? UI::MUTED : UI::BONE);
  text(info, r.detail, 14, UI::MUTED).set_autowrap(true);
  if (r.progress == Progress::BAR) {
    auto& bar = info.make_child<StatBar>();
    bar.color = UI::JADE;
    bar.max_value = double(r.goal);
    bar.set_value(double(r.count));
    bar.set_custom_minimum_size({0.0f, 16.0f});
  } else if (r.progress == Progress::CARRY) {
    text(info, r.carry, 15, r.carry_ready ? UI::JADE : UI::MUTED);
  }
  std::vector<ui::Button*> out;
  for (const Action& a : r.actions) {
    auto& b = row.make_child<ui::Button>("Accion");
    b.set_custom_minimum_size({104.0f, 0.0f});
    b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    // The operation and id are copied into the handler because the row is a temporary in refresh
    // and is gone long before a press.
    const std::string op = a.op, id = r.id;
    button(b, a.caption, [this, op, id] {
      // A finished task's label is a button with an empty operation, which sends nothing.
      if (!op.empty()) world_requested.emit(op, id);
    });
    b.set_disabled(!a.enabled);
    out.push_back(&b);
  }
  return out;
}

void BoardScreen::refresh() {
  clear(*left_);
  clear(*right_);
  // These lists point at buttons inside the columns just cleared, so they are emptied before
  // anything can use the old pointers.
  task_buttons_.clear();
  weekly_buttons_.clear();
  // Before the first board arrives only the left column has text, and both button lists stay
  // empty.
  if (!has_view_) {
    text(*left_, WAITING, 17, UI::MUTED);
    return;
  }
  text(*left_, "Encargos de hoy", 22, UI::GOLD_LIGHT, true);
  text(*left_, summary(view_), 14, UI::MUTED);
  for (const Row& r : task_rows(view_)) task_buttons_.push_back(add_row(*left_, r));
  text(*left_, FOOTER, 14, UI::MUTED).set_autowrap(true);
  text(*right_, "Misiones de la semana", 22, UI::GOLD_LIGHT, true);
  text(*right_, week_line(view_), 14, UI::MUTED);
  // Taking the front needs at least one button per row, which weekly_rows provides. Task rows may
  // have two, so their whole list is kept.
  for (const Row& r : weekly_rows(view_)) weekly_buttons_.push_back(add_row(*right_, r).front());
}

}  // namespace zerav
