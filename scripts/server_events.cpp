/*
 * Dispatches server events by kind and turns them into calls on the stage, which does the drawing,
 * the sounds and the screens. A strike leaves its impact times in `feed`, and hits by the same id
 * read them there to split and delay their damage, so a strike has to be handled before its hits.
 * Delayed strike effects and bite landings look up their avatar or monster again when they run.
 * Delayed hits call back into this object, so it must outlive them.
 */
#include "scripts/server_events.hpp"

#include "art/effects.hpp"
#include "art/skill_fx.hpp"
#include "audio/combat_sounds.hpp"
#include "audio/hurt_voice.hpp"
#include "shared/bite.hpp"
#include "vfx_hd/hd_bridge.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav {

namespace {

const glm::vec3 UP(0.0f, 1.0f, 0.0f);
const glm::vec4 GOLD = Effects::hex("ffd27a");
const glm::vec4 HEAL = Effects::hex("5fe0c4");
const glm::vec3 NO_HITTER_TINT(1.0f, 0.92f, 0.85f);

// A point of an event; none when missing or not a number on every axis, so that a bad event
// never places an effect, a sound or a number at a position that is no number.
std::optional<glm::vec3> point(const Dict& d, std::string_view key) {
  const Value* v = d.find(key);
  if (!v || !v->is_vec3()) return std::nullopt;
  const glm::vec3 p(v->as_vec3());
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return std::nullopt;
  return p;
}

// Falls back to the origin. Where a missing position should mean no effect at all, as for
// telegraphs and chests, `point` is tested directly instead.
glm::vec3 pos_of(const Dict& d) {
  return point(d, "pos").value_or(glm::vec3(0.0f));
}

}  // namespace

void ServerEvents::on_event(std::string_view kind, const Dict& data) {
  EventStage& s = stage_;
  if (kind == "strike") return on_strike(data);
  if (kind == "hit") return on_hit(data);
  if (kind == "healed") {
    const glm::vec3 pos = pos_of(data);
    const int64_t amount = data.get_int("amount", 0);
    // A heal of 0 still shows its pillar and effect, only no number. The lift comes from the same
    // feed as that of the damage numbers.
    if (amount > 0) {
      const double lift = feed.lift(pos, s.now_ms());
      s.number(pos + UP * static_cast<float>(0.4 + lift), HitLook::heal(amount));
    }
    s.pillar(pos, HEAL, 0.6f);
    s.world_fx("curacion", pos);
    return;
  }
  if (kind == "revived") {
    if (!s.has_avatar(data.get_int("id", 0))) return;
    s.burst(pos_of(data) + UP * 0.15f, GOLD, 3.0f);
    s.world_fx("revivir", pos_of(data));
    return;
  }
  if (kind == "levelup") {
    const int64_t id = data.get_int("id", 0);
    if (!s.has_avatar(id)) return;
    // The effects stand where this client shows the avatar; a position in the event is not read.
    const glm::vec3 at = s.avatar_position(id);
    s.pillar(at, GOLD, 1.1f);
    s.sound("levelup", at, -2.0);
    s.burst(at + UP * 0.15f, GOLD, 5.0f);
    s.world_fx("nivel", at);
    if (id == s.my_id())
      s.achievement(fmt::format("Subiste al nivel {}", data.get_int("level", 1)));
    return;
  }
  if (kind == "bite") return on_bite(data);
  if (kind == "telegraph") {
    // Passed on even when the position is unusable, since only the warning needs a valid point.
    s.pass(kind, data);
    if (const auto at = point(data, "pos")) s.warn(data.get_int("id", -1), *at);
    return;
  }
  // These payloads go whole to the stage. The two extras below do not decide that: a chest without
  // a valid position loses its effect but is still passed on.
  if (kind == "boss_phase" || kind == "pet_strike" || kind == "effect" || kind == "party" ||
      kind == "party_invite" || kind == "companions" || kind == "wardrobe" || kind == "arena" ||
      kind == "raid" || kind == "refine" || kind == "chest" || kind == "quest_done") {
    if (kind == "quest_done") s.ui_sound("reward", -4.0);
    if (kind == "chest") {
      if (const auto at = point(data, "pos")) s.world_fx("cofre", *at);
    }
    s.pass(kind, data);
    return;
  }
  if (kind == "hop") {
    const int64_t id = data.get_int("id", 0);
    if (s.has_avatar(id) && id != s.my_id()) s.pass(kind, data);
    return;
  }
  if (kind == "teleport") {
    const glm::vec3 from = point(data, "from").value_or(glm::vec3(0.0f));
    const glm::vec3 to = point(data, "to").value_or(glm::vec3(0.0f));
    const bool mine = data.get_int("id", 0) == s.my_id();
    for (const glm::vec3& p : {from, to}) {
      // The event's height does not set the portal's: over ground at 3.0 it stands at 4.2.
      s.portal(glm::vec3(p.x, s.ground_height(p) + 1.2f, p.z));
    }
    s.world_fx("viaje_salida", from);
    s.world_fx("viaje_llegada", to);
    s.sound("tp_depart", from + UP, -2.0);
    s.sound("tp_arrive", to + UP, mine ? 0.0 : -4.0);
    if (mine) s.shake(0.25);
    s.pass(kind, data);  // the travel sound remembers when
    return;
  }
  if (kind == "travel") {
    const List& visited = data.sub_list("visited");
    const int count = static_cast<int>(visited.size());
    // The first list only sets the count, as `known_visited_` starts at -1. If it holds 5 places
    // it is silent, and a later list of 6 plays the sound. A list that did not grow is silent too,
    // but its size still becomes the new count.
    if (known_visited_ >= 0 && count > known_visited_) s.ui_sound("cine_region", -6.0, "SFX", 0.0);
    known_visited_ = count;
    s.set_travel(visited);
    return;
  }
  if (kind == "chat") {
    s.chat(data.get_text("channel", "chat"), data.get_text("name"), data.get_text("text"));
    return;
  }
  if (kind == "notice") {
    s.notice(data.get_text("text"));
    return;
  }
  if (kind == "loot" || kind == "crafted") return on_loot(data, kind == "crafted");
  if (kind == "chest_claim") {
    if (!s.chest_shown()) return;
    s.pass(kind, data);
    if (data.get_int("winner", -1) == s.my_id()) s.ui_sound("gold_up", -2.0);
    return;
  }
  if (kind == "chest_gone") {
    if (s.chest_shown()) s.pass(kind, data);
    return;
  }
  // "badges", "gains", "spirits" and "board" are read by the HUD and their screens.
}

// Later steps depend on earlier ones: the stage returns the impact times, the feed keeps them for
// `on_hit`, and the first of them sets the delay of the ground effect and of the feel.
void ServerEvents::on_strike(const Dict& data) {
  EventStage& s = stage_;
  const int64_t id = data.get_int("id", 0);
  if (!s.has_avatar(id)) return;
  const std::string kind = data.get_text("kind", "attack");
  const bool ultimate = data.get_bool("ultimate", false);
  const std::string kind_fx = ultimate ? "ultimate" : kind;
  const std::optional<glm::vec3> at = point(data, "at");
  // The strike first: it records how much of the animation the local prediction played.
  std::vector<double> times = s.strike(id, kind, at, kind_fx);
  // No impact times count as one impact right now, which also keeps `times.front()` below valid.
  if (times.empty()) times.push_back(0.0);
  s.shout(id, kind_fx);
  feed.strike(id, times, s.now_ms());
  const Dict& area = data.sub("area");
  const double radius = area.get_float("radius", 0.0);
  // With a radius, the area's centre is used, or the caster's position when the centre is missing,
  // even if `at` is given. Without a radius, `at` itself is the spot. With neither there is no
  // ground effect.
  if (radius > 0.0 || at) {
    glm::vec3 spot = at.value_or(glm::vec3(0.0f));
    if (radius > 0.0) spot = point(area, "center").value_or(s.avatar_position(id));
    const glm::vec3 ground(spot.x, s.ground_height(spot), spot.z);
    const std::string hero = s.hero_of(id);
    const bool hd = s.layered(id, kind_fx);
    // Starts the effect early enough for its release to meet the first impact: an impact at 0.5 s
    // with a release of 0.3 s waits 0.2 s. If the release is longer than the time left, the effect
    // starts at once.
    const double delay = std::max(0.0, times.front() - SkillFx::release(hero, kind_fx));
    const double scale = SkillFx::gear_scale(static_cast<int>(data.get_int("grade", 0)),
                                             static_cast<int>(data.get_int("plus", 0)));
    const int tier = static_cast<int>(data.get_int("tier", 0));
    EventStage* st = &s;
    s.later(delay, [st, id, kind_fx, ground, radius, scale, tier, hd] {
      // The avatar may have gone during the delay.
      if (st->has_avatar(id)) st->skill_effect(id, kind_fx, ground, radius, scale, tier, hd);
    });
  }
  if (id == s.my_id()) {
    const Impact::Feel f = Impact::for_strike(kind, ultimate, at.has_value(), s.own_impact(id));
    // The reach never falls below 2.0: a strike without an area gives 2.0, an area of 5.0 gives
    // 5.0.
    s.feel(f, id, at, std::max(radius, 2.0), times.front());
  }
}

void ServerEvents::on_hit(const Dict& data) {
  EventStage& s = stage_;
  Dict shown = data;
  // A "player" of 0 or none means that a monster was hit. The raised position replaces "pos" in
  // the copy, so everything `show_hit` places follows it, sounds and glow included.
  if (data.get_int("player", 0) == 0) {
    const float lift = s.boss_hit_lift(pos_of(data));
    if (lift > 0.0f) shown.set("pos", Value(pos_of(data) + UP * lift));
  }
  const int64_t by = data.get_int("by", -1);
  // A known hitter's recorded strike gives the delays; a hit without one is shown whole and at
  // once.
  const std::vector<double> delays = by >= 0 ? feed.delays(by, s.now_ms()) : std::vector{0.0};
  // Parts and delays are paired by index below, so there must not be more parts than delays.
  const std::vector<int64_t> parts = HitFeed::split(data.get_int("amount", 0), delays.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    const int64_t part = parts[i];
    const bool first = i == 0;
    // The event is captured by copy because the callback can run after this function has returned.
    s.later(delays[i], [this, shown, part, first] { show_hit(shown, part, first); });
  }
}

// Shows one part of a split hit. Every part gets a number, a hit sound and sparks or a critical's
// effect; the voice, the critical, the feel and the glow belong to the first part alone. `amount`
// is this part's share, while "amount" in the data is still the whole hit.
void ServerEvents::show_hit(const Dict& data, int64_t amount, bool first) {
  EventStage& s = stage_;
  const glm::vec3 pos = pos_of(data);
  const bool crit = data.get_bool("crit", false) && first;
  const int64_t victim = data.get_int("player", 0);
  const int64_t by = data.get_int("by", -1);
  const bool mine = victim != 0 && victim == s.my_id();
  // A hit without a hitter counts as the player's own when its look is chosen.
  const bool own = by < 0 || by == s.my_id();
  const HitLook::Look look = HitLook::of(amount, crit, mine, own);
  const double lift = feed.lift(pos, s.now_ms());
  s.number(pos + UP * static_cast<float>(lift), look);
  s.hit_sound(by, pos);
  const glm::vec4 color(glm::vec3(Effects::hex(look.color)), 1.0f);
  if (!first) {
    s.sparks(pos + UP, color, 10);
    return;
  }
  const bool player_victim = victim != 0;
  // The voice is only tested for being empty here; the stage receives the hit itself.
  if (!HurtVoice::voice(player_victim, s.roll(), crit).empty()) s.hurt_voice(data, player_victim);
  if (crit) {
    s.sound("crit_thud", pos, -3.0, "Combat_Heavy");
    s.crit_spark(pos + UP);
  } else {
    s.sparks(pos + UP, color, 18);
  }
  if (mine) {
    if (s.has_avatar(victim)) {
      // Takes the whole amount, since this runs once per hit: 90 damage in three parts is felt
      // once, as 90.
      const Impact::Feel f =
          Impact::for_damage(static_cast<double>(data.get_int("amount", 0)), s.own_max_hp());
      s.feel(f, victim, std::nullopt, 0.0, 0.0);
    }
    return;
  }
  const glm::vec3 tint =
      by >= 0 && s.has_avatar(by) ? SkillFx::main_color(s.hero_of(by)) : NO_HITTER_TINT;
  s.glow_monsters(pos, tint, data.get_bool("crit", false));
}

void ServerEvents::on_bite(const Dict& data) {
  EventStage& s = stage_;
  const int64_t id = data.get_int("id", 0);
  if (!s.has_monster(id)) return;
  // The monster kind's own windup is used only when the key is absent, so a sent windup of 0 stays
  // 0.
  const double windup =
      data.find("windup") ? data.get_float("windup", 0.0) : Bite::windup(s.monster_kind(id));
  s.lunge(id, windup);
  s.note_bite(id, data.get_int("target", -1) == s.my_id());
  const bool light = data.get_bool("light", false);
  const double reach = data.get_float("reach", 3.0);
  // A light bite shows its cone only to the player it targets. Any other bite shows it to
  // everyone, provided a "yaw" came with it, and draws it wider than the bite: a reach of 3.0
  // gives 3.5. A "lock_ms" of 400 becomes 0.4 s.
  if (light) {
    if (data.get_int("target", -1) == s.my_id())
      s.cone(id, reach, COMMON_CONE, COMMON_ALPHA, windup, 0.0);
  } else if (data.find("yaw")) {
    s.cone(id, reach + CONE_MARGIN, BOSS_CONE, 1.0, windup,
           static_cast<double>(data.get_int("lock_ms", 0)) / 1000.0);
  }
  EventStage* st = &s;
  // The landing waits for the windup. It keeps the id and a copy of the event, and does nothing if
  // the monster is gone by then.
  s.later(windup, [st, id, data] {
    if (st->has_monster(id)) st->bite_lands(id, data);
  });
}

void ServerEvents::on_loot(const Dict& data, bool crafted) {
  EventStage& s = stage_;
  const Dict& item = data.sub("item");
  s.loot(item, crafted);
  s.ui_sound(crafted ? "reward" : "pickup", -4.0);
  // Crafted items end here, without the rarity's sound, the world effect or the orb.
  if (crafted) {
    s.pass("crafted", data);
    return;
  }
  // Plays on top of the pickup sound above.
  s.ui_sound(CombatSounds::loot_sound(item.get_int("rarity", 0)), -6.0);
  if (s.has_avatar(s.my_id())) {
    s.world_fx("botin", HdBridge::loot_spot(s.avatar_position(s.my_id()), s.camera_yaw()),
               HdBridge::rarity_name(item.get_int("rarity", 0)));
  }
  if (item.get_int("rarity", 0) >= LOOT_LEGENDARY && s.has_avatar(s.my_id())) s.legendary_orb();
}

}  // namespace zerav
