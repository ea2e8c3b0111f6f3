/*
 * Builds the tool once along its own z axis, then lays that axis on the line between two hands
 * every frame. The same step follows the head's height above the body's origin from frame to frame
 * and reports a hit when a fall stops. The caller sets the hands and the body and shows the node;
 * until then step changes nothing but the falling flag.
 */
#include "art/pickaxe.hpp"

#include "art/kit.hpp"
#include "art/mine_impact.hpp"

#include <glm/geometric.hpp>

#include <numbers>

namespace zerav {

namespace {
constexpr float QUARTER = float(std::numbers::pi / 2.0);
}

Pickaxe::Pickaxe(std::string name) : Node3D(std::move(name)) {}

void Pickaxe::build() {
  if (built_) return;
  built_ = true;
  auto wood = Kit::material("6b4a2f");
  auto iron = Kit::material("8b93a3", 0.0, 0.9);
  auto leather = Kit::material("2e2119");
  // Kit cylinders stand along y, their top at +y: turned a quarter about x, the top is at +z.
  Kit::part(*this, Kit::cylinder(0.019, 0.024, 0.92, 8), wood, {0, 0, float(HEAD - 0.46)},
            {QUARTER, 0, 0});
  // The handle runs from z = -0.30 to HEAD, so this grip, from -0.26 to -0.10, wraps its lower
  // end.
  Kit::part(*this, Kit::cylinder(0.027, 0.027, 0.16, 8), leather, {0, 0, -0.18f}, {QUARTER, 0, 0});
  Kit::part(*this, Kit::box({0.065, 0.085, 0.085}), iron, {0, 0, float(HEAD)});
  for (const float s : {1.0f, -1.0f}) {
    // The arm narrows outward: its wide end at the block.
    Kit::part(*this, Kit::cylinder(0.022, 0.033, 0.13, 6), iron, {0, 0.1f * s, 0.614f},
              {s > 0 ? 0.0f : float(std::numbers::pi), 0, 0});
    // The tip's wide radius equals the arm's narrow one, and both tips bend back toward the grip.
    Kit::part(*this, Kit::cylinder(0.002, 0.022, 0.13, 6), iron, {0, 0.22f * s, 0.585f},
              {s > 0 ? -0.35f : float(std::numbers::pi) + 0.35f, 0, 0});
  }
  set_top_level(true);
  set_visible(false);
}

glm::vec3 Pickaxe::head() const {
  return glm::vec3(global_transform() * glm::vec4(0.0f, 0.0f, float(HEAD), 1.0f));
}

void Pickaxe::step(double) {
  // Clearing the flag keeps the first frame after showing from counting as a hit.
  if (!is_visible()) {
    falling_ = false;
    return;
  }
  if (!right_hand || !left_hand || !body) return;
  const glm::vec3 top = right_hand->global_position();
  glm::vec3 line = top - left_hand->global_position();
  if (glm::length(line) < 0.02f) return;
  line = glm::normalize(line);
  const glm::mat4& b = body->global_transform();
  glm::vec3 up = glm::cross(glm::vec3(b[0]), line);
  // With the handle along the body's x axis the cross product vanishes, so the body's y axis
  // stands in and is then squared to the line.
  if (glm::length(up) < 0.05f) up = glm::vec3(b[1]);
  up = glm::normalize(up - line * glm::dot(up, line));
  glm::mat4 t(1.0f);
  t[0] = glm::vec4(glm::cross(up, line), 0.0f);
  t[1] = glm::vec4(up, 0.0f);
  t[2] = glm::vec4(line, 0.0f);
  t[3] = glm::vec4(top, 1.0f);
  set_global_transform(t);
  const glm::vec3 head_at = top + line * float(HEAD);
  const glm::vec3 feet(b[3]);
  const double height = head_at.y - feet.y;
  const double reach = glm::dot(glm::normalize(glm::vec3(b[2])), head_at - feet);
  const double drop = last_height_ - height;
  // Heights of 0.70, 0.50 and 0.49 give drops of 0.20 and 0.01: the first sets falling_, the
  // second ends the fall and hits if the head is far enough ahead.
  if (falling_ && drop < DROP && height < HIT_HEIGHT && reach > REACH) {
    ++hits_;
    if (on_hit) {
      on_hit(head_at);
    } else {
      // The outermost 3D node above the body: the world the burst stays in.
      Node3D* world = body;
      while (Node3D* up_one = world->parent_node3d()) world = up_one;
      MineImpact::spawn(world, head_at);
    }
  }
  falling_ = drop >= DROP;
  last_height_ = height;
}

}  // namespace zerav
