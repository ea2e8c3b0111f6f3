// The numbers and tests the whole world rests on: the game port, player limits, movement,
// vitals, zone radii, crystal veins, mining and chat, the zone test, flat distance and the name
// and chat cleaners. Client and game server use the same values.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zerav::Rules {

constexpr int PORT = 24565;
constexpr int MAX_PLAYERS = 32;
constexpr double SNAPSHOT_HZ = 20.0;
constexpr double MAP_HALF = 48.0;
constexpr std::array<double, 4> DOMAIN_HALF = {125.0, 125.0, 48.0, 48.0};

constexpr double RUN_SPEED = 6.5;
constexpr double DASH_SPEED = 18.0;
constexpr double DASH_TIME = 0.18;
constexpr double DASH_COOLDOWN = 1.2;
constexpr double DASH_IFRAMES = 0.24;
constexpr double DASH_IFRAMES_VAEL = 0.3;
constexpr double JUMP_VELOCITY = 8.5;
constexpr double DOUBLE_JUMP_VELOCITY = 10.0;
constexpr double COYOTE_TIME = 0.12;
constexpr double AIR_CONTROL = 45.0;
constexpr double FLY_SPEED = 12.0;
constexpr double FLY_SINK = 1.1;
constexpr double FLY_LIFT = 30.0;
constexpr double FLY_TAKEOFF = 2.5;
constexpr double HOLD_TO_FLY = 0.22;
constexpr double MAX_AIR = 100.0;
constexpr double AIR_DRAIN = 24.0;
constexpr double AIR_REGEN = 40.0;
constexpr double MIN_AIR_TO_FLY = 10.0;
constexpr double GRAVITY = 22.0;

constexpr double MAX_HP = 100.0;
constexpr double MAX_CHI = 100.0;
constexpr double CHI_REGEN = 8.0;
constexpr double SAFE_HP_REGEN = 8.0;
constexpr double RESPAWN_TIME = 4.0;

constexpr double SAFE_RADIUS = 12.0;
constexpr double CONTESTED_RADIUS = 10.0;

// The crystal veins; the position in this list is the vein index.
constexpr std::array<glm::vec3, 6> VEINS = {
    glm::vec3{0.0f, 0.0f, -28.0f},   glm::vec3{27.0f, 0.0f, 8.0f},
    glm::vec3{-25.0f, 0.0f, 17.0f},  glm::vec3{422.0f, 0.0f, -19.0f},
    glm::vec3{376.0f, 0.0f, -15.0f}, glm::vec3{397.0f, 0.0f, 29.0f}};

constexpr int CHAT_MAX = 90;
constexpr double CHAT_COOLDOWN = 1.0;
constexpr double MINE_RANGE = 3.2;
constexpr double MINE_TIME = 2.5;
constexpr int MINE_YIELD = 3;
constexpr int VEIN_CHARGES = 5;
constexpr double VEIN_RESPAWN = 20.0;

enum class Zone { SAFE, ROAD, CONTESTED };

// The public game server's host name: a setting (environment ZERAV_ONLINE_HOST, else
// "online_host" in data/settings.json, else the local machine).
std::string online_host();

// Half side of a domain's square; indices outside 0..3 are clamped.
double half_of(int domain);
// Distance on the ground plane (x and z only).
double flat_distance(const glm::vec3& a, const glm::vec3& b);
Zone zone_at(const glm::vec3& point);
// Damage between players needs both ends in CONTESTED zones.
bool can_damage(const glm::vec3& from, const glm::vec3& to);
std::string sanitize_chat(std::string_view raw);
std::string sanitize_name(std::string_view raw);
// A name typed to name another player, cleaned as a join name is; "" when the text holds no
// character a name keeps (cleaning it would give the default name, which names whoever wears it).
std::string typed_name(std::string_view raw);

}  // namespace zerav::Rules
