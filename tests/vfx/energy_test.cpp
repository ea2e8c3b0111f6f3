// The energy shapes: where columns and runes stand, their own materials and strength, the arc's
// rebuild cadence, fade and jagged shape, and the explosion cleaning up after itself.
#include "vfx/energy.hpp"

#include "engine/core/scene_tree.hpp"
#include "vfx/arc.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace zerav;

namespace {

constexpr double DT = 0.01;

struct World {
  SceneTree tree;
  Node3D& world = tree.root().make_child<Node3D>("Mundo");
  void run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += DT) tree.step(DT);
  }
  std::vector<Node*> named(std::string_view name) const {
    std::vector<Node*> out;
    for (Node& n : world.children())
      if (n.name() == name && !n.is_queued_for_deletion()) out.push_back(&n);
    return out;
  }
};

const glm::vec4 VIOLET{0.54f, 0.33f, 0.94f, 1.0f};

TEST(Energy, AColumnsBaseStandsOnItsFootWhateverItsHeight) {
  World w;
  for (float tall : {0.5f, 8.0f, 11.0f}) {
    const glm::vec3 foot{2.0f, 0.3f, -1.0f};
    auto& col = Energy::column(w.world, foot, VIOLET, 1.25f, tall, 0.45f);
    const render::Aabb box = col.world_aabb();
    EXPECT_NEAR(box.min.y, foot.y, 1e-5f) << tall;
    EXPECT_NEAR(box.max.y, foot.y + tall, 1e-5f) << tall;
    EXPECT_NEAR(box.max.x - foot.x, 1.25f, 1e-3f);  // the foot is the wide end
    EXPECT_FALSE(col.cast_shadow);
    // An open tube: every vertex lies on the wall, none on a cap's centre.
    for (const glm::vec3& p : col.mesh->surfaces[0].positions)
      EXPECT_GT(std::hypot(p.x, p.z), 0.7f * 1.25f - 1e-3f);
    const auto* m = Energy::material_of(col);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(Energy::strength_of(*m), 0.45f);
  }
}

TEST(Energy, RunesLieFlatAboveTheirPointEachWithItsOwnMaterial) {
  World w;
  auto& a = Energy::rune(w.world, {1.0f, 2.0f, 3.0f}, VIOLET, 3.1f);
  auto& b = Energy::rune(w.world, {0.0f, 0.0f, 0.0f}, VIOLET, 3.1f, 0.55f);
  EXPECT_EQ(a.position(), glm::vec3(1.0f, 2.1f, 3.0f));
  const render::Aabb box = a.local_aabb();
  EXPECT_NEAR(box.size().x, 6.2f, 1e-4f);
  EXPECT_NEAR(box.size().z, 6.2f, 1e-4f);
  EXPECT_NEAR(box.size().y, 0.0f, 1e-6f);
  EXPECT_EQ(a.mesh, b.mesh);  // one mesh per size
  ASSERT_NE(Energy::material_of(a), Energy::material_of(b));
  EXPECT_FLOAT_EQ(Energy::strength_of(*Energy::material_of(a)), 1.0f);  // the default
  Energy::_fade(0.2f, *Energy::material_of(a));
  EXPECT_FLOAT_EQ(Energy::strength_of(*Energy::material_of(a)), 0.2f);
  EXPECT_FLOAT_EQ(Energy::strength_of(*Energy::material_of(b)), 0.55f);
  // The tint reaches the shader as given; the shader file is there and declares both.
  const render::ShaderMaterial& m = *Energy::material_of(a);
  ASSERT_NE(m.shader, nullptr);
  EXPECT_NE(m.shader->find_uniform("tint"), nullptr);
  EXPECT_NE(m.shader->find_uniform("strength"), nullptr);
  EXPECT_TRUE(render::same_uniform(*m.get_shader_parameter("tint"), VIOLET));
  ASSERT_NE(Energy::material_of(Energy::column(w.world, {}, VIOLET, 1, 2))->shader, nullptr);
}

TEST(Arc, RebuildsTwentyTimesASecondFadesAndFreesItselfAfterItsLife) {
  World w;
  Energy::arc(w.world, {0, 3.2f, 0}, {1.5f, 0, 0}, VIOLET, 0.07f, 0.3);
  auto* arc = dynamic_cast<Arc*>(w.world.find_child("Arco"));
  ASSERT_NE(arc, nullptr);
  w.tree.step(DT);
  EXPECT_EQ(arc->rebuilds(), 1);  // built on its first frame
  EXPECT_EQ(arc->mesh->surfaces[0].vertex_count(), size_t(Arc::SEGMENTS * 6));
  w.run(0.14);
  EXPECT_NEAR(arc->age(), 0.15, 1e-9);
  EXPECT_NEAR(arc->material().albedo_color.a, 0.5f, 1e-4f);  // halfway through its life
  EXPECT_EQ(arc->rebuilds(), 3);                             // at 0, 0.05 and 0.10 s
  w.run(0.15);
  EXPECT_TRUE(w.named("Arco").empty());
}

TEST(Arc, ItsEndsStayPutItsMiddleWandersAndItFacesTheEye) {
  Arc arc(7);
  arc.from = {0, 0, 0};
  arc.to = {9, 0, 0};
  arc.width = 0.2f;
  arc.rebuild({4.5f, 0.0f, 10.0f});
  const auto& p = arc.mesh->surfaces[0].positions;
  ASSERT_EQ(p.size(), size_t(Arc::SEGMENTS * 6));
  // The first quad starts at `from` and the last ends at `to`, each side width / 2 away.
  EXPECT_NEAR(glm::distance((p[0] + p[1]) * 0.5f, arc.from), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::distance(p[0], p[1]), 0.2f, 1e-5f);
  const size_t last = p.size() - 6;
  EXPECT_NEAR(glm::distance((p[last + 2] + p[last + 5]) * 0.5f, arc.to), 0.0f, 1e-5f);
  // Middle points move by at most sin(pi i / 9) x 9 m x 0.09 on each axis.
  float moved = 0.0f;
  for (int i = 1; i < Arc::SEGMENTS; ++i) {
    const glm::vec3 mid = (p[6 * i] + p[6 * i + 1]) * 0.5f;
    const glm::vec3 straight = arc.from + (arc.to - arc.from) * (float(i) / Arc::SEGMENTS);
    const float s = std::sin(3.14159265f * i / Arc::SEGMENTS) * 9.0f * Arc::JITTER;
    for (int k = 0; k < 3; ++k) EXPECT_LE(std::abs(mid[k] - straight[k]), s + 1e-4f);
    moved += glm::distance(mid, straight);
  }
  EXPECT_GT(moved, 0.1f);
  // Seen from +z, the ribbon's width runs across the view (no z in the first side).
  EXPECT_NEAR(std::abs((p[1] - p[0]).z), 0.0f, 0.05f);
}

TEST(Arc, ASpanUnderFiveCentimetresDrawsNothingAndStillFreesItself) {
  World w;
  Energy::arc(w.world, {0, 0, 0}, {0.04f, 0, 0}, VIOLET);
  auto* arc = dynamic_cast<Arc*>(w.world.find_child("Arco"));
  ASSERT_NE(arc, nullptr);
  w.run(0.2);
  EXPECT_EQ(arc->rebuilds(), 0);
  EXPECT_EQ(arc->mesh->surfaces[0].vertex_count(), 0u);
  w.run(0.11);
  EXPECT_TRUE(w.named("Arco").empty());
}

TEST(Energy, AnExplosionNarrowsItsColumnFadesBothAndCleansUpAfterEightTenths) {
  World w;
  Pcg32 rng(3);
  Energy::explosion(w.world, {0, 0, 0}, VIOLET, 1.5f, rng);
  ASSERT_EQ(w.named("Columna").size(), 1u);
  ASSERT_EQ(w.named("Runa").size(), 1u);
  EXPECT_EQ(w.named("Arco").size(), 3u);
  EXPECT_EQ(w.named("Onda").size(), 1u);
  EXPECT_EQ(w.named("Estallido").size(), 1u);
  auto* col = static_cast<render::MeshInstance3D*>(w.named("Columna")[0]);
  auto* disc = static_cast<render::MeshInstance3D*>(w.named("Runa")[0]);
  EXPECT_NEAR(disc->local_aabb().size().x, 2.0f * 1.3f * 1.5f, 1e-4f);
  w.run(0.5);
  EXPECT_NEAR(col->scale().x, 0.2f, 1e-4f);
  EXPECT_FLOAT_EQ(col->scale().y, 1.0f);
  EXPECT_NEAR(Energy::strength_of(*Energy::material_of(*col)), 0.0f, 1e-4f);
  EXPECT_GT(Energy::strength_of(*Energy::material_of(*disc)), 0.0f);  // the rune lasts longer
  EXPECT_TRUE(w.named("Arco").empty());                               // 0.35 s
  w.run(0.29);
  EXPECT_EQ(w.named("Runa").size(), 1u);
  w.run(0.02);
  EXPECT_TRUE(w.named("Columna").empty());
  EXPECT_TRUE(w.named("Runa").empty());
}

}  // namespace
