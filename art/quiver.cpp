/*
 * Builds the tube and its arrows once on entering the tree, then moves the whole node to the spine
 * every frame. The colours are read during that build, so skin must be set before it; spine and
 * body may come later, since place does nothing without them.
 */
#include "art/quiver.hpp"

#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

#include "art/back_carry.hpp"
#include "art/kit.hpp"
#include "art/weapons.hpp"
#include "engine/render/scene.hpp"

namespace zerav {

void Quiver::build() {
  if (built_) return;
  built_ = true;
  set_top_level(true);
  const Skins::SkinDef& look = Weapons::skin_look(skin);
  const auto leather = Kit::material(look.wrap.empty() ? "5a3a24" : look.wrap);
  const auto metal = Kit::material(look.metal.empty() ? "d8b056" : look.metal, 0.22, 0.85);
  const auto shaft = Kit::material(look.shaft.empty() ? "c9b48a" : look.shaft);
  const auto feather = Kit::material(look.chi.empty() ? "7dffb0" : look.chi, 0.9);
  const auto no_shadow = [](render::MeshInstance3D& m) { m.cast_shadow = false; };
  // Every part goes through no_shadow, so the quiver casts none.
  no_shadow(Kit::part(*this, Kit::cylinder(0.055, 0.045, LENGTH, 10), leather,
                      {0.0f, LENGTH * 0.5f, 0.0f}));
  for (float h : {0.03f, LENGTH - 0.02f})
    no_shadow(Kit::part(*this, Kit::cylinder(0.06, 0.06, 0.025, 10), metal, {0.0f, h, 0.0f}));
  for (int i = 0; i < ARROWS; ++i) {
    const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / ARROWS;
    // The arrows stand 72 degrees apart on a ring of 0.025. Each shaft spans 0.45 to 0.69, so its
    // lower end is hidden inside the tube, whose mouth is at 0.55.
    const glm::vec3 p(0.025f * std::cos(a), LENGTH + 0.08f, 0.025f * std::sin(a));
    no_shadow(
        Kit::part(*this, Kit::cylinder(0.006, 0.006, 0.24, 5), shaft, p - glm::vec3(0, 0.06f, 0)));
    no_shadow(Kit::part(*this, Kit::box({0.035f, 0.09f, 0.004f}), feather,
                        p + glm::vec3(0, 0.03f, 0), {0.0f, a, 0.0f}));
  }
}

void Quiver::place() {
  if (!spine || !body || !is_visible()) return;
  const glm::mat3 f = Carry::body_frame(*body);
  // Leans the tube from the body's y axis toward its -x side by TILT.
  const glm::vec3 up = glm::normalize(f[1] * std::cos(TILT) - f[0] * std::sin(TILT));
  const glm::vec3 right = glm::normalize(glm::cross(up, f[2]));
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(right, 0.0f);
  t[1] = glm::vec4(up, 0.0f);
  // Rebuilding z from the other two axes keeps the basis at right angles; the offset in BACK uses
  // the untilted body frame.
  t[2] = glm::vec4(glm::cross(right, up), 0.0f);
  t[3] = glm::vec4(spine->global_position() + f * BACK, 1.0f);
  set_global_transform(t);
}

}  // namespace zerav
