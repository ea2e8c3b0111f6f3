// The travel network: the travel stone of each refuge, an altar in each field region and a node
// at each built field spot; which a player has discovered, the price of a trip, the checks of a
// trip and of a return scroll in a fixed order with a message code for the first failure, and
// the portals between domains gated by level and by the chronicle.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/value.hpp"
#include "shared/rules.hpp"

namespace zerav::Teleports {

inline constexpr double CAST_TIME = 3.0;
inline constexpr double SCROLL_CAST = 1.5;
inline constexpr double COOLDOWN = 5.0;
inline constexpr double COMBAT_LOCK = 5.0;
inline constexpr double PVP_LOCK = 15.0;
inline constexpr double BOSS_RADIUS = 30.0;
inline constexpr double PVP_SPOT_WAIT = 20.0;
inline constexpr int64_t ALL_DONE = int64_t{1} << 20;
inline constexpr double UNLOCK_RADIUS = 14.0;
inline constexpr int64_t COST_SPOT = 5;
inline constexpr int64_t COST_WAYPOINT = 10;
inline constexpr int64_t COST_DOMAIN = 30;
inline constexpr double WAYPOINT_RADIUS = 30.0;
inline constexpr double WAYPOINT_CLEARANCE = Rules::CONTESTED_RADIUS + 3.0;
inline constexpr double SPOT_SETBACK = 6.0;
inline constexpr glm::vec3 STONE_OFFSET{-5.0f, 0.0f, 4.0f};
inline constexpr double PUSH_BACK = 1.2;  // beyond the portal's radius

struct DomainQuest {
  int domain;
  std::string_view quest;
};
inline constexpr std::array<DomainQuest, 1> DOMAIN_QUESTS = {{{1, "c4_guardian"}}};

struct Message {
  std::string_view code;
  std::string_view text;
};
inline constexpr std::array<Message, 15> MESSAGES = {{
    {"NO_SESSION", "No hay sesión"},
    {"INVALID_NODE", "Ese destino no existe"},
    {"NODE_LOCKED", "Todavía no descubriste ese lugar: acercate una vez"},
    {"IN_ROOM", "No se puede viajar desde una sala"},
    {"IN_COMBAT", "Estás en combate: esperá unos segundos"},
    {"ON_COOLDOWN", "El viaje todavía se está enfriando"},
    {"ALREADY_CASTING", "Ya estás canalizando un viaje"},
    {"NO_GOLD", "No te alcanza el oro"},
    {"IN_PVP", "Peleaste contra otro jugador: no podés viajar por unos segundos"},
    {"BOSS_HERE", "No podés teletransportarte en plena pelea con un jefe"},
    {"BOSS_THERE", "Hay una pelea con un jefe en ese lugar: llegá caminando"},
    {"NO_SCROLL", "No tenés Pergaminos de Retorno: Jin Bao los vende en el Refugio"},
    {"LOW_LEVEL", "Esa zona todavía es de nivel más alto que el tuyo"},
    {"PVP_SPOT_WAIT", "Ese spot está en zona de disputa: esperá 20 s desde tu último viaje"},
    {"NO_QUEST", "Ese dominio se abre al avanzar en la Crónica"},
}};

// The nodes: the two stones, then the altars, then the spot nodes. Each is a record with id,
// kind, name_es, domain, at, center, zone_id, spot_id, min_level, pvp and radius. Copies: the
// list is built again after the data tables are reloaded. find gives an empty record for an
// unknown id.
List nodes();
Dict find(std::string_view id);
List sanitize_visited(const Value& raw);
bool unlocked(const List& visited, const Dict& node);
std::vector<std::string> discovered(const glm::vec3& position);
int64_t cost(int from_domain, const Dict& node);
std::string check(const Dict& request);
std::string check_return(const Dict& request);
double wait_left(const Dict& node, double since_travel);
std::string return_to(const glm::vec3& point);
glm::vec3 push_back(const glm::vec3& point, const glm::vec3& refuge);
int entry_level(int domain);
std::string portal_check(int level, int to_domain, int64_t quest_step = ALL_DONE);
std::string portal_message(int to_domain, int level = 0, int64_t quest_step = ALL_DONE);
std::string domain_quest(int domain);
bool quest_done(int64_t quest_step, int domain);
std::string quest_title(int domain);
std::string message(std::string_view code);

}  // namespace zerav::Teleports
