// Glowing energy shapes: an open light column on the aura shader, a flat ground rune on the
// rune shader, lightning arcs, and the energy explosion that ends a spell cast. Columns and
// runes belong to their caller, who animates their material's "tint" and "strength" and frees
// them; arcs and explosions clean up after themselves.
#pragma once

#include "art/energy_shapes.hpp"
#include "engine/core/node3d.hpp"
#include "engine/core/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <string_view>

namespace zerav::Energy {

inline constexpr std::string_view AURA_SHADER = "assets/shaders/vfx/aura.glsl";
inline constexpr std::string_view RUNE_SHADER = "assets/shaders/vfx/rune.glsl";
inline constexpr int COLUMN_SIDES = 24;
inline constexpr float COLUMN_TOP = 0.7f;  // top radius share of the foot's
inline constexpr float RUNE_LIFT = 0.1f;   // above the given point

// Points are in the frame of the node the shape is added under.

// An open tube (no caps) whose base stands on `foot`. Its material is its own.
render::MeshInstance3D& column(Node3D& parent, const glm::vec3& foot, const glm::vec4& color,
                               float radius, float tall, float strength = 1.0f);
// A flat square of side 2 x radius, 0.1 m above `at`. Its material is its own.
render::MeshInstance3D& rune(Node3D& parent, const glm::vec3& at, const glm::vec4& color,
                             float radius, float strength = 1.0f);
// A lightning arc under `node` between two points, freed after `life` seconds.
void arc(Node3D& node, const glm::vec3& from, const glm::vec3& to, const glm::vec4& color,
         float width = 0.09f, double life = 0.3);
// A column, a rune, a ring burst, three arcs and a spark shower at `at`, gone after 0.8 s.
// `rng` draws the arcs' directions.
void explosion(Node3D& world, const glm::vec3& at, const glm::vec4& color, float radius,
               RandomSource& rng);

// These shapes as the world's pieces see them (install it with EnergyShapes::install).
EnergyShapes& shapes();

// The shader material of a column or rune (null for another node).
render::ShaderMaterial* material_of(render::MeshInstance3D& view);
// Sets a column's or rune's "strength"; owners tween it.
void _fade(float value, render::ShaderMaterial& material);
float strength_of(const render::ShaderMaterial& material);

}  // namespace zerav::Energy
