/*
 * Shows the last clan record and turns button presses into an operation and a value, both leaving
 * through send(). The constructor builds the left column once; refresh() remakes the right list
 * and ends in refresh_status(), which only updates the left column's texts, visibility and
 * disabled states. No button changes clan_: the screen keeps showing the old record until
 * set_clan() brings another. Leaving and handing over the leadership take two presses, remembered
 * in leave_armed_ and transfer_armed_, which set_clan() and open() reset.
 */
#include "ui/clan_screen.hpp"

#include "engine/core/unicode.hpp"
#include "shared/clan_ranks.hpp"
#include "shared/clans.hpp"
#include "shared/rules.hpp"
#include "ui/stat_bar.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zerav {

namespace {

std::string rank_in(const Dict& d) {
  // A record without a rank, such as the one the constructor makes, counts as a plain member.
  return d.get_text("rank", "member");
}

// The next rank up for a member's row ("" for a sub, whom only a hand-over lifts).
std::string_view rank_above(std::string_view rank) {
  // A leader or an unknown rank falls through to the empty string, which member_actions() reads as
  // no promotion to offer.
  if (rank == "member") return "elder";
  if (rank == "elder") return "sub";
  return "";
}

}  // namespace

// --- Rules of the rows --------------------------------------------------------------------------

std::vector<std::string> ClanScreen::member_actions(std::string_view mine, std::string_view row,
                                                    const Dict& counts) {
  std::vector<std::string> out;
  // Equal rank is refused too, so the player's own row gets no buttons as long as it carries the
  // same rank as the clan record.
  if (ClanRanks::power(row) >= ClanRanks::power(mine)) return out;
  const std::string_view up = rank_above(row);
  // An empty answer from rank_error() means the change is allowed. The test on `up` comes first so
  // that an empty rank is never asked about.
  if (!up.empty() && ClanRanks::rank_error(mine, row, up, counts).empty())
    out.push_back("Ascender");
  // Demotion goes straight to "member", not one step down: a sub does not become an elder.
  if (row != "member" && ClanRanks::rank_error(mine, row, "member", counts).empty())
    out.push_back("Bajar");
  // The right to invite also decides who may expel.
  if (ClanRanks::can_invite(mine)) out.push_back("Echar");
  // add_member() matches these captions by their text and takes any it does not know for the
  // hand-over, so a new action needs its own branch there.
  if (mine == "leader") out.push_back("Liderazgo");
  return out;
}

List ClanScreen::sorted_members(const List& members) {
  List out;
  // Entries that are not records are dropped here, which lets the comparison below and the loop in
  // refresh() call dict() without a test.
  for (const Value& v : members)
    if (v.is_dict()) out.push_back(v);
  std::stable_sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
    // Two different powers are at work: ClanRanks::power() weighs the rank, while the "power"
    // field is the member's own figure and only settles equal ranks. A higher rank with 50 stands
    // above a lower one with 900.
    const int ra = ClanRanks::power(rank_in(a.dict())), rb = ClanRanks::power(rank_in(b.dict()));
    if (ra != rb) return ra > rb;
    return a.dict().get_int("power") > b.dict().get_int("power");
  });
  return out;
}

std::string ClanScreen::hall_text(const Dict& c) {
  // A `next` of zero or less stands for the top level. Level 2 with a fund of 300 and `next` 1000
  // gives "300 / 1000 cristales para el nivel 3".
  const int64_t level = c.get_int("level", 1), next = c.get_int("next", 0);
  const std::string deposit = next > 0 ? fmt::format("{} / {} cristales para el nivel {}",
                                                     c.get_int("fund", 0), next, level + 1)
                                       : std::string("nivel máximo");
  return fmt::format("{}  ·  Clan nivel {}   (+{}% experiencia, {} lugares)\nDepósito: {}",
                     ClanRanks::title_of(rank_in(c)), level, c.get_int("xp_bonus", 0),
                     c.get_int("capacity", Clans::MAX_MEMBERS), deposit);
}

std::string ClanScreen::vein_text(const List& owners) {
  std::string out = "Guerra por las vetas";
  // Owners match vein names by position. The shorter list ends the loop, so surplus owners are
  // ignored and an empty list leaves just the heading and the advice below.
  for (size_t i = 0; i < owners.size() && i < VEIN_NAMES.size(); ++i) {
    // An entry that is not text is treated like an empty one and reads "libre".
    const std::string owner = owners[i].is_text() ? owners[i].as_text() : std::string();
    out += fmt::format("\n{}:  {}", VEIN_NAMES[i], owner.empty() ? "libre" : owner);
  }
  out += fmt::format(
      "\n\nQuedate en una veta para conquistarla.\nTu clan saca +{} cristales por extracción.",
      Clans::OWNER_BONUS);
  return out;
}

std::string ClanScreen::clan_name(std::string_view typed) {
  return Clans::clean_name(typed);
}

std::string ClanScreen::invite_name(std::string_view typed) {
  return Rules::typed_name(typed);
}

// --- The screen ---------------------------------------------------------------------------------

ClanScreen::ClanScreen() : GameScreen("clan", "Clan") {
  // The empty name is what marks the player as outside a clan, so the first refresh() draws the
  // list of clans.
  clan_ = Dict{{"name", ""}, {"members", List{}}, {"list", List{}}};
  build(title());
  build_left();
  auto& right = body->make_child<ui::VBoxContainer>("Lista");
  right.set_custom_minimum_size({660.0f, 0.0f});
  auto& scroll = right.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  list_ = &scroll.make_child<ui::VBoxContainer>("Filas");
  list_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  list_->add_theme_constant_override("separation", 6);
  // This must stay last: refresh() uses list_ and, through refresh_status(), the widgets
  // build_left() creates, and those pointers are null until then.
  refresh();
}

void ClanScreen::build_left() {
  auto& left = body->make_child<ui::VBoxContainer>("Sala");
  left.set_custom_minimum_size({440.0f, 0.0f});
  left.add_theme_constant_override("separation", 10);
  title_ = &text(left, "Sin clan", 26, UI::GOLD_LIGHT, true);
  name_field_ = &left.make_child<ui::LineEdit>("NombreClan");
  name_field_->set_placeholder("Nombre del clan");
  name_field_->set_max_length(size_t(Clans::NAME_MAX_CHARS));
  name_field_->set_custom_minimum_size({0.0f, 44.0f});
  found_ = &left.make_child<ui::Button>("Fundar");
  button(*found_, fmt::format("Fundar ({} cristales)", Clans::CREATE_COST),
         [this] { send("create", clan_name(name_field_->text())); });

  hall_box_ = &left.make_child<ui::VBoxContainer>("Salon");
  hall_box_->add_theme_constant_override("separation", 8);
  hall_ = &text(*hall_box_, "", 15, UI::BONE);
  hall_->set_autowrap(true);
  deposit_ = &hall_box_->make_child<StatBar>();
  deposit_->color = UI::CRYSTAL;
  deposit_->set_custom_minimum_size({0.0f, 16.0f});
  donations_ = &hall_box_->make_child<ui::HBoxContainer>("Donar");
  donations_->add_theme_constant_override("separation", 6);
  for (size_t i = 0; i < DONATE_STEPS.size(); ++i) {
    auto& b = donations_->make_child<ui::Button>("Donar");
    b.set_h_size_flags(ui::SIZE_EXPAND_FILL);
    // The handler outlives the loop, so it holds its own copy of the amount.
    const int64_t step = DONATE_STEPS[i];
    button(b, fmt::format("Donar {}", step),
           [this, step] { send("donate", fmt::format("{}", step)); });
    // donate_ is declared with three places; a longer DONATE_STEPS needs a longer array too.
    donate_[i] = &b;
  }
  invite_line_ = &hall_box_->make_child<ui::HBoxContainer>("Invitar");
  invite_line_->add_theme_constant_override("separation", 6);
  invite_field_ = &invite_line_->make_child<ui::LineEdit>("NombreInvitado");
  invite_field_->set_placeholder("Nombre a invitar");
  invite_field_->set_max_length(16);
  invite_field_->set_h_size_flags(ui::SIZE_EXPAND_FILL);
  invite_ = &invite_line_->make_child<ui::Button>("Invitar");
  button(*invite_, "Invitar", [this] {
    // The name has to be read before the field is emptied on the next line.
    const std::string name = invite_name(invite_field_->text());
    invite_field_->set_text("");
    send("invite", name);
  });
  gate_ = &hall_box_->make_child<ui::Button>("Puerta");
  // The operation is chosen at the moment of the press from the current record. A missing "open"
  // counts as open, the same default refresh_status() uses for the caption, so the two agree.
  button(*gate_, "", [this] { send(clan_.get_bool("open", true) ? "close" : "open", ""); });

  veins_ = &text(left, "", 14, UI::MUTED);
  veins_->set_autowrap(true);
  veins_->set_v_size_flags(ui::SIZE_EXPAND_FILL);
  leave_ = &left.make_child<ui::Button>("Abandonar");
  button(*leave_, "Abandonar clan", [this] {
    // The first press only arms the button and changes its caption; the second sends the request.
    if (!leave_armed_) {
      leave_armed_ = true;
      refresh_status();
      return;
    }
    send("leave", "");
  });
}

void ClanScreen::send(std::string_view op, std::string value) {
  clan_requested.emit(std::string(op), value);
}

void ClanScreen::set_clan(const Dict& data) {
  clan_ = data;
  // A new record cancels any half-made confirmation, so a second press cannot confirm something
  // begun under the previous one.
  leave_armed_ = false;
  transfer_armed_.clear();
  if (is_visible()) refresh();
}

void ClanScreen::set_war(const List& owners) {
  owners_ = owners;
  // Vein owners appear in the left column alone, so the list and its buttons need no rebuilding.
  if (is_visible()) refresh_status();
}

void ClanScreen::open() {
  // Disarmed before the base class opens the screen, so the buttons do not start at their
  // confirming step.
  leave_armed_ = false;
  transfer_armed_.clear();
  send("refresh", "");
  GameScreen::open();
}

void ClanScreen::refresh() {
  clear(*list_);
  // shown_ holds raw pointers to buttons inside the list, so it is emptied along with it.
  shown_.clear();
  if (clan_.get_text("name").empty()) {
    text(*list_, "Clanes del valle", 20, UI::GOLD_LIGHT, true);
    const List& clans = clan_.sub_list("list");
    if (clans.empty()) text(*list_, NO_CLANS, 15, UI::MUTED);
    for (const Value& v : clans) {
      if (!v.is_dict()) continue;
      const Dict& c = v.dict();
      auto& row = list_->make_child<ui::HBoxContainer>("Clan");
      auto& info = row.make_child<ui::VBoxContainer>("Datos");
      info.set_h_size_flags(ui::SIZE_EXPAND_FILL);
      Shown s;
      s.title = fmt::format("{}  Nv. {}", c.get_text("name"), c.get_int("level", 1));
      s.detail = fmt::format("{} / {} miembros", c.get_int("count"),
                             c.get_int("capacity", Clans::MAX_MEMBERS));
      text(info, s.title, 17, UI::BONE, true);
      text(info, s.detail, 14, UI::MUTED);
      const bool open = c.get_bool("open", true);
      auto& b = row.make_child<ui::Button>("Unirse");
      b.set_custom_minimum_size({150.0f, 0.0f});
      // Copied because `c` refers into clan_, which set_clan() replaces while the handler may
      // still exist.
      const std::string name = c.get_text("name");
      button(b, open ? "Unirse" : "Con invitación", [this, name] { send("join", name); });
      b.set_disabled(!open);
      s.buttons.push_back(&b);
      shown_.push_back(std::move(s));
    }
  } else {
    text(*list_, "Miembros", 20, UI::GOLD_LIGHT, true);
    const List& members = clan_.sub_list("members");
    std::vector<std::string> ranks;
    for (const Value& v : members)
      if (v.is_dict()) ranks.push_back(rank_in(v.dict()));
    // Counted over the whole clan before any row is drawn, because what a row offers can depend on
    // how many members hold each rank.
    const Dict counts = ClanRanks::rank_counts(ranks);
    for (const Value& v : sorted_members(members)) add_member(v.dict(), counts);
  }
  refresh_status();
}

void ClanScreen::add_member(const Dict& m, const Dict& counts) {
  // `mine` is the player's rank from the clan record itself; `rank` belongs to the member in this
  // row.
  const std::string name = m.get_text("name"), rank = rank_in(m), mine = rank_in(clan_);
  auto& card = list_->make_child<ui::PanelContainer>("Miembro");
  card.add_theme_stylebox_override("panel", UI::box(UI::NIGHT_LOW, 8));
  auto& row = card.make_child<ui::HBoxContainer>("Fila");
  row.add_theme_constant_override("separation", 6);
  auto& info = row.make_child<ui::VBoxContainer>("Datos");
  info.set_h_size_flags(ui::SIZE_EXPAND_FILL);
  Shown s;
  s.title = fmt::format("{}  ·  {}", name, ClanRanks::title_of(rank));
  s.detail = fmt::format("Nv. {}   Poder {}   Donó {}", m.get_int("level"), m.get_int("power"),
                         m.get_int("donated", 0));
  text(info, s.title, 16, UI::BONE, true);
  text(info, s.detail, 13, UI::MUTED);
  const bool online = m.get_bool("online");
  text(row, online ? "Conectado" : "Ausente", 13, online ? UI::JADE : UI::MUTED)
      .set_v_size_flags(ui::SIZE_SHRINK_CENTER);
  for (const std::string& caption : member_actions(mine, rank, counts)) {
    auto& b = row.make_child<ui::Button>("Accion");
    b.add_theme_font_size_override("font_size", 13);
    b.set_v_size_flags(ui::SIZE_SHRINK_CENTER);
    std::function<void()> action;
    if (caption == "Ascender") {
      // The value joins name and new rank: a plain member "Sol" gives "Sol:elder". The rank is not
      // empty here, since "Ascender" is offered only when there is one above.
      const std::string value = name + ":" + std::string(rank_above(rank));
      action = [this, value] { send("rank", value); };
    } else if (caption == "Bajar") {
      action = [this, name] { send("rank", name + ":member"); };
    } else if (caption == "Echar") {
      action = [this, name] { send("kick", name); };
    } else {
      action = [this, name] {
        // One name is armed at a time, so pressing another row's button moves the confirmation
        // there instead of sending. The rebuild is what changes the captions.
        if (transfer_armed_ == name) return send("transfer", name);
        transfer_armed_ = name;
        refresh();
      };
    }
    const bool armed = caption == "Liderazgo" && transfer_armed_ == name;
    button(b, armed ? "Confirmar" : caption, std::move(action));
    s.buttons.push_back(&b);
  }
  shown_.push_back(std::move(s));
}

void ClanScreen::refresh_status() {
  const bool in_clan = !clan_.get_text("name").empty();
  const std::string rank = rank_in(clan_);
  // Crystals come from the player's status, not from the clan record, and decide which payments
  // are enabled.
  const int64_t crystals = status.get_int("crystals");
  title_->set_text(in_clan ? clan_.get_text("name") : std::string("Sin clan"));
  name_field_->set_visible(!in_clan);
  found_->set_visible(!in_clan);
  found_->set_disabled(crystals < Clans::CREATE_COST);
  hall_box_->set_visible(in_clan);
  leave_->set_visible(in_clan);
  leave_->set_text(leave_armed_ ? "Confirmar salida" : "Abandonar clan");
  const int64_t next = clan_.get_int("next", 0);
  hall_->set_text(hall_text(clan_));
  // The maximum is set first because the next line reads it. At the top level `next` is 0, so the
  // bar becomes 1 of 1 and looks full; with `next` 1000 and a fund of 300 it shows 300 of 1000.
  deposit_->max_value = double(std::max<int64_t>(1, next));
  deposit_->set_value(next > 0 ? double(clan_.get_int("fund", 0)) : deposit_->max_value);
  donations_->set_visible(next > 0);
  for (size_t i = 0; i < DONATE_STEPS.size(); ++i)
    donate_[i]->set_disabled(crystals < DONATE_STEPS[i]);
  // Inviting follows the shared rank rule, while the gate below names its two ranks directly; a
  // change to one does not carry to the other.
  invite_line_->set_visible(ClanRanks::can_invite(rank));
  gate_->set_visible(rank == "sub" || rank == "leader");
  gate_->set_text(clan_.get_bool("open", true) ? "Cerrar clan (solo invitación)"
                                               : "Abrir clan a todos");
  veins_->set_text(vein_text(owners_));
}

// Defined here and not in the header, where StatBar is only declared and its members cannot be
// used.
double ClanScreen::deposit_value() const {
  return deposit_->value();
}

double ClanScreen::deposit_max() const {
  return deposit_->max_value;
}

}  // namespace zerav
