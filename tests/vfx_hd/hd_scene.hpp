// A headless tree with a world node for the layered-effect tests, a log catcher and a few
// helpers to find what a layer built.
#pragma once

#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"
#include "shared/graphics.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zerav::test {

// A function-local static in an inline function is one list for the whole test program. It
// outlives every catcher, so the lines can be read until the next catcher clears them.
inline std::vector<std::string>& logged() {
  static std::vector<std::string> lines;
  return lines;
}

// Catches the log for a test's life.
struct LogCatcher {
  // Clears first, so lines left by an earlier test are not counted. The sink captures nothing and
  // reaches the list through logged().
  LogCatcher() {
    logged().clear();
    log::set_sink([](log::Level, std::string_view line) { logged().emplace_back(line); });
  }
  ~LogCatcher() { log::set_sink(nullptr); }
  // Counts lines equal to the whole text; a line that merely contains it does not count.
  size_t count(std::string_view line) const {
    size_t n = 0;
    for (const std::string& l : logged()) n += l == line;
    return n;
  }
};

// The tree is declared before `world`, which refers to a node inside it. The destructor's body
// runs before the members go, so HdFx shuts down while the tree still exists.
struct HdScene {
  static constexpr double STEP = 0.01;
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  HdScene() { Graphics::reset(); }
  ~HdScene() { HdFx::shutdown(); }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest step, so a quotient that lands just under a whole number
    // loses none: 0.02 s gives 2 steps.
    const int steps = static_cast<int>(seconds / STEP + 0.5);
    for (int i = 0; i < steps; ++i) tree.step(STEP);
  }
};

inline render::ShaderMaterial* material(Node* n) {
  auto* v = dynamic_cast<render::MeshInstance3D*>(n);
  if (v && v->material_override)
    return dynamic_cast<render::ShaderMaterial*>(v->material_override.get());
  auto* p = dynamic_cast<render::MultiMeshInstance3D*>(n);
  if (p && p->material_override)
    return dynamic_cast<render::ShaderMaterial*>(p->material_override.get());
  return nullptr;
}

// Ints and bools come back as floats, so tests compare one type. -999 marks a missing material, a
// missing parameter or another type.
inline float param(Node* n, std::string_view name) {
  render::ShaderMaterial* m = material(n);
  if (!m) return -999.0f;
  const auto v = m->get_shader_parameter(name);
  if (!v) return -999.0f;
  if (auto f = std::get_if<float>(&*v)) return *f;
  if (auto i = std::get_if<int>(&*v)) return static_cast<float>(*i);
  if (auto b = std::get_if<bool>(&*v)) return *b ? 1.0f : 0.0f;
  return -999.0f;
}

inline glm::vec3 vparam(Node* n, std::string_view name) {
  render::ShaderMaterial* m = material(n);
  if (!m) return glm::vec3(-999.0f);
  const auto v = m->get_shader_parameter(name);
  if (!v) return glm::vec3(-999.0f);
  if (auto f = std::get_if<glm::vec3>(&*v)) return *f;
  return glm::vec3(-999.0f);
}

inline size_t layer_nodes(const Node3D& world) {
  return world.child_count();
}

}  // namespace zerav::test
