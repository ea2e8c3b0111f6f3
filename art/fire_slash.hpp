// Melee slashes: a glowing crescent that sweeps ahead of the striker, a cross of crescents for
// a skill, a wide ground ring and cracks for an ultimate, a straight thrust on every third basic
// attack, ground scars, hot flares at hit points, a rim glow over struck monsters and the spark
// burst of critical hits. Everything is drawn under `world`, casts no shadow and frees itself.
//
// Sections: tones and tables, plans, strips, drawing, caches.
#pragma once

#include "engine/core/node3d.hpp"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace zerav::FireSlash {

inline constexpr glm::vec3 EDGE_TONE{1.0f, 0.42f, 0.08f};
inline constexpr std::string_view TAIL_TONE = "8a3cff";
inline constexpr float HDR_CORE = 2.6f;
inline constexpr float REVEAL_SOFT = 0.18f;
inline constexpr int SEGMENTS = 18;
inline constexpr int RING_SEGMENTS = 48;
inline constexpr double SWEEP_SECONDS = 0.12;
inline constexpr double FADE_SECONDS = 0.32;
inline constexpr double FLARE_SECONDS = 0.28;
inline constexpr double SCAR_SECONDS = 0.75;
inline constexpr size_t MAX_LIVE = 14;
inline constexpr float THRUST_MIN = 2.5f;
inline constexpr float THRUST_MAX = 9.0f;
inline constexpr double THRUST_SECONDS = 0.45;
inline constexpr float SHOWN = 1.18f;  // `progress` of a line that shows at once
// Built meshes kept at most: flares and lines are keyed by their lengths, so an unbounded
// cache would keep growing over a long fight.
inline constexpr size_t MAX_MESHES = 96;
inline constexpr std::string_view SLASH_SHADER = "assets/shaders/vfx/blade_slash.glsl";
inline constexpr std::string_view RIM_SHADER = "assets/shaders/vfx/rim_hit.glsl";
inline constexpr std::string_view CRIT_EFFECT = "data/vfx/chispa_critica.json";

struct Shape {
  bool horizontal = false;
  bool cross = false;
  float tilt = 0.0f;
  float size = 1.0f;
  float arc = 0.0f;
  float width = 0.0f;
  float scar = 0.0f;
  bool thrust = false;
};
struct ThrustPlan {
  float length = THRUST_MIN;
  float yaw = 0.0f;
};
struct RimLook {
  float power = 2.0f;
  float intensity = 2.6f;
  double seconds = 0.16;
};
struct FinalePlan {
  float ring_radius = 3.0f;
  float ring_width = 0.32f;
  double ring_seconds = 0.45;
  double crack_delay = 0.5;
  float crack_length = 6.6f;
  int embers = 5;
};
// One triangle strip: inner and outer vertex by turns.
struct Strip {
  std::vector<glm::vec3> vertices;
  std::vector<glm::vec4> colors;
  std::vector<glm::vec2> uvs;
};

Shape sweep_for(std::string_view kind, int hit);
ThrustPlan thrust_plan(const glm::vec3& from, const glm::vec3& to);
RimLook rim_look(bool crit);
FinalePlan finale_plan(float r);

Strip crescent(float radius, float width, float arc, int segments,
               const glm::vec3& color = glm::vec3(1.0f, 0.8f, 0.4f));
// The same hue at 35 % of the saturation and full value.
glm::vec3 core_color(const glm::vec3& color);
float reveal(float progress, float u);

void slash(Node3D& world, const glm::vec3& at, float yaw, const glm::vec3& color,
           std::string_view kind, int hit);
void thrust(Node3D& world, const glm::vec3& from, const glm::vec3& to, const glm::vec3& color);
void scar(Node3D& world, const glm::vec3& ground, float yaw, const glm::vec3& color,
          std::string_view kind);
// Returns the delay of the cracks, 0.5 s.
double finale(Node3D& world, const glm::vec3& ground, float yaw, const glm::vec3& color);
void flare(Node3D& world, const glm::vec3& at, const glm::vec3& color, float size = 1.0f);
void hit_glow(Node3D& model, const glm::vec3& color, bool crit);
void crit_spark(Node3D& world, const glm::vec3& at);

// Nodes of this module alive now (freed ones dropped first).
size_t live_count();
size_t mesh_cache_size();

}  // namespace zerav::FireSlash
