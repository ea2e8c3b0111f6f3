#include "art/nature.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "art/kit.hpp"
#include "tests/engine/app/gl_fixture.hpp"

namespace zerav {
namespace {

TEST(Nature, EqualArgumentsGiveTheSameObject) {
  EXPECT_EQ(Nature::noise_texture(0.02), Nature::noise_texture(0.02));
  EXPECT_NE(Nature::noise_texture(0.02), Nature::noise_texture(0.05));
  EXPECT_EQ(Nature::rock_material({0.5f, 0.4f, 0.3f}), Nature::rock_material({0.5f, 0.4f, 0.3f}));
  EXPECT_EQ(Nature::boulder(2), Nature::boulder(2));
  EXPECT_EQ(Nature::peak(1), Nature::peak(1));
  EXPECT_EQ(Nature::crown(0, 36, 0.55), Nature::crown(0, 36, 0.55));
  EXPECT_EQ(Nature::tuft(), Nature::tuft());
  EXPECT_EQ(Nature::grass_material(), Nature::grass_material());
  EXPECT_EQ(Nature::foliage_material({0.2f, 0.4f, 0.1f}, {0.5f, 0.7f, 0.2f}, true),
            Nature::foliage_material({0.2f, 0.4f, 0.1f}, {0.5f, 0.7f, 0.2f}, true));
  const auto rock = Nature::rock_material({0.5f, 0.4f, 0.3f});
  // The material holds its colours linear, as the shader takes them.
  EXPECT_EQ(std::get<glm::vec3>(*rock->get_shader_parameter("strata_color")),
            Nature::linear(glm::vec3(0.5f, 0.4f, 0.3f) * 0.7f));
  EXPECT_EQ(std::get<std::shared_ptr<render::Texture>>(*rock->get_shader_parameter("grain")),
            Nature::grain_and_bumps());
}

// A variant is its own cached shader with the define before the file's code and the same
// parameters; both count as the file's shader.
TEST(Nature, ShaderVariants) {
  const auto base = Nature::shader_variant("foliage", "");
  const auto petals = Nature::shader_variant("foliage", "FOLIAGE_PETALS");
  ASSERT_TRUE(base && petals);
  EXPECT_EQ(base, render::Shader::load("assets/shaders/art/foliage.glsl"));
  EXPECT_NE(petals, base);
  EXPECT_EQ(petals, Nature::shader_variant("foliage", "FOLIAGE_PETALS"));
  EXPECT_EQ(petals->common_code.rfind("#define FOLIAGE_PETALS\n", 0), 0u);
  EXPECT_EQ(petals->uniforms.size(), base->uniforms.size());
  EXPECT_EQ(petals->default_state, base->default_state);
  EXPECT_TRUE(Nature::is_shader(petals.get(), "foliage"));
  EXPECT_TRUE(Nature::is_shader(base.get(), "foliage"));
  EXPECT_FALSE(Nature::is_shader(petals.get(), "rock"));
  const auto two = Nature::shader_variant("ground", "GROUND_VEINS GROUND_STONE");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->common_code.rfind("#define GROUND_VEINS\n#define GROUND_STONE\n", 0), 0u);
  EXPECT_EQ(Nature::foliage_material({0.8f, 0.5f, 0.6f}, {1.0f, 0.9f, 0.9f}, true)->shader, petals);
  EXPECT_EQ(Nature::foliage_material({0.8f, 0.5f, 0.6f}, {1.0f, 0.9f, 0.9f}, false)->shader, base);
}

// Every parameter a world shader declares is one the engine sets: a declaration the reader
// misses keeps its default (the blossoms drew in the leaves' green when a comment above the
// declarations held the word).
TEST(Nature, WorldShadersDeclareEveryParameter) {
  for (const char* name : {"ground", "grass", "foliage", "rock", "ring", "telegraph"}) {
    SCOPED_TRACE(name);
    const auto s = Nature::shader_variant(name, "");
    ASSERT_TRUE(s);
    size_t declared = 0;
    for (const std::string* code : {&s->common_code, &s->vertex_code, &s->fragment_code}) {
      for (size_t at = code->find("\nuniform "); at != std::string::npos;
           at = code->find("\nuniform ", at + 1)) {
        ++declared;
      }
    }
    EXPECT_GT(declared, 0u);
    EXPECT_EQ(s->uniforms.size(), declared);
  }
}

// The packed texture answers both reads it replaces: the grain where it was read, the relief
// at twice the frequency.
TEST(Nature, GrainAndBumpsPackTwoReads) {
  const render::Image& packed = Nature::grain_and_bumps()->image;
  const render::Image& grain = Nature::noise_texture(0.02)->image;
  const render::Image& bumps = Kit::grain_normal()->image;
  ASSERT_EQ(packed.width, grain.width);
  ASSERT_EQ(bumps.width * 2, packed.width);
  for (const auto& [x, y] : {std::pair{0, 0}, {17, 300}, {255, 256}, {400, 31}, {511, 511}}) {
    EXPECT_EQ(packed.at(x, y).r, grain.at(x, y).r) << x << "," << y;
    EXPECT_EQ(packed.at(x, y).g, bumps.at(x % bumps.width, y % bumps.height).r) << x << "," << y;
  }
}

TEST(Nature, ShapesKeepTheirBounds) {
  for (int v = 0; v < 6; ++v) {
    const auto& s = Nature::boulder(v)->surfaces.at(0);
    EXPECT_EQ(s.positions.size(), 15u * 18u);
    for (const glm::vec3& p : s.positions) {
      EXPECT_GE(glm::length(p), 0.55f - 1e-4f);
      EXPECT_LE(glm::length(p), 1.05f + 1e-4f);
    }
  }
  const auto& peak = Nature::peak(3)->surfaces.at(0);
  ASSERT_EQ(peak.positions.size(), 31u * 36u);
  for (int j = 1; j < 36; ++j)
    EXPECT_EQ(peak.positions[j], peak.positions[0]) << "the top is a point";
  EXPECT_FLOAT_EQ(peak.positions[0].y, 1.0f);
  EXPECT_FLOAT_EQ(peak.positions[30 * 36].y, 0.0f);

  const auto crown = Nature::crown(1, 90, 0.62);
  ASSERT_EQ(crown->instance_count(), 90u);
  for (size_t i = 0; i < crown->instance_count(); ++i) {
    const glm::vec4 c = crown->instance_color(i);
    EXPECT_GE(c.r, 0.45f);
    EXPECT_LE(c.r, 1.2f);
    EXPECT_FLOAT_EQ(c.b, 0.95f * c.r);
    EXPECT_LE(glm::length(glm::vec3(crown->instance_transform(i)[3])), 1.0f + 1e-5f);
  }
  const auto& tuft = Nature::tuft()->surfaces.at(0);
  EXPECT_EQ(tuft.positions.size(), 162u);
  EXPECT_TRUE(tuft.normals.empty());
  for (const glm::vec2& uv : tuft.uvs) EXPECT_TRUE(uv.y >= 0.0f && uv.y <= 1.0f);
}

// The low-detail tuft is the same nine blades, one triangle each from the blade's foot to its
// tip; sparse cards keep every other card of a crown, grown about its centre, with its shade.
TEST(Nature, LowDetailTuftAndCards) {
  const auto& full = Nature::tuft()->surfaces.at(0);
  const auto& coarse = Nature::coarse_tuft()->surfaces.at(0);
  ASSERT_EQ(coarse.positions.size(), 27u);
  EXPECT_EQ(Nature::coarse_tuft(), Nature::coarse_tuft());
  for (size_t b = 0; b < 9; ++b) {
    SCOPED_TRACE(b);
    const size_t f = b * 18;  // the blade's first vertex in the full tuft: its lower left
    EXPECT_EQ(coarse.positions[b * 3], full.positions[f]);
    EXPECT_EQ(coarse.positions[b * 3 + 2], full.positions[f + 2]) << "the foot's right point";
    const glm::vec3 tip = (full.positions[f + 16] + full.positions[f + 17]) * 0.5f;
    EXPECT_LT(glm::distance(coarse.positions[b * 3 + 1], tip), 1e-6f);
    EXPECT_EQ(coarse.uvs[b * 3 + 1].y, 1.0f);
    EXPECT_EQ(coarse.uvs[b * 3].y + coarse.uvs[b * 3 + 2].y, 0.0f);
  }

  const auto crown = Nature::crown(2, 55, 0.55);
  const auto sparse = Nature::sparse_cards(*crown);
  ASSERT_EQ(sparse->instance_count(), 28u);
  EXPECT_EQ(sparse->mesh, crown->mesh);
  for (size_t i = 0; i < sparse->instance_count(); ++i) {
    const glm::mat4& a = crown->instance_transform(2 * i);
    const glm::mat4& b = sparse->instance_transform(i);
    EXPECT_EQ(b[3], a[3]) << "the card stays where it was";
    EXPECT_NEAR(glm::length(glm::vec3(b[0])), Nature::SPARSE_GROWTH * glm::length(glm::vec3(a[0])),
                1e-5f);
    EXPECT_EQ(sparse->instance_color(i), crown->instance_color(2 * i));
  }
}

// Baked cards are one instance drawing every card where the card set put it, with its shade in
// the vertex colours, and the mesh at the cards' mean size so that the sway keeps its reach.
TEST(Nature, BakedCardsDrawTheCardsAsOneInstance) {
  auto cards = Nature::sparse_cards(*Nature::crown(1, 36, 0.55));
  auto moved = std::make_shared<render::MultiMesh>(*cards);  // a crown placed in a cluster
  std::vector<glm::mat4> ts = cards->transforms();
  for (glm::mat4& t : ts) t = glm::scale(glm::mat4(1.0f), glm::vec3(2.5f)) * t;
  ts[0] = ts[0] * glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));  // mirrored
  moved->set_instances(ts, cards->colors(), {});
  const auto baked = Nature::baked_cards(*moved);
  ASSERT_EQ(baked->instance_count(), 1u);
  EXPECT_EQ(baked->instance_color(0), glm::vec4(1.0f));
  const glm::mat4& unit = baked->instance_transform(0);
  float mean = 0.0f;
  for (const glm::mat4& t : ts) mean += glm::length(glm::vec3(t[0]));
  EXPECT_NEAR(unit[0][0], mean / static_cast<float>(ts.size()), 1e-4f);
  const render::Surface& card = cards->mesh->surfaces.at(0);
  const render::Surface& s = baked->mesh->surfaces.at(0);
  ASSERT_EQ(s.positions.size(), ts.size() * card.positions.size());
  ASSERT_EQ(s.indices.size(), ts.size() * card.indices.size());
  for (size_t i = 0; i < ts.size(); ++i) {
    SCOPED_TRACE(i);
    const size_t first = i * card.positions.size();
    for (size_t v = 0; v < card.positions.size(); ++v) {
      const glm::vec3 want = glm::vec3(ts[i] * glm::vec4(card.positions[v], 1.0f));
      const glm::vec3 got = glm::vec3(unit * glm::vec4(s.positions[first + v], 1.0f));
      EXPECT_LT(glm::distance(got, want), 1e-4f);
      EXPECT_EQ(s.colors[first + v], moved->instance_color(i));
      EXPECT_EQ(s.uvs[first + v], card.uvs[v]);
      // The card's face, turned as the renderer turns normals (a mirror keeps it facing out).
      const glm::vec3 a = glm::vec3(ts[i] * glm::vec4(card.positions[0], 1.0f));
      const glm::vec3 b = glm::vec3(ts[i] * glm::vec4(card.positions[1], 1.0f));
      const glm::vec3 c = glm::vec3(ts[i] * glm::vec4(card.positions[2], 1.0f));
      const float flip = i == 0 ? -1.0f : 1.0f;
      EXPECT_GT(glm::dot(s.normals[first + v], glm::normalize(glm::cross(b - a, c - a))) * flip,
                0.999f);
    }
  }
  // Every card's triangles, with their winding, kept in parts that lie apart (in any order).
  using Triangle = std::array<uint32_t, 3>;
  auto turned = [](Triangle t) {
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
  };
  std::multiset<Triangle> want, got;
  for (size_t i = 0; i < ts.size(); ++i) {
    const auto first = static_cast<uint32_t>(i * card.positions.size());
    for (size_t k = 0; k + 2 < card.indices.size(); k += 3) {
      want.insert(turned(
          {first + card.indices[k], first + card.indices[k + 1], first + card.indices[k + 2]}));
    }
  }
  for (size_t k = 0; k + 2 < s.indices.size(); k += 3) {
    got.insert(turned({s.indices[k], s.indices[k + 1], s.indices[k + 2]}));
  }
  EXPECT_EQ(got, want);
  EXPECT_TRUE(s.has_parts());
}

class NatureScene : public test::GlRender {};

TEST_F(NatureScene, RocksFoliageAndGrassDraw) {
  using namespace render;
  auto& env = viewport_->environment;
  env.background = BackgroundMode::SKY;
  env.sky_top_color = {0.35f, 0.5f, 0.8f};
  env.sky_horizon_color = {0.85f, 0.78f, 0.65f};
  env.ambient_color = {0.45f, 0.45f, 0.5f};
  env.ambient_energy = 0.6f;
  auto& sun = world_->root().make_child<DirectionalLight3D>("Sol");
  sun.look_at({-0.6f, -1.0f, -0.4f});
  sun.color = {1.0f, 0.92f, 0.8f};
  sun.energy = 1.3f;
  sun.shadow_enabled = true;
  auto& ground =
      world_->root().make_child<MeshInstance3D>("Suelo", mesh_of(plane_surface({30, 30})));
  ground.material_override = Kit::material("5f7a3a");
  auto& rock = world_->root().make_child<Node3D>("Rocas");
  for (int i = 0; i < 4; ++i) {
    auto& r = rock.make_child<MeshInstance3D>("Roca", Nature::boulder(i));
    r.material_override = Nature::rock_material({0.55f, 0.5f, 0.45f});
    r.set_position({-3.0f + 2.0f * i, 0.3f, -2.0f + (i % 2)});
    r.set_scale(glm::vec3(0.6f + 0.2f * i));
  }
  auto& mountain = world_->root().make_child<MeshInstance3D>("Pico", Nature::peak(0));
  mountain.material_override = Nature::rock_material({0.5f, 0.48f, 0.52f}, 0.3, 0.09);
  mountain.set_position({2.0f, -0.2f, -12.0f});
  mountain.set_scale({7.0f, 8.0f, 7.0f});
  auto& bush = world_->root().make_child<MultiMeshInstance3D>("Arbusto");
  bush.multimesh = Nature::crown(0, 36, 0.55);
  bush.material_override = Nature::foliage_material({0.2f, 0.42f, 0.16f}, {0.55f, 0.72f, 0.25f});
  bush.set_position({1.5f, 0.8f, 0.5f});
  bush.set_scale(glm::vec3(0.9f));
  auto& blossom = world_->root().make_child<MultiMeshInstance3D>("Flor");
  blossom.multimesh = Nature::crown(2, 55, 0.55);
  blossom.material_override =
      Nature::foliage_material({0.95f, 0.6f, 0.72f}, {1.0f, 0.86f, 0.9f}, true);
  blossom.set_position({-2.2f, 1.4f, 1.0f});
  for (int i = 0; i < 40; ++i) {
    auto& t = world_->root().make_child<MeshInstance3D>("Pasto", Nature::tuft());
    t.material_override = Nature::grass_material();
    t.set_position({std::sin(i * 2.3f) * 4.0f, 0.0f, 1.5f + std::cos(i * 1.7f) * 2.0f});
  }
  const Camera3D& cam = add_camera({0.0f, 2.2f, 6.5f}, {0.0f, 0.8f, -1.0f});
  // A target of its own, larger than the offscreen window.
  RenderTarget target;
  target.ensure({640, 360});
  viewport_->set_size({640, 360});
  app_->renderer()->draw(viewport_->build_frame(), {640, 360}, target.fbo());
  const Image img = app_->renderer()->read_frame();
  save_png(img, file("naturaleza.png"));
  ASSERT_EQ(img.width, 640);
  ASSERT_EQ(img.height, 360);
  // Each thing shows its own colour where it stands: pixels of a kind counted in a square of
  // `half` pixels around a point's place on the frame.
  const auto count = [&](const glm::vec3& at, int half, auto&& kind) {
    const glm::vec2 p = cam.unproject_position(at, {640.0f, 360.0f});
    int n = 0;
    for (int y = int(p.y) - half; y <= int(p.y) + half; ++y)
      for (int x = int(p.x) - half; x <= int(p.x) + half; ++x)
        n += x >= 0 && y >= 0 && x < img.width && y < img.height && kind(img.color(x, y));
    return n;
  };
  const auto grey = [](const glm::vec4& c) {
    return std::fabs(c.r - c.g) < 0.08f && std::fabs(c.g - c.b) < 0.1f && c.r > 0.12f;
  };
  const auto pink = [](const glm::vec4& c) { return c.r > c.g + 0.12f && c.r > c.b; };
  const auto leaf = [](const glm::vec4& c) { return c.g > c.r + 0.08f && c.g > c.b + 0.08f; };
  const auto sky = [](const glm::vec4& c) { return c.b > c.r + 0.05f && c.b >= c.g; };
  EXPECT_GT(count({2.0f, 3.0f, -12.0f}, 10, grey), 300) << "the peak";
  EXPECT_GT(count({-1.0f, 0.4f, -1.0f}, 5, grey), 60) << "a boulder";
  EXPECT_GT(count({3.0f, 0.4f, -1.0f}, 5, grey), 40) << "another boulder";
  EXPECT_GT(count({1.5f, 0.8f, 0.5f}, 16, leaf), 120) << "the bush over the rocks";
  EXPECT_GT(count({-2.2f, 1.4f, 1.0f}, 20, pink), 250) << "the blossom";
  EXPECT_GT(count({0.0f, 12.0f, -30.0f}, 20, sky), 250) << "the sky above the peak";
  // The tufts stand out from the bare ground in front: lighter, yellower blades.
  const glm::vec4 bare = img.color(img.width / 2, img.height - 4);
  int blades = 0;
  for (int i = 0; i < 40; ++i) {
    const glm::vec3 at(std::sin(i * 2.3f) * 4.0f, 0.15f, 1.5f + std::cos(i * 1.7f) * 2.0f);
    blades +=
        count(at, 3, [&](const glm::vec4& c) { return glm::length(glm::vec3(c - bare)) > 0.12f; });
  }
  EXPECT_GT(blades, 250) << "the grass";
  // Rocks, grass and leaves each leave their colour where they stand.
  int greenish = 0, greyish = 0;
  for (int y = 0; y < img.height; y += 4) {
    for (int x = 0; x < img.width; x += 4) {
      const glm::vec4 c = img.color(x, y);
      if (c.g > c.r + 0.05f && c.g > c.b + 0.05f) ++greenish;
      if (std::fabs(c.r - c.g) < 0.06f && std::fabs(c.g - c.b) < 0.08f && c.r > 0.15f) ++greyish;
    }
  }
  EXPECT_GT(greenish, 100);
  EXPECT_GT(greyish, 30);
}

// A card cut to the leaf draws the leaf the whole card drew: the same leaf pixels to within the
// sway's own sub-pixel shifts and the same extent (a cut too tight loses the tips), with and
// without multisampling, for leaves and petals, near (leaflets) and far (a few pixels).
TEST_F(NatureScene, CutCardsDrawTheWholeLeaf) {
  using namespace render;
  struct Case {
    bool petals;
    int msaa;
    float distance;
  };
  for (const Case& c : {Case{false, 0, 3.0f}, Case{false, 4, 3.0f}, Case{true, 4, 3.0f},
                        Case{true, 0, 3.0f}, Case{false, 4, 30.0f}, Case{true, 4, 30.0f}}) {
    SCOPED_TRACE(testing::Message()
                 << "petals " << c.petals << " msaa " << c.msaa << " at " << c.distance);
    RenderSettings settings;
    settings.msaa = c.msaa;
    settings.glow = false;
    app_->renderer()->set_settings(settings);
    const auto material =
        Nature::foliage_material({0.2f, 0.42f, 0.16f}, {0.55f, 0.72f, 0.25f}, c.petals);
    struct Leaf {
      int pixels = 0;
      glm::ivec2 lo{1 << 20}, hi{-1};
    };
    auto leaf_of = [&](std::shared_ptr<Mesh> mesh, const char* name) {
      world_ = std::make_unique<SceneTree>();
      viewport_ = std::make_unique<Viewport>(world_->root(), glm::ivec2(320, 240));
      viewport_->environment.background_color = {0.1f, 0.2f, 0.9f};
      viewport_->environment.ambient_color = {1.0f, 1.0f, 1.0f};
      viewport_->environment.ambient_energy = 1.0f;
      auto& card = world_->root().make_child<MeshInstance3D>("Hoja", std::move(mesh));
      card.material_override = material;
      card.set_rotation({0.0f, 0.0f, 0.3f});
      add_camera({0.0f, 0.0f, c.distance}, {0.0f, 0.0f, 0.0f});
      const Image img = draw_offscreen({320, 240});
      save_png(img, file(fmt::format("{}_{}_{}_{}.png", name, c.petals, c.msaa, c.distance)));
      const glm::vec4 sky = img.color(0, 0);
      Leaf leaf;
      for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
          const glm::vec4 d = img.color(x, y) - sky;
          if (std::fabs(d.r) + std::fabs(d.g) + std::fabs(d.b) < 0.05f) continue;
          ++leaf.pixels;
          leaf.lo = glm::min(leaf.lo, glm::ivec2(x, y));
          leaf.hi = glm::max(leaf.hi, glm::ivec2(x, y));
        }
      }
      return leaf;
    };
    const Leaf whole = leaf_of(mesh_of(quad_surface(glm::vec2(2.0f))), "whole");
    const Leaf cut = leaf_of(mesh_of(Nature::leaf_card(2.0, c.petals)), "cut");
    ASSERT_GT(whole.pixels, c.distance > 10.0f ? 20 : 1000);
    EXPECT_NEAR(cut.pixels, whole.pixels, 2 + whole.pixels / 50);
    for (int axis = 0; axis < 2; ++axis) {
      EXPECT_NEAR(cut.lo[axis], whole.lo[axis], 1) << axis;
      EXPECT_NEAR(cut.hi[axis], whole.hi[axis], 1) << axis;
    }
  }
}

}  // namespace
}  // namespace zerav
