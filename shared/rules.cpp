/*
 * Answers the shared questions of place and text: which zone a point lies in, whether damage may
 * pass between two points, and what remains of a typed name or chat line. can_damage rests on
 * zone_at, which rests on flat_distance, so height plays no part in the distance tests.
 */
#include "shared/rules.hpp"

#include <cmath>
#include <cstdlib>

#include "engine/core/files.hpp"
#include "engine/core/json.hpp"
#include "engine/core/unicode.hpp"
#include "shared/domains.hpp"
#include "shared/events_db.hpp"

namespace zerav::Rules {

std::string online_host() {
  // A variable that is set but empty counts as unset, and the settings file is tried next.
  if (const char* env = std::getenv("ZERAV_ONLINE_HOST"); env && *env) return env;
  if (auto path = files::resource_path("data/settings.json")) {
    if (auto v = json::read_file(*path); v && v->is_dict()) {
      std::string host = text::trim(v->dict().get_text("online_host"));
      if (!host.empty()) return host;
    }
  }
  return "127.0.0.1";
}

double half_of(int domain) {
  if (domain < 0) domain = 0;
  if (domain > 3) domain = 3;
  return DOMAIN_HALF[static_cast<size_t>(domain)];
}

double flat_distance(const glm::vec3& a, const glm::vec3& b) {
  const double dx = static_cast<double>(a.x) - static_cast<double>(b.x);
  const double dz = static_cast<double>(a.z) - static_cast<double>(b.z);
  return std::sqrt(dx * dx + dz * dz);
}

Zone zone_at(const glm::vec3& point) {
  // The order decides overlaps: a room is ROAD whatever lies near it, the boss spot wins over the
  // safe circle, and the safe circle wins over a vein.
  if (Domains::is_room(point)) return Zone::ROAD;
  if (flat_distance(point, Events::BOSS_SPOT) <= CONTESTED_RADIUS) return Zone::CONTESTED;
  if (flat_distance(point, Domains::center_of(point)) <= SAFE_RADIUS) return Zone::SAFE;
  for (const auto& vein : VEINS)
    if (flat_distance(point, vein) <= CONTESTED_RADIUS) return Zone::CONTESTED;
  return Zone::ROAD;
}

bool can_damage(const glm::vec3& from, const glm::vec3& to) {
  return zone_at(from) == Zone::CONTESTED && zone_at(to) == Zone::CONTESTED;
}

std::string sanitize_chat(std::string_view raw) {
  std::u32string cps = text::to_code_points(raw);
  // The first cut bounds the work on long input yet leaves room for blanks to be trimmed: 100
  // spaces and 100 letters are cut to 180, and trimming leaves 80 letters.
  if (cps.size() > static_cast<size_t>(CHAT_MAX) * 2) cps.resize(static_cast<size_t>(CHAT_MAX) * 2);
  // Control characters, line breaks among them, become spaces, so a message stays on one line.
  for (char32_t& cp : cps)
    if (cp < 32) cp = U' ';
  cps = text::trim(cps);
  if (cps.size() > static_cast<size_t>(CHAT_MAX)) cps.resize(static_cast<size_t>(CHAT_MAX));
  return text::from_code_points(cps);
}

std::string sanitize_name(std::string_view raw) {
  std::u32string kept;
  for (char32_t cp : text::to_code_points(raw)) {
    if (text::is_letter(cp) || text::is_number(cp) || cp == U' ' || cp == U'_' || cp == U'-') {
      kept.push_back(cp);
    }
  }
  size_t b = 0;
  size_t e = kept.size();
  while (b < e && kept[b] == U' ') ++b;
  while (e > b && kept[e - 1] == U' ') --e;
  std::u32string name = kept.substr(b, e - b);
  // Counted in code points, so an accented letter is not split in two.
  if (name.size() > 16) name.resize(16);
  if (name.empty()) return "Discípulo";
  return text::from_code_points(name);
}

std::string typed_name(std::string_view raw) {
  for (char32_t cp : text::to_code_points(raw)) {
    // A space does not count here, since a name of spaces alone would be trimmed to nothing.
    if (text::is_letter(cp) || text::is_number(cp) || cp == U'_' || cp == U'-') {
      return sanitize_name(raw);
    }
  }
  return "";
}

}  // namespace zerav::Rules
