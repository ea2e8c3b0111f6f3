// The refuge's dressing: the same batches in the same order on every build, the counts its
// budgets allow, the places groves and trees may stand, the pond's pieces, and the world
// detail thinning vegetation while the built structures stay whole.
#include "art/refuge.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <optional>
#include <set>
#include <tuple>

#include "art/kit.hpp"
#include "art/nature.hpp"
#include "shared/events_db.hpp"
#include "shared/rules.hpp"
#include "shared/terrain.hpp"
#include "shared/world_map_manager.hpp"

using namespace zerav;

namespace {

struct Built {
  Node3D world{"Mundo"};
  std::vector<render::MultiMeshInstance3D*> views = Refuge::build(world);

  // Instances of a mesh (and, when given, a material or a colour) over every batch.
  size_t count(std::string_view mesh, const render::Material* mat = nullptr,
               std::optional<glm::vec4> colour = std::nullopt) const {
    size_t n = 0;
    for (auto* v : views) {
      if (v->multimesh->mesh != (mesh == "tuft" ? Nature::tuft() : Refuge::mesh(mesh))) continue;
      if (mat && v->material_override.get() != mat) continue;
      for (size_t i = 0; i < v->multimesh->instance_count(); ++i) {
        if (!colour || glm::distance(v->multimesh->instance_color(i), *colour) < 1e-4f) ++n;
      }
    }
    return n;
  }
};

const Built& built() {
  static const Built b;
  return b;
}

TEST(Refuge, TwoBuildsGiveTheSameBatchesInTheSameOrder) {
  const Built& a = built();
  const Built b;
  ASSERT_EQ(a.views.size(), b.views.size());
  ASSERT_GT(a.views.size(), 10u);
  for (size_t i = 0; i < a.views.size(); ++i) {
    const render::MultiMesh &x = *a.views[i]->multimesh, &y = *b.views[i]->multimesh;
    EXPECT_EQ(x.mesh, y.mesh);
    EXPECT_EQ(a.views[i]->material_override, b.views[i]->material_override);
    EXPECT_EQ(x.transforms(), y.transforms());
    EXPECT_EQ(x.colors(), y.colors());
    EXPECT_EQ(a.views[i]->cast_shadow, b.views[i]->cast_shadow);
  }
}

TEST(Refuge, CountsStayWithinTheirBudgets) {
  const Built& b = built();
  const size_t stalks = b.count("stalk");
  ASSERT_GT(stalks, 0u);
  EXPECT_EQ(stalks % Refuge::STALKS, 0u);
  EXPECT_LE(stalks, size_t(Refuge::MAX_GROVES * Refuge::STALKS));
  const auto bamboo =
      Nature::foliage_material(glm::vec3(Kit::color("4f8a3a")), glm::vec3(Kit::color("b4d070")));
  EXPECT_EQ(b.count("card", bamboo.get()), stalks * Refuge::STALK_CARDS);
  // Each tree has two bark trunks and 180 cards (a pine 3 x 60, a plum 4 x 45); every third
  // tree is a pine.
  const size_t trunks = b.count("cylinder", nullptr, Kit::color(Refuge::BARK));
  ASSERT_GT(trunks, 0u);
  const size_t trees = trunks / 2;
  EXPECT_EQ(trunks % 2, 0u);
  EXPECT_LE(trees, size_t(Refuge::MAX_TREES));
  const size_t tree_cards = b.count("card") - stalks * Refuge::STALK_CARDS + b.count("petal_card");
  EXPECT_EQ(tree_cards, trees * 180);
  const auto needles =
      Nature::foliage_material(glm::vec3(Kit::color("2a5a3e")), glm::vec3(Kit::color("7aa05a")));
  EXPECT_EQ(b.count("card", needles.get()), (trees / 3) * 180);
  const size_t tufts = b.count("tuft");
  EXPECT_GT(tufts, 4000u);
  EXPECT_LT(tufts, size_t(Refuge::GRASS_DRAWS));
  // The bridge: 15 planks, each with two rails; posts on even planks.
  EXPECT_EQ(b.count("box", nullptr, Kit::color(Refuge::WOOD)), size_t(Refuge::PLANKS));
  // Flowers on every third lily draw at most: six petals each, eight flowers at most.
  const size_t petals = b.count("box", nullptr, Kit::color("f2a6c2"));
  EXPECT_EQ(petals % 6, 0u);
  EXPECT_LE(petals, 48u);
  EXPECT_LE(b.count("cylinder", nullptr, Kit::color("3d7a4a")), size_t(Refuge::LILY_DRAWS));
}

TEST(Refuge, BatchesHoldOneCellMeshMaterialAndShadowFlag) {
  const Built& b = built();
  std::set<std::tuple<int, int, const void*, const void*, bool>> keys;
  for (auto* v : b.views) {
    EXPECT_EQ(v->position(), glm::vec3(0.0f));
    const render::MultiMesh& mm = *v->multimesh;
    ASSERT_GT(mm.instance_count(), 0u);
    // Pieces, stalks and tufts lie in the cell of their own point (cards in their foot's).
    const glm::ivec2 cell = Refuge::Batches::cell_of(glm::vec3(mm.transforms()[0][3]));
    if (mm.mesh != Refuge::mesh("card") && mm.mesh != Refuge::mesh("petal_card")) {
      for (const glm::mat4& t : mm.transforms())
        EXPECT_EQ(Refuge::Batches::cell_of(glm::vec3(t[3])), cell);
    }
    EXPECT_TRUE(
        keys.insert({cell.x, cell.y, mm.mesh.get(), v->material_override.get(), v->cast_shadow})
            .second);
    const bool shader = dynamic_cast<render::ShaderMaterial*>(v->material_override.get());
    EXPECT_EQ(v->metas().get_bool("thinned"), shader);
    EXPECT_EQ(v->metas().get_bool("shadows", true), v->cast_shadow);
  }
}

TEST(Refuge, TheFreeTest) {
  using Refuge::is_free;
  const std::vector<Refuge::Taken> none;
  // A point clear of everything, found once: the rules are then tried one by one near it.
  glm::dvec2 open(0.0);
  bool found = false;
  for (double x = -100; x <= 100 && !found; x += 3) {
    for (double z = -100; z <= 100 && !found; z += 3) {
      if (is_free({x, z}, none, 4.0)) open = {x, z}, found = true;
    }
  }
  ASSERT_TRUE(found);
  const glm::dvec2 spot(WorldMap::SPOT_PLACES[0].point.x, WorldMap::SPOT_PLACES[0].point.z);
  const glm::dvec2 vein(Rules::VEINS[0].x, Rules::VEINS[0].z);
  const glm::dvec2 boss(Events::BOSS_SPOT.x, Events::BOSS_SPOT.z);
  struct Case {
    const char* what;
    glm::dvec2 p;
    std::vector<Refuge::Taken> taken;
    double c;
    bool free;
  };
  const Case cases[] = {
      {"a clear point", open, {}, 0.0, true},
      {"the plaza", {0.0, 14.9}, {}, 0.0, false},
      {"beyond the dressed ring", glm::normalize(open) * 112.5, {}, 0.0, false},
      {"on a trail", spot * 0.5, {}, 0.0, false},
      {"at the boss point", boss + glm::dvec2(12.0, 0.0), {}, 0.0, false},
      {"at a vein", vein + glm::dvec2(8.5, 0.0), {}, 0.0, false},
      {"at a spot place", spot + glm::dvec2(0.0, 13.5), {}, 0.0, false},
      {"inside a taken circle", open, {{open + glm::dvec2(1.5, 0.0), 2.0}}, 0.0, false},
      {"outside a taken circle", open, {{open + glm::dvec2(1.5, 0.0), 1.0}}, 0.0, true},
      {"outside it, but not by the clearance",
       open,
       {{open + glm::dvec2(1.5, 0.0), 1.0}},
       0.6,
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_free(c.p, c.taken, c.c), c.free) << c.what;
  // The pond and the pagoda are taken from the start.
  EXPECT_FALSE(is_free(Refuge::POND + glm::dvec2(10.0, 0.0), Refuge::first_taken()));
}

TEST(Refuge, PondPagodaAndLanternsStandWhereTheyShould) {
  const Built& b = built();
  const render::MeshInstance3D* water = nullptr;
  const render::OmniLight3D* light = nullptr;
  for (Node& c : b.world.children()) {
    if (auto* m = c.as<render::MeshInstance3D>()) water = m;
    if (auto* l = c.as<render::OmniLight3D>()) light = l;
  }
  ASSERT_TRUE(water && light);
  EXPECT_FALSE(water->cast_shadow);
  const float level = water->position().y;
  EXPECT_NEAR(water->position().x, Refuge::POND.x, 1e-4);
  EXPECT_NEAR(water->mesh->aabb().size().x, 19.0f, 1e-3f);
  // The pond lanterns' feet stand at the water level, on the bank or not.
  size_t at_level = 0;
  for (auto* v : b.views) {
    if (v->multimesh->mesh != Refuge::mesh("cylinder")) continue;
    for (size_t i = 0; i < v->multimesh->instance_count(); ++i) {
      const glm::vec3 at(v->multimesh->transforms()[i][3]);
      if (glm::distance(v->multimesh->instance_color(i), Kit::color(Refuge::STONE)) < 1e-4f &&
          std::abs(at.y - (level + 0.12f)) < 1e-3f &&
          std::abs(std::abs(at.x - float(Refuge::POND.x)) - 8.6f) < 1e-3f)
        ++at_level;
    }
  }
  EXPECT_EQ(at_level, 4u);
  EXPECT_FLOAT_EQ(light->energy, 3.0f);
  EXPECT_FLOAT_EQ(light->range, 14.0f);
  EXPECT_TRUE(light->distance_fade_enabled);
  EXPECT_FLOAT_EQ(light->distance_fade_begin, 45.0f);
}

TEST(Refuge, QualityThinsVegetationAndKeepsStructures) {
  Built b;
  Refuge::apply_quality(b.views, false);
  for (auto* v : b.views) {
    const size_t n = v->multimesh->instance_count();
    if (v->metas().get_bool("thinned")) {
      EXPECT_FLOAT_EQ(v->visibility_range_end, Refuge::FAR_LOW);
      EXPECT_EQ(v->multimesh->visible_count(), std::max<size_t>(1, size_t(std::floor(n * 0.35))));
      EXPECT_FALSE(v->cast_shadow);
    } else {
      EXPECT_FLOAT_EQ(v->visibility_range_end, Refuge::FAR_HIGH);
      EXPECT_EQ(v->multimesh->visible_count(), n);
      EXPECT_EQ(v->cast_shadow, v->metas().get_bool("shadows"));
    }
  }
  Refuge::apply_quality(b.views, true);
  for (auto* v : b.views) {
    EXPECT_FLOAT_EQ(v->visibility_range_end, Refuge::FAR_HIGH);
    EXPECT_EQ(v->multimesh->visible_count(), v->multimesh->instance_count());
    EXPECT_EQ(v->cast_shadow, v->metas().get_bool("shadows"));
  }
  // A thinned batch of one or two still draws one.
  Refuge::Batches few;
  const glm::mat4 one(1.0f);
  few.add({0, 0}, Refuge::mesh("stalk"), Refuge::stalk_material(), one);
  few.add({1, 0}, Refuge::mesh("stalk"), Refuge::stalk_material(), one);
  few.add({1, 0}, Refuge::mesh("stalk"), Refuge::stalk_material(), one);
  Node3D world("Mundo");
  const auto views = few.emit(world);
  ASSERT_EQ(views.size(), 2u);
  Refuge::apply_quality(views, false);
  for (auto* v : views) EXPECT_EQ(v->multimesh->visible_count(), 1u);
}

TEST(Refuge, RoofAndStalkMeshes) {
  const auto roof = Refuge::mesh("roof");
  const render::Surface& r = roof->surfaces[0];
  const render::Aabb box = r.aabb();
  EXPECT_NEAR(box.min.y, 0.35f, 1e-5f) << "the eave";
  EXPECT_NEAR(box.max.y, 1.0f, 1e-5f) << "the top";
  EXPECT_NEAR(box.max.x, 0.5f, 1e-5f);
  EXPECT_EQ(r.triangle_count(), 4u * 6u * 2u);
  const auto stalk = Refuge::mesh("stalk");
  const render::Surface& s = stalk->surfaces[0];
  EXPECT_EQ(s.triangle_count(), 6u * 5u * 2u);
  EXPECT_NEAR(s.aabb().max.y, 1.0f, 1e-6f);
  // Both face outward: every triangle's winding agrees with the way out from the axis.
  for (const render::Surface* m : {&r, &s}) {
    for (size_t t = 0; t < m->indices.size(); t += 3) {
      const glm::vec3 a = m->positions[m->indices[t]], b = m->positions[m->indices[t + 1]],
                      c = m->positions[m->indices[t + 2]];
      const glm::vec3 mid = (a + b + c) / 3.0f;
      EXPECT_GT(glm::dot(glm::cross(b - a, c - a), glm::vec3(mid.x, 0.0f, mid.z)), 0.0f);
    }
  }
  // Each segment brightens toward its node.
  for (size_t i = 0; i < s.positions.size(); ++i) {
    const float y = s.positions[i].y * 5.0f;
    const bool top =
        std::abs(y - std::round(y)) < 1e-4f && s.uvs[i].y > 0.0f && s.colors[i].r > 1.0f;
    EXPECT_TRUE(top || s.colors[i] == glm::vec4(1.0f));
  }
}

}  // namespace
