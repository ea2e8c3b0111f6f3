// The eight playable heroes: names, epithets, multipliers, weapon kind, robe colours and weapon
// sockets, plus the reach rule for strikes and the ranged test.
#pragma once

#include "engine/core/value.hpp"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace zerav::Classes {

constexpr std::string_view DEFAULT = "kaelen";
// Cap on a strike's reach stretched by a hero multiplier.
constexpr double MAX_REACH = 11.0;
constexpr double RANGED_FROM = 1.8;

struct Socket {
  std::string_view name;  // socket on the body
  std::string_view bone;  // skeleton bone it follows
};

struct HeroEntry {
  std::string_view id;
  std::string_view name;
  std::string_view title;
  std::string_view role;
  double hp;
  double damage;
  double reach;
  std::string_view weapon;  // sword, orb, spear, dagger, bow, staff, fan
  std::string_view robe;
  std::string_view shade;
  std::string_view trim;
  std::array<Socket, 3> socket_slots;
  size_t socket_count;

  // Socket name to bone, in record order.
  constexpr std::span<const Socket> sockets() const { return {socket_slots.data(), socket_count}; }
};

constexpr std::array<HeroEntry, 8> HEROES = {{
    {"kaelen",
     "Kaelen",
     "Espadachín de Acero",
     "Vanguardia: aguanta en la disputa de vetas",
     1.25,
     1.0,
     1.0,
     "sword",
     "4a4650",
     "2a2630",
     "7a1f26",
     {{{"WeaponSocket_Right", "RightHand"}}},
     1},
    {"lyra",
     "Lyra",
     "Hechicera del Loto",
     "Explosiones de Chi a distancia",
     0.85,
     1.15,
     2.2,
     "orb",
     "4b3a86",
     "2c2358",
     "8a5ad8",
     {{{"OrbSocket", "RightHand"}, {"Hand_L", "LeftHand"}, {"Hand_R", "RightHand"}}},
     3},
    {"thorne",
     "Thorne",
     "Lancero del Dragón",
     "Estocadas largas y persecución",
     1.05,
     1.05,
     1.35,
     "spear",
     "7c2a2c",
     "33202a",
     "c9a24e",
     {{{"SpearSocket", "RightHand"}, {"BackSocket", "Spine2"}}},
     2},
    {"sora",
     "Sora",
     "Sombra del Viento",
     "Ráfaga sobre un objetivo, poca vida",
     0.85,
     1.25,
     0.9,
     "dagger",
     "262630",
     "17171f",
     "5a2f48",
     {{{"DaggerSocket_R", "RightHand"}, {"DaggerSocket_L", "LeftHand"}}},
     2},
    {"vael",
     "Vael",
     "Arquera del Alba",
     "Hostiga de lejos con el arco",
     0.9,
     0.9,
     4.0,
     "bow",
     "d9d5c0",
     "2f5a3c",
     "3f7a50",
     {{{"BowSocket_L", "LeftHand"}, {"QuiverSocket", "Spine2"}, {"ArrowHand_R", "RightHand"}}},
     3},
    {"bram",
     "Bram",
     "Monje del Trueno",
     "Puños de Chi y buena resistencia",
     1.15,
     1.0,
     0.9,
     "staff",
     "c07a26",
     "33304a",
     "7a5326",
     {{{"StaffSocket", "RightHand"}, {"FistSocket_L", "LeftHand"}, {"FistSocket_R", "RightHand"}}},
     3},
    {"mei",
     "Mei",
     "Mística del Jade",
     "Apoyo: energía de jade a media distancia",
     1.0,
     0.9,
     1.8,
     "fan",
     "e6efe6",
     "6fae90",
     "3f9a76",
     {{{"StaffSocket", "RightHand"}, {"FanSocket", "RightHand"}}},
     2},
    {"suyin",
     "Suyin",
     "Taumaturga del Equilibrio",
     "Maga curandera: lanza talismanes de lejos y su sello cura al clan",
     1.05,
     0.92,
     2.2,
     "sword",
     "262b4a",
     "171b33",
     "3fa38f",
     {{{"WeaponSocket_Right", "RightHand"}, {"TalismanSocket", "LeftHand"}}},
     2},
}};

// True when the table holds the id (exact letter case).
bool has(std::string_view id);
// The id when the table holds it, else DEFAULT.
std::string sanitize(std::string_view id);
// The entry of sanitize(id).
const HeroEntry& stats(std::string_view id);
// Reach in metres of one strike: area strikes keep their range; others stretch by the hero's
// multiplier, capped at the larger of the range and MAX_REACH.
double reach(std::string_view id, double range, bool area);
// Same, from a strike record with `range` and `area`.
double reach(std::string_view id, const Dict& row);
// Same, for any strike row type with `range` and `area` members.
template <class Row>
double reach(std::string_view id, const Row& row) {
  return reach(id, static_cast<double>(row.range), static_cast<bool>(row.area));
}
bool ranged(std::string_view id);

}  // namespace zerav::Classes
