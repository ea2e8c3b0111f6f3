// The built valley headless: the light of each domain, the world detail per graphics profile,
// the build's contents and its digest, the zone ring and travel stone, and the shadow governor.
#include "art/refuge.hpp"
#include "art/valley.hpp"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "art/domain_light.hpp"
#include "art/kit.hpp"
#include "art/nature.hpp"
#include "art/refuge.hpp"
#include "art/shadow_governor.hpp"
#include "art/spin.hpp"
#include "engine/core/hash.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/scene.hpp"
#include "shared/domains.hpp"
#include "shared/layout.hpp"
#include "shared/rules.hpp"
#include "shared/teleports.hpp"
#include "shared/terrain.hpp"

namespace zerav {
namespace {

using render::DirectionalLight3D;

TEST(DomainLight, EachDomainsLightAndTheSkysSun) {
  render::Environment env = DomainLight::environment(DomainLight::sky_material());
  DirectionalLight3D sun, fill;
  DomainLight::setup_sun(sun);
  DomainLight::setup_fill(fill);
  auto sky = DomainLight::sky_material();
  ASSERT_TRUE(sky->shader && sky->shader->error.empty());

  DomainLight::set_domain(0, env, sun, fill, *sky);
  const glm::vec3 golden = DomainLight::toward(sun);
  EXPECT_NEAR(glm::distance(golden, glm::vec3(0.768f, 0.225f, -0.600f)), 0.0f, 2e-3f);
  EXPECT_EQ(std::get<glm::vec3>(*sky->get_shader_parameter("sun_direction")), golden);
  EXPECT_EQ(std::get<float>(*sky->get_shader_parameter("dusk")), 1.0f);
  EXPECT_FLOAT_EQ(env.ambient_energy, 0.42f);
  EXPECT_FLOAT_EQ(sun.energy, 1.35f);
  EXPECT_FLOAT_EQ(env.fog_density, 0.0026f);
  EXPECT_EQ(env.color_grade.stops.size(), 4u);
  EXPECT_EQ(glm::vec3(sun.color), glm::vec3(Kit::color("ffbe7a")));

  // Leaving the valley: the sun takes the night rotation, the sky keeps its last sun.
  struct Case {
    int domain;
    const char *sun, *fill, *fog;
  };
  for (const Case& c :
       {Case{1, "ffc3a0", "9a7adf", "5a3560"}, Case{2, "a8e8ff", "5fd0c0", "1d5a66"},
        Case{3, "ffb08a", "d0605a", "4a2430"}}) {
    SCOPED_TRACE(c.domain);
    DomainLight::set_domain(c.domain, env, sun, fill, *sky);
    EXPECT_EQ(std::get<glm::vec3>(*sky->get_shader_parameter("sun_direction")), golden);
    EXPECT_EQ(std::get<float>(*sky->get_shader_parameter("dusk")), 0.0f);
    EXPECT_NEAR(DomainLight::toward(sun).y, std::sin(glm::radians(38.0f)), 1e-4f);
    EXPECT_EQ(sun.color, glm::vec3(Kit::color(c.sun)));
    EXPECT_EQ(fill.color, glm::vec3(Kit::color(c.fill)));
    EXPECT_EQ(env.fog_color, glm::vec3(Kit::color(c.fog)));
    EXPECT_FLOAT_EQ(env.ambient_energy, 0.85f);
    EXPECT_FLOAT_EQ(env.saturation, 1.14f);
    EXPECT_TRUE(env.color_grade.empty());
  }
  // The grade maps each channel through the gradient.
  const glm::vec3 mid = DomainLight::golden_grade().sample(0.35f);
  EXPECT_NEAR(glm::distance(mid, glm::vec3(0.33f, 0.31f, 0.36f)), 0.0f, 1e-5f);
}

// One valley for the whole program: building it is the costly part.
class ValleyNode : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Graphics::reset();
    tree_ = new SceneTree();
    valley_ = &tree_->root().make_child<Valley>();
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }
  static SceneTree* tree_;
  static Valley* valley_;
};
SceneTree* ValleyNode::tree_ = nullptr;
Valley* ValleyNode::valley_ = nullptr;

TEST_F(ValleyNode, WorldDetailPerProfile) {
  Valley& v = *valley_;
  struct Case {
    const char* profile;
    bool high;
    double grass;
    float bush_range, shadow_distance, peak_range, prop_range;
    int splits;
    bool shadows, lamps;
  };
  for (const Case& c : {Case{"alto", true, 1.0, 55, 70, 0, 0, 4, true, true},
                        Case{"equilibrado", false, 0.33, 30, 30, 220, 45, 2, true, true},
                        Case{"rendimiento", false, 0.15, 22, 20, 220, 32, 1, false, false}}) {
    SCOPED_TRACE(c.profile);
    v.set_profile(c.profile);
    EXPECT_EQ(v.high_quality, c.high);
    // Without shadows the static pieces alike in drawing draw as one view each.
    const bool fused = !c.high && !c.shadows;
    EXPECT_EQ(v.pieces_fused(), fused);
    ASSERT_EQ(v.grass_views().size(), 4u);
    for (auto* g : v.grass_views()) {
      const size_t n = g->multimesh->instance_count();
      EXPECT_EQ(g->multimesh->visible_count(),
                c.high ? n : static_cast<size_t>(std::floor(static_cast<double>(n) * c.grass)));
      EXPECT_FALSE(g->cast_shadow);
      EXPECT_EQ(g->multimesh->mesh, c.high ? Nature::tuft() : Nature::coarse_tuft());
    }
    // The ground: the whole terrain at high detail, its pieces otherwise.
    ASSERT_EQ(v.terrain_views().size(), 4u);
    for (auto* t : v.terrain_views()) {
      EXPECT_EQ(t->mesh != nullptr, c.high);
      ASSERT_EQ(t->child_count(), (Valley::GROUND_BANDS.size() - 1) * Valley::TERRAIN_CHUNKS *
                                      Valley::TERRAIN_CHUNKS);
      for (Node& piece : t->children()) {
        EXPECT_EQ(piece.as_node3d()->is_visible(), !c.high && !fused);
      }
    }
    // The pieces' bands cover every distance once, each drawn after the nearer ones, and the
    // peaks after all of them (what is nearer then hides what is farther before it is shaded).
    {
      std::map<float, std::pair<float, int>> bands;  // begin -> end, priority
      for (Node& piece : v.terrain_views()[0]->children()) {
        auto& view = *piece.as<render::MeshInstance3D>();
        const int priority = view.material_override->render_state().render_priority;
        auto [it, added] =
            bands.try_emplace(view.visibility_range_begin, view.visibility_range_end, priority);
        EXPECT_EQ(it->second, std::make_pair(view.visibility_range_end, priority));
      }
      float reach = 0.0f;
      int last = -1;
      for (const auto& [begin, band] : bands) {
        EXPECT_FLOAT_EQ(begin, reach);
        EXPECT_GT(band.second, last);
        reach = band.first;
        last = band.second;
      }
      EXPECT_FLOAT_EQ(reach, static_cast<float>(Valley::OTHER_DOMAIN_RANGE));
      for (auto* p : v.peak_views()) {
        auto* mm = p->as<render::MultiMeshInstance3D>();
        auto* mi = p->as<render::MeshInstance3D>();
        const auto& mat = mm ? mm->material_override : mi->material_override;
        EXPECT_GT(mat->render_state().render_priority, last);
      }
    }
    // Leaf cards: every other one at low detail (bushes hold 36 cards per bush), baked into one
    // instance.
    for (auto* b : v.bush_views()) {
      EXPECT_FLOAT_EQ(b->visibility_range_end, c.bush_range);
      EXPECT_EQ(b->cast_shadow, c.high);
      if (c.high) {
        EXPECT_EQ(b->multimesh->instance_count() % 36, 0u);
      } else {
        EXPECT_EQ(b->multimesh->instance_count(), 1u);
        EXPECT_EQ(b->multimesh->mesh->triangle_count() % (18 * 2), 0u);
      }
    }
    for (auto* c2 : v.leaf_clusters()) EXPECT_EQ(c2->cast_shadow, c.high);
    // Rock clusters of a cell (and plain pieces of the same props) drawn as one mesh at low
    // detail: every instance's triangles, at the clusters' own level, and each of them hidden
    // meanwhile.
    ASSERT_FALSE(v.merged_rocks().empty());
    size_t merged_pieces = 0;
    for (const auto& m : v.merged_rocks()) {
      EXPECT_EQ(m.view->is_visible(), !c.high && !fused);
      size_t triangles = 0;
      for (auto* member : m.members) {
        EXPECT_EQ(member->is_visible(), c.high);
        triangles += member->multimesh->mesh->triangle_count() * member->multimesh->visible_count();
      }
      EXPECT_EQ(m.view->multimesh->instance_count(), 1u);
      if (!c.high) {
        EXPECT_EQ(m.view->multimesh->mesh->triangle_count(), triangles);
      }
      if (m.near && !c.high) {
        EXPECT_FLOAT_EQ(m.view->visibility_range_end,
                        c.prop_range + static_cast<float>(m.view->metas().get_float("reach")));
      }
      // Plain pieces merge only the clusters of the same props (a lantern's stone parts), so
      // none shows farther than its props did.
      if (m.view->name() == Valley::MERGED_PIECES) {
        ++merged_pieces;
        for (auto* member : m.members) {
          const glm::vec3 d = member->position() - m.members.front()->position();
          EXPECT_LE(std::hypot(d.x, d.z), 2.0f);
          EXPECT_EQ(member->multimesh->instance_count(),
                    m.members.front()->multimesh->instance_count());
          EXPECT_EQ(member->material_override, m.view->material_override);
        }
      }
    }
    EXPECT_GT(merged_pieces, 0u);
    // Fused views: every member's triangles, at its own level and reach; the ground's pieces,
    // rocks and peaks among them, each member hidden while its view draws.
    ASSERT_FALSE(v.fused().empty());
    size_t fused_ground = 0;
    for (const auto& f : v.fused()) {
      EXPECT_EQ(f.fused.view->is_visible(), fused);
      size_t triangles = 0;
      for (size_t k = 0; k < f.fused.members.size(); ++k) {
        const render::VisualInstance3D* m = f.fused.members[k];
        EXPECT_EQ(m->is_visible(), fused ? false : c.high ? f.high[k] : true);
        if (const auto* mi = m->as<render::MeshInstance3D>()) {
          triangles += mi->mesh->triangle_count();
        } else if (const auto* mm = m->as<render::MultiMeshInstance3D>()) {
          triangles += mm->multimesh->mesh->triangle_count() * mm->multimesh->visible_count();
        }
        if (m->name() == Valley::TERRAIN_CHUNK) ++fused_ground;
      }
      if (fused) {
        EXPECT_EQ(f.fused.view->mesh->triangle_count(), triangles);
        const auto& parts = f.fused.view->mesh->surfaces[0].parts;
        for (size_t i = 0; i < parts.size(); ++i) {
          EXPECT_EQ(parts[i].end, f.fused.members[f.fused.part_member[i]]->visibility_range_end);
        }
      }
    }
    EXPECT_EQ(fused_ground, v.terrain_views().size() * v.terrain_views()[0]->child_count());
    // Peaks draw a simplified copy of their mesh at low detail, a third of the triangles.
    for (auto* p : v.peak_views()) {
      EXPECT_FLOAT_EQ(p->visibility_range_end, c.peak_range);
      EXPECT_FALSE(p->cast_shadow);
      auto* mm = p->as<render::MultiMeshInstance3D>();
      auto* mi = p->as<render::MeshInstance3D>();
      const auto& mesh = mm ? mm->multimesh->mesh : mi->mesh;
      const size_t full = Nature::peak(0)->triangle_count();
      if (c.high) {
        EXPECT_EQ(mesh->triangle_count(), full);
      } else {
        EXPECT_LT(mesh->triangle_count(), full / 2);
      }
    }
    ASSERT_FALSE(v.near_clusters().empty());
    for (auto* n : v.near_clusters()) {
      EXPECT_FLOAT_EQ(
          n->visibility_range_end,
          c.high ? 0.0f : c.prop_range + static_cast<float>(n->metas().get_float("reach")));
    }
    EXPECT_EQ(v.sun()->shadow_splits, c.splits);
    EXPECT_FLOAT_EQ(v.sun()->shadow_max_distance, c.shadow_distance);
    EXPECT_EQ(v.sun()->shadow_enabled, c.shadows);
    ASSERT_FALSE(v.lamps().empty());
    for (auto* l : v.lamps()) EXPECT_EQ(l->is_visible(), c.lamps);
    // The refuge's vegetation thins at low detail; its structures stay whole.
    ASSERT_FALSE(v.refuge_views().empty());
    for (auto* r : v.refuge_views()) {
      const bool thin = !c.high && r->metas().get_bool("thinned");
      EXPECT_FLOAT_EQ(r->visibility_range_end, thin ? Refuge::FAR_LOW : Refuge::FAR_HIGH);
      EXPECT_EQ(r->cast_shadow, !thin && r->metas().get_bool("shadows"));
    }
    const auto& env = v.environment()->environment;
    EXPECT_EQ(env.ssao_enabled, c.high);
    EXPECT_EQ(env.volumetric_fog_enabled, c.high);
    EXPECT_EQ(env.glow_levels[4], c.high ? 1.0f : 0.0f);
    EXPECT_EQ(env.glow_levels[5] + env.glow_levels[6], 0.0f);
    EXPECT_EQ(env.glow_levels[2], 1.0f) << "the lower levels keep their weights";
  }
}

TEST_F(ValleyNode, ProfileTextsAndTheToggle) {
  Valley& v = *valley_;
  v.set_profile("rendimiento");
  v.sun()->shadow_splits = 3;
  v.set_profile("rendimiento");
  EXPECT_EQ(v.sun()->shadow_splits, 3) << "the profile in force is not applied again";
  v.toggle_quality();
  EXPECT_TRUE(v.high_quality);
  EXPECT_EQ(v.profile(), "");
  EXPECT_EQ(v.sun()->shadow_splits, 4) << "no profile at high detail counts as alto";
  v.toggle_quality();
  EXPECT_EQ(v.sun()->shadow_splits, 2) << "no profile at low detail counts as equilibrado";
  v.set_profile("rendimiento");
  EXPECT_EQ(v.sun()->shadow_splits, 1) << "the forgotten profile applies again";
  v.set_profile("ultra");
  EXPECT_EQ(v.profile(), std::string(Graphics::default_profile()));
}

TEST_F(ValleyNode, BuildHoldsEveryPieceInPlace) {
  Valley& v = *valley_;
  ASSERT_EQ(v.veins.size(), Rules::VEINS.size());
  for (size_t i = 0; i < v.veins.size(); ++i) {
    EXPECT_EQ(v.veins[i]->global_position(), Rules::VEINS[i]);
    EXPECT_EQ(v.veins[i]->parent(), &v);
  }
  size_t stones = 0, rings = 0;
  for (Node& c : v.children()) {
    if (c.name() == "Piedra de viaje") ++stones;
    if (c.name() == "Anillo") ++rings;
  }
  size_t wanted = 0;
  for (const Value& n : Teleports::nodes()) {
    const std::string kind = n.dict().get_text("kind");
    wanted += kind == "stone" || kind == "waypoint" ? 1 : 0;
  }
  EXPECT_EQ(stones, wanted) << "stones and waypoints get a stone, spots none";
  EXPECT_EQ(rings, Domains::PORTALS.size() + 1 + Rules::VEINS.size());
  EXPECT_TRUE(v.governor() && v.governor()->parent() == &v);
  // The refuge's batches stay as they were built, kept out of batching; its pagoda light is a
  // lamp.
  for (auto* r : v.refuge_views()) EXPECT_EQ(r->parent(), &v);
  EXPECT_EQ(std::count_if(v.lamps().begin(), v.lamps().end(),
                          [](const auto* l) { return l->name() == "Luz de la pagoda"; }),
            1);
  // Far props end at 75 m: every drawable left under one. Props that batching emptied are gone
  // (the frame's walk over the tree would visit them every frame), near ones included.
  for (Node3D* p : v.near_props()) EXPECT_EQ(p->parent(), &v);
  for (Node& c : v.children()) {
    if (c.name() != "Objeto") continue;
    EXPECT_GT(c.child_count(), 0u);
    auto* n3 = c.as_node3d();
    const glm::vec3 at = n3->global_position(), centre = Domains::center_of(at);
    const double off = std::hypot(at.x - centre.x, at.z - centre.z);
    c.for_each_descendant([&](Node& d) {
      if (auto* vi = d.as<render::VisualInstance3D>()) {
        EXPECT_FLOAT_EQ(vi->visibility_range_end,
                        off > Valley::FAR_PROP ? 75.0f : vi->visibility_range_end);
      }
    });
  }
  // Batching left few draws: clusters exist, and near props are no longer pieces of their own.
  size_t clusters = 0;
  for (Node& c : v.children()) clusters += c.name() == "Lote" ? 1 : 0;
  EXPECT_GT(clusters, 10u);
}

// Two builds of the world place the same instances: the digest of every drawable's rounded
// world placement (and every instance of every multi-mesh) is fixed.
TEST_F(ValleyNode, DigestOfTheBuiltWorldIsFixed) {
  valley_->set_profile("alto");  // low detail thins the leaf cards
  std::string text;
  char buf[64];
  auto add = [&](const glm::mat4& t) {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 3; ++r) {
        std::snprintf(buf, sizeof buf, "%ld,", std::lround(static_cast<double>(t[c][r]) * 1000.0));
        text += buf;
      }
    }
  };
  valley_->for_each_descendant([&](Node& n) {
    auto* vi = n.as<render::VisualInstance3D>();
    // The terrain's pieces, the merged rocks and pieces and the fused views are ways of
    // drawing, not placements.
    if (!vi || n.name() == Valley::TERRAIN_CHUNK || n.name() == Valley::MERGED_ROCKS ||
        n.name() == Valley::MERGED_PIECES || n.name() == StaticBatch::FUSED_NAME)
      return;
    text += n.name() + ":";
    add(vi->global_transform());
    if (auto* mm = n.as<render::MultiMeshInstance3D>(); mm && mm->multimesh) {
      for (const glm::mat4& t : mm->multimesh->transforms()) add(t);
    }
    text += ";";
  });
  EXPECT_EQ(hash::sha256_hex(text),
            "ff12e423b2cdcdef5d3139eea453f25cf6daf0fb901ca42c8f6d435a4c568bd1");
}

TEST(ValleyPieces, ZoneRingAndTravelStone) {
  const glm::vec3 c = Domains::CENTERS[0];
  const auto ring = Valley::ring_mesh(c, 12.0);
  const auto& s = ring->surfaces.at(0);
  ASSERT_EQ(s.triangle_count(), 256u);
  for (size_t i = 0; i < s.positions.size(); ++i) {
    const glm::vec3 p = s.positions[i];
    const float r = std::hypot(p.x - c.x, p.z - c.z);
    EXPECT_NEAR(r, s.uvs[i].y > 0.5f ? 12.0f : 10.9f, 1e-3f);
    EXPECT_NEAR(p.y, Terrain::on_ground(p.x, p.z).y + 0.07f, 1e-3f);
  }
  const auto stone = Valley::travel_stone({30.0f, 5.0f, -12.0f});
  EXPECT_EQ(stone->position(), Terrain::on_ground(30.0, -12.0));
  auto* spin = stone->find_as<Spin>("Giro");
  ASSERT_TRUE(spin);
  EXPECT_FLOAT_EQ(spin->position().y, 3.1f);
  // Tipped so that its own z turns about the world's vertical.
  const glm::vec3 axis = glm::normalize(spin->basis() * glm::vec3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR(axis.y, 1.0f, 1e-5f);
  // And it keeps turning about the vertical: the crystal stands upright however far it turned.
  auto* crystal = spin->find_as<Node3D>("Cristal");
  ASSERT_TRUE(crystal);
  for (const double step : {0.5, 1.7, 40.0}) {
    spin->advance(step);
    const glm::vec3 turned = glm::normalize(spin->basis() * glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f) << "after " << step << " s";
    const glm::vec3 up = glm::normalize(spin->basis() * crystal->basis() * glm::vec3(0, 1, 0));
    EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "the crystal's tips point up and down";
  }
  EXPECT_TRUE(spin->has_behaviour()) << "batching leaves the turning crystal alone";
}

// A host like the main scene: monster views by id, a valley below holding the governor.
class Host : public Node3D, public MonsterViews {
 public:
  std::map<int64_t, Node3D*> monsters;
  void each_monster_view(const MonsterVisit& visit) const override {
    for (const auto& [id, view] : monsters) visit(id, *view, view->metas().get_bool("boss"));
  }
};

TEST(ShadowGovernor, MonsterShadowsByProfileAndDistance) {
  Graphics::reset();
  SceneTree tree;
  auto& host = tree.root().make_child<Host>();
  auto& cam = host.make_child<render::Camera3D>("Cam");
  cam.make_current();
  auto& valley = host.make_child<Node3D>("Valle");
  auto& gov = valley.make_child<ShadowGovernor>();
  auto monster = [&](int64_t id, float at, bool boss,
                     bool shadow = true) -> render::MeshInstance3D& {
    auto& view = host.make_child<Node3D>("Monstruo");
    view.set_position({at, 0.0f, 0.0f});
    if (boss) view.set_meta("boss", true);
    auto& body = view.make_child<Node3D>("Cuerpo").make_child<render::MeshInstance3D>("Malla");
    body.cast_shadow = shadow;
    host.monsters[id] = &view;
    return body;
  };
  auto& inside = monster(1, 15.9f, false);
  auto& edge = monster(2, 16.0f, false);
  auto& boss = monster(3, 60.0f, true);
  auto& dark = monster(4, 2.0f, false, false);

  gov.set_profile("equilibrado");
  gov.check();
  EXPECT_TRUE(inside.cast_shadow);
  EXPECT_FALSE(edge.cast_shadow);
  EXPECT_TRUE(boss.cast_shadow);
  EXPECT_FALSE(dark.cast_shadow) << "off from the start stays off when near";

  gov.set_profile("rendimiento");
  gov.check();
  EXPECT_FALSE(inside.cast_shadow);
  EXPECT_TRUE(boss.cast_shadow) << "only bosses keep their shadows";

  gov.set_profile("alto");
  gov.check();
  EXPECT_TRUE(inside.cast_shadow && edge.cast_shadow && boss.cast_shadow);
  EXPECT_FALSE(dark.cast_shadow);
  EXPECT_EQ(ShadowGovernor::near_of("otro"), -1.0);
}

}  // namespace
}  // namespace zerav
