/*
 * Closes a hand by turning finger bones about hinge axes worked out once from the rest pose.
 * set_up() walks the skeleton, picks finger bones by name and stores a joint for each, and
 * modify() then only scales the stored angles by the curl of that side. Before set_up() has run
 * the joint list is empty and modify() changes nothing.
 */
#include "art/grip.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cctype>
#include <cmath>
#include <numbers>
#include <string_view>

namespace zerav {

namespace {

constexpr std::array<std::string_view, 5> FINGERS = {"Thumb", "Index", "Middle", "Ring", "Pinky"};

// Drops scale and skew from the matrix, so that its transpose is also its inverse.
glm::mat3 orthonormal(const glm::mat4& m) {
  const glm::vec3 x = glm::normalize(glm::vec3(m[0]));
  glm::vec3 y = glm::vec3(m[1]);
  y = glm::normalize(y - x * glm::dot(x, y));
  return glm::mat3(x, y, glm::cross(x, y));
}

}  // namespace

void Grip::enter_tree() {
  if (auto* s = skeleton()) set_up(*s);
}

void Grip::set_up(anim::Skeleton& s) {
  if (set_) return;
  set_ = true;
  for (int b = 0; b < int(s.bone_count()); ++b) {
    const std::string& name = s.bone_name(b);
    const bool is_left = name.find("LeftHand") != std::string::npos;
    const bool is_right = name.find("RightHand") != std::string::npos;
    if (!is_left && !is_right) continue;
    const size_t after = name.find("Hand") + 4;
    const std::string_view rest_of = std::string_view(name).substr(after);
    bool thumb = false;
    int segment = 0;
    for (std::string_view f : FINGERS) {
      if (rest_of.substr(0, f.size()) != f) continue;
      thumb = f == "Thumb";
      for (size_t i = f.size(); i < rest_of.size() && std::isdigit(uint8_t(rest_of[i])); ++i) {
        segment = segment * 10 + (rest_of[i] - '0');
      }
      break;
    }
    // Stays 0 when no finger name matched; 1 to 3 index the angle tables.
    if (segment < 1 || segment > 3) continue;
    const std::vector<int> kids = s.bone_children(b);
    if (kids.empty()) continue;
    const glm::mat4 here = s.bone_global_rest(b);
    const glm::mat4 next = s.bone_global_rest(kids.front());
    const glm::vec3 offset = glm::vec3(next[3]) - glm::vec3(here[3]);
    if (glm::length(offset) < 1e-6f) continue;
    const glm::vec3 dir = glm::normalize(offset);
    const glm::vec3 palm = thumb ? glm::vec3(0.0f, -0.6f, -0.8f) : glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::vec3 cross = glm::cross(dir, palm);
    if (glm::length(cross) < 1e-6f) continue;
    Joint j;
    j.bone = b;
    j.left = is_left;
    j.rest = s.bone_rest(b).rotation;
    // The axis is found in skeleton space and carried into the bone's own frame, since the curl is
    // applied after the rest rotation.
    j.axis = glm::normalize(glm::transpose(orthonormal(here)) * glm::normalize(cross));
    j.degrees = (thumb ? THUMB : FINGER)[size_t(segment - 1)];
    joints_.push_back(j);
  }
}

void Grip::modify(anim::Skeleton& s) {
  for (const Joint& j : joints_) {
    // At a curl of 0.35 a first finger segment of 62 degrees turns 21.7 degrees from rest.
    const double curl = j.left ? left : right;
    const float angle = float(j.degrees * curl * std::numbers::pi / 180.0);
    s.set_bone_pose_rotation(j.bone, j.rest * glm::angleAxis(angle, j.axis));
  }
}

}  // namespace zerav
