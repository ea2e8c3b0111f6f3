// The character body's tuning, in one place for client and server alike: both peers must slide
// characters identically or their positions drift apart.
#pragma once

#include <cstdint>

namespace zerav::physics {

// Slopes up to this angle are floor; steeper ones are walls.
inline constexpr double FLOOR_MAX_ANGLE = 0.78539816339744831;  // 45 degrees
// cos(FLOOR_MAX_ANGLE), a hair lower so that a 45-degree face still counts after rounding: a
// contact normal with at least this much y is floor.
inline constexpr double FLOOR_MIN_NORMAL_Y = 0.70710678118654752 - 1e-9;
// Slides per move: enough for a corner between a wall and a slope, bounded for cost.
inline constexpr int MAX_SLIDES = 4;
// How far down a body that stood on the floor is pulled back onto it (down slopes, off steps).
inline constexpr double FLOOR_SNAP = 0.6;
// Height fields: one sample per metre, each cell split into two triangles along the diagonal
// from sample (x + 1, z) to sample (x, z + 1).
inline constexpr int HEIGHT_FIELD_TRIANGLES_PER_CELL = 2;
// A body stops this far short of what it hits, so that the next sweep starts clear of it.
inline constexpr double CONTACT_GAP = 0.002;

// Collision layers are bit masks; a query with mask M meets bodies whose layer shares a bit.
inline constexpr uint32_t ALL_LAYERS = 0xFFFFFFFFu;

}  // namespace zerav::physics
