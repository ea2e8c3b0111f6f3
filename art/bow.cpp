/*
 * Makes the bow's meshes once, then works out its whole world placement again on each visible
 * frame. build() has to run first, since step() returns without it. step() takes an aim and the
 * left hand's position as a base frame, lays recoil over it, blends that towards the back pose,
 * and then places string and arrow. The string comes last because the right hand is converted into
 * bow space with the finished transform. Nock point, recoil and last frame's draw state carry over
 * between frames.
 */
#include "art/bow.hpp"

#include "art/aura.hpp"
#include "art/kit.hpp"
#include "art/weapon_holster.hpp"
#include "art/weapons.hpp"
#include "engine/render/particles.hpp"
#include "engine/render/scene.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zerav {

namespace {

// The result views one of the two arguments, so it stays valid just as long as that text does.
std::string_view or_default(std::string_view v, std::string_view fallback) {
  return v.empty() ? fallback : v;
}

// The orthonormal frame of a node's world transform.
glm::mat3 frame_of(const Node3D& n) {
  // Gram-Schmidt: x keeps its direction, y loses its part along x, and z is their cross product.
  // Scale and shear drop out and the frame is right-handed. The node's x and y axes must be
  // non-zero and not parallel.
  const glm::mat4& g = n.global_transform();
  glm::vec3 x = glm::normalize(glm::vec3(g[0]));
  glm::vec3 y = glm::vec3(g[1]);
  y = glm::normalize(y - x * glm::dot(x, y));
  return glm::mat3(x, y, glm::cross(x, y));
}

// A unit cylinder along y stretched and turned to run from a to b.
glm::mat4 span(const glm::vec3& a, const glm::vec3& b) {
  const glm::vec3 d = b - a;
  const float len = glm::length(d);
  // Coincident ends have no direction, so up stands in and nothing is divided by zero.
  glm::vec3 y = len > 1e-6f ? d / len : glm::vec3(0.0f, 1.0f, 0.0f);
  // The helper axis must not be parallel to y or the cross product vanishes. For y = (1, 0, 0) it
  // switches to z.
  glm::vec3 x = std::abs(y.x) < 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f);
  glm::vec3 z = glm::normalize(glm::cross(x, y));
  x = glm::cross(y, z);
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(x, 0.0f);
  // The cylinder is one unit high, so the y column carries the length. The floor keeps the matrix
  // invertible when a and b coincide.
  m[1] = glm::vec4(y * std::max(len, 1e-4f), 0.0f);
  m[2] = glm::vec4(z, 0.0f);
  m[3] = glm::vec4((a + b) * 0.5f, 1.0f);
  return m;
}

}  // namespace

Bow::Bow(std::string name) : Node3D(std::move(name)) {}

void Bow::build() {
  // Entering the tree and a direct call both lead here; the flag keeps the parts from being made
  // twice.
  if (built_) return;
  built_ = true;
  const Skins::SkinDef& look = Weapons::skin_look(skin);
  const std::string_view chi = or_default(look.chi, "7dffb0");
  auto wood = Kit::material(or_default(look.shaft, "6a4028"));
  auto jade = Kit::material(chi, 1.8);
  auto fittings = Kit::material(or_default(look.metal, "d8b056"), 0.22, 0.85);
  auto cord = Kit::material(or_default(look.wrap, "1f5a3c"));
  const std::array<glm::vec2, 2> riser = {glm::vec2(-0.09f, 0.02f), glm::vec2(0.09f, 0.02f)};
  Weapons::_turned(*this, riser, wood, 10);
  // The grip wrap runs along y: a cord laid along z and turned up.
  auto& wrap = make_child<Node3D>("Empunadura");
  wrap.set_rotation({-float(std::numbers::pi / 2.0), 0.0f, 0.0f});
  Weapons::_cord(wrap, -0.075f, 0.075f, 0.027f, cord);
  Weapons::_gem(*this, {0.0f, 0.0f, 0.032f}, {0.03f, 0.05f, 0.024f}, jade);
  // One pass per limb: s mirrors the heights, while the depths in z stay the same. The limb's last
  // point, (0, 0.62 s, -0.13), equals TIP, where step() ties the string, so the two must change
  // together.
  for (const float s : {1.0f, -1.0f}) {
    const std::array<glm::vec3, 6> limb = {
        glm::vec3(0, 0.08f * s, 0),       glm::vec3(0, 0.22f * s, 0.012f),
        glm::vec3(0, 0.34f * s, -0.015f), glm::vec3(0, 0.45f * s, -0.055f),
        glm::vec3(0, 0.54f * s, -0.095f), glm::vec3(0, 0.62f * s, -0.13f)};
    Weapons::_tube(*this, limb, 0.024f, 0.007f, wood);
    const std::array<glm::vec3, 4> inlay = {
        limb[0] + glm::vec3(0, 0, 0.028f), limb[1] + glm::vec3(0, 0, 0.026f),
        limb[2] + glm::vec3(0, 0, 0.02f), limb[3] + glm::vec3(0, 0, 0.014f)};
    Weapons::_tube(*this, inlay, 0.007f, 0.002f, fittings);
    const std::array<glm::vec3, 4> curl = {
        glm::vec3(0, 0.22f * s, 0.012f), glm::vec3(0, 0.27f * s, 0.075f),
        glm::vec3(0, 0.36f * s, 0.085f), glm::vec3(0, 0.42f * s, 0.045f)};
    Weapons::_tube(*this, curl, 0.011f, 0.001f, fittings);
    const std::array<glm::vec3, 3> tip = {glm::vec3(0, 0.54f * s, -0.095f),
                                          glm::vec3(0, 0.62f * s, -0.085f),
                                          glm::vec3(0, 0.7f * s, -0.07f)};
    Weapons::_tube(*this, tip, 0.01f, 0.001f, fittings);
    const glm::vec3 knuckle(0.052f, 0.034f, 0.05f);
    Weapons::_gem(*this, limb[0], knuckle, fittings);
    Weapons::_gem(*this, limb[2], knuckle * 0.72f, fittings);
    Weapons::_gem(*this, limb[4], knuckle * 0.72f, fittings);
    Weapons::_gem(*this, limb[5], {0.03f, 0.055f, 0.03f}, jade);
  }
  for (auto*& s : strings_) {
    // One unit long, because span() stretches each half to its length of the moment.
    s = &Kit::part(*this, Kit::cylinder(0.0028, 0.0028, 1.0, 4), jade);
  }
  if (!look.aura.empty()) {
    auto& aura = make_child<render::CPUParticles3D>("Aura");
    Aura::setup(aura, look.aura, chi, -0.5f, 0.5f);
    // Laid along y: the aura's box runs along z, so turn it up.
    aura.set_rotation({-float(std::numbers::pi / 2.0), 0.0f, 0.0f});
  }
  arrow_ = &make_child<Node3D>("Flecha");
  // The quarter turn lays the shaft along +z. It is 0.78 long and centred at 0.39, so its tail
  // sits at the arrow's origin, which step() puts on the nock. The head, 0.13 long around 0.84,
  // starts at 0.775 and overlaps the shaft slightly.
  Kit::part(*arrow_, Kit::cylinder(ARROW_RADIUS, ARROW_RADIUS, 0.78, 6), Kit::material(chi, 0.7),
            {0, 0, 0.39f}, {float(std::numbers::pi / 2.0), 0, 0});
  Kit::part(*arrow_, Kit::cylinder(0.0, 0.04, 0.13, 6), jade, {0, 0, 0.84f},
            {float(std::numbers::pi / 2.0), 0, 0});
  Kit::part(*arrow_, Kit::box({0.09, 0.008, 0.15}), jade, {0, 0, 0.08f});
  Kit::part(*arrow_, Kit::box({0.008, 0.09, 0.15}), fittings, {0, 0, 0.08f});
  arrow_->set_visible(false);
  // step() writes world transforms, so the parent's movement must not be added to them.
  set_top_level(true);
}

glm::mat4 Bow::back_pose(const glm::mat3& f, const glm::vec3& chest) {
  // The limbs lean from the body's up towards its left by BACK_TILT, 0.5 rad or about 29 degrees.
  const glm::vec3 limbs =
      glm::normalize(f[1] * float(std::cos(BACK_TILT)) + f[0] * float(std::sin(BACK_TILT)));
  const glm::vec3 side = glm::normalize(glm::cross(limbs, -f[2]));
  glm::mat4 m(1.0f);
  m[0] = glm::vec4(side, 0.0f);
  m[1] = glm::vec4(limbs, 0.0f);
  // This axis comes out as the body's backward direction, so the string side of the bow faces the
  // back. With BACK at -0.25 and the resting string at -0.13, the string hangs 0.12 behind the
  // chest point.
  m[2] = glm::vec4(glm::normalize(glm::cross(side, limbs)), 0.0f);
  m[3] = glm::vec4(chest + f * BACK, 1.0f);
  return m;
}

void Bow::step(double delta) {
  if (!built_ || !is_visible() || !left_hand || !body) return;
  // 0 is in the hand and 1 is on the back; without a holster it stays 0. Drawing needs exactly 0,
  // so a bow still sliding out cannot be drawn.
  const double stowed = holster ? 1.0 - holster->eased() : 0.0;
  const bool draw = drawing && stowed <= 0.0;
  const glm::mat3 f = frame_of(*body);
  const glm::vec3 grip = left_hand->global_position();
  glm::vec3 aim = f[2];
  if (draw && right_hand) {
    const glm::vec3 line = grip - right_hand->global_position();
    // The line between the hands counts once they are more than 0.08 apart and it lies within
    // about 72 degrees of the body's forward. Otherwise the bow aims straight ahead, so hands
    // crossing or meeting do not spin it.
    if (glm::length(line) > 0.08f && glm::dot(glm::normalize(line), f[2]) > 0.3f) {
      aim = glm::normalize(line);
    }
  }
  glm::vec3 x = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), aim);
  // A vertical aim is parallel to up and gives no side axis, so the body's own is used.
  x = glm::length(x) > 1e-5f ? glm::normalize(x) : f[0];
  const glm::vec3 y = glm::cross(aim, x);
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(x, 0.0f);
  t[1] = glm::vec4(y, 0.0f);
  t[2] = glm::vec4(aim, 0.0f);
  t[3] = glm::vec4(grip, 1.0f);
  // The recoil of a loosed arrow (putting the bow away mid-draw looses it too).
  if (was_drawing_ && !draw) recoil_ = 1.0;
  was_drawing_ = draw;
  recoil_ = std::max(0.0, recoil_ - delta / RECOIL_SECONDS);
  if (recoil_ > 0.0) {
    // The product is zero at both ends of the recoil, so the bow neither jumps at the release nor
    // at the end. Halfway, at 0.5, kick is 0.5 and the bow sits 0.0225 back. Both changes apply in
    // the bow's own axes.
    const double kick = std::sin(recoil_ * std::numbers::pi) * recoil_;
    t = glm::translate(t, glm::vec3(0.0f, 0.0f, -float(RECOIL_BACK * kick)));
    t = glm::rotate(t, -float(RECOIL_TILT * kick), glm::vec3(1.0f, 0.0f, 0.0f));
  }
  if (stowed > 0.0 && spine) {
    const glm::mat4 back = back_pose(f, spine->global_position());
    // Rotation and position are blended apart, since mixing the matrices directly would shrink and
    // skew the bow midway.
    const glm::quat a = glm::quat_cast(glm::mat3(t));
    const glm::quat b = glm::quat_cast(glm::mat3(back));
    const glm::mat3 r = glm::mat3_cast(glm::slerp(a, b, float(stowed)));
    const glm::vec3 p = glm::mix(glm::vec3(t[3]), glm::vec3(back[3]), float(stowed));
    t = glm::mat4(r);
    t[3] = glm::vec4(p, 1.0f);
  }
  set_global_transform(t);
  // The string follows the hand behind its line and within reach.
  glm::vec3 target = REST_NOCK;
  if (draw && right_hand) {
    const glm::vec3 hand = glm::vec3(glm::inverse(t) * glm::vec4(right_hand->global_position(), 1));
    // The hand must be behind the resting string and within MAX_DRAW of the grip. On the bow's
    // axis z = -0.5 pulls the string; -0.7 is out of reach and leaves it at rest.
    if (hand.z < REST_NOCK.z && glm::length(hand) < MAX_DRAW) target = hand;
    nock_ = target;
  } else {
    // Exponential return, independent of the frame rate: a step of 1/60 s closes about 49% of the
    // remaining gap.
    nock_ += (REST_NOCK - nock_) * float(1.0 - std::exp(-STRING_RETURN * delta));
  }
  const glm::vec3 low(TIP.x, -TIP.y, TIP.z);
  strings_[0]->set_transform(span(low, nock_));
  strings_[1]->set_transform(span(nock_, TIP));
  arrow_->set_visible(draw);
  if (draw) {
    glm::mat4 a(1.0f);
    // The arrow points from the nock to a rest beside and above the grip. If the two nearly meet
    // there is no direction to take, and the arrow keeps the bow's axes.
    const glm::vec3 to_rest = ARROW_REST - nock_;
    if (glm::length(to_rest) > 0.05f) {
      const glm::vec3 az = glm::normalize(to_rest);
      glm::vec3 ax = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), az);
      ax = glm::length(ax) > 1e-5f ? glm::normalize(ax) : glm::vec3(1.0f, 0.0f, 0.0f);
      a[0] = glm::vec4(ax, 0.0f);
      a[1] = glm::vec4(glm::cross(az, ax), 0.0f);
      a[2] = glm::vec4(az, 0.0f);
    }
    a[3] = glm::vec4(nock_, 1.0f);
    arrow_->set_transform(a);
  }
}

}  // namespace zerav
