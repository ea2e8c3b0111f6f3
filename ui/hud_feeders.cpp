// The HUD's feeders: what the main scene controller hands over every snapshot and on each server
// message reaches the game layer's widgets here; the buttons' requests leave as the HUD's
// signals. The status line and the boss clocks tick once a second.
//
// Sections: wiring, records, the own player, world and progress, AUTO, ticks.
#include "engine/core/clock.hpp"
#include "shared/boss_chest_manager.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/boss_schedule.hpp"
#include "shared/combat.hpp"
#include "shared/events_db.hpp"
#include "shared/missions.hpp"
#include "shared/mount_rules.hpp"
#include "shared/potion_grades.hpp"
#include "shared/progression.hpp"
#include "shared/rules.hpp"
#include "shared/skill_db.hpp"
#include "shared/teleports.hpp"
#include "shared/zone_manager.hpp"
#include "ui/boss_timer.hpp"
#include "ui/chat_panel.hpp"
#include "ui/combat_arcs.hpp"
#include "ui/hud.hpp"
#include "ui/minimap.hpp"
#include "ui/mobility_arcs.hpp"
#include "ui/party_frame.hpp"
#include "ui/player_panel.hpp"
#include "ui/quick_button.hpp"
#include "ui/rooms_screen.hpp"
#include "ui/siege_banner.hpp"
#include "ui/skill_button.hpp"
#include "ui/stat_bar.hpp"
#include "ui/touch_stick.hpp"
#include "ui/ui_style.hpp"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace zerav {

namespace {

std::string clock_text(int64_t seconds) {
  return RoomsScreen::clock(seconds);
}

// Keeps NaN and infinity from a record out of the arithmetic that follows. Finite values pass
// unchanged even when out of range, so a range has to be clamped separately, as the experience
// fraction is.
double finite(double v, double fallback = 0.0) {
  return std::isfinite(v) ? v : fallback;
}

// The local clock as "HH:MM".
std::string local_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the struct given to it, so the result does not sit in the static buffer that
  // localtime shares between callers.
  localtime_r(&now, &local);
  return fmt::format("{:02d}:{:02d}", local.tm_hour, local.tm_min);
}

}  // namespace

// --- Wiring -------------------------------------------------------------------------------------

void Hud::wire_game_layer() {
  GameLayer& l = *layer;
  for (auto& [action, button] : l.actions) {
    // The closure needs its own copy of the word: it runs long after this loop, and C++17 does not
    // let a lambda capture a structured binding.
    const std::string word = action;
    if (word == "jump") {
      // Jump reports both edges: the press emits the action and then jump_held true, the release
      // emits jump_held false. The continue keeps it off the general pressed handler, which would
      // emit "jump" a second time.
      button->button_down.connect(*this, [this] {
        action_pressed.emit("jump");
        jump_held.emit(true);
      });
      button->button_up.connect(*this, [this] { jump_held.emit(false); });
      continue;
    }
    button->pressed.connect(*this, [this, word] { action_pressed.emit(word); });
  }
  for (SkillButton* b : {l.potion_hp, l.potion_chi, l.scroll}) {
    // These three buttons are not keys of the actions map, so their word comes from the button
    // itself. For the potions the same word is also the cooldown key and the potion type in
    // set_player.
    const std::string word = b->action;
    b->pressed.connect(*this, [this, word] { action_pressed.emit(word); });
  }
  for (auto& [id, button] : l.quick) {
    const std::string key = id;
    // Four keys have an effect of their own here. Any other key goes to quick_pressed, so a quick
    // button that needs nothing special takes no change in this function.
    button->pressed.connect(*this, [this, key] {
      if (key == "settings") {
        quality_pressed.emit();
      } else if (key == "camera") {
        action_pressed.emit("camera");
      } else if (key == "chat") {
        layer->chat->toggle();
      } else if (key == "chat_clan") {
        layer->chat->open();
        layer->chat->_select("clan");
      } else {
        quick_pressed(key);
      }
    });
  }
  wire_social();
  for (AutoButton* b : {l.auto_attack, l.auto_gather}) {
    // The button's look, the HUD's flag and the outgoing signal change together. set_auto_button
    // sets the pressed state without a signal, so this handler does not set itself off again.
    b->toggled.connect(*this, [this, b](bool on) {
      set_auto_button(*b, on, b->kind == "attack" ? "Auto ataque" : "Auto recoger");
      (b->kind == "attack" ? auto_attack_ : auto_gather_) = on;
      auto_toggled.emit(b->kind, on);
    });
  }
  l.panel->mode_pressed.connect(*this, [this] { action_pressed.emit("mode"); });
  l.panel->open_pressed.connect(*this, [this](const std::string& id) { open_screen(id); });
  l.tracker->open_pressed.connect(*this, [this](const std::string& id) { open_screen(id); });
  l.tracker->story_pressed.connect(*this, [this] { story_pressed.emit(); });
  l.quest_line->pressed.connect(*this, [this] { story_pressed.emit(); });
}

void Hud::wire_social() {
  GameLayer& l = *layer;
  l.chat->message_sent.connect(*this, [this](const std::string& text) { chat_sent.emit(text); });
  l.chat->unread_changed.connect(*this, [this](int count) {
    // The quick map may have no "chat" entry, in which case the count is dropped.
    if (auto it = layer->quick.find("chat"); it != layer->quick.end()) it->second->set_badge(count);
  });
  l.party_frame->party_requested.connect(
      *this, [this](const std::string& op, const std::string& v) { party_requested.emit(op, v); });
  // The invite's kind is read when the answer comes, not when the signal is wired, so the answer
  // goes with the invite held at that moment.
  l.invite->answered.connect(
      *this, [this](const std::string& op) { invite_answered(layer->invite->kind, op); });
  l.minimap->heading_changed.connect(*this, [this](double degrees) { set_heading(degrees); });
  // Only a left press opens the map and is marked handled. Releases, other buttons and other event
  // types leave this closure unhandled.
  l.minimap->input_received.connect(*this, [this](input::InputEvent& e) {
    if (e.type == input::EventType::MOUSE_BUTTON && e.pressed && e.button == input::MOUSE_LEFT) {
      open_screen("map");
      e.handled = true;
    }
  });
}

glm::vec2 Hud::stick_vector() const {
  return layer->stick->vector();
}

// --- Records ------------------------------------------------------------------------------------

void Hud::set_record(std::string_view kind, Value value) {
  // The record is stored first, then fed to the screens, then passed to the layer's setters. The
  // screens are fed before the dict test because some kinds are not dicts: "travel" carries a list
  // that feed_maps reads. The value is used again after records.set, so it must not be moved into
  // it.
  records.set(kind, value);
  feed_screens(kind, value);
  if (!value.is_dict()) return;
  const Dict& d = value.dict();
  if (kind == "player") {
    set_player(d.sub("entry"), d.get_int("zone", 1), d.get_float("dash"));
  } else if (kind == "air") {
    set_air(d.get_float("air", Rules::MAX_AIR), d.get_bool("flying"));
  } else if (kind == "world") {
    set_world(d.sub("world"), d.get_int("notoriety"), d.get_text("dominion"));
  } else if (kind == "progress") {
    set_progress(d);
  } else if (kind == "daily") {
    set_daily(d);
  } else if (kind == "clan") {
    set_clan(d);
  } else if (kind == "chat") {
    layer->chat->add_message(d.get_text("channel", "chat"), d.get_text("name"), d.get_text("text"));
  } else if (kind == "players") {
    set_players(d);
  } else if (kind == "party") {
    // The id comes from an earlier "players" record and is handed over before set_party, so the
    // frame already has it while it takes in the members.
    layer->party_frame->my_id = my_id_;
    layer->party_frame->set_party(d);
  } else if (kind == "party_invite") {
    layer->invite->show_invite(d);
  } else if (kind == "war") {
    set_war(d);
  }
}

// --- The own player -----------------------------------------------------------------------------

void Hud::set_player(const Dict& e, int64_t zone, double dash_left) {
  // Spreads one entry of the own player over the panel, bars, buttons, purse and zone lines. It
  // also reads what other records left behind: progress_ for the five counters, the scroll count
  // and the cooldown factors, and air_flying_ for the panel. Those parts therefore show the last
  // "progress" and "air" records, not this snapshot.
  GameLayer& l = *layer;
  const int64_t level = e.get_int("level", 1);
  // The clamp comes before the narrowing to int, and the result serves the rule lookups. A level
  // of 0 is looked up as 1, while the panel and the status record keep the 0.
  const int level_i = int(std::clamp<int64_t>(level, 1, 10000));
  const double power = finite(e.get_float("power"));
  const double hp = finite(e.get_float("hp")), max_hp = finite(e.get_float("max_hp", 100.0));
  const double chi = finite(e.get_float("chi")), max_chi = finite(e.get_float("max_chi", 100.0));

  l.panel->set_data(display_name_, level, int64_t(power), e.get_int("posture"));
  // The maximum goes in before the value, so that set_value works against the new maximum and not
  // the previous one.
  l.panel->hp->max_value = max_hp;
  l.panel->hp->set_value(hp);
  l.panel->chi->max_value = max_chi;
  l.panel->chi->set_value(chi);
  l.combat->set_values(hp, max_hp, chi, max_chi);

  Dict status;
  status.set("crystals", e.get_int("crystals"));
  status.set("steel", e.get_int("steel"));
  status.set("power", power);
  status.set("max_hp", int64_t(max_hp));
  status.set("max_chi", int64_t(max_chi));
  status.set("level", level);
  status.set("potions", e.get("potions"));
  // These counters are not taken from the entry. They come from the stored progress, so a change
  // in them reaches the status with the first snapshot after a new "progress" record.
  for (const char* key : {"gold", "stones", "cores", "seals", "wards"}) {
    status.set(key, progress_.get_int(key));
  }
  screen_status_ = std::move(status);
  // Fed straight to the screens and not through set_record, so this derived record is not stored
  // in records and the setters are not entered again.
  feed_screens("status", Value(screen_status_));

  l.panel->set_states(zone == int64_t(Rules::Zone::SAFE), air_flying_);
  remember_character(selected_hero(), level, int64_t(power), zone_label);

  // A need of at least 1 keeps the division defined. The stored fraction stays unclamped, so the
  // bar clamps it here and status_text clamps it again. With 30 of 120 points it is 0.25, a
  // quarter of the bar.
  const double need = double(std::max<int64_t>(1, Combat::xp_needed(level_i)));
  xp_fraction_ = finite(double(e.get_int("xp")) / need);
  l.xp->set_value(std::clamp(xp_fraction_, 0.0, 1.0));

  // Channel: travelling or mining.
  const double travel = finite(e.get_float("cast"));
  // Travel wins over mining: the "channel" value is read only while "cast" is zero or less. When
  // neither is above zero, the bar and its caption are both hidden.
  const double channel = travel > 0.0 ? travel : finite(e.get_float("channel"));
  const bool channelling = channel > 0.0;
  l.channel->set_visible(channelling);
  l.channel_caption->set_visible(channelling);
  if (channelling) {
    l.channel->color = travel > 0.0 ? UI::JADE : UI::CRYSTAL;
    l.channel->set_value(channel);
    // Both values are the share already done, so the time left is the total times the rest. A cast
    // of 0.4 with a cast_total of 5 leaves 5 * 0.6 = 3.0 s.
    const double left = travel > 0.0
                            ? e.get_float("cast_total", Teleports::CAST_TIME) * (1.0 - travel)
                            : Rules::MINE_TIME * (1.0 - channel);
    l.channel_caption->set_text(
        travel > 0.0 ? fmt::format("Viajando a {}... {:.1f} s", e.get_text("cast_name"), left)
                     : fmt::format("Extrayendo Cristal Zerav... {:.1f} s", left));
  }

  // The four techniques, the potions and the return scroll.
  const Dict& cd = e.sub("cooldowns");
  for (const Combat::StrikeRow& row : Combat::SKILLS) {
    auto it = l.actions.find(row.kind);
    if (it == l.actions.end()) continue;
    const double left = finite(cd.get_float(row.kind));
    // The ring is measured against the cooldown as changed by progress, not the table's figure. A
    // row of 8 s with a factor of 0.75 lasts 6 s, so 3 s left gives 0.5. A full time of zero gives
    // 0 and avoids the division.
    const double full = row.cooldown * Progression::cooldown_factor(progress_, row.kind);
    it->second->set_cooldown(full > 0.0 ? left / full : 0.0);
    it->second->set_seconds(left);
    // A level of 0 tells the button that there is no lock to show; otherwise it gets the level
    // from the technique's row.
    it->second->set_locked_level(Combat::unlocked(row.kind, level_i) ? 0 : row.level);
  }
  const Dict& bag = e.sub("potions");
  for (SkillButton* b : {l.potion_hp, l.potion_chi}) {
    const double left = finite(cd.get_float(b->action));
    // Both potion buttons are scaled by the first POTIONS row, which presumes one cooldown length
    // for the two.
    b->set_cooldown(left / Combat::POTIONS[0].cooldown);
    b->set_seconds(left);
    const PotionSlot slot = potion_slot(bag, b->action, level_i);
    b->set_count(slot.count);
    b->set_art_override(slot.icon);
    b->set_tooltip_text(slot.tooltip);
  }
  const double travel_cd = finite(e.get_float("travel_cd"));
  l.scroll->set_count(progress_.get_int("returns"));
  l.scroll->set_cooldown(travel_cd / Teleports::COOLDOWN);
  l.scroll->set_seconds(travel_cd);

  // Mount, ultimate, dash.
  if (auto it = l.actions.find("mount"); it != l.actions.end()) {
    const Dict& m = e.sub("mount");
    SkillButton& b = *it->second;
    b.set_lit(m.get_bool("mounted"));
    const double summon = finite(m.get_float("summon_left"));
    // A progress of -1 stands for no summon under way, which differs from one that has just begun
    // at 0. With a quarter of SUMMON_TIME left the progress is 0.75.
    b.set_progress(summon > 0.0 ? 1.0 - summon / MountRules::SUMMON_TIME : -1.0);
    const double wait = finite(m.get_float("cooldown"));
    b.set_cooldown(std::clamp(wait / MountRules::COOLDOWN, 0.0, 1.0));
    b.set_seconds(wait);
    // Without an active mount the button drops to 45 % opacity. Nothing here disables it, so its
    // press is still wired to emit the action.
    b.set_modulate(ui::Color(1.0f, 1.0f, 1.0f, m.get_text("active").empty() ? 0.45f : 1.0f));
  }
  if (auto it = l.actions.find("ultimate"); it != l.actions.end()) {
    const double charge = finite(e.get_float("ultimate"));
    // The charge is drawn as a cooldown in reverse: no charge gives 1, half of ULTIMATE_FULL gives
    // 0.5 and a full charge gives 0.
    it->second->set_cooldown(1.0 - charge / Skills::ULTIMATE_FULL);
    // The cast to an integer cuts the fraction off, so a charge of 42.9 that is short of full
    // reads "42%".
    const std::string caption = charge >= Skills::ULTIMATE_FULL
                                    ? std::string("Lista")
                                    : fmt::format("{}%", int64_t(std::clamp(charge, 0.0, 100.0)));
    // Snapshots come often and the caption changes seldom, so the redraw is queued only for a new
    // text.
    if (caption != it->second->caption) {
      it->second->caption = caption;
      it->second->queue_redraw();
    }
  }
  name_buttons(e.get_text("hero"));
  if (auto it = l.actions.find("dash"); it != l.actions.end()) {
    const double fraction = finite(dash_left) / Rules::DASH_COOLDOWN;
    it->second->set_cooldown(fraction);
    it->second->set_seconds(finite(dash_left));
    // The arc shows readiness, the reverse of the button's ring: with a quarter of DASH_COOLDOWN
    // left the button gets 0.25 and the arc 0.75.
    l.mobility->set_dash(1.0 - std::clamp(fraction, 0.0, 1.0));
  }

  const int64_t crystals = e.get_int("crystals");
  l.purse->set_counts(crystals, e.get_int("steel"));
  crystals_shown_ = crystals;

  const glm::vec3 pos = e.get_vec3("pos");
  const std::string label = ZoneManager::label(pos);
  const ui::Color tone = zone == int64_t(Rules::Zone::SAFE)        ? UI::JADE
                         : zone == int64_t(Rules::Zone::CONTESTED) ? UI::VERMILION
                                                                   : UI::MUTED;
  // Tested against the last label so that the banner does not fade in anew on every snapshot. The
  // rules line is set each time, because posture and "wanted" can change while the label stays.
  if (label != zone_label) change_zone(label, tone);
  l.rules_line->set_text(
      ZoneManager::rules_line(pos, int(e.get_int("posture")), e.get_bool("wanted")));
}

void Hud::change_zone(const std::string& label, const ui::Color& tone) {
  zone_label = label;
  zone_banner->set_zone(label, tone);
  layer->rules_line->add_theme_color_override("font_color", ui::lightened(tone, 0.25f));
  zone_banner->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, 0.0f));
  // Outside the tree the fade is not started, so the banner must be made opaque at once or it
  // would stay at the zero alpha set just above.
  if (!is_inside_tree()) {
    zone_banner->set_modulate(ui::Color(1.0f));
    return;
  }
  create_tween()
      .property([this](float a) { zone_banner->set_modulate(ui::Color(1.0f, 1.0f, 1.0f, a)); },
                0.0f, 1.0f, 0.2)
      .ease(Ease::QUART_OUT);
}

// The slot stands for a single grade, the one PotionGrades::best picks for this bag and level, and
// the count covers that grade alone. When nothing fits, the count is 0 and the icon and tooltip
// use PotionSlot's default grade, so the button still has a picture.
Hud::PotionSlot Hud::potion_slot(const Dict& bag, std::string_view type, int level) {
  PotionSlot out;
  const std::string best = PotionGrades::best(bag, type, level);
  if (!best.empty()) {
    if (auto key = PotionGrades::parse(best)) out.grade = key->grade;
  }
  // A negative amount in the bag is shown as 0.
  out.count = best.empty() ? 0 : std::max<int64_t>(0, bag.get_int(best));
  out.icon = fmt::format("items/{}_{}_64", type, out.grade);
  out.tooltip = PotionGrades::title(type, out.grade);
  return out;
}

void Hud::name_buttons(const std::string& hero) {
  // An empty hero keeps the one already known. set_progress passes hero_now_ itself, so this can
  // assign the string to itself, which std::string allows.
  if (!hero.empty()) {
    hero_now_ = hero;
    layer->panel->set_hero(hero);
  }
  const std::string& h = hero_now_;
  // named_ is the hero whose names the buttons already carry, so repeated snapshots stop here. An
  // unknown hero also stops here but leaves named_ as it was, so the next call tries again.
  if (h == named_ || !Skills::has(h)) return;
  named_ = h;
  const Dict& loadout = progress_.sub("loadout");
  for (const char* slot : {"attack", "skill", "whirl", "bolt", "ultimate"}) {
    auto it = layer->actions.find(slot);
    if (it == layer->actions.end()) continue;
    SkillButton& b = *it->second;
    b.set_hero(h);
    // The ultimate gets its name in the tooltip only, because its caption holds the charge that
    // set_player writes.
    if (std::string_view(slot) == "ultimate") {
      b.set_tooltip_text(std::string(Skills::ultimate(h)));
      continue;
    }
    b.caption = Skills::equipped(h, slot, loadout).get_text("name");
    b.set_tooltip_text(fmt::format("{} [{}]", b.caption, b.key_hint));
    b.queue_redraw();
  }
}

// --- World and progress -------------------------------------------------------------------------

void Hud::set_air(double air, bool flying) {
  // Kept for set_player, which passes it to the panel's states with the next "player" record.
  air_flying_ = flying;
  // A reading that is not finite counts as MAX_AIR, so the gauge then shows full rather than
  // empty.
  layer->mobility->set_flight(finite(air, Rules::MAX_AIR) / Rules::MAX_AIR);
  layer->mobility->set_flying(flying);
}

// Picks one event by precedence: a named room, then a chest in dispute, then a boss due within
// BOSS_WARNING. A room hides the other two even when its time left is 0. With none of them the
// text is empty, which clears the line.
Hud::EventLine Hud::event_line(const Dict& world) {
  const std::string room = world.get_text("room");
  const double left = finite(world.get_float("left"));
  if (!room.empty()) {
    const bool late = left <= double(Events::WARNINGS[0]);
    return {fmt::format("{}   {}", room, clock_text(int64_t(left))),
            late ? ui::lightened(UI::VERMILION, 0.3f) : UI::GOLD_LIGHT};
  }
  const double chest = finite(world.get_float("chest"));
  if (chest > 0.0) {
    const std::string kind = world.get_text("chest_kind");
    const std::string title = BossChests::title_of_kind(kind);
    // The tint is looked up by the part before the first colon: "a:b" gives "a". Without a colon,
    // find returns npos and substr keeps the whole kind.
    const std::string colour = kind.substr(0, kind.find(':'));
    return {
        fmt::format("{} en disputa   {}", title.empty() ? std::string("Botín") : title,
                    clock_text(int64_t(chest))),
        title.empty() ? UI::GOLD_LIGHT : UI::hex_color(BossChests::tint(colour), UI::GOLD_LIGHT)};
  }
  const double boss_in = finite(world.get_float("boss_in"));
  if (boss_in > 0.0 && boss_in <= Events::BOSS_WARNING) {
    std::string name = BossEncounterManager::by_id(world.get_text("boss")).get_text("name_es");
    // A boss entry without a Spanish name falls back to the general boss name, so the line does
    // not start with a blank.
    if (name.empty()) name = std::string(Events::BOSS_NAME);
    return {fmt::format("{} en {}", name, clock_text(int64_t(boss_in))), UI::GOLD_LIGHT};
  }
  return {"", UI::GOLD_LIGHT};
}

// The two unnamed arguments have no use in the layer; the rooms screen gets both values through
// feed_screens.
void Hud::set_world(const Dict& world, int64_t, const std::string&) {
  const EventLine line = event_line(world);
  if (line.text != event_text_) {
    event_text_ = line.text;
    layer->event_line->set_text(line.text);
  }
  layer->event_line->add_theme_color_override("font_color", line.colour);
  // The seconds left are stored with the tick count at arrival, which lets boss_tick count down
  // between records. The call that follows puts the new time on the display without waiting for
  // the next second.
  field_ = {int64_t(finite(world.get_float("boss_in"))), world.get_text("boss"), clock::ticks_ms()};
  boss_tick();
}

const std::string& Hud::event_text() const {
  return event_text_;
}

void Hud::set_progress(const Dict& progress) {
  progress_ = progress;
  // The hero is usually the same when progress arrives, but the loadout may name other techniques.
  // Clearing named_ gets name_buttons past its early return so that the captions are made again.
  named_.clear();
  name_buttons(hero_now_);
}

void Hud::set_daily(const Dict& daily) {
  tracker->set_daily(daily);
  // The check-in has its own badge on the events button, so it is taken off the missions count.
  // With 3 pending and the check-in open, missions shows 2 and events shows 1.
  const bool check_in = Missions::can_check_in(daily);
  if (auto it = layer->quick.find("missions"); it != layer->quick.end()) {
    it->second->set_badge(Missions::pending(daily) - (check_in ? 1 : 0));
  }
  if (auto it = layer->quick.find("events"); it != layer->quick.end()) {
    it->second->set_badge(check_in ? 1 : 0);
  }
}

void Hud::set_clan(const Dict& clan) {
  // The name goes in first, so the minimap copies my_clan_ as it stands after that call.
  set_clan_name(clan.get_text("name"));
  layer->minimap->my_clan = my_clan_;
}

void Hud::set_players(const Dict& d) {
  GameLayer& l = *layer;
  // A record without "me" keeps the known id. The id matters beyond this method: feed_screens
  // compares it with the party's leader.
  my_id_ = d.get_int("me", my_id_);
  l.party_frame->my_id = my_id_;
  l.party_frame->set_players(d.sub_list("rows"), d.sub("party_chi"));
  l.minimap->refresh(d.sub_list("rows"), d.sub_list("veins"), my_id_, d.get_float("yaw"),
                     d.sub_list("beasts"));
}

void Hud::set_war(const Dict& war) {
  GameLayer& l = *layer;
  l.minimap->owners = war.sub_list("owners");
  l.siege->set_war(war, my_clan_);
  // Read after set_war, so the layer is told the banner's visibility as this record left it.
  l.set_siege_shown(l.siege->is_visible());
}

// --- AUTO ---------------------------------------------------------------------------------------

void Hud::set_auto_button(AutoButton& b, bool on, std::string_view label) {
  // The no-signal setter matters for set_auto: a state set from code must not leave again as if
  // the player had toggled it.
  b.set_pressed_no_signal(on);
  b.set_tooltip_text(on ? fmt::format("{}: prendido", label) : std::string(label));
  b.refresh();
}

void Hud::set_auto(bool attack, bool gather) {
  auto_attack_ = attack;
  auto_gather_ = gather;
  set_auto_button(*layer->auto_attack, attack, "Auto ataque");
  set_auto_button(*layer->auto_gather, gather, "Auto recoger");
}

// --- Ticks --------------------------------------------------------------------------------------

std::string Hud::status_text(double xp_fraction, std::string_view clock, int battery) {
  // The fraction is made finite and clamped before it becomes a percentage: 0.123456 reads "EXP
  // 12.3456%" and NaN reads as zero. A negative battery leaves its part out.
  std::string out =
      fmt::format("EXP {:.4f}%   {}", std::clamp(finite(xp_fraction), 0.0, 1.0) * 100.0, clock);
  if (battery >= 0) out += fmt::format("   Bat. {}%", battery);
  return out;
}

void Hud::boss_tick() {
  const int64_t world = BossSchedule::seconds_to_world(BossSchedule::local_now());
  // A negative world_before_ means there is no earlier reading to compare with, so no warning is
  // raised on that call. Marks are in seconds, so a mark of 300 reads "5 min".
  if (world_before_ >= 0) {
    for (int64_t mark : BossSchedule::warnings_crossed(world_before_, world)) {
      alert(fmt::format("Jefe Mundial en {} min", mark / 60), UI::hex_color(BossTimer::WORLD_TONE));
    }
  }
  // Stored after the comparison, so each call measures from the one before it. That need not be a
  // second ago, because set_world calls this method between the regular ticks.
  world_before_ = world;
  int64_t field = 0;
  if (field_.left > 0) {
    // Whole seconds only: 90 s received 2500 ms ago counts 2 as passed and shows 88. The maximum
    // below holds the countdown at 0 once the time is up.
    const int64_t passed = (clock::ticks_ms() - field_.at_ms) / 1000;
    field = std::max<int64_t>(0, field_.left - passed);
  }
  boss_timer->show_line(BossTimer::line(world, field, field_.id));
}

void Hud::status_tick(double delta) {
  status_left_ -= delta;
  // While the game layer is hidden the countdown keeps falling below zero, so the first visible
  // frame refreshes at once. It is then set to 1.0 and not added to, so skipped seconds are not
  // made up.
  if (status_left_ > 0.0 || !game_->is_visible()) return;
  status_left_ = 1.0;
  boss_tick();
  int battery = -1;
  // SDL also writes -1 for a percentage it cannot determine, so both cases reach status_text as no
  // battery.
  if (SDL_GetPowerInfo(nullptr, &battery) == SDL_POWERSTATE_UNKNOWN) battery = -1;
  const std::string text = status_text(xp_fraction_, local_clock(), battery);
  status_label_->set_text(text);
  // The ping label follows the measured end of the status text with a gap of 14 pixels, so it
  // moves as the text grows or shrinks.
  ping_label_->set_position({UI::sans()->measure(text, 14.0f) + 14.0f, 1.0f});
}

void Hud::process(double delta) {
  status_tick(delta);
}

}  // namespace zerav
