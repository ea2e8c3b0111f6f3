// The hero side of strike effects: each hero's effect colours, the own authored effects the
// effect manifest lists for a hero (technique, whirl, bolt, ultimate) and how long after its
// start each shows its blow (its release), so callers start it that much before the blow.
#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <string_view>

namespace zerav::SkillFx {

struct Profile {
  std::string_view hero;
  std::string_view main;  // the hero's effect colour
  std::string_view alt;   // its second colour
  int points = 4;         // rays of its lingering star
};

// In the order of the effect preview; an id outside the table uses kaelen's row.
inline constexpr std::array<Profile, 8> PROFILES = {{
    {"kaelen", "ffcc66", "c8d4e6", 4},
    {"lyra", "ff8fd0", "a98bff", 8},
    {"thorne", "59e0a0", "cdeeff", 3},
    {"sora", "8a5cff", "6fd6e8", 2},
    {"vael", "ffe9a8", "ffffff", 12},
    {"bram", "66b8ff", "ffe45c", 6},
    {"mei", "4fe0b0", "e6fff4", 5},
    {"suyin", "5fe0c4", "ffe39a", 8},
}};

inline constexpr std::string_view ULTIMATE_PREFIX = "VFX_Definitiva_";
inline constexpr std::string_view TECHNIQUE_PREFIX = "VFX_Tecnica_";
inline constexpr std::string_view WHIRL_PREFIX = "VFX_Torbellino_";
inline constexpr std::string_view BOLT_PREFIX = "VFX_Rayo_";
inline constexpr double TECHNIQUE_LIFT = 1.0;

const Profile& profile(std::string_view hero);
// The main colour as RGB 0..1.
glm::vec3 main_color(std::string_view hero);

double technique_release(std::string_view hero);
double slot_release(std::string_view hero, std::string_view kind);  // whirl or bolt
double ultimate_release(std::string_view hero);
double slot_lift(std::string_view kind);
double ultimate_lift(std::string_view hero);

// The own effect id when the manifest lists it, else "".
std::string technique_effect(std::string_view hero);
std::string slot_effect(std::string_view hero, std::string_view kind);
std::string ultimate_effect(std::string_view hero);
// The release of the hero's own effect for the kind, 0 without one.
double release(std::string_view hero, std::string_view kind);

}  // namespace zerav::SkillFx
