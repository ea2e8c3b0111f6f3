/*
 * Builds two screens of instanced fights and keeps their labels and buttons in step with the
 * latest world, raid and player status. The constructors create the widgets once and keep pointers
 * to those that change; set_world and set_raid store new data, and refresh_status turns it into
 * captions, visibility and enabled buttons through static text helpers. Buttons are matched to
 * rooms and bosses by index, so build order and data order must agree. A press hides the screen
 * and emits world_requested with an action and an id; nothing here changes the world itself.
 */
#include "ui/rooms_screen.hpp"

#include "engine/core/files.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/events_db.hpp"
#include "shared/level_table.hpp"
#include "shared/pvp_rules.hpp"
#include "shared/raid_rules.hpp"
#include "shared/zone_manager.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

// The first zone that links the room, or an empty record.
Dict zone_of(std::string_view room) {
  for (const Value& v : ZoneManager::all()) {
    if (v.is_dict() && v.dict().get_text("room_id") == room) return v.dict();
  }
  return {};
}

int64_t whole(const Value& v) {
  if (v.is_int()) return v.as_int();
  if (v.is_float() && std::isfinite(v.as_float())) return int64_t(v.as_float());
  return 0;
}

}  // namespace

// --- A sheet's picture --------------------------------------------------------------------------

SheetPicture::SheetPicture(std::string name) : ui::Control(std::move(name)) {
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

bool SheetPicture::show(const std::string& sheet, const ui::Rect2& cell) {
  // A sheet that is not found resets the texture, so a picture from an earlier call does not
  // linger under the new cell.
  texture_ = files::resource_exists(sheet) ? render::Texture::load(sheet) : nullptr;
  cell_ = cell;
  queue_redraw();
  return texture_ != nullptr;
}

void SheetPicture::draw(ui::Canvas& c) {
  if (!texture_) return;
  // The cell is stretched over the whole control, so a control whose proportions differ from the
  // cell's distorts the picture.
  c.draw_texture_rect(texture_, ui::Rect2({0.0f, 0.0f}, size()), ui::Color(1.0f), cell_);
  UI::frame(c, ui::Rect2({0.0f, 0.0f}, size()), 6.0f, 0.8f);
}

// --- Rooms: texts -------------------------------------------------------------------------------

std::string RoomsScreen::clock(int64_t seconds) {
  // A countdown that has run below zero reads "0:00". Minutes are not folded into hours, so 3725
  // seconds gives "62:05".
  seconds = std::max<int64_t>(0, seconds);
  return fmt::format("{}:{:02d}", seconds / 60, seconds % 60);
}

// The cases run from most to least blocking. An unknown room gives a plain disabled caption; a
// room of level 20 seen at level 15 gives "Se abre en el nivel 20", disabled. Once the level is
// met, the caption shows the time left, 600 seconds giving "quedan 10:00 hoy", and the button is
// enabled only if time remains and the player is not already in a room.
RoomsScreen::Entry RoomsScreen::entry_of(const Dict& world, std::string_view room, int64_t level) {
  const Events::Room* r = Events::room(room);
  if (!r) return {"Entrar", false};
  const int64_t left = whole(world.sub("times").get(room));
  if (level < r->level) return {fmt::format("Se abre en el nivel {}", r->level), false};
  const bool inside = !world.get_text("room").empty();
  return {fmt::format("Entrar  (quedan {} hoy)", clock(left)), !inside && left > 0};
}

std::string RoomsScreen::boss_phrase(const Dict& world) {
  const int64_t in = whole(world.get("boss_in"));
  // Zero or less means the boss is present, and so does a value that is not a number, since whole
  // turns it into 0. A value of 90 gives "aparece en 1:30".
  return in <= 0 ? std::string("está en el valle") : "aparece en " + clock(in);
}

std::string RoomsScreen::info_text(int64_t notoriety, std::string_view ruler) {
  return fmt::format(
      "Dominio del Valle: {}\nNotoriedad: {}{}",
      ruler.empty() ? std::string_view("sin dueño") : ruler, notoriety,
      Pvp::wanted(int(std::clamp<int64_t>(notoriety, 0, 1 << 30))) ? " (Buscado)" : "");
}

std::string RoomsScreen::boss_text(const Dict& boss, const Dict& world) {
  if (boss.empty()) return fmt::format("{}: {}", Events::BOSS_NAME, boss_phrase(world));
  // The milestone label carries its own line break, so a boss without it leaves no blank line
  // before the phrase.
  return fmt::format("{}\n{}, nivel {}, PC recomendado {}\n{}{}", boss.get_text("name_es"),
                     BossEncounterManager::title_of(boss), boss.get_int("recommended_level"),
                     boss.get_int("recommended_pc"),
                     boss.get_bool("is_special_milestone_boss")
                         ? std::string(Levels::SPECIAL_LABEL) + "\n"
                         : std::string(),
                     boss_phrase(world));
}

std::string RoomsScreen::chest_label(std::string_view color, std::string_view grade) {
  std::string name = BossChests::color_def(color).get_text("name_es");
  // The prefix is six bytes long, hence the cut at 6: "Cofre Azul" with grade "A" gives "Azul A".
  // If no name is left, the grade stands alone.
  if (name.starts_with("Cofre ")) name = name.substr(6);
  if (name.empty()) return std::string(grade);
  return fmt::format("{} {}", name, grade);
}

// --- Rooms: the screen --------------------------------------------------------------------------

RoomsScreen::RoomsScreen() : GameScreen("rooms", "Salas y eventos") {
  // Must run before body is used, since both columns are attached to it.
  build(title());
  auto& left = body->make_child<ui::VBoxContainer>("Salas");
  left.set_custom_minimum_size({600.0f, 0.0f});
  left.add_theme_constant_override("separation", 10);
  build_rooms(left);
  leave_ = &left.make_child<ui::Button>("Salir");
  leave_->set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
  button(*leave_, "Salir de la sala", [this] {
    hide();
    world_requested.emit("leave_room", "");
  });
  // Hidden until refresh_status finds a room in the world status.
  leave_->hide();

  auto& right = body->make_child<ui::VBoxContainer>("Jefe");
  right.set_custom_minimum_size({480.0f, 0.0f});
  right.add_theme_constant_override("separation", 10);
  auto& card = right.make_child<ui::HBoxContainer>("Tarjeta");
  card.add_theme_constant_override("separation", 12);
  portrait_ = &card.make_child<SheetPicture>("Retrato");
  portrait_->set_custom_minimum_size({120.0f, 120.0f});
  portrait_->hide();
  boss_ = &text(card, fmt::format("{}", Events::BOSS_NAME), 16, UI::BONE);
  boss_->set_autowrap(true);
  boss_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  chests_ = &right.make_child<ui::HBoxContainer>("Cofres");
  chests_->add_theme_constant_override("separation", 8);
  chests_line_ = &text(right, "", 14, UI::MUTED);
  info_ = &text(right, "", 16, UI::BONE);
}

// Adds one card per room and exactly one button to rooms_ on each pass, in the order of
// Events::ROOMS. refresh_status relies on this when it pairs the two by index, so skipping a room
// here would shift every later caption.
void RoomsScreen::build_rooms(ui::VBoxContainer& col) {
  for (const Events::Room& r : Events::ROOMS) {
    auto& card = col.make_child<ui::PanelContainer>("Sala");
    card.add_theme_stylebox_override("panel", UI::box(UI::NIGHT_LOW, 10));
    auto& row = card.make_child<ui::HBoxContainer>("Fila");
    row.add_theme_constant_override("separation", 12);
    const Dict zone = zone_of(r.id);
    if (const auto shot = ZoneManager::showcase(zone)) {
      auto& pic = row.make_child<SheetPicture>("Vista");
      pic.set_custom_minimum_size({160.0f, 60.0f});
      pic.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
      pic.show(shot->sheet, ui::Rect2({float(shot->x), float(shot->y)},
                                      {float(shot->width), float(shot->height)}));
    }
    auto& info = row.make_child<ui::VBoxContainer>("Datos");
    info.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    text(info, fmt::format("{}  (nivel {})", r.name, r.level), 18, UI::GOLD_LIGHT, true);
    text(info, r.text, 14, UI::BONE).set_autowrap(true);
    if (!zone.empty()) {
      const List& range = zone.sub_list("recommended_level_range");
      // A missing bound prints as 0: a list holding only 10 reads "Niveles 10 a 0".
      text(info,
           fmt::format("Niveles {} a {}, PC recomendado {}, sin PvP",
                       range.size() > 0 ? whole(range[0]) : 0,
                       range.size() > 1 ? whole(range[1]) : 0, whole(zone.get("recommended_pc"))),
           13, UI::MUTED);
    }
    auto& b = info.make_child<ui::Button>("Entrar");
    b.set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
    b.set_custom_minimum_size({260.0f, 0.0f});
    // The handler captures its own copy of the id, because it runs long after this loop pass has
    // ended.
    const std::string id(r.id);
    button(b, "Entrar", [this, id] {
      hide();
      world_requested.emit("enter_room", id);
    });
    rooms_.push_back(&b);
  }
}

void RoomsScreen::set_world(const Dict& world, int64_t notoriety, const std::string& ruler) {
  // Unchanged data costs no repaint. has_world_ lets the first call through even when its values
  // equal the initial empty ones.
  if (has_world_ && world == world_ && notoriety == notoriety_ && ruler == ruler_) return;
  has_world_ = true;
  world_ = world;
  notoriety_ = notoriety;
  ruler_ = ruler;
  // While the screen is hidden the data is only stored; a later refresh_status paints it.
  if (is_visible()) refresh_status();
}

void RoomsScreen::refresh_status() {
  // Before the first set_world the widgets keep the texts given by the constructor.
  if (!has_world_) return;
  const int64_t level = status.get_int("level", 1);
  for (size_t i = 0; i < rooms_.size(); ++i) {
    const Entry e = entry_of(world_, Events::ROOMS[i].id, level);
    rooms_[i]->set_text(e.caption);
    rooms_[i]->set_disabled(!e.enabled);
  }
  leave_->set_visible(!world_.get_text("room").empty());
  info_->set_text(info_text(notoriety_, ruler_));
  const Dict boss = BossEncounterManager::by_id(world_.get_text("boss"));
  portrait_->set_visible(!boss.empty());
  // The portrait and chest cells are rebuilt only when the boss id changes, so countdown updates
  // do not reload textures. The text below is set every time because it holds the countdown.
  if (!boss.empty() && boss.get_text("id") != shown_boss_) show_boss(boss);
  boss_->set_text(boss_text(boss, world_));
}

// Rebuilds the parts that depend on the boss alone. It records the id first, which is what keeps
// refresh_status from calling it again for the same boss.
void RoomsScreen::show_boss(const Dict& boss) {
  shown_boss_ = boss.get_text("id");
  ++boss_loads_;
  if (const auto p = BossEncounterManager::portrait(boss)) {
    portrait_->show(p->sheet,
                    ui::Rect2({float(p->x), float(p->y)}, {float(p->width), float(p->height)}));
  } else {
    // Drops the previous boss's picture when this one has no portrait.
    portrait_->show("", {});
  }
  // The old cells go first, otherwise the new boss's chests would be appended to them.
  clear(*chests_);
  const Dict& table = boss.sub("contested_loot_table");
  for (const Value& v : table.sub_list("chests")) {
    if (!v.is_dict()) continue;
    const std::string color = v.dict().get_text("color"), grade = v.dict().get_text("grade");
    auto& cell = chests_->make_child<ui::VBoxContainer>("Cofre");
    if (const auto icon = BossChests::icon(color)) {
      auto& pic = cell.make_child<SheetPicture>("Icono");
      pic.set_custom_minimum_size({48.0f, 48.0f});
      pic.set_h_size_flags(ui::SIZE_SHRINK_CENTER);
      pic.show(icon->sheet, ui::Rect2({float(icon->x), float(icon->y)},
                                      {float(icon->width), float(icon->height)}));
    }
    // The label must stay the last child of its cell: the icon before it is optional, and
    // chest_labels finds the text by taking the last child.
    text(cell, chest_label(color, grade), 13,
         ui::lightened(UI::hex_color(BossChests::tint(color), UI::GOLD_LIGHT), 0.2f));
  }
  // Any delivery other than "direct", a missing one included, is shown as disputed loot.
  chests_line_->set_text(fmt::format("Cofres: {}", table.get_text("delivery") == "direct"
                                                       ? "a cada jugador cerca"
                                                       : "Botín en Disputa"));
}

std::vector<std::string> RoomsScreen::chest_labels() const {
  std::vector<std::string> out;
  for (Node* n : kept(*chests_)) {
    auto* cell = static_cast<ui::Control*>(n);
    // The casts are unchecked, so each kept cell must be a control that ends in a label, as
    // show_boss builds it.
    out.push_back(static_cast<ui::Label*>(cell->child(cell->child_count() - 1))->text());
  }
  return out;
}

// --- Raids --------------------------------------------------------------------------------------

List RaidsScreen::group_bosses() {
  List out = RaidRules::bosses();
  // The stable sort keeps bosses of equal level in the order RaidRules gives them. Entries are
  // read as records without a check, so each one must be a record.
  std::stable_sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
    return a.dict().get_int("recommended_level") < b.dict().get_int("recommended_level");
  });
  return out;
}

// A raid in progress wins over the party state, then come the advice to form a party and the rules
// for opening a room. Phases are stored from 0 and shown from 1, so phase 0 reads "Fase 1".
std::string RaidsScreen::state_text(const Dict& raid, bool in_party) {
  if (!raid.empty()) {
    std::string name = BossEncounterManager::by_id(raid.get_text("boss")).get_text("name_es");
    if (name.empty()) name = "?";
    return fmt::format("Estás en la sala de {}. Fase {}: {}.", name, raid.get_int("phase", 0) + 1,
                       raid.get_text("phase_name"));
  }
  if (!in_party) {
    return fmt::format(
        "Armá un grupo (/grupo invitar Nombre) de al menos {}. Tres fases por vida; el jefe es más "
        "fuerte con más miembros y cada uno se lleva su botín.",
        RaidRules::MIN_MEMBERS);
  }
  return fmt::format(
      "El líder abre la sala y entra todo el grupo. Podés entrar hasta {} niveles por debajo del "
      "recomendado; {} salas con botín por día. Al caer, el jefe tarda 30 a 45 min en volver para "
      "todos.",
      RaidRules::LEVEL_SLACK, RaidRules::RUNS_PER_DAY);
}

RaidsScreen::RaidsScreen() : GameScreen("raids", "Jefes en grupo") {
  // Sorted once and kept, because the cards and opens_ follow this order and refresh_status looks
  // up each button's boss by the same index.
  bosses_ = group_bosses();
  build(title());
  auto& col = body->make_child<ui::VBoxContainer>("Jefes");
  col.set_custom_minimum_size({820.0f, 0.0f});
  col.add_theme_constant_override("separation", 10);
  state_ = &text(col, "", 16, UI::BONE);
  state_->set_autowrap(true);
  leave_ = &col.make_child<ui::Button>("Salir");
  leave_->set_h_size_flags(ui::SIZE_SHRINK_BEGIN);
  button(*leave_, "Salir de la sala", [this] {
    hide();
    world_requested.emit("raid_leave", "");
  });
  auto& scroll = col.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  auto& list = scroll.make_child<ui::VBoxContainer>("Lista");
  list.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  list.add_theme_constant_override("separation", 6);
  for (const Value& v : bosses_) {
    const Dict& boss = v.dict();
    auto& card = list.make_child<ui::PanelContainer>("Jefe");
    card.add_theme_stylebox_override("panel", UI::box(UI::NIGHT_LOW, 8));
    auto& row = card.make_child<ui::HBoxContainer>("Fila");
    auto& info = row.make_child<ui::VBoxContainer>("Datos");
    info.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    const ui::Color tone =
        ui::lightened(UI::hex_color(boss.get_text("color", "#f2dc9a"), UI::GOLD_LIGHT), 0.2f);
    text(info, boss.get_text("name_es"), 17, tone, true);
    text(info,
         fmt::format("{}, nivel {}, PC recomendado {}", BossEncounterManager::title_of(boss),
                     boss.get_int("recommended_level"), boss.get_int("recommended_pc")),
         14, UI::MUTED);
    auto& b = row.make_child<ui::Button>("Abrir");
    b.set_custom_minimum_size({170.0f, 0.0f});
    b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    const std::string id = boss.get_text("id");
    button(b, "Abrir en grupo", [this, id] {
      hide();
      world_requested.emit("raid_open", id);
    });
    opens_.push_back(&b);
  }
  // Comes last because it touches the state label, the leave button and every open button. With no
  // raid yet, it hides the leave button and fills in the first texts.
  refresh_status();
}

void RaidsScreen::set_raid(const Dict& data) {
  raid_ = data;
  if (is_visible()) refresh_status();
}

void RaidsScreen::refresh_status() {
  const bool inside = !raid_.empty();
  leave_->set_visible(inside);
  // in_party and leader are plain public fields, so changing them repaints nothing; whoever sets
  // them has to have refresh_status run afterwards.
  state_->set_text(state_text(raid_, in_party));
  const int64_t level = status.get_int("level", 1);
  for (size_t i = 0; i < opens_.size(); ++i) {
    // The lowest level for entry lies below the recommended one: with 40 recommended and a slack
    // of 5 it would be 35, and a level 34 player would read "Nivel 35".
    const int64_t least = bosses_[i].dict().get_int("recommended_level") - RaidRules::LEVEL_SLACK;
    opens_[i]->set_text(least > level ? fmt::format("Nivel {}", least)
                                      : std::string("Abrir en grupo"));
    // Opening takes a party leader who is not already inside a raid room.
    opens_[i]->set_disabled(inside || !in_party || !leader);
  }
}

}  // namespace zerav
