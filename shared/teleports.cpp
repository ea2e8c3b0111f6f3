/*
 * Builds the list of travel nodes (refuge stones, region altars and field spots) and decides who
 * may travel to them and at what price. `build` fills a derived table that `nodes`, `find` and
 * `discovered` read. `check`, `check_return` and `portal_check` return the code of the first rule
 * that fails, or an empty text when travel is allowed; `message` and `portal_message` give the
 * Spanish text. Nothing here moves a player or takes gold: the caller supplies the current state
 * and acts on the answer.
 */
#include "shared/teleports.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "engine/core/data_table.hpp"
#include "shared/domains.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "shared/events_db.hpp"
#include "shared/quest_db.hpp"
#include "shared/spot_spawns.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::Teleports {

namespace {

// An index outside 0 to 3 takes the nearest valid centre.
glm::vec3 center_of(int domain) {
  return Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
}

double flat(const glm::vec3& a, const glm::vec3& b) {
  return Rules::flat_distance(a, b);
}

// A place for an altar: in the anchor's domain, on the walkable floor, clear of the contested
// circles of the valley boss and the veins.
bool clear(const glm::vec3& p, int domain) {
  if (Domains::index_of(p) != domain) return false;
  if (flat(p, center_of(domain)) > Rules::MAP_HALF) return false;
  if (flat(p, Events::BOSS_SPOT) <= WAYPOINT_CLEARANCE) return false;
  for (const glm::vec3& v : Rules::VEINS)
    if (flat(p, v) <= WAYPOINT_CLEARANCE) return false;
  return true;
}

// Tries the anchor, then seven rings 6 units apart with a point every 30 degrees, so the nearest
// ring with a clear point wins. Ring 2, step 3 lies 12 units along z from the anchor. If all 84
// points fail, the anchor is returned although it is not clear.
glm::vec3 clear_point(const glm::vec3& anchor, int domain) {
  if (clear(anchor, domain)) return anchor;
  for (int ring = 1; ring <= 7; ++ring) {
    for (int step = 0; step < 12; ++step) {
      const double a = step * 30.0 * std::numbers::pi / 180.0;
      const glm::vec3 p(static_cast<float>(anchor.x + std::cos(a) * ring * 6.0), anchor.y,
                        static_cast<float>(anchor.z + std::sin(a) * ring * 6.0));
      if (clear(p, domain)) return p;
    }
  }
  return anchor;
}

// A region without a level range counts as starting at level 1.
int region_low(const Dict& region) {
  const List& r = region.get("level_range").list_or_empty();
  return r.empty() ? 1 : static_cast<int>(r[0].as_int(1));
}

// `at` is the place tested for boss fights at the destination, while `center` and `radius` decide
// where the node is discovered.
Dict node(std::string id, std::string_view kind, std::string name, int domain, glm::vec3 at,
          glm::vec3 center, std::string_view zone, std::string_view spot, int min_level, bool pvp,
          double radius) {
  return Dict{{"id", std::move(id)}, {"kind", kind},    {"name_es", std::move(name)},
              {"domain", domain},    {"at", at},        {"center", center},
              {"zone_id", zone},     {"spot_id", spot}, {"min_level", min_level},
              {"pvp", pvp},          {"radius", radius}};
}

List build() {
  List out;
  for (int d = 0; d < static_cast<int>(Domains::PORTALS.size()); ++d) {
    // The stone ids made here, "stone_0" onwards, are the ones that `unlocked` and `return_to`
    // spell out, so they must change together.
    const glm::vec3 at = center_of(d) + STONE_OFFSET;
    out.emplace_back(
        node(fmt::format("stone_{}", d), "stone",
             fmt::format("Piedra de Viaje: {}", Domains::REFUGES[static_cast<size_t>(d)]), d, at,
             at, "", "", entry_level(d), false, UNLOCK_RADIUS));
  }
  for (const Value& rv : WorldMap::all()) {
    const Dict& r = rv.dict();
    const int d = static_cast<int>(r.get_int("domain", -1));
    // Only regions of domains 0 and 1 get an altar; a region without a domain reads as -1 and is
    // skipped.
    if (d != 0 && d != 1) continue;
    const glm::vec3 anchor = WorldMap::anchor_point(r);
    // A region anchored inside the refuge's safe radius gets no altar, as the stone already stands
    // there.
    if (flat(anchor, center_of(d)) <= Rules::SAFE_RADIUS) continue;
    const glm::vec3 at = clear_point(anchor, d);
    const std::string id = r.get_text("id");
    out.emplace_back(node("waypoint_" + id, "waypoint", "Altar de viaje: " + r.get_text("name_es"),
                          d, at, at, id, "", region_low(r), r.get_text("pvp_mode") != "disabled",
                          WAYPOINT_RADIUS));
  }
  for (const SpotSpawns::BuiltSpot& b : SpotSpawns::BUILT) {
    const Dict& r = WorldMap::by_id(b.zone_id);
    const Dict& spot = EnemySpawnerManager::spot(b.zone_id, b.spot_id);
    // A built spot whose region or spot record is absent from the tables gets no node.
    if (r.empty() || spot.empty()) continue;
    const int d = static_cast<int>(r.get_int("domain", 0));
    const glm::vec3 p = WorldMap::design_spot_point(r, spot);
    const glm::vec3 c = center_of(d);
    const double dx = c.x - p.x, dz = c.z - p.z;
    const double len = std::hypot(dx, dz);
    // The arrival point is moved from the spot towards the domain centre by SPOT_SETBACK, but
    // never past the centre: a spot nearer than that uses k = 1, which is the centre itself. For a
    // setback of 20 and a distance of 80, k would be 0.25. A spot exactly on the centre uses 0,
    // which avoids dividing by zero.
    const double k = len > SPOT_SETBACK ? SPOT_SETBACK / len : (len > 0 ? 1.0 : 0.0);
    const glm::vec3 at(static_cast<float>(p.x + dx * k), p.y, static_cast<float>(p.z + dz * k));
    std::string number(b.spot_id);
    // "spot_01" is shown as "01"; an id without the prefix is shown whole.
    if (number.rfind("spot_", 0) == 0) number.erase(0, 5);
    // The centre is the spot itself and not the set-back arrival point, so discovery is measured
    // from the spot.
    out.emplace_back(node(fmt::format("spot_{}_{}", b.zone_id, b.spot_id), "spot",
                          fmt::format("Spot {}: {}", number, spot.get_text("label")), d, at, p,
                          b.zone_id, b.spot_id, region_low(r), r.get_text("pvp_mode") != "disabled",
                          UNLOCK_RADIUS));
  }
  return out;
}

// The node list follows the data tables: it is built again after they are reloaded.
const DerivedTable<List>& table() {
  static const DerivedTable<List> t(build);
  return t;
}

bool any_within(const List& points, const glm::vec3& at) {
  for (const Value& p : points)
    if (flat(glm::vec3(p.as_vec3()), at) <= BOSS_RADIUS) return true;
  return false;
}

}  // namespace

// Returns a copy, which a later reload of the tables does not touch.
List nodes() {
  return *table().get();
}

Dict find(std::string_view id) {
  // Holding the shared pointer keeps this list alive through the loop even if the table is built
  // again meanwhile.
  const std::shared_ptr<const List> all = table().get();
  for (const Value& n : *all)
    if (n.dict().get_text("id") == id) return n.dict();
  return {};
}

// Keeps the first of each known node id in the order received; other kinds of value, unknown ids
// and repeats are dropped.
List sanitize_visited(const Value& raw) {
  List out;
  if (!raw.is_list()) return out;
  for (const Value& v : raw.list()) {
    if (!v.is_text() || find(v.text()).empty()) continue;
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  }
  return out;
}

bool unlocked(const List& visited, const Dict& n) {
  const std::string id = n.get_text("id");
  // The first stone is open to everyone, so even an empty visited list leaves one destination.
  if (id == "stone_0") return true;
  return std::any_of(visited.begin(), visited.end(),
                     [&](const Value& v) { return v.is_text() && v.text() == id; });
}

// Lists every node in reach within the position's own domain, including those already visited; the
// caller has to merge them.
std::vector<std::string> discovered(const glm::vec3& position) {
  std::vector<std::string> out;
  const int d = Domains::index_of(position);
  const std::shared_ptr<const List> all = table().get();
  for (const Value& v : *all) {
    const Dict& n = v.dict();
    if (n.get_int("domain") != d) continue;
    if (flat(glm::vec3(n.get_vec3("center")), position) <= n.get_float("radius")) {
      out.push_back(n.get_text("id"));
    }
  }
  return out;
}

// A stone has no base price, so it is free within its domain and costs COST_DOMAIN from another
// one.
int64_t cost(int from_domain, const Dict& n) {
  const std::string kind = n.get_text("kind");
  int64_t price = kind == "waypoint" ? COST_WAYPOINT : kind == "spot" ? COST_SPOT : 0;
  if (from_domain != n.get_int("domain")) price += COST_DOMAIN;
  return price;
}

// Depends on the node's `pvp` flag and not on its kind, so altars in such regions wait too.
double wait_left(const Dict& n, double since_travel) {
  if (!n.get_bool("pvp")) return 0.0;
  return std::max(0.0, PVP_SPOT_WAIT - since_travel);
}

// The order of the tests decides which reason a player sees when several apply: a boss fight is
// reported before combat, and lack of gold comes last.
std::string check(const Dict& request) {
  // `find` returns by value; binding the result to a const reference keeps it alive to the end of
  // the function.
  const Dict& n = find(request.get_text("id"));
  if (n.empty()) return "INVALID_NODE";
  if (request.get_bool("casting")) return "ALREADY_CASTING";
  if (request.get_bool("in_room")) return "IN_ROOM";
  if (request.get_float("pvp_left") > 0.0) return "IN_PVP";
  const List& fights = request.get("fights").list_or_empty();
  if (any_within(fights, glm::vec3(request.get_vec3("from")))) return "BOSS_HERE";
  if (any_within(fights, glm::vec3(n.get_vec3("at")))) return "BOSS_THERE";
  if (request.get_float("combat_left") > 0.0) return "IN_COMBAT";
  if (request.get_float("cooldown_left") > 0.0) return "ON_COOLDOWN";
  if (!unlocked(request.get("visited").list_or_empty(), n)) return "NODE_LOCKED";
  // A request without a level is taken as just high enough.
  if (request.get_int("level", n.get_int("min_level")) < n.get_int("min_level")) return "LOW_LEVEL";
  if (!quest_done(request.get_int("quest_step", ALL_DONE), static_cast<int>(n.get_int("domain")))) {
    return "NO_QUEST";
  }
  // A missing travel time defaults to the full wait, which leaves nothing to wait for.
  if (wait_left(n, request.get_float("since_travel", PVP_SPOT_WAIT)) > 0.0) return "PVP_SPOT_WAIT";
  if (request.get_int("gold") < cost(static_cast<int>(request.get_int("domain")), n))
    return "NO_GOLD";
  return "";
}

std::string check_return(const Dict& request) {
  if (request.get_int("scrolls") <= 0) return "NO_SCROLL";
  if (request.get_bool("casting")) return "ALREADY_CASTING";
  // The room is found from the position here, while `check` relies on the caller's `in_room` flag.
  if (Domains::is_room(glm::vec3(request.get_vec3("from")))) return "IN_ROOM";
  if (request.get_float("pvp_left") > 0.0) return "IN_PVP";
  if (request.get_float("cooldown_left") > 0.0) return "ON_COOLDOWN";
  return "";
}

// Domains 0 and 1 lead back to their own stone; a higher index, such as 2, leads to the first.
std::string return_to(const glm::vec3& point) {
  const int d = Domains::index_of(point);
  return d <= 1 ? fmt::format("stone_{}", d) : "stone_0";
}

glm::vec3 push_back(const glm::vec3& point, const glm::vec3& refuge) {
  // Rooms have no portal: the valley's portal stands in for theirs.
  const int d = std::min(Domains::index_of(point), static_cast<int>(Domains::PORTALS.size()) - 1);
  const glm::vec3 portal = Domains::PORTALS[static_cast<size_t>(d)].at;
  const double dx = refuge.x - portal.x, dz = refuge.z - portal.z;
  const double len = std::hypot(dx, dz);
  // Ends PUSH_BACK outside the portal's radius, so the point returned no longer touches the
  // portal.
  const double reach = Domains::PORTAL_RADIUS + PUSH_BACK;
  // With the refuge exactly on the portal there is no direction to follow, so the push goes along
  // z; the negated test also catches NaN. Otherwise a refuge 30 along x and 40 along z gives the
  // direction 0.6, 0.8.
  if (!(len > 0.0)) return {portal.x, portal.y, static_cast<float>(portal.z + reach)};
  return {static_cast<float>(portal.x + dx / len * reach), portal.y,
          static_cast<float>(portal.z + dz / len * reach)};
}

int entry_level(int domain) {
  // Zero stands for "no region found yet"; regions starting at 12 and 20 give 12, and a domain
  // without regions gives 1.
  int low = 0;
  for (const Value& r : WorldMap::all()) {
    if (r.dict().get_int("domain", -1) != domain) continue;
    const int l = region_low(r.dict());
    low = low == 0 ? l : std::min(low, l);
  }
  return low == 0 ? 1 : low;
}

std::string domain_quest(int domain) {
  for (const DomainQuest& q : DOMAIN_QUESTS)
    if (q.domain == domain) return std::string(q.quest);
  return "";
}

bool quest_done(int64_t quest_step, int domain) {
  const std::string quest = domain_quest(domain);
  if (quest.empty()) return true;
  // The comparison is strict because a player standing on the quest's own step has not finished
  // it: for a quest at step 12, 12 fails and 13 passes. A domain without a quest is always open.
  return quest_step > QuestDb::step_of(quest);
}

std::string quest_title(int domain) {
  const std::string quest = domain_quest(domain);
  return quest.empty() ? "" : QuestDb::find(quest).get_text("title");
}

// The level is tested first, so a player who lacks both the level and the quest is told about the
// level.
std::string portal_check(int level, int to_domain, int64_t quest_step) {
  if (level < entry_level(to_domain)) return "LOW_LEVEL";
  if (!quest_done(quest_step, to_domain)) return "NO_QUEST";
  return "";
}

std::string portal_message(int to_domain, int level, int64_t quest_step) {
  const std::string_view name = Domains::NAMES[static_cast<size_t>(std::clamp(to_domain, 0, 3))];
  // Any result but NO_QUEST falls through to the level text, even an empty one, so ask for a
  // message only after a refusal.
  if (portal_check(level, to_domain, quest_step) == "NO_QUEST") {
    return fmt::format("El portal a {} se abre al terminar «{}»", name, quest_title(to_domain));
  }
  return fmt::format("El portal a {} se abre en nivel {}", name, entry_level(to_domain));
}

// A code that is not in MESSAGES gets the general refusal.
std::string message(std::string_view code) {
  for (const Message& m : MESSAGES)
    if (m.code == code) return std::string(m.text);
  return "No se puede viajar";
}

}  // namespace zerav::Teleports
