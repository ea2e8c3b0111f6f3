/*
 * Reads the monster spot table, turns its spots into concrete monster plans and checks the table
 * against the region records. Lookups go from zone to spot or node and give an empty record on a
 * miss, so they can be chained without null tests. plan_spot() does the placing; plan_zone() joins
 * its results and totals() counts them. validate() pairs each region with its zone and gathers
 * messages instead of stopping at the first problem. The lookups hand out references into the
 * loaded table, which must not be kept across a reload.
 */
#include "shared/enemy_spawner_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/numbers.hpp"
#include "shared/world_records.hpp"

namespace zerav::EnemySpawnerManager {

namespace {

using Records::list_of;
using Records::num_at;
using Records::pair_text;

// A part's count is bounded so that a broken file cannot make a plan of millions of monsters; the
// validation still reports the spot's wrong total.
constexpr int64_t MAX_PART_COUNT = 1000;

// `zones` is a filtered copy made at load time, so the entries that zones() returns are known to
// be objects.
struct Table {
  Dict raw;
  List zones;  // the entries of `zones` that are objects
};

const DataTable<Table>& table() {
  static const DataTable<Table> TABLE(std::string(PATH),
                                      [](const Value& raw, std::vector<std::string>& problems) {
                                        Table t;
                                        if (!raw.is_dict()) {
                                          // The problem is reported and an empty table returned,
                                          // so lookups on it simply find nothing.
                                          problems.emplace_back("no es un objeto JSON");
                                          return t;
                                        }
                                        t.raw = raw.dict();
                                        for (const Value& z : list_of(t.raw, "zones")) {
                                          if (z.is_dict()) t.zones.push_back(z);
                                        }
                                        return t;
                                      });
  return TABLE;
}

const Table& loaded() {
  // Static because loaded() returns a reference: it must outlive the call when there is no table
  // to refer to.
  static const Table empty;
  // The cached snapshot lives until the tables reload; so do the references handed out.
  const auto t = table().get();
  return t ? *t : empty;
}

const Dict& first_in(const List& list, std::string_view key, std::string_view value) {
  // The first match wins, so a repeated id hides the later entries. A miss gives the shared empty
  // record, in which a further lookup finds nothing either.
  for (const Value& v : list) {
    if (v.is_dict() && v.dict().get_text(key) == value) return v.dict();
  }
  return empty_dict();
}

double snap_hundredth(double v) {
  // Rounds to the nearest hundredth, halves upward: 3.14159 becomes 314.659 before the floor, then
  // 314, then 3.14.
  return std::floor(v / 0.01 + 0.5) * 0.01;
}

int64_t part_count(const Dict& part) {
  // Both the total and the placing loop of plan_spot() must use this bounded count; if they
  // differed, the monsters would no longer fill the circle evenly. A negative count becomes 0.
  return std::clamp<int64_t>(part.get_int("count"), 0, MAX_PART_COUNT);
}

}  // namespace

const Dict& data() {
  return loaded().raw;
}

Dict read(std::string_view path) {
  std::string problem;
  // Reads the file directly, past the cached table. The problem text is dropped, so the caller
  // sees a failure only as an empty record.
  std::optional<Value> raw = data_tables::read_json(path, problem);
  return raw && raw->is_dict() ? raw->dict() : Dict{};
}

const List& zones() {
  return loaded().zones;
}

const Dict& zone(std::string_view zone_id) {
  return first_in(zones(), "zone_id", zone_id);
}

const Dict& spot(std::string_view zone_id, std::string_view spot_id) {
  return first_in(list_of(zone(zone_id), "spots"), "spot_id", spot_id);
}

const Dict& variety(std::string_view variety_id) {
  const Value& v = data().get("varieties");
  if (!v.is_dict()) return empty_dict();
  // Varieties are keyed by id in an object, unlike zones, spots and nodes, which are lists
  // searched by a field.
  const Value& entry = v.dict().get(variety_id);
  return entry.is_dict() ? entry.dict() : empty_dict();
}

const Dict& node(std::string_view zone_id, std::string_view node_id) {
  return first_in(list_of(zone(zone_id), "nodes"), "node_id", node_id);
}

std::vector<PlannedMonster> plan_spot(std::string_view zone_id, std::string_view spot_id) {
  std::vector<PlannedMonster> plan;
  const Dict& s = spot(zone_id, spot_id);
  if (s.empty()) return plan;

  // These pointers lead into the loaded table, so it must not be reloaded while the plan is being
  // built.
  std::vector<const Dict*> parts;
  for (const Value& p : list_of(s, "composition")) {
    if (p.is_dict()) parts.push_back(&p.dict());
  }
  // Elites go first and so get the lowest `k`, which puts them nearest the centre. The stable form
  // keeps the table's order within elites and within normal monsters.
  std::stable_partition(parts.begin(), parts.end(),
                        [](const Dict* p) { return p->get_bool("is_elite"); });
  int64_t n = 0;
  for (const Dict* p : parts) n += part_count(*p);
  // Besides the empty plan, this keeps the division by `n` below away from zero.
  if (n == 0) return plan;

  const double radius = s.get_float("aoe_cluster_radius");
  const Value& centre = s.get("center_coords");
  const double cx = num_at(centre, 0);
  const double cy = num_at(centre, 1);
  const double respawn_normal = s.get_float("respawn_normal_sec");
  const double respawn_elite = s.get_float("respawn_elite_sec");
  plan.reserve(static_cast<size_t>(n));

  int64_t k = 0;
  for (const Dict* p : parts) {
    const std::string variety_id = p->get_text("variety_id");
    const Dict& v = variety(variety_id);
    // A variety missing from the table has no level range; its monsters stand at level 1.
    const Value& levels = v.get("level_range");
    const double low =
        levels.is_list() ? static_cast<double>(num::trunc_to_int(num_at(levels, 0))) : 1.0;
    const double high =
        levels.is_list() ? static_cast<double>(num::trunc_to_int(num_at(levels, 1))) : low;
    const std::string name = v.get_text("name_es", variety_id);
    const bool elite = p->get_bool("is_elite");
    const int64_t count = part_count(*p);
    // Levels are spread evenly from `low` to `high`: three monsters over 10 to 14 have 2 steps and
    // get 10, 12 and 14. A single monster would give 0 steps, so 1 is the least, and it gets
    // `low`.
    const double steps = static_cast<double>(std::max<int64_t>(count - 1, 1));
    for (int64_t i = 0; i < count; ++i) {
      // The square root gives each monster an equal share of the circle's area; a linear radius
      // would crowd the centre. With `n` 4, the first stands at about 0.35 and the last at about
      // 0.94 of radius times FILL.
      const double r =
          radius * FILL * std::sqrt((static_cast<double>(k) + 0.5) / static_cast<double>(n));
      // `k` runs on across the parts, so two varieties do not start again at the same angles and
      // overlap.
      const double a = static_cast<double>(k) * GOLDEN_ANGLE;
      PlannedMonster m;
      m.slot = static_cast<int>(k);
      m.zone_id = std::string(zone_id);
      m.spot_id = std::string(spot_id);
      m.variety_id = variety_id;
      m.name_es = name;
      // Interpolated in floating point and rounded at the end; an integer division would lose the
      // steps when the range is smaller than the count.
      m.level = static_cast<int>(
          num::round_half_away(low + (high - low) * static_cast<double>(i) / steps));
      m.elite = elite;
      m.pos = {snap_hundredth(cx + r * std::cos(a)), snap_hundredth(cy + r * std::sin(a))};
      m.respawn_sec = elite ? respawn_elite : respawn_normal;
      plan.push_back(std::move(m));
      ++k;
    }
  }
  return plan;
}

// Slots start at 0 in every spot, so a monster in the joined plan is told apart by spot and slot
// together. Spot ids must differ within a zone, since each spot is looked up again by its id.
std::vector<PlannedMonster> plan_zone(std::string_view zone_id) {
  std::vector<PlannedMonster> plan;
  for (const Value& s : list_of(zone(zone_id), "spots")) {
    if (!s.is_dict()) continue;
    std::vector<PlannedMonster> one = plan_spot(zone_id, s.dict().get_text("spot_id"));
    plan.insert(plan.end(), std::make_move_iterator(one.begin()),
                std::make_move_iterator(one.end()));
  }
  return plan;
}

int aoe_targets(const std::vector<PlannedMonster>& plan, glm::dvec2 center, double radius) {
  int n = 0;
  for (const PlannedMonster& m : plan) {
    const double dx = m.pos.x - center.x;
    const double dy = m.pos.y - center.y;
    // A monster exactly on the edge counts as hit. The test uses its planned position as a point,
    // without a body size.
    if (std::sqrt(dx * dx + dy * dy) <= radius) ++n;
  }
  return n;
}

Dict totals(std::string_view zone_id) {
  // Counted from the plan, so the figures include the bound on part counts and match what is
  // placed, not what the table declares.
  const std::vector<PlannedMonster> plan = plan_zone(zone_id);
  int64_t elites = 0;
  Dict by_variety;
  for (const PlannedMonster& m : plan) {
    if (m.elite) ++elites;
    Value& count = by_variety[m.variety_id];
    count = count.as_int() + 1;
  }
  int64_t spots = 0;
  for (const Value& s : list_of(zone(zone_id), "spots")) {
    // Spots with nothing to place are counted as well, so this can exceed the number of spots that
    // appear in the plan.
    if (s.is_dict()) ++spots;
  }
  return Dict{{"active", static_cast<int64_t>(plan.size())},
              {"spots", spots},
              {"elites", elites},
              {"by_variety", std::move(by_variety)}};
}

std::string describe(const Dict& spot) {
  std::string out;
  for (const Value& p : list_of(spot, "composition")) {
    if (!p.is_dict()) continue;
    const Dict& part = p.dict();
    const std::string id = part.get_text("variety_id");
    const std::string name = variety(id).get_text("name_es", id);
    if (!out.empty()) out += ", ";
    // Shows the count as the table has it, without the bound used for plans.
    out += fmt::format("{} x{}{}", name, part.get_int("count"),
                       part.get_bool("is_elite") ? " élite" : "");
  }
  return out;
}

namespace {

// The tests of one spot zone against its region and the region's design sheet.
void validate_zone(const Dict& z, const Dict& region, std::vector<std::string>& errors) {
  const std::string L = region.get_text("id");
  const Dict& sheet = Records::dict_of(region, "design");
  const bool has_sheet = !sheet.empty();

  // The design sheet is optional: without one, the size, spot and monster total tests are skipped,
  // while the region, node and boss tests still run.
  if (has_sheet) {
    const double size = sheet.get_float("map_size_m");
    const Value& zs = z.get("size_m");
    if (!zs.is_list() || zs.list().size() < 2 || num_at(zs, 0) != size || num_at(zs, 1) != size) {
      errors.push_back(fmt::format("{}: el tamaño no es el de la ficha", L));
    }
  }
  const Value& zl = z.get("level_range");
  const Value& rl = region.get("level_range");
  const bool same_pvp = z.get_text("pvp_mode") == region.get_text("pvp_mode");
  // Levels are compared as whole numbers, so 10 and 10.5 agree. Of the recommended PC range only
  // the second entry is compared.
  const bool same_levels = num::trunc_to_int(num_at(zl, 0)) == num::trunc_to_int(num_at(rl, 0)) &&
                           num::trunc_to_int(num_at(zl, 1)) == num::trunc_to_int(num_at(rl, 1));
  const bool same_pc = num::trunc_to_int(num_at(z.get("recommended_pc"), 1)) ==
                       num::trunc_to_int(num_at(region.get("recommended_pc"), 1));
  if (!same_pvp || !same_levels || !same_pc) {
    errors.push_back(fmt::format("{}: PvP, niveles o PC no coinciden con la región", L));
  }
  if (!files::resource_exists(region.get_text("art")) || z.get_text("showcase_image_key") != L) {
    errors.push_back(fmt::format("{}: falta la lámina de la zona", L));
  }

  std::vector<const Dict*> spots;
  for (const Value& s : list_of(z, "spots")) {
    if (s.is_dict()) spots.push_back(&s.dict());
  }
  int64_t sum = 0;
  for (const Dict* s : spots) {
    for (const Value& p : list_of(*s, "composition")) {
      // Counts are summed here without the plan's bound, so that a wrong total shows; the
      // saturating sum keeps huge values from overflowing.
      if (p.is_dict()) sum = num::sat_add(sum, p.dict().get_int("count"));
    }
  }

  if (has_sheet) {
    const int64_t spot_count = sheet.get_int("spot_count");
    if (static_cast<int64_t>(spots.size()) != spot_count) {
      errors.push_back(
          fmt::format("{}: tiene {} spots y la ficha pide {}", L, spots.size(), spot_count));
    }
    // The known varieties: every variety of every type of the sheet.
    std::vector<const Dict*> known;
    for (const Value& t : list_of(sheet, "types")) {
      if (!t.is_dict()) continue;
      for (const Value& v : list_of(t.dict(), "varieties")) {
        if (v.is_dict()) known.push_back(&v.dict());
      }
    }
    // Returns the sheet's own record, whose `elite` flag is then compared with the part's
    // `is_elite`; null means the sheet lacks the variety.
    auto known_variety = [&known](std::string_view id) -> const Dict* {
      for (const Dict* v : known) {
        if (v->get_text("variety_id") == id) return v;
      }
      return nullptr;
    };
    const Value& group = sheet.get("group_size");
    const Value& spacing = sheet.get("spot_spacing_m");
    const Dict& respawn = Records::dict_of(sheet, "respawn_s");
    const double sheet_radius = sheet.get_float("spot_radius_m");
    const double half_size = sheet.get_float("map_size_m") / 2.0;

    for (size_t i = 0; i < spots.size(); ++i) {
      const Dict& s = *spots[i];
      const std::string S = L + "/" + s.get_text("spot_id", "?");
      // The order in the list matters: index 0 must be spot_01 and index 9 spot_10, so inserting a
      // spot means renumbering those after it.
      if (s.get_text("spot_id") != fmt::format("spot_{:02d}", i + 1)) {
        errors.push_back(fmt::format("{}: la numeración no es correlativa", S));
      }
      int64_t group_sum = 0;
      for (const Value& p : list_of(s, "composition")) {
        if (!p.is_dict()) continue;
        const Dict& part = p.dict();
        group_sum = num::sat_add(group_sum, part.get_int("count"));
        const std::string vid = part.get_text("variety_id");
        const Dict* kv = known_variety(vid);
        if (kv == nullptr) {
          errors.push_back(fmt::format("{}: variedad {} fuera de la ficha", S, vid));
        } else if (kv->get_bool("elite") != part.get_bool("is_elite")) {
          errors.push_back(fmt::format("{}: {} tiene mal marcada la élite", S, vid));
        }
      }
      // The parts must add up to the spot's declared total and also lie within the sheet's group
      // range, both ends included.
      if (group_sum != s.get_int("total") || static_cast<double>(group_sum) < num_at(group, 0) ||
          static_cast<double>(group_sum) > num_at(group, 1)) {
        errors.push_back(
            fmt::format("{}: grupo de {} fuera del rango {}", S, group_sum, pair_text(group)));
      }
      const double radius = s.get_float("aoe_cluster_radius");
      if (radius != sheet_radius || s.get_int("respawn_normal_sec") != respawn.get_int("normal") ||
          s.get_int("respawn_elite_sec") != respawn.get_int("elite")) {
        errors.push_back(fmt::format("{}: radio o respawn distintos a la ficha", S));
      }
      // Coordinates are measured from the middle of the zone. On a 200 m map, a spot of radius 15
      // may have its centre up to 85 m out on either axis.
      const double reach = half_size - radius;
      const Value& c = s.get("center_coords");
      const double cx = num_at(c, 0), cy = num_at(c, 1);
      if (std::fabs(cx) > reach || std::fabs(cy) > reach) {
        errors.push_back(fmt::format("{}: el spot se sale de la zona", S));
      }
      // The remainder closes the spots into a ring: the last is measured against the first, so the
      // spacing rule covers that gap too.
      const Value& next = spots[(i + 1) % spots.size()]->get("center_coords");
      const double gap = std::hypot(num_at(next, 0) - cx, num_at(next, 1) - cy);
      // The tolerance widens the allowed range at both ends, so the reported distance can differ
      // slightly from the sheet's limits without being an error.
      if (gap < num_at(spacing, 0) - SPACING_TOLERANCE ||
          gap > num_at(spacing, 1) + SPACING_TOLERANCE) {
        errors.push_back(fmt::format("{}: {} m al spot siguiente, la ficha pide {}", S,
                                     num::round_half_away(gap), pair_text(spacing)));
      }
      for (const Value& nn : list_of(s, "nearby_nodes")) {
        const std::string id = nn.is_dict() ? nn.dict().get_text("node_id") : "";
        // node() searches the loaded table, not `z`, so a zone list passed in from elsewhere is
        // still tested against the loaded nodes.
        if (node(L, id).empty()) {
          errors.push_back(fmt::format("{}: nodo cercano {} inexistente", S, id));
        }
      }
    }
    const int64_t sheet_active = sheet.get_int("active_mobs");
    // Three figures must agree: the sum of the parts, the zone's own total and the sheet's. The
    // message shows the sum and the sheet's.
    if (sum != z.get_int("active_mobs") || sum != sheet_active) {
      errors.push_back(
          fmt::format("{}: los spots suman {} monstruos y la ficha dice {}", L, sum, sheet_active));
    }
  }

  // The reverse of the nearby node test above: here each node of the zone must be named by at
  // least one spot.
  for (const Value& n : list_of(z, "nodes")) {
    if (!n.is_dict()) continue;
    const std::string id = n.dict().get_text("node_id");
    bool near = false;
    for (const Dict* s : spots) {
      for (const Value& nn : list_of(*s, "nearby_nodes")) {
        if (nn.is_dict() && nn.dict().get_text("node_id") == id) near = true;
      }
    }
    if (!near) errors.push_back(fmt::format("{}/{}: ningún spot lo tiene cerca", L, id));
  }

  const List& boss_ids = list_of(region, "boss_ids");
  const List& points = list_of(z, "boss_points");
  for (const Value& bp : points) {
    // A point that is not an object is looked up as boss 0, so it is reported unless the region
    // lists that id.
    const int64_t id = bp.is_dict() ? bp.dict().get_int("boss_id") : 0;
    const bool in_region = std::any_of(boss_ids.begin(), boss_ids.end(),
                                       [id](const Value& b) { return b.as_int() == id; });
    if (!in_region) errors.push_back(fmt::format("{}: jefe {} fuera de la región", L, id));
  }
  // The loop above accepts an empty list of points; comparing the sizes is what notices the
  // missing ones.
  if (points.size() != boss_ids.size()) {
    errors.push_back(fmt::format("{}: faltan puntos de aparición de jefes", L));
  }
}

}  // namespace

std::vector<std::string> validate(const List& zone_list, const List& regions) {
  std::vector<std::string> errors;
  std::vector<const Dict*> zs;
  for (const Value& z : zone_list) {
    if (z.is_dict()) zs.push_back(&z.dict());
  }
  if (zs.size() != regions.size()) {
    errors.push_back(fmt::format("hay {} zonas y {} regiones", zs.size(), regions.size()));
  }
  for (const Value& r : regions) {
    if (!r.is_dict()) continue;
    const Dict& region = r.dict();
    const std::string id = region.get_text("id");
    const Dict* match = nullptr;
    int matches = 0;
    for (const Dict* z : zs) {
      if (z->get_text("zone_id") == id) {
        // Counts on instead of stopping at the first match, so that a duplicated zone is reported
        // like a missing one.
        ++matches;
        match = z;
      }
    }
    if (matches != 1) {
      errors.push_back(fmt::format("{}: la región debe tener exactamente una zona de spots", id));
      // Without a single clear match there is no zone to test, and `match` may still be null, so
      // the region's detailed tests are skipped.
      continue;
    }
    validate_zone(*match, region, errors);
  }
  return errors;
}

}  // namespace zerav::EnemySpawnerManager
