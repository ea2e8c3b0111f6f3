// What each boss of the catalogue looks like and how it moves when it strikes: its model name
// and height, its aura colour, the second of its attack at which the blow lands, and its attack
// motion (a hop at the blow, a forward surge, whole turns over the wind-up, a later start).
#pragma once

#include <array>
#include <string_view>

namespace zerav::BossLooks {

struct Style {
  double hop = 0.0;   // height of the jump at the blow, the body's own units
  double dash = 0.0;  // forward surge at the blow, world metres
  double spin = 0.0;  // whole turns over the wind-up (negative: the other way)
  double from = 0.0;  // seconds into the attack at which it starts
};

struct Look {
  std::string_view id;
  double height;  // metres
  std::string_view aura;
  double strike;  // seconds into the attack at which the blow lands
  Style style;
};

inline constexpr double MODEL_STRIKE = 1.17;
inline constexpr double BOSS_STRIKE = 0.6;

inline constexpr std::array<Look, 12> LOOKS = {{
    {"colossal_jade_tortoise_spirit", 2.6, "5affc8", BOSS_STRIKE, {}},
    {"crimson_phoenix_demon_warlord", 3.0, "ff8a3a", MODEL_STRIKE, {0.45, 1.3, 0.0, 0.0}},
    {"shadow_phantom_swordsman", 2.9, "9d5bff", MODEL_STRIKE, {}},
    {"ancient_stone_golem_guardian", 3.3, "ffd84a", MODEL_STRIKE, {0.35, 0.5, 0.0, 0.0}},
    {"abyssal_void_dragon", 3.2, "b57bff", BOSS_STRIKE, {}},
    {"ironclad_demon_general", 3.6, "ff6a2a", MODEL_STRIKE, {0.0, 0.7, 0.0, 0.0}},
    {"frost_lotus_empress", 3.0, "bfe8ff", MODEL_STRIKE, {0.0, 0.0, 1.0, 0.3}},
    {"thunderous_oni_monk", 3.3, "9fd8ff", MODEL_STRIKE, {0.7, 0.5, 0.0, 0.2}},
    {"venomsilk_spider_matriarch", 2.5, "9aff3a", BOSS_STRIKE, {}},
    {"celestial_astral_sage", 3.0, "ffd27a", MODEL_STRIKE, {0.0, 0.0, 0.0, 0.55}},
    {"underworld_blood_lotus_king", 3.0, "ff4a6a", MODEL_STRIKE, {0.0, 0.4, -1.0, 0.0}},
    {"bloodmoon_wolf_lord", 3.05, "ff4a5a", BOSS_STRIKE, {}},
}};

// The model name of a boss: "boss_" and its id.
inline constexpr std::string_view MODEL_PREFIX = "boss_";

// Aura rings: radius, width (metres before growth) and alpha.
struct Ring {
  double radius, width, alpha;
};
inline constexpr std::array<Ring, 2> AURA_RINGS = {{{0.85, 0.22, 0.55}, {1.35, 0.16, 0.35}}};
inline constexpr int AURA_SMOKE = 16;
inline constexpr double AURA_BODY = 0.6;
inline constexpr double AURA_PUFF = 0.45;
inline constexpr std::array<float, 3> RAGE_TINT = {1.0f, 0.55f, 0.5f};
inline constexpr std::string_view RAGE_AURA = "ff2a2a";
inline constexpr double RAGE_AURA_SIZE = 1.3;
inline constexpr double CHANNEL_STRIKE = 1.4;
inline constexpr double CHANNEL_PULSE = 0.35;
inline constexpr double DASH_RETURN = 0.6;
inline constexpr double TRAIL_LEAD = 0.3;
inline constexpr double TRAIL_TAIL = 0.15;
inline constexpr double HEAVY_FEET = 0.75;
inline constexpr std::string_view RING_SHADER = "assets/shaders/art/ring.glsl";

// The look of a boss id, or null.
inline const Look* look_of(std::string_view id) {
  for (const Look& l : LOOKS) {
    if (l.id == id) return &l;
  }
  return nullptr;
}

// The aura's growth: the boss's unscaled body radius over AURA_BODY, at least 1.
double grow(std::string_view id);

}  // namespace zerav::BossLooks
