// The world's light by domain and its detail by graphics profile: the procedural sky, the one
// environment (tone mapping, fog, glow, occlusion), the sun and the fill light, the look of each
// domain (golden hour over the valley, violet night over the ruins, teal and red in the rooms),
// the golden grade, and which world detail a profile asks for. The valley owns the nodes; this
// module only fills them in, so every decision can be checked without a GL context.
#pragma once

#include <glm/vec3.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/frame.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"

namespace zerav::DomainLight {

inline constexpr double PROFILE_POLL = 0.5;  // seconds between profile polls
// Sun rotations in degrees (pitch, yaw, roll).
inline constexpr glm::vec3 GOLDEN_SUN{-13.0f, 128.0f, 0.0f};
inline constexpr glm::vec3 NIGHT_SUN{-38.0f, 40.0f, 0.0f};
inline constexpr glm::vec3 FILL_ROTATION{-20.0f, -135.0f, 0.0f};
inline constexpr float LOW_PEAK_RANGE = 220.0f;  // peaks' draw distance at low detail
inline constexpr int GLOW_WIDE_LEVEL = 4;        // the widest glow levels: 4, 5 and 6

// The sky material ("clouds", "dusk", "sun_direction").
std::shared_ptr<render::ShaderMaterial> sky_material();
// The environment before any domain is chosen, with `sky` as its background.
render::Environment environment(std::shared_ptr<render::ShaderMaterial> sky);
void setup_sun(render::DirectionalLight3D& sun);
void setup_fill(render::DirectionalLight3D& fill);

// The colour grade of the golden hour: built once and shared.
const render::Gradient& golden_grade();

// The unit vector from the scene toward a light (its own +z axis).
glm::vec3 toward(const render::DirectionalLight3D& light);
// The light of domain `index` (clamped to 0..3). Only the valley (0) moves the sky's sun
// direction; the other domains leave the last one in place.
void set_domain(int index, render::Environment& env, render::DirectionalLight3D& sun,
                render::DirectionalLight3D& fill, render::ShaderMaterial& sky);

// The world detail in force: the profile's, or with no profile "alto" at high detail and
// "equilibrado" otherwise.
const Graphics::WorldQuality& quality_for(std::string_view profile, bool high_quality);
// The environment and sun half of the quality step.
void apply_quality(const Graphics::WorldQuality& quality, bool high_quality,
                   render::Environment& env, render::DirectionalLight3D& sun);

}  // namespace zerav::DomainLight
