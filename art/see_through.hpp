// Stone that opens around the local player: a material on the see-through stone shader, which
// reads the player's chest point from one global shader parameter set every frame, so moving
// the point costs one write however many stones there are.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <optional>
#include <string_view>

#include "engine/render/material.hpp"

namespace zerav::SeeThrough {

inline constexpr std::string_view FOCUS = "zerav_focus";
inline constexpr float CHEST = 1.1f;
inline constexpr glm::vec3 NOWHERE{0.0f, -10000.0f, 0.0f};

// One shared material per colour (six hex digits): "albedo" that colour, "grain" the kit's
// grain normal texture.
std::shared_ptr<render::ShaderMaterial> stone(std::string_view hex);
// The local player's feet, or none: the focus goes to the chest above them, or NOWHERE.
void focus(const std::optional<glm::vec3>& feet);

}  // namespace zerav::SeeThrough
