// The world props: the procedural recipes and how their variants cycle, and model files that
// stand in for a kind, fitted to the kind's size (or shown as authored outside the fitting
// table), with broken files counting as absent.
#include "art/props.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "art/nature.hpp"
#include "engine/core/files.hpp"
#include "engine/import/model_import.hpp"
#include "engine/render/scene.hpp"

using namespace zerav;

namespace {

std::vector<const render::MeshInstance3D*> meshes(const Node& root) {
  std::vector<const render::MeshInstance3D*> out;
  if (auto* m = root.as<render::MeshInstance3D>()) out.push_back(m);
  const_cast<Node&>(root).for_each_descendant([&](Node& n) {
    if (auto* m = n.as<render::MeshInstance3D>()) out.push_back(m);
  });
  return out;
}

// A binary glTF holding one box mesh from `lo` to `hi`.
std::string box_glb(glm::vec3 lo, glm::vec3 hi) {
  std::vector<float> pos;
  for (int i = 0; i < 8; ++i) {
    pos.insert(pos.end(), {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
  }
  const std::vector<uint16_t> idx = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                     2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
  std::string bin(reinterpret_cast<const char*>(pos.data()), pos.size() * sizeof(float));
  bin.append(reinterpret_cast<const char*>(idx.data()), idx.size() * sizeof(uint16_t));
  while (bin.size() % 4) bin.push_back('\0');
  const std::string json =
      "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
      "\"nodes\":[{\"mesh\":0}],\"meshes\":[{\"primitives\":[{\"attributes\":{\"POSITION\":0},"
      "\"indices\":1}]}],\"buffers\":[{\"byteLength\":" +
      std::to_string(bin.size()) +
      "}],\"bufferViews\":[{\"buffer\":0,\"byteOffset\":0,\"byteLength\":96},"
      "{\"buffer\":0,\"byteOffset\":96,\"byteLength\":72}],\"accessors\":["
      "{\"bufferView\":0,\"componentType\":5126,\"count\":8,\"type\":\"VEC3\",\"min\":[" +
      std::to_string(lo.x) + "," + std::to_string(lo.y) + "," + std::to_string(lo.z) +
      "],\"max\":[" + std::to_string(hi.x) + "," + std::to_string(hi.y) + "," +
      std::to_string(hi.z) +
      "]},{\"bufferView\":1,\"componentType\":5123,\"count\":36,\"type\":\"SCALAR\"}]}";
  std::string js = json;
  while (js.size() % 4) js.push_back(' ');
  auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
  const auto total = uint32_t(12 + 8 + js.size() + 8 + bin.size());
  return "glTF" + u32(2) + u32(total) + u32(uint32_t(js.size())) + "JSON" + js +
         u32(uint32_t(bin.size())) + std::string("BIN\0", 4) + bin;
}

// A resource root of its own with model files in assets/models/.
class PropModels : public ::testing::Test {
 protected:
  void SetUp() override {
    // The scan material made while the game's shaders are still found.
    scan_ = Props::scan_material();
    previous_ = files::resource_root();
    dir_ = std::filesystem::temp_directory_path() /
           ("zerav_props_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "assets/models");
    files::set_resource_root(dir_);
    anim::clear_model_cache();
  }
  void TearDown() override {
    files::set_resource_root(previous_);
    anim::clear_model_cache();
    std::filesystem::remove_all(dir_);
  }
  void write(const std::string& kind, const std::string& bytes) {
    std::ofstream(dir_ / "assets/models" / (kind + ".glb"), std::ios::binary) << bytes;
  }
  std::filesystem::path dir_, previous_;
  std::shared_ptr<render::Material> scan_;
};

TEST_F(PropModels, FittedKindsScaleToTheirSizeAndStandOnTheGround) {
  struct Case {
    const char* kind;
    glm::vec3 lo, hi;
    float factor;
    bool own;
  };
  const Case cases[] = {
      // Wider than tall in proportion: the width binds (2.3 / 4).
      {"rock", {-2.0f, 0.5f, -1.0f}, {2.0f, 1.5f, 1.0f}, 2.3f / 4.0f, false},
      // A lantern is limited by its height alone.
      {"lantern", {0.0f, 0.0f, 0.0f}, {20.0f, 1.1f, 20.0f}, 2.2f / 1.1f, true},
      {"temple", {-1.0f, -1.0f, -1.0f}, {1.0f, 2.0f, 1.0f}, 7.5f / 3.0f, false},
      {"pillar", {-1.0f, 0.0f, -1.0f}, {1.0f, 6.0f, 1.0f}, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    write(c.kind, box_glb(c.lo, c.hi));
    const auto prop = Props::build(c.kind, 4);
    ASSERT_EQ(prop->child_count(), 1u);
    const auto* pivot = prop->find_as<Node3D>("Pivote");
    ASSERT_TRUE(pivot);
    const auto* holder_node = pivot->find_as<Node3D>("Soporte");
    ASSERT_TRUE(holder_node);
    const Node3D& holder = *holder_node;
    EXPECT_NEAR(holder.scale().x, c.factor, 1e-4f);
    EXPECT_NEAR(pivot->rotation().y, std::string_view(c.kind) == "rock" ? 4 * 1.7f : 0.0f, 1e-5f);
    // Its lowest point at ground level, centred over the origin.
    const glm::vec3 lo = c.lo * c.factor + holder.position();
    const glm::vec3 hi = c.hi * c.factor + holder.position();
    EXPECT_NEAR(lo.y, 0.0f, 1e-4f);
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 1e-4f);
    EXPECT_NEAR(lo.z + hi.z, 0.0f, 1e-4f);
    const auto parts = meshes(*prop);
    ASSERT_FALSE(parts.empty());
    for (const auto* m : parts) {
      EXPECT_EQ(m->material_override == Props::scan_material(), !c.own);
    }
  }
}

TEST_F(PropModels, KindsOutsideTheTableShowAsAuthoredAndBrokenFilesAreAbsent) {
  write("pine", box_glb({-1.0f, 0.0f, -1.0f}, {1.0f, 10.0f, 1.0f}));
  const auto pine = Props::build("pine", 0);
  EXPECT_EQ(pine->scale(), glm::vec3(1.0f));
  for (const auto* m : meshes(*pine)) EXPECT_EQ(m->material_override, nullptr);
  EXPECT_EQ(pine->find("Pivote"), nullptr) << "no pivot, no holder";
  // A kind of no recipe at all still shows its model.
  write("farol_raro", box_glb({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}));
  EXPECT_FALSE(meshes(*Props::build("farol_raro", 0)).empty());
  // A file that does not load is no model: the recipe stands.
  write("temple", std::string(300, '\x7f'));
  const auto temple = Props::build("temple", 0);
  EXPECT_EQ(temple->find("Pivote"), nullptr);
  EXPECT_GT(meshes(*temple).size(), 10u);
  EXPECT_EQ(Props::build("unknown", 0)->child_count(), 0u);
}

TEST(Props, VariantsCycle) {
  // What the prop's first piece is, copied before the prop goes.
  struct Piece {
    std::shared_ptr<render::Mesh> mesh;
    glm::vec3 scale, rotation;
  };
  auto first_mesh = [](std::string_view kind, int variant) {
    const auto prop = Props::build(kind, variant);
    const auto* m = meshes(*prop).front();
    return Piece{m->mesh, m->scale(), m->rotation()};
  };
  auto tint = [](std::string_view kind, int variant) {
    const auto prop = Props::build(kind, variant);
    return meshes(*prop).front()->get_meta("tint").as_vec3();
  };
  for (int v = 0; v < 6; ++v) {
    SCOPED_TRACE(v);
    // Rocks: tone and height every 3, boulder shape every 6.
    EXPECT_EQ(tint("rock", v), tint("rock", v + 3));
    EXPECT_EQ(first_mesh("rock", v).scale, first_mesh("rock", v + 3).scale);
    EXPECT_EQ(first_mesh("rock", v).mesh, first_mesh("rock", v + 6).mesh);
    EXPECT_NE(first_mesh("rock", v).mesh, first_mesh("rock", v + 1).mesh);
    // Pines lean every 3.
    EXPECT_EQ(first_mesh("pine", v).rotation, first_mesh("pine", v + 3).rotation);
  }
  EXPECT_NE(tint("rock", 0), tint("rock", 1));
  EXPECT_NE(first_mesh("pine", 0).rotation, first_mesh("pine", 1).rotation);
  // Pillars' fallen blocks every 4.
  auto block = [](int v) {
    const auto prop = Props::build("pillar", v);
    return meshes(*prop).back()->mesh;
  };
  EXPECT_EQ(block(1), block(5));
  EXPECT_NE(block(1), block(2));
  // Blossom trees are pale when the variant divides by 3, pink otherwise.
  auto petals = [](int v) {
    const auto tree = Props::build("blossom_tree", v);
    const render::MultiMeshInstance3D* crown = nullptr;
    tree->for_each_descendant([&](Node& n) {
      if (auto* c = n.as<render::MultiMeshInstance3D>()) crown = c;
    });
    return crown->material_override;
  };
  EXPECT_EQ(petals(0), petals(3));
  EXPECT_EQ(petals(1), petals(2));
  EXPECT_NE(petals(0), petals(1));
}

}  // namespace
