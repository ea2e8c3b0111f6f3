/*
 * Builds a small scene and keeps one effect firing in it. build calls bare for the scenery and
 * camera, sets the profile, and hands a shared Replay record to loop. Each pass of loop reads the
 * hooks, refreshes the label, fires the effect and books the next pass on the stage itself. The
 * quality profile is state of HdFx, not of the stage, so a switch here reaches whatever else reads
 * it.
 */
#include "vfx_hd/preview/stage.hpp"

#include "engine/core/hex_colour.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/scene.hpp"
#include "engine/ui/label.hpp"
#include "vfx_hd/hd_effect.hpp"
#include "vfx_hd/hd_fx.hpp"

#include <fmt/format.h>
#include <glm/mat4x4.hpp>

#include <memory>
#include <utility>

namespace zerav::HdStage {

namespace {

std::string_view profile_name(std::string_view p) {
  if (p == "alto") return "Alto";
  if (p == "equilibrado") return "Equilibrado";
  if (p == "rendimiento") return "Rendimiento";
  return p;
}

// Kept alive by the pending callback alone once build returns. The stage is held weakly, so the
// record does not prolong its life; the label is a plain pointer and has to outlive the replays.
struct Replay {
  WeakRef<Node3D> stage;
  std::string id;
  HdFx::EffectContext context;
  Hooks hooks;
};

void loop(std::shared_ptr<Replay> r) {
  Node3D* stage = r->stage.get();
  // With the stage gone the pass ends without booking another, and the record is released with its
  // last callback.
  if (!stage) return;
  // Keys are sampled once per pass, so a digit must be down when a replay starts. With several
  // held, the highest wins. The switch comes before the label and the fire so that both use the
  // new profile.
  if (r->hooks.held) {
    if (r->hooks.held(1)) HdFx::set_profile("alto");
    if (r->hooks.held(2)) HdFx::set_profile("equilibrado");
    if (r->hooks.held(3)) HdFx::set_profile("rendimiento");
  }
  if (r->hooks.label) r->hooks.label->set_text(label_text(r->id));
  stage->set_meta("etiqueta", label_text(r->id));
  (void)HdEffect::fire(*stage, r->id, r->context, -1.0, "");
  const HdFx::RecipeBook& book = HdFx::book();
  // A book without a layers function gives an empty recipe, and the wait is still at least worked
  // out from it plus GAP.
  const HdFx::Recipe recipe = book.layers ? book.layers(r->id) : HdFx::Recipe{};
  stage->later(HdFx::lead(recipe) + HdFx::tail(recipe) + GAP, [r] { loop(r); });
}

}  // namespace

std::string label_text(std::string_view id) {
  return fmt::format("{}  ·  perfil {}  (1 Alto · 2 Equilibrado · 3 Rendimiento)", id,
                     profile_name(HdFx::profile()));
}

glm::vec3 camera_at(const HdFx::EffectContext& c, double reach) {
  const glm::vec3 focus = (HdFx::base_of(c) + HdFx::to_of(c)) * 0.5f + glm::vec3(0.0f, 1.0f, 0.0f);
  return focus + glm::vec3(3.6f, 3.0f, -2.6f - 0.45f * static_cast<float>(reach));
}

Node3D& dummy(Node3D& parent, const glm::vec3& at, std::string_view color) {
  auto m = std::make_shared<render::StandardMaterial>();
  m->albedo_color = hex::rgba(color);
  auto& d = parent.make_child<render::MeshInstance3D>(
      "Muñeco", render::mesh_of(render::capsule_surface(0.35f, 1.8f, 24, 6)), m);
  // Half of the capsule's 1.8 height, so that it stands on the given point instead of being
  // centred on it.
  d.set_position(at + glm::vec3(0.0f, 0.9f, 0.0f));
  return d;
}

void environment(Node3D& stage) {
  auto& env = stage.make_child<render::WorldEnvironment>("Entorno");
  render::Environment& e = env.environment;
  e.background = render::BackgroundMode::COLOR;
  e.background_color = hex::rgb(BACKGROUND);
  e.ambient_color = hex::rgb("6a7594");
  e.ambient_energy = 0.8f;
  e.tonemap = render::Tonemap::ACES;  // the renderer's filmic curve
  e.glow_enabled = true;
  e.glow_intensity = 0.9f;
  e.glow_bloom = 0.08f;
  e.glow_hdr_threshold = 1.0f;
  e.glow_blend = render::GlowBlend::ADD;
  auto& sun = stage.make_child<render::DirectionalLight3D>("Sol");
  sun.energy = 0.7f;
  sun.set_rotation({glm::radians(-50.0f), glm::radians(30.0f), 0.0f});
  auto floor_m = std::make_shared<render::StandardMaterial>();
  floor_m->albedo_color = hex::rgba("2a2f2a");
  floor_m->roughness = 0.95f;
  stage.make_child<render::MeshInstance3D>(
      "Suelo", render::mesh_of(render::plane_surface({40.0f, 40.0f})), floor_m);
}

Node3D& bare(Node3D& root, std::string_view id) {
  auto& stage = root.make_child<Node3D>("Stage");
  environment(stage);
  dummy(stage, glm::vec3(0.0f), CASTER_COLOR).set_name("Caster");
  const HdFx::EffectContext context = HdEffect::context_at(glm::mat4(1.0f), id);
  const double reach = HdEffect::reach(id);
  // An effect with no reach plays on the caster alone and gets no second dummy.
  if (reach > 0.0) dummy(stage, HdFx::to_of(context), TARGET_COLOR).set_name("Target");
  auto& cam = stage.make_child<render::Camera3D>("Camara");
  cam.fov = FOV;
  // The same midpoint that camera_at starts from. Change one without the other and the view no
  // longer centres on the effect.
  const glm::vec3 focus =
      (HdFx::base_of(context) + HdFx::to_of(context)) * 0.5f + glm::vec3(0.0f, 1.0f, 0.0f);
  cam.set_position(camera_at(context, reach));
  cam.look_at(focus);
  cam.make_current();
  return stage;
}

Node3D& build(Node3D& root, std::string_view id, std::string_view profile, Hooks hooks) {
  Node3D& stage = bare(root, id);
  // Set before loop, which fires the first replay at once.
  if (!profile.empty()) HdFx::set_profile(profile);
  if (hooks.label) hooks.label->set_position({16.0f, 12.0f});
  loop(std::make_shared<Replay>(Replay{WeakRef<Node3D>(stage), std::string(id),
                                       HdEffect::context_at(glm::mat4(1.0f), id),
                                       std::move(hooks)}));
  return stage;
}

}  // namespace zerav::HdStage
