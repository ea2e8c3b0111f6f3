// Cameras, sub-views, sun cascades and detail levels, built and inspected without GL.
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

using namespace zerav;
using namespace zerav::render;

namespace {

TEST(Views, EachViewKeepsItsOwnCurrentCamera) {
  SceneTree tree;
  auto& main_a = tree.root().make_child<Camera3D>("A");
  auto& main_b = tree.root().make_child<Camera3D>("B");
  auto& view = tree.root().make_child<SubViewport>("Gear", glm::ivec2(270, 430));
  auto& view_cam = view.make_child<Camera3D>("ViewCam");
  auto& other_view_cam = view.make_child<Camera3D>("Other");
  main_b.make_current();
  view_cam.make_current();
  EXPECT_TRUE(main_b.is_current());  // the sub-view's switch leaves the main world alone
  EXPECT_FALSE(main_a.is_current());
  other_view_cam.make_current();
  EXPECT_FALSE(view_cam.is_current());
  EXPECT_TRUE(main_b.is_current());
  Viewport main(tree.root());
  EXPECT_EQ(main.camera(), &main_b);
  EXPECT_EQ(view.camera(), &other_view_cam);
  main_a.make_current();
  EXPECT_TRUE(other_view_cam.is_current());
}

// Current cameras are also kept in a list apart from the trees: freeing one, moving it to
// another tree or into a sub-view, and two trees at once must all still find the right camera.
TEST(Views, TheCurrentCameraFollowsFreesMovesAndOtherTrees) {
  SceneTree tree, other_tree;
  auto& first = tree.root().make_child<Camera3D>("First");
  auto& current = tree.root().make_child<Camera3D>("Current");
  current.make_current();
  auto& elsewhere = other_tree.root().make_child<Camera3D>("Elsewhere");
  elsewhere.make_current();
  Viewport main(tree.root()), other(other_tree.root());
  EXPECT_EQ(main.camera(), &current);
  EXPECT_EQ(other.camera(), &elsewhere);
  // Moved into a sub-view: the sub-view's camera now, not the main world's.
  auto& view = tree.root().make_child<SubViewport>("Gear", glm::ivec2(64, 64));
  view.add_child(tree.root().remove_child(current));
  EXPECT_EQ(main.camera(), &first);
  EXPECT_EQ(view.camera(), &current);
  // Moved to the other tree, beside its current camera: the first current one in tree order.
  other_tree.root().add_child(view.remove_child(current));
  EXPECT_EQ(view.camera(), nullptr);
  EXPECT_EQ(other.camera(), &elsewhere);
  // Freed while current: no view keeps it.
  other_tree.root().remove_child(elsewhere).reset();
  EXPECT_EQ(other.camera(), &current);
  other_tree.root().remove_child(current).reset();
  EXPECT_EQ(other.camera(), nullptr);
  EXPECT_EQ(main.camera(), &first);
}

TEST(Views, TheMainFrameLeavesSubViewWorldsOutAndTheViewDrawsThem) {
  SceneTree tree;
  auto& cam = tree.root().make_child<Camera3D>("Cam");
  cam.set_position({0, 0, 5});
  cam.make_current();
  tree.root().make_child<MeshInstance3D>("Main", mesh_of(box_surface()));
  auto& view = tree.root().make_child<SubViewport>("Hero", glm::ivec2(64, 32));
  view.clear_color = {0.2f, 0.3f, 0.4f, 0.0f};
  auto& vc = view.make_child<Camera3D>("ViewCam");
  vc.set_position({0, 0, 5});
  view.make_child<MeshInstance3D>("Figure", mesh_of(box_surface()));
  view.make_child<MeshInstance3D>("Pedestal", mesh_of(box_surface()));
  Viewport main(tree.root());
  EXPECT_EQ(main.build_frame().opaque.size(), 1u);
  const Frame f = view.build_frame(0.0, RenderSettings{});
  EXPECT_EQ(f.opaque.size(), 2u);
  EXPECT_EQ(f.size, glm::ivec2(64, 32));
  EXPECT_FLOAT_EQ(f.clear_alpha, 0.0f);
  EXPECT_EQ(f.environment.background_color, glm::vec3(0.2f, 0.3f, 0.4f));
  // A view that looks at a world it does not hold (the effect warm-up view).
  view.shared_world = &tree.root();
  EXPECT_EQ(view.build_frame(0.0, RenderSettings{}).opaque.size(), 1u);
}

TEST(Views, OrthogonalCameraKeepsItsWidthAndCastsParallelRays) {
  SceneTree tree;
  auto& cam = tree.root().make_child<Camera3D>("Cam");
  cam.projection = Camera3D::Projection::ORTHOGONAL;
  cam.keep_aspect = Camera3D::KeepAspect::WIDTH;
  cam.size = 4.0f;
  cam.set_position({0, 1, 10});
  for (glm::vec2 view : {glm::vec2(200, 100), glm::vec2(100, 300)}) {
    // The 4 m width fills the view whatever its height.
    EXPECT_NEAR(cam.unproject_position({2.0f, 1.0f, 0.0f}, view).x, view.x, 1e-3f);
    EXPECT_NEAR(cam.unproject_position({-2.0f, 1.0f, -30.0f}, view).x, 0.0f, 1e-3f);
  }
  const glm::vec2 view(200, 100);
  const glm::vec3 n1 = cam.project_ray_normal({10, 10}, view);
  const glm::vec3 n2 = cam.project_ray_normal({190, 90}, view);
  EXPECT_NEAR(glm::dot(n1, n2), 1.0f, 1e-5f);
  const glm::vec3 o1 = cam.project_ray_origin({0, 50}, view);
  const glm::vec3 o2 = cam.project_ray_origin({200, 50}, view);
  EXPECT_NEAR(o2.x - o1.x, 4.0f, 1e-3f);
}

// Each item lists the lights whose reach touches its box: a box between two lamps takes both,
// one beside a lamp takes that one, one out of reach none.
TEST(PointLights, EachItemTakesTheLightsThatReachIt) {
  SceneTree tree;
  auto& cam = tree.root().make_child<Camera3D>("Cam");
  cam.set_position({0, 3, 12});
  cam.look_at({0, 0, 0});
  cam.make_current();
  auto lamp = [&](const char* name, glm::vec3 at) {
    auto& l = tree.root().make_child<OmniLight3D>(name);
    l.range = 3.0f;
    l.set_position(at);
  };
  lamp("West", {-4, 1, 0});
  lamp("East", {4, 1, 0});
  auto box = [&](const char* name, glm::vec3 at) {
    auto& b = tree.root().make_child<MeshInstance3D>(name, mesh_of(box_surface()));
    b.set_position(at);
    return reinterpret_cast<uint64_t>(&b);
  };
  const uint64_t both = box("Both", {0, 0.5f, 0});  // stretched to 5 m, it reaches both lamps
  const uint64_t west = box("West box", {-5.5f, 0.5f, 0});
  const uint64_t none = box("None", {0, 0.5f, -8});
  tree.root().find_as<MeshInstance3D>("Both")->set_scale({5.0f, 1.0f, 1.0f});
  Viewport v(tree.root(), {320, 180});
  const Frame f = v.build_frame();
  ASSERT_EQ(f.point_lights.size(), 2u);
  const uint32_t w = f.point_lights[0].position.x < 0.0f ? 1u : 2u;
  std::map<uint64_t, uint32_t> masks;
  for (const DrawItem& it : f.opaque) masks[it.owner] = it.light_mask;
  EXPECT_EQ(masks.at(both), 3u);
  EXPECT_EQ(masks.at(west), w);
  EXPECT_EQ(masks.at(none), 0u);
  EXPECT_EQ(lights_reaching(f.point_lights, Aabb{}), 0u);
}

Frame sun_frame(SceneTree& tree, Camera3D& cam, int splits) {
  auto* sun = tree.root().find_as<DirectionalLight3D>("Sun");
  sun->shadow_splits = splits;
  Viewport v(tree.root(), {320, 180});
  (void)cam;
  return v.build_frame();
}

TEST(SunShadow, CascadesSplitTheDistanceAndKeepTheirCasters) {
  SceneTree tree;
  auto& cam = tree.root().make_child<Camera3D>("Cam");
  cam.set_position({0, 2, 0});
  cam.look_at({0, 2, -10});
  cam.make_current();
  auto& sun = tree.root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({0.3f, -1, -0.2f});
  sun.shadow_enabled = true;
  sun.shadow_max_distance = 40.0f;
  auto& near_box = tree.root().make_child<MeshInstance3D>("Near", mesh_of(box_surface()));
  near_box.set_position({0, 0.5f, -2});
  auto& far_box = tree.root().make_child<MeshInstance3D>("Far", mesh_of(box_surface()));
  far_box.set_position({0, 0.5f, -30});
  auto& ground =
      tree.root().make_child<MeshInstance3D>("Ground", mesh_of(box_surface({80, 0.2f, 80})));
  ground.set_position({0, -0.1f, 0});
  // Behind the camera, unseen, but its shadow reaches into view: across the ground from 3 to
  // 5 m ahead.
  auto& behind = tree.root().make_child<MeshInstance3D>("Tall", mesh_of(box_surface({1, 30, 1})));
  behind.set_position({-9, 15, 1});
  auto& shy = tree.root().make_child<MeshInstance3D>("Shy", mesh_of(box_surface()));
  shy.set_position({0, 0.5f, -3});
  shy.cast_shadow = false;

  struct Case {
    int splits;
    std::vector<float> ends;
  };
  for (const Case& c : {Case{1, {40}}, Case{2, {10, 40}}, Case{4, {4, 10, 20, 40}}}) {
    SCOPED_TRACE(c.splits);
    const Frame f = sun_frame(tree, cam, c.splits);
    ASSERT_EQ(f.shadow.cascades.size(), c.ends.size());
    for (size_t i = 0; i < c.ends.size(); ++i) {
      EXPECT_NEAR(f.shadow.cascades[i].split_far, c.ends[i], 1e-4f);
    }
    auto casts = [](const ShadowCascade& k, const MeshInstance3D& mi) {
      for (const DrawItem& d : k.casters) {
        if (d.owner == reinterpret_cast<uintptr_t>(&mi)) return true;
      }
      return false;
    };
    EXPECT_TRUE(casts(f.shadow.cascades.front(), near_box));
    EXPECT_TRUE(casts(f.shadow.cascades.back(), far_box));
    EXPECT_TRUE(casts(f.shadow.cascades.front(), behind));
    for (const auto& k : f.shadow.cascades) EXPECT_FALSE(casts(k, shy));
    if (c.splits == 4) {
      EXPECT_FALSE(casts(f.shadow.cascades.front(), far_box));
    }
  }
  RenderSettings low;
  low.max_shadow_cascades = 2;
  Viewport v(tree.root(), {320, 180});
  v.quality = low;
  EXPECT_EQ(v.build_frame().shadow.cascades.size(), 2u);  // quality caps the cascades
  low.shadows = false;
  v.quality = low;
  EXPECT_TRUE(v.build_frame().shadow.cascades.empty());
}

// With a low sun a caster counts for a cascade only if its shadow, followed down to the lowest
// thing drawn there, can reach the slice of the view that cascade shades.
TEST(SunShadow, ALowSunsCastersCountWhereTheirShadowCanReach) {
  SceneTree tree;
  auto& cam = tree.root().make_child<Camera3D>("Cam");
  cam.set_position({0, 7, 14});
  cam.look_at({0, 0, 0});
  cam.make_current();
  auto& sun = tree.root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({0.0f, -0.22f, 0.975f});  // toward the camera, 13 degrees over the horizon
  sun.shadow_enabled = true;
  sun.shadow_max_distance = 40.0f;
  sun.shadow_splits = 2;  // the near cascade ends 10 m deep
  auto& ground =
      tree.root().make_child<MeshInstance3D>("Ground", mesh_of(box_surface({60, 0.2f, 60})));
  ground.set_position({0, -0.1f, 0});
  // Its shadow ends on the ground about 15 m deep, past the near cascade.
  auto& body = tree.root().make_child<MeshInstance3D>("Body", mesh_of(box_surface({1, 2, 1})));
  body.set_position({0, 1, -8});
  // Tall enough that its shadow runs across the near ground to the camera.
  auto& tower = tree.root().make_child<MeshInstance3D>("Tower", mesh_of(box_surface({1, 30, 1})));
  tower.set_position({0, 15, -8});
  // Unseen (on a layer the camera leaves out) and below everything drawn: nothing its shadow
  // could fall on.
  auto& cellar = tree.root().make_child<MeshInstance3D>("Cellar", mesh_of(box_surface()));
  cellar.set_position({0, -5, 2});
  cellar.layers = 2;
  cam.cull_mask = 1;
  const Frame f = Viewport(tree.root(), {320, 180}).build_frame();
  ASSERT_EQ(f.shadow.cascades.size(), 2u);
  auto casts = [](const ShadowCascade& k, const MeshInstance3D& mi) {
    return std::any_of(k.casters.begin(), k.casters.end(), [&](const DrawItem& d) {
      return d.owner == reinterpret_cast<uintptr_t>(&mi);
    });
  };
  const ShadowCascade &near = f.shadow.cascades[0], &far = f.shadow.cascades[1];
  EXPECT_FALSE(casts(near, body));
  EXPECT_TRUE(casts(far, body));
  EXPECT_TRUE(casts(near, tower));
  EXPECT_TRUE(casts(far, tower));
  EXPECT_TRUE(casts(near, ground));
  EXPECT_FALSE(casts(near, cellar));
  EXPECT_FALSE(casts(far, cellar));
}

TEST(SunShadow, CascadesStayOnTheTexelGridWhileTheCameraMovesOrTurns) {
  SceneTree tree;
  auto& cam = tree.root().make_child<Camera3D>("Cam");
  cam.set_position({3, 2, 1});
  cam.make_current();
  auto& sun = tree.root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({0.4f, -1, 0.3f});
  sun.shadow_enabled = true;
  sun.shadow_splits = 2;
  Viewport v(tree.root(), {320, 180});
  const Frame a = v.build_frame();
  const float texel = a.shadow.cascades[0].texel;
  // A move of a small part of a texel leaves the cascade where it was.
  cam.set_position({3.0f + texel * 0.01f, 2, 1});
  const Frame b = v.build_frame();
  // Turning keeps each cascade's size (only whole texels of movement).
  cam.set_rotation({0.0f, 1.1f, 0.0f});
  const Frame c = v.build_frame();
  for (size_t i = 0; i < 2; ++i) {
    const glm::mat4& ma = a.shadow.cascades[i].view_projection;
    const glm::mat4& mb = b.shadow.cascades[i].view_projection;
    const glm::mat4& mc = c.shadow.cascades[i].view_projection;
    // Where texels fall (x and y); depth may follow the camera freely.
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 2; ++row) EXPECT_NEAR(ma[col][row], mb[col][row], 1e-6f);
    }
    EXPECT_FLOAT_EQ(ma[0][0], mc[0][0]);
    EXPECT_FLOAT_EQ(ma[1][1], mc[1][1]);
    // The offset moves in whole texels (of clip space: 2 / tile).
    const float clip_texel = 2.0f / static_cast<float>(a.shadow.cascades[i].tile.z);
    const float steps = (mc[3][0] - ma[3][0]) / clip_texel;
    EXPECT_NEAR(steps, std::round(steps), 1e-2f);
  }
}

TEST(DetailLevels, SimplifiedLevelsAreChosenByDistanceAndQuality) {
  auto mesh = mesh_of(sphere_surface(1.0f, 64, 32));
  const size_t full = mesh->triangle_count();
  generate_lods(*mesh, {{0.25f, 20.0f}, {0.05f, 60.0f}, {0.049f, 90.0f}});
  ASSERT_EQ(mesh->lods.size(), 2u);  // the last step saved almost nothing and was left out
  EXPECT_LT(mesh->lods[0].mesh->triangle_count(), full / 2);
  EXPECT_LT(mesh->lods[1].mesh->triangle_count(), mesh->lods[0].mesh->triangle_count());
  EXPECT_TRUE(mesh->lods[0].mesh->surfaces[0].valid());
  // Still a sphere of the same size.
  EXPECT_NEAR(mesh->lods[1].mesh->aabb().size().x, 2.0f, 0.2f);
  MeshInstance3D mi("Rock", mesh);
  EXPECT_EQ(mi.mesh_for_distance(5.0f, 1.0f), mesh.get());
  EXPECT_EQ(mi.mesh_for_distance(30.0f, 1.0f), mesh->lods[0].mesh.get());
  EXPECT_EQ(mi.mesh_for_distance(70.0f, 1.0f), mesh->lods[1].mesh.get());
  EXPECT_EQ(mi.mesh_for_distance(70.0f, 0.5f), mesh->lods[0].mesh.get());  // more detail
  EXPECT_EQ(mi.mesh_for_distance(30.0f, 2.5f), mesh->lods[1].mesh.get());  // less detail
  EXPECT_EQ(mi.mesh_for_distance(500.0f, 0.0f), mesh.get());               // detail off
  // Lines and broken surfaces come back as they were.
  Surface lines;
  lines.primitive = PrimitiveType::LINES;
  lines.positions = {{0, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(simplified(lines, 0.1f).positions.size(), 2u);
}

}  // namespace
