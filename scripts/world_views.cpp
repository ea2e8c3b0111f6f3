/*
 * Turns incoming player and monster rows into views on the stage, and refreshes the HUD, music,
 * camera and target bar from the local player's own row. Both player snapshot overloads end in one
 * routine that creates, updates and removes avatars and hands the own row on to apply_own, which
 * finishes by choosing the target. Monster rows come separately, and the latest accepted set stays
 * in beast_rows for the boss fight and the targeting to read. The stage owns the views; the maps
 * hold plain pointers, so an entry must leave its map when its view is freed.
 */
#include "scripts/world_views.hpp"

#include "scripts/companion_views.hpp"
#include "scripts/mount_views.hpp"

#include "art/beast.hpp"
#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "art/occluder_fade.hpp"
#include "art/see_through.hpp"
#include "art/target_outline.hpp"
#include "art/valley.hpp"
#include "audio/music.hpp"
#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/avatar_strike.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/event_stage.hpp"
#include "scripts/local_player.hpp"
#include "scripts/monster.hpp"
#include "scripts/raid_view.hpp"
#include "scripts/session.hpp"
#include "scripts/target_pick.hpp"
#include "shared/boss_schedule.hpp"
#include "shared/boss_strikes.hpp"
#include "shared/clans.hpp"
#include "shared/classes.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"
#include "shared/looks.hpp"
#include "shared/monster_net.hpp"
#include "shared/rules.hpp"
#include "shared/siege.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <optional>
#include <set>
#include <utility>

namespace zerav {

namespace {

// Danger warnings are amber on the alert banner.
const ui::Color DANGER_TONE = ui::rgb(0xe0a93b);

// Health and death come from the row's typed fields, the rest is looked up by key; a row without a
// level shows as level 1.
AvatarView::Info info_of(const PlayerRow& p) {
  AvatarView::Info info;
  info.name = p.text("name");
  info.hp = p.row.hp;
  info.max_hp = p.row.max_hp;
  info.dead = p.row.dead;
  info.level = int(p.number("level", 1));
  info.weapon = int(p.number("weapon"));
  info.hostile = p.flag("hostile");
  info.clan = p.text("clan");
  info.wanted = p.flag("wanted");
  info.clan_name = p.text("clan_name");
  info.title = p.text("title");
  return info;
}

// One NaN or infinite component is enough to refuse the whole vector.
bool finite(const glm::vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The second check is for a look that is present but empty, which also becomes the default.
std::string look_of(const PlayerRow& p) {
  const std::string look = p.text("look", Looks::DEFAULT);
  return look.empty() ? std::string(Looks::DEFAULT) : look;
}

}  // namespace

AvatarView* WorldViews::avatar(int64_t peer) const {
  const auto it = avatars.find(peer);
  return it == avatars.end() ? nullptr : it->second;
}

MonsterView* WorldViews::monster(int64_t id) const {
  const auto it = monsters.find(id);
  return it == monsters.end() ? nullptr : it->second;
}

// An index past the received list counts as an empty vein, which is also the answer before the
// first snapshot.
int WorldViews::veins_left(size_t index) const {
  if (index >= vein_charges.size()) return 0;
  return int(vein_charges[index].as_int());
}

void WorldViews::on_profiles(const List& list) {
  for (const Value& v : list) {
    if (!v.is_dict()) continue;
    // A later profile for the same id replaces the earlier one whole; fields are not merged.
    const Dict& p = v.dict();
    profiles_.insert_or_assign(p.get_int("id"), p);
  }
}

// Takes the packed byte form, while the overload below takes a list of records; both combine the
// rows with the stored profiles.
void WorldViews::on_snapshot(std::span<const uint8_t> rows, const List& veins) {
  if (!session_.joined()) return;
  apply_players(PlayerRows::read(rows, profiles_), veins);
}

void WorldViews::on_snapshot(const List& entries, const List& veins) {
  if (!session_.joined()) return;
  apply_players(PlayerRows::from_records(entries, profiles_), veins);
}

// Stores the new rows before anything else, because show_veins and apply_own read players_ and
// vein_charges rather than arguments.
void WorldViews::apply_players(std::vector<PlayerRow> rows, const List& veins) {
  players_ = std::move(rows);
  vein_charges = veins;
  const int64_t my_id = session_.my_id();
  std::set<int64_t> seen;
  for (const PlayerRow& row : players_) {
    const int64_t id = row.id();
    const bool own = id == my_id;
    // Marked as seen before the skip below, so an own view that already stands is not removed by
    // the sweep at the end.
    seen.insert(id);
    // The own view waits for the first self record.
    if (own && last_self.empty()) continue;
    // The own entry: the row with the self record merged over it, read as a row of its own.
    Dict entry;
    PlayerRow merged = row;
    if (own) {
      entry = row.record();
      // Keys of the self record win over the same keys in the row.
      for (const auto& [key, value] : last_self) entry.set(key, value);
      // The merged row points at entry, so entry is declared outside this block and has to outlive
      // every use of p.
      merged = {PlayerNet::row_from(entry), &entry};
    }
    PlayerRow& p = merged;
    AvatarView* view = avatar(id);
    // A row with a position or facing that is no number leaves the view where the last good
    // row put it; without a view yet, it waits for one.
    if (!finite(p.row.pos) || !std::isfinite(p.row.yaw)) {
      refuse_once("jugador", id);
      if (!view) continue;
      if (!finite(p.row.pos)) p.row.pos = view->server_position;
      if (!std::isfinite(p.row.yaw)) p.row.yaw = float(view->server_yaw);
      // apply_own reads the position from entry and not from p.row, so the repaired one has to be
      // written to both.
      if (own) entry.set("pos", p.row.pos);
    }
    const glm::vec3 pos = p.row.pos;
    if (!view) {
      auto fresh = std::make_unique<AvatarView>();
      fresh->is_local = own;
      fresh->hero = p.text("hero", Classes::DEFAULT);
      fresh->skin = p.text("skin", "basica");
      fresh->look = look_of(p);
      if (nodes_.world && nodes_.world->built()) fresh->collision = &nodes_.world->collision();
      fresh->set_position(pos);
      fresh->server_position = pos;
      // The stage takes ownership here; from now on view and the map entry are borrowed pointers
      // to its child.
      view = &stage_.add_child(std::move(fresh));
      view->place(glm::dvec3(pos));
      // Its strike and mining side knocks while the player mines, whether or not it strikes.
      AvatarStrike::of(*view);
      avatars[id] = view;
      // The local player adopts its view before apply_own, further down, starts to work through
      // player_.
      if (own) player_.adopt(*view, pos);
    }
    view->restyle(p.text("skin", "basica"), look_of(p));
    view->server_position = pos;
    view->server_yaw = p.row.yaw;
    view->mining = p.row.channel > 0.0;
    // The own view keeps its local flight state, so a snapshot that lags behind the player's input
    // does not switch it back.
    view->flying = own ? view->state.flying : p.row.flying;
    view->set_info(info_of(p));
    if (own) apply_own(*view, entry);
  }
  show_veins();
  // Removes the avatars of players absent from this snapshot. The local player lets go of its view
  // before that view is queued for freeing, and the sweep ends before companions and mounts sync,
  // so neither is given a dropped avatar.
  for (auto it = avatars.begin(); it != avatars.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second == player_.me) player_.lose();
    it->second->queue_free();
    it = avatars.erase(it);
  }
  // Companions follow and mounts carry the players whose views stand now.
  if (nodes_.pets) nodes_.pets->sync(players_, avatars);
  if (nodes_.mounts) nodes_.mounts->sync(players_, avatars);
}

void WorldViews::show_veins() {
  if (!nodes_.valley) return;
  const auto& veins = nodes_.valley->veins;
  const List& owners = war.get_list("owners");
  for (size_t i = 0; i < veins.size(); ++i) {
    CrystalVein& vein = *veins[i];
    // A vein beyond the end of the received charges keeps the state it had.
    if (i < vein_charges.size()) vein.set_active(vein_charges[i].as_int() > 0);
    const glm::vec3 at = vein.position();
    bool mined = false;
    for (const PlayerRow& row : players_) {
      // Height is ignored: a player whose channel is running counts for a vein within MINE_RANGE
      // plus half a unit on the ground plane.
      mined = mined || (row.row.channel > 0.0 &&
                        glm::length(glm::vec2(row.row.pos.x - at.x, row.row.pos.z - at.z)) <=
                            float(Rules::MINE_RANGE + 0.5));
    }
    vein.set_mining(mined);
    if (i < owners.size()) {
      const std::string clan = owners[i].is_text() ? owners[i].as_text() : std::string();
      // An empty clan name means no holder, so a player without a clan does not see unheld veins
      // as their own.
      vein.set_holder(clan, !clan.empty() && clan == my_clan);
    }
  }
}

// Runs for each snapshot with the merged own entry. The order matters in the second half: the boss
// fight is stepped first, then music and camera read its result.
void WorldViews::apply_own(AvatarView& view, const Dict& entry) {
  Hud& hud = *nodes_.hud;
  const glm::vec3 pos = entry.get_vec3("pos");
  my_data = entry;
  player_.attacks.data_ms = clock::ticks_ms();
  hud.death->update(entry.get_bool("dead"), entry.get_float("down_left"),
                    Domains::REFUGES[size_t(Domains::index_of(pos))]);
  player_.zone_changes(entry);
  // A finished extraction: the channel drops from near full.
  const double channel = entry.get_float("channel");
  // Going from 0.9 to 0.1 counts as finished, since 0.9 is above 0.75 and 0.1 is below 0.4.
  // Stopping at 0.6 does not, however far the channel falls.
  if (my_channel_ > 0.75 && channel < my_channel_ - 0.5) AvatarStrike::of(view).mined();
  my_channel_ = channel;
  // Closes a fifth of the gap to the received value on each snapshot: from 100 towards 50 it goes
  // to 90, then 82. Without a received value the gap is zero and nothing moves.
  view.state.air += (entry.get_float("air", view.state.air) - view.state.air) * 0.2;
  hud.set_record("players", Dict{{"rows", PlayerRows::records(players_)},
                                 {"party_chi", last_self.get_dict("party_chi")},
                                 {"me", session_.my_id()},
                                 {"yaw", view.state.yaw},
                                 {"veins", vein_charges},
                                 {"beasts", beast_rows}});
  hud.set_record("player", Dict{{"entry", entry},
                                {"zone", int64_t(Rules::zone_at(pos))},
                                {"dash", view.state.dash_cooldown}});
  hud.set_record("air", Dict{{"air", view.state.air}, {"flying", view.state.flying}});
  const Dict& status = entry.sub("world");
  hud.set_record("world", Dict{{"world", status},
                               {"notoriety", entry.get_int("notoriety")},
                               {"dominion", war.get_text("dominion")}});
  // The valley boss takes the boss the world names.
  for (auto& [mid, beast] : monsters) {
    // Only ids below fixed_count() with the kind boss qualify, and apply_boss runs just when the
    // name differs, so an unchanged boss is not applied again on every snapshot.
    if (mid >= SpotSpawns::fixed_count() || beast->kind != "boss") continue;
    const std::string named = status.get_text("boss");
    if (beast->boss_id() != named) beast->apply_boss(named);
  }
  // The valley boss's contested chest, when the world has one running and none is shown.
  if (event_stage && status.get_float("chest") > 1.0 && !event_stage->chest_shown()) {
    // The chest_shown() check keeps the following snapshots from starting the same chest again
    // while it stands; a chest value of 1.0 or less starts none.
    event_stage->show_chest(Terrain::on_ground(Events::BOSS_SPOT.x, Events::BOSS_SPOT.z),
                            status.get_float("chest"), status.get_text("chest_kind"));
  }
  // The previous key goes in and the new one is kept for the next snapshot, so the check can tell
  // what was already judged.
  const auto danger = TargetPick::danger(danger_key_, pos, int(entry.get_int("level", 1)));
  danger_key_ = danger.key;
  if (!danger.warning.empty()) {
    hud.alert(danger.warning.get_text("text"), DANGER_TONE);
    Sfx::ui(&stage_, "ui_error", -6.0);
  }
  std::vector<BossFight::Boss> bosses;
  for (const Value& b : beast_rows) {
    const Dict& row = b.dict();
    MonsterView* boss = monster(row.get_int("id", -1));
    if (!boss || !boss->is_boss()) continue;
    // Position, health and death come from the row, but the maximum health comes from the view,
    // which is why a boss without a view is left out.
    bosses.push_back(
        {row.get_vec3("pos"), row.get_float("hp"), boss->max_hp(), row.get_bool("dead")});
  }
  const int64_t now = clock::ticks_ms();
  // Seconds since the last step, capped at one: a gap of 250 ms gives 0.25, a stall of five
  // seconds gives 1.0, and the first call gives 0.
  const double since =
      boss_fight_ms_ < 0 ? 0.0 : std::min(1.0, double(now - boss_fight_ms_) / 1000.0);
  boss_fight_ms_ = now;
  boss_fight = BossFight::step(boss_fight, pos, bosses, since);
  nodes_._music->follow(pos, boss_fight.on);
  nodes_.rig->boss_view = BossFight::boss_view(boss_fight, pos, bosses);
  nodes_.rig->fast = view.flying || view.state.dash_left > 0.0;
  update_target();
}

// Fades bosses that stand between the eye and the hero. Each boss with a model is stepped, near or
// not, so one that no longer covers the hero is told so too and does not stay as it was.
void WorldViews::keep_hero_seen(const glm::vec3& eye, double delta) {
  AvatarView* me = player_.me;
  SeeThrough::focus(me ? std::optional<glm::vec3>(me->position()) : std::nullopt);
  // The zero vector is only a filler: near requires a local avatar, so the filler takes no part in
  // a cover test.
  const glm::vec3 feet = me ? me->position() : glm::vec3(0.0f);
  bool shown_through = false;
  for (auto& [id, view] : monsters) {
    if (!view->model || !view->is_boss()) continue;
    const glm::vec3 at = view->position();
    const bool near = me && view->is_visible() && beast_alive(id) &&
                      glm::length(glm::vec2(at.x - feet.x, at.z - feet.z)) <= BOSS_FADE_REACH;
    // The box is worked out only for a living, visible boss within reach, because near is tested
    // first.
    const bool covering =
        near && OccluderFade::covers(eye, feet, OccluderFade::box_of(*view->model));
    // One boss faded to REVEAL_FROM or beyond is enough to reveal the hero.
    if (OccluderFade::step(*view->model, covering, delta) >= OccluderFade::REVEAL_FROM)
      shown_through = true;
  }
  if (me && me->model) OccluderFade::reveal(*me->model, shown_through);
}

// The raid is stored even when its monster has no view yet; on_monsters applies it when that view
// is created. An empty raid still reaches the HUD but changes no view.
void WorldViews::set_raid(const Dict& r) {
  raid = r;
  nodes_.hud->set_raid(r);
  if (MonsterView* view = monster(r.get_int("monster", -1)); view && !r.empty())
    RaidView::apply(*view, r);
}

// Works in three passes: repair or drop bad rows, create and sync the views of the rest, then hide
// the views that got no row.
void WorldViews::on_monsters(const FloatArray& packed) {
  if (!session_.joined()) return;
  beast_rows = TargetPick::accepted_monsters(MonsterNet::unpack(packed));
  auto is_raid_monster = [this](int64_t id) {
    return !raid.empty() && raid.get_int("monster", -1) == id;
  };
  AvatarView* me = player_.me;
  // A row with a position or facing that is no number keeps the view's last good one; without
  // a view yet, the row is dropped until a good one comes.
  std::erase_if(beast_rows, [this](Value& v) {
    Dict& row = v.dict();
    const int64_t id = row.get_int("id");
    const bool pos_ok = finite(row.get_vec3("pos"));
    const bool yaw_ok = std::isfinite(row.get_float("yaw"));
    if (pos_ok && yaw_ok) return false;
    refuse_once("monstruo", id);
    MonsterView* view = monster(id);
    if (!view) return true;
    // Repairs are written into the row itself, so later readers of beast_rows, such as the boss
    // list and the targeting, get finite numbers as well.
    if (!pos_ok) row.set("pos", view->server_position);
    if (!yaw_ok) row.set("yaw", view->server_yaw);
    return false;
  });
  std::set<int64_t> seen;
  for (const Value& v : beast_rows) {
    const Dict& row = v.dict();
    const int64_t id = row.get_int("id");
    seen.insert(id);
    MonsterView* view = monster(id);
    if (!view) {
      auto fresh = std::make_unique<MonsterView>();
      fresh->kind = row.get_text("kind", "wolf");
      fresh->spot_info = SpotSpawns::info(id);
      // The level is floored at 1, whatever the spot table returns for this id.
      fresh->fixed_level = std::max(1, SpotSpawns::fixed_level(id));
      fresh->set_position(row.get_vec3("pos"));
      fresh->server_position = row.get_vec3("pos");
      view = &stage_.add_child(std::move(fresh));
      monsters[id] = view;
      // A raid that was announced before its monster appeared takes effect here, ahead of the
      // first sync.
      if (is_raid_monster(id)) RaidView::apply(*view, raid);
    }
    view->sync(row);
    if (is_raid_monster(id)) nodes_.hud->set_raid_hp(row.get_float("hp"));
    if (me) view->set_awake(me->position());
  }
  for (auto& [id, view] : monsters) {
    // Unlike avatars, a monster missing from the packet keeps its view and map entry, hidden, and
    // the same view is reused if the id returns. A view found by id therefore does not prove that
    // the monster is present.
    if (!seen.count(id)) view->hide();
  }
}

void WorldViews::leave() {
  boss_fight = BossFight::fresh();
  my_gear = {};
  story = {};
  story_line = {};
  nearby_npc.clear();
  my_clan.clear();
  war = {};
  // The views are queued for freeing while the maps still list them; clearing the maps afterwards
  // keeps avatar() and monster() from returning one that is on its way out.
  for (auto& [id, view] : avatars) view->queue_free();
  for (auto& [id, view] : monsters) view->queue_free();
  avatars.clear();
  monsters.clear();
  // The raid view stays with the rows and the targets: the next "raid" event replaces it.
}

// One flag serves players and monsters alike, so a stream of bad rows logs a single line and not
// one per snapshot.
void WorldViews::refuse_once(std::string_view what, int64_t id) {
  if (refused_logged_) return;
  refused_logged_ = true;
  log::warn("fila de {} {} con posición no válida: se ignora (no se vuelve a avisar)", what, id);
}

// Alive means listed in the latest rows, not marked dead and owning a view. The first row with the
// id decides.
bool WorldViews::beast_alive(int64_t id) const {
  for (const Value& v : beast_rows) {
    const Dict& row = v.dict();
    if (row.get_int("id", -1) == id) return !row.get_bool("dead") && monsters.count(id);
  }
  return false;
}

MonsterView* WorldViews::pick_target() {
  AvatarView* me = player_.me;
  if (!me) return nullptr;
  // While AUTO hunts, its prey is the target.
  if (AutoPilot* pilot = nodes_.auto_pilot; pilot && pilot->attack) {
    // Living prey is kept; the pilot chooses again only once it is dead or gone. If it finds none,
    // the normal choice below takes over.
    const Dict prey =
        beast_alive(pilot->prey_id) ? Dict{{"id", pilot->prey_id}} : pilot->choose_prey();
    if (!prey.empty()) {
      target_id = prey.get_int("id", -1);
      return monster(target_id);
    }
  }
  List with_view;
  for (const Value& v : beast_rows) {
    // Rows without a view are left out, so the chosen id can be turned into a view on return.
    if (monsters.count(v.dict().get_int("id", -1))) with_view.push_back(v);
  }
  // The current target goes in along with a keep radius that depends on the hero, separate from
  // TARGET_RADIUS.
  const Dict found =
      TargetPick::choose(target_id, me->position(), with_view,
                         TargetPick::keep_radius(player_.my_hero), TargetPick::TARGET_RADIUS);
  target_id = found.empty() ? -1 : found.get_int("id", -1);
  return monster(target_id);
}

// The old outline is cleared only when the model changes, but the mark is renewed on each call, so
// a changed elite flag still shows. Passing null just removes the outline.
void WorldViews::outline(Node3D* model, bool elite) {
  if (outlined_.get() != model) {
    Outline::clear(outlined_.get());
    outlined_ = WeakRef<Node3D>(model);
  }
  if (model) Outline::mark(*model, elite);
}

namespace {

float flat_distance(glm::vec3 a, glm::vec3 b) {
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

// Returns true when a vein has taken the bar, which makes update_target stop there. A conquest
// comes before the player's own mining, and the siege hint is considered only when no conquest is
// shown.
bool WorldViews::vein_target(TargetBar& bar, glm::vec3 here) {
  // A vein being taken whose capture ring holds the player shows the conquest.
  const List& progress = war.sub_list("progress");
  const List& attackers = war.sub_list("attackers");
  for (size_t i = 0; i < Rules::VEINS.size() && i < progress.size(); ++i) {
    const double p = progress[i].as_float();
    // Written as a negated comparison so that a NaN progress is skipped too; p <= 0.0 would let it
    // through.
    if (!(p > 0.0) || flat_distance(here, Rules::VEINS[i]) > Clans::CAPTURE_RADIUS) continue;
    const std::string by = i < attackers.size() ? attackers[i].as_text() : std::string();
    const bool own = !my_clan.empty() && by == my_clan;
    bar.target_id = -1;
    // The percentage is cut, not rounded, and clamped: 0.427 reads 42% and 1.2 reads 100%.
    bar.set_target(own ? std::string("Conquistando la veta") : fmt::format("{} ataca la veta", by),
                   p, fmt::format("{}%", int64_t(std::clamp(p, 0.0, 1.0) * 100.0)),
                   Kit::color(own ? "2f9e74" : "c0392b"));
    return true;
  }
  hint_siege(here);
  // While mining: the nearest vein's charges.
  if (!player_.me || !player_.me->mining) return false;
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
    if (flat_distance(here, Rules::VEINS[i]) > MINING_NEAR) continue;
    const int left = veins_left(i);
    bar.target_id = -1;
    bar.set_target("Veta de Cristal Zerav", double(left) / double(Rules::VEIN_CHARGES),
                   fmt::format("{} extracciones restantes", left), Kit::color("8a55f0"));
    return true;
  }
  return false;
}

// Tells a clan member near a siege vein when it can be taken, once per visit. siege_hint_ holds
// the vein of the previous call: staying at vein 2 is silent, while stepping out stores -1, so
// coming back can show the notice again.
void WorldViews::hint_siege(glm::vec3 here) {
  int near = -1;
  const int64_t count = war.get_int("siege_veins");
  for (size_t i = 0; i < Rules::VEINS.size() && int64_t(i) < count; ++i)
    if (flat_distance(here, Rules::VEINS[i]) <= Clans::CAPTURE_RADIUS) near = int(i);
  const Dict& siege = war.sub("siege");
  if (near >= 0 && near != siege_hint_ && !my_clan.empty() && !siege.empty() &&
      !siege.get_bool("active")) {
    const int64_t local = int64_t(std::time(nullptr));
    // Minutes between the schedule's local time and this machine's epoch time: a schedule clock
    // 7200 seconds ahead gives 120.
    const int64_t bias = (BossSchedule::local_now() - local) / 60;
    nodes_.hud->notify(fmt::format("Las vetas del Dominio solo se toman en el asedio. {}",
                                   Siege::label(siege, local + war.get_int("offset"), bias)));
  }
  siege_hint_ = near;
}

// Fills the target bar from the first source that applies: a vein, then the clicked player, then a
// monster. Only monsters are outlined, so the other paths clear the outline.
void WorldViews::update_target() {
  AvatarView* me = player_.me;
  if (!me) return;
  TargetBar& bar = *nodes_.hud->target;
  // Cleared up front because only the monster path sets it again; a vein or player would otherwise
  // keep the last boss's id.
  bar.boss_id.clear();
  if (vein_target(bar, me->position())) {
    outline(nullptr, false);
    return;
  }
  if (const PlayerRow* player = TargetPick::keep_player(player_target, me->position(), players_,
                                                        TargetPick::PLAYER_KEEP)) {
    outline(nullptr, false);
    bar.target_kind = "p";
    bar.target_id = player_target;
    const double hp = player->row.hp;
    const double max_hp = player->row.max_hp;
    bar.set_target(fmt::format("{}  Nv. {}", player->text("name"),
                               std::max<int64_t>(player->number("level", 1), 1)),
                   hp / std::max(max_hp, 1.0),
                   fmt::format("{} / {}", int64_t(std::ceil(hp)), int64_t(max_hp)),
                   Kit::color(player->flag("hostile") ? "c0392b" : "3f8fc0"));
    return;
  }
  // Reached when keep_player no longer holds the clicked player, so the id is dropped and that
  // player is not picked up again without a new click.
  player_target = -1;
  MonsterView* found = pick_target();
  if (!found) {
    outline(nullptr, false);
    bar.hide();
    return;
  }
  const bool elite = found->kind == "golem";
  outline(found->model, elite);
  bar.target_kind = "m";
  bar.target_id = target_id;
  bar.boss_id = found->boss_id();
  // Stay empty and zero for a monster without a boss definition, so phase marks and the rage point
  // are passed only for bosses that have one.
  std::vector<double> marks;
  double rage = 0.0;
  if (!found->boss_def.empty()) {
    marks.assign(BossStrikes::PHASE_AT.begin(), BossStrikes::PHASE_AT.end());
    rage = BossStrikes::RAGE_AT;
  }
  // Health is rounded up, so a monster with 0.3 left reads 1 and not 0; the maximum is rounded to
  // the nearest whole number.
  bar.set_target(
      fmt::format("{}{}  Nv. {}", elite ? TargetBar::ELITE_PREFIX : "", found->display_name(),
                  found->level()),
      found->hp / std::max(found->max_hp(), 1.0),
      fmt::format("{} / {}", int64_t(std::ceil(found->hp)), int64_t(std::round(found->max_hp()))),
      Kit::color(elite ? "d98a2b" : "c0392b"), std::move(marks), rage);
}

}  // namespace zerav
