// Click-to-walk through the whole client without a server: the world's navigation bakes in the
// background, a click on the ground beyond one of the valley's props walks the local body
// around it along the route, and the walk ends on the clicked point.
#include "scripts/avatar.hpp"
#include "scripts/main_scene.hpp"
#include "scripts/navigation.hpp"
#include "scripts/traveler.hpp"
#include "scripts/world_input.hpp"

#include "engine/core/files.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/scene.hpp"
#include "engine/render/texture.hpp"
#include "scripts/camera_rig.hpp"
#include "shared/graphics.hpp"
#include "shared/layout.hpp"
#include "shared/net.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "tests/engine/app/gl_fixture.hpp"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <unistd.h>

#include <filesystem>
#include <optional>

using namespace zerav;

namespace {

struct Quiet final : ServerLink {
  bool send(std::string_view, const List&) override { return true; }
};

Dict row(glm::vec3 pos) {
  Dict r;
  r.set("id", int64_t(2));
  r.set("pos", glm::dvec3(pos));
  r.set("yaw", 0.0);
  r.set("hp", 100.0);
  r.set("max_hp", 100.0);
  r.set("name", std::string("Ana"));
  r.set("hero", std::string("kaelen"));
  r.set("level", 3);
  return r;
}

// A prop of the valley with a collider of at least `least` metres whose two sides, `gap`
// metres out along x, stand clear of every other collider and of the rim.
std::optional<Layout::Prop> lone_prop(double least, double gap) {
  const auto props = Layout::props();
  for (const Layout::Prop& p : props) {
    const double r = Layout::collider_radius(p.kind, p.size);
    if (r < least || std::hypot(p.position.x, p.position.z) > 80.0) continue;
    bool clear = true;
    for (const glm::vec3 side :
         {p.position - glm::vec3(r + gap, 0, 0), p.position + glm::vec3(r + gap, 0, 0)}) {
      for (const Layout::Prop& o : props) {
        const double ro = Layout::collider_radius(o.kind, o.size);
        if (&o != &p && ro > 0.0 && Rules::flat_distance(o.position, side) < ro + 2.0) {
          clear = false;
        }
      }
      for (const glm::vec3& v : Rules::VEINS) clear = clear && Rules::flat_distance(v, side) > 4.0;
    }
    if (clear) return p;
  }
  return std::nullopt;
}

// The view from `eye` toward `at`, drawn offscreen; the target ring is drawn unshaded in its
// bone colour around its point.
void picture(Main& m, glm::vec3 eye, glm::vec3 at, const std::filesystem::path& file) {
  app::App* app = test::shared_app();
  if (!app) return;  // no GL context under the offscreen driver
  const glm::ivec2 size{960, 540};
  render::Camera3D& cam = m.rig->camera();
  cam.set_global_transform(glm::inverse(glm::lookAt(eye, at, glm::vec3(0.0f, 1.0f, 0.0f))));
  render::Viewport view(m.tree()->root(), size);
  render::RenderTarget target;
  target.ensure(size);
  render::Frame f = view.build_frame();
  app->renderer()->draw(f, size, target.fbo());
  const render::Image img = app->renderer()->read_frame();
  if (const char* keep = std::getenv("ZERAV_KEEP_FRAMES"); keep && *keep) {
    render::save_png(img, (std::filesystem::path(keep) / file.filename()).string());
  }
  // Along the ring's band: a bright bone pixel near some point of it.
  int bone = 0;
  for (int i = 0; i < 16; ++i) {
    const float a = 6.2831853f * float(i) / 16.0f;
    const glm::vec3 p =
        m.marker->global_position() + 0.35f * glm::vec3(std::cos(a), 0, std::sin(a));
    const glm::vec2 px = cam.unproject_position(p, glm::vec2(size));
    const glm::u8vec4 c = img.at(int(px.x), int(px.y));
    bone += c.r > 200 && c.g > 200 && c.b > 200 ? 1 : 0;
  }
  EXPECT_GE(bone, 8) << "the target ring shows on the ground";
}

TEST(ClickWalk, AClickBeyondAPropWalksAroundItToThePoint) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("zerav_click_walk_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  files::set_user_dir_override(dir);
  Graphics::reset();
  {
    SceneTree tree;
    tree.root().make_child<Net::Hub>();
    Quiet link;
    input::Input keys;
    Main& m = tree.root().make_child<Main>(std::vector<std::string>{"--token=t"});
    m.session().set_link(&link);
    m.player().keys = &keys;
    m._on_welcomed(2);

    const auto prop = lone_prop(1.0, 4.0);
    ASSERT_TRUE(prop) << "the valley has a prop standing alone";
    const double r = Layout::collider_radius(prop->kind, prop->size);
    const glm::vec3 from = Terrain::on_ground(prop->position.x - r - 4.0, prop->position.z);
    const glm::vec3 goal = Terrain::on_ground(prop->position.x + r + 4.0, prop->position.z);
    m.views().last_self = Dict{{"speed_mult", 1.0}};
    m.views().on_snapshot(List{Value(row(from))}, {});
    ASSERT_NE(m.player().me, nullptr);
    auto* region = dynamic_cast<NavigationRegion*>(m.navigation);
    ASSERT_NE(region, nullptr);
    region->wait();
    ASSERT_TRUE(region->baked());

    // The camera looks down at the goal; a click at the centre of the view.
    const glm::vec3 eye = goal + glm::vec3(0.0f, 14.0f, 6.0f);
    m.rig->camera().set_global_transform(
        glm::inverse(glm::lookAt(eye, goal, glm::vec3(0.0f, 1.0f, 0.0f))));
    input::InputEvent press;
    press.type = input::EventType::MOUSE_BUTTON;
    press.button = input::MOUSE_LEFT;
    press.pressed = true;
    press.position = {640.0f, 360.0f};
    input::InputEvent release = press;
    release.pressed = false;
    m._unhandled_input(press);
    m._unhandled_input(release);
    ASSERT_TRUE(m.traveler->active());
    EXPECT_GE(m.traveler->path().size(), 2u) << "the route turns around the prop";
    EXPECT_NEAR(m.traveler->path().back().x, goal.x, 0.2f);

    // The ring marks the end of the route, not the first corner.
    tree.step(1.0 / 60.0);
    ASSERT_TRUE(m.marker->is_visible());
    EXPECT_NEAR(m.marker->position().x, goal.x, 0.2f);
    EXPECT_NEAR(m.marker->position().y, Terrain::height(goal.x, goal.z) + LocalPlayer::MARKER_LIFT,
                0.2f);
    ASSERT_TRUE(m.player().me->state.target);
    EXPECT_GT(std::abs(m.player().me->state.target->x - goal.x), 1.0)
        << "steering at the first corner";

    picture(m, eye, goal, dir / "clic.png");

    // Twenty seconds at most; the server (not here) agrees with every step.
    double closest = 1e9;
    for (int tick = 0; tick < 20 * 60 && m.traveler->active(); ++tick) {
      tree.step(1.0 / 60.0);
      const glm::vec3 at = m.player().me->global_position();
      closest = std::min(closest, Rules::flat_distance(at, prop->position));
      if (tick % 3 == 0) m.views().on_snapshot(List{Value(row(at))}, {});
    }
    EXPECT_FALSE(m.traveler->active());
    EXPECT_LE(Rules::flat_distance(m.player().me->global_position(), goal),
              PathFollower::DONE + 0.05);
    // Waypoints are dropped 1.2 m early, so corners are cut a little; the capsule never touches.
    EXPECT_GE(closest, r + m.player().me->body().radius) << "kept clear of the prop";
    EXPECT_EQ(m.traveler->replans(), 0) << "never stuck on the way";
  }
  files::set_user_dir_override({});
  Graphics::reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
