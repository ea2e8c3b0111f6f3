#include "engine/physics/character_body.hpp"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace zerav::physics {
namespace {

using glm::dvec3;

bool finite(const dvec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool is_floor(const dvec3& n) {
  return n.y >= FLOOR_MIN_NORMAL_Y;
}

// The horizontal part of v tilted into the plane of floor normal n (horizontal speed kept).
dvec3 along_floor(const dvec3& v, const dvec3& n) {
  return dvec3(v.x, -(n.x * v.x + n.z * v.z) / n.y, v.z);
}

// v without the part that points into the plane of normal n.
dvec3 clip(const dvec3& v, const dvec3& n) {
  const double into = glm::dot(v, n);
  return into < 0.0 ? v - n * into : v;
}

}  // namespace

void CharacterBody::move_and_slide(double delta) {
  if (!finite(velocity)) velocity = dvec3(0.0);
  const double half_segment = std::max(0.0, height / 2.0 - radius);
  const dvec3 lift(0.0, height / 2.0, 0.0);
  const bool was_on_floor = on_floor_;
  const dvec3 old_floor = floor_normal_;
  on_floor_ = false;

  // A body put below the ground (a bad spawn, a teleport) would fall for ever: the sweeps ignore
  // what they start deep inside. Lift it out; a body that moved here itself is never below.
  if (const auto ground = world_->ground_height(position.x, position.z, collision_mask);
      ground && position.y < *ground - CONTACT_GAP) {
    position.y = *ground + CONTACT_GAP;
    if (velocity.y < 0.0) velocity.y = 0.0;
  }

  dvec3 motion = (delta > 0.0 && std::isfinite(delta)) ? velocity * delta : dvec3(0.0);
  // On the floor and not rising: run along the floor plane instead of into or off it.
  const bool follow_floor = was_on_floor && velocity.y <= 0.0;
  if (follow_floor) motion = along_floor(motion, old_floor);

  dvec3 planes[MAX_SLIDES];
  int plane_count = 0;
  for (int slide = 0; slide < MAX_SLIDES; ++slide) {
    const double length = glm::length(motion);
    if (!(length > 1e-9)) break;
    const dvec3 dir = motion / length;
    // The probe reaches a gap further, so that a move ending right at a surface keeps its gap.
    const SweepHit hit = world_->sweep_capsule(position + lift, dir * (length + CONTACT_GAP),
                                               radius, half_segment, collision_mask);
    if (!hit.hit) {
      position += motion;
      break;
    }
    position += dir * std::clamp(hit.distance - CONTACT_GAP, 0.0, length);
    dvec3 rest = dir * std::max(0.0, length - hit.distance);

    dvec3 n = hit.normal;
    const bool floor_hit = is_floor(n);
    if (floor_hit) {
      on_floor_ = true;
      floor_normal_ = n;
    } else if ((was_on_floor || on_floor_) && n.y > 0.0) {
      // A slope too steep to stand on is a wall to a body on its feet, or it would climb it.
      const dvec3 flat(n.x, 0.0, n.z);
      const double flat_length = glm::length(flat);
      if (flat_length > 1e-9) n = flat / flat_length;
    }

    if (floor_hit) {
      rest = follow_floor ? along_floor(rest, n) : clip(rest, n);
      if (velocity.y < 0.0) velocity.y = 0.0;  // landed: the fall stops, the run goes on
    } else {
      rest = clip(rest, n);
      velocity = clip(velocity, n);
    }
    // Pushed back into an earlier plane: follow the crease between the two, or stop in a corner.
    for (int k = 0; k < plane_count; ++k) {
      if (glm::dot(rest, planes[k]) >= -1e-12) continue;
      dvec3 crease = glm::cross(planes[k], n);
      const double crease_length = glm::length(crease);
      if (crease_length < 1e-9) {
        rest = dvec3(0.0);
        break;
      }
      crease /= crease_length;
      rest = crease * glm::dot(rest, crease);
      if (!floor_hit) velocity = crease * glm::dot(velocity, crease);
      for (int m = 0; m < plane_count; ++m) {
        if (m != k && glm::dot(rest, planes[m]) < -1e-12) rest = dvec3(0.0);
      }
      break;
    }
    planes[plane_count++] = n;
    motion = rest;
  }

  // A body that stood on the floor and is not rising is pulled back onto the floor below it,
  // so that it runs down slopes and off small steps. The pull slides off edges on its way, and it
  // counts only if it ends on floor: a drop onto something steep leaves the body in the air.
  if (!on_floor_ && was_on_floor && velocity.y <= 0.0 && floor_snap > 0.0) {
    dvec3 at = position;
    dvec3 pull(0.0, -(floor_snap + CONTACT_GAP), 0.0);
    for (int slide = 0; slide < MAX_SLIDES; ++slide) {
      const double length = glm::length(pull);
      if (!(length > 1e-9)) break;
      const SweepHit hit =
          world_->sweep_capsule(at + lift, pull, radius, half_segment, collision_mask);
      if (!hit.hit) break;
      const dvec3 dir = pull / length;
      if (is_floor(hit.normal)) {
        // Straight down this may lift the body a little: grazing slides eat into the gap.
        at += dir *
              (slide == 0 ? hit.distance - CONTACT_GAP : std::max(0.0, hit.distance - CONTACT_GAP));
        position = at;
        on_floor_ = true;
        floor_normal_ = hit.normal;
        break;
      }
      at += dir * std::max(0.0, hit.distance - CONTACT_GAP);
      pull = clip(dir * std::max(0.0, length - hit.distance), hit.normal);
    }
  }
  if (on_floor_ && velocity.y < 0.0) velocity.y = 0.0;
}

}  // namespace zerav::physics
