/*
 * Answers questions about the region atlas: which region covers a level or a world point, where
 * its spots stand, how regions link up and whether a list of them is consistent. A JSON table is
 * parsed into dictionaries sorted by `order`, and the lookups read it through all(), so the first
 * and last region and the winner of a tie depend on that order. Places in the data are offsets
 * from a domain centre; local_of reads them and world_of turns them into world points. validate
 * takes its list as an argument, so it can also check one obtained from read.
 */
#include "shared/world_map_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/numbers.hpp"
#include "shared/boss_encounter_manager.hpp"
#include "shared/combat.hpp"
#include "shared/domains.hpp"
#include "shared/enemy_spawner_manager.hpp"
#include "shared/grade_db.hpp"
#include "shared/world_records.hpp"

namespace zerav::WorldMap {

namespace {

using Records::dict_of;
using Records::list_of;
using Records::num_at;

// The regions of a parsed file: the objects of `regions`, stably sorted by `order`.
List sorted_regions(const Value& raw) {
  List out;
  // A root that is not an object gives an empty list, which table() reports as a problem and
  // read() simply returns.
  if (!raw.is_dict()) return out;
  for (const Value& r : list_of(raw.dict(), "regions")) {
    if (r.is_dict()) out.push_back(r);
  }
  std::stable_sort(out.begin(), out.end(), [](const Value& a, const Value& b) {
    return a.dict().get_int("order") < b.dict().get_int("order");
  });
  return out;
}

// The table is a function-local static, built on first use, so no other file's static
// initialisation can reach it too early.
const DataTable<List>& table() {
  static const DataTable<List> TABLE(std::string(PATH),
                                     [](const Value& raw, std::vector<std::string>& problems) {
                                       List regions = sorted_regions(raw);
                                       if (regions.empty()) problems.emplace_back("sin regiones");
                                       return regions;
                                     });
  return TABLE;
}

bool boss_exists(int64_t index) {
  return !Bosses::by_index(index).empty();
}

// Clamped so that the result can index the four domain centres whatever the data holds.
// of_position compares the raw number instead, so there a region with an absent or out-of-range
// domain matches no point.
int domain_of(const Dict& region) {
  return static_cast<int>(std::clamp<int64_t>(region.get_int("domain"), 0, 3));
}

// The pair is [x, z]: the y of the returned vector holds the world z offset.
glm::vec2 local_of(const Value& pair) {
  return {static_cast<float>(num_at(pair, 0)), static_cast<float>(num_at(pair, 1))};
}

double flat(const glm::vec3& a, const glm::vec3& b) {
  return Rules::flat_distance(a, b);
}

// A textual `kind`, as set by spots(), decides alone. A spot taken straight from the file may lack
// it, and then having a `resource` marks it as a vein.
bool is_vein(const Dict& spot) {
  const Value& kind = spot.get("kind");
  if (kind.is_text()) return kind.text() == "vein";
  return spot.has("resource");
}

// Tests one direction only: that `region` names `id` among its links. validate calls it on the far
// region to check the way back.
bool lists(const Dict& region, std::string_view id) {
  for (const Value& c : list_of(region, "connected_regions")) {
    if (c.is_text() && c.text() == id) return true;
  }
  return false;
}

// The first match wins when an id is repeated. The pointer leads into `regions` and is good only
// as long as that list is left unchanged.
const Dict* find_in(const List& regions, std::string_view id) {
  for (const Value& r : regions) {
    if (r.is_dict() && r.dict().get_text("id") == id) return &r.dict();
  }
  return nullptr;
}

}  // namespace

std::optional<glm::vec3> spot_place(std::string_view region_id, std::string_view spot_id) {
  for (const SpotPlace& p : SPOT_PLACES) {
    // Compares with "region/spot" without building the string. The length test comes first: it
    // keeps the index of the slash inside the key and stops prefix and suffix from overlapping.
    // For "ab" and "cde" the key must have 2 + 1 + 3 = 6 characters, with the slash at index 2.
    const std::string_view key = p.key;
    if (key.size() == region_id.size() + 1 + spot_id.size() && key.starts_with(region_id) &&
        key[region_id.size()] == '/' && key.ends_with(spot_id)) {
      return p.point;
    }
  }
  return std::nullopt;
}

const List& all() {
  // Static, so that the reference returned when no table is loaded stays valid.
  static const List empty;
  const auto t = table().get();
  return t ? *t : empty;
}

// Reads the file directly instead of going through the shared table. The problem text is dropped,
// so an unreadable file and one without regions look alike to the caller: both give an empty list.
List read(std::string_view path) {
  std::string problem;
  std::optional<Value> raw = data_tables::read_json(path, problem);
  return raw ? sorted_regions(*raw) : List{};
}

const Dict& by_id(std::string_view id) {
  const Dict* r = find_in(all(), id);
  return r ? *r : empty_dict();
}

// Both ends of a range are inclusive and the first region that fits wins. A level that fits none,
// whether above the last range or in a gap between two, falls through to the last region; one
// below LEVEL_MIN gets the first.
const Dict& of_level(int level) {
  const List& regions = all();
  if (regions.empty()) return empty_dict();
  if (level < LEVEL_MIN) return regions.front().dict();
  for (const Value& r : regions) {
    const Value& range = r.dict().get("level_range");
    if (level >= num::trunc_to_int(num_at(range, 0)) &&
        level <= num::trunc_to_int(num_at(range, 1))) {
      return r.dict();
    }
  }
  return regions.back().dict();
}

const Dict& of_position(const glm::vec3& point) {
  const int d = Domains::index_of(point);
  const glm::vec3 centre = Domains::CENTERS[static_cast<size_t>(d)];
  // Far from the centre the fixed spot places decide, because the anchors describe only the
  // compact map around it. A domain without such places falls through to the anchor search below.
  if (flat(point, centre) > Rules::MAP_HALF) {
    const SpotPlace* best = nullptr;
    double best_d = std::numeric_limits<double>::infinity();
    for (const SpotPlace& p : SPOT_PLACES) {
      // Only places of the point's own domain compete, however near another one might be.
      if (Domains::index_of(p.point) != d) continue;
      const double dist = flat(point, p.point);
      if (dist < best_d) {
        best_d = dist;
        best = &p;
      }
    }
    // The region id is the part of the key before the slash: "ab/cde" gives "ab".
    if (best != nullptr) return by_id(best->key.substr(0, best->key.find('/')));
  }
  const Dict* best = nullptr;
  double best_d = std::numeric_limits<double>::infinity();
  for (const Value& r : all()) {
    const Dict& region = r.dict();
    if (region.get_int("domain", -1) != d) continue;
    // The comparison below is strict, so of two equally near anchors the earlier in atlas order
    // wins. A domain that no region claims ends with the empty record.
    const double dist = flat(point, anchor_point(region));
    if (dist < best_d) {
      best_d = dist;
      best = &region;
    }
  }
  return best ? *best : empty_dict();
}

// The height is a plain 0, not the terrain's; a caller that needs the ground must look it up.
glm::vec3 world_of(int domain, glm::vec2 local) {
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  return {c.x + local.x, 0.0f, c.z + local.y};
}

glm::vec3 anchor_point(const Dict& region) {
  return world_of(domain_of(region), local_of(region.get("anchor")));
}

List spots(const Dict& region) {
  List out;
  for (const auto& [key, kind] :
       {std::pair{"farming_spots", "farm"}, std::pair{"mining_veins", "vein"}}) {
    for (const Value& s : list_of(region, key)) {
      if (!s.is_dict()) continue;
      // Works on a copy, so that setting `kind` leaves the loaded atlas untouched. Farm spots come
      // before veins in the result.
      Dict copy = s.dict();
      copy.set("kind", kind);
      out.emplace_back(std::move(copy));
    }
  }
  return out;
}

Dict spot_by_id(std::string_view id) {
  for (const Value& r : all()) {
    for (Value& s : spots(r.dict())) {
      if (s.dict().get_text("id") != id) continue;
      // spots() returned fresh copies, so this one can be moved out without emptying the atlas.
      // The region's id and domain are added because a spot alone does not tell where it belongs.
      Dict out = std::move(s.dict());
      out.set("region", r.dict().get_text("id"));
      out.set("domain", r.dict().get_int("domain"));
      return out;
    }
  }
  return {};
}

glm::vec3 spot_point(const Dict& spot, int domain) {
  glm::vec3 p = world_of(domain, local_of(spot.get("pos")));
  // A farm spot is used as it stands, while a vein's point is moved STANDOFF towards the domain
  // centre, so that a traveller stops beside the vein and not inside it. For a vein at (30, 40)
  // from the centre the length is 50 and the shift is (-0.6, -0.8) times STANDOFF.
  if (!is_vein(spot)) return p;
  const glm::vec3 c = Domains::CENTERS[static_cast<size_t>(std::clamp(domain, 0, 3))];
  const double dx = static_cast<double>(c.x) - p.x;
  const double dz = static_cast<double>(c.z) - p.z;
  const double len = std::sqrt(dx * dx + dz * dz);
  // A vein exactly on the centre has no direction to move in, and dividing by its length would
  // give NaN.
  if (len <= 0.0) return p;
  return {static_cast<float>(p.x + dx / len * STANDOFF), p.y,
          static_cast<float>(p.z + dz / len * STANDOFF)};
}

List design_spots(std::string_view region_id) {
  List out;
  for (const Value& s : list_of(EnemySpawnerManager::zone(region_id), "spots")) {
    if (!s.is_dict()) continue;
    Dict copy = s.dict();
    // The spawner's zone shares the region's id. Both fields are set on a copy, overwriting what
    // the sheet may say.
    copy.set("zone_id", region_id);
    copy.set("built", false);
    out.emplace_back(std::move(copy));
  }
  return out;
}

glm::vec3 design_spot_point(const Dict& region, const Dict& spot) {
  const std::string id = region.get_text("id");
  // A fixed place takes precedence; the calculation below is only for spots without one.
  if (auto fixed = spot_place(id, spot.get_text("spot_id"))) return *fixed;
  // The zone is squeezed into a ring around the domain centre: direction is kept and distance is
  // scaled. With size_m 1000 and a spot at (150, 200), half is 500 and the length 250, so the
  // ratio is 0.5 and the reach COMPRESSED_MIN plus half of COMPRESSED_SPAN, along (0.6, 0.8).
  const double half = num_at(EnemySpawnerManager::zone(id).get("size_m"), 0) / 2.0;
  const Value& c = spot.get("center_coords");
  const double cx = num_at(c, 0), cy = num_at(c, 1);
  const double len = std::sqrt(cx * cx + cy * cy);
  // Without a zone size the spot's place inside the zone is unknown: it takes the nearest ring.
  const double ratio = half > 0.0 && std::isfinite(half) ? std::clamp(len / half, 0.0, 1.0) : 0.0;
  // A spot at the very middle of its zone has no direction of its own and goes towards +x.
  double dx = 1.0, dz = 0.0;
  if (len > 0.01) {
    dx = cx / len;
    dz = cy / len;
  }
  const double reach = COMPRESSED_MIN + COMPRESSED_SPAN * ratio;
  const glm::vec3 centre = Domains::CENTERS[static_cast<size_t>(domain_of(region))];
  return {static_cast<float>(centre.x + dx * reach), 0.0f,
          static_cast<float>(centre.z + dz * reach)};
}

std::string design_spot_summary(const Dict& spot) {
  const Value& levels = spot.get("level_range");
  return fmt::format("Nv. {} a {}, PC {}, {} monstruos, radio {} m",
                     num::trunc_to_int(num_at(levels, 0)), num::trunc_to_int(num_at(levels, 1)),
                     spot.get_int("recommended_pc"), spot.get_int("total"),
                     spot.get_int("aoe_cluster_radius"));
}

std::string auto_mode(const Dict& spot) {
  // Looks at `kind` alone, without is_vein's fallback to `resource`, so pass a spot that came from
  // spots().
  return spot.get_text("kind") == "vein" ? "gather" : "attack";
}

std::vector<std::string> route_regions(std::string_view from_id, std::string_view to_id) {
  // Tested before the lookup, so equal ids give a one-step route even when the atlas has no such
  // region.
  if (from_id == to_id) return {std::string(from_id)};
  const List& regions = all();
  if (find_in(regions, from_id) == nullptr) return {};
  // Breadth-first over the links in list order; a region counts as seen once queued.
  std::vector<std::string> seen{std::string(from_id)};
  // parent[i] is the index in `seen` of the region from which seen[i] was reached. Indices are
  // used because `seen` grows during the walk and references into it would not survive a
  // reallocation.
  std::vector<size_t> parent{0};
  std::deque<size_t> queue{0};
  while (!queue.empty()) {
    const size_t at = queue.front();
    queue.pop_front();
    const Dict* region = find_in(regions, seen[at]);
    // A link may name an id without a region: it was queued like the others but leads no further.
    if (region == nullptr) continue;
    for (const Value& c : list_of(*region, "connected_regions")) {
      if (!c.is_text() || std::find(seen.begin(), seen.end(), c.text()) != seen.end()) continue;
      seen.push_back(c.text());
      parent.push_back(at);
      // Testing when a region is first seen, not when it is taken from the queue, still gives a
      // route with the fewest links, since the search advances level by level.
      if (c.text() == to_id) {
        std::vector<std::string> chain;
        // Follows the parents back to index 0, the start. With seen A, B, C, D and parents 0, 0,
        // 0, 1, it collects D, B, A, which is then reversed to A, B, D.
        for (size_t i = seen.size() - 1;; i = parent[i]) {
          chain.push_back(seen[i]);
          if (i == 0) break;
        }
        std::reverse(chain.begin(), chain.end());
        return chain;
      }
      queue.push_back(seen.size() - 1);
    }
  }
  return {};
}

std::vector<glm::vec3> legs(const glm::vec3& from, const glm::vec3& to) {
  // The result lists the points to walk to in order, without `from`. Starting in a room, whose
  // index lies past the portals, gives just the destination.
  const int start = Domains::index_of(from);
  const int goal = Domains::index_of(to);
  // A portal leads only to the other open domain: a trip into a room does not walk through it.
  if (start != goal && start < static_cast<int>(Domains::PORTALS.size())) {
    const Domains::Portal& portal = Domains::PORTALS[static_cast<size_t>(start)];
    if (portal.to == goal) return {portal.at, to};
  }
  return {to};
}

std::string summary(const Dict& region) {
  const Value& levels = region.get("level_range");
  const Value& pc = region.get("recommended_pc");
  std::string grades;
  for (const Value& g : list_of(region, "drop_grades")) {
    // The separator goes in only once there is text, so D and C become "D/C" with no slash at
    // either end.
    if (!grades.empty()) grades += "/";
    grades += g.as_text();
  }
  return fmt::format("Nv. {} a {}, PC {} a {}, drop {}", num::trunc_to_int(num_at(levels, 0)),
                     num::trunc_to_int(num_at(levels, 1)), num::trunc_to_int(num_at(pc, 0)),
                     num::trunc_to_int(num_at(pc, 1)), grades);
}

namespace {

void validate_spots(const Dict& region, const std::string& L, std::vector<std::string>& errors) {
  static constexpr std::array<std::string_view, 6> FARM_KEYS = {
      "mob_name", "mob_level", "group_size", "aoe_density", "drop_grade", "radius"};
  const int domain = domain_of(region);
  for (const auto& [key, farm] :
       {std::pair{"farming_spots", true}, std::pair{"mining_veins", false}}) {
    for (const Value& v : list_of(region, key)) {
      if (!v.is_dict()) continue;
      const Dict& s = v.dict();
      const std::string S = L + "/" + s.get_text("id", "?");
      const Value& pos = s.get("pos");
      if (std::fabs(num_at(pos, 0)) > HALF || std::fabs(num_at(pos, 1)) > HALF) {
        errors.push_back(fmt::format("{}: fuera del dominio", S));
      }
      if (farm) {
        for (std::string_view k : FARM_KEYS) {
          if (!s.has(k)) errors.push_back(fmt::format("{}: falta {}", S, k));
        }
        // Checked only when present; a missing grade was already reported by the loop above.
        if (s.has("drop_grade") && GradeDb::index_of(s.get_text("drop_grade")) < 0) {
          errors.push_back(fmt::format("{}: grado de drop inexistente", S));
        }
      } else {
        const std::string resource = s.get_text("resource");
        if (resource != "crystals" && resource != "steel") {
          errors.push_back(fmt::format("{}: recurso de veta inválido", S));
        }
      }
      // Only spots marked as built must match something real; planned ones are done here.
      if (!s.get_bool("built")) continue;
      const int64_t vein = s.get_int("vein", -1);
      if (!s.has("vein") || vein < 0 || vein >= static_cast<int64_t>(Rules::VEINS.size())) {
        errors.push_back(fmt::format("{}: dice existir pero no apunta a una veta real", S));
        // Must skip the rest: the index would fall outside VEINS.
        continue;
      }
      const glm::vec3 real = Rules::VEINS[static_cast<size_t>(vein)];
      // A farm spot also names a vein, but it must stand at the camp belonging to that vein. The
      // data may be off by up to 1 m, measured flat.
      const glm::vec3 expected = farm ? Combat::camp_center(real) : real;
      if (flat(world_of(domain, local_of(pos)), expected) > 1.0) {
        errors.push_back(
            fmt::format("{}: no coincide con su {} real", S, farm ? "campamento" : "veta"));
      }
    }
  }
}

}  // namespace

// Collects every problem instead of stopping at the first; an empty result means the list passed.
std::vector<std::string> validate(const List& regions) {
  std::vector<std::string> errors;
  if (regions.size() != static_cast<size_t>(REGION_COUNT)) {
    errors.push_back(fmt::format("debe haber {} regiones, hay {}", REGION_COUNT, regions.size()));
  }
  // The level at which the next region must start. A region of 11 to 20 sets it to 21, so neither
  // a gap nor an overlap gets through.
  int64_t expected_start = LEVEL_MIN;
  for (const Value& r : regions) {
    if (!r.is_dict()) continue;
    const Dict& region = r.dict();
    const std::string L = region.get_text("id", "?");
    for (std::string_view key : REQUIRED) {
      if (!region.has(key)) errors.push_back(fmt::format("{}: falta {}", L, key));
    }
    // Without levels the checks below have nothing to compare with, so the region's remaining
    // checks are skipped and the expected start stays as it was.
    if (!region.has("level_range")) continue;

    const Value& levels = region.get("level_range");
    const int64_t low = num::trunc_to_int(num_at(levels, 0));
    const int64_t high = num::trunc_to_int(num_at(levels, 1));
    if (low != expected_start || high < low) {
      errors.push_back(fmt::format("{}: los niveles no empalman con la región anterior", L));
    }
    // Advanced even after a mismatch, so one wrong boundary is not reported again for all later
    // regions.
    expected_start = high + 1;

    const std::string zone_type = region.get_text("zone_type");
    const std::string pvp = region.get_text("pvp_mode");
    if (std::find(ZONE_TYPES.begin(), ZONE_TYPES.end(), zone_type) == ZONE_TYPES.end() ||
        std::find(PVP_MODES.begin(), PVP_MODES.end(), pvp) == PVP_MODES.end()) {
      errors.push_back(fmt::format("{}: tipo de zona o PvP inválido", L));
    }
    for (const Value& g : list_of(region, "drop_grades")) {
      if (GradeDb::index_of(g.as_text()) < 0) {
        errors.push_back(fmt::format("{}: grado {} inexistente", L, g.as_text()));
      }
    }
    for (const Value& c : list_of(region, "connected_regions")) {
      const std::string other = c.as_text();
      const Dict* in_list = find_in(regions, other);
      if (in_list == nullptr) {
        errors.push_back(fmt::format("{}: conecta con {}, que no existe", L, other));
        continue;
      }
      const Dict* in_atlas = find_in(all(), other);
      // The way back may be listed either in the list under test or in the loaded atlas; only when
      // both lack it is the link one-way.
      if (!lists(*in_list, L) && (in_atlas == nullptr || !lists(*in_atlas, L))) {
        errors.push_back(fmt::format("{}: la conexión con {} no es de ida y vuelta", L, other));
      }
    }
    for (const Value& b : list_of(region, "boss_ids")) {
      if (!boss_exists(b.as_int())) {
        errors.push_back(fmt::format("{}: el jefe {} no existe", L, b.as_int()));
      }
    }
    validate_spots(region, L, errors);

    const Dict& sheet = dict_of(region, "design");
    if (sheet.empty()) {
      errors.push_back(fmt::format("{}: falta la ficha de diseño", L));
    } else {
      for (const Value& t : list_of(sheet, "types")) {
        if (!t.is_dict()) continue;
        for (const Value& v : list_of(t.dict(), "varieties")) {
          if (!v.is_dict()) continue;
          const Value& vl = v.dict().get("level_range");
          // Each variety's range must lie wholly inside the region's: 11 to 20 accepts 12 to 20
          // but not 18 to 21.
          if (num_at(vl, 0) < static_cast<double>(low) ||
              num_at(vl, 1) > static_cast<double>(high)) {
            errors.push_back(
                fmt::format("{}/{}: nivel fuera de la región", L, v.dict().get_text("name_es")));
          }
        }
      }
      if (!files::resource_exists(region.get_text("art"))) {
        errors.push_back(fmt::format("{}: falta la lámina de entorno", L));
      }
    }
    if (list_of(region, "farming_spots").empty() || list_of(region, "mining_veins").empty()) {
      errors.push_back(fmt::format("{}: necesita spots de farmeo y vetas", L));
    }
  }
  // The expected start is now one past the last region's top level. An empty list is left to the
  // count check above.
  if (!regions.empty() && expected_start != LEVEL_MAX + 1) {
    errors.push_back(fmt::format("los niveles deben llegar justo al {}", LEVEL_MAX));
  }
  // The spawner zones are checked against the list under test, not the loaded atlas, and their
  // problems join the same result.
  for (std::string& e : EnemySpawnerManager::validate(EnemySpawnerManager::zones(), regions)) {
    errors.push_back(std::move(e));
  }
  return errors;
}

}  // namespace zerav::WorldMap
