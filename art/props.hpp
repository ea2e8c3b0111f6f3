// The scenery props of every domain, built procedurally from the kit's primitives and the nature
// module's boulders, crowns and materials: rocks, pines, blossom trees, stone lanterns, the gate,
// temples and broken pillars. Each call returns a new tree with its foot at the origin and its
// front toward +z; no node carries behaviour, so static batching can merge the parts.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/node3d.hpp"

namespace zerav::Props {

inline constexpr std::string_view BARK = "4a3228";
inline constexpr std::string_view STONE = "8d877e";
inline constexpr std::string_view STONE_DARK = "625e5a";
inline constexpr std::string_view ROOF = "2f4d52";
inline constexpr std::string_view LACQUER = "8e2f24";
inline constexpr std::string_view GOLD = "c9a24e";

// A new prop of `kind` ("rock", "pine", "blossom_tree", "lantern", "gate", "temple", "pillar");
// any other kind gives an empty root.
std::unique_ptr<Node3D> build(std::string_view kind, int variant);

}  // namespace zerav::Props
