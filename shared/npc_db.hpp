// The six people of the refuge: names and titles, where they stand, the hero body and weapon
// skin they wear, the service their dialogue offers and what they say.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <string_view>

#include "engine/core/value.hpp"

namespace zerav::NpcDb {

inline constexpr double TALK_RANGE = 3.0;

struct Npc {
  std::string_view id;
  std::string_view name;
  std::string_view title;
  std::string_view zone;
  std::string_view role;
  std::string_view service;  // "" for none
  glm::vec3 pos;
  std::string_view look;  // hero id
  std::string_view skin;  // weapon skin id
  std::array<std::string_view, 2> lines;
  std::string_view locked;
};

// clang-format off
inline constexpr std::array<Npc, 6> TABLE = {{
    {"shen_yun", "Maestro Shen Yun", "Guardián del Refugio", "Refugio de Paz",
     "Crónica y movimiento", "", {-2.5f, 0.0f, -5.0f}, "bram", "reliquia",
     {"El valle respira cristal; aprendé a respirar con él.",
      "Un paso firme vale más que mil golpes apurados, discípulo."},
     "Todavía no estás listo. Volvé cuando tu cultivo lo permita."},
    {"drakkon", "Drakkon", "Forjador de Hierro Abisal", "Patio de la Fragua",
     "Fragua y cosméticos", "forge", {6.5f, 0.0f, -2.0f}, "kaelen", "dragon",
     {"El hierro abisal canta cuando lo golpeás en el momento justo.",
      "Traeme acero y cristal, y te devuelvo una leyenda."},
     "Mi fragua no templa para manos verdes. Crecé un poco más."},
    {"lin_yue", "Dama Lin Yue", "Tejedora de Meridianos", "Pabellón del Loto",
     "Meridianos y Pergaminos", "meridian", {-6.5f, 0.0f, -1.0f}, "mei", "loto",
     {"Cada meridiano abierto es un río nuevo para tu chi.",
      "Los pergaminos no se leen con los ojos, sino con el aliento."},
     "Tus canales todavía no soportan lo que viene. Preparate."},
    {"jin_bao", "Mercader Jin Bao", "Intendente del Mercado", "Plaza del Refugio",
     "Oro y suministros", "shop", {5.0f, 0.0f, 4.5f}, "lyra", "imperio",
     {"Pociones frescas, bienes de fragua y precios honestos, casi siempre.",
      "El oro va y viene, pero una poción a tiempo te salva la vida."},
     "Todavía no tengo nada para vos. Volvé más adelante, amigo."},
    {"vane", "Vane el Rastreador", "Vigía de la Frontera", "Límite del Valle",
     "Caza, disputa y encargos", "board", {10.5f, 0.0f, -10.5f}, "thorne", "jade",
     {"Las manadas huelen el miedo. No les des el gusto.",
      "Si buscás trabajo, el tablón de encargos nunca está vacío."},
     "La frontera te comería vivo. Volvé cuando seas más fuerte."},
    {"anciano_corvo", "Anciano Corvo", "Custodio del Sanctum", "Umbral de la Cisterna Astral",
     "Pilares del Valle", "pillars", {-11.0f, 0.0f, -10.5f}, "sora", "sombra",
     {"Los pilares recuerdan a cada guardián que los sostuvo.",
      "El sello es viejo como el valle, y igual de paciente."},
     "Los pilares no responden a quien no los honra. Todavía no."},
}};
// clang-format on

// The entry of an id, nullptr for none.
const Npc* find(std::string_view id);
// The NPC the player counts as near at a point: the last in table order within TALK_RANGE
// (flat distance); nullptr for none.
const Npc* near(const glm::vec3& point);
// The entry as a record with the keys name, title, zone, role, pos, look, skin, service, lines
// and locked.
Dict entry(const Npc& npc);
// Every entry by id, in table order.
Dict npcs();

}  // namespace zerav::NpcDb
