/*
 * Turns a kind name into a node tree by one of two routes. build first asks the kit for a model
 * file; if there is one, fit_of looks up its size and fitted wraps it in scaling nodes, while a
 * kind outside the table is returned as loaded. Without a file, one function per kind stacks
 * primitives on a fresh root. The variant number picks shapes, tones and turns through cycle, so
 * equal variants give equal choices.
 */
#include "art/props.hpp"

#include <glm/vec3.hpp>

#include <algorithm>
#include <array>
#include <glm/exponential.hpp>
#include <numbers>
#include <vector>

#include "art/kit.hpp"
#include "art/nature.hpp"
#include "art/static_batch.hpp"

namespace zerav::Props {
namespace {

constexpr float PI = std::numbers::pi_v<float>;

glm::vec3 hex(std::string_view h) {
  return glm::vec3(Kit::color(h));
}
glm::vec3 lighten(glm::vec3 c, float a) {
  return c + (glm::vec3(1.0f) - c) * a;
}
glm::vec3 to_linear(glm::vec3 c) {
  return glm::pow(c, glm::vec3(2.2f));
}
// The second modulo brings negative variants into range: -1 with n = 3 gives 2, where a plain %
// would give -1 and index outside the arrays.
int cycle(int variant, int n) {
  return ((variant % n) + n) % n;
}

void crown_at(Node3D& root, int variant, int cards, double size,
              std::shared_ptr<render::Material> mat, glm::vec3 at, glm::vec3 scale,
              bool petals = false) {
  auto& c = root.make_child<render::MultiMeshInstance3D>("Copa");
  c.multimesh = Nature::crown(variant, cards, size, petals);
  c.material_override = std::move(mat);
  c.set_position(at);
  c.set_scale(scale);
}

// A square roof: tiles and eave band under a node scaled to the span, the ridge on the root.
void roof(Node3D& root, glm::vec3 p, glm::vec2 span, float rise) {
  // A four-sided cylinder of radius 1, turned 45 degrees, is 1.414 wide, so dividing by that makes
  // the scale match the span: 8.8 becomes about 6.22. The scale sits on a parent node because the
  // parts are turned inside it; on the parts themselves it would stretch them along their
  // diagonals.
  auto& r = root.make_child<Node3D>("Techo");
  r.set_position(p);
  r.set_scale({span.x / 1.414f, 1.0f, span.y / 1.414f});
  Kit::part(r, Kit::cylinder(0.34, 1.0, rise, 4), Kit::material(ROOF, 0.0, 0.25), {},
            {0.0f, PI / 4.0f, 0.0f});
  Kit::part(r, Kit::cylinder(1.02, 1.1, 0.14, 4), Kit::material(GOLD, 0.0, 0.6),
            {0.0f, -rise / 2.0f, 0.0f}, {0.0f, PI / 4.0f, 0.0f});
  // The roof's flat top is 0.34 of the span wide, the same as this ridge. It hangs on the root so
  // that the uneven scale does not distort its thickness.
  Kit::part(root, Kit::box({0.34f * span.x, 0.18f, 0.22f}), Kit::material(GOLD, 0.0, 0.7),
            p + glm::vec3(0.0f, rise / 2.0f, 0.0f));
}

void rock(Node3D& root, int variant) {
  constexpr std::array<std::string_view, 3> TONES = {"6f6a67", "7b746b", "5f5d61"};
  const glm::vec3 tone = lighten(hex(TONES[static_cast<size_t>(cycle(variant, 3))]), 0.08f);
  // Both pieces wear the toned material when drawn alone; the white one is for batches and takes
  // the same arguments whatever the tone, which travels in the "tint" meta instead.
  const auto mat = Nature::rock_material(tone, 0.75, 0.55);
  const auto batch = Nature::rock_material(glm::vec3(1.0f), 0.75, 0.55);
  // The height factor is 0.82, 1.08 or 1.34 by variant, and the boulder shape cycles through six,
  // so tone and height repeat every three variants and the shape every six.
  auto& main = Kit::part(root, Nature::boulder(cycle(variant, 6)), mat, {0.0f, 0.42f, 0.0f},
                         {0.0f, static_cast<float>(variant) * 1.7f, 0.0f},
                         {1.0f, 0.82f + static_cast<float>(cycle(variant, 3)) * 0.26f, 1.0f});
  auto& side = Kit::part(root, Nature::boulder(cycle(variant + 2, 6)), mat, {0.95f, 0.12f, 0.35f},
                         {}, {0.4f, 0.32f, 0.4f});
  // The white batch material times the tone as instance colour gives the rock's own colour
  // (the shader works in linear light).
  for (render::MeshInstance3D* piece : {&main, &side}) {
    StaticBatch::set_batch_material(*piece, batch);
    piece->set_meta("tint", to_linear(tone));
  }
}

void pine(Node3D& root, int variant) {
  // Gives 0.12, 0.19 or 0.26 radians. The lower trunk tips toward -x by this much and the upper
  // one bends back by 1.6 times as much, which makes the trunk crooked.
  const float lean = 0.12f + static_cast<float>(cycle(variant, 3)) * 0.07f;
  const auto bark = Nature::rock_material(lighten(hex(BARK), 0.08f), 0.15, 1.6);
  Kit::part(root, Kit::cylinder(0.2, 0.34, 2.2, 9), bark, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, lean});
  Kit::part(root, Kit::cylinder(0.09, 0.2, 2.2, 9), bark, {-0.7f * lean, 2.9f, 0.0f},
            {0.0f, 0.0f, -1.6f * lean});
  constexpr std::array<std::string_view, 3> TINTS = {"264f3c", "345f3d", "1f4638"};
  const auto leaves =
      Nature::foliage_material(hex(TINTS[static_cast<size_t>(cycle(variant, 3))]), hex("6f9450"));
  struct Tier {
    glm::vec3 c;
    float w;
  };
  constexpr std::array<Tier, 3> TIERS = {
      {{{-0.9f, 2.55f, 0.2f}, 1.3f}, {{0.8f, 3.15f, -0.3f}, 1.1f}, {{-0.1f, 4.05f, 0.0f}, 1.45f}}};
  for (const Tier& t : TIERS) {
    // A positive turn about z tips the branch toward -x, so the sign is the opposite of the
    // crown's side. The branch is centred halfway out and rises from the trunk toward its crown.
    const float tilt = t.c.x + 0.001f > 0.0f ? -1.1f : 1.1f;
    Kit::part(root, Kit::cylinder(0.04, 0.08, t.w, 5), bark,
              {t.c.x / 2.0f, t.c.y - 0.2f, t.c.z / 2.0f}, {0.0f, 0.0f, tilt});
    // The crown is flattened to 0.36 of its width, giving separate flat layers of needles.
    crown_at(root, cycle(variant, 3), 90, 0.62, leaves, t.c + glm::vec3(0.0f, 0.15f, 0.0f),
             {t.w, 0.36f * t.w, t.w});
  }
}

void blossom_tree(Node3D& root, int variant) {
  const auto bark = Nature::rock_material(hex(BARK), 0.1, 1.6);
  Kit::part(root, Kit::cylinder(0.14, 0.3, 2.0, 9), bark, {0.0f, 0.95f, 0.0f}, {0.0f, 0.0f, 0.12f});
  const auto branch = Kit::cylinder(0.05, 0.11, 1.3, 6);
  Kit::part(root, branch, bark, {-0.5f, 2.1f, 0.0f}, {0.0f, 0.0f, 0.7f});
  Kit::part(root, branch, bark, {0.45f, 2.2f, 0.2f}, {0.0f, 0.0f, -0.65f});
  // Variants that are multiples of three get the paler pink; the crown shape below is shifted by
  // one so that it does not start from the same index.
  const auto petals = Nature::foliage_material(hex(cycle(variant, 3) == 0 ? "e3aab8" : "d9748f"),
                                               hex("ffe3e8"), true);
  struct Puff {
    glm::vec3 c;
    float r;
  };
  constexpr std::array<Puff, 4> PUFFS = {{{{-0.9f, 2.7f, 0.0f}, 0.8f},
                                          {{0.85f, 2.8f, 0.3f}, 0.78f},
                                          {{0.0f, 3.2f, -0.3f}, 0.95f},
                                          {{-0.2f, 2.6f, 0.7f}, 0.6f}}};
  for (const Puff& p : PUFFS) {
    crown_at(root, cycle(variant + 1, 3), 55, 0.55, petals, p.c, {p.r, 0.7f * p.r, p.r}, true);
  }
}

void lantern(Node3D& root) {
  const auto stone = Kit::material(STONE, 0.0, 0.0, true);
  Kit::part(root, Kit::cylinder(0.34, 0.42, 0.25, 6), stone, {0.0f, 0.12f, 0.0f});
  Kit::part(root, Kit::cylinder(0.12, 0.16, 0.9, 6), stone, {0.0f, 0.65f, 0.0f});
  Kit::part(root, Kit::cylinder(0.34, 0.2, 0.18, 6), stone, {0.0f, 1.18f, 0.0f});
  Kit::part(root, Kit::box({0.34f, 0.32f, 0.34f}), Kit::material("ffb45e", 2.2),
            {0.0f, 1.43f, 0.0f});
  // Four sides turned 45 degrees run parallel to the light box, and the cap's foot at 1.59 meets
  // the box's top.
  Kit::part(root, Kit::cylinder(0.08, 0.55, 0.32, 4), Kit::material(STONE_DARK, 0.0, 0.0, true),
            {0.0f, 1.75f, 0.0f}, {0.0f, PI / 4.0f, 0.0f});
  Kit::part(root, Kit::sphere(0.09, 8), stone, {0.0f, 1.98f, 0.0f});
}

void gate(Node3D& root) {
  for (float x : {-3.4f, 3.4f}) {
    Kit::part(root, Kit::cylinder(0.42, 0.5, 0.5), Kit::material(STONE_DARK, 0.0, 0.0, true),
              {x, 0.25f, 0.0f});
    // The post spans 0.2 to 4.8, so its foot is hidden in the base and its top reaches into the
    // roof, which starts at 4.65.
    Kit::part(root, Kit::cylinder(0.24, 0.3, 4.6), Kit::material(LACQUER), {x, 2.5f, 0.0f});
  }
  Kit::part(root, Kit::box({7.4f, 0.35f, 0.4f}), Kit::material(LACQUER), {0.0f, 3.9f, 0.0f});
  Kit::part(root, Kit::box({1.5f, 0.75f, 0.2f}), Kit::material(GOLD, 0.0, 0.7), {0.0f, 4.4f, 0.0f});
  roof(root, {0.0f, 5.0f, 0.0f}, {8.8f, 1.6f}, 0.7f);
}

void temple(Node3D& root) {
  // Heights are chosen to overlap so that no gap shows: the platform ends at 0.75 where walls and
  // columns start, the lower roof spans 3.5 to 5.1, the upper room 4.7 to 6.1 and the upper roof
  // 6.0 to 7.4. Moving one level means moving those above it.
  Kit::part(root, Kit::box({8.4f, 0.9f, 6.4f}), Kit::material(STONE_DARK, 0.0, 0.0, true),
            {0.0f, 0.3f, 0.0f});
  Kit::part(root, Kit::box({3.0f, 0.35f, 1.2f}), Kit::material(STONE, 0.0, 0.0, true),
            {0.0f, 0.3f, 3.7f});
  Kit::part(root, Kit::box({5.6f, 2.8f, 3.8f}), Kit::material("cdbb98"), {0.0f, 2.15f, -0.4f});
  const auto column = Kit::cylinder(0.2, 0.24, 2.9);
  for (float x : {-3.3f, -1.3f, 1.3f, 3.3f}) {
    Kit::part(root, column, Kit::material(LACQUER), {x, 2.2f, 2.2f});
  }
  // The wall's front face is at z = 1.5, so the door stands 0.125 proud of it and does not flicker
  // against it.
  Kit::part(root, Kit::box({1.5f, 1.9f, 0.15f}), Kit::material("3a1c17"), {0.0f, 1.7f, 1.55f});
  roof(root, {0.0f, 4.3f, 0.0f}, {9.4f, 7.2f}, 1.6f);
  Kit::part(root, Kit::box({3.6f, 1.4f, 2.6f}), Kit::material("cdbb98"), {0.0f, 5.4f, 0.0f});
  roof(root, {0.0f, 6.7f, 0.0f}, {6.2f, 4.8f}, 1.4f);
  Kit::part(root, Kit::cylinder(0.02, 0.18, 1.2), Kit::material(GOLD, 0.0, 0.8),
            {0.0f, 7.9f, 0.0f});
}

void pillar(Node3D& root, int variant) {
  Kit::part(root, Kit::cylinder(0.55, 0.62, 0.35), Kit::material(STONE_DARK, 0.0, 0.0, true),
            {0.0f, 0.15f, 0.0f});
  const auto stone = Kit::material(STONE, 0.0, 0.0, true);
  // The slight tilt about two axes makes the column look ruined; its foot at 0.25 stays inside the
  // base.
  Kit::part(root, Kit::cylinder(0.32, 0.4, 2.6), stone, {0.0f, 1.55f, 0.0f}, {0.04f, 0.0f, 0.05f});
  Kit::part(root, Kit::rock(cycle(variant, 4)), stone, {0.9f, 0.2f, 0.4f}, {}, {0.4f, 0.3f, 0.4f});
}

}  // namespace

std::optional<Fit> fit_of(std::string_view kind) {
  // Kinds without an entry give nullopt, which build takes as "leave the model alone".
  for (const Fit& f : FITS) {
    if (f.kind == kind) return f;
  }
  return std::nullopt;
}

std::shared_ptr<render::Material> scan_material() {
  static const auto m =
      std::make_shared<render::ShaderMaterial>(Nature::shader_variant("scan", {}));
  return m;
}

std::unique_ptr<Node3D> fitted(std::unique_ptr<Node3D> model, const Fit& fit, float turn) {
  std::vector<render::MeshInstance3D*> meshes;
  // The model's root may itself be a mesh, so it is tested apart from its descendants.
  if (auto* m = model->as<render::MeshInstance3D>()) meshes.push_back(m);
  model->for_each_descendant([&](Node& n) {
    if (auto* m = n.as<render::MeshInstance3D>()) meshes.push_back(m);
  });
  render::Aabb bounds;
  bool first = true;
  for (render::MeshInstance3D* m : meshes) {
    // The override is set before the mesh test, so a view that has no mesh yet still gets the
    // material.
    if (!fit.own_materials) m->material_override = scan_material();
    if (!m->mesh) continue;
    const render::Aabb box = m->mesh->aabb().transformed(m->transform());
    if (first) {
      bounds = box;
      first = false;
    } else {
      bounds.merge(box);
    }
  }
  const glm::vec3 size = bounds.size();
  // A rock 2 high and 4 wide gives 1.7 / 2 = 0.85 and 2.3 / 4 = 0.575; the smaller keeps it inside
  // both limits. The floor of 0.001 avoids dividing by zero for a flat model.
  const double factor = std::min(fit.height / std::max(double(size.y), 0.001),
                                 fit.width / std::max(double(std::max(size.x, size.z)), 0.001));
  auto root = std::make_unique<Node3D>("Objeto");
  auto& pivot = root->make_child<Node3D>("Pivote");
  pivot.set_rotation({0.0f, turn, 0.0f});
  auto& holder = pivot.make_child<Node3D>("Soporte");
  const auto f = float(factor);
  holder.set_scale(glm::vec3(f));
  const glm::vec3 centre = bounds.center();
  // The holder's position applies after its scale, so the offset is multiplied by the factor too:
  // a lowest point at -1 with factor 0.575 lifts the holder by 0.575. The pivot above then turns
  // the model about its own centre.
  holder.set_position(-glm::vec3(centre.x, bounds.min.y, centre.z) * f);
  holder.add_child(std::move(model));
  return root;
}

std::unique_ptr<Node3D> build(std::string_view kind, int variant) {
  // A model file ignores the variant, except for a rock's turn.
  if (std::unique_ptr<Node3D> model = Kit::model(kind)) {
    const std::optional<Fit> fit = fit_of(kind);
    if (!fit) return model;
    // Rocks turn on their pivot by variant, so alike rocks do not show the same face.
    return fitted(std::move(model), *fit,
                  kind == "rock" ? static_cast<float>(variant) * 1.7f : 0.0f);
  }
  auto root = std::make_unique<Node3D>("Objeto");
  if (kind == "rock") rock(*root, variant);
  if (kind == "pine") pine(*root, variant);
  if (kind == "blossom_tree") blossom_tree(*root, variant);
  if (kind == "lantern") lantern(*root);
  if (kind == "gate") gate(*root);
  if (kind == "temple") temple(*root);
  if (kind == "pillar") pillar(*root, variant);
  return root;
}

}  // namespace zerav::Props
