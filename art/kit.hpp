// The drawing kit every procedural body, weapon, prop and effect is built from: shared standard
// materials by colour and options, shared primitive meshes by size, faceted rocks, one grain
// normal texture, placing a mesh as a part of a node, and optional model files that replace a
// procedural build. Everything handed out is shared: callers copy before they change anything.
#pragma once

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/node3d.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/texture.hpp"

namespace zerav::Kit {

inline constexpr std::string_view MODEL_DIR = "assets/models/";

// The shared material of a colour (six hex digits, no mark) and options. Keys fold glow and
// metallic to hundredths; the colour text is used as given.
std::shared_ptr<render::StandardMaterial> material(std::string_view hex, double glow = 0.0,
                                                   double metallic = 0.0, bool stone = false);
// The colour of a hex text (six digits, no mark), alpha 1; white when too short.
glm::vec4 color(std::string_view hex);
// A new mesh view under `parent`: p of the mesh lands at at + Ry·Rx·Rz·(size·p).
render::MeshInstance3D& part(Node3D& parent, std::shared_ptr<render::Mesh> mesh,
                             std::shared_ptr<render::Material> mat, glm::vec3 at = glm::vec3(0.0f),
                             glm::vec3 turn = glm::vec3(0.0f), glm::vec3 size = glm::vec3(1.0f));
std::shared_ptr<render::Mesh> box(glm::vec3 size);
std::shared_ptr<render::Mesh> cylinder(double top, double bottom, double tall, int sides = 8);
std::shared_ptr<render::Mesh> sphere(double radius, int sides = 12);
// A faceted rock of radius about 1 (0.72 to 1.22); the same variant gives the same mesh.
std::shared_ptr<render::Mesh> rock(int variant);
// A new instance of assets/models/<name>.glb, or null when there is no such file.
std::unique_ptr<Node3D> model(std::string_view model_name);
std::shared_ptr<render::Texture> grain_normal();

// Cache sizes, for tests and the memory overlay.
size_t material_count();
size_t mesh_count();

}  // namespace zerav::Kit
