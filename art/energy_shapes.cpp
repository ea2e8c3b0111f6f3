/*
 * Keeps one process-wide raw pointer that nothing here deletes; it is null until install() runs,
 * so installed() can return null.
 */
#include "art/energy_shapes.hpp"

#include <utility>

namespace zerav {
namespace {
EnergyShapes* g_shapes = nullptr;
}

EnergyShapes* EnergyShapes::installed() {
  return g_shapes;
}

void EnergyShapes::install(EnergyShapes* shapes) {
  g_shapes = shapes;
}

void EnergyShapes::set(render::MeshInstance3D* view, std::string_view name,
                       render::UniformValue value) {
  if (!view) return;
  // A view with no shader material override is left unchanged.
  if (auto* m = dynamic_cast<render::ShaderMaterial*>(view->material_override.get()))
    m->set_shader_parameter(name, std::move(value));
}

}  // namespace zerav
