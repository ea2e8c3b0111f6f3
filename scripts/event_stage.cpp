/*
 * Shows game events in the scene: it turns player and monster ids into views and passes their
 * positions, heroes and looks on to the effect, sound, camera and HUD modules. Views are looked up
 * by id at each call, and a lookup gives null for an id without a view. Effects placed in space
 * are created under stage_world(), while timers and interface sounds go through stage_. Records
 * enter through pass, which stores them in the HUD and then acts on the kinds that also need
 * something shown in the world.
 */
#include "scripts/event_stage.hpp"

#include "art/beast.hpp"
#include "art/boss_fx.hpp"
#include "art/effects.hpp"
#include "art/fire_slash.hpp"
#include "art/hit_stop.hpp"
#include "art/humanoid.hpp"
#include "art/skill_fx.hpp"
#include "audio/combat_sounds.hpp"
#include "audio/hurt_voice.hpp"
#include "audio/sfx.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/weak_ref.hpp"
#include "scripts/auto_pilot.hpp"
#include "scripts/avatar.hpp"
#include "scripts/avatar_strike.hpp"
#include "scripts/boss_telegraph.hpp"
#include "scripts/camera_rig.hpp"
#include "scripts/companion_views.hpp"
#include "scripts/monster.hpp"
#include "scripts/vfx.hpp"
#include "scripts/world_views.hpp"
#include "shared/terrain.hpp"
#include "shared/world.hpp"
#include "ui/hud.hpp"
#include "vfx/fx_pool.hpp"
#include "vfx/ravesk_fx.hpp"
#include "vfx_hd/hd_bridge.hpp"
#include "vfx_hd/status_fx.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace zerav {

namespace {

float flat_distance(const glm::vec3& a, const glm::vec3& b) {
  // Measured on the ground plane, so a hit point high on a body still matches the monster standing
  // under it.
  return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

Node3D& MainEventStage::stage_world() const {
  // Without a world node the effects hang from the stage itself, so callers always get a node to
  // attach to.
  return nodes_.world ? static_cast<Node3D&>(*nodes_.world) : stage_;
}

Node3D* MainEventStage::avatar(int64_t peer) const {
  const auto it = views_.avatars.find(peer);
  return it == views_.avatars.end() ? nullptr : it->second;
}

MonsterView* MainEventStage::monster(int64_t id) const {
  const auto it = views_.monsters.find(id);
  return it == views_.monsters.end() ? nullptr : it->second;
}

int64_t MainEventStage::my_id() const {
  return session_.my_id();
}

int64_t MainEventStage::now_ms() const {
  return clock::ticks_ms();
}

bool MainEventStage::has_avatar(int64_t peer) const {
  return avatar(peer) != nullptr;
}

glm::vec3 MainEventStage::avatar_position(int64_t peer) const {
  Node3D* v = avatar(peer);
  // An absent avatar reads as the world origin, which looks like a real place; callers that care
  // test has_avatar first.
  return v ? v->global_position() : glm::vec3(0.0f);
}

std::string MainEventStage::hero_of(int64_t peer) const {
  auto* v = dynamic_cast<AvatarView*>(avatar(peer));
  return v ? v->hero : std::string();
}

bool MainEventStage::has_monster(int64_t id) const {
  return monster(id) != nullptr;
}

bool MainEventStage::monster_is_boss(int64_t id) const {
  const MonsterView* m = monster(id);
  return m && m->is_boss();
}

std::string MainEventStage::monster_kind(int64_t id) const {
  const MonsterView* m = monster(id);
  // An unknown monster counts as a wolf, so callers always have a kind to work with.
  return m ? m->kind : std::string("wolf");
}

float MainEventStage::ground_height(const glm::vec3& at) const {
  return static_cast<float>(Terrain::height(at.x, at.z));
}

float MainEventStage::boss_hit_lift(const glm::vec3& pos) const {
  // A hit on a tall boss shows its number up on the body, not at its feet.
  for (const auto& [id, m] : views_.monsters) {
    // A body 6 high lifts the number by 6 * 0.55 - 1.6 = 1.7, and one under about 2.9 gives 0. The
    // first match in map order is taken, not the nearest.
    if (m && m->is_visible_in_tree() && !m->boss_def.empty() &&
        flat_distance(m->global_position(), pos) <= 1.5f)
      return static_cast<float>(std::max(0.0, m->body_height() * 0.55 - 1.6));
  }
  return 0.0f;
}

double MainEventStage::own_max_hp() const {
  // Reads 100 while the player's last record has no maximum.
  return views_.last_self.get_float("max_hp", 100.0);
}

double MainEventStage::roll() {
  return rng_.unit();
}

void MainEventStage::later(double seconds, std::function<void()> fn) {
  stage_.later(seconds, std::move(fn));
}

std::vector<double> MainEventStage::strike(int64_t peer, std::string_view kind,
                                           std::optional<glm::vec3> at, std::string_view kind_fx) {
  auto* v = dynamic_cast<AvatarView*>(avatar(peer));
  // Without a view there is no swing to time, so the blow counts as a single impact at once.
  if (!v) return {0.0};
  AvatarStrike& s = AvatarStrike::of(*v);
  // Only the local player's blows get this camera hook. It is set anew at each strike with the
  // current rig.
  if (v->is_local) {
    CameraRig* rig = nodes_.rig;
    s.hooks.shake = [rig](double strength) {
      if (rig) rig->shake(static_cast<float>(strength));
    };
  }
  const SkillFx::Tier& row = SkillFx::tier(kind_fx);
  StrikeTier tier;
  tier.trail_duration = row.trail_duration;
  // What makes a blow ultimate for the animation is the ring count of its effect tier, not its
  // name.
  tier.ultimate = row.rings >= SkillFx::ULTIMATE_RINGS;
  s.strike(kind, at, tier);
  return s.impact_times(kind, at);
}

bool MainEventStage::layered(int64_t peer, std::string_view kind_fx) const {
  // The hero's name comes from the avatar's view, so the avatar has to exist before the layered
  // effect can be looked up.
  return has_avatar(peer) && HdBridge::live(hero_of(peer), kind_fx);
}

void MainEventStage::world_fx(std::string_view kind, const glm::vec3& at, std::string_view rarity) {
  // The height of the given point is replaced by the terrain's, so the effect lies on the ground
  // even when the event happened above it.
  const glm::vec3 ground(at.x, ground_height(at), at.z);
  HdBridge::world_fx(stage_world(), kind, ground, rarity);
}

float MainEventStage::camera_yaw() const {
  return nodes_.rig ? nodes_.rig->yaw : 0.0f;
}

bool MainEventStage::own_impact(int64_t peer) const {
  auto* v = dynamic_cast<AvatarView*>(avatar(peer));
  return v && AvatarStrike::of(*v).own_impact();
}

void MainEventStage::skill_effect(int64_t peer, std::string_view kind_fx, const glm::vec3& ground,
                                  double radius, double scale, int grade, bool hd) {
  SkillFx::play(stage_world(), hero_of(peer), kind_fx, ground, radius, scale, avatar_position(peer),
                grade, hd);
}

void MainEventStage::feel(const Impact::Feel& f, int64_t peer, std::optional<glm::vec3> at,
                          double reach, double delay) {
  // Comes before the early return, so a blow with shake but no pause still moves the camera.
  if (f.shake > 0.0 && nodes_.rig) nodes_.rig->shake(static_cast<float>(f.shake));
  if (f.pause <= 0.0 || !stage_.tree()) return;
  std::vector<Node3D*> models;
  // The attacker's model freezes together with the monsters around the point of impact, if there
  // is one.
  if (auto* v = dynamic_cast<AvatarView*>(avatar(peer)); v && v->model) models.push_back(v->model);
  if (at) {
    for (auto& [id, m] : views_.monsters) {
      if (m && m->model && m->is_visible_in_tree() &&
          flat_distance(m->global_position(), *at) <= reach)
        models.push_back(m->model);
    }
  }
  // The delay counts up to the moment of impact. Without a hit point there is none to wait for,
  // and the attacker alone pauses at once.
  HitStop::apply(*stage_.tree(), models, at ? delay : 0.0, f.pause);
}

void MainEventStage::sound(std::string_view id, const glm::vec3& at, double db,
                           std::string_view bus, double jitter) {
  Sfx::at(&stage_world(), id, at, db, bus, jitter);
}

void MainEventStage::ui_sound(std::string_view id, double db, std::string_view bus, double jitter) {
  Sfx::ui(&stage_, id, db, bus, jitter);
}

void MainEventStage::shout(int64_t peer, std::string_view kind_fx) {
  if (!has_avatar(peer)) return;
  const std::string id = CombatSounds::shout_for(hero_of(peer), kind_fx);
  // An empty id means this hero has no shout for the skill, and nothing is played.
  if (id.empty()) return;
  const glm::vec3 up(0.0f, static_cast<float>(CombatSounds::SHOUT_HEIGHT), 0.0f);
  Sfx::at(&stage_world(), id, avatar_position(peer) + up, CombatSounds::SHOUT_DB);
}

void MainEventStage::hit_sound(int64_t by, const glm::vec3& at) {
  // The hitter's hero sound while its view exists; a blow without one sounds plain, and so
  // does a weapon sound that has no file (the plain one is synthesized).
  const bool seen = by >= 0 && has_avatar(by);
  std::string_view id = seen ? CombatSounds::hit_for(hero_of(by)) : "hit";
  if (Sfx::variant_count(id) == 0) id = "hit";
  Sfx::at(&stage_world(), id, at);
}

void MainEventStage::warn(int64_t caster, const glm::vec3& at) {
  std::string boss;
  if (const MonsterView* m = monster(caster); m && m->is_boss()) {
    boss = m->boss_id();
  } else {
    // A caster that has no view, or is not a boss, borrows the warning of a boss: the choice is
    // made among the visible ones by their distance to the warned point.
    std::vector<CombatSounds::Boss> bosses;
    for (const auto& [id, view] : views_.monsters) {
      if (view && view->is_boss() && view->is_visible_in_tree())
        bosses.push_back({view->boss_id(), view->global_position()});
    }
    boss = CombatSounds::nearest_boss(at, bosses);
  }
  Sfx::alert(&stage_world(), CombatSounds::boss_sound(boss, "warn"),
             at + glm::vec3(0.0f, 1.0f, 0.0f), CombatSounds::WARN_DB);
}

void MainEventStage::hurt_voice(const Dict& hit, bool player_victim) {
  const glm::vec3 pos(hit.get_vec3("pos"));
  // A NaN must not reach the search below: comparisons with it are false, so the distance test
  // would let any visible monster through.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(pos.z)) return;
  std::string voice;
  if (player_victim) {
    voice = std::string(HurtVoice::hero_voice(hero_of(hit.get_int("player", 0))));
  } else {
    // The hurt cry of the family of the monster that was struck, unless it is a boss.
    voice = "mob_hurt";
    // Starts as the search radius and shrinks to the distance of the closest monster so far, so
    // the loop ends on the nearest visible one within 1.5. With none in range the general cry
    // stays.
    float best = 1.5f;
    for (const auto& [id, m] : views_.monsters) {
      if (!m || !m->is_visible_in_tree()) continue;
      const float d = flat_distance(m->global_position(), pos);
      if (d > best) continue;
      best = d;
      voice = m->is_boss() ? std::string("mob_hurt")
                           : CombatSounds::mob_sound("hurt", m->spot_info.get_text("look", "wolf"));
    }
  }
  Sfx::at(&stage_world(), voice, pos + glm::vec3(0.0f, 1.0f, 0.0f), HurtVoice::VOICE_DB);
}

void MainEventStage::number(const glm::vec3& at, const HitLook::Look& look) {
  Effects::damage_number(stage_world(), at, look);
}

void MainEventStage::sparks(const glm::vec3& at, const glm::vec4& color, int amount) {
  Effects::sparks(stage_world(), at, color, amount);
}

void MainEventStage::crit_spark(const glm::vec3& at) {
  // The pooled hit-spark scene; the slash module's own burst when it cannot play.
  if (!FxPool::play(PackKind::HIT_SPARK, &stage_world(), at))
    FireSlash::crit_spark(stage_world(), at);
}

void MainEventStage::burst(const glm::vec3& at, const glm::vec4& color, float reach) {
  Effects::burst(stage_world(), at, color, reach);
}

void MainEventStage::pillar(const glm::vec3& at, const glm::vec4& color, float radius) {
  Effects::pillar(stage_world(), at, color, radius);
}

void MainEventStage::glow_monsters(const glm::vec3& at, const glm::vec3& tint, bool crit) {
  // The event gives a point and no monster id, so every visible monster within reach of it glows,
  // and on a critical hit also burns.
  for (auto& [id, m] : views_.monsters) {
    if (m && m->model && m->is_visible_in_tree() &&
        flat_distance(m->global_position(), at) < ServerEvents::GLOW_REACH) {
      FireSlash::hit_glow(*m->model, tint, crit);
      if (crit) Ravesk::burn(*m);
    }
  }
}

void MainEventStage::portal(const glm::vec3& at) {
  Ravesk::portal(stage_world(), at);
}

void MainEventStage::legendary_orb() {
  // Nothing is shown while the local player has no avatar.
  if (Node3D* me = avatar(session_.my_id()))
    Ravesk::legendary(stage_world(), me->global_position() + glm::vec3(0.0f, 1.4f, 0.0f));
}

void MainEventStage::shake(double strength) {
  if (nodes_.rig) nodes_.rig->shake(static_cast<float>(strength));
}

void MainEventStage::lunge(int64_t id, double windup) {
  if (MonsterView* m = monster(id); m && m->model) m->model->lunge(windup);
}

void MainEventStage::note_bite(int64_t id, bool on_me) {
  // The pilot is told whether the biter is a boss; an id without a view counts as an ordinary
  // monster.
  if (nodes_.auto_pilot) nodes_.auto_pilot->note_bite(id, monster_is_boss(id), on_me);
}

void MainEventStage::cone(int64_t id, double radius, double degrees, double alpha, double seconds,
                          double lock) {
  MonsterView* m = monster(id);
  if (!m) return;
  // The cone lasts longer than this call and the monster may be freed meanwhile. The callback then
  // returns no angle instead of reading a dead view.
  WeakRef<MonsterView> biter(m);
  auto facing = [biter]() -> std::optional<double> {
    const MonsterView* b = biter.get();
    if (!b) return std::nullopt;
    // The yaw reported by the server, not the drawn rotation, so the cone points where the server
    // has the monster facing.
    return b->server_yaw;
  };
  // The dereference holds because the monster was found just above, so this first call returns a
  // value.
  BossFx::cone(stage_world(), m->global_position(), *facing(), radius, degrees, seconds, facing,
               lock, alpha);
}

void MainEventStage::bite_lands(int64_t id, const Dict& bite) {
  MonsterView* m = monster(id);
  if (!m || !m->is_visible_in_tree()) return;
  const glm::vec3 at = m->global_position() + glm::vec3(0.0f, 0.8f, 0.0f);
  // This branch adds the layered blow and its camera shake. The bite sound further down plays
  // whether or not it runs.
  if (m->is_boss() && HdBridge::boss_live(m->boss_id())) {
    // The boss's blow: on the bitten player when within the bite's reach, else ahead of it.
    const glm::vec3 origin = m->global_position();
    // With the default reach of 3 and yaw 0 the blow aims 0.6 * 3 = 1.8 ahead along +z. A bitten
    // player within 3.5 of the boss replaces that point with their own position.
    const double reach = bite.get_float("reach", 3.0);
    const float yaw = static_cast<float>(bite.get_float("yaw", m->rotation().y));
    glm::vec3 target =
        origin + glm::vec3(std::sin(yaw), 0.0f, std::cos(yaw)) * static_cast<float>(0.6 * reach);
    // -1 stands for a bite with no named victim, and the blow then stays on the point ahead.
    const int64_t bitten = bite.get_int("target", -1);
    if (bitten >= 0 && has_avatar(bitten) &&
        flat_distance(avatar_position(bitten), origin) <= reach + 0.5) {
      target = avatar_position(bitten);
    }
    HdBridge::boss_strike(stage_world(), m->boss_id(), origin, yaw, target, 0.0, "golpe",
                          HdBridge::BOSS_BLOW_SCALE);
    if (nodes_.rig) nodes_.rig->shake(0.35f);
  }
  // Bosses slam on the heavy combat bus with a sound chosen by boss id; other monsters bite with
  // the sound of their look, wolf when none is given.
  if (m->is_boss()) {
    Sfx::at(&stage_world(), CombatSounds::boss_sound(m->boss_id(), "slam"), at, -4.0,
            "Combat_Heavy");
  } else {
    const std::string look = m->spot_info.get_text("look", "wolf");
    Sfx::at(&stage_world(), CombatSounds::mob_sound("bite", look), at, -7.0);
  }
}

void MainEventStage::notice(std::string_view text) {
  if (nodes_.hud) nodes_.hud->notify(text);
}

void MainEventStage::achievement(std::string_view text) {
  if (nodes_.hud) nodes_.hud->achievement(text);
}

void MainEventStage::chat(std::string_view channel, std::string_view name, std::string_view text) {
  // Without a HUD the line is dropped, not kept for later.
  if (!nodes_.hud) return;
  Dict line;
  line.set("channel", Value(std::string(channel)));
  line.set("name", Value(std::string(name)));
  line.set("text", Value(std::string(text)));
  nodes_.hud->set_record("chat", Value(line));
}

void MainEventStage::loot(const Dict& item, bool crafted) {
  if (nodes_.hud) nodes_.hud->loot(item, crafted);
}

void MainEventStage::set_travel(const List& visited) {
  if (nodes_.hud) nodes_.hud->set_record("travel", Value(visited));
}

void MainEventStage::show_status(const Dict& notice) {
  // Only the carrier the notice names is looked up; the overlay takes it from these tables.
  std::map<int64_t, Node3D*> monsters, players;
  // A notice that names both a monster and a player is treated as the monster's.
  if (notice.has("monster")) {
    const int64_t id = notice.get_int("monster");
    if (MonsterView* m = monster(id)) monsters[id] = m;
  } else if (notice.has("player")) {
    const int64_t id = notice.get_int("player");
    if (Node3D* p = avatar(id)) players[id] = p;
  }
  // Called even when the carrier has no view and both tables are empty. The pointer is not tested
  // here, so a caller has to check status_fx first, as pass does.
  nodes_.status_fx->on_effect(notice, monsters, players);
}

void MainEventStage::show_chest(const glm::vec3& at, double seconds, std::string_view kind) {
  // One chest stands at a time, so a new one removes the one before it.
  if (ContestedLoot* old = chest_.get()) old->queue_free();
  auto chest = std::make_unique<ContestedLoot>();
  // The event gives a world position, while a child's position is relative to its parent, here the
  // stage.
  chest->set_position(stage_.to_local(at));
  chest->seconds = seconds;
  chest->kind = std::string(kind);
  // Held weakly because the tree owns the chest; once it is gone, later claims and expiries find
  // null and do nothing.
  chest_ = WeakRef<ContestedLoot>(&stage_.add_child(std::move(chest)));
}

void MainEventStage::pass(std::string_view kind, const Dict& data) {
  // The screens that own these payloads read them from the HUD's records.
  if (nodes_.hud) nodes_.hud->set_record(kind, Value(data));
  if (kind == "effect" && nodes_.status_fx) show_status(data);
  if (kind == "chest") {
    const glm::vec3 at = data.get_vec3("pos");
    // A chest with a broken position is not placed, though its record has already gone to the HUD.
    if (std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z))
      show_chest(at, data.get_float("seconds", 30.0), data.get_text("kind"));
  }
  if (kind == "chest_claim") {
    if (ContestedLoot* c = chest_.get()) c->claim();
  }
  if (kind == "chest_gone") {
    if (ContestedLoot* c = chest_.get()) c->fizzle();
  }
  // The raid record goes to the world views as well as to the HUD.
  if (kind == "raid") views_.set_raid(data);
  if (kind == "telegraph")
    BossTelegraph::show(stage_world(), data, monster(data.get_int("id", -1)), nodes_.rig);
  // As with the telegraph above, the boss argument is null when the id is missing or has no view.
  if (kind == "boss_phase")
    BossTelegraph::phase(stage_world(), data, monster(data.get_int("id", -1)), nodes_.rig,
                         nodes_.hud);
  if (kind == "pet_strike" && nodes_.pets) {
    // The id is the owner's, not the companion's; a player without a companion makes this do
    // nothing.
    nodes_.pets->strike(data.get_int("id", -1), glm::vec3(data.get_vec3("at")));
  }
  // Another player's jump; the local player's own was shown when it was made.
  if (kind == "hop") {
    if (auto it = views_.avatars.find(data.get_int("id", -1)); it != views_.avatars.end())
      it->second->hop(data.get_text("kind"));
  }
}

}  // namespace zerav
