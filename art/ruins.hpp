// The lotus ponds of the ruins and the domain portals: stone posts with glowing orbs, a lintel,
// a shimmering veil, a coloured light and the destination's name above it.
#pragma once

#include "engine/core/node3d.hpp"
#include "shared/domains.hpp"

namespace zerav::Ruins {

inline constexpr double POND_RADIUS = 3.8;
inline constexpr std::string_view STONE = "5d5468";

void ponds(Node3D& world);
void portal(Node3D& world, const Domains::Portal& data);

}  // namespace zerav::Ruins
