// The task board kept by Vane: each day five tasks of a pool of eight (hunting, mining and
// delivery jobs) that a player takes, works off and turns in, and four weekly goals that pay
// once each. The day's offers come from a hash of the day, so every player sees the same five.
//
// Sections: constants and tables, results, transitions, texts and sanitizing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "shared/rewards.hpp"

namespace zerav::BoardRules {

// ---- Constants and tables --------------------------------------------------------------------

inline constexpr int DAILY_LIMIT = 5;
inline constexpr int ACTIVE_MAX = 3;
inline constexpr int OFFER_COUNT = 5;
inline constexpr std::string_view BOARD_NPC = "vane";
inline constexpr std::string_view BOARD_EVENT = "board";
// Longest day and week text kept by sanitize.
inline constexpr size_t DAY_CHARS = 10;

inline constexpr std::string_view HUNT = "hunt";
inline constexpr std::string_view MINE = "mine";
inline constexpr std::string_view DELIVER = "deliver";

using Rewards::Amount;
using Rewards::Reward;  // an empty key ends the list

struct Task {
  std::string_view id;
  std::string_view kind;
  std::string_view event;  // hunting and mining tasks
  std::string_view item;   // deliveries: the material handed over
  int64_t goal = 0;
  std::string_view title;
  Reward reward{};
};

inline constexpr std::array<Task, 8> POOL = {{
    {"lobos",
     HUNT,
     "wolf",
     "",
     12,
     "Limpiar el sendero de lobos",
     {{{"gold", 30}, {"crystals", 15}}}},
    {"manada",
     HUNT,
     "wolf",
     "",
     25,
     "Romper la manada del campamento",
     {{{"gold", 60}, {"potion_hp", 3}}}},
    {"guardianes",
     HUNT,
     "golem",
     "",
     2,
     "Quebrar Guardianes de cristal",
     {{{"gold", 50}, {"steel", 6}}}},
    {"cristal",
     MINE,
     "mined",
     "",
     25,
     "Cristal para las lámparas del Refugio",
     {{{"gold", 35}, {"potion_chi", 3}}}},
    {"veta_rica",
     MINE,
     "mined",
     "",
     45,
     "Cargamento de la veta rica",
     {{{"gold", 70}, {"scrolls", 1}}}},
    {"hierro",
     DELIVER,
     "",
     "steel",
     8,
     "Hierro Abisal para Drakkon",
     {{{"gold", 60}, {"crystals", 20}}}},
    {"hierbas",
     DELIVER,
     "",
     "herbs",
     4,
     "Hierbas para la enfermería",
     {{{"gold", 40}, {"potion_hp", 2}, {"potion_chi", 2}}}},
    {"tributo",
     DELIVER,
     "",
     "crystals",
     30,
     "Tributo de cristal a los sellos",
     {{{"gold", 80}, {"scrolls", 1}}}},
}};

struct Weekly {
  std::string_view id;
  std::string_view event;
  int64_t goal = 0;
  std::string_view title;
  Reward reward{};
};

inline constexpr std::array<Weekly, 4> WEEKLY = {{
    {"sem_encargos",
     "board",
     15,
     "Entregar 15 encargos del tablero",
     {{{"gold", 300}, {"scrolls", 3}}}},
    {"sem_lobos", "wolf", 150, "Cazar 150 lobos espirituales", {{{"gold", 200}, {"steel", 20}}}},
    {"sem_guardianes",
     "golem",
     12,
     "Derrotar 12 Guardianes de cristal",
     {{{"gold", 250}, {"crystals", 80}}}},
    {"sem_cristal",
     "mined",
     300,
     "Extraer 300 Cristal Zerav",
     {{{"gold", 200}, {"potion_hp", 10}, {"potion_chi", 10}}}},
}};

using Rewards::Name;
inline constexpr std::array<Name, 3> ITEM_NAMES = {
    {{"steel", "Hierro Abisal"}, {"herbs", "Hierbas Espirituales"}, {"crystals", "Cristal Zerav"}}};
inline constexpr std::array<Name, 7> REWARD_NAMES = {{
    {"gold", "de oro"},
    {"crystals", "Cristal Zerav"},
    {"steel", "Hierro Abisal"},
    {"scrolls", "Pergaminos de Técnica"},
    {"herbs", "Hierbas Espirituales"},
    {"potion_hp", "Pociones de vida"},
    {"potion_chi", "Pociones de chi"},
}};

inline constexpr std::string_view NOT_OFFERED = "Ese encargo no está en el tablero de hoy";
inline constexpr std::string_view ALREADY = "Ya tenés ese encargo";
inline constexpr std::string_view DONE_TODAY = "Ese encargo ya lo entregaste hoy";
// Templates: TOO_MANY is filled with ACTIVE_MAX, LIMIT with DAILY_LIMIT, MISSING with the amount
// still missing and the material's name (too_many(), limit(), missing()).
inline constexpr std::string_view TOO_MANY = "Ya tenés {} encargos tomados: entregá o dejá alguno";
inline constexpr std::string_view LIMIT =
    "Llegaste a los {} encargos de hoy. El tablero se renueva mañana";
inline constexpr std::string_view NOT_TAKEN = "No tenés ese encargo";
inline constexpr std::string_view NOT_READY = "Todavía no está completo";
inline constexpr std::string_view MISSING = "Te falta: {} {}";
std::string too_many();
std::string limit();
std::string missing(int64_t amount, std::string_view item);

// ---- Results ---------------------------------------------------------------------------------

struct Outcome {
  Dict state;         // the new state, or the unchanged input on refusal
  std::string error;  // "" on success
};
struct TurnIn {
  Dict state;
  Dict reward;  // empty on refusal
  Dict cost;    // a delivery's material and whole goal; empty otherwise
  std::string error;
};
struct Claim {
  Dict state;
  Dict reward;  // empty on refusal
};

// ---- Transitions -----------------------------------------------------------------------------
//
// The board state: `day`, `week`, `offers` (ids), `taken` (id -> progress), `done` (ids),
// `count`, `weekly` (goal id -> progress), `weekly_claimed` (ids). `have` is a record from
// material key to the amount the player holds.

Dict new_state();
// The Monday of the day's week ("2026-12-27" gives "2026-12-21"); "" unless the day is three
// hyphen-joined whole numbers.
std::string week_of(std::string_view day);
std::vector<std::string> offers_for(std::string_view day);
[[nodiscard]] Dict roll(const Dict& state, std::string_view today);
const Task* task(std::string_view id);
const Weekly* weekly_goal(std::string_view id);
// As records (empty for an unknown id).
Dict find(std::string_view id);
Dict find_weekly(std::string_view id);
using Rewards::reward_record;

std::string take_problem(const Dict& state, std::string_view id);
[[nodiscard]] Outcome take(const Dict& state, std::string_view id);
[[nodiscard]] Outcome drop(const Dict& state, std::string_view id);
[[nodiscard]] Dict advance(const Dict& state, std::string_view event, int64_t amount = 1);
std::string turn_in_problem(const Dict& state, std::string_view id, const Dict& have);
[[nodiscard]] TurnIn turn_in(const Dict& state, std::string_view id, const Dict& have);
bool can_claim_weekly(const Dict& state, std::string_view id);
[[nodiscard]] Claim claim_weekly(const Dict& state, std::string_view id);
// Held tasks that can be turned in plus weekly goals that can be claimed (the board badge).
int pending(const Dict& state, const Dict& have);

// ---- Texts and sanitizing --------------------------------------------------------------------

std::string describe(const Dict& reward);
std::string goal_text(const Task& entry);
Dict sanitize(const Value& raw);

}  // namespace zerav::BoardRules
