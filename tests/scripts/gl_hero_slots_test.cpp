// Each hero's five slots as the player sees them, drawn offscreen at 1280x720 at "alto" and at
// "rendimiento": an attack, a skill, a whirl, a bolt and an ultimate side by side, each struck
// by the player view (slashes, arrows, casts) with the skill-effect director on its impact
// (rings, stars, own effects, sheets, pack scenes). Every area slot shows something bright
// where it lands; the frames stay for a look with ZERAV_KEEP_FRAMES set.
#include "art/energy_shapes.hpp"
#include "art/kit.hpp"
#include "art/skill_fx.hpp"
#include "engine/physics/collision_world.hpp"
#include "scripts/avatar.hpp"
#include "scripts/avatar_strike.hpp"
#include "scripts/vfx.hpp"
#include "shared/classes.hpp"
#include "shared/graphics.hpp"
#include "tests/engine/app/gl_fixture.hpp"
#include "vfx/energy.hpp"
#include "vfx/ravesk_fx.hpp"
#include "vfx/zodovur_fx.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

using namespace zerav;
using namespace zerav::render;
using namespace zerav::test;

namespace {

constexpr double DT = 1.0 / 60.0;
const glm::ivec2 SIZE{1280, 720};
constexpr std::array<const char*, 5> SLOTS = {"attack", "skill", "whirl", "bolt", "ultimate"};
constexpr std::array<double, 5> RADII = {0.0, 2.5, 4.5, 3.5, 6.0};
constexpr float SPACING = 7.0f;

class GlHeroSlots : public GlRender {
 protected:
  physics::CollisionWorld floor_;
  Node3D* world_node = nullptr;

  void stage() {
    floor_.add_height_field(-40.0, -40.0, 81, std::vector<double>(81 * 81, 0.0));
    floor_.finish();
    world_ = std::make_unique<SceneTree>();
    viewport_ = std::make_unique<Viewport>(world_->root(), SIZE);
    auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
    sun.look_at({-0.4f, -1.0f, -0.6f});
    viewport_->environment.ambient_color = {0.3f, 0.32f, 0.4f};
    viewport_->environment.background_color = {0.08f, 0.1f, 0.16f};
    viewport_->environment.glow_enabled = true;
    viewport_->environment.tonemap = Tonemap::ACES;
    world_node = &world_->root().make_child<Node3D>("Mundo");
    auto& ground =
        world_node->make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({80.0f, 80.0f})));
    ground.material_override = Kit::material("3c4634");
    Vfx& vfx = Vfx::ensure(world_->root());
    vfx.scene = world_node;
    add_camera({0.0f, 13.0f, -13.0f}, {0.0f, 0.5f, 5.0f}).fov = 62.0f;
  }
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) world_->step(DT);
  }
  glm::vec3 target(size_t slot) const { return {(float(slot) - 2.0f) * SPACING, 0.0f, 6.0f}; }
  // The five strikes of one hero, each from its own view with the director on its impact,
  // started so that every impact lands SHOWN seconds before the picture; returns the seconds
  // until the picture.
  static constexpr double SHOWN = 0.15;
  double strike_all(const std::string& hero) {
    std::array<AvatarStrike*, SLOTS.size()> strikers{};
    std::array<double, SLOTS.size()> impact{};
    for (size_t i = 0; i < SLOTS.size(); ++i) {
      auto v = std::make_unique<AvatarView>();
      v->hero = hero;
      v->collision = &floor_;
      const glm::vec3 feet = target(i) - glm::vec3(0.0f, 0.0f, 3.5f);
      v->set_position(feet);
      v->server_position = feet;
      AvatarView& view = world_node->add_child(std::move(v));
      strikers[i] = &AvatarStrike::of(view);
      strikers[i]->hooks.sound = {};
      strikers[i]->hooks.layered = {};  // the director's and the strike's own looks, not layered
      impact[i] = strikers[i]->impact_times(action(i), target(i)).front();
    }
    const double last = *std::max_element(impact.begin(), impact.end());
    for (size_t i = 0; i < SLOTS.size(); ++i) {
      AvatarStrike* s = strikers[i];
      const std::string kind = action(i), slot = SLOTS[i];
      const glm::vec3 at = target(i), feet = at - glm::vec3(0.0f, 0.0f, 3.5f);
      const double radius = RADII[i];
      Node3D* w = world_node;
      world_node->later(last - impact[i], [s, w, hero, kind, slot, at, feet, radius] {
        const SkillFx::Tier& row = SkillFx::tier(slot);
        StrikeTier tier;
        tier.trail_duration = row.trail_duration;
        tier.ultimate = row.rings >= SkillFx::ULTIMATE_RINGS;
        s->strike(kind, at, tier);
        const double first = s->impact_times(kind, at).front();
        // As the strike event does: the own effect starts its release before the blow.
        w->later(std::max(0.0, first - SkillFx::release(hero, slot)),
                 [w, hero, slot, at, radius, feet] {
                   SkillFx::play(*w, hero, slot, at, radius, 1.0, feet, 2);
                 });
      });
    }
    return last + SHOWN;
  }
  static std::string action(size_t slot) {
    return SLOTS[slot] == std::string("ultimate") ? "skill" : SLOTS[slot];
  }
  // The share of bright pixels in a box around a world point.
  float brightness(const Image& img, const glm::vec3& at, int half) const {
    const auto& cam = *world_->root().find_as<Camera3D>("Cam");
    const glm::vec2 p = cam.unproject_position(at, glm::vec2(SIZE));
    float sum = 0.0f;
    int all = 0;
    for (int y = int(p.y) - half; y <= int(p.y) + half; ++y) {
      for (int x = int(p.x) - half; x <= int(p.x) + half; ++x) {
        if (x < 0 || y < 0 || x >= img.width || y >= img.height) continue;
        const glm::vec4 c = img.color(x, y);
        sum += (c.r + c.g + c.b) / 3.0f > 0.6f ? 1.0f : 0.0f;
        ++all;
      }
    }
    return all ? sum / float(all) : 0.0f;
  }
};

TEST_F(GlHeroSlots, EveryHerosFiveSlotsShowAtBothEnds) {
  stage();
  EnergyShapes* before = EnergyShapes::installed();
  EnergyShapes::install(&Energy::shapes());
  SkillFx::hooks().own = [](Node3D& where, std::string_view id, const glm::vec3& at, float k) {
    Vfx* player = Vfx::find(where);
    return player && player->play(id, at, glm::vec3(0.0f), glm::vec3(k)) != nullptr;
  };
  SkillFx::hooks().sheet = [](Node3D& where, std::string_view hero, std::string_view kind,
                              const glm::vec3& at) { Zodovur::play(where, hero, kind, at); };
  Ravesk::serve_director();
  run(0.3);
  const Image calm = draw_offscreen(SIZE);
  Graphics::View gv;
  for (const char* profile : {"alto", "rendimiento"}) {
    Graphics::apply(gv, profile);
    for (const auto& h : Classes::HEROES) {
      const std::string hero(h.id);
      SCOPED_TRACE(hero + " " + profile);
      run(strike_all(hero));
      const Image shot = draw_offscreen(SIZE);
      ASSERT_TRUE(save_png(shot, file(hero + "_" + profile + ".png")));
      // An attack's own look is its slash, sparks and hit; the area effects start at the skill.
      for (size_t i = 1; i < SLOTS.size(); ++i) {
        const glm::vec3 spot = target(i) + glm::vec3(0.0f, 0.8f, -1.5f);
        EXPECT_GT(brightness(shot, spot, 70), brightness(calm, spot, 70) + 0.003f) << SLOTS[i];
      }
      // Everything dies out before the next hero: lingering marks are the longest.
      for (Node& n : world_node->children())
        if (dynamic_cast<AvatarView*>(&n)) n.queue_free();
      run(6.0);
    }
  }
  SkillFx::hooks() = {};
  EnergyShapes::install(before);
  Graphics::reset();
}

}  // namespace
