/*
 * Splits a slash-separated effect id and picks its layers, palette key and reach by the first
 * part. The functions that take an id parse it afresh and share no parsed state, so a new family
 * has to be added to each of them as well as to all_ids. install hands layers, reach and palette
 * to HdFx as one book, through which the effect entry reaches them. The builders at the end make
 * the string-keyed layers that recipes are put together from.
 */
#include "vfx_hd/hd_recipes.hpp"

#include "engine/core/log.hpp"
#include "vfx_hd/hd_palette.hpp"
#include "vfx_hd/hd_world_recipes.hpp"

#include <algorithm>
#include <mutex>
#include <set>

namespace zerav::HdRecipes {

namespace {

// Returns at least one part, even for an empty id, which is why callers may use front() unchecked.
// A trailing slash adds an empty part, so "heroes/lyra/" has three. The parts are views into the
// id's characters and must not outlive them.
std::vector<std::string_view> parts_of(std::string_view id) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = id.find('/', start);
    parts.push_back(
        id.substr(start, slash == std::string_view::npos ? id.size() - start : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// A hero or boss id that lacks the parts its family reads: logged once per id.
void malformed(std::string_view id) {
  static std::mutex lock;
  static std::set<std::string, std::less<>> told;
  const std::lock_guard<std::mutex> hold(lock);
  // Bounds the set's growth: once it holds 257 ids, no further malformed id is stored or logged.
  // The lock covers both the test and the insertion, so concurrent callers can't log the same id
  // twice.
  if (told.size() > 256 || told.contains(id)) return;
  told.emplace(id);
  log::warn("Efecto HD mal formado: {}", id);
}

}  // namespace

HdFx::Recipe layers(std::string_view id) {
  const std::vector<std::string_view> p = parts_of(id);
  if (p.front() == "heroes" || p.front() == "jefes") {
    // Exactly three parts are required, because p[1] and p[2] are read below. Ids that match no
    // family return an empty recipe without a log entry.
    if (p.size() != 3) {
      malformed(id);
      return {};
    }
    if (p.front() == "heroes") return hero(p[1], p[2]);
    return boss(p[1], p[2]);
  }
  if (p.size() == 2 && p.front() == "comunes") return common(p[1]);
  if (p.size() == 2 && p.front() == "mundo") return HdWorldRecipes::layers(p[1]);
  return {};
}

std::vector<std::string> all_ids() {
  std::vector<std::string> ids;
  for (std::string_view h : HEROES)
    for (std::string_view s : SLOTS)
      ids.push_back("heroes/" + std::string(h) + "/" + std::string(s));
  for (std::string_view b : BOSSES) {
    for (std::string_view k : BOSS_KINDS)
      ids.push_back("jefes/" + std::string(b) + "/" + std::string(k));
    // Specials follow the two shared kinds, so shadow_phantom_swordsman yields golpe, enojo, tajo
    // and caida in that order.
    for (const Special& s : BOSS_EXTRA)
      if (s.boss == b) ids.push_back("jefes/" + std::string(b) + "/" + std::string(s.kind));
  }
  for (std::string_view c : COMMON) ids.push_back("comunes/" + std::string(c));
  for (std::string_view w : WORLD_KINDS) ids.push_back("mundo/" + std::string(w));
  return ids;
}

PaletteKey palette_key(std::string_view id) {
  const std::vector<std::string_view> p = parts_of(id);
  // An id without a second part gives an empty name, which the hero and boss palettes resolve to
  // their fallback rows.
  const std::string second = p.size() > 1 ? std::string(p[1]) : std::string();
  if (p.front() == "heroes") return {"hero", second};
  if (p.front() == "jefes") return {"boss", second};
  if (p.front() == "mundo") return {"world", second};
  // The common effects and every unknown family share this key, so they are drawn in the monster
  // palette.
  return {"monster", ""};
}

HdFx::EffectPalette palette(std::string_view id) {
  const PaletteKey key = palette_key(id);
  if (key.group == "hero") return HdPalette::hero(key.name);
  if (key.group == "boss") return HdPalette::boss(key.name);
  if (key.group == "world") return HdWorldRecipes::palette(key.name);
  return HdPalette::monster();
}

double reach(std::string_view id) {
  const std::vector<std::string_view> p = parts_of(id);
  if (p.front() == "heroes") {
    if (p.size() < 3) return COMMON_REACH;
    // The hero chooses the column and the slot the row: "heroes/lyra/bolt" gives 8.0 and
    // "heroes/thorne/bolt" 5.5. A name outside RANGED counts as melee, even one that is not a
    // hero.
    const bool ranged = listed(RANGED, p[1]);
    for (const SlotReach& r : REACH)
      if (r.slot == p[2]) return ranged ? r.ranged : r.melee;
    return OTHER_SLOT_REACH;
  }
  if (p.front() == "jefes") {
    if (p.size() < 3) return COMMON_REACH;
    return p[2] == "enojo" ? 0.0 : BOSS_REACH;
  }
  if (p.front() == "mundo") return 0.0;
  return COMMON_REACH;
}

double special_length(std::string_view kind) {
  // Matches by kind alone and takes the first hit, so kinds must stay unique across bosses unless
  // their lengths agree.
  for (const Special& s : BOSS_EXTRA)
    if (s.kind == kind) return s.length;
  return 0.0;
}

void install() {
  HdFx::RecipeBook book;
  book.layers = [](std::string_view id) { return layers(id); };
  book.reach = [](std::string_view id) { return reach(id); };
  book.palette = [](std::string_view id) { return palette(id); };
  // Replaces the whole installed book, so the three functions always change together.
  HdFx::install_book(std::move(book));
}

// ---- Builders ------------------------------------------------------------------------------

HdFx::EffectLayer _l(std::string_view fx, double at, int prio, const Dict& extra) {
  HdFx::EffectLayer l{{"fx", std::string(fx)}, {"at", at}, {"prio", prio}};
  // Set after the three base keys, so an fx, at or prio in extra wins over the argument.
  for (const auto& [key, value] : extra) l.set(key, value);
  return l;
}

HdFx::Recipe _hit(double size, double at, std::string_view spark, std::string_view anchor) {
  HdFx::Recipe r;
  r.push_back(_l("flash", at, 1,
                 {{"anchor", anchor}, {"size", 1.3 * size}, {"color", "main"}, {"rays", 6}}));
  // The count is truncated to a whole number: size 0.7 gives 15 sparks (15.4), with speeds from
  // 2.8 to 6.3.
  r.push_back(_l("particles", at, 1,
                 {{"anchor", anchor},
                  {"shape", "spark"},
                  {"count", static_cast<int>(22.0 * size)},
                  {"speed", glm::dvec2(4.0 * size, 9.0 * size)},
                  {"life", 0.4},
                  {"size", 0.07},
                  {"color", spark},
                  {"gravity", glm::dvec3(0.0, -9.0, 0.0)}}));
  // The ring moves from the target to the ground, while any other anchor is kept. At priority 2 it
  // is left out by profiles that draw only priority 1, which still show the flash and sparks.
  r.push_back(_l("shock", at, 2,
                 {{"anchor", anchor == "target" ? std::string_view("ground") : anchor},
                  {"radius", 1.2 * size},
                  {"time", 0.32},
                  {"thickness", 0.12}}));
  return r;
}

HdFx::EffectLayer _light(double at, double energy, double reach_m, std::string_view anchor,
                         std::string_view color) {
  // With no fade key, layer_length adds its default 0.3 to the life, so a light counts as 0.65 s
  // in the recipe's tail.
  return _l("light", at, 3,
            {{"anchor", anchor},
             {"energy", energy},
             {"range", reach_m},
             {"life", 0.35},
             {"color", color}});
}

HdFx::EffectLayer _dust(double at, double radius, std::string_view anchor, int count) {
  // Gravity points up here, unlike that of the sparks in _hit, so the smoke isn't pulled down. Its
  // colour is a fixed hex text instead of a palette role, so dust looks the same for every hero
  // and boss.
  return _l("particles", at, 2,
            {{"anchor", anchor},
             {"shape", "smoke"},
             {"count", count},
             {"life", 0.9},
             {"speed", glm::dvec2(1.0, 2.6)},
             {"spread", 80.0},
             {"dir", glm::dvec3(0.0, 1.0, 0.0)},
             {"gravity", glm::dvec3(0.0, 0.4, 0.0)},
             {"size", 0.9},
             {"size_start", 0.5},
             {"size_end", 1.6},
             {"emit_radius", radius},
             {"color", DUST},
             {"fade_from", 0.2},
             {"damping", 3.0}});
}

void append(HdFx::Recipe& recipe, const HdFx::Recipe& more) {
  // The two arguments must be different recipes, as a vector's insert may not take a range of its
  // own elements.
  recipe.insert(recipe.end(), more.begin(), more.end());
}

}  // namespace zerav::HdRecipes
