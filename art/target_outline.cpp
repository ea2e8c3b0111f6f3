#include "art/target_outline.hpp"

#include "art/kit.hpp"
#include "engine/render/material.hpp"

#include <memory>
#include <string>

namespace zerav::Outline {

namespace {

Node3D& holder_of(const Node3D& model) {
  Node3D* parent = model.parent_node3d();
  return parent ? *parent : const_cast<Node3D&>(model);
}

std::shared_ptr<render::Mesh> square() {
  static const auto mesh = render::mesh_of(render::plane_surface({2.0f * RADIUS, 2.0f * RADIUS}));
  return mesh;
}

}  // namespace

render::MeshInstance3D* ring_of(const Node3D& model) {
  return dynamic_cast<render::MeshInstance3D*>(holder_of(model).find_child(NODE));
}

bool is_marked(const Node3D& model) {
  return ring_of(model) != nullptr;
}

render::MeshInstance3D& mark(Node3D& model, bool elite) {
  render::MeshInstance3D* ring = ring_of(model);
  if (!ring) {
    // Its own material: the tint changes with the target's rank.
    auto m = std::make_shared<render::ShaderMaterial>(render::Shader::load(SHADER));
    ring = &holder_of(model).make_child<render::MeshInstance3D>(std::string(NODE), square(), m);
    ring->cast_shadow = false;
    ring->set_position({0.0f, LIFT, 0.0f});
  }
  if (auto* m = dynamic_cast<render::ShaderMaterial*>(ring->material_override.get()))
    m->set_shader_parameter("tint", Kit::color(elite ? ELITE_TONE : TONE));
  ring->set_scale(glm::vec3(elite ? ELITE_SCALE : 1.0f));
  return *ring;
}

void clear(Node3D* model) {
  if (!model) return;
  render::MeshInstance3D* ring = ring_of(*model);
  if (!ring) return;
  // Renamed first, then taken off its holder at once: a mark in the same frame makes a fresh
  // ring, and nothing finds the old one waiting for the end of the frame (the tree defers the
  // freeing itself only while it is sending enter or exit notices).
  ring->set_name(std::string(NODE) + std::string(GONE_SUFFIX));
  ring->free();
}

}  // namespace zerav::Outline
