/*
 * Turns the arena dictionary into ready-made texts and flags, then copies those into the widgets.
 * The conversion is a static function without widgets, so what the screen says can be checked
 * without building one. The constructor builds the fixed widgets once; a refresh rewrites their
 * texts and rebuilds the ranking rows from nothing. The search button changes no state itself: it
 * emits a request, and the caption changes when a new state comes in and is shown.
 */
#include "ui/arena_screen.hpp"

#include "shared/arena_rules.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

namespace zerav {

// Holds the top-level keys that view_of reads, so the constructor can refresh before any data has
// come.
Dict ArenaScreen::initial() {
  return Dict{{"rating", ArenaRules::START_RATING},
              {"wins", 0},
              {"losses", 0},
              {"draws", 0},
              {"today", 0},
              {"rewarded", ArenaRules::REWARDED_PER_DAY},
              {"queued", false},
              {"match", Dict{}},
              {"ranking", List{}}};
}

// Missing keys fall back to defaults, so a partial dictionary still gives a full view. A fight
// takes precedence over the queue in the status line, while the caption follows the queue flag
// alone.
ArenaScreen::View ArenaScreen::view_of(const Dict& a) {
  View v;
  v.rating = fmt::format("{}", a.get_int("rating", 0));
  v.record = fmt::format("{} ganadas · {} perdidas · {} empates", a.get_int("wins", 0),
                         a.get_int("losses", 0), a.get_int("draws", 0));
  const Dict& match = a.sub("match");
  v.fighting = !match.empty();
  v.queued = a.get_bool("queued", false);
  const int64_t rewarded = a.get_int("rewarded", ArenaRules::REWARDED_PER_DAY);
  if (v.fighting) {
    v.status = fmt::format("Peleando contra {}", match.get_text("rival", "?"));
  } else if (v.queued) {
    v.status = "Buscando un rival de puntaje parecido...";
  } else {
    // Fights past the paid limit are not counted here: with 7 fought and a limit of 5 the line
    // reads 5 of 5.
    v.status = fmt::format("Peleas con premio hoy: {} de {}",
                           std::min(a.get_int("today", 0), rewarded), rewarded);
  }
  v.caption = v.queued ? "Cancelar búsqueda" : "Buscar rival";
  int place = 0;
  for (const Value& r : a.sub_list("ranking")) {
    // An entry that is not a dictionary becomes an empty row. It still uses up a place, so the
    // rows after it keep their positions.
    const Dict& row = r.is_dict() ? r.dict() : Dict{};
    RankRow out;
    out.place = fmt::format("{}.", place + 1);
    out.name = row.get_text("name", "?");
    out.record = fmt::format("{}-{}", row.get_int("wins", 0), row.get_int("losses", 0));
    out.rating = fmt::format("{}", row.get_int("rating", 0));
    // The prize lookup takes the place counted from 0, while the label above shows it counted from
    // 1.
    out.prize = fmt::format("{} oro", ArenaRules::season_prize(place));
    // The player's own mark is tested first, so a player in the top three is shown as OWN and not
    // PODIUM.
    out.mark = row.get_bool("me", false) ? Mark::OWN : (place < 3 ? Mark::PODIUM : Mark::REST);
    v.ranking.push_back(std::move(out));
    ++place;
  }
  return v;
}

std::string ArenaScreen::rules_text() {
  return fmt::format(
      "Peleas de {} s con tus stats reales. Las {} primeras del día dan oro ({} si ganás, {} si "
      "perdés). Cada lunes cierra la temporada: las {} primeras posiciones cobran premio y el "
      "puntaje vuelve a mitad de camino.",
      int64_t(ArenaRules::FIGHT_SECONDS), ArenaRules::REWARDED_PER_DAY, ArenaRules::WIN_GOLD,
      ArenaRules::LOSS_GOLD, ArenaRules::RANKING_SIZE);
}

ArenaScreen::ArenaScreen() : GameScreen("arena", "Arena") {
  state = initial();
  build(title());
  auto& left = body->make_child<ui::VBoxContainer>("Puntaje");
  left.set_custom_minimum_size({380.0f, 0.0f});
  left.add_theme_constant_override("separation", 12);
  text(left, "Tu puntaje", 18, UI::MUTED);
  rating_ = &text(left, "", 64, UI::GOLD_LIGHT, true);
  rating_->set_outline_size(4);
  record_ = &text(left, "", 17, UI::BONE);
  status_ = &text(left, "", 17, UI::JADE);
  status_->set_autowrap(true);
  search_ = &left.make_child<ui::Button>("Buscar");
  search_->set_custom_minimum_size({260.0f, 56.0f});
  search_->set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
  // The state is read at the moment of the press, not when the button is built, so one handler
  // serves both joining and leaving the queue.
  button(*search_, "Buscar rival", [this] {
    world_requested.emit(state.get_bool("queued", false) ? "arena_cancel" : "arena_queue", "");
  });
  auto& rules = text(left, rules_text(), 14, UI::MUTED);
  rules.set_autowrap(true);

  auto& right = body->make_child<ui::VBoxContainer>("Ranking");
  right.set_custom_minimum_size({520.0f, 0.0f});
  right.add_theme_constant_override("separation", 10);
  text(right, "Ranking de la semana", 22, UI::GOLD_LIGHT, true);
  auto& scroll = right.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  ranking_ = &scroll.make_child<ui::VBoxContainer>("Lista");
  ranking_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  ranking_->add_theme_constant_override("separation", 4);
  // Must come last, since it writes through the label, button and list pointers set above.
  refresh();
}

// While the screen is hidden the data is only stored, and the widgets and view_ keep their earlier
// contents until the next refresh.
void ArenaScreen::set_state(const Dict& data) {
  state = data;
  if (is_visible()) refresh();
}

// Asks for fresh data each time the screen is opened; until it comes, the screen has only the
// state it already kept.
void ArenaScreen::open() {
  world_requested.emit("arena_refresh", "");
  GameScreen::open();
}

void ArenaScreen::refresh() {
  view_ = view_of(state);
  rating_->set_text(view_.rating);
  record_->set_text(view_.record);
  status_->set_text(view_.status);
  search_->set_text(view_.caption);
  // Blocks the button during a fight, whatever the queue flag says.
  search_->set_disabled(view_.fighting);
  clear(*ranking_);
  if (view_.ranking.empty()) {
    text(*ranking_, NOBODY, 16, UI::MUTED);
    return;
  }
  for (const RankRow& r : view_.ranking) {
    const ui::Color tone =
        r.mark == Mark::OWN ? UI::GOLD_LIGHT : (r.mark == Mark::PODIUM ? UI::BONE : UI::MUTED);
    auto& row = ranking_->make_child<ui::HBoxContainer>("Puesto");
    row.add_theme_constant_override("separation", 12);
    ui::Label& place = text(row, r.place, 16, tone, r.mark == Mark::PODIUM);
    place.set_custom_minimum_size({40.0f, 0.0f});
    ui::Label& name = text(row, r.name, 16, tone, r.mark == Mark::OWN);
    name.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    // The three narrow columns differ only in text, size, colour and width. The tuples hold
    // pointers into the row, which lives in view_ and so outlasts the loop.
    for (auto [content, size, colour, width] :
         {std::tuple{&r.record, 13.0f, UI::MUTED, 60.0f}, std::tuple{&r.rating, 16.0f, tone, 60.0f},
          std::tuple{&r.prize, 13.0f, UI::MUTED, 80.0f}}) {
      ui::Label& cell = text(row, *content, size, colour);
      cell.set_custom_minimum_size({width, 0.0f});
      cell.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    }
  }
}

}  // namespace zerav
