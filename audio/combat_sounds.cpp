#include "audio/combat_sounds.hpp"

#include "audio/sfx.hpp"

#include <array>
#include <utility>

namespace zerav::CombatSounds {

namespace {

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
constexpr int WET_ROOM = 2;
constexpr std::string_view SNOW_REGION = "cumbre_soberano_cristal";
constexpr std::string_view GRAVEL_REGION = "valle_vetas_abisales";

bool has_sound(const std::string& id) {
  return Sfx::variant_count(id) > 0;
}

}  // namespace

std::string_view family_of(std::string_view look) {
  for (const auto& [l, family] : FAMILY_BY_LOOK) {
    if (l == look) return family;
  }
  return "beast";
}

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
  if (kind == "enrage") return boss_sound(boss_id, "roar");
  return generic;
}

bool may_roar(double last, double now) {
  return last < 0.0 || now - last >= ROAR_COOLDOWN;
}

std::string_view step_sound(bool on_road, std::string_view region, int room) {
  if (room == WET_ROOM) return "step_wet";
  if (region == SNOW_REGION) return "step_snow";
  if (region == GRAVEL_REGION) return "step_gravel";
  return on_road ? "step_grass" : "step_stone";
}

}  // namespace zerav::CombatSounds
