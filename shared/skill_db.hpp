// The technique catalogue: twelve techniques per hero, the four-slot loadout with its default
// per hero, each hero's named ultimate, and the selection of the targets a technique's strike hits.
#pragma once

#include "engine/core/value.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::Skills {

constexpr int COUNT = 12;  // techniques per hero
// The four strike slots a loadout fills, in order.
constexpr std::array<std::string_view, 4> SLOTS = {"attack", "skill", "whirl", "bolt"};

struct Technique {
  std::string_view name;  // unique over all heroes
  std::string_view shape;
  std::array<std::string_view, 2> tag_slots;
  size_t tag_count;

  constexpr std::span<const std::string_view> tags() const { return {tag_slots.data(), tag_count}; }
};

struct HeroTechniques {
  std::string_view hero;
  std::array<Technique, COUNT> techniques;
};
extern const std::array<HeroTechniques, 8> SKILLS;

struct Shape {
  std::string_view name;
  double radius;  // metres
  double angle;   // full opening, degrees
  int max_targets;
};
constexpr std::array<Shape, 5> SHAPES = {{{"cone", 3.4, 110.0, 5},
                                          {"circle", 3.6, 360.0, 8},
                                          {"line", 9.0, 18.0, 5},
                                          {"ground_zone", 3.0, 360.0, 8},
                                          {"single", 0.0, 0.0, 1}}};

struct DefaultLoadout {
  std::string_view hero;
  std::array<int, 4> indices;  // attack, skill, whirl, bolt
};
constexpr std::array<DefaultLoadout, 8> LOADOUT = {{{"kaelen", {0, 8, 1, 2}},
                                                    {"lyra", {0, 7, 2, 6}},
                                                    {"thorne", {0, 7, 4, 6}},
                                                    {"sora", {0, 6, 1, 3}},
                                                    {"vael", {2, 6, 1, 0}},
                                                    {"bram", {0, 7, 1, 6}},
                                                    {"mei", {0, 9, 1, 5}},
                                                    {"suyin", {0, 6, 1, 3}}}};

struct UltimateName {
  std::string_view hero;
  std::string_view name;
};
constexpr std::array<UltimateName, 8> ULTIMATES = {{{"kaelen", "Juicio del Filo Abisal"},
                                                    {"lyra", "Floración del Loto Celestial"},
                                                    {"thorne", "Ciclón de Lanza Imperial"},
                                                    {"sora", "Eclipse de Dagas Sombrías"},
                                                    {"vael", "Lluvia Estelar del Alba"},
                                                    {"bram", "Cataclismo del Trueno Ancestral"},
                                                    {"mei", "Danza de Jade y Brisa Divina"},
                                                    {"suyin", "Gran Sello del Taiji"}}};

// The ultimate strike of every hero.
struct UltimateSpec {
  double damage;  // base damage
  double atk;     // multiplier of the caster's attack
  double radius;  // of its area, metres
  int max_targets;
  double range;  // reach, metres
};
constexpr UltimateSpec ULTIMATE = {140.0, 6.0, 7.0, 12, 8.0};
constexpr double ULTIMATE_FULL = 100.0;
constexpr double CHARGE_PER_HIT = 4.0;
// Damage factor of a strike whose technique has an area shape.
constexpr double AREA_FACTOR = 0.75;

// Target selection measures.
constexpr double GROUND_ZONE_RADIUS = 3.0;
constexpr double CLOSE_RANGE =
    0.6;  // a candidate this near (plus its radius) is never out of angle

bool has(std::string_view hero);
// The hero's ultimate name; "" for a hero outside the table.
std::string_view ultimate(std::string_view hero);
// The technique entry (id, name, aoe_shape, is_aoe, aoe_radius, aoe_angle, max_targets, tags) of
// the hero's technique at index 0..11; a hero outside the table reads as the default hero, an
// index outside 0..11 gives an empty record.
Dict entry(std::string_view hero, int index);
// The entry in `slot` of full_loadout(hero, loadout); empty for a slot outside the four.
Dict equipped(std::string_view hero, std::string_view slot, const Dict& loadout = {});
// The loadout (whole indices, slot order) when it holds exactly the four slots with distinct
// whole indices 0..11, else a copy of the hero's default.
Dict full_loadout(std::string_view hero, const Dict& loadout);
// The loadout with `index` in `slot`; a slot that held the index takes the slot's former one.
// Empty when the hero, the slot or the index lies outside the tables.
Dict equip(std::string_view hero, const Dict& loadout, std::string_view slot, int64_t index);
// The number of the hero's techniques of an area shape.
int aoe_count(std::string_view hero);

struct TargetResult {
  std::vector<int> hits;  // indices into the candidate points, nearest first
  glm::vec3 center{0.0f};
};
// The candidates a strike of `skill` hits from `from` with the caster's reach; `radii` gives
// body radii by index (0 beyond its end).
TargetResult targets(const Dict& skill, glm::vec3 from, double reach,
                     std::span<const glm::vec3> points, std::span<const double> radii = {});

}  // namespace zerav::Skills
