/*
 * Shows the player's spirits from one state snapshot and turns presses into requests. set_state()
 * stores a new snapshot and refresh() derives all texts, tiles and button states from it and from
 * selected_. A press on a tile only changes the selection, while the action buttons emit
 * world_requested and leave the state alone until a new snapshot arrives. The static reads take
 * the snapshot as an argument, so they work without a screen.
 */
#include "ui/spirits_screen.hpp"

#include "shared/spirits.hpp"
#include "ui/ui_style.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

// An id outside the catalog is shown as it stands.
std::string name_of(std::string_view id) {
  const Spirits::Entry* e = Spirits::find(id);
  return e ? std::string(e->name) : std::string(id);
}

std::string bonus_label(std::string_view key) {
  for (const Spirits::Label& l : Spirits::BONUS_NAMES)
    if (l.key == key) return std::string(l.text);
  return std::string(key);
}

std::shared_ptr<render::Texture> portrait_of(std::string_view id) {
  return UI::art(fmt::format("companions/{}", id));
}

// Entries that are not text, such as a slot holding no id, never match.
bool contains(const List& list, std::string_view id) {
  for (const Value& v : list)
    if (v.is_text() && v.text() == id) return true;
  return false;
}

}  // namespace

// --- Orb ----------------------------------------------------------------------------------------

SpiritOrb::SpiritOrb() : ui::Control("Orbe"), tone(UI::GOLD_DIM) {
  set_custom_minimum_size({180.0f, 180.0f});
  set_mouse_filter(ui::MouseFilter::IGNORE);
}

void SpiritOrb::draw(ui::Canvas& c) {
  const glm::vec2 centre = size() * 0.5f;
  // A 180 px orb gets a radius of 90 - 10 = 80; a control squeezed to 20 px or less draws nothing.
  const float radius = std::min(size().x, size().y) * 0.5f - 10.0f;
  if (radius <= 0.0f) return;
  // Six discs shrink from the full radius to 0.3 of it while alpha rises from 0.05 to 0.20, which
  // makes the middle glow.
  for (int i = 0; i < 6; ++i) {
    c.draw_circle(centre, radius * (1.0f - 0.14f * float(i)),
                  ui::with_alpha(tone, 0.05f + 0.03f * float(i)));
  }
  c.draw_circle(centre, radius, ui::with_alpha(tone, 0.7f), false, 2.0f);
  c.draw_circle(centre, radius * 0.86f, ui::with_alpha(UI::GOLD_DIM, 0.5f), false, 1.0f);
  if (face) UI::disc(c, face, centre, radius * 0.62f);
}

// --- Reads --------------------------------------------------------------------------------------

List SpiritsScreen::team_of(const Dict& view) {
  const List teams = view.has("teams") ? view.sub_list("teams") : List{List{}, List{}};
  // Must come before the clamp, whose upper bound would be -1 for an empty list, below its lower
  // bound. After it, an index past the end picks the last team.
  if (teams.empty()) return {};
  const int64_t at = std::clamp<int64_t>(view.get_int("team"), 0, int64_t(teams.size()) - 1);
  const Value& t = teams[size_t(at)];
  return t.is_list() ? t.list() : List{};
}

// An empty Dict stands for "not owned"; missing() and refresh_detail() rely on that.
Dict SpiritsScreen::entry_of(const Dict& view, std::string_view id) {
  for (const Value& v : view.sub_list("owned"))
    if (v.is_dict() && v.dict().get_text("id") == id) return v.dict();
  return {};
}

// An unowned spirit counts as level 1 here, the same as an entry without a level.
int SpiritsScreen::level_of(const Dict& view, std::string_view id) {
  return int(entry_of(view, id).get_int("level", 1));
}

std::string SpiritsScreen::bonus_value(double v) {
  // Keeps one decimal: 2.46 becomes 2.5. A small negative such as -0.04 rounds to negative zero,
  // which the next line turns into plain zero so that no minus sign is printed.
  const double r = std::round(v * 10.0) / 10.0;
  return fmt::format("{}", r == 0.0 ? 0.0 : r);
}

std::string SpiritsScreen::effect_text(std::string_view id, int level) {
  std::string out;
  for (const DictEntry& e : Spirits::deploy_bonus(id, level)) {
    if (!out.empty()) out += ", ";
    out += fmt::format("{} +{}", bonus_label(e.key), bonus_value(e.value.as_float()));
  }
  return out;
}

// The total carried by the snapshot wins; the sum over the current team is only the fallback.
int64_t SpiritsScreen::total_power(const Dict& view) {
  if (view.has("power")) return view.get_int("power");
  int64_t sum = 0;
  for (const Value& v : team_of(view)) {
    if (v.is_text()) sum += Spirits::power_of(v.text(), level_of(view, v.text()));
  }
  return sum;
}

std::vector<std::string> SpiritsScreen::effect_lines(const Dict& view) {
  std::vector<std::string> out;
  for (const Value& v : team_of(view)) {
    if (!v.is_text()) continue;
    out.push_back(
        fmt::format("{}: {}", name_of(v.text()), effect_text(v.text(), level_of(view, v.text()))));
  }
  return out;
}

// The index is held to 0..4, so a larger one shows the level of slot 4.
std::string SpiritsScreen::slot_lock_text(int index) {
  return fmt::format("Nv. {}", Spirits::SLOT_LEVELS[size_t(std::clamp(index, 0, 4))]);
}

// Returns the shards held and the shards needed, the latter chosen by the spirit's rarity.
std::pair<int64_t, int64_t> SpiritsScreen::shard_progress(const Dict& view, std::string_view id) {
  return {view.sub("shards").get_int(id),
          Spirits::SHARDS_TO_SUMMON[size_t(std::clamp(Spirits::rarity(id), 0, 3))]};
}

// Orders unowned spirits by how near they are to being summoned: 5 of 10 shards (0.5) goes before
// 9 of 30 (0.3). The division is done in doubles, as whole numbers would give 0 for both.
std::vector<std::string> SpiritsScreen::missing(const Dict& view) {
  std::vector<std::pair<double, std::string>> out;
  for (const Spirits::Entry& e : Spirits::CATALOG) {
    if (!entry_of(view, e.id).empty()) continue;
    const auto [held, needed] = shard_progress(view, e.id);
    out.emplace_back(double(held) / double(needed), std::string(e.id));
  }
  // A stable sort keeps catalog order among equal ratios, so tiles with no shards don't swap
  // places between refreshes.
  std::stable_sort(out.begin(), out.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> ids;
  for (auto& [ratio, id] : out) ids.push_back(std::move(id));
  return ids;
}

// Picks the copies to merge: those of the chosen spirit first, then others of the same rarity in
// owned order. With two of A chosen and three of B, the pool is A A B B B, cut to COMBINE_COUNT.
// Empty when the spirit is not owned or the pool is too small, which is also what disables the
// button.
std::vector<std::string> SpiritsScreen::combine_pick(const List& owned, std::string_view id) {
  const Dict* chosen = nullptr;
  for (const Value& v : owned)
    if (v.is_dict() && v.dict().get_text("id") == id) chosen = &v.dict();
  if (!chosen) return {};
  const int64_t rarity = chosen->get_int("rarity");
  std::vector<std::string> front, back;
  for (const Value& v : owned) {
    if (!v.is_dict()) continue;
    const Dict& e = v.dict();
    if (e.get_int("rarity") != rarity) continue;
    const std::string eid = e.get_text("id");
    // An entry without a count, or with a count below 1, still stands for one copy.
    for (int64_t i = 0; i < std::max<int64_t>(1, e.get_int("count", 1)); ++i)
      (eid == id ? front : back).push_back(eid);
  }
  front.insert(front.end(), back.begin(), back.end());
  if (front.size() < size_t(Spirits::COMBINE_COUNT)) return {};
  front.resize(size_t(Spirits::COMBINE_COUNT));
  return front;
}

std::string SpiritsScreen::thousands(int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  // A dot goes in wherever a multiple of three digits remains: 1234567 gets one before the 2 (six
  // left) and one before the 5 (three left), giving 1.234.567.
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

// --- The screen ---------------------------------------------------------------------------------

SpiritsScreen::SpiritsScreen() : GameScreen("spirits", "Espíritus") {
  build(title());
  auto& left = body->make_child<ui::VBoxContainer>("Lider");
  left.set_custom_minimum_size({290.0f, 0.0f});
  left.add_theme_constant_override("separation", 6);
  leader_ = &text(left, NO_LEADER, 22, UI::GOLD_LIGHT, true);
  leader_line_ = &text(left, "", 15, UI::MUTED);
  power_ = &text(left, "", 17, UI::BONE);
  essence_ = &text(left, "", 17, UI::BONE);
  orb_ = &left.make_child<SpiritOrb>();
  text(left, "Efecto de despliegue", 17, UI::GOLD_LIGHT, true);
  effects_ = &text(left, "", 14, UI::BONE);
  effects_->set_autowrap(true);
  team_ = &button(left.make_child<ui::Button>("Equipos"), "", [this] { ask("spirit_team", ""); });

  auto& middle = body->make_child<ui::VBoxContainer>("Coleccion");
  middle.set_custom_minimum_size({float(COLUMNS) * (SpiritTile::SIDE + 6.0f) + 14.0f, 0.0f});
  middle.add_theme_constant_override("separation", 8);
  text(middle, "Equipo", 17, UI::GOLD_LIGHT, true);
  team_row_ = &middle.make_child<ui::HBoxContainer>("Ranuras");
  team_row_->add_theme_constant_override("separation", 6);
  text(middle, "Colección", 17, UI::GOLD_LIGHT, true);
  auto& scroll = middle.make_child<ui::ScrollContainer>("Desplazamiento");
  scroll.set_v_size_flags(ui::SIZE_EXPAND_FILL);
  grid_ = &scroll.make_child<ui::GridContainer>("Rejilla");
  grid_->set_columns(COLUMNS);
  grid_->add_theme_constant_override("h_separation", 6);
  grid_->add_theme_constant_override("v_separation", 6);

  auto& right = body->make_child<ui::VBoxContainer>("Elegido");
  right.set_custom_minimum_size({300.0f, 0.0f});
  right.add_theme_constant_override("separation", 8);
  detail_ = &text(right, PICK_ONE, 15, UI::BONE);
  detail_->set_autowrap(true);
  // Makes a button without a caption. Three get theirs just below; refresh_detail() fills in those
  // of the altar and summon buttons. The handlers read selected_ at the press, so they need no
  // rewiring when the selection changes.
  const auto act = [&](const char* name, std::function<void()> f) -> ui::Button* {
    auto& b = button(right.make_child<ui::Button>(name), "", std::move(f));
    b.add_theme_font_size_override("font_size", 15);
    return &b;
  };
  deploy_ = act("Desplegar", [this] { ask("spirit_deploy", selected_); });
  deploy_->set_text("Desplegar");
  lead_ = act("Lider", [this] { ask("spirit_lead", selected_); });
  lead_->set_text("Líder");
  combine_ = act("Combinar", [this] {
    // The pick is worked out anew at the press, from the snapshot held at that moment.
    ask("spirit_combine", Spirits::combine_value(combine_pick(state.sub_list("owned"), selected_)));
  });
  combine_->set_text("Combinar");
  altar_ = act("Altar", [this] { ask("spirit_level", selected_); });
  summon_ = act("Invocar", [this] { ask("spirit_summon", selected_); });
  // Comes last because it writes through the label, button and container pointers set above.
  refresh();
}

void SpiritsScreen::ask(std::string_view op, std::string value) {
  world_requested.emit(std::string(op), value);
}

void SpiritsScreen::set_state(const Dict& data) {
  // An identical snapshot is dropped, since a refresh throws away every tile and builds new ones.
  // While hidden, the data is stored without that work.
  if (data == state) return;
  state = data;
  if (is_visible()) refresh();
}

void SpiritsScreen::open() {
  // Asks for fresh data as the screen opens; until the answer reaches set_state(), the last
  // snapshot is what there is to show.
  world_requested.emit("spirit_refresh", "");
  GameScreen::open();
}

void SpiritsScreen::select(std::string_view id) {
  // The id is copied before the refresh, which clears the very tile whose press handler passed it
  // in.
  selected_ = std::string(id);
  refresh();
}

// Fills in what owned, missing and team tiles share and returns the tile, so the caller can add
// copies, shards or the lock.
SpiritTile& SpiritsScreen::add_tile(ui::Control& parent, std::string_view id, bool deployed,
                                    int level) {
  auto& t = parent.make_child<SpiritTile>();
  const Spirits::Entry* e = Spirits::find(id);
  if (!e) return t;  // an empty slot, which does nothing
  t.spirit_name = std::string(e->name);
  t.rarity = e->rarity;
  t.level = level;
  t.deployed = deployed;
  t.chosen = selected_ == id;
  t.portrait = portrait_of(id);
  // A missing spirit has level 0 on its tile, but the tooltip shows what it would give at level 1.
  t.set_tooltip_text(fmt::format("{}: {}", e->name, effect_text(id, std::max(1, level))));
  // The handler outlives this call, so it needs its own string rather than the view.
  const std::string sid(id);
  t.pressed.connect(*this, [this, sid] { select(sid); });
  return t;
}

void SpiritsScreen::refresh() {
  const List team = team_of(state);
  // The first place in the team is the leader; an empty team or a non-text entry there leaves the
  // name empty and shows the no-leader look.
  const std::string leader = team.empty() || !team[0].is_text() ? "" : team[0].text();
  const Spirits::Entry* lead = Spirits::find(leader);
  leader_->set_text(lead ? std::string(lead->name) : std::string(NO_LEADER));
  leader_line_->set_text(lead ? fmt::format("Líder · {} · {}",
                                            Spirits::RARITY_NAMES[size_t(lead->rarity)],
                                            lead->skill.name)
                              : fmt::format("Desplegá hasta {} espíritus", Spirits::TEAM_SIZE));
  power_->set_text(fmt::format("Poder {}", thousands(total_power(state))));
  essence_->set_text(fmt::format("Esencia {}", thousands(state.get_int("essence"))));
  orb_->tone = lead ? SpiritTile::rarity_color(lead->rarity) : UI::GOLD_DIM;
  orb_->face = lead ? portrait_of(leader) : nullptr;
  orb_->queue_redraw();
  std::string lines;
  for (const std::string& l : effect_lines(state)) lines += (lines.empty() ? "" : "\n") + l;
  effects_->set_text(team.empty() ? std::string(NO_EFFECT) : lines);
  const List teams = state.sub_list("teams");
  // The same clamp as in team_of(), so the number on the button matches the team on display; index
  // 0 reads as 1.
  const int64_t current =
      teams.empty() ? 0 : std::clamp<int64_t>(state.get_int("team"), 0, int64_t(teams.size()) - 1);
  team_->set_text(fmt::format("Equipo {} / 2", current + 1));

  clear(*team_row_);
  clear(*grid_);
  const int64_t open_slots = state.get_int("slots", 1);
  for (int i = 0; i < Spirits::TEAM_SIZE; ++i) {
    const std::string id = size_t(i) < team.size() && team[size_t(i)].is_text()
                               ? team[size_t(i)].text()
                               : std::string();
    SpiritTile& t = add_tile(*team_row_, id, !id.empty(), id.empty() ? 0 : level_of(state, id));
    // With two open slots, indexes 0 and 1 are free and the rest are locked. The tile draws the
    // lock only when it is empty, so a spirit standing in a locked slot stays visible.
    if (i >= open_slots) {
      t.locked = true;
      t.lock_text = slot_lock_text(i);
    }
  }
  for (const Value& v : state.sub_list("owned")) {
    if (!v.is_dict()) continue;
    const Dict& e = v.dict();
    const std::string id = e.get_text("id");
    // The ribbon marks members of the current team only, not those of another team.
    SpiritTile& t = add_tile(*grid_, id, contains(team, id), int(e.get_int("level", 1)));
    t.copies = e.get_int("count", 1);
  }
  // Unowned spirits follow the owned ones, nearest to summoning first.
  for (const std::string& id : missing(state)) {
    SpiritTile& t = add_tile(*grid_, id, false, 0);
    t.missing = true;
    const auto [held, needed] = shard_progress(state, id);
    t.shards_text = fmt::format("{}/{}", held, needed);
  }
  refresh_detail();
}

// Sets the right column in steps: first visibility and a general enabled state for the selection,
// then, for an owned spirit, the tighter conditions of each button. With nothing selected the four
// owner's buttons stay visible but disabled; for an unowned spirit they give way to the summon
// button.
void SpiritsScreen::refresh_detail() {
  const Spirits::Entry* e = Spirits::find(selected_);
  const Dict entry = entry_of(state, selected_);
  const bool owned = !entry.empty();
  const bool none = selected_.empty();
  for (ui::Button* b : {deploy_, lead_, combine_, altar_}) {
    b->set_visible(owned || none);
    b->set_disabled(!owned);
  }
  summon_->set_visible(e && !owned);
  // Gives the altar button a caption before any spirit has set one with a cost.
  if (altar_->text().empty()) altar_->set_text("Altar");
  if (none || !e) {
    detail_->set_text(PICK_ONE);
    return;
  }
  // Indexed without a clamp, so every catalog rarity must have an entry in RARITY_NAMES.
  const std::string_view rarity = Spirits::RARITY_NAMES[size_t(e->rarity)];
  if (!owned) {
    const auto [held, needed] = shard_progress(state, selected_);
    detail_->set_text(fmt::format("{} · {} · Fragmentos {} / {} · Desplegado: {}", e->name, rarity,
                                  held, needed, effect_text(selected_, 1)));
    summon_->set_text(fmt::format("Invocar ({}/{})", held, needed));
    summon_->set_disabled(held < needed);
    return;
  }
  const int level = int(entry.get_int("level", 1));
  detail_->set_text(fmt::format("{} · {} · Nv. {} · {} · Poder {} · Habilidad: {}", e->name, rarity,
                                level, effect_text(selected_, level),
                                thousands(Spirits::power_of(selected_, level)), e->skill.name));
  const List team = team_of(state);
  // One request serves both directions; only the caption tells whether the press adds or removes
  // the spirit.
  deploy_->set_text(contains(team, selected_) ? "Quitar" : "Desplegar");
  lead_->set_disabled(!team.empty() && team[0].is_text() && team[0].text() == selected_);
  combine_->set_disabled(combine_pick(state.sub_list("owned"), selected_).empty());
  // Checked before the cost, so level_cost() is asked only about levels that can still rise.
  if (level >= Spirits::MAX_LEVEL) {
    altar_->set_text("Altar: nivel máximo");
    altar_->set_disabled(true);
  } else {
    const int64_t cost = Spirits::level_cost(level, e->rarity);
    altar_->set_text(fmt::format("Altar ({} esencia)", cost));
    altar_->set_disabled(state.get_int("essence") < cost);
  }
}

std::vector<SpiritTile*> SpiritsScreen::team_tiles() const {
  std::vector<SpiritTile*> out;
  // The cast holds because add_tile() is what fills this row and the grid, and it makes nothing
  // but SpiritTile nodes.
  for (Node* n : kept(*team_row_)) out.push_back(static_cast<SpiritTile*>(n));
  return out;
}

std::vector<SpiritTile*> SpiritsScreen::grid_tiles() const {
  std::vector<SpiritTile*> out;
  for (Node* n : kept(*grid_)) out.push_back(static_cast<SpiritTile*>(n));
  return out;
}

}  // namespace zerav
