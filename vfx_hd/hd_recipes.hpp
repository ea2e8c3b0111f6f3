// The recipe catalogue of the layered effects: for every effect id ("heroes/<hero>/<slot>",
// "jefes/<boss>/<kind>", "comunes/<kind>", "mundo/<kind>") the ordered layers the scheduler plays,
// the palette it is drawn in, the reach at which a strike's target point is put when the caller
// has none, and the tables the game's event bridge reads. Constant tables and functions; every
// call builds new records.
#pragma once

#include "vfx_hd/hd_types.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::HdRecipes {

inline constexpr std::array<std::string_view, 5> SLOTS = {"attack", "skill", "whirl", "bolt",
                                                          "ultimate"};
inline constexpr std::array<std::string_view, 8> HEROES = {"kaelen", "lyra", "thorne", "sora",
                                                           "vael",   "bram", "mei",    "suyin"};
inline constexpr std::array<std::string_view, 12> BOSSES = {
    "shadow_phantom_swordsman",      "abyssal_void_dragon",         "ancient_stone_golem_guardian",
    "bloodmoon_wolf_lord",           "celestial_astral_sage",       "colossal_jade_tortoise_spirit",
    "crimson_phoenix_demon_warlord", "frost_lotus_empress",         "ironclad_demon_general",
    "thunderous_oni_monk",           "underworld_blood_lotus_king", "venomsilk_spider_matriarch"};
inline constexpr std::array<std::string_view, 2> BOSS_KINDS = {"golpe", "enojo"};
inline constexpr std::array<std::string_view, 5> COMMON = {"marca", "mordida", "impacto", "critico",
                                                           "muerte"};
inline constexpr std::array<std::string_view, 8> WORLD_KINDS = {
    "nivel",    "cofre",   "aparicion_jefe", "botin",
    "curacion", "revivir", "viaje_salida",   "viaje_llegada"};
inline constexpr std::array<std::string_view, 4> RANGED = {"lyra", "vael", "mei", "suyin"};

// A boss's special: drawn for a telegraph of `shape` ("cone", "line", "circle", "donut"), at
// scale 1 for a telegraph of `length` metres (the reach of a cone or a line, the radius of a
// circle or a donut).
struct Special {
  std::string_view boss, shape, kind;
  double length = 0.0;
};
// Bosses in list order, each with its specials in id order.
inline constexpr std::array<Special, 23> BOSS_EXTRA = {{
    {"shadow_phantom_swordsman", "cone", "tajo", 9.0},
    {"shadow_phantom_swordsman", "circle", "caida", 4.5},
    {"abyssal_void_dragon", "cone", "aliento", 16.0},
    {"ancient_stone_golem_guardian", "donut", "puno", 9.0},
    {"ancient_stone_golem_guardian", "circle", "pisoton", 6.0},
    {"bloodmoon_wolf_lord", "line", "embestida", 14.0},
    {"bloodmoon_wolf_lord", "cone", "zarpazo", 9.0},
    {"celestial_astral_sage", "donut", "astral", 12.0},
    {"celestial_astral_sage", "line", "haz", 18.0},
    {"colossal_jade_tortoise_spirit", "donut", "temblor", 10.0},
    {"colossal_jade_tortoise_spirit", "line", "caparazon", 13.0},
    {"crimson_phoenix_demon_warlord", "line", "lanza", 16.0},
    {"crimson_phoenix_demon_warlord", "cone", "ala", 10.0},
    {"frost_lotus_empress", "cone", "abanico", 10.0},
    {"frost_lotus_empress", "circle", "loto", 5.5},
    {"ironclad_demon_general", "line", "carga", 14.0},
    {"ironclad_demon_general", "circle", "martillo", 5.0},
    {"thunderous_oni_monk", "donut", "anillo", 10.0},
    {"thunderous_oni_monk", "line", "rayo", 16.0},
    {"underworld_blood_lotus_king", "cone", "flor", 11.0},
    {"underworld_blood_lotus_king", "circle", "petalos", 5.0},
    {"venomsilk_spider_matriarch", "line", "hilo", 15.0},
    {"venomsilk_spider_matriarch", "circle", "charco", 5.0},
}};

struct SlotReach {
  std::string_view slot;
  double melee, ranged;
};
inline constexpr std::array<SlotReach, 5> REACH = {{{"attack", 2.0, 7.0},
                                                    {"skill", 2.3, 7.0},
                                                    {"whirl", 0.0, 0.0},
                                                    {"bolt", 5.5, 8.0},
                                                    {"ultimate", 3.5, 6.0}}};
inline constexpr double OTHER_SLOT_REACH = 2.0;
inline constexpr double BOSS_REACH = 3.2;
inline constexpr double COMMON_REACH = 1.6;
inline constexpr double FLIGHT = 0.22;  // lyra's attack orb
inline constexpr std::string_view DUST = "b8a888";

struct PaletteKey {
  std::string group;  // "hero", "boss", "world" or "monster"
  std::string name;
  bool operator==(const PaletteKey&) const = default;
};

// The recipe of an id; empty for an id outside the scheme (a malformed hero or boss id is logged
// once).
HdFx::Recipe layers(std::string_view id);
// Every id: the 40 hero ids, each boss's blow, rage and specials, the common and the world ids.
std::vector<std::string> all_ids();
PaletteKey palette_key(std::string_view id);
// The palette an id is drawn in, by its palette key.
HdFx::EffectPalette palette(std::string_view id);
double reach(std::string_view id);
// The design length of a special (0 for a kind outside the table).
double special_length(std::string_view kind);

// The hero strike recipes: empty for a hero or a slot outside the tables.
HdFx::Recipe hero(std::string_view name, std::string_view slot);

// A boss's recipe: its rage ("enojo"), a special by kind whatever the boss, else its blow (its
// motif, then the base every boss shares). Never empty.
HdFx::Recipe boss(std::string_view id, std::string_view kind);
// The boss's motif (four layers; none for a boss outside the table).
HdFx::Recipe _boss_motif(std::string_view id);
// `count` claw cuts 0.45 m apart across the facing, centred on the target, 0.025 s apart.
HdFx::Recipe _claws(int count, double radius);

// The common combat effects; empty for any other kind.
HdFx::Recipe common(std::string_view kind);
// The ground warning "marca" as drawn at scale 1: its radius and its warning seconds, which the
// bridge stretches to any warning.
inline constexpr double MARK_RADIUS = 3.2;
inline constexpr double MARK_SECONDS = 1.2;

// Installs the catalogue as the effect entry's recipe book.
void install();

// ---- Builders shared by the recipe families ------------------------------------------------

// A layer of `fx` starting `at` seconds from the impact with priority `prio`, the keys of
// `extra` copied over it.
HdFx::EffectLayer _l(std::string_view fx, double at, int prio, const Dict& extra = {});
// The impact burst: a flash, a spark burst and a ground ring, all at `at`.
HdFx::Recipe _hit(double size, double at = 0.0, std::string_view spark = "accent",
                  std::string_view anchor = "target");
HdFx::EffectLayer _light(double at, double energy, double reach, std::string_view anchor = "target",
                         std::string_view color = "main");
HdFx::EffectLayer _dust(double at, double radius, std::string_view anchor = "ground",
                        int count = 14);
// Appends `more` to `recipe`.
void append(HdFx::Recipe& recipe, const HdFx::Recipe& more);

}  // namespace zerav::HdRecipes
