// The scenery props of every domain: rocks, pines, blossom trees, stone lanterns, the gate,
// temples and broken pillars. An optional model file (assets/models/<kind>.glb) stands in for a
// kind, fitted to a fixed size for the kinds of the fitting table; otherwise the prop is built
// from the kit's primitives and the nature module's boulders, crowns and materials. Each call
// returns a new tree with its foot at the origin and its front toward +z; no node carries
// behaviour, so static batching can merge the parts.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"

namespace zerav::Props {

inline constexpr std::string_view BARK = "4a3228";
inline constexpr std::string_view STONE = "8d877e";
inline constexpr std::string_view STONE_DARK = "625e5a";
inline constexpr std::string_view ROOF = "2f4d52";
inline constexpr std::string_view LACQUER = "8e2f24";
inline constexpr std::string_view GOLD = "c9a24e";

// How a model file of a kind is fitted: the height and width it is scaled to (the smaller
// factor wins) and whether it keeps its own materials (else every surface takes the scan
// material).
struct Fit {
  std::string_view kind;
  double height, width;
  bool own_materials;
};
inline constexpr std::array<Fit, 4> FITS = {{{"lantern", 2.2, 100.0, true},
                                             {"rock", 1.7, 2.3, false},
                                             {"temple", 7.5, 9.6, false},
                                             {"pillar", 3.0, 1.2, false}}};
std::optional<Fit> fit_of(std::string_view kind);

// Root, pivot and holder around `model`: the holder scales it to fit and stands it centred on
// the origin with its lowest point on the ground; the pivot turns by `turn` about the vertical.
std::unique_ptr<Node3D> fitted(std::unique_ptr<Node3D> model, const Fit& fit, float turn = 0.0f);
// The material fitted models wear unless they keep their own: the scan shader, shared.
std::shared_ptr<render::Material> scan_material();

// A new prop of `kind` ("rock", "pine", "blossom_tree", "lantern", "gate", "temple", "pillar");
// any other kind gives an empty root. A model file of the kind wins when there is one.
std::unique_ptr<Node3D> build(std::string_view kind, int variant);

}  // namespace zerav::Props
