// A procedural trot for a rigged four-legged model: bone angles from a phase that advances
// with the ground covered, diagonal legs together, lower joints folding only on the way forward,
// with breathing, a swaying tail and the bite's lunge in the neck and head.
#pragma once

#include <map>
#include <string>

namespace zerav::Gait {

inline constexpr double STRIDE = 1.35;  // metres of ground per full cycle
inline constexpr double SWING = 0.5;
inline constexpr double BEND = 0.75;

// (phase + metres ÷ STRIDE × 2π) wrapped into 0..2π.
double advance(double phase, double metres);
// Bone name → angle about the bone's x axis. `amount` 0..1 is how much of the gait shows,
// `clock` drives the breath and the tail, `bite` is the lunge offset (−0.45..1).
std::map<std::string, double> pose(double phase, double amount, double clock, double bite);

}  // namespace zerav::Gait
