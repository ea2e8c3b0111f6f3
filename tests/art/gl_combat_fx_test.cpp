// A strike as the player sees it, drawn offscreen at 1280x720: kaelen's slash sweeping into a
// wolf, the flare and sparks at the impact, the split damage numbers over it, a critical's
// spark burst and the wolf's hit glow; then a bite's warning cone. The frames stay for a look
// with ZERAV_KEEP_FRAMES set.
#include "art/boss_fx.hpp"
#include "art/effects.hpp"
#include "art/fire_slash.hpp"
#include "art/humanoid.hpp"
#include "art/kit.hpp"
#include "art/skill_fx.hpp"
#include "art/strike_timing.hpp"
#include "shared/hit_look.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

constexpr double DT = 1.0 / 60.0;
const glm::ivec2 SIZE{1280, 720};

class GlCombatFx : public GlRender {
 protected:
  Node3D* wolf = nullptr;
  Humanoid* hero = nullptr;
  Node3D* world_node = nullptr;

  void stage() {
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.4f, -1.0f, -0.6f});
    sun.shadow_enabled = true;
    viewport_->environment.ambient_color = {0.36f, 0.38f, 0.46f};
    viewport_->environment.background_color = {0.12f, 0.16f, 0.22f};
    viewport_->environment.glow_enabled = true;
    viewport_->environment.tonemap = Tonemap::ACES;
    world_node = &world_->root().make_child<Node3D>("Mundo");
    auto& ground =
        world_node->make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({60.0f, 60.0f})));
    ground.material_override = Kit::material("4a5a3a");
    auto body = std::make_unique<Humanoid>("kaelen");
    body->hero = "kaelen";
    hero = &world_node->add_child(std::move(body));
    // A wolf-sized stand-in: body, head and legs.
    wolf = &world_node->make_child<Node3D>("Lobo");
    wolf->set_position({0.0f, 0.0f, 2.3f});
    auto fur = Kit::material("6b6f7a");
    Kit::part(*wolf, Kit::box({0.5f, 0.45f, 1.1f}), fur, {0.0f, 0.62f, 0.0f});
    Kit::part(*wolf, Kit::box({0.36f, 0.34f, 0.42f}), fur, {0.0f, 0.82f, -0.62f});
    for (float x : {-0.17f, 0.17f})
      for (float z : {-0.4f, 0.4f})
        Kit::part(*wolf, Kit::box({0.1f, 0.42f, 0.1f}), fur, {x, 0.21f, z});
    add_camera({3.4f, 2.3f, -2.6f}, {0.0f, 1.05f, 1.3f}).fov = 50.0f;
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->step(DT);
  }
  Image draw_big() { return draw_offscreen(SIZE); }
};

// The share of pixels in a box around `at` that are far brighter than the backdrop there.
double bright_share(const Image& img, const Camera3D& cam, const glm::vec3& at, int half) {
  const glm::vec2 p = cam.unproject_position(at, glm::vec2(SIZE));
  int bright = 0, all = 0;
  for (int y = int(p.y) - half; y <= int(p.y) + half; ++y) {
    for (int x = int(p.x) - half; x <= int(p.x) + half; ++x) {
      if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
      const glm::vec4 c = img.color(x, y);
      ++all;
      bright += (c.r + c.g + c.b) / 3.0f > 0.7f;
    }
  }
  return all ? double(bright) / all : 0.0;
}

TEST_F(GlCombatFx, ASlashSparksAndSplitNumbersReadAtTheImpact) {
  world_ = std::make_unique<SceneTree>();
  viewport_ = std::make_unique<Viewport>(world_->root(), SIZE);
  stage();
  Node3D& world = *world_node;
  run(0.5);
  const Image calm = draw_big();
  const glm::vec3 color = SkillFx::main_color("kaelen");
  const glm::vec3 hit(0.0f, 0.0f, 2.3f);
  hero->play_action("attack");
  run(StrikeTiming::first_hit("kaelen", "attack"));
  FireSlash::slash(world, {0.0f, 1.05f, 0.0f}, 0.0f, color, "attack", 2);
  FireSlash::flare(world, hit + glm::vec3(0, 1.0f, 0), color, 1.0f);
  FireSlash::hit_glow(*wolf, color, false);
  Effects::sparks(world, hit + glm::vec3(0, 1.0f, 0), Effects::hex("ffe08a"), 18);
  Effects::damage_number(world, hit, HitLook::of(38, false, false));
  run(0.06);
  const Image slash = draw_big();
  ASSERT_TRUE(save_png(slash, file("golpe_tajo.png")));
  const auto& cam = *world_->root().find_as<Camera3D>("Cam");
  // The crescent and the flare light up the space between the hero and the wolf.
  EXPECT_GT(bright_share(slash, cam, {0.0f, 1.1f, 1.2f}, 60),
            bright_share(calm, cam, {0.0f, 1.1f, 1.2f}, 60) + 0.05);

  // A critical on the second strike: the pop, the spark burst, numbers stacked over the wolf.
  run(0.5);
  hero->play_action("skill");
  run(0.33);
  FireSlash::slash(world, {0.0f, 1.05f, 0.0f}, 0.0f, color, "skill", 3);
  FireSlash::scar(world, {0.0f, 0.0f, 0.0f}, 0.0f, color, "skill");
  FireSlash::crit_spark(world, hit + glm::vec3(0, 1.0f, 0));
  FireSlash::hit_glow(*wolf, color, true);
  Effects::damage_number(world, hit, HitLook::of(64, true, false));
  run(0.13);
  Effects::damage_number(world, hit + glm::vec3(0, 0.38f, 0), HitLook::of(21, false, false));
  Effects::sparks(world, hit + glm::vec3(0, 1.0f, 0), Effects::hex("ff9f1c"), 10);
  run(0.05);
  const Image crit = draw_big();
  ASSERT_TRUE(save_png(crit, file("golpe_critico.png")));
  EXPECT_GT(bright_share(crit, cam, hit + glm::vec3(0, 2.4f, 0), 50), 0.02);  // the numbers

  // Bitten: the warning cone under the wolf, half filled.
  run(1.0);
  wolf->set_rotation({0.0f, glm::pi<float>(), 0.0f});  // it turns to the hero as it bites
  BossFx::cone(
      world, wolf->global_position(), 0.0, 1.7, 80.0, 0.45,
      [this]() -> std::optional<double> { return wolf->rotation().y; }, 0.0, 0.45);
  run(0.22);
  const Image bite = draw_big();
  ASSERT_TRUE(save_png(bite, file("mordida_cono.png")));
  const glm::vec2 p =
      cam.unproject_position(wolf->global_position() + glm::vec3(0, 0.1f, -0.9f), glm::vec2(SIZE));
  const glm::vec4 mark = bite.color(int(p.x), int(p.y));
  EXPECT_GT(mark.r, mark.g + 0.05f);  // reddened ground
}

}  // namespace
