// The pool of effect-pack scenes: finished copies of a scene wait hidden under the world node
// they were made for and are played again there, so a fight full of critical hits does not
// make the hit spark again and again; and the tuning of every pack scene to the graphics
// profile in force (its quality level, and no lights below "alto").
#pragma once

#include "engine/core/node3d.hpp"
#include "vfx/pack_scene.hpp"

#include <glm/vec3.hpp>

#include <cstddef>

namespace zerav::FxPool {

inline constexpr size_t MAX_IDLE = 8;  // idle copies kept per scene

// A playing copy of the scene at `at` (a world point) under `world`: an idle one made for
// this world, else a new one. Null when the world is missing or not in the tree.
PackScene* play(PackKind scene, Node3D* world, const glm::vec3& at);
// Sets the instance's quality level by the profile in force and hides its lights unless the
// profile allows effect lights.
void tune(PackScene& instance);
// Idle copies of the scene that still exist.
size_t idle_count(PackKind scene);

}  // namespace zerav::FxPool
