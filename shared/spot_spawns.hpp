// The spawn plan and the monster id space shared by client and server: the fixed monsters (vein
// camps, the timed rooms' monsters, the valley boss), then one id per monster of the built field
// spots and the bamboo lair's boss, then four raid boss slots. Answers the kind, level, name,
// health, bite and look of any id, and the experience of a spot monster.
//
// The plan is built from the region atlas and the field spot table on first use and kept; while a
// built spot is missing from them it is built again on the next use. References stay valid until
// the data tables are reloaded.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::SpotSpawns {

struct BuiltSpot {
  std::string_view zone_id;
  std::string_view spot_id;
};
// The field spots that exist in the world, in plan order.
constexpr std::array<BuiltSpot, 18> BUILT = {{
    {"refugio_de_paz", "spot_01"},
    {"refugio_de_paz", "spot_02"},
    {"refugio_de_paz", "spot_03"},
    {"refugio_de_paz", "spot_04"},
    {"refugio_de_paz", "spot_05"},
    {"refugio_de_paz", "spot_06"},
    {"refugio_de_paz", "spot_07"},
    {"refugio_de_paz", "spot_08"},
    {"sendero_cristal_zerav", "spot_01"},
    {"sendero_cristal_zerav", "spot_02"},
    {"sendero_cristal_zerav", "spot_03"},
    {"sendero_cristal_zerav", "spot_04"},
    {"bosque_bambu_bruma", "spot_01"},
    {"bosque_bambu_bruma", "spot_02"},
    {"bosque_bambu_bruma", "spot_03"},
    {"bosque_bambu_bruma", "spot_04"},
    {"bosque_bambu_bruma", "spot_05"},
    {"bosque_bambu_bruma", "spot_06"},
}};

// The boss of the bamboo lair, the last plan entry.
struct LairBoss {
  std::string_view zone_id = "bosque_bambu_bruma";
  std::string_view spot_id = "jefe";
  std::string_view name_es = "Treant de Bambú Ancestral";
  int level = 60;
  std::string_view look = "treant";
  double hp_mult = 6.0;
  double damage_mult = 2.0;
  double respawn = 600.0;
  int crystals = 80;
};
constexpr LairBoss LAIR{};

struct Look {
  std::string_view type_id;
  std::string_view look;
};
constexpr std::array<Look, 9> LOOKS = {{
    {"forajidos", "bandit"},
    {"saqueadores_de_veta", "vein_miner"},
    {"acechadores_tengu", "tengu"},
    {"guardianes_del_bambu", "bamboo"},
    {"bestias_de_la_niebla", "mist_fox"},
    {"espiritus_menores_de_bruma", "wisp"},
    {"elementales_de_cristal", "crystal"},
    {"espiritus_del_bosque", "forest"},
    {"constructos_de_cuarzo", "quartz"},
}};

constexpr double RING_SCALE = 0.5;  // spot offsets are halved when placed in the world
constexpr int XP_LEVEL_CAP = 10;
constexpr int ROOM_LEVEL = 15;
constexpr double FIXED_SPOT_WOLF = 0.35;  // where in the camp's level range its monsters stand
constexpr double FIXED_SPOT_GOLEM = 0.45;
constexpr int RAID_SLOTS = 4;

// One monster of the plan.
struct Entry {
  std::string kind;  // "golem" for an elite, else "wolf"
  std::string zone_id;
  std::string spot_id;     // "jefe" for the lair
  std::string variety_id;  // "" for the lair boss
  std::string look;
  bool passive = false;
  std::string name_es;
  bool elite = false;
  int level = 0;
  glm::vec3 home{0.0f};
  double respawn = 0.0;
};

// A place the over-level warning looks at: a built spot's world centre or the lair.
struct Site {
  std::string key;  // region id, a slash and spot id
  glm::vec3 centre{0.0f};
  int low = 0;
  int high = 0;
};

const std::vector<Entry>& plan();
int count();        // P, the lair included
int fixed_count();  // 35, the first spot monster id
// The built spots in BUILT order with their world centres and level ranges.
const std::vector<Site>& sites();

bool is_built(std::string_view zone_id, std::string_view spot_id);
glm::vec3 lair_home();
std::string_view look_of(std::string_view type_id);
// "boss" at and past the raid slots; the fixed kind below 35; else the plan entry's kind; "" for a
// negative id.
std::string kind_of(int64_t id);
// {name_es, level, max_hp, bite, elite, look, passive, boss, crystals} of a spot monster id, else
// {}.
Dict info(int64_t id);
// The level of a fixed id (0 to 34); 0 for any other id.
int fixed_level(int64_t id);
double max_hp(std::string_view kind, int level, std::string_view zone_id = "");
double bite(std::string_view kind, int level, std::string_view zone_id = "");
int64_t xp_for(int mob_level, int player_level, bool elite = false);
std::string display_name(int64_t id, std::string_view kind);
std::string log_label(int64_t id, std::string_view kind, int level);

}  // namespace zerav::SpotSpawns
