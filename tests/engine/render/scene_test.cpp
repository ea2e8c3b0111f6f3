// Scenes built and inspected without GL: materials, shader files, instances, cameras, culling.
#include "engine/render/scene.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace zerav;
using namespace zerav::render;

namespace {

TEST(Materials, EqualLooksShareOneMaterial) {
  StandardMaterial a;
  a.albedo_color = {0.3f, 0.4f, 0.5f, 1.0f};
  a.roughness = 0.72f;
  a.state.cull = CullMode::DISABLED;
  a.rim_enabled = true;
  StandardMaterial b = a;
  auto ma = shared_material(a);
  auto mb = shared_material(b);
  EXPECT_EQ(ma.get(), mb.get());
  // Any field (including the render state and the texture identity) makes another look.
  b.state.render_priority = 1;
  EXPECT_NE(shared_material(b).get(), ma.get());
  StandardMaterial c = a;
  c.albedo_texture = Texture::from_image(Image(2, 2));
  EXPECT_FALSE(c.same_look(a));
  EXPECT_NE(shared_material(c).get(), ma.get());
  // A duplicate is equal by value but its own object, free to change.
  auto d = ma->duplicate();
  EXPECT_NE(d.get(), ma.get());
  EXPECT_TRUE(d->same_look(*ma));
  d->emission_enabled = true;
  EXPECT_FALSE(d->same_look(*ma));
}

TEST(Materials, BlendModesDecideTheTransparentPass) {
  StandardMaterial m;
  EXPECT_FALSE(m.transparent());
  m.state.blend = BlendMode::ADD;
  EXPECT_TRUE(m.transparent());
}

TEST(ShaderFiles, SectionsUniformDefaultsAndRenderFlags) {
  auto s = Shader::from_source(R"(
#pragma zerav unshaded blend_add cull_disabled
uniform vec4 tint = vec4(1.0, 0.5, 0.25, 1.0);
uniform float strength = 2.5;
uniform bool closed;
uniform sampler2D noise_texture;
uniform int segments = 12;
#[vertex]
void vertex() { VERTEX.y += strength; }
#[fragment]
void fragment() { ALBEDO = tint.rgb * texture(noise_texture, UV).r; }
)",
                               "test");
  EXPECT_TRUE(s->error.empty());
  EXPECT_TRUE(s->default_state.unshaded);
  EXPECT_EQ(s->default_state.blend, BlendMode::ADD);
  EXPECT_FALSE(s->default_state.depth_write);
  EXPECT_EQ(s->default_state.cull, CullMode::DISABLED);
  ASSERT_EQ(s->uniforms.size(), 5u);
  EXPECT_NE(s->vertex_code.find("vertex()"), std::string::npos);
  EXPECT_NE(s->fragment_code.find("fragment()"), std::string::npos);
  EXPECT_EQ(s->common_code.find("fragment()"), std::string::npos);

  ShaderMaterial m(s);
  EXPECT_EQ(m.state.blend, BlendMode::ADD);
  EXPECT_EQ(std::get<glm::vec4>(*m.get_shader_parameter("tint")),
            glm::vec4(1.0f, 0.5f, 0.25f, 1.0f));
  EXPECT_FLOAT_EQ(std::get<float>(*m.get_shader_parameter("strength")), 2.5f);
  EXPECT_EQ(std::get<int>(*m.get_shader_parameter("segments")), 12);
  EXPECT_FALSE(m.get_shader_parameter("closed").has_value());  // no initialiser
  EXPECT_FALSE(m.get_shader_parameter("missing").has_value());
  m.set_shader_parameter("strength", 0.5f);
  EXPECT_FLOAT_EQ(std::get<float>(*m.get_shader_parameter("strength")), 0.5f);
  EXPECT_FLOAT_EQ(std::get<float>(*s->find_uniform("strength")->default_value), 2.5f);

  EXPECT_FALSE(Shader::from_source("void main() {}")->error.empty());
  // Comments are not code: the word "uniform" or a ';' in one must not swallow the next
  // declaration.
  auto commented = Shader::from_source(R"(
// Each uniform below; one per line.
uniform vec4 petal = vec4(1.0, 0.0, 0.5, 1.0);
/* uniform float gone = 3.0; a ; in here too */ uniform float kept = 2.0;
// uniform int absent = 4;
#[fragment]
void fragment() { ALBEDO = petal.rgb * kept; }
)",
                                       "commented");
  ASSERT_EQ(commented->uniforms.size(), 2u);
  EXPECT_EQ(std::get<glm::vec4>(*commented->find_uniform("petal")->default_value),
            glm::vec4(1.0f, 0.0f, 0.5f, 1.0f));
  EXPECT_FLOAT_EQ(std::get<float>(*commented->find_uniform("kept")->default_value), 2.0f);
  EXPECT_EQ(commented->find_uniform("gone"), nullptr);
  EXPECT_EQ(commented->find_uniform("absent"), nullptr);
  // Malformed declarations are skipped, never read past the text.
  zerav::log::set_quiet(true);
  for (const char* src : {"uniform", "uniform float", "uniform vec3 v = vec3(;", "uniform x y z;",
                          "#pragma zerav bogus_flag\n#[fragment]\nvoid fragment() {}",
                          "uniform mat4 m = mat4(1.0, 2.0);\n#[fragment]"}) {
    auto bad = Shader::from_source(src);
    for (const auto& u : bad->uniforms) {
      if (u.type == UniformType::VEC3 || u.type == UniformType::MAT4) {
        EXPECT_FALSE(u.default_value.has_value()) << src;
      }
    }
  }
  zerav::log::set_quiet(false);
  EXPECT_EQ(Shader::load("assets/shaders/does_not_exist.glsl"), nullptr);
}

TEST(ShaderGlobals, DeclaredBeforeTheFirstFrameOnly) {
  globals::reset_for_tests();
  EXPECT_TRUE(globals::declare("zerav_focus", glm::vec3(0.0f)));
  EXPECT_TRUE(globals::set("zerav_focus", glm::vec3(1, 2, 3)));
  EXPECT_EQ(std::get<glm::vec3>(*globals::get("zerav_focus")), glm::vec3(1, 2, 3));
  EXPECT_FALSE(globals::set("zerav_focus", 1.0f));  // another type
  EXPECT_FALSE(globals::set("undeclared", 1.0f));
  globals::freeze();
  EXPECT_FALSE(globals::declare("late", 1.0f));
  EXPECT_FALSE(globals::get("late").has_value());
  EXPECT_TRUE(globals::set("zerav_focus", glm::vec3(4, 5, 6)));
  globals::reset_for_tests();
}

// A world with a camera at z = 5 looking down -z.
class SceneFixture : public ::testing::Test {
 protected:
  SceneFixture() : viewport(tree.root(), {160, 120}) {
    cam = &tree.root().make_child<Camera3D>("Cam");
    cam->set_position({0, 0, 5});
    cam->make_current();
  }
  MeshInstance3D& box_at(glm::vec3 p, std::string name = "Box") {
    auto& mi = tree.root().make_child<MeshInstance3D>(std::move(name), mesh_of(box_surface()));
    mi.set_position(p);
    return mi;
  }
  static bool drawn(const Frame& f, const VisualInstance3D& vi) {
    for (const auto* list : {&f.opaque, &f.transparent}) {
      for (const auto& item : *list) {
        if (item.owner == reinterpret_cast<uintptr_t>(&vi)) return true;
      }
    }
    return false;
  }
  SceneTree tree;
  Viewport viewport;
  Camera3D* cam = nullptr;
};

TEST_F(SceneFixture, FrustumCullingDropsWhatIsBehindOrAside) {
  auto& front = box_at({0, 0, 0}, "Front");
  auto& behind = box_at({0, 0, 10}, "Behind");
  auto& aside = box_at({50, 0, 0}, "Aside");
  auto& hidden = box_at({0, 1, 0}, "Hidden");
  hidden.hide();
  Frame f = viewport.build_frame();
  EXPECT_TRUE(drawn(f, front));
  EXPECT_FALSE(drawn(f, behind));
  EXPECT_FALSE(drawn(f, aside));
  EXPECT_FALSE(drawn(f, hidden));
  EXPECT_EQ(f.culled, 2u);
  // Turning round brings the one behind into view.
  cam->look_at({0, 0, 10});
  f = viewport.build_frame();
  EXPECT_TRUE(drawn(f, behind));
  EXPECT_FALSE(drawn(f, front));
  EXPECT_TRUE(cam->is_position_behind({0, 0, 0}));
}

TEST_F(SceneFixture, CullMasksAndVisibilityRanges) {
  auto& plain = box_at({0, 0, 0}, "Plain");
  auto& other_layer = box_at({1, 0, 0}, "Layer19");
  other_layer.layers = 0;
  other_layer.set_layer(19, true);
  auto& far_only = box_at({-1, 0, 0}, "FarOnly");
  far_only.visibility_range_begin = 10.0f;
  auto& near_only = box_at({0, 1, 0}, "NearOnly");
  near_only.visibility_range_end = 3.0f;
  cam->cull_mask = ALL_LAYERS & ~(1u << 19);
  Frame f = viewport.build_frame();
  EXPECT_TRUE(drawn(f, plain));
  EXPECT_FALSE(drawn(f, other_layer));
  EXPECT_FALSE(drawn(f, far_only));
  EXPECT_FALSE(drawn(f, near_only));
  cam->cull_mask = ALL_LAYERS;
  cam->set_position({0, 0, 2});
  f = viewport.build_frame();
  EXPECT_TRUE(drawn(f, other_layer));
  EXPECT_TRUE(drawn(f, near_only));
}

TEST_F(SceneFixture, MaterialPrecedenceOverlayAndTransparency) {
  auto mesh = std::make_shared<Mesh>();
  StandardMaterial own_look;
  own_look.albedo_color = {1, 0, 0, 1};
  Surface s0 = box_surface();
  s0.material = shared_material(own_look);
  mesh->add_surface(s0);
  mesh->add_surface(box_surface());
  auto& mi = tree.root().make_child<MeshInstance3D>("Two", mesh);
  auto over = std::make_shared<StandardMaterial>();
  auto per_surface = std::make_shared<StandardMaterial>();
  EXPECT_EQ(mi.active_material(0), s0.material);
  EXPECT_EQ(mi.active_material(1), nullptr);
  mi.material_override = over;
  EXPECT_EQ(mi.active_material(0), over);
  mi.set_surface_override_material(1, per_surface);
  EXPECT_EQ(mi.active_material(1), per_surface);
  EXPECT_EQ(mi.active_material(0), over);

  auto glow = std::make_shared<StandardMaterial>();
  glow->state.blend = BlendMode::ADD;
  mi.material_overlay = glow;
  Frame f = viewport.build_frame();
  EXPECT_EQ(f.opaque.size(), 2u);
  ASSERT_EQ(f.transparent.size(), 2u);
  for (const auto& item : f.transparent) {
    EXPECT_TRUE(item.overlay);
    EXPECT_EQ(item.material, glow.get());
  }
  // Per-instance transparency moves the instance to the blended pass; fully transparent
  // instances are not drawn at all.
  mi.material_overlay = nullptr;
  mi.transparency = 0.5f;
  f = viewport.build_frame();
  EXPECT_TRUE(f.opaque.empty());
  EXPECT_EQ(f.transparent.size(), 2u);
  mi.transparency = 1.0f;
  EXPECT_TRUE(viewport.build_frame().transparent.empty());
}

TEST_F(SceneFixture, TransparentItemsDrawBackToFrontWithinPriority) {
  auto add = std::make_shared<StandardMaterial>();
  add->state.blend = BlendMode::ALPHA;
  auto& near_box = box_at({0, 0, 2}, "Near");
  auto& far_box = box_at({0, 0, -5}, "Far");
  near_box.material_override = add;
  far_box.material_override = add;
  Frame f = viewport.build_frame();
  ASSERT_EQ(f.transparent.size(), 2u);
  EXPECT_EQ(f.transparent[0].owner, reinterpret_cast<uintptr_t>(&far_box));
  auto late = std::make_shared<StandardMaterial>(*add);
  late->state.render_priority = 5;
  far_box.material_override = late;
  f = viewport.build_frame();
  EXPECT_EQ(f.transparent[1].owner, reinterpret_cast<uintptr_t>(&far_box));
}

// Plates of a crowd: blended unlit billboards of one look next to each other in the drawing
// order become one mesh already turned to the camera; anything else between them keeps its
// place and splits the run.
TEST_F(SceneFixture, NeighbouringBillboardsOfOneLookDrawAsOneTurnedMesh) {
  cam->set_position({1, 2, 5});
  cam->look_at({0, 0, 0});
  StandardMaterial look;
  look.state.unshaded = true;
  look.state.blend = BlendMode::ALPHA;
  look.billboard = BillboardMode::ENABLED;
  look.billboard_keep_scale = true;
  auto plate = shared_material(look);
  StandardMaterial other_look = look;
  other_look.albedo_color = {1, 0, 0, 1};
  auto other = shared_material(other_look);
  auto quad = mesh_of(quad_surface({1, 0.5f}));
  auto at = [&](glm::vec3 p, const std::shared_ptr<StandardMaterial>& m, std::string name) {
    auto& mi = tree.root().make_child<MeshInstance3D>(std::move(name), quad, m);
    mi.set_position(p);
    return &mi;
  };
  // Back to front: two plates, one of another look, two plates (one scaled and turned).
  MeshInstance3D* far = at({0, 0, -4}, plate, "Far");
  at({0.5f, 0, -3}, plate, "Far2");
  MeshInstance3D* mid = at({0, 0, -2}, other, "Mid");
  at({0, 0, -1}, plate, "Near2");
  MeshInstance3D* near = at({0.3f, 0.2f, 0}, plate, "Near");
  near->set_scale({2, 3, 1});
  near->set_rotation({0.4f, 1.0f, 0});

  viewport.merge_billboards = false;
  const Frame apart = viewport.build_frame();
  ASSERT_EQ(apart.transparent.size(), 5u);
  viewport.merge_billboards = true;
  const Frame f = viewport.build_frame();
  ASSERT_EQ(f.transparent.size(), 3u);
  EXPECT_EQ(f.transparent[0].owner, reinterpret_cast<uintptr_t>(far));
  EXPECT_EQ(f.transparent[1].owner, reinterpret_cast<uintptr_t>(mid));
  EXPECT_EQ(f.transparent[1].mesh, quad.get());
  for (size_t i : {0u, 2u}) {
    const DrawItem& item = f.transparent[i];
    const Surface& s = item.mesh->surfaces[item.surface];
    EXPECT_EQ(s.vertex_count(), 8u);
    EXPECT_EQ(s.indices.size(), 12u);
    EXPECT_EQ(item.transform, glm::mat4(1.0f));
    const auto& m = static_cast<const StandardMaterial&>(*item.material);
    EXPECT_EQ(m.billboard, BillboardMode::DISABLED);
    EXPECT_EQ(m.state, look.state);
  }
  // Each vertex lies where the vertex stage would turn it: the camera's right and up axes
  // through the node's origin, scaled by the node's scale, its rotation dropped.
  const glm::mat4 inv_view = glm::inverse(f.camera.view);
  const glm::vec3 right(inv_view[0]), up(inv_view[1]);
  const Surface& quad_s = quad->surfaces[0];
  const Surface& merged = f.transparent[2].mesh->surfaces[0];
  for (size_t v = 0; v < 4; ++v) {
    const glm::vec3 p = quad_s.positions[v];
    const glm::vec3 want = glm::vec3(0.3f, 0.2f, 0) + right * (2.0f * p.x) + up * (3.0f * p.y);
    EXPECT_LT(glm::distance(merged.positions[4 + v], want), 1e-4f) << v;
    EXPECT_EQ(merged.uvs[4 + v], quad_s.uvs[v]);
  }

  // A frame still held keeps its mesh while later frames are gathered and drawn.
  const std::vector<glm::vec3> held = merged.positions;
  near->set_position({-0.3f, 0, 0});
  for (int i = 0; i < 6; ++i) (void)viewport.build_frame();
  EXPECT_EQ(f.transparent[2].mesh->surfaces[0].positions, held);
}

// Only blended, unlit, small billboards placed by their node alone merge.
TEST_F(SceneFixture, BillboardsThatCannotMergeDrawApart) {
  struct Case {
    const char* name;
    std::function<void(StandardMaterial&, MeshInstance3D&)> change;
  };
  const std::vector<Case> cases = {
      {"lit", [](StandardMaterial& m, MeshInstance3D&) { m.state.unshaded = false; }},
      {"not a billboard",
       [](StandardMaterial& m, MeshInstance3D&) { m.billboard = BillboardMode::DISABLED; }},
      {"turned about y only",
       [](StandardMaterial& m, MeshInstance3D&) { m.billboard = BillboardMode::FIXED_Y; }},
      {"near fade", [](StandardMaterial& m, MeshInstance3D&) { m.distance_fade = true; }},
      {"opacity of its own", [](StandardMaterial&, MeshInstance3D& mi) { mi.transparency = 0.5f; }},
      {"too many vertices",
       [](StandardMaterial&, MeshInstance3D& mi) { mi.mesh = mesh_of(sphere_surface(0.5f)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneTree t;
    Viewport view(t.root(), {160, 120});
    auto& camera = t.root().make_child<Camera3D>("Cam");
    camera.set_position({0, 0, 5});
    camera.make_current();
    StandardMaterial look;
    look.state.unshaded = true;
    look.state.blend = BlendMode::ALPHA;
    look.billboard = BillboardMode::ENABLED;
    auto& a = t.root().make_child<MeshInstance3D>("A", mesh_of(quad_surface()));
    auto& b = t.root().make_child<MeshInstance3D>("B", mesh_of(quad_surface()));
    b.set_position({0, 0, -1});
    c.change(look, a);
    c.change(look, b);
    a.material_override = b.material_override = shared_material(look);
    const Frame f = view.build_frame();
    ASSERT_EQ(f.transparent.size(), 2u);
    EXPECT_EQ(f.transparent[0].owner, reinterpret_cast<uintptr_t>(&b));
    EXPECT_TRUE(f.built_meshes.empty());
  }
}

TEST_F(SceneFixture, MultiMeshBoundsAndVisibleCount) {
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = mesh_of(box_surface());
  mm->set_instance_count(3);
  for (size_t i = 0; i < 3; ++i) {
    mm->set_instance_transform(i, glm::translate(glm::mat4(1.0f), glm::vec3(float(i) * 10, 0, 0)));
  }
  EXPECT_NEAR(mm->aabb().max.x, 20.5f, 1e-4f);
  mm->set_visible_instance_count(1);
  EXPECT_EQ(mm->visible_count(), 1u);
  EXPECT_NEAR(mm->aabb().max.x, 0.5f, 1e-4f);
  mm->set_visible_instance_count(0);
  auto& node = tree.root().make_child<MultiMeshInstance3D>("Many");
  node.multimesh = mm;
  EXPECT_FALSE(drawn(viewport.build_frame(), node));
  mm->set_visible_instance_count(-1);
  Frame f = viewport.build_frame();
  ASSERT_TRUE(drawn(f, node));
  EXPECT_EQ(f.opaque[0].multimesh, mm.get());
}

// A multimesh draws only its pieces that meet the view (the renderer pays for every instance
// it is handed); with none in view it draws nothing, though its box meets the view. As a shadow
// caster it keeps in each cascade the pieces that cast into it, seen or not.
TEST_F(SceneFixture, MultiMeshDrawsOnlyItsPiecesInView) {
  auto& sun = tree.root().make_child<DirectionalLight3D>("Sun");
  sun.look_at({0.3f, -1, -0.2f});
  sun.shadow_enabled = true;
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = mesh_of(box_surface());
  auto at = [](glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); };
  mm->set_instances({at({-50, 0, 0}), at({50, 0, 0})}, {}, {});
  auto& node = tree.root().make_child<MultiMeshInstance3D>("Pieces");
  node.multimesh = mm;
  auto item = [&](const Frame& f) -> const DrawItem* {
    for (const DrawItem& d : f.opaque) {
      if (d.owner == reinterpret_cast<uintptr_t>(&node)) return &d;
    }
    return nullptr;
  };
  Frame f = viewport.build_frame();
  EXPECT_FALSE(drawn(f, node));
  EXPECT_EQ(f.culled, 1u);
  // The margin of the view's node and its own box are still honoured.
  node.extra_cull_margin = 60.0f;
  ASSERT_TRUE(drawn(viewport.build_frame(), node));
  EXPECT_EQ(item(viewport.build_frame())->instances, nullptr);
  node.extra_cull_margin = 0.0f;
  node.custom_aabb = Aabb::of({-60, -1, -1}, {60, 1, 1});
  ASSERT_TRUE(drawn(viewport.build_frame(), node));
  EXPECT_EQ(item(viewport.build_frame())->instances, nullptr);
  node.custom_aabb.reset();

  // Many pieces, one in view: that one alone is drawn; the cascades keep what casts into them.
  std::vector<glm::mat4> pieces{at({-50, 0, 0}), at({50, 0, 0}), at({3, 0, -20})};
  for (int i = 0; i < 40; ++i) pieces.push_back(at({float(i), 0, 30}));
  mm->set_instances(pieces, {}, {});
  f = viewport.build_frame();
  ASSERT_NE(item(f), nullptr);
  ASSERT_NE(item(f)->instances, nullptr);
  EXPECT_EQ(*item(f)->instances, std::vector<uint32_t>{2});
  std::set<uint32_t> casting;
  for (const ShadowCascade& c : f.shadow.cascades) {
    for (const DrawItem& d : c.casters) {
      if (d.owner != reinterpret_cast<uintptr_t>(&node)) continue;
      if (!d.instances) {
        for (uint32_t i = 0; i < pieces.size(); ++i) casting.insert(i);
        continue;
      }
      EXPECT_FALSE(d.instances->empty());
      casting.insert(d.instances->begin(), d.instances->end());
    }
  }
  EXPECT_TRUE(casting.count(2)) << "the piece in view casts";
  EXPECT_FALSE(casting.count(0) || casting.count(1)) << "pieces far to the sides cast nothing";
  EXPECT_LT(casting.size(), pieces.size());
  // The node's own place moves its pieces: now the first is in view.
  node.set_position({50, 0, 0});
  f = viewport.build_frame();
  ASSERT_NE(item(f), nullptr);
  ASSERT_NE(item(f)->instances, nullptr);
  EXPECT_EQ(*item(f)->instances, std::vector<uint32_t>{0});
  node.set_position({0, 0, 0});

  // Just past the right edge of the view a piece still draws, for what vertex stages sway;
  // a metre past it, it does not. All pieces in view: no list, the whole multimesh draws.
  const Frustum view = Frustum::from_matrix(f.camera.view_projection());
  const glm::vec4 right = view.planes[1];
  for (const auto& [beyond, seen] : {std::pair{0.1f, true}, std::pair{1.0f, false}}) {
    SCOPED_TRACE(beyond);
    // The box's corner furthest along the plane lies `beyond` metres outside it.
    const float reach = glm::dot(glm::abs(glm::vec3(right)), glm::vec3(0.5f));
    const float x = (-beyond - right.w - reach) / right.x;
    mm->set_instances({at({0, 0, 0}), at({x, 0, 0})}, {}, {});
    f = viewport.build_frame();
    ASSERT_NE(item(f), nullptr);
    if (seen) {
      EXPECT_EQ(item(f)->instances, nullptr);
    } else {
      ASSERT_NE(item(f)->instances, nullptr);
      EXPECT_EQ(*item(f)->instances, std::vector<uint32_t>{0});
    }
  }
}

// A surface kept in parts draws the runs of parts that meet the view, adjacent ones as one run;
// wholly in view it draws whole, and with no part in view not at all.
TEST_F(SceneFixture, SurfacesInPartsDrawOnlyThePartsInView) {
  Surface ground = plane_surface({120.0f, 120.0f}, 39, 39);
  ground.split_into_parts(11.0f);
  ASSERT_GT(ground.parts.size(), 100u);
  auto& node = tree.root().make_child<MeshInstance3D>("Ground", mesh_of(ground));
  node.set_position({0, -1, 0});
  auto item = [&](const Frame& f) -> const DrawItem* {
    for (const DrawItem& d : f.opaque) {
      if (d.owner == reinterpret_cast<uintptr_t>(&node)) return &d;
    }
    return nullptr;
  };
  Frame f = viewport.build_frame();
  ASSERT_NE(item(f), nullptr);
  ASSERT_NE(item(f)->ranges, nullptr);
  const Frustum view = Frustum::from_matrix(f.camera.view_projection());
  const Surface& drawn_surface = node.mesh->surfaces[0];
  size_t seen = 0;
  for (const SurfacePart& part : drawn_surface.parts) {
    const bool meets = view.intersects(part.box.transformed(node.global_transform()));
    bool listed = false;
    for (const glm::uvec2& r : *item(f)->ranges) {
      listed = listed || (part.first >= r.x && part.first + part.count <= r.x + r.y);
    }
    EXPECT_EQ(listed, meets) << part.first;
    seen += meets ? 1 : 0;
  }
  EXPECT_GT(seen, 0u);
  EXPECT_LT(seen, drawn_surface.parts.size());
  for (size_t i = 1; i < item(f)->ranges->size(); ++i) {
    const glm::uvec2 a = (*item(f)->ranges)[i - 1], b = (*item(f)->ranges)[i];
    EXPECT_LT(a.x + a.y, b.x);  // runs that touch are one
  }

  node.set_position({0, -1, -400});
  f = viewport.build_frame();
  ASSERT_NE(item(f), nullptr);
  EXPECT_EQ(item(f)->ranges, nullptr);

  // Two squares on either side of the view: the box meets it, no part does.
  Surface apart;
  for (const float x : {5.0f, 105.0f}) {
    append_baked(apart, quad_surface({2.0f, 2.0f}), glm::translate(glm::mat4(1.0f), {x, 0, 0}),
                 glm::vec4(1.0f));
  }
  apart.split_into_parts(11.0f);
  ASSERT_EQ(apart.parts.size(), 2u);
  node.mesh = mesh_of(apart);
  node.set_position({-55, 0, 0});
  EXPECT_FALSE(drawn(viewport.build_frame(), node));
}

// A surface of many pieces: each part draws only within its own reach (from the eye to its
// anchor) and where it meets the view, in one item per set of point lights reaching its parts.
TEST_F(SceneFixture, PiecesOfOneSurfaceDrawWithinTheirOwnReach) {
  struct Piece {
    glm::vec3 at;
    float begin, end;
    bool drawn;
  };
  const Piece pieces[] = {
      {{0, -1, -10}, 0, 20, true},    // lit by the lamp
      {{0, -1, -13}, 0, 20, true},    // next to it in the list, unlit: an item of its own
      {{0, -1, -30}, 0, 20, false},   // in view, past its end
      {{3, -1, -30}, 20, 50, true},   // in view, within its own band
      {{200, -1, -10}, 0, 0, false},  // in reach, out of view
  };
  Surface s;
  for (const Piece& p : pieces) {
    const auto first = static_cast<uint32_t>(s.indices.size());
    append_baked(s, quad_surface({2, 2}), glm::translate(glm::mat4(1.0f), p.at), glm::vec4(1.0f));
    SurfacePart part;
    part.first = first;
    part.count = 6;
    part.box = Aabb::of(p.at - glm::vec3(1, 1, 0), p.at + glm::vec3(1, 1, 0));
    part.anchor = p.at;
    part.begin = p.begin;
    part.end = p.end;
    s.parts.push_back(part);
  }
  s.reach_parts = true;
  auto& node = tree.root().make_child<MeshInstance3D>("Pieces", mesh_of(s));
  auto& lamp = tree.root().make_child<OmniLight3D>("Lamp");
  lamp.set_position({0, -1, -10});
  lamp.range = 1.5f;
  auto items = [&](const Frame& f) {
    std::vector<const DrawItem*> out;
    for (const DrawItem& d : f.opaque) {
      if (d.owner == reinterpret_cast<uintptr_t>(&node)) out.push_back(&d);
    }
    return out;
  };
  Frame f = viewport.build_frame();
  ASSERT_EQ(f.point_lights.size(), 1u);
  std::vector<const DrawItem*> drawn = items(f);
  ASSERT_EQ(drawn.size(), 2u);
  const glm::vec3 eye = cam->global_position();
  for (size_t i = 0; i < std::size(pieces); ++i) {
    SCOPED_TRACE(i);
    int listed = 0;
    for (const DrawItem* d : drawn) {
      ASSERT_NE(d->ranges, nullptr);
      for (const glm::uvec2& r : *d->ranges) {
        if (i * 6 >= r.x && i * 6 + 6 <= r.x + r.y) {
          ++listed;
          // The lamp reaches the first piece alone.
          EXPECT_EQ(d->light_mask, i == 0 ? 1u : 0u);
        }
      }
    }
    EXPECT_EQ(listed, pieces[i].drawn ? 1 : 0);
  }
  // Each item is as near as its nearest piece.
  for (const DrawItem* d : drawn) {
    EXPECT_NEAR(d->depth, glm::distance(eye, pieces[d->light_mask ? 0 : 1].at), 1e-4f);
  }
  // Moved with its node; nothing in reach and in view: nothing drawn.
  node.set_position({0, 0, -100});
  EXPECT_TRUE(items(viewport.build_frame()).empty());
  node.set_position({0, 0, 0});
  lamp.hide();
  f = viewport.build_frame();
  drawn = items(f);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(*drawn[0]->ranges, (std::vector<glm::uvec2>{{0, 12}, {18, 6}}));
}

TEST_F(SceneFixture, SubtreeBoundsCoverVisibleDrawables) {
  auto& group = tree.root().make_child<Node3D>("Group");
  group.set_position({10, 0, 0});
  auto& a = group.make_child<MeshInstance3D>("A", mesh_of(box_surface()));
  a.set_position({0, 2, 0});
  auto& b = group.make_child<MeshInstance3D>("B", mesh_of(box_surface({2, 2, 2})));
  b.set_position({-3, 0, 0});
  Aabb box = subtree_aabb(group);
  EXPECT_NEAR(box.min.x, 6.0f, 1e-4f);
  EXPECT_NEAR(box.max.y, 2.5f, 1e-4f);
  b.hide();
  box = subtree_aabb(group);
  EXPECT_NEAR(box.min.x, 9.5f, 1e-4f);
  a.custom_aabb = Aabb::of({-50, -1, -1}, {50, 1, 1});
  EXPECT_NEAR(subtree_aabb(group).max.x, 60.0f, 1e-4f);
}

TEST_F(SceneFixture, CurrentCameraRaysAndOffsets) {
  auto& other = tree.root().make_child<Camera3D>("Other");
  other.set_position({0, 10, 0});
  other.make_current();
  EXPECT_FALSE(cam->is_current());
  EXPECT_EQ(viewport.camera(), &other);
  cam->make_current();
  EXPECT_EQ(viewport.camera(), cam);
  // The centre ray runs straight ahead; the point it shows projects back to the centre.
  const glm::vec2 size(160, 120);
  const glm::vec3 dir = cam->project_ray_normal({80, 60}, size);
  EXPECT_NEAR(dir.z, -1.0f, 1e-4f);
  const glm::vec3 up_left = cam->project_ray_normal({0, 0}, size);
  EXPECT_LT(up_left.x, 0.0f);
  EXPECT_GT(up_left.y, 0.0f);
  const glm::vec2 back =
      cam->unproject_position(cam->project_ray_origin({0, 0}, size) + up_left * 7.0f, size);
  EXPECT_NEAR(back.x, 0.0f, 1e-2f);
  EXPECT_NEAR(back.y, 0.0f, 1e-2f);
  // Frame offsets shift the eye along the camera's own axes.
  cam->h_offset = 0.5f;
  cam->v_offset = -0.25f;
  const glm::vec3 eye = cam->eye_position();
  EXPECT_NEAR(eye.x, 0.5f, 1e-5f);
  EXPECT_NEAR(eye.y, -0.25f, 1e-5f);
  // No camera: an empty frame, not a crash.
  SceneTree empty;
  Viewport vp(empty.root());
  EXPECT_EQ(vp.camera(), nullptr);
  EXPECT_TRUE(vp.build_frame().opaque.empty());
}

TEST_F(SceneFixture, LightsAndEnvironmentReachTheFrame) {
  auto& sun = tree.root().make_child<DirectionalLight3D>("Sun");
  sun.set_rotation({-glm::half_pi<float>(), 0, 0});  // pointing straight down
  auto& lamp = tree.root().make_child<OmniLight3D>("Lamp");
  lamp.set_position({0, 0, -45});
  lamp.distance_fade_enabled = true;
  lamp.distance_fade_begin = 40.0f;
  lamp.distance_fade_length = 10.0f;
  lamp.energy = 2.0f;
  auto& env = tree.root().make_child<WorldEnvironment>("Env");
  env.environment.tonemap = Tonemap::ACES;
  Frame f = viewport.build_frame();
  ASSERT_EQ(f.directional_lights.size(), 1u);
  EXPECT_NEAR(f.directional_lights[0].direction.y, -1.0f, 1e-5f);
  EXPECT_TRUE(f.point_lights.empty());  // 50 m away: faded out entirely
  EXPECT_EQ(f.environment.tonemap, Tonemap::ACES);
  lamp.set_position({0, 0, -40});  // 45 m away: half way through the fade
  f = viewport.build_frame();
  ASSERT_EQ(f.point_lights.size(), 1u);
  EXPECT_NEAR(f.point_lights[0].energy, 1.0f, 1e-4f);
}

}  // namespace
