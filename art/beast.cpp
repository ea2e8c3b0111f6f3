/*
 * Builds a creature's body and animates it frame by frame. build() asks CreatureChoice for a form,
 * then either fits a loaded model to a height or assembles the body from kit parts, whose round
 * and rock pieces carry a simpler mesh for the distance. Limbs that swing are collected in
 * joints_, and their order there sets their phase. step() measures ground speed from the
 * creature's own movement, advances one clock that drives bob and swing, and adds the push of a
 * bite started by lunge() or start_bite(). It does nothing until build() has made body_.
 */
#include "art/beast.hpp"

#include "art/boss_looks.hpp"
#include "art/figure_mesh.hpp"
#include "art/kit.hpp"
#include "engine/render/scene.hpp"
#include "shared/bite.hpp"

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

namespace zerav {

namespace {

constexpr double PI = std::numbers::pi;
// The order sets the gait: step() swings neighbours in this list in opposite directions, so the
// left leg goes with the right arm.
constexpr std::array<std::string_view, 4> WALKER_JOINTS = {"LegL", "LegR", "ArmR", "ArmL"};

// The model's meshes merged in its own space, weapons carried inside boss models left out.
void gather(const Node& node, const glm::mat4& to_model, render::Aabb& box, bool is_root) {
  glm::mat4 here = to_model;
  // The root's own transform is left out because fit() sets its scale and position from this box;
  // counting them would feed an earlier fit into the new one.
  if (!is_root) {
    if (const Node3D* n3 = node.as_node3d()) here = to_model * n3->transform();
  }
  if (const auto* mi = dynamic_cast<const render::MeshInstance3D*>(&node)) {
    // rfind at position 0 tests for a prefix. Just this mesh is skipped; its children are still
    // visited.
    if (mi->mesh && mi->name().rfind("Arma", 0) != 0) box.merge(mi->mesh->aabb().transformed(here));
  }
  for (Node& c : node.children()) gather(c, here, box, false);
}

// --- The far level ------------------------------------------------------------------------------

// `full` with `far` drawn from FAR_DISTANCE (divided by the detail bias) on; `full` itself when
// `far` saves nothing. Kit meshes are shared by every caller, so the pair is a mesh of its own,
// kept for the process as the kit keeps its meshes.
std::shared_ptr<render::Mesh> with_far(const std::shared_ptr<render::Mesh>& full,
                                       const std::shared_ptr<render::Mesh>& far) {
  // An equal triangle count is the normal outcome when far_sides() finds no smaller number of
  // sides.
  if (!full || !far || far->triangle_count() >= full->triangle_count()) return full;
  static auto* cache = new std::map<std::pair<const render::Mesh*, const render::Mesh*>,
                                    std::shared_ptr<render::Mesh>>;
  // The keys are addresses, so they rely on the source meshes staying alive; a reused address
  // would match the wrong pair.
  std::shared_ptr<render::Mesh>& pair = (*cache)[{full.get(), far.get()}];
  if (!pair) {
    pair = std::make_shared<render::Mesh>();
    for (const render::Surface& s : full->surfaces) pair->add_surface(s);
    pair->lods.push_back({Beast::FAR_DISTANCE, far});
  }
  return pair;
}

// The fewest sides (at least four) whose flats stay within FAR_ERROR of a round of `radius`.
int far_sides(double radius, int sides) {
  for (int n = 4; n < sides; ++n) {
    // The gap between the middle of a flat side and the true circle: radius 0.3 with 6 sides gives
    // about 0.04. When no count fits, or `sides` is already 4, the full count is returned and the
    // part keeps a single level.
    if (radius * (1.0 - std::cos(PI / n)) <= Beast::FAR_ERROR) return n;
  }
  return sides;
}

// Round parts: `scale` is the largest factor the part is drawn at.
std::shared_ptr<render::Mesh> sphere(double radius, int sides, double scale = 1.0) {
  // Both meshes are built at the plain radius; `scale` only makes the error be judged at the size
  // the part is drawn.
  return with_far(Kit::sphere(radius, sides),
                  Kit::sphere(radius, far_sides(radius * scale, sides)));
}

std::shared_ptr<render::Mesh> cylinder(double top, double bottom, double tall, int sides,
                                       double scale = 1.0) {
  // The wider end decides, as its flats stray furthest from the round.
  return with_far(
      Kit::cylinder(top, bottom, tall, sides),
      Kit::cylinder(top, bottom, tall, far_sides(std::max(top, bottom) * scale, sides)));
}

// A rock with its facets simplified within ROCK_FAR_ERROR at `scale`, still faceted.
std::shared_ptr<render::Mesh> rock(int variant, double scale) {
  const std::shared_ptr<render::Mesh> full = Kit::rock(variant);
  if (full->surfaces.empty()) return full;
  static auto* made = new std::map<std::pair<int, double>, std::shared_ptr<render::Mesh>>;
  // This reference creates an empty entry on first use, which the assignment at the end fills.
  std::shared_ptr<render::Mesh>& far = (*made)[{variant, scale}];
  if (far) return with_far(full, far);
  // The rock arrives with three vertices per facet: the corners of one spot become one, so the
  // simplifier sees one closed shape.
  const render::Surface& src = full->surfaces[0];
  render::Surface joined;
  std::map<std::array<long, 3>, uint32_t> spots;
  // Handles both layouts: without indices, the positions themselves are read in order, three per
  // triangle.
  const size_t corners = src.indices.empty() ? src.positions.size() : src.indices.size();
  for (size_t i = 0; i < corners; ++i) {
    const glm::vec3 p = src.positions[src.indices.empty() ? i : src.indices[i]];
    // Corners are matched on a grid of 0.0001, so rounding noise does not keep them apart: 0.50001
    // and 0.50004 both become 5000.
    const glm::vec3 k = p * 1.0e4f;
    const auto [at, added] =
        spots.try_emplace({std::lround(k.x), std::lround(k.y), std::lround(k.z)},
                          static_cast<uint32_t>(joined.positions.size()));
    // A new spot takes the next free index, read before the push; a known one gives back the index
    // it already had.
    if (added) joined.positions.push_back(p);
    joined.indices.push_back(at->second);
  }
  const glm::vec3 size = full->aabb().size();
  // The allowed error is passed as a share of the rock's largest drawn side, so an error of 0.02
  // on a side of 2 would be passed as 0.01.
  const float largest = std::max({size.x, size.y, size.z}) * static_cast<float>(scale);
  const render::Surface simple =
      render::simplified(joined, 0.0f, static_cast<float>(Beast::ROCK_FAR_ERROR) / largest);
  std::vector<glm::vec3> facets;
  // Writes every triangle out with three corners of its own again, so that neighbouring facets
  // share no vertices and stay flat.
  for (uint32_t i : simple.indices) facets.push_back(simple.positions[i]);
  // With nothing left to draw, the full rock serves at all distances; the cache entry stays empty,
  // so the next call tries again.
  if (facets.empty()) return full;
  far = render::make_surface_mesh(std::move(facets), {}, {}, {}, {}, false);
  return with_far(full, far);
}

}  // namespace

Beast::Beast() : Node3D("Criatura") {}

// Scales the model to `height`, centres it over the origin and stands its lowest point on the
// ground. Returns false and leaves the model untouched when it has no meshes to measure or no
// vertical extent.
bool Beast::fit(Node3D& model, double height) {
  render::Aabb box;
  gather(model, glm::mat4(1.0f), box, true);
  if (box.empty() || box.size().y <= 0.0f) return false;
  const float factor = float(height) / box.size().y;
  model.set_scale(glm::vec3(factor));
  const glm::vec3 c = box.center();
  // The offset is multiplied by the factor because position applies after scale: a box from y -0.5
  // to 1.5 fitted to 3 gets factor 1.5 and moves up 0.75.
  model.set_position(-glm::vec3(c.x, box.min.y, c.z) * factor);
  return true;
}

double Beast::recovery_scale(double left, double speed) {
  // Also keeps the division below from meeting a zero speed. Otherwise, 3 left at speed 1.5 counts
  // as 2 before it is measured against BOSS_RECOVERY.
  if (left <= 0.0 || speed <= 0.0) return 1.0;
  return std::max(1.0, left / speed / BOSS_RECOVERY);
}

void Beast::lunge(double windup) {
  channelling_ = false;
  start_bite(windup);
}

void Beast::start_bite(double windup) {
  windup_ = windup;
  // step() adds the frame time to this, so a bite begun during another restarts the push from its
  // beginning.
  since_bite_ = 0.0;
}

void Beast::flinch() {
  // Only animated models have a hurt clip; procedural bodies show the hit through the
  // rim glow of the hit presentation instead.
}

bool Beast::die_in(Node3D*) {
  return false;
}

// --- Building -----------------------------------------------------------------------------------

void Beast::build() {
  // The look is read once: kind, look, boss_id, tint and merged have to be set before the first
  // call, since later calls return here.
  if (built_) return;
  built_ = true;
  // Bob and lunge move this child, not the creature itself, so they do not disturb the position
  // that step() measures speed from.
  body_ = &make_child<Node3D>("Cuerpo");
  CreatureChoice::Probes probes;
  probes.can_boss = [this] { return BossLooks::look_of(boss_id) != nullptr; };
  // Clip playback of animated model files is not part of this body yet, so a look with such a
  // model falls through to the rules after it, as one whose model lacks a clip does.
  probes.can_animate = [](std::string_view, double) { return false; };
  probes.has_model = [](std::string_view name) { return Kit::model(name) != nullptr; };
  choice_ = CreatureChoice::choose(kind, look, boss_id, probes);
  using CreatureChoice::Form;
  if (choice_.form == Form::BOSS) {
    if (build_boss()) return;
    build_procedural("golem");
    // build_procedural() leaves height_ alone, so the fallback sets it here; step() needs it for
    // the stride.
    height_ = CreatureChoice::GOLEM_TALL;
    return;
  }
  if (choice_.form == Form::PROCEDURAL) {
    build_procedural(choice_.procedural);
    return;
  }
  auto model = Kit::model(choice_.model);
  if (!model) {
    build_procedural(kind == "golem" ? "golem" : "wolf");
    return;
  }
  Node3D& m = body_->add_child(std::move(model));
  // height_ changes only when the fit succeeds, so it does not claim a size the model was not
  // scaled to.
  if (fit(m, choice_.height)) height_ = choice_.height;
  if (choice_.form == Form::WALKER) {
    for (auto name : WALKER_JOINTS) {
      if (auto* j = m.find_as<Node3D>(name)) joints_.push_back(j);
    }
  } else if (choice_.form == Form::FLOATER) {
    // Stays null when the model has no such node; step() then bobs the body like the others.
    orbit_ = m.find_as<Node3D>("Orbit");
  } else if (choice_.form == Form::MODEL) {
    add_model_aura();
  }
}

void Beast::add_model_aura() {
  auto& light = make_child<render::OmniLight3D>("Aura");
  light.color = glm::vec3(Kit::color("9d5bff"));
  light.energy = 1.6f;
  light.range = 3.5f;
  light.set_position({0.0f, 1.2f, 0.0f});
}

// Makes a pivot under the body. Parts hang below it, so turning the joint swings a limb from its
// top. The order of calls decides which limbs swing together.
Node3D& Beast::joint(glm::vec3 at) {
  auto& j = body_->make_child<Node3D>("Articulacion");
  j.set_position(at);
  joints_.push_back(&j);
  return j;
}

void Beast::build_procedural(const std::string& which) {
  if (which == "bandit") {
    build_bandit();
  } else if (which == "spirit") {
    build_spirit();
  } else if (which == "treant") {
    build_treant();
  } else if (which == "golem") {
    build_golem();
  } else {
    // Any name not listed above becomes a wolf.
    build_wolf();
  }
  const bool tinted = tint != glm::vec3(1.0f);
  // Tinting comes before the merge, so the merged figure is made from parts that already wear
  // their own materials.
  if (tinted) tint_parts(*body_);
  if (!merged) return;
  // A crowd of creatures draws as a few calls of many instances, and the frame gathers one
  // item per body instead of one per part. Parts keep their own far levels and shadows.
  FigureMesh::Options merging;
  merging.own_levels = true;
  merging.share_key = "criatura/" + which;
  // The tint belongs in the key, or differently tinted creatures would share one figure. Three
  // decimals are kept, so 0.5001 and 0.5004 count as the same tint.
  if (tinted) merging.share_key += fmt::format("/{:.3f},{:.3f},{:.3f}", tint.r, tint.g, tint.b);
  figure_ = FigureMesh::merge(*body_, merging);
  if (figure_) {
    figure_->shadow_range_end = 0.0f;
    figure_->coarse_shadow = false;
  }
}

void Beast::tint_parts(Node& node) {
  if (auto* view = dynamic_cast<render::MeshInstance3D*>(&node); view && view->mesh) {
    for (size_t i = 0; i < view->mesh->surfaces.size(); ++i) {
      const auto own =
          std::dynamic_pointer_cast<render::StandardMaterial>(view->active_material(i));
      if (!own) continue;
      // Kit materials are shared, so the tint goes on a copy set on this view alone; changing the
      // original would recolour the other bodies that use it.
      auto copy = own->duplicate();
      copy->albedo_color *= glm::vec4(tint, 1.0f);
      // A glow that was the part's own colour stays so.
      copy->emission *= tint;
      view->set_surface_override_material(i, copy);
    }
  }
  for (Node& c : node.children()) tint_parts(c);
}

void Beast::build_wolf() {
  auto fur = Kit::material("4a4560");
  auto dark = Kit::material("2b2838");
  auto eye = Kit::material("ff5a3c", 2.0);
  Node3D& b = *body_;
  Kit::part(b, Kit::box({0.5, 0.45, 1.0}), fur, {0, 0.66, 0});
  Kit::part(b, Kit::box({0.36, 0.34, 0.42}), fur, {0, 0.92, 0.6});
  Kit::part(b, Kit::box({0.2, 0.16, 0.26}), dark, {0, 0.84, 0.9});
  // The body faces +z: the head sits at 0.6 and the tail trails off at -0.72.
  Kit::part(b, cylinder(0.02, 0.13, 0.6, 6), dark, {0, 0.82, -0.72}, {-1.1f, 0, 0});
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, sphere(0.04, 6), eye, {side * 0.11f, 0.99f, 0.82f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, cylinder(0.0, 0.08, 0.2, 4), dark, {side * 0.12f, 1.18f, 0.55f});
  }
  for (float side : {-1.0f, 1.0f}) {
    for (float front : {-1.0f, 1.0f}) {
      // Joints come out back, front, back, front, so the two back legs share a phase and the front
      // legs take the opposite one.
      Node3D& j = joint({side * 0.19f, 0.5f, front * 0.36f});
      // The pivot at 0.5 with a half-metre leg centred 0.24 below it leaves the foot 0.01 above
      // the ground.
      Kit::part(j, cylinder(0.08, 0.055, 0.5, 6), dark, {0, -0.24f, 0});
    }
  }
}

void Beast::build_bandit() {
  auto cloth = Kit::material("6b2f35");
  auto dark = Kit::material("262229");
  auto straw = Kit::material("b39a62");
  auto steel = Kit::material("aeb9c4", 0.0, 0.6);
  Node3D& b = *body_;
  Kit::part(b, cylinder(0.2, 0.34, 0.85, 7), cloth, {0, 1.08f, 0});
  Kit::part(b, sphere(0.16, 8), dark, {0, 1.66f, 0});
  Kit::part(b, cylinder(0.03, 0.48, 0.24, 9), straw, {0, 1.84f, 0});
  Kit::part(b, Kit::box({0.06, 0.9, 0.03}), steel, {0.4f, 1.15f, 0.35f}, {0.9f, 0, 0});
  for (float side : {-1.0f, 1.0f}) {
    // The arms are fixed to the body instead of hung on joints, so they do not swing with the
    // legs.
    Kit::part(b, cylinder(0.09, 0.07, 0.65, 6), cloth, {side * 0.34f, 1.15f, 0.08f},
              {-0.35f, 0, side * 0.25f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Node3D& j = joint({side * 0.15f, 0.68f, 0});
    Kit::part(j, cylinder(0.1, 0.08, 0.68, 6), dark, {0, -0.33f, 0});
  }
}

void Beast::build_spirit() {
  auto core = Kit::material("7fe6d2", 1.6);
  auto shell = Kit::material("3d7f86", 0.5);
  auto eyes = Kit::material("12272b");
  Node3D& b = *body_;
  // The last argument of sphere() repeats the largest stretch, 1.25, so the far level is judged at
  // a radius of 0.375. The spirit has no joints and moves by bob and lunge alone.
  Kit::part(b, sphere(0.3, 10, 1.25), core, {0, 1.3f, 0}, {}, {1.0f, 1.25f, 1.0f});
  Kit::part(b, cylinder(0.28, 0.0, 0.85, 7), shell, {0, 0.68f, -0.08f}, {0.25f, 0, 0});
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, cylinder(0.0, 0.1, 0.5, 4), shell, {side * 0.52f, 1.5f, 0}, {0, 0, -side * 0.5f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, sphere(0.055, 6), eyes, {side * 0.11f, 1.4f, 0.27f});
  }
}

void Beast::build_treant() {
  auto bark = Kit::material("4f5b2e");
  auto dark = Kit::material("2d3319");
  auto leaf = Kit::material("6fae3f", 0.25);
  auto eye = Kit::material("d8ff5a", 2.2);
  Node3D& b = *body_;
  Kit::part(b, cylinder(0.6, 0.85, 3.0, 8), bark, {0, 2.3f, 0});
  for (float h : {1.5f, 2.3f, 3.1f}) {
    Kit::part(b, cylinder(0.78, 0.78, 0.12, 8), dark, {0, h, 0});
  }
  Kit::part(b, sphere(1.35, 10), leaf, {0, 4.3f, 0}, {}, {1.0f, 0.6f, 1.0f});
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, sphere(0.11, 6), eye, {side * 0.25f, 3.0f, 0.66f});
  }
  for (float side : {-1.0f, 1.0f}) {
    // The tilt carries the lower end of the limb out to about x 2.03, y 1.41, where the ball of
    // leaves below is hung.
    Kit::part(b, cylinder(0.16, 0.28, 2.3, 6), bark, {side * 1.25f, 2.25f, 0.1f},
              {0, 0, side * 0.75f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, sphere(0.55, 8), leaf, {side * 2.05f, 1.5f, 0.1f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Node3D& j = joint({side * 0.5f, 0.9f, 0});
    Kit::part(j, cylinder(0.32, 0.42, 0.95, 6), dark, {0, -0.45f, 0});
  }
}

void Beast::build_golem() {
  auto stone = Kit::material("5d5866", 0.0, 0.0, true);
  auto core = Kit::material("8a55f0", 1.4);
  Node3D& b = *body_;
  // The scale given to rock() has to follow the largest of the three draw factors. Raising a
  // factor alone would let the far mesh stray further than ROCK_FAR_ERROR.
  Kit::part(b, rock(1, 0.95), stone, {0, 1.6f, 0}, {}, {0.95f, 0.85f, 0.75f});
  Kit::part(b, rock(2, 0.42), stone, {0, 2.55f, 0.15f}, {}, {0.42f, 0.38f, 0.4f});
  Kit::part(b, sphere(0.26, 8, 1.3), core, {0, 1.65f, 0.68f}, {}, {1.0f, 1.3f, 0.7f});
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, sphere(0.07, 6), core, {side * 0.16f, 2.62f, 0.5f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, cylinder(0.0, 0.18, 0.8, 4), core, {side * 0.55f, 2.35f, -0.2f},
              {-0.3f, 0, -side * 0.5f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Kit::part(b, rock(0, 0.75), stone, {side * 1.15f, 1.25f, 0.1f}, {}, {0.35f, 0.75f, 0.35f});
  }
  for (float side : {-1.0f, 1.0f}) {
    Node3D& j = joint({side * 0.45f, 0.95f, 0});
    Kit::part(j, rock(2, 0.55), stone, {0, -0.5f, 0}, {}, {0.32f, 0.55f, 0.36f});
  }
}

// --- Every frame -------------------------------------------------------------------------------

void Beast::step(double delta) {
  if (!body_) return;
  // 1. Ground speed from the creature's own travel.
  const glm::vec3 spot = is_inside_tree() ? global_position() : position();
  // Height is ignored, so rising or falling does not count as walking. The first frame has no
  // earlier spot and counts as standing still.
  const double moved =
      last_spot_ ? double(glm::length(glm::vec2(spot.x - last_spot_->x, spot.z - last_spot_->z)))
                 : 0.0;
  last_spot_ = spot;
  // A longer jump is taken as being placed elsewhere, not walked, and leaves the speed as it was.
  // A zero frame time is skipped because it would divide by zero.
  if (moved <= SNAP_DISTANCE && delta > 0.0) {
    // Smooths the speed at the same pace whatever the frame rate: 0.1 s closes about 55% of the
    // gap.
    speed_ += (moved / delta - speed_) * (1.0 - std::exp(-8.0 * delta));
  }
  // 2. The swing clock, one cycle per 0.85 body heights of ground.
  if (!moving) {
    clock_ += 2.0 * delta;
  } else if (speed_ <= 0.05) {
    // Flagged as moving but hardly travelling: a fixed rate keeps the legs going.
    clock_ += 10.0 * delta;
  } else {
    const double scale_x =
        is_inside_tree() ? double(glm::length(glm::vec3(global_transform()[0]))) : 1.0;
    // Tying the clock to distance keeps the feet from sliding, and a body twice as tall swings
    // half as fast. The floor of 0.5 stops tiny bodies from whirring.
    clock_ += speed_ * delta * WALK_RAD_PER_M / std::max(height_ * scale_x, 0.5);
  }
  // 3. Bite time.
  since_bite_ += delta;
  // 6. The lunge.
  const double p = since_bite_ < windup_ + Bite::RECOVER ? Bite::push(since_bite_, windup_) : 0.0;
  // 8. A floater with an orbit node hovers.
  if (orbit_) {
    glm::vec3 r = orbit_->rotation();
    r.y += float((moving ? 2.4 : 0.9) * delta);
    orbit_->set_rotation(r);
    body_->set_position(
        {0.0f, float(FLOATER_LIFT + 0.07 * std::sin(0.6 * clock_)), float(0.5 * p)});
    body_->set_rotation({float(0.3 * p), 0.0f, 0.0f});
    if (figure_) figure_->update();
    // Floaters leave here, so neither the joint swing nor boss_step() runs for them.
    return;
  }
  // 9. Every other body bobs and swings its joints, opposite pairs together.
  const double bob = std::abs(std::sin(clock_)) * (moving ? 0.08 : 0.03);
  body_->set_position({0.0f, float(bob), float(0.5 * p)});
  body_->set_rotation({float(0.3 * p), 0.0f, 0.0f});
  for (size_t i = 0; i < joints_.size(); ++i) {
    // Adding half a turn per index flips the sign for each odd joint. A creature that stops gets
    // 0, so its limbs straighten at once.
    const double a = moving ? std::sin(clock_ + double(i) * PI) * SWING : 0.0;
    glm::vec3 r = joints_[i]->rotation();
    joints_[i]->set_rotation({float(a), r.y, r.z});
  }
  boss_step(delta);
  // Comes last so that the merged figure is updated after the body and its joints have taken this
  // frame's pose.
  if (figure_) figure_->update();
}

}  // namespace zerav
