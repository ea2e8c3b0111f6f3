// The glowing energy shapes the world's own pieces use (columns, ground runes, lightning arcs,
// the casts' explosions),
// drawn by the effects layer above: it installs its implementation at start-up. Without one
// (tools, tests of this folder alone) the pieces simply go without them.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/node3d.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

class EnergyShapes {
 public:
  virtual ~EnergyShapes() = default;
  // Points in the frame of `parent`. Columns and runes belong to the caller, their material
  // is their own and takes "tint" and "strength"; arcs free themselves.
  virtual render::MeshInstance3D& column(Node3D& parent, const glm::vec3& foot,
                                         const glm::vec4& color, float radius, float tall,
                                         float strength) = 0;
  virtual render::MeshInstance3D& rune(Node3D& parent, const glm::vec3& at, const glm::vec4& color,
                                       float radius, float strength) = 0;
  virtual void arc(Node3D& node, const glm::vec3& from, const glm::vec3& to, const glm::vec4& color,
                   float width, double life) = 0;
  // The energy explosion that ends a spell cast, at `at` (in the frame of `world`); it cleans
  // up after itself.
  virtual void explosion(Node3D& world, const glm::vec3& at, const glm::vec4& color,
                         float radius) = 0;

  static EnergyShapes* installed();
  static void install(EnergyShapes* shapes);
  // Sets a column's or rune's shader parameter (nothing for another view).
  static void set(render::MeshInstance3D* view, std::string_view name, render::UniformValue value);
};

}  // namespace zerav
