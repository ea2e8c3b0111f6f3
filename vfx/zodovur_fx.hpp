// Sprite-sheet skill effects: five hero strikes add a hand-drawn flipbook to their impact (a
// flash, a ground sigil, a halo, a storm eye, a quake ring). Each sheet and its frame list are
// read once; a play is one sprite in the world that frees itself after one pass of its frames.
// A sheet that is missing, lists no frames or has a first frame time of 0 is refused with one
// logged line, and its strikes draw nothing.
#pragma once

#include "engine/core/node3d.hpp"
#include "engine/core/value.hpp"
#include "engine/render/ribbon.hpp"

#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zerav::Zodovur {

inline constexpr std::string_view FOLDER = "assets/vfx/zodovur/";
inline constexpr int FRAME_PIXELS = 128;  // a frame this wide spans the effect's size

struct Effect {
  std::string_view id;
  std::string_view file;
  float size;  // metres
  bool flat;   // lies on the ground facing up; else faces the camera
  float lift;  // metres above the impact point
  std::string_view tint;
  std::string_view played_for;  // hero:kind
};

inline constexpr std::array<Effect, 5> EFFECTS = {{
    {"dawnflare", "23-dawnflare", 3.2f, false, 1.4f, "ffd6e6", "lyra:skill"},
    {"sigil", "08-skybound-sigil", 4.5f, true, 0.06f, "d6c8ff", "sora:whirl"},
    {"halo", "13-halo-ring", 3.0f, false, 1.2f, "bff5dc", "mei:skill"},
    {"tempest", "14-tempest-eye", 5.0f, true, 0.07f, "ffffff", "thorne:whirl"},
    {"quake", "20-skyquake-ring", 3.6f, false, 0.9f, "dcecff", "bram:skill"},
}};

// The effect id for "hero:kind", or "" (BY_SKILL).
std::string_view by_skill(std::string_view hero, std::string_view kind);
const Effect* effect(std::string_view id);

// One non-looping animation: the sheet's frames in playing order, at `fps`.
struct Animation {
  render::SpriteSheet sheet;
  float fps = 20.0f;
};

// The frames of a frame list (its "frames" array of x, y, width, height, ms): the regions and
// the rate of the first frame's "ms". Null with `problem` set for no frames or a first "ms"
// not above 0.
std::optional<Animation> parse_frames(const Value& list, std::string& problem);

// The animation of an effect, built on first call and kept for the process; null when its
// files are refused (logged once).
std::shared_ptr<const Animation> frames_of(std::string_view id);
// How many times sheet files have been read.
int file_reads();

// The playing sprite, or null when the pair has no effect, its files are refused or the world
// is not in the tree.
render::AnimatedSprite3D* play(Node3D& world, std::string_view hero, std::string_view kind,
                               const glm::vec3& at);

}  // namespace zerav::Zodovur
