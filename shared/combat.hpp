// The base combat tables (strike kinds, monster kinds, potions), aggro and camp radii, the kinds
// of the fixed monster ids, per-level health, chi and strike damage, experience and level-ups,
// and the camp centre of a crystal vein.
#pragma once

#include "shared/level_table.hpp"
#include "shared/rules.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::Combat {

// One strike kind; the kinds are also action names of c_action.
struct StrikeRow {
  std::string_view kind;
  double atk;       // multiplier of the striker's attack value
  double range;     // metres
  double damage;    // base damage at level 1
  double chi;       // chi cost, percent of the hero's base chi at its level
  double cooldown;  // seconds
  int level;        // unlock level
  bool area;
};

constexpr std::array<StrikeRow, 4> SKILLS = {{
    {"attack", 1.0, 2.6, 12.0, 0.0, 0.6, 1, false},
    {"skill", 2.0, 5.0, 30.0, 35.0, 3.0, 1, false},
    {"whirl", 1.5, 3.6, 20.0, 25.0, 6.0, 2, true},
    {"bolt", 3.5, 9.0, 65.0, 55.0, 12.0, 3, false},
}};

struct MonsterRow {
  std::string_view kind;
  std::string_view name;
  int level;
  double hp;
  double damage;  // bite damage
  double speed;
  double reach;   // bite reach
  double period;  // seconds between bites
  int xp;
  int crystals;
  double respawn;
};

// The boss's respawn of 10^9 s is, in effect, never.
constexpr std::array<MonsterRow, 3> MONSTERS = {{
    {"wolf", "Lobo espiritual", 1, 45.0, 6.0, 4.2, 1.7, 1.5, 20, 0, 15.0},
    {"golem", "Guardián de cristal", 4, 220.0, 16.0, 2.8, 2.4, 2.2, 90, 5, 45.0},
    {"boss", "Behemot de Cristal", 10, 3000.0, 16.0, 2.2, 3.6, 2.6, 900, 30, 1.0e9},
}};

struct PotionRow {
  std::string_view type;
  std::string_view stat;
  double amount;
  double cooldown;
};

constexpr std::array<PotionRow, 2> POTIONS = {{
    {"potion_hp", "hp", 45.0, 8.0},
    {"potion_chi", "chi", 50.0, 8.0},
}};

constexpr int MAX_LEVEL = Levels::MAX_LEVEL;
constexpr double HP_PER_LEVEL = 12.0;
constexpr double CHI_PER_LEVEL = 6.0;
constexpr double DAMAGE_PER_LEVEL = 0.08;
constexpr double AGGRO_RADIUS = 6.5;
constexpr double LEASH_RADIUS = 14.0;
constexpr int WOLVES_PER_CAMP = 3;
constexpr double CAMP_DISTANCE = 8.5;
constexpr int ROOM_WOLVES = 6;
constexpr int ROOM_GOLEMS = 4;
constexpr int POTION_STOCK = 5;
constexpr double POTION_DROP_CHANCE = 0.3;
constexpr int PLAYER_KILL_XP = 50;

// Table lookups; nullptr for a kind or type outside the table.
const StrikeRow* skill(std::string_view kind);
const MonsterRow* monster(std::string_view kind);
const PotionRow* potion(std::string_view type);

// The first monster id after the fixed ones (vein camps, room monsters, valley boss).
int kind_index_end();
// Kind of a fixed monster id: vein camps, room wolves and golems, then "boss" for the valley
// boss and every higher id; "" for a negative id, which names no monster.
std::string kind_of(int id);

double max_hp(int level);
double max_chi(int level);
// Row damage grown 8% per level above 1, plus atk times the row's multiplier, rounded;
// 0 for an unknown kind.
double damage(std::string_view kind, int level, double atk = 0.0);
bool unlocked(std::string_view kind, int level);
int64_t xp_needed(int level);

struct LevelUp {
  int level = 1;
  int64_t xp = 0;
};
// Adds experience and passes as many levels as it pays for; at the cap nothing is kept.
LevelUp add_xp(int level, int64_t xp, int64_t gained);

// The vein point moved CAMP_DISTANCE further out along the ground from its domain centre.
glm::vec3 camp_center(const glm::vec3& vein);

}  // namespace zerav::Combat
