/*
 * Builds the text rows of a region's card and works out where the card and the map picture go.
 * rows gathers region data and the per-vein lists, and takes the attack line from fort, which
 * looks at the first built vein. The layout and selection functions are plain calculations on
 * their arguments, and nothing is remembered between calls.
 */
#include "shared/region_card.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/numbers.hpp"
#include "shared/boss_encounter_manager.hpp"

namespace zerav::RegionCard {

namespace {

std::string name_at(const List& list, int64_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].as_text()
                                                        : "";
}

double number_at(const List& list, int64_t i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].as_float()
                                                        : 0.0;
}

std::string pair_range(const Dict& region, std::string_view key) {
  const List& range = region.get(key).list_or_empty();
  // A missing end of the range reads as 0, so an absent list shows "0 a 0".
  const auto at = [&](size_t i) { return i < range.size() ? range[i].as_int() : 0; };
  return fmt::format("{} a {}", at(0), at(1));
}

// The built veins of a region: entries of mining_veins with `built` and a vein index.
std::vector<int64_t> built_veins(const Dict& region) {
  std::vector<int64_t> out;
  for (const Value& v : region.get("mining_veins").list_or_empty()) {
    const Dict& d = v.dict_or_empty();
    // The default of -1 drops entries without a vein index, so callers get no negative index.
    if (d.get_bool("built") && d.get_int("vein", -1) >= 0) out.push_back(d.get_int("vein", -1));
  }
  return out;
}

std::string boss_name(const Value& id) {
  // Boss ids may be text or a catalogue index. A record without name_es shows the id itself.
  const Dict boss = id.is_text() ? Bosses::by_id(id.text()) : Bosses::by_index(id.as_int(-1));
  return boss.get_text("name_es", id.is_text() ? id.text() : std::to_string(id.as_int()));
}

}  // namespace

FortState fort(const Dict& region, const List& owners, const List& attackers,
               const List& progress) {
  const std::vector<int64_t> veins = built_veins(region);
  if (veins.empty()) return {};
  const int64_t v = veins.front();
  Fort f{name_at(owners, v), name_at(attackers, v), number_at(progress, v)};
  // An attack needs an attacker other than the owner and progress above zero; the negated test
  // also catches NaN. Both fields are cleared together, so rows can test the attacker alone.
  if (f.attacker.empty() || f.attacker == f.owner || !(f.progress > 0.0)) {
    f.attacker.clear();
    f.progress = 0.0;
  }
  return {true, f};
}

std::vector<Row> rows(const Dict& region, const List& owners, std::string_view dominion,
                      const List& attackers, const List& progress, std::string_view lords,
                      int64_t tax) {
  std::vector<Row> out;
  out.emplace_back("Nivel", pair_range(region, "level_range"));
  out.emplace_back("Poder recomendado", pair_range(region, "recommended_pc"));
  std::string pvp;
  // A mode not listed in PVP leaves the row's text empty.
  for (const PvpText& p : PVP)
    if (p.mode == region.get_text("pvp_mode")) pvp = p.text;
  out.emplace_back("PvP", pvp);
  const List& bosses = region.get("boss_ids").list_or_empty();
  std::string names;
  // All bosses share one row, one name per line.
  for (const Value& id : bosses) names += (names.empty() ? "" : "\n") + boss_name(id);
  out.emplace_back("Jefes", bosses.empty() ? "Ninguno" : names);
  for (int64_t v : built_veins(region)) {
    const std::string owner = name_at(owners, v);
    out.emplace_back("Veta de cristal", owner.empty() ? "Sin dueño" : "Clan " + owner);
  }
  const FortState f = fort(region, owners, attackers, progress);
  if (f.has && !f.fort.attacker.empty()) {
    // Progress is a fraction: 0.256 shows as 26 %.
    out.emplace_back("En ataque", fmt::format("Clan {}, {} %", f.fort.attacker,
                                              num::round_half_away(f.fort.progress * 100.0)));
  }
  if (region.get_bool("valley_dominion")) {
    out.emplace_back("Dominio del Valle",
                     dominion.empty() ? "Nadie todavía" : fmt::format("Clan {}", dominion));
    if (!lords.empty()) {
      out.emplace_back("Impuesto de minería", fmt::format("{} % para el clan {}", tax, lords));
    }
  }
  return out;
}

Rect place(glm::dvec2 at, glm::dvec2 size, glm::dvec2 canvas) {
  // The card opens towards the wider side. On a canvas 800 wide with a card 200 wide, a point at x
  // 100 puts it at 140, and one at x 700 puts it at 460.
  double x = at.x < canvas.x / 2.0 ? at.x + GAP : at.x - GAP - size.x;
  double y = at.y - size.y / 2.0;
  // For a card larger than the canvas, the inner max keeps the upper bound from falling below 0,
  // which std::clamp does not allow; the card then starts at 0.
  x = std::clamp(x, 0.0, std::max(0.0, canvas.x - size.x));
  y = std::clamp(y, 0.0, std::max(0.0, canvas.y - size.y));
  return {{x, y}, size};
}

Rect fit(glm::dvec2 art, glm::dvec2 canvas) {
  // A picture without a size takes the whole canvas, which also avoids a division by zero.
  if (!(art.x > 0.0) || !(art.y > 0.0)) return {{0.0, 0.0}, canvas};
  // The smaller ratio keeps the whole picture visible: 200x100 on 800x600 scales by 4 to 800x400,
  // placed at (0, 100).
  const double scale = std::min(canvas.x / art.x, canvas.y / art.y);
  const glm::dvec2 size = art * scale;
  return {(canvas - size) / 2.0, size};
}

std::string tap(std::string_view pinned, std::string_view tapped) {
  // Tapping the pinned region again unpins it.
  return tapped == pinned ? "" : std::string(tapped);
}

std::string shown(std::string_view hovered, std::string_view pinned) {
  return std::string(hovered.empty() ? pinned : hovered);
}

}  // namespace zerav::RegionCard
