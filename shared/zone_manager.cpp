/*
 * Answers which zone record covers a world point and turns that record into texts, permissions and
 * picture data. Lookups take a shared pointer to the cached list, search it and copy the result
 * out before letting go. Two sources meet here: the record supplies names, level ranges, the timed
 * type and AUTO, while open PvP comes from Rules::zone_at on the point itself. Validation works on
 * a list handed in by the caller and leaves the cached table alone.
 */
#include "shared/zone_manager.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/data_table.hpp"
#include "engine/core/files.hpp"
#include "engine/core/unicode.hpp"
#include "shared/domains.hpp"
#include "shared/power_calc.hpp"
#include "shared/pvp_rules.hpp"
#include "shared/rules.hpp"
#include "shared/world_map_manager.hpp"

namespace zerav::ZoneManager {

namespace {

// Entries that aren't records are dropped here, which is why the lookups can call dict() on each
// element without checking its kind.
List zones_of(const Value& raw) {
  List out;
  if (!raw.is_dict()) return out;
  for (const Value& z : raw.dict().get("zones").list_or_empty())
    if (z.is_dict()) out.push_back(z);
  return out;
}

// An empty list counts as missing, so a later use looks for the file again.
const DataTable<List>& table() {
  static const DataTable<List> t(std::string(PATH),
                                 [](const Value& raw, std::vector<std::string>& problems) {
                                   List zones = zones_of(raw);
                                   if (zones.empty()) problems.emplace_back("no hay zonas");
                                   return zones;
                                 });
  return t;
}

bool listed(std::string_view value, const auto& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

std::string posture_name(int posture) {
  return std::string(PvpRules::NAMES[static_cast<size_t>(std::clamp(posture, 0, 2))]);
}

}  // namespace

List read(std::string_view path) {
  std::string problem;
  const std::optional<Value> raw = data_tables::read_json(path, problem);
  return raw ? zones_of(*raw) : List{};
}

namespace {

// The table as held now; an empty list while the file is missing.
std::shared_ptr<const List> zones() {
  // The returned pointer shares ownership, so a list being searched outlives a reload of the
  // table. Callers must keep it in a local while they hold pointers into it.
  static const auto empty = std::make_shared<const List>();
  std::shared_ptr<const List> t = table().get();
  return t ? t : empty;
}

// The pointers refer to elements of `zones` and last only as long as that list. File order is
// kept, and zone_at relies on it when taking the first match. A zone without a domain reads as -1.
std::vector<const Dict*> of_domain_in(const List& zones, int domain) {
  std::vector<const Dict*> out;
  for (const Value& z : zones)
    if (z.dict().get_int("domain", -1) == domain) out.push_back(&z.dict());
  return out;
}

// The zone at a point among `zones`, or null.
const Dict* zone_at(const List& zones, const glm::vec3& point) {
  const int d = Domains::index_of(point);
  const std::vector<const Dict*> candidates = of_domain_in(zones, d);
  if (candidates.empty()) return nullptr;
  // In domain 0 the position inside it also counts. A safe point wants the refuge, and one farther
  // than MAP_HALF from the centre wants the atlas region's id; if no candidate has that id, the
  // first in file order stands in. Other points fall through to the search below, which prefers
  // the first zone that isn't a safe zone.
  if (d == 0) {
    const bool safe = Rules::zone_at(point) == Rules::Zone::SAFE;
    const bool far = Rules::flat_distance(point, Domains::CENTERS[0]) > Rules::MAP_HALF;
    if (safe || far) {
      const std::string want =
          safe ? std::string(REFUGE) : WorldMap::of_position(point).get_text("id");
      // An empty region record yields an empty id; the check keeps it from matching a zone that
      // has no id either.
      for (const Dict* z : candidates)
        if (!want.empty() && z->get_text("id") == want) return z;
      return candidates.front();
    }
  }
  for (const Dict* z : candidates)
    if (z->get_text("zone_type") != "safe_zone") return z;
  return candidates.front();
}

}  // namespace

List all() {
  return *zones();
}

Dict by_id(std::string_view id) {
  const std::shared_ptr<const List> held = zones();
  for (const Value& z : *held)
    if (z.dict().get_text("id") == id) return z.dict();
  return {};
}

std::vector<Dict> of_domain(int domain) {
  std::vector<Dict> out;
  const std::shared_ptr<const List> held = zones();
  for (const Dict* z : of_domain_in(*held, domain)) out.push_back(*z);
  return out;
}

std::vector<Dict> for_level(int level) {
  std::vector<Dict> out;
  const std::shared_ptr<const List> held = zones();
  for (const Value& z : *held) {
    // Both ends count, so [10, 20] takes in levels 10 and 20, and overlapping zones are all
    // returned. A range that isn't exactly two entries long matches no level.
    const List& r = z.dict().get("recommended_level_range").list_or_empty();
    if (r.size() == 2 && r[0].as_int() <= level && level <= r[1].as_int()) out.push_back(z.dict());
  }
  return out;
}

Dict at(const glm::vec3& point) {
  const std::shared_ptr<const List> held = zones();
  const Dict* z = zone_at(*held, point);
  return z ? *z : Dict{};
}

bool is_timed(const Dict& zone) {
  return zone.get_text("zone_type") == "timed_instance";
}

bool pvp_open(const glm::vec3& point) {
  // The ground rules decide, not the zone's `pvp_mode`, so editing that field changes nothing
  // here.
  return Rules::zone_at(point) == Rules::Zone::CONTESTED;
}

bool allows_auto_play(const glm::vec3& point) {
  const std::shared_ptr<const List> held = zones();
  const Dict* z = zone_at(*held, point);
  // AUTO is allowed where no zone matches and where the zone doesn't state it, so a block has to
  // be written in the data.
  return z ? z->get_bool("allows_auto_play", true) : true;
}

std::string label(const glm::vec3& point) {
  // at() returns a temporary copy; binding it to a const reference keeps it alive to the end of
  // the function.
  const Dict& zone = at(point);
  if (zone.empty()) return "";
  const std::string name = zone.get_text("name_es");
  return pvp_open(point) ? fmt::format("{}: zona de disputa", name) : name;
}

std::string rules_line(const glm::vec3& point, int posture, bool wanted) {
  std::vector<std::string> parts;
  if (pvp_open(point)) {
    parts.push_back(fmt::format("PvP abierto ({})", text::to_lower(posture_name(posture))));
    if (wanted) parts.emplace_back("Buscado");
  } else {
    parts.emplace_back("sin PvP");
  }
  if (is_timed(at(point))) parts.emplace_back("sala con reloj");
  parts.emplace_back(allows_auto_play(point) ? "AUTO permitido" : "AUTO bloqueado");
  return fmt::format("{}", fmt::join(parts, "  |  "));
}

std::string contested_warning(int posture) {
  static constexpr std::array<std::string_view, 3> RISK = {
      "los Hostiles pueden atacarte", "podés defenderte de hostiles y buscados",
      "cualquiera en disputa puede atacarte y vos a ellos"};
  const int p = std::clamp(posture, 0, 2);
  return fmt::format("Zona de disputa: PvP abierto. Postura {}, {}", posture_name(p),
                     RISK[static_cast<size_t>(p)]);
}

std::string entry_text(const Dict& zone, int64_t seconds) {
  const std::string name = zone.get_text("name_es");
  if (is_timed(zone)) {
    // Negative time counts as zero, and seconds are padded to two digits: 125 gives 2:05.
    const int64_t s = std::max<int64_t>(0, seconds);
    return fmt::format("{}: te quedan {}:{:02d} hoy. Al terminar salís solo y conservás todo", name,
                       s / 60, s % 60);
  }
  if (zone.get_text("zone_type") == "safe_zone") {
    return fmt::format("{}: sin PvP, ideal para descansar", name);
  }
  return name;
}

// Gives a picture only when the sheet name is listed, the rectangle holds four numbers (x, y,
// width, height) and the image exists. Callers must handle nullopt.
std::optional<Showcase> showcase(const Dict& zone) {
  const std::string sheet = zone.get_text("showcase_sheet");
  if (sheet.empty() || !listed(sheet, SHEETS)) return std::nullopt;
  const List& rect = zone.get("showcase_rect").list_or_empty();
  if (rect.size() != 4) return std::nullopt;
  for (const Value& v : rect)
    if (!v.is_number()) return std::nullopt;
  Showcase s{fmt::format("{}{}.jpg", SHOWCASE_DIR, sheet), static_cast<int>(rect[0].as_int()),
             static_cast<int>(rect[1].as_int()), static_cast<int>(rect[2].as_int()),
             static_cast<int>(rect[3].as_int())};
  if (!files::resource_exists(s.sheet)) return std::nullopt;
  return s;
}

std::vector<std::string> validate(const List& zones) {
  std::vector<std::string> errors;
  if (zones.size() < 4) errors.emplace_back("faltan zonas base");
  std::vector<std::string> seen;
  std::array<bool, 4> named{};
  for (const Value& v : zones) {
    const Dict& z = v.dict_or_empty();
    const std::string id = z.get("id").is_text() ? z.get_text("id") : "?";
    bool lacks_core = false;
    for (std::string_view key : REQUIRED) {
      if (z.has(key)) continue;
      errors.push_back(fmt::format("{}: falta {}", id, key));
      lacks_core |= key == "id" || key == "recommended_level_range" || key == "domain";
    }
    // Without an id, range or domain the remaining checks are skipped. The zone then doesn't count
    // toward its domain either, so that domain can also be reported as lacking a zone.
    if (lacks_core) continue;
    if (std::find(seen.begin(), seen.end(), id) != seen.end()) {
      errors.push_back(fmt::format("{}: id repetido", id));
    }
    seen.push_back(id);
    const std::string type = z.get_text("zone_type");
    if (!listed(type, TYPES)) errors.push_back(fmt::format("{}: zone_type inválido", id));
    if (!listed(z.get_text("pvp_mode"), PVP_MODES)) {
      errors.push_back(fmt::format("{}: pvp_mode inválido", id));
    }
    const List& range = z.get("recommended_level_range").list_or_empty();
    const bool numbers = range.size() == 2 && range[0].is_number() && range[1].is_number();
    const int64_t lo = numbers ? range[0].as_int() : 0;
    const int64_t hi = numbers ? range[1].as_int() : 0;
    if (!numbers || lo < LEVEL_MIN || hi > LEVEL_MAX || lo > hi) {
      errors.push_back(fmt::format("{}: rango de nivel inválido", id));
    } else {
      // Safe zones must state 0; others must match the power for the lowest level of their range.
      // For [10, 20] that is recommended(10). A missing value reads as -1 and is reported.
      const int64_t want = type == "safe_zone" ? 0 : PowerCalc::recommended(static_cast<int>(lo));
      if (z.get_int("recommended_pc", -1) != want) {
        errors.push_back(fmt::format("{}: PC no coincide con PowerCalc", id));
      }
    }
    const int64_t domain = z.get_int("domain", -1);
    if (domain < 0 || domain > 3) {
      errors.push_back(fmt::format("{}: dominio inexistente", id));
    } else {
      named[static_cast<size_t>(domain)] = true;
    }
    const Value& sheet = z.get("showcase_sheet");
    if (!sheet.is_nil() && (!sheet.is_text() || !listed(sheet.text(), SHEETS))) {
      errors.push_back(fmt::format("{}: lámina desconocida", id));
    }
  }
  for (int d = 0; d < 4; ++d)
    if (!named[static_cast<size_t>(d)]) errors.push_back(fmt::format("dominio {} sin zona", d));
  return errors;
}

}  // namespace zerav::ZoneManager
