// The effect toolkit: short self-cleaning effects in the world (spark bursts, ground rings,
// light pillars, a flight trail, a white hit flash), the shared soft-dot spark material, and
// the floating damage and heal numbers from a small pool of 3D labels kept per world node.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/particles.hpp"
#include "engine/ui/label_3d.hpp"
#include "shared/hit_look.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>

namespace zerav::Effects {

inline constexpr int MAX_NUMBERS_HIGH = 24;  // pool cap on "alto"
inline constexpr int MAX_NUMBERS = 12;       // elsewhere
inline constexpr float NUMBER_RISE = 0.9f;
inline constexpr float NUMBER_DRIFT = 0.3f;
inline constexpr double POP_SECONDS = 0.12;
inline constexpr float SHAKE = 0.012f;
inline constexpr float CRIT_TAG_SCALE = 0.45f;
inline constexpr float NUMBER_HEIGHT = 1.6f;  // above the given point
inline constexpr float FALL_DRIFT = 0.42f;
inline constexpr float FALL_DROP = 0.54f;
inline constexpr float NUMBER_PIXEL = 0.006f;  // metres per font pixel

// A colour from six hex digits, alpha 1 (white when malformed).
glm::vec4 hex(std::string_view six);

void sparks(Node3D& world, const glm::vec3& at, const glm::vec4& color, int amount = 18);
void burst(Node3D& world, const glm::vec3& at, const glm::vec4& color, float reach);
void pillar(Node3D& world, const glm::vec3& at, const glm::vec4& color, float radius);
// Returned switched off; the caller turns it on and off.
render::CPUParticles3D& trail(Node3D& parent, const glm::vec4& color, float height);
void flash(Node3D& model);
// A new additive soft-dot particle material in `color` (keeps particle scale).
std::shared_ptr<render::StandardMaterial> spark(const glm::vec4& color);

// The cap of the pool by the profile in force.
int max_numbers();
ui::Label3D& damage_number(Node3D& world, const glm::vec3& at, const HitLook::Look& look);
// Live (shown) labels of the world's pool.
int number_count(const Node3D& world);
// Every label of the pool, shown or idle.
int pool_size(const Node3D& world);

}  // namespace zerav::Effects
