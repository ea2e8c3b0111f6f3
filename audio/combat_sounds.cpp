/*
 * Turns facts about a blow, creature, drop or step into a sound id, and plays nothing itself.
 * Constant tables give the first answer, and each chooser has its own fallback for a key outside
 * them. Where a specific id may have no sound, the chooser builds the id, probes the Sfx player
 * through has_sound and steps back to a more general id, or to none, when the probe fails.
 */
#include "audio/combat_sounds.hpp"

#include "audio/sfx.hpp"
#include "shared/classes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zerav::CombatSounds {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 7> HIT_BY_WEAPON = {{
    {"sword", "hit_blade"},
    {"dagger", "hit_blade"},
    {"spear", "hit_blade"},
    {"staff", "hit_blunt"},
    {"orb", "hit_magic"},
    {"fan", "hit_magic"},
    {"bow", "hit_arrow"},
}};
// Heroes whose blows do not sound like their weapon.
constexpr std::array<std::pair<std::string_view, std::string_view>, 1> HIT_BY_HERO = {{
    {"suyin", "hit_magic"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> FAMILY_BY_LOOK = {{
    {"wolf", "beast"},
    {"mist_fox", "beast"},
    {"wisp", "spirit"},
    {"spirit", "spirit"},
    {"forest", "spirit"},
    {"bandit", "humanoid"},
    {"vein_miner", "humanoid"},
    {"tengu", "humanoid"},
    {"bamboo", "plant"},
    {"treant", "plant"},
    {"crystal", "golem"},
    {"quartz", "golem"},
    {"golem", "golem"},
}};
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> SHOUT_BY_KIND = {{
    {"skill", "tec"},
    {"whirl", "tor"},
    {"bolt", "rayo"},
    {"ultimate", "ult"},
}};
constexpr std::array<std::string_view, 1> SNOW_REGIONS = {"cumbre_soberano_cristal"};
constexpr std::array<std::string_view, 1> GRAVEL_REGIONS = {"valle_vetas_abisales"};
constexpr std::array<int, 1> WET_ROOMS = {2};

// Linear search of a small table. An empty view means no entry, so a table must not hold an empty
// value: callers would read it as a miss.
template <size_t N>
std::string_view lookup(const std::array<std::pair<std::string_view, std::string_view>, N>& table,
                        std::string_view key) {
  for (const auto& [k, v] : table) {
    if (k == key) return v;
  }
  return {};
}

// T is deduced from both arguments, so the value must have exactly the list's element type, such
// as string_view for a region.
template <class T, size_t N>
bool listed(const std::array<T, N>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The probe is a real stream request: it loads and caches the id's variants, records a pick for
// the id, and also succeeds when the sound is synthesized rather than read from a file.
bool has_sound(const std::string& id) {
  return Sfx::stream(id) != nullptr;
}

}  // namespace

std::string_view hit_for(std::string_view hero) {
  if (auto own = lookup(HIT_BY_HERO, hero); !own.empty()) return own;
  for (const auto& entry : Classes::HEROES) {
    if (entry.id != hero) continue;
    // A weapon outside the table does not end the search; the loop runs on and "hit" is the answer
    // if nothing else matches.
    if (auto by_weapon = lookup(HIT_BY_WEAPON, entry.weapon); !by_weapon.empty()) return by_weapon;
  }
  return "hit";
}

std::string_view family_of(std::string_view look) {
  auto family = lookup(FAMILY_BY_LOOK, look);
  return family.empty() ? "beast" : family;
}

// For example, "bite" with the look "wolf" tries "mob_bite_beast" and then gives "bite". The
// fallbacks are returned without a probe.
std::string mob_sound(std::string_view kind, std::string_view look) {
  std::string own = "mob_" + std::string(kind) + "_" + std::string(family_of(look));
  if (has_sound(own)) return own;
  if (kind == "bite") return "bite";
  if (kind == "hurt") return "mob_hurt";
  if (kind == "die") return "mob_die";
  return "hit";
}

std::string boss_sound(std::string_view boss_id, std::string_view kind) {
  const std::string generic = "boss_" + std::string(kind);
  if (!boss_id.empty()) {
    std::string own = generic + "_" + std::string(boss_id);
    if (has_sound(own)) return own;
  }
  if (has_sound(generic)) return generic;
  // Rage starts over as a roar, so for a boss b the order is boss_enrage_b, boss_enrage,
  // boss_roar_b, boss_roar. The recursion ends there, since "roar" never takes this branch.
  if (kind == "enrage") return boss_sound(boss_id, "roar");
  return generic;
}

std::string_view loot_sound(int64_t rarity) {
  return LOOT_BY_RARITY[static_cast<size_t>(std::clamp<int64_t>(rarity, 0, 3))];
}

bool may_roar(double last, double now) {
  return last < 0.0 || now - last >= ROAR_COOLDOWN;
}

std::string nearest_boss(const glm::vec3& at, std::span<const Boss> bosses) {
  // Starting at the reach makes one comparison serve as both range check and minimum. Only a
  // greater distance is skipped, so a boss exactly 40 away still counts.
  double best = WARN_REACH;
  const Boss* found = nullptr;
  for (const Boss& b : bosses) {
    const double d = std::hypot(double(b.pos.x) - double(at.x), double(b.pos.z) - double(at.z));
    if (d > best) continue;
    best = d;
    found = &b;
  }
  return found ? found->id : std::string();
}

// For example, "bolt" for "mei" asks for "grito_rayo_mei". An empty result covers both a kind
// without a shout and a missing sound.
std::string shout_for(std::string_view hero, std::string_view kind) {
  const auto shout = lookup(SHOUT_BY_KIND, kind);
  if (shout.empty()) return {};
  std::string id = "grito_" + std::string(shout) + "_" + std::string(hero);
  return has_sound(id) ? id : std::string();
}

// The order sets the priority: a wet room wins over the region's ground, and a listed region wins
// over the road flag.
std::string_view step_sound(bool on_road, std::string_view region, int room) {
  if (listed(WET_ROOMS, room)) return "step_wet";
  if (listed(SNOW_REGIONS, region)) return "step_snow";
  if (listed(GRAVEL_REGIONS, region)) return "step_gravel";
  return on_road ? "step_grass" : "step_stone";
}

}  // namespace zerav::CombatSounds
