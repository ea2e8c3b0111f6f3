// The four domains laid along the x axis: centres, names, refuges, portals and ponds.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <string_view>

namespace zerav::Domains {

constexpr double SPACING = 400.0;
constexpr std::array<glm::vec3, 4> CENTERS = {
    glm::vec3{0.0f, 0.0f, 0.0f}, glm::vec3{400.0f, 0.0f, 0.0f}, glm::vec3{800.0f, 0.0f, 0.0f},
    glm::vec3{1200.0f, 0.0f, 0.0f}};
constexpr std::array<std::string_view, 4> NAMES = {"Valle de Cristal Zerav", "Ruinas del Loto",
                                                   "Cisterna Astral", "Sanctum Oculto"};
constexpr std::array<std::string_view, 4> REFUGES = {
    "Refugio de Paz", "Refugio del Loto", "Estanque de la Cisterna", "Umbral del Sanctum"};
constexpr double PORTAL_RADIUS = 1.4;

struct Portal {
  glm::vec3 at;
  glm::vec3 arrive;
  int to;
};
// Entry i is the portal that stands in domain i; their count is the first room domain.
constexpr std::array<Portal, 2> PORTALS = {Portal{{0.0f, 0.0f, 8.5f}, {400.0f, 0.0f, -4.5f}, 1},
                                           Portal{{400.0f, 0.0f, -8.5f}, {0.0f, 0.0f, 4.5f}, 0}};

constexpr std::array<glm::vec3, 4> PONDS = {
    glm::vec3{411.0f, 0.0f, -23.0f}, glm::vec3{379.0f, 0.0f, 9.0f}, glm::vec3{419.0f, 0.0f, 12.0f},
    glm::vec3{415.0f, 0.0f, 27.0f}};

// x / 400 rounded (halves away from zero) and clamped to 0..3.
int index_of(const glm::vec3& point);
bool is_room(const glm::vec3& point);
glm::vec3 center_of(const glm::vec3& point);

}  // namespace zerav::Domains
