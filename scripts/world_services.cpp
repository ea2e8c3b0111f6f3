#include "scripts/world_services.hpp"

#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zerav {

namespace {

struct DomainLook {
  glm::vec3 top, horizon, ground;
};
// One sky per domain: valley dusk, ruins gold, the two rooms darker.
constexpr DomainLook LOOKS[4] = {
    {{0.16f, 0.26f, 0.48f}, {0.62f, 0.55f, 0.62f}, {0.24f, 0.36f, 0.22f}},
    {{0.30f, 0.24f, 0.36f}, {0.86f, 0.66f, 0.42f}, {0.36f, 0.32f, 0.22f}},
    {{0.05f, 0.08f, 0.16f}, {0.20f, 0.26f, 0.40f}, {0.18f, 0.20f, 0.26f}},
    {{0.08f, 0.05f, 0.12f}, {0.34f, 0.22f, 0.36f}, {0.22f, 0.18f, 0.24f}},
};

}  // namespace

Valley::Valley() : Node3D("Valle") {
  env_ = &make_child<render::WorldEnvironment>("Entorno");
  auto& sun = make_child<render::DirectionalLight3D>("Sol");
  sun.set_rotation({glm::radians(-50.0f), glm::radians(35.0f), 0.0f});
  sun.energy = 1.1f;
  sun.color = {1.0f, 0.93f, 0.82f};
  auto ground_mat = std::make_shared<render::StandardMaterial>();
  ground_mat->albedo_color = glm::vec4(LOOKS[0].ground, 1.0f);
  auto& ground = make_child<render::MeshInstance3D>(
      "Suelo", render::mesh_of(render::plane_surface({250.0f, 250.0f})), ground_mat);
  ground.cast_shadow = false;
  // A ring of standing stones so that the view has depth before the real valley arrives.
  auto stone_mat = std::make_shared<render::StandardMaterial>();
  stone_mat->albedo_color = {0.55f, 0.52f, 0.6f, 1.0f};
  auto stone = render::mesh_of(render::box_surface({1.2f, 3.0f, 1.2f}));
  for (int i = 0; i < 10; ++i) {
    const float a = 6.2831853f * float(i) / 10.0f;
    auto& s = make_child<render::MeshInstance3D>("Piedra", stone, stone_mat);
    s.set_position({std::cos(a) * 14.0f, 1.5f, std::sin(a) * 14.0f});
    s.set_rotation({0.0f, a, 0.0f});
  }
  set_domain(0);
}

void Valley::enter_tree() {
  add_to_group(Graphics::PROFILE_GROUP);
}

void Valley::set_domain(int index) {
  domain_ = std::clamp(index, 0, 3);
  const DomainLook& l = LOOKS[domain_];
  auto& e = env_->environment;
  e.background = render::BackgroundMode::SKY;
  e.sky_top_color = l.top;
  e.sky_horizon_color = l.horizon;
  e.ground_horizon_color = l.horizon;
  e.ground_bottom_color = l.ground;
  e.ambient_color = {0.35f, 0.38f, 0.45f};
  e.ambient_energy = 0.6f;
  set_position({400.0f * float(domain_), 0.0f, 0.0f});
}

void AutoPilot::set_kind(std::string_view kind, bool on) {
  if (kind == "attack") attack = on;
  if (kind == "gather") gather = on;
  enabled = attack || gather;
}

TownFolk::TownFolk() : Node3D("Aldeanos") {}

void TownFolk::enter_tree() {
  add_to_group(Graphics::PROFILE_GROUP);
}

}  // namespace zerav
