// Telegraphed boss strikes: the special and third strike of twelve bosses, the health phases
// that bring the third in, the rage threshold, strikes from the catalogue's area patterns, the
// combo of one turn, the four shape tests and the telegraph message clients draw.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::BossStrikes {

// One strike of one boss. Lookup goes by the boss id, so the order of rows is free, and a shape
// extra left at 0 is not copied into the strike, where hits then falls back to its default.
struct Row {
  std::string_view boss;
  std::string_view name;
  std::string_view shape;
  // Outer edge of a circle or donut, reach of a cone, length of a line.
  double radius = 0.0;
  // Seconds from cast to landing; attacks also reports it as windup and lock.
  double delay = 0.0;
  double inner = 0.0;  // donuts
  double width = 0.0;  // lines
  double angle = 0.0;  // cones, full angle in degrees
};

// clang-format off
inline constexpr std::array<Row, 12> SPECIALS = {{
    {"colossal_jade_tortoise_spirit", "Temblor de Jade", "donut", 10.0, 2.2, 4.0, 0, 0},
    {"crimson_phoenix_demon_warlord", "Lanza de Fénix", "line", 16.0, 1.6, 0, 3.5, 0},
    {"shadow_phantom_swordsman", "Tajo Fantasma", "cone", 9.0, 1.4, 0, 0, 90.0},
    {"ancient_stone_golem_guardian", "Puño de la Tierra", "donut", 9.0, 2.0, 3.0, 0, 0},
    {"abyssal_void_dragon", "Aliento del Vacío", "cone", 16.0, 2.0, 0, 0, 70.0},
    {"ironclad_demon_general", "Carga de Hierro", "line", 14.0, 1.6, 0, 4.0, 0},
    {"frost_lotus_empress", "Abanico Helado", "cone", 10.0, 1.6, 0, 0, 140.0},
    {"thunderous_oni_monk", "Anillo de Trueno", "donut", 10.0, 1.8, 3.5, 0, 0},
    {"venomsilk_spider_matriarch", "Hilo Venenoso", "line", 15.0, 1.5, 0, 3.0, 0},
    {"celestial_astral_sage", "Círculo Astral", "donut", 12.0, 2.2, 5.0, 0, 0},
    {"underworld_blood_lotus_king", "Flor de Sangre", "cone", 11.0, 1.6, 0, 0, 100.0},
    {"bloodmoon_wolf_lord", "Embestida Lunar", "line", 14.0, 1.4, 0, 3.5, 0},
}};
// Unlike SPECIALS this table has circles, which cast places on the prey instead of on the boss.
inline constexpr std::array<Row, 12> THIRDS = {{
    {"colossal_jade_tortoise_spirit", "Caparazón Embestida", "line", 13.0, 1.8, 0, 5.0, 0},
    {"crimson_phoenix_demon_warlord", "Ala de Brasas", "cone", 10.0, 1.4, 0, 0, 120.0},
    {"shadow_phantom_swordsman", "Sombra que Cae", "circle", 4.5, 1.3, 0, 0, 0},
    {"ancient_stone_golem_guardian", "Pisotón de Roca", "circle", 6.0, 1.6, 0, 0, 0},
    {"abyssal_void_dragon", "Coletazo del Vacío", "line", 15.0, 1.6, 0, 4.5, 0},
    {"ironclad_demon_general", "Martillo de Hierro", "circle", 5.0, 1.5, 0, 0, 0},
    {"frost_lotus_empress", "Loto de Escarcha", "circle", 5.5, 1.6, 0, 0, 0},
    {"thunderous_oni_monk", "Rayo del Oni", "line", 16.0, 1.4, 0, 3.0, 0},
    {"venomsilk_spider_matriarch", "Charco de Veneno", "circle", 5.0, 1.5, 0, 0, 0},
    {"celestial_astral_sage", "Haz Celeste", "line", 18.0, 1.7, 0, 3.0, 0},
    {"underworld_blood_lotus_king", "Pétalos Rojos", "circle", 5.0, 1.4, 0, 0, 0},
    {"bloodmoon_wolf_lord", "Zarpazo Lunar", "cone", 9.0, 1.2, 0, 0, 100.0},
}};
// clang-format on

inline constexpr double DONUT_INNER = 0.4;
inline constexpr double JUMP_CLEAR = 2.0;
// Shares of full health, in falling order, because phase tests the second one first.
inline constexpr std::array<double, 2> PHASE_AT = {0.6, 0.3};
// Seconds between one strike's landing and the start of the next one's own delay, so the second
// lands later than this gap.
inline constexpr double COMBO_GAP = 0.5;
inline constexpr double THIRD_MULT = 1.5;
inline constexpr double SPECIAL_MULT = 2.0;
inline constexpr int ACTIVE_MS = 150;
// Seconds the boss is held after the strike lands; plan keeps the latest end over the combo.
inline constexpr double RECOVERY_SPECIAL = 1.0;
inline constexpr double RECOVERY_THIRD = 0.8;
// Equal to PHASE_AT[1], and both tests are strict, so a living boss is enraged exactly when it is
// in phase 3; changing one value alone parts the two.
inline constexpr double RAGE_AT = 0.3;
inline constexpr double SPECIAL_FIRST = 8.0;
inline constexpr double SPECIAL_EVERY = 16.0;
inline constexpr double RAGE_EVERY = 0.7;
inline constexpr double RAGE_DAMAGE = 1.25;
// Defaults the shape test and the client's drawing share.
inline constexpr double DEFAULT_ANGLE = 90.0;
// Full width: half of it counts on each side of the line's axis.
inline constexpr double DEFAULT_WIDTH = 3.0;

// The row of a boss, nullptr for a boss without one.
const Row* special_row(std::string_view boss);
const Row* third_row(std::string_view boss);

bool enraged(double hp, double max_hp);
// Gives 1 to 3; without positive health and a positive maximum the answer is 1.
int phase(double hp, double max_hp);
std::vector<std::string> turn(int phase_now, int count);

// The damage goes in unscaled, unlike in special and cast.
Dict from_pattern(const Dict& pattern, const glm::dvec3& at, double damage);
Dict special(std::string_view id, const glm::dvec3& boss_at, const glm::dvec3& prey_at,
             double damage);
// Any which other than "special" selects the third strike; an empty Dict means the boss has no
// such row.
Dict cast(std::string_view id, std::string_view which, const glm::dvec3& boss_at,
          const glm::dvec3& prey_at, double damage);
double hold(const Dict& strike, std::string_view which);
// {strikes, hold}
Dict plan(std::string_view id, int phase_now, int count, const glm::dvec3& boss_at,
          const glm::dvec3& prey_at, double damage);
List attacks(std::string_view id, const Dict& basic);
bool hits(const Dict& strike, const glm::dvec3& point);
// Carries neither damage nor which; its seconds are the strike's current left.
Dict message(const Dict& strike, int64_t boss_id);
double facing(const List& strikes, double fallback);

}  // namespace zerav::BossStrikes

namespace zerav {
namespace Strikes = BossStrikes;
}
