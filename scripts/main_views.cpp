// The main scene controller's views: applying the snapshot's player rows to the avatar views,
// the monster rows to the monster views, and keeping the target bar and the target ring on the
// right monster or player.
#include "art/beast.hpp"
#include "art/kit.hpp"
#include "art/target_outline.hpp"
#include "scripts/avatar.hpp"
#include "scripts/avatar_strike.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/monster.hpp"
#include "scripts/raid_view.hpp"
#include "scripts/target_pick.hpp"
#include "scripts/world_services.hpp"

#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "shared/boss_fight.hpp"
#include "shared/boss_strikes.hpp"
#include "shared/classes.hpp"
#include "shared/domains.hpp"
#include "shared/looks.hpp"
#include "shared/monster_net.hpp"
#include "shared/rules.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/world.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace zerav {

namespace {

// Defaults apply to missing entries only: a row without max_hp gives 1.0 and one without a level
// gives 1, but a max_hp of 0 in the row passes through as 0.
AvatarView::Info info_of(const Dict& e) {
  AvatarView::Info info;
  info.name = e.get_text("name");
  info.hp = e.get_float("hp");
  info.max_hp = e.get_float("max_hp", 1.0);
  info.dead = e.get_bool("dead");
  info.level = int(e.get_int("level", 1));
  info.weapon = int(e.get_int("weapon"));
  info.hostile = e.get_bool("hostile");
  info.clan = e.get_text("clan");
  info.wanted = e.get_bool("wanted");
  info.clan_name = e.get_text("clan_name");
  info.title = e.get_text("title");
  return info;
}

}  // namespace

// Works in two passes. The first creates or updates a view for each player row, and for the own
// row also refreshes the HUD, the boss fight, the camera and the target. The second removes the
// avatars whose id was not in the rows. Nothing happens before the game is joined.
void Main::_on_snapshot(const List& rows, const List& veins) {
  if (!_joined) return;
  players = rows;
  vein_charges = veins;
  std::set<int64_t> seen;
  for (const Value& v : rows) {
    if (!v.is_dict()) continue;
    const int64_t id = v.dict().get_int("id", -1);
    const bool own = id == my_id;
    // Noted before the own row may be skipped, so an own avatar that already stands is not swept
    // away at the end.
    seen.insert(id);
    // The own view waits for the first self record.
    if (own && last_self.empty()) continue;
    Dict entry = v.dict();
    if (own) {
      // Keys of the self record win over the row's: with hp 80 in the row and 75 in the record,
      // the entry says 75. Keys found only in the row stay.
      for (const auto& [key, value] : last_self) entry.set(key, value);
    }
    const glm::vec3 pos = entry.get_vec3("pos");
    AvatarView* view = nullptr;
    if (auto it = avatars.find(id); it != avatars.end()) {
      view = it->second;
    } else {
      auto fresh = std::make_unique<AvatarView>();
      fresh->is_local = own;
      fresh->hero = entry.get_text("hero", std::string(Classes::DEFAULT));
      fresh->skin = entry.get_text("skin", "basica");
      fresh->look = entry.get_text("look", std::string(Looks::DEFAULT));
      // The default in get_text covers a missing key; this covers a key that is there but blank.
      if (fresh->look.empty()) fresh->look = std::string(Looks::DEFAULT);
      if (world && world->built()) fresh->collision = &world->collision();
      // Position and server position start out equal, so a new avatar has no gap to close on its
      // first frame.
      fresh->set_position(pos);
      fresh->server_position = pos;
      view = &add_child(std::move(fresh));
      view->place(glm::dvec3(pos));
      // Its strike and mining side knocks while the player mines, whether or not it strikes.
      AvatarStrike::of(*view);
      avatars[id] = view;
      // Runs once for each own view made, so the landing signal is not connected again with every
      // snapshot.
      if (own) {
        me = view;
        view->landed.connect(*rig, [this](double s) { rig->land(float(s)); });
        rig->follow(view);
        rig->jump_to(pos + glm::vec3(0.0f, CameraRig::FOLLOW_RISE, 0.0f));
      }
    }
    const std::string look = entry.get_text("look", std::string(Looks::DEFAULT));
    // Called on each snapshot, so a skin or look changed during play also reaches an avatar that
    // already stands.
    view->restyle(entry.get_text("skin", "basica"),
                  look.empty() ? std::string(Looks::DEFAULT) : look);
    view->server_position = pos;
    view->server_yaw = entry.get_float("yaw");
    view->mining = entry.get_float("channel") > 0.0;
    // The own flight state is kept locally and the row may lag behind it, so the row's flag is
    // used for the other players only.
    view->flying = own ? view->state.flying : entry.get_bool("flying");
    view->set_info(info_of(entry));
    if (!own) continue;
    // The own entry.
    my_data = entry;
    _attacks.data_ms = clock::ticks_ms();
    hud->death->update(entry.get_bool("dead"), entry.get_float("down_left"), Domains::is_room(pos));
    _zone_changes(entry);
    // A finished extraction: the channel drops from near full.
    const double channel = entry.get_float("channel");
    // Takes a fall of more than 0.5 from above 0.75 as finished: 0.9 to 0.1 counts, 0.9 to 0.5
    // does not, and neither does 0.6 to 0, a channel broken off early.
    if (_my_channel > 0.75 && channel < _my_channel - 0.5) AvatarStrike::of(*view).mined();
    _my_channel = channel;
    // Closes a fifth of the gap per snapshot, which avoids jumps: 50 against a server value of 100
    // becomes 60, then 68. A row without air leaves the value alone.
    view->state.air += (entry.get_float("air", view->state.air) - view->state.air) * 0.2;
    hud->set_record("players",
                    Dict{{"rows", rows}, {"party_chi", last_self.get_dict("party_chi")}});
    hud->set_record("player", Dict{{"entry", entry},
                                   {"zone", int64_t(Rules::zone_at(pos))},
                                   {"dash", view->state.dash_cooldown}});
    hud->set_record("air", Dict{{"air", view->state.air}, {"flying", view->state.flying}});
    const Dict& status = entry.sub("world");
    hud->set_record("world", Dict{{"world", status},
                                  {"notoriety", entry.get_int("notoriety")},
                                  {"dominion", war.get_dict("dominion")}});
    // The valley boss takes the boss the world names.
    for (auto& [mid, beast] : monsters) {
      // Ids from fixed_count() upward keep the boss they have. The comparison below limits
      // apply_boss() to a real change, since each snapshot repeats the name.
      if (mid >= SpotSpawns::fixed_count() || beast->kind != "boss") continue;
      const std::string named = status.get_text("boss");
      if (beast->boss_id() != named) beast->apply_boss(named);
    }
    // The key of the last answer goes back in with the new place and level, and is replaced at
    // once, so each call works from the latest state.
    const auto danger = TargetPick::danger(_danger_key, pos, int(entry.get_int("level", 1)));
    _danger_key = danger.key;
    if (!danger.warning.empty()) {
      hud->alert(danger.warning.get_text("text"));
      Sfx::ui(this, "ui_error", -6.0);
    }
    // Place, health and death come from the row but the maximum health from the view, so a boss
    // without a view is left out.
    std::vector<BossFight::Boss> bosses;
    for (const Value& b : beast_rows) {
      const Dict& row = b.dict();
      auto it = monsters.find(row.get_int("id", -1));
      if (it == monsters.end() || !it->second->is_boss()) continue;
      bosses.push_back(
          {row.get_vec3("pos"), row.get_float("hp"), it->second->max_hp(), row.get_bool("dead")});
    }
    const int64_t now = clock::ticks_ms();
    // Seconds since the last step, capped at 1: a gap of 250 ms gives 0.25, a stall of 5 s gives
    // 1.0, and the first call, marked by a negative time, gives 0.
    const double since =
        _boss_fight_ms < 0 ? 0.0 : std::min(1.0, double(now - _boss_fight_ms) / 1000.0);
    _boss_fight_ms = now;
    boss_fight = BossFight::step(boss_fight, pos, bosses, since);
    _music->follow(pos, boss_fight.on);
    rig->boss_view = BossFight::boss_view(boss_fight, pos, bosses);
    rig->fast = view->flying || view->state.dash_left > 0.0;
    _update_target();
  }
  // The iterator moves on by hand because erase() already returns the next entry; incrementing
  // after an erase would skip one avatar.
  for (auto it = avatars.begin(); it != avatars.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    // `me` and the rig let go of the view before it is queued for deletion, so neither keeps a
    // pointer to it.
    if (it->second == me) {
      me = nullptr;
      rig->follow(nullptr);
    }
    it->second->queue_free();
    it = avatars.erase(it);
  }
}

// The raid's monster may not have a view yet. The raid is stored for that case, and _on_monsters()
// applies it when the view is made.
void Main::_set_raid(const Dict& raid) {
  _raid = raid;
  hud->set_raid(raid);
  if (auto it = monsters.find(raid.get_int("monster", -1)); !raid.empty() && it != monsters.end())
    RaidView::apply(*it->second, raid);
}

void Main::_on_monsters(const FloatArray& packed) {
  if (!_joined) return;
  // The accepted rows replace the old ones whole, and targeting, the boss fight and _beast_alive()
  // read them until the next batch.
  beast_rows = TargetPick::accepted_monsters(MonsterNet::unpack(packed));
  auto is_raid_monster = [this](int64_t id) {
    return !_raid.empty() && _raid.get_int("monster", -1) == id;
  };
  std::set<int64_t> seen;
  for (const Value& v : beast_rows) {
    const Dict& row = v.dict();
    const int64_t id = row.get_int("id");
    seen.insert(id);
    MonsterView* view = nullptr;
    if (auto it = monsters.find(id); it != monsters.end()) {
      view = it->second;
    } else {
      auto fresh = std::make_unique<MonsterView>();
      fresh->kind = row.get_text("kind", "wolf");
      fresh->spot_info = SpotSpawns::info(id);
      // A fixed level below 1 is raised to 1.
      fresh->fixed_level = std::max(1, SpotSpawns::fixed_level(id));
      fresh->set_position(row.get_vec3("pos"));
      fresh->server_position = row.get_vec3("pos");
      view = &add_child(std::move(fresh));
      monsters[id] = view;
      if (is_raid_monster(id)) RaidView::apply(*view, _raid);
    }
    view->sync(row);
    if (is_raid_monster(id)) hud->set_raid_hp(row.get_float("hp"));
    if (me) view->set_awake(me->position());
  }
  for (auto& [id, view] : monsters) {
    // Views without a row are hidden but stay in the map, and are used again if the id returns.
    // Finding an id in `monsters` therefore does not prove that the monster is in the latest rows.
    if (!seen.count(id)) view->hide();
  }
}

// True needs a current row that is not dead and also a view; an id missing from the latest rows
// counts as not alive.
bool Main::_beast_alive(int64_t id) const {
  for (const Value& v : beast_rows) {
    const Dict& row = v.dict();
    if (row.get_int("id", -1) == id) return !row.get_bool("dead") && monsters.count(id);
  }
  return false;
}

MonsterView* Main::_pick_target() {
  if (!me) return nullptr;
  List with_view;
  for (const Value& v : beast_rows) {
    // Rows without a view are withheld from the choice, so the lookup by the chosen id at the end
    // finds an entry.
    if (monsters.count(v.dict().get_int("id", -1))) with_view.push_back(v);
  }
  const Dict found =
      TargetPick::choose(_target_id, me->position(), with_view, TargetPick::keep_radius(my_hero),
                         TargetPick::TARGET_RADIUS);
  // The choice is remembered and handed to choose() next time, where the keep radius depends on
  // the hero's class; -1 stands for no target.
  _target_id = found.empty() ? -1 : found.get_int("id", -1);
  if (_target_id < 0) return nullptr;
  return monsters.at(_target_id);
}

// Keeps one model outlined at a time: a change clears the old one first, and a null model just
// clears. Marking is repeated for an unchanged model, so a new `elite` value takes effect too.
void Main::_outline(Node3D* model, bool elite) {
  if (_outlined.get() != model) {
    Outline::clear(_outlined.get());
    _outlined = WeakRef<Node3D>(model);
  }
  if (model) Outline::mark(*model, elite);
}

// A targeted player comes before any monster: while keep_player() still gives a row, the bar shows
// that player and no monster is outlined or picked.
void Main::_update_target() {
  if (!me) return;
  TargetBar& bar = *hud->target;
  const Dict player =
      TargetPick::keep_player(_player_target, me->position(), players, TargetPick::PLAYER_KEEP);
  if (!player.empty()) {
    _outline(nullptr, false);
    bar.target_kind = "p";
    bar.target_id = _player_target;
    const double hp = player.get_float("hp");
    const double max_hp = player.get_float("max_hp");
    // Health is rounded up, so 0.4 of 120 reads "1 / 120" and not 0. The divisor is at least 1,
    // which avoids a division by zero when max_hp is missing or 0.
    bar.set_target(fmt::format("{}  Nv. {}", player.get_text("name"),
                               std::max<int64_t>(player.get_int("level", 1), 1)),
                   hp / std::max(max_hp, 1.0),
                   fmt::format("{} / {}", int64_t(std::ceil(hp)), int64_t(max_hp)),
                   Kit::color(player.get_bool("hostile") ? "c0392b" : "3f8fc0"));
    return;
  }
  // The lost player is forgotten, so coming back into range does not win the bar back from a
  // monster.
  _player_target = -1;
  MonsterView* found = _pick_target();
  if (!found) {
    _outline(nullptr, false);
    bar.hide();
    return;
  }
  const bool elite = found->kind == "golem";
  _outline(found->model, elite);
  bar.target_kind = "m";
  bar.target_id = _target_id;
  std::vector<double> marks;
  double rage = 0.0;
  // Only a view with a boss definition gets phase marks and a rage point; for the others the list
  // stays empty and the rage 0, which clears what an earlier boss left on the bar.
  if (!found->boss_def.empty()) {
    marks.assign(BossStrikes::PHASE_AT.begin(), BossStrikes::PHASE_AT.end());
    rage = BossStrikes::RAGE_AT;
  }
  bar.set_target(
      fmt::format("{}{}  Nv. {}", elite ? TargetBar::ELITE_PREFIX : "", found->display_name(),
                  found->level()),
      found->hp / std::max(found->max_hp(), 1.0),
      fmt::format("{} / {}", int64_t(std::ceil(found->hp)), int64_t(std::round(found->max_hp()))),
      Kit::color(elite ? "d98a2b" : "c0392b"), std::move(marks), rage);
}

}  // namespace zerav
