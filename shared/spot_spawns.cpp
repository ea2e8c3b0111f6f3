/*
 * Turns the built hunting spots and one lair boss into a flat plan of monsters, and answers
 * questions about any monster by numeric id. Ids below the fixed count belong to the camps, rooms
 * and valley boss known to combat; the ids after them are positions in the plan. The plan, the
 * sites and the camp levels are computed together from the data tables into one snapshot, which is
 * shared by all callers and rebuilt when the table generation moves. Lookups go through that
 * snapshot, then combine its levels and kinds with the balance and level formulas.
 */
#include "shared/spot_spawns.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "engine/core/data_table.hpp"
#include "engine/core/numbers.hpp"
#include "shared/balance.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "shared/level_table.hpp"
#include "shared/monster_brain.hpp"
#include "shared/world_map_manager.hpp"
#include "shared/world_records.hpp"

namespace zerav::SpotSpawns {

namespace {

constexpr int VEIN_COUNT = static_cast<int>(Rules::VEINS.size());
// Each vein owns four consecutive ids, so vein 2 has 8 to 11; dividing an id by 4 gives its vein.
constexpr int CAMP_IDS = 4 * VEIN_COUNT;

struct Built {
  std::vector<Entry> plan;
  std::vector<Site> sites;
  std::array<int, CAMP_IDS> camp_levels{};
  bool complete = false;  // every built spot was found in the tables
  uint64_t generation = 0;

  // Compares sizes and camp levels, not the entries themselves. It is consulted only between
  // snapshots of the same generation, to tell whether a repeated build found more spots than the
  // last.
  bool same_as(const Built& o) const {
    return complete == o.complete && plan.size() == o.plan.size() &&
           sites.size() == o.sites.size() && camp_levels == o.camp_levels;
  }
};

// The lowest-starting level range among the regions at the veins of the vein's domain.
std::array<int64_t, 2> camp_range(int vein) {
  const int domain = Domains::index_of(Rules::VEINS[static_cast<size_t>(vein)]);
  // Stays at level 1 to 1 when no region in the domain has a usable range.
  std::array<int64_t, 2> best{1, 1};
  bool found = false;
  for (const glm::vec3& v : Rules::VEINS) {
    if (Domains::index_of(v) != domain) continue;
    const Value& range = WorldMap::of_position(v).get("level_range");
    if (!range.is_list() || range.list().size() < 2) continue;
    const int64_t low = num::trunc_to_int(Records::num_at(range, 0));
    // The strict comparison keeps the earlier vein's range when two start at the same level.
    if (!found || low < best[0]) {
      best = {low, num::trunc_to_int(Records::num_at(range, 1))};
      found = true;
    }
  }
  return best;
}

void add_spot(Built& b, const BuiltSpot& s) {
  const Dict& region = WorldMap::by_id(s.zone_id);
  const Dict& spot = EnemySpawnerManager::spot(s.zone_id, s.spot_id);
  if (region.empty() || spot.empty()) {
    // A missing region or spot contributes no monsters and no site, and the cleared flag makes
    // built() try again on its next call.
    b.complete = false;
    return;
  }
  const glm::vec3 w = WorldMap::design_spot_point(region, spot);
  const Value& c = spot.get("center_coords");
  const double cx = Records::num_at(c, 0), cy = Records::num_at(c, 1);
  for (const auto& m : EnemySpawnerManager::plan_spot(s.zone_id, s.spot_id)) {
    const std::string type_id = EnemySpawnerManager::variety(m.variety_id).get_text("type_id");
    Entry e;
    // max_hp and bite choose their elite figures from this kind, so it has to agree with the elite
    // flag.
    e.kind = m.elite ? "golem" : "wolf";
    e.zone_id = m.zone_id;
    e.spot_id = m.spot_id;
    e.variety_id = m.variety_id;
    e.look = std::string(look_of(type_id));
    e.passive = MonsterBrain::is_passive(type_id, m.elite);
    e.name_es = m.name_es;
    e.elite = m.elite;
    e.level = m.level;
    // The planned offset from the spot's centre is scaled and laid around its world point, with
    // the plan's y becoming world z. At a scale of 0.5, a monster planned 4 units from the centre
    // in x would stand 2 from the point.
    e.home = {static_cast<float>(w.x + (m.pos.x - cx) * RING_SCALE), w.y,
              static_cast<float>(w.z + (m.pos.y - cy) * RING_SCALE)};
    e.respawn = m.respawn_sec;
    b.plan.push_back(std::move(e));
  }
  const Value& levels = spot.get("level_range");
  b.sites.push_back(Site{std::string(s.zone_id) + "/" + std::string(s.spot_id), w,
                         static_cast<int>(num::trunc_to_int(Records::num_at(levels, 0))),
                         static_cast<int>(num::trunc_to_int(Records::num_at(levels, 1)))});
}

std::shared_ptr<const Built> build() {
  auto b = std::make_shared<Built>();
  b->complete = true;
  // Stamped before any table is read, so a reload during the build leaves an older number here and
  // the next call builds again.
  b->generation = data_tables::generation();
  for (const BuiltSpot& s : BUILT) add_spot(*b, s);
  Entry lair;
  lair.kind = "golem";
  lair.zone_id = std::string(LAIR.zone_id);
  lair.spot_id = std::string(LAIR.spot_id);
  lair.look = std::string(LAIR.look);
  lair.name_es = std::string(LAIR.name_es);
  lair.elite = true;
  lair.level = LAIR.level;
  lair.home = lair_home();
  lair.respawn = LAIR.respawn;
  // The lair goes last, after every built spot, so its id follows theirs. Its variety id stays
  // empty, which info() relies on to recognise it.
  b->plan.push_back(std::move(lair));
  for (int id = 0; id < CAMP_IDS; ++id) {
    const auto range = camp_range(id / 4);
    // The fourth id of each vein is the golem and the other three are wolves. The share picks a
    // point within the range: for levels 10 to 20, a share of 0.5 would give 15.
    const double share = id % 4 == 3 ? FIXED_SPOT_GOLEM : FIXED_SPOT_WOLF;
    b->camp_levels[static_cast<size_t>(id)] = static_cast<int>(num::round_half_away(
        static_cast<double>(range[0]) + static_cast<double>(range[1] - range[0]) * share));
  }
  return b;
}

// The lock is held throughout build(), and std::mutex is not recursive, so nothing called from
// there may come back through plan(), sites() or entry().
const Built& built() {
  static std::mutex mutex;
  static std::shared_ptr<const Built> current;
  // Snapshots replaced while callers may still hold references into them are kept; a new one is
  // only published when the tables changed, so this stays small.
  static std::vector<std::shared_ptr<const Built>> retired;
  std::lock_guard<std::mutex> lock(mutex);
  const uint64_t gen = data_tables::generation();
  if (current && current->complete && current->generation == gen) return *current;
  std::shared_ptr<const Built> fresh = build();
  // An incomplete snapshot is rebuilt on every call; keeping the current one when nothing was
  // gained stops the retired list from growing each time.
  if (current && current->generation == gen && current->same_as(*fresh)) return *current;
  if (current) retired.push_back(std::move(current));
  current = std::move(fresh);
  return *current;
}

const Entry* entry(int64_t id) {
  const auto& p = built().plan;
  // The first id after the fixed ones maps to plan position 0.
  const int64_t i = id - fixed_count();
  if (i < 0 || i >= static_cast<int64_t>(p.size())) return nullptr;
  return &p[static_cast<size_t>(i)];
}

}  // namespace

const std::vector<Entry>& plan() {
  return built().plan;
}

int count() {
  return static_cast<int>(built().plan.size());
}

int fixed_count() {
  return Combat::kind_index_end();
}

const std::vector<Site>& sites() {
  return built().sites;
}

bool is_built(std::string_view zone_id, std::string_view spot_id) {
  return std::any_of(BUILT.begin(), BUILT.end(), [&](const BuiltSpot& s) {
    return s.zone_id == zone_id && s.spot_id == spot_id;
  });
}

// Falls back to the world origin when the lair's spot has no place.
glm::vec3 lair_home() {
  return WorldMap::spot_place(LAIR.zone_id, LAIR.spot_id).value_or(glm::vec3{0.0f});
}

std::string_view look_of(std::string_view type_id) {
  for (const Look& l : LOOKS) {
    if (l.type_id == type_id) return l.look;
  }
  return "wolf";
}

// Negative ids give an empty kind, and ids past the end of the plan count as bosses.
std::string kind_of(int64_t id) {
  if (id < 0) return "";
  if (id < fixed_count()) return Combat::kind_of(static_cast<int>(id));
  const Entry* e = entry(id);
  return e ? e->kind : "boss";
}

Dict info(int64_t id) {
  const Entry* e = entry(id);
  if (e == nullptr) return {};
  const bool lair = e->variety_id.empty() && e->spot_id == LAIR.spot_id;
  // Health and bite are computed on each request, with the lair's multipliers applied on top of
  // the ordinary golem figures.
  double hp = max_hp(e->kind, e->level, e->zone_id);
  double b = bite(e->kind, e->level, e->zone_id);
  if (lair) {
    hp *= LAIR.hp_mult;
    b *= LAIR.damage_mult;
  }
  return Dict{{"name_es", e->name_es},
              {"level", e->level},
              {"max_hp", hp},
              {"bite", b},
              {"elite", e->elite},
              {"look", e->look},
              {"passive", e->passive},
              {"boss", lair},
              {"crystals", lair ? LAIR.crystals : 0}};
}

int fixed_level(int64_t id) {
  if (id < 0 || id >= fixed_count()) return 0;
  // The ranges are tested in ascending order: camps first, then the room wolves and golems, which
  // share one level.
  if (id < CAMP_IDS) return built().camp_levels[static_cast<size_t>(id)];
  if (id < CAMP_IDS + Combat::ROOM_WOLVES + Combat::ROOM_GOLEMS) return ROOM_LEVEL;
  return 0;  // the valley boss: its level comes from the boss the server names
}

double max_hp(std::string_view kind, int level, std::string_view zone_id) {
  return Balance::mob_hp(level, kind == "golem", zone_id);
}

double bite(std::string_view kind, int level, std::string_view zone_id) {
  return Balance::mob_bite(level, kind == "golem", zone_id);
}

int64_t xp_for(int mob_level, int player_level, bool elite) {
  // The cap limits only the level that sets the base reward; the gap factor still sees the real
  // one. With a cap of 5, a level 10 player killing a level 30 monster would be paid from level
  // 15, and the result is never below 1.
  const int counted = std::min(mob_level, player_level + XP_LEVEL_CAP);
  const double xp = static_cast<double>(Levels::mob_xp(counted, elite)) *
                    Levels::level_gap_factor(player_level, mob_level);
  return std::max<int64_t>(1, num::round_half_away(xp));
}

// The plan's own name wins over the combat table's, and an unknown kind is returned as it came.
std::string display_name(int64_t id, std::string_view kind) {
  if (const Entry* e = entry(id)) return e->name_es;
  if (const Combat::MonsterRow* row = Combat::monster(kind)) return std::string(row->name);
  return std::string(kind);
}

std::string log_label(int64_t id, std::string_view kind, int level) {
  const std::string name = display_name(id, kind);
  // A level of 0, as fixed_level gives for the valley boss, leaves the bare name.
  return level > 0 ? fmt::format("{} nv {}", name, level) : name;
}

}  // namespace zerav::SpotSpawns
