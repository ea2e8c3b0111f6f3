// Hero weapons built in code from a few primitive parts, or loaded from a weapon model file and
// fitted to the same frame: the weapon's length along +z from the grip (the origin), edges along
// ±x, flat faces toward ±y. Each builder adds its parts under `at` and returns the blade part,
// whose material the body later swaps for rarity and mining glow.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <memory>
#include <span>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"
#include "shared/skins.hpp"

namespace zerav::Weapons {

inline constexpr std::string_view STEEL = "dfe6f5";
inline constexpr std::string_view DARK = "2a2430";
inline constexpr std::string_view GOLD = "d8b056";

// How a weapon model file is fitted: its longest side becomes `length` metres and the hand
// holds it `grip` of the way from the rear end.
struct Fit {
  std::string_view kind;
  double length;
  double grip;
};
inline constexpr std::array<Fit, 7> CUSTOM = {{{"sword", 1.25, 0.14},
                                               {"dagger", 0.55, 0.2},
                                               {"spear", 2.35, 0.35},
                                               {"staff", 2.0, 0.4},
                                               {"orb", 0.32, 0.5},
                                               {"fan", 0.62, 0.5},
                                               {"bow", 1.3, 0.5}}};
inline constexpr std::string_view WEAPON_DIR = "assets/weapons/";

using MaterialRef = std::shared_ptr<render::Material>;
using Part = render::MeshInstance3D;

// Builders. The wrap material dresses grips and tassels unless the skin has its own wrap colour;
// the tone colours the chi parts unless the skin has its own chi colour.
Part& sword(Node3D& at, MaterialRef wrap, std::string_view tone,
            std::string_view skin = Skins::DEFAULT);
Part& dagger(Node3D& at, MaterialRef wrap, std::string_view tone,
             std::string_view skin = Skins::DEFAULT);
Part& spear(Node3D& at, MaterialRef wrap, std::string_view tone,
            std::string_view skin = Skins::DEFAULT);
Part& staff(Node3D& at, MaterialRef wrap, std::string_view tone,
            std::string_view skin = Skins::DEFAULT);
Part& orb(Node3D& at, std::string_view tone, std::string_view skin = Skins::DEFAULT);
Part& fan(Node3D& at, std::string_view tone, std::string_view skin = Skins::DEFAULT);

// Places assets/weapons/<hero>/<skin>.glb (else .fbx) under `at`, turned and scaled to the
// built weapon of `kind`; false, with nothing added, when neither file exists or the kind is
// not one of CUSTOM.
bool custom(Node3D& at, std::string_view hero, std::string_view skin, std::string_view kind);

// Primitive parts (the bow uses them too). Profiles are (z, radius) stations.
Part& _sweep(Node3D& at, std::span<const glm::vec3> points, std::span<const float> radii,
             MaterialRef mat, int sides);
Part& _turned(Node3D& at, std::span<const glm::vec2> profile, MaterialRef mat, int sides);
Part& _tube(Node3D& at, std::span<const glm::vec3> points, float r0, float r1, MaterialRef mat);
Part& _cord(Node3D& at, float z0, float z1, float radius, MaterialRef mat);
Part& _ring(Node3D& at, float z, float radius, float thickness, MaterialRef mat, bool flat = false,
            float x = 0.0f);
Part& _gem(Node3D& at, glm::vec3 position, glm::vec3 extents, MaterialRef mat);
// Stations are (z, half-width); a station of zero half-width closes the blade to a point.
Part& _blade(Node3D& at, std::span<const glm::vec2> profile, float ridge, MaterialRef mat,
             float bend = 0.0f);
void _runes(Node3D& at, float z0, float z1, int count, float depth, MaterialRef mat);
// The skin's crest and aura; nothing for a skin without a chi colour.
void _finish(Node3D& at, const Skins::SkinDef& look, float z, float size, float aura_z0,
             float aura_z1);

// The overlay of the weapon-aura shader in a tone (hex); null when the shader is missing.
std::shared_ptr<render::ShaderMaterial> aura_overlay(std::string_view tone);
inline constexpr std::string_view AURA_SHADER = "assets/shaders/weapon_aura.glsl";

// The skin record of an id (the default skin for any id outside the table).
const Skins::SkinDef& skin_look(std::string_view skin);
// The same material with both faces drawn: a copy, made once per source material.
MaterialRef two_sided(const MaterialRef& mat);

}  // namespace zerav::Weapons
