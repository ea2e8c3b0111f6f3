/*
 * Switches attack or gather by kind, ignores other kinds, and keeps enabled true while either flag
 * is on.
 */
#include "scripts/world_services.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zerav {

void AutoPilot::set_kind(std::string_view kind, bool on) {
  if (kind == "attack") attack = on;
  if (kind == "gather") gather = on;
  enabled = attack || gather;
}

}  // namespace zerav
