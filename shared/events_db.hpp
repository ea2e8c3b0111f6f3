// Timed rooms with their daily allowance, meditation, the valley boss event, its slams and the
// contested chest.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/value.hpp"

namespace zerav::Events {

struct Room {
  std::string_view id;
  std::string_view name;
  int domain;
  int level;    // least character level to enter
  int seconds;  // daily allowance
  std::string_view text;
};

constexpr std::array<Room, 2> ROOMS = {
    Room{"cistern", "Cisterna Astral", 2, 5, 600,
         "Experiencia y Flujo Vital cada 5 s, con lobos densos."},
    Room{"sanctum", "Sanctum Oculto", 3, 10, 300,
         "Guardianes: materiales de Fragua y Pergaminos."}};
// nullptr for an unknown id.
const Room* room(std::string_view id);

constexpr std::array<int, 2> WARNINGS = {60, 15};

constexpr double MEDITATE_EVERY = 5.0;
constexpr int MEDITATE_FLOW = 6;
constexpr double MEDITATE_XP = 0.002;

constexpr std::string_view BOSS_NAME = "Jefe del Valle";
constexpr glm::vec3 BOSS_SPOT = {20.0f, 0.0f, -20.0f};
constexpr double BOSS_FIRST = 120.0;
constexpr double BOSS_EVERY = 600.0;
constexpr double BOSS_WARNING = 30.0;
constexpr int BOSS_XP_MULT = 40;
constexpr double BOSS_SHARE = 0.6;

constexpr double SLAM_EVERY = 7.0;
constexpr double SLAM_DELAY = 1.6;
constexpr double SLAM_RADIUS = 4.5;
constexpr double SLAM_DAMAGE = 30.0;

constexpr double CHEST_SECONDS = 30.0;
constexpr double CHEST_RADIUS = 6.0;

// Seconds left in room `id` today; a record of another day counts as untouched. An unknown room
// has no allowance (0).
double room_left(const Dict& state, std::string_view id, std::string_view today);
// A new record after `seconds` were spent in room `id` today.
Dict spend(const Dict& state, std::string_view id, std::string_view today, double seconds);

// The player who held the chest longest, in insertion order (a tie goes to the first); 0 when
// nobody held it for any time.
int64_t chest_winner(const std::vector<std::pair<int64_t, double>>& held);
// The same for a record keyed by player id texts; keys that are not whole numbers are skipped.
int64_t chest_winner(const Dict& held);

}  // namespace zerav::Events

namespace zerav {
namespace EventsDb = Events;
}
