/*
 * Plays the hero by itself: heals, fights, waits at camps or mines. step() runs per frame and
 * keeps the hero moving along route_, while decide() runs once per THINK interval and picks one
 * activity, which sets a new route through walk_to() or sends an action. The state that links one
 * decision to the next is prey_id, the bite times, the camps found empty and the last walking
 * position. The game is reached only through the Game interface, which MainGame at the end
 * implements over the client's nodes.
 */
#include "scripts/auto_pilot.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "scripts/avatar.hpp"
#include "scripts/boss_focus.hpp"
#include "scripts/client_nodes.hpp"
#include "scripts/local_player.hpp"
#include "scripts/monster.hpp"
#include "scripts/navigation.hpp"
#include "scripts/world_views.hpp"
#include "shared/auto_range.hpp"
#include "shared/auto_rules.hpp"
#include "shared/boss_body.hpp"
#include "shared/classes.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/level_table.hpp"
#include "shared/power_calc.hpp"
#include "shared/progression.hpp"
#include "shared/rules.hpp"
#include "shared/skill_db.hpp"
#include "shared/zone_manager.hpp"
#include "ui/hud.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zerav {

namespace {

// Stands for "has not bitten yet" in the boss choice and is the starting distance of the searches
// for a minimum.
constexpr double INFINITE = std::numeric_limits<double>::infinity();

glm::vec3 pos_of(const Dict& row) {
  return glm::vec3(row.get_vec3("pos"));
}

double flat(const glm::vec3& a, const glm::vec3& b) {
  return Rules::flat_distance(a, b);
}

// Current value as a fraction of its maximum: 30 of 120 gives 0.25. A missing or zero maximum
// gives 0 instead of a division by zero.
double share(const Dict& entry, std::string_view value, std::string_view maximum) {
  const double top = entry.get_float(maximum, 0.0);
  return top > 0.0 ? entry.get_float(value, 0.0) / top : 0.0;
}

// Points into the shared table, so nothing is copied; null when no row has this kind, which the
// caller must handle.
const Combat::MonsterRow* monster_row(std::string_view kind) {
  for (const Combat::MonsterRow& m : Combat::MONSTERS)
    if (m.kind == kind) return &m;
  return nullptr;
}

}  // namespace

// --- Switches and records -----------------------------------------------------------------------

void AutoPilot::set_kind(std::string_view kind, bool on) {
  if (kind == "attack") attack = on;
  if (kind == "gather") gather = on;
}

// Forgetting the last position matters as much as dropping the route: walk_to() would otherwise
// compare the next walk with an old spot and might take the hero for stuck.
void AutoPilot::reset() {
  route_.clear();
  last_walk_.reset();
}

// A boss's bite is recorded by its id whoever was bitten, while a common beast's counts only when
// it hit the player. prey_at() turns both into seconds elapsed.
void AutoPilot::note_bite(int64_t id, bool boss, bool on_me) {
  if (!game) return;
  if (boss) {
    boss_bites_[id] = game->now_ms();
  } else if (on_me) {
    common_bite_ms_ = game->now_ms();
  }
}

// --- The frame ----------------------------------------------------------------------------------

void AutoPilot::step(double delta) {
  if (!game) return;
  const auto here = game->position();
  const Dict& entry = game->own_entry();
  if (!enabled() || !here || entry.empty() || entry.get_bool("dead")) {
    route_.clear();
    return;
  }
  // The switch goes off before the notice; left on, it would bring the same message again on every
  // frame spent here.
  if (!ZoneManager::allows_auto_play(*here)) {
    set_enabled(false);
    reset();
    game->show_switches(false, false);
    game->notify(NOT_HERE);
    return;
  }
  // Followed every frame, not just on decisions, so the hero turns at a waypoint without waiting
  // for the next THINK.
  follow(*here);
  detour_ = std::max(0.0, detour_ - delta);
  think_ -= delta;
  if (think_ > 0.0) return;
  // Set afresh rather than added to, so a long frame leads to one decision and not to a burst of
  // overdue ones.
  think_ = THINK;
  decide();
}

// The order is the priority: potions and the level gate come first, even in retreat, then healing,
// prey, and last the camp or the mine. Each branch returns, so a pass never gives two walking
// orders.
void AutoPilot::decide() {
  if (!game) return;
  const auto at = game->position();
  const Dict& entry = game->own_entry();
  if (!at || entry.empty()) return;
  const glm::vec3 here = *at;
  drink(entry);
  special_gate(entry);
  // Retreat: heal in the refuge, and leave it only nearly whole.
  const double hp = share(entry, "hp", "max_hp");
  // Two thresholds keep the hero from hovering at the border: RETREAT_AT sends it back from
  // anywhere, but once inside the safe zone it stays until HEALED_AT.
  if (hp < RETREAT_AT || (Rules::zone_at(here) == Rules::Zone::SAFE && hp < HEALED_AT)) {
    walk_to(Domains::center_of(here), here);
    return;
  }
  // Reads `attack` after special_gate(), which may just have cleared it; the prey is then empty
  // and prey_id falls back to -1.
  const Dict prey = attack ? prey_at(here, entry) : Dict{};
  prey_id = prey.empty() ? -1 : prey.get_int("id", -1);
  if (!prey.empty()) {
    fight(prey, here, entry);
    return;
  }
  if (!gather) {
    wait_at_camp(here, entry);
    return;
  }
  // While a channel runs, no walk or new mine order is given, and the old route is dropped so that
  // follow() does not move the hero either.
  if (entry.get_float("channel", 0.0) > 0.0) {
    route_.clear();
    return;
  }
  mine(here);
}

// --- Potions and the special-level gate -------------------------------------------------------

void AutoPilot::drink(const Dict& entry) {
  const Dict rules = AutoRules::current();
  const Dict& potions = entry.sub("potions");
  const Dict& cooldowns = entry.sub("cooldowns");
  for (const AutoRules::Limit& limit : AutoRules::LIMIT) {
    // The health potion is measured against hp; any other entry of the table is measured against
    // chi.
    const bool hp = limit.potion == "potion_hp";
    const double value = entry.get_float(hp ? "hp" : "chi", 0.0);
    const double maximum = entry.get_float(hp ? "max_hp" : "max_chi", 0.0);
    if (!AutoRules::wants_potion(limit.potion, value, maximum, rules)) continue;
    // Out of stock or still cooling down: skipped without ending the loop, since the other potion
    // may still be usable.
    if (potions.get_int(limit.potion, 0) <= 0 || cooldowns.get_float(limit.potion, 0.0) > 0.0)
      continue;
    game->do_action(std::string(limit.potion));
  }
}

// At a special level, turns attacking off when power is below the SPECIAL_POWER share of the
// recommended value. Gathering keeps its setting. The result tells whether the switch was changed;
// decide() ignores it and reads `attack` instead.
bool AutoPilot::special_gate(const Dict& entry) {
  const int level = static_cast<int>(entry.get_int("level", 1));
  if (!attack || !Levels::is_special(level)) return false;
  const int64_t power = entry.get_int("power", 0);
  const int64_t wanted = PowerCalc::recommended(level);
  if (static_cast<double>(power) >= SPECIAL_POWER * static_cast<double>(wanted)) return false;
  attack = false;
  game->show_switches(attack, gather);
  game->notify(fmt::format(fmt::runtime(SPECIAL_LEVEL), power, wanted));
  return true;
}

// --- Prey -------------------------------------------------------------------------------------

Dict AutoPilot::choose_prey() {
  // Runs the same choice as decide() without acting on it. It also stores prey_id, so the next
  // decision favours this beast.
  if (!game) return {};
  const auto here = game->position();
  const Dict& entry = game->own_entry();
  if (!here || entry.empty()) return {};
  const Dict prey = prey_at(*here, entry);
  prey_id = prey.empty() ? -1 : prey.get_int("id", -1);
  return prey;
}

// Zero for an unknown beast or one without a boss definition, so distances to those are measured
// to the centre.
double AutoPilot::edge_radius(int64_t id) const {
  const auto body = game->body(id);
  return body ? body->radius : 0.0;
}

bool AutoPilot::takeable(const Dict& row, const Dict& entry) const {
  const std::string kind = row.get_text("kind");
  // Whatever counts as a boss (a lair boss may wear a golem's kind) is only fought through the
  // boss focus.
  const auto body = game->body(row.get_int("id", -1));
  if (kind == "boss" || (body && body->boss)) return false;
  if (kind == "golem") {
    const Combat::MonsterRow* golem = monster_row("golem");
    // A golem needs the player at the level of its table row (1 if there is no such row) and above
    // GOLEM_HEALTH in health share.
    return entry.get_int("level", 1) >= (golem ? golem->level : 1) &&
           share(entry, "hp", "max_hp") > GOLEM_HEALTH;
  }
  return true;
}

// Bosses go first: whatever BossFocus picks is returned at once. Otherwise it is the nearest beast
// that can be taken, with a preference for the current prey. An empty Dict means there is nothing
// to fight.
Dict AutoPilot::prey_at(const glm::vec3& here, const Dict& entry) {
  const List& beasts = game->beasts();
  const int64_t now = game->now_ms();
  std::vector<BossFocus::Candidate> bosses;
  for (const Value& v : beasts) {
    const Dict& row = v.dict();
    const int64_t id = row.get_int("id", -1);
    const auto body = game->body(id);
    if (!body || !body->boss) continue;
    const auto bit = boss_bites_.find(id);
    // Milliseconds to seconds: a bite at 12000 seen from 14500 gives 2.5.
    const double since = bit == boss_bites_.end() ? INFINITE : double(now - bit->second) / 1000.0;
    bosses.push_back({row, body->radius, since});
  }
  const Dict boss = BossFocus::choose(here, bosses, double(now - common_bite_ms_) / 1000.0);
  if (!boss.empty()) return boss;
  const Dict* nearest = nullptr;
  double nearest_d = HUNT_RADIUS;
  for (const Value& v : beasts) {
    const Dict& row = v.dict();
    if (row.get_bool("dead") || row.get_bool("returning") || !takeable(row, entry)) continue;
    const double d = flat(here, pos_of(row));
    // The current prey wins even over a nearer beast, and is held a little past HUNT_RADIUS, so
    // the hero does not swing between two at similar distances. The tests above come first, so a
    // dead or returning prey is let go.
    if (row.get_int("id", -1) == prey_id && d <= HUNT_RADIUS + PREY_HYSTERESIS) return row;
    // The first find may lie exactly on HUNT_RADIUS; after that only a strictly nearer beast
    // replaces it, so the earlier row wins a tie.
    if (d <= nearest_d && (!nearest || d < nearest_d)) {
      nearest = &row;
      nearest_d = d;
    }
  }
  return nearest ? *nearest : Dict{};
}

// --- Fighting ---------------------------------------------------------------------------------

void AutoPilot::fight(const Dict& prey, const glm::vec3& here, const Dict& entry) {
  const std::string& hero = game->hero();
  const glm::vec3 at = pos_of(prey);
  const double radius = edge_radius(prey.get_int("id", -1));
  // Measured to the body's edge. With the centre 10 away, a radius of 2 and a stand-off of 3,
  // distance is 8, more than 3.5, so the hero walks to a point 5 from the centre; the radius is
  // added back because approach_point() starts from the centre.
  const double distance = flat(here, at) - radius;
  const double gap = AutoRange::stand_off(hero);
  // The half unit of slack stops the hero from shuffling after each small move of the prey.
  if (distance > gap + 0.5 || AutoRange::too_close(hero, distance)) {
    walk_to(AutoRange::approach_point(here, at, gap + radius), here);
  } else if (!route_.empty() || game->target()) {
    route_.clear();
    game->stop_moving();
  }
  // Separate from the walking above, so a strike can go out while the hero is still closing in or
  // backing off.
  if (!AutoRange::may_strike(hero, distance)) return;
  const std::string kind = strike(here, entry);
  if (!kind.empty()) game->do_action(kind);
}

// Picks the action for this moment, or an empty string if nothing usable would hit. The ultimate
// is tried first; the rest compete by the number of beasts they reach.
std::string AutoPilot::strike(const glm::vec3& here, const Dict& entry) {
  const std::string& hero = game->hero();
  const Dict rules = AutoRules::current();
  const double ultimate_radius = Skills::ULTIMATE.radius;
  // Covers the longer of the two reaches plus a margin, so a single pass over the beasts serves
  // both the ultimate and the ordinary skills.
  const double look = std::max(ultimate_radius, AutoRange::attack_reach(hero)) + 0.5;
  std::vector<glm::vec3> points;
  int near_ultimate = 0;
  bool elite = false;
  for (const Value& v : game->beasts()) {
    const Dict& row = v.dict();
    if (row.get_bool("dead")) continue;
    const double d = flat(here, pos_of(row));
    if (d <= look) points.push_back(pos_of(row));
    if (d <= ultimate_radius) {
      ++near_ultimate;
      elite = elite || row.get_text("kind") == "golem";
    }
  }
  // A full gauge is not enough: it is kept until two living beasts, or one golem, stand within its
  // radius.
  if (AutoRules::allows(rules, "ultimate") &&
      entry.get_float("ultimate", 0.0) >= Skills::ULTIMATE_FULL && (near_ultimate >= 2 || elite))
    return "ultimate";
  const int level = static_cast<int>(entry.get_int("level", 1));
  const Dict& progress = game->progress();
  const Dict& loadout = progress.sub("loadout");
  const Dict& cooldowns = entry.sub("cooldowns");
  std::string best;
  int best_score = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string_view kind = STRIKES[i];
    // The plain attack is not subject to the player's rules, so it stays a candidate when they
    // forbid the skills.
    if (kind != "attack" && !AutoRules::allows(rules, kind)) continue;
    if (!Combat::unlocked(kind, level)) continue;
    const double cost =
        PowerCalc::chi_cost(kind, hero, level) * Progression::chi_factor(progress, kind);
    if (cost > entry.get_float("chi", 0.0) || cooldowns.get_float(kind, 0.0) > 0.0) continue;
    const Combat::StrikeRow* row = Combat::skill(kind);
    if (!row) continue;
    const auto hits = Skills::targets(Skills::equipped(hero, kind, loadout), here,
                                      Classes::reach(hero, *row), points)
                          .hits.size();
    // Hits decide and the place in STRIKES breaks ties: two hits from index 3 score 17 and beat
    // one hit from index 0, which scores 10. At equal hits the earlier entry wins, as i stays
    // below 10.
    const int score = static_cast<int>(hits) * 10 - i;
    if (hits > 0 && (best.empty() || score > best_score)) {
      best = std::string(kind);
      best_score = score;
    }
  }
  return best;
}

// --- Camps and veins --------------------------------------------------------------------------

void AutoPilot::wait_at_camp(const glm::vec3& here, const Dict& entry) {
  // Both searches stay within the hero's current domain, so waiting never leads it into another
  // one.
  const int domain = Domains::index_of(here);
  const Dict* seek = nullptr;
  double seek_d = SEEK_RADIUS;
  for (const Value& v : game->beasts()) {
    const Dict& row = v.dict();
    if (row.get_bool("dead") || row.get_bool("returning") || !takeable(row, entry)) continue;
    if (Domains::index_of(pos_of(row)) != domain) continue;
    const double d = flat(here, pos_of(row));
    if (d <= seek_d && (!seek || d < seek_d)) {
      seek = &row;
      seek_d = d;
    }
  }
  // Walking up to a beast is all that happens here; the fight starts when a later prey_at()
  // accepts it.
  if (seek) {
    walk_to(pos_of(*seek), here);
    return;
  }
  const int64_t now = game->now_ms();
  std::optional<glm::vec3> fallback, goal;
  double fallback_d = INFINITE, goal_d = INFINITE;
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
    const glm::vec3 vein = Rules::VEINS[i];
    if (Domains::index_of(vein) != domain) continue;
    const glm::vec3 camp = Combat::camp_center(vein);
    const double d = flat(here, camp);
    // Getting this far means no beast was found, so a camp within reach is marked empty. This must
    // come before the test below, which then sees an age of 0 and sends the hero on to another
    // camp.
    if (d <= CAMP_REACH) empty_camps_[i] = now;
    if (d < fallback_d) {
      fallback = camp;
      fallback_d = d;
    }
    const auto seen = empty_camps_.find(i);
    const bool empty_lately =
        seen != empty_camps_.end() && now - seen->second < EMPTY_CAMP_SECONDS * 1000.0;
    if (!empty_lately && d < goal_d) {
      goal = camp;
      goal_d = d;
    }
  }
  // With every camp of the domain found empty lately, the nearest one serves, so the hero has
  // somewhere to wait.
  if (!goal) goal = fallback;
  if (goal && flat(here, *goal) > CAMP_REACH) {
    walk_to(*goal, here);
  } else {
    route_.clear();
  }
}

void AutoPilot::mine(const glm::vec3& here) {
  const int domain = Domains::index_of(here);
  std::optional<glm::vec3> nearest;
  double nearest_d = INFINITE;
  for (size_t i = 0; i < Rules::VEINS.size(); ++i) {
    const glm::vec3 vein = Rules::VEINS[i];
    if (Domains::index_of(vein) != domain || game->veins_left(i) <= 0) continue;
    const double d = flat(here, vein);
    if (d < nearest_d) {
      nearest = vein;
      nearest_d = d;
    }
  }
  if (!nearest) return;
  // The walk aims 0.3 deeper than this test asks, so small arrival errors still count as in range:
  // for a range of 3 it would start beyond 2.5 and aim at 2.2.
  if (nearest_d > Rules::MINE_RANGE - 0.5) {
    walk_to(AutoRange::approach_point(here, *nearest, Rules::MINE_RANGE - 0.8), here);
    return;
  }
  // The route goes first; otherwise follow() could order another step on the next frame, after
  // mining was requested.
  route_.clear();
  game->do_action("mine");
}

// --- Walking ----------------------------------------------------------------------------------

void AutoPilot::walk_to(const glm::vec3& goal, const glm::vec3& here) {
  // A sidestep in progress is left to finish; a new route now would lead straight back to the
  // obstacle.
  if (detour_ > 0.0) return;
  // Compared with the position at the previous walk order, so it must be read before last_walk_ is
  // overwritten. The first order after a reset has nothing to compare with and is never stuck.
  const bool stuck = last_walk_ && flat(here, *last_walk_) < STUCK;
  last_walk_ = here;
  if (stuck) {
    // Step aside across the goal direction, to either side.
    glm::vec3 toward(goal.x - here.x, 0.0f, goal.z - here.z);
    const float length = glm::length(toward);
    // On top of the goal there is no direction to normalise; a fixed axis avoids dividing by zero.
    toward = length > 1e-4f ? toward / length : glm::vec3(0.0f, 0.0f, 1.0f);
    // Perpendicular on the ground: toward (1, 0, 0) gives side (0, 0, 1), and the roll may flip
    // it.
    glm::vec3 side(-toward.z, 0.0f, toward.x);  // toward x up
    if (game->roll() < 0.5) side = -side;
    // Emptied so that follow() does not replace the sidestep's target on the next frame.
    route_.clear();
    game->move_to(here + side * static_cast<float>(SIDESTEP));
    detour_ = DETOUR;
    last_walk_.reset();
    return;
  }
  route_ = game->route(here, goal);
  // Without a usable path the hero goes straight for the goal. Either way at least two points
  // remain, so dropping the starting point below never leaves the route empty.
  if (route_.size() < 2) route_ = {here, goal};
  route_.erase(route_.begin());
  follow(here);
}

// Drops waypoints already reached but keeps the last one, so front() is valid after the loop.
void AutoPilot::follow(const glm::vec3& here) {
  if (route_.empty()) return;
  while (route_.size() > 1 && flat(here, route_.front()) <= ARRIVE) route_.erase(route_.begin());
  const glm::vec3 next(route_.front().x, 0.0f, route_.front().z);
  const auto target = game->target();
  // A new order goes out only when the hero has no target or one too far from the waypoint, which
  // avoids repeating the same order every frame.
  if (!target || flat(*target, next) > STEER_SLACK) game->move_to(next);
}

// --- The controller's side --------------------------------------------------------------------

namespace {

// Ties the pilot to the running client. It holds references, so the nodes, the player and the
// world must outlive it.
class MainGame : public AutoPilot::Game {
 public:
  MainGame(const ClientNodes& nodes, LocalPlayer& player, const WorldState& world)
      : nodes_(nodes), player_(player), world_(world) {}
  std::optional<glm::vec3> position() const override {
    const AvatarView* me = player_.avatar();
    if (!me) return std::nullopt;
    return me->global_position();
  }
  // Empty both without an avatar and when the avatar is not heading anywhere; fight() and follow()
  // rely on this to tell whether it is walking.
  std::optional<glm::vec3> target() const override {
    const AvatarView* me = player_.avatar();
    if (!me || !me->state.target) return std::nullopt;
    return glm::vec3(*me->state.target);
  }
  const Dict& own_entry() const override { return world_.own_entry(); }
  const std::string& hero() const override { return player_.hero(); }
  const Dict& progress() const override {
    const auto* views = dynamic_cast<const WorldViews*>(&world_);
    // Static because the method returns a reference: a local empty Dict would be gone by the time
    // the caller read it.
    static const Dict none;
    return views ? views->story.sub("progress") : none;
  }
  const List& beasts() const override { return world_.beasts(); }
  int veins_left(size_t index) const override { return world_.veins_left(index); }
  std::optional<Body> body(int64_t id) const override {
    const MonsterView* view = world_.monster(id);
    if (!view) return std::nullopt;
    // Only a beast with a boss definition gets a radius; is_boss() is reported separately and does
    // not depend on it here.
    const double radius = view->boss_def.empty() ? 0.0 : BossBody::radius(view->boss_id());
    return Body{view->is_boss(), radius};
  }
  std::vector<glm::vec3> route(const glm::vec3& from, const glm::vec3& to) override {
    auto* region = dynamic_cast<NavigationRegion*>(nodes_.navigation);
    // Without a navigation region the path is empty, which walk_to() turns into a straight line.
    return region ? region->route(from, to) : std::vector<glm::vec3>{};
  }
  void do_action(const std::string& action) override { player_.do_action(action); }
  void move_to(const glm::vec3& point) override { player_.move_to(point); }
  void stop_moving() override { player_.stop_moving(); }
  void notify(std::string_view text) override {
    if (nodes_.hud) nodes_.hud->notify(text);
  }
  void show_switches(bool attack, bool gather) override {
    if (nodes_.hud) nodes_.hud->set_auto(attack, gather);
  }
  int64_t now_ms() const override { return clock::ticks_ms(); }
  double roll() override { return rng_.unit(); }

 private:
  const ClientNodes& nodes_;
  LocalPlayer& player_;
  const WorldState& world_;
  // The fixed seed gives each new instance the same sequence of sidestep choices.
  Pcg32 rng_{0x5eed};
};

}  // namespace

// The caller owns the result and must drop it before the three objects passed in.
std::unique_ptr<AutoPilot::Game> AutoPilot::game_of(const ClientNodes& nodes, LocalPlayer& player,
                                                    const WorldState& world) {
  return std::make_unique<MainGame>(nodes, player, world);
}

}  // namespace zerav
