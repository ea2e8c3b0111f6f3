// zerav-sim's world command: the deterministic world's validators and digests, so that two builds
// or two peers can be compared at a glance.
#pragma once

namespace zerav::sim {

// Prints each finding of the region and spot validators (none for sound tables), the monster id
// ranges, the prop count and the SHA-256 digests of the props, the spawn plan and the collision
// heights. Returns the number of findings.
int print_world();

}  // namespace zerav::sim
