// Hit stop: freezes chosen bodies for a fraction of a second after a delay, so a blow lands
// with weight. A frozen body and everything under it (its animation included) stand still while
// the view carrying it keeps moving. The state lives on the bodies: the meta value
// `hitstop_until`, the tree clock in milliseconds until which the body stays frozen.
#pragma once

#include "engine/core/node3d.hpp"

#include <cstdint>
#include <vector>

namespace zerav {
class SceneTree;
}

namespace zerav::HitStop {

inline constexpr std::string_view META = "hitstop_until";
// A body whose freeze runs more than this past a release was extended by a later freeze, whose
// own release thaws it.
inline constexpr int64_t EXTENDED_MS = 20;

// The tree clock the freezes compare, in milliseconds.
int64_t clock_ms(const SceneTree& tree);
// Freezes `models` for `seconds` after `delay`. Bodies freed in between are skipped; a body
// hidden by its owner when the freeze ends stays switched off.
void apply(SceneTree& tree, const std::vector<Node3D*>& models, double delay, double seconds);
bool is_frozen(const Node& body);

}  // namespace zerav::HitStop
