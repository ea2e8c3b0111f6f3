#include "art/dissolve.hpp"

#include "art/figure_mesh.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "engine/render/scene.hpp"

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

namespace zerav::Dissolve {

namespace {

// Whether `n` shows within `model` (the model's own visibility is its owner's business: a
// dying creature's view hides it right after the copy is taken).
bool shown_within(const Node3D& n, const Node3D& model) {
  for (const Node3D* p = &n; p && p != &model; p = p->parent_node3d()) {
    if (!p->is_visible()) return false;
  }
  return true;
}

const render::StandardMaterial* standard(const std::shared_ptr<render::Material>& m) {
  return m && m->kind() == render::Material::Kind::STANDARD
             ? static_cast<const render::StandardMaterial*>(m.get())
             : nullptr;
}

// The copy of one mesh view: the same mesh (and its pose, for a skinned one, as it stands
// now) with a dissolve material per surface, made from the surface's standard material.
render::MeshInstance3D& copy_mesh(Node3D& copy, const render::MeshInstance3D& from,
                                  const glm::mat4& pose,
                                  const std::shared_ptr<render::Shader>& shader,
                                  std::vector<std::shared_ptr<render::ShaderMaterial>>& out) {
  auto& mi = copy.make_child<render::MeshInstance3D>(from.name());
  mi.mesh = from.mesh;
  mi.set_transform(pose);
  mi.cast_shadow = false;
  mi.layers = from.layers;
  if (from.skin_palette)
    mi.skin_palette = std::make_shared<render::SkinPalette>(*from.skin_palette);
  const render::StandardMaterial* whole = standard(from.material_override);
  for (size_t i = 0; i < from.mesh->surface_count(); ++i) {
    auto m = std::make_shared<render::ShaderMaterial>(shader);
    const render::StandardMaterial* src = whole;
    if (!src) {
      auto own = from.surface_override_material(i);
      src = standard(own ? own : from.mesh->surfaces[i].material);
    }
    if (src) {
      m->set_shader_parameter("albedo", src->albedo_color);
      if (src->albedo_texture) m->set_shader_parameter("albedo_texture", src->albedo_texture);
    }
    if (dynamic_cast<const FigureMesh*>(&from)) m->set_shader_parameter("vertex_albedo", 1.0f);
    m->set_shader_parameter("progress", 0.0f);
    mi.set_surface_override_material(i, m);
    out.push_back(std::move(m));
  }
  return mi;
}

}  // namespace

Node3D* play(Node3D* world, const Node3D& model) {
  if (!world || !world->is_inside_tree()) return nullptr;
  if (world->tree()->group_count(GROUP) >= size_t(MAX_AT_ONCE)) return nullptr;
  auto shader = render::Shader::load(SHADER);
  auto& copy = world->make_child<Node3D>(std::string(NODE));
  copy.add_to_group(GROUP);
  copy.set_global_transform(model.global_transform());
  // Flattened: one mesh view per shown mesh, at its pose relative to the body. Lights, labels,
  // particles and the rest are left out, which hides them.
  const glm::mat4 to_model = glm::inverse(model.global_transform());
  std::vector<std::shared_ptr<render::ShaderMaterial>> materials;
  auto take = [&](const Node& n) {
    const auto* mi = dynamic_cast<const render::MeshInstance3D*>(&n);
    if (!mi || !mi->mesh || !shown_within(*mi, model)) return;
    copy_mesh(copy, *mi, to_model * mi->global_transform(), shader, materials);
  };
  take(model);
  model.for_each_descendant([&](const Node& n) { take(n); });
  Node3D* c = &copy;
  copy.create_tween()
      .property(
          [materials](float v) {
            for (const auto& m : materials) m->set_shader_parameter("progress", v);
          },
          0.0f, 1.0f, SECONDS)
      .ease(Ease::QUAD_IN_OUT)
      .on_finished([c] {
        // Out of the count and out of sight at once; the node itself goes at the end of the
        // frame (its own tween is running this).
        c->remove_from_group(GROUP);
        c->set_visible(false);
        c->queue_free();
      });
  return &copy;
}

}  // namespace zerav::Dissolve
