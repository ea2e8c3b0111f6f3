/*
 * Looks a boss up in the ARMS table, hangs a scaled holder under its hand and lets one of the hero
 * builders fill the weapon node inside it. The many small views this leaves are then baked by
 * merge() into a single view, grouped by material look. arm() returns the inner weapon node, not
 * the holder, and that node is what trail() expects as its weapon.
 */
#include "art/boss_weapons.hpp"

#include "art/blade_trail.hpp"
#include "art/kit.hpp"
#include "art/weapons.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <numbers>
#include <vector>

namespace zerav::BossWeapons {

namespace {

constexpr std::string_view JOINED = "ArmaJunta";

// Materials that look alike share a group: standard materials by their look, any other by
// identity.
bool same_look(const std::shared_ptr<render::Material>& a,
               const std::shared_ptr<render::Material>& b) {
  // Also true for two null materials, so surfaces without any material form one group.
  if (a == b) return true;
  const auto* sa = dynamic_cast<const render::StandardMaterial*>(a.get());
  const auto* sb = dynamic_cast<const render::StandardMaterial*>(b.get());
  return sa && sb && sa->same_look(*sb);
}

struct Piece {
  render::MeshInstance3D* view;
  glm::mat4 place;
};

// Collects views parent first, with transforms relative to the root. The root's own transform is
// left out because the joined view becomes its child and inherits it. A node with behaviour, or
// one that is not 3D, cuts off its whole subtree. Skipping JOINED keeps an earlier merge's result
// from being baked again.
void gather(Node& node, const glm::mat4& place, std::vector<Piece>& out, bool is_root) {
  if (!is_root && (node.has_behaviour() || !node.as_node3d())) return;
  glm::mat4 here = is_root ? glm::mat4(1.0f) : place * node.as_node3d()->transform();
  if (auto* view = dynamic_cast<render::MeshInstance3D*>(&node);
      view && !is_root && view->mesh && view->name() != JOINED) {
    out.push_back({view, here});
  }
  for (Node& c : node.children()) gather(c, here, out, false);
}

void shadows(Node& node) {
  if (auto* v = dynamic_cast<render::MeshInstance3D*>(&node)) v->cast_shadow = true;
  for (Node& c : node.children()) shadows(c);
}

}  // namespace

const Arm* arm_of(std::string_view id) {
  for (const Arm& a : ARMS) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

Span span_of(std::string_view kind) {
  for (const Span& s : TRAIL) {
    if (s.kind == kind) return s;
  }
  return TRAIL[0];
}

Node3D* arm(Node3D& hand, std::string_view id, double tall) {
  const Arm* a = arm_of(id);
  if (!a) return nullptr;
  // A boss 3.6 m tall with size 0.85 gets 3.6 / 1.8 * 0.85 = 1.7.
  const float grow = float(tall / HERO_TALL * a->size);
  auto& holder = hand.make_child<Node3D>("ArmaJefe");
  // +z along the aim, upright to the hand.
  const glm::vec3 aim = glm::normalize(glm::vec3(-0.22f, -0.08f, 1.0f));
  const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), aim));
  // Already unit length, as aim and side are perpendicular unit vectors; this cross order keeps
  // the basis right-handed, so the weapon is not mirrored.
  const glm::vec3 up = glm::cross(aim, side);
  glm::mat4 basis(1.0f);
  basis[0] = glm::vec4(side * grow, 0.0f);
  basis[1] = glm::vec4(up * grow, 0.0f);
  basis[2] = glm::vec4(aim * grow, 0.0f);
  basis[3] = glm::vec4(0.0f, -0.026f * grow, 0.0f, 1.0f);
  holder.set_transform(basis);
  auto& weapon = holder.make_child<Node3D>("Arma");
  auto wrap = Kit::material(a->wrap);
  if (a->kind == "spear") {
    Weapons::spear(weapon, wrap, a->tone);
  } else if (a->kind == "staff") {
    Weapons::staff(weapon, wrap, a->tone);
    if (a->orb) {
      auto& orb = weapon.make_child<Node3D>("Orbe");
      orb.set_position({0.0f, 0.0f, 1.42f});
      orb.set_scale(glm::vec3(1.4f));
      Weapons::orb(orb, a->tone);
    }
  } else if (a->kind == "fan") {
    Weapons::fan(weapon, a->tone);
  } else {
    Weapons::sword(weapon, wrap, a->tone);
  }
  // Merging comes first so that shadows() also reaches the joined view it creates.
  merge(weapon);
  shadows(weapon);
  return &weapon;
}

int merge(Node3D& weapon) {
  std::vector<Piece> pieces;
  gather(weapon, glm::mat4(1.0f), pieces, true);
  struct Group {
    std::shared_ptr<render::Material> material;
    render::Mesh mesh;
  };
  std::vector<Group> groups;
  int joined = 0;
  for (const Piece& p : pieces) {
    const render::Mesh& mesh = *p.view->mesh;
    for (size_t i = 0; i < mesh.surfaces.size(); ++i) {
      std::shared_ptr<render::Material> mat = p.view->surface_override_material(i);
      if (!mat) mat = p.view->material_override;
      if (!mat) mat = mesh.surfaces[i].material;
      auto g = std::find_if(groups.begin(), groups.end(),
                            [&](const Group& x) { return same_look(x.material, mat); });
      if (g == groups.end()) {
        groups.push_back({mat, {}});
        g = groups.end() - 1;
      }
      render::Mesh one;
      render::Surface s = mesh.surfaces[i];
      // All pieces of a group take the group's material pointer, even if their own was a separate
      // but alike instance. The change is made on a copy, leaving the source mesh as it was.
      s.material = g->material;
      s.parts.clear();
      one.add_surface(std::move(s));
      g->mesh.append(one, p.place, true);
      ++joined;
    }
  }
  if (groups.empty()) return 0;
  for (const Piece& p : pieces) {
    // A view with children stays as an empty node, since what hangs from it may have to survive.
    // Parents come before their children in `pieces`, so a parent is still in place when its
    // children are removed.
    if (p.view->child_count() > 0) {
      p.view->mesh.reset();
    } else {
      p.view->parent()->remove_child(*p.view);
    }
  }
  auto mesh = std::make_shared<render::Mesh>();
  for (Group& g : groups) {
    for (render::Surface& s : g.mesh.surfaces) mesh->add_surface(std::move(s));
  }
  weapon.make_child<render::MeshInstance3D>(std::string(JOINED), mesh);
  return joined;
}

// An id without an arm still gets a trail, white and with the sword's stretch. The trail starts
// inactive, so the caller must switch it on. The "span" meta holds the unscaled length, 0.9 for a
// sword.
BladeTrail& trail(Node3D& body, Node3D& weapon, std::string_view id) {
  const Arm* a = arm_of(id);
  const Span span = span_of(a ? a->kind : "sword");
  auto& t = body.make_child<BladeTrail>("EstelaJefe");
  t.weapon = WeakRef<Node3D>(weapon);
  t.from = span.from;
  t.to = span.to;
  t.tone = glm::vec3(Kit::color(a ? a->tone : "ffffff"));
  t.set_meta("span", Value(double(span.to - span.from)));
  return t;
}

}  // namespace zerav::BossWeapons
