// The rig binder on a generated donor rig and a target mesh written by the test: the output
// loads as a rig and plays its clips, the fit scale is reported, seams keep one weight, and a
// missing or broken input writes nothing and fails.
#include "tools/bind_rig/bind_rig.hpp"

#include "art/character_assets.hpp"
#include "engine/anim/model.hpp"
#include "engine/anim/scene_file.hpp"
#include "engine/import/model_import.hpp"
#include "engine/render/skinning.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace zerav;

namespace {

namespace fs = std::filesystem;

// A binary glTF with one static mesh: positions and triangle indices.
std::string glb(const std::vector<float>& xyz, const std::vector<uint16_t>& tris) {
  std::string bin(reinterpret_cast<const char*>(xyz.data()), xyz.size() * 4);
  const size_t index_at = bin.size();
  bin.append(reinterpret_cast<const char*>(tris.data()), tris.size() * 2);
  while (bin.size() % 4) bin.push_back('\0');
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (size_t i = 0; i < xyz.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], xyz[i]);
    hi[i % 3] = std::max(hi[i % 3], xyz[i]);
  }
  char json[2048];
  std::snprintf(json, sizeof json,
                R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],)"
                R"("nodes":[{"name":"Forma","mesh":0}],)"
                R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
                R"("buffers":[{"byteLength":%zu}],)"
                R"("bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":%zu},)"
                R"({"buffer":0,"byteOffset":%zu,"byteLength":%zu}],)"
                R"("accessors":[{"bufferView":0,"componentType":5126,"count":%zu,"type":"VEC3",)"
                R"("min":[%g,%g,%g],"max":[%g,%g,%g]},)"
                R"({"bufferView":1,"componentType":5123,"count":%zu,"type":"SCALAR"}]})",
                bin.size(), xyz.size() * 4, index_at, tris.size() * 2, xyz.size() / 3, lo[0], lo[1],
                lo[2], hi[0], hi[1], hi[2], tris.size());
  std::string j(json);
  while (j.size() % 4) j.push_back(' ');
  std::string out;
  const auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
  u32(0x46546C67);
  u32(2);
  u32(uint32_t(12 + 8 + j.size() + 8 + bin.size()));
  u32(uint32_t(j.size()));
  u32(0x4E4F534A);
  out += j;
  u32(uint32_t(bin.size()));
  u32(0x004E4942);
  out += bin;
  return out;
}

// A box `tall` metres high standing on the ground, its top face drawn twice over four twins of
// its top corners.
std::string box_glb(float tall) {
  std::vector<float> xyz;
  const float w = 0.2f * tall;
  for (float y : {0.0f, tall}) {
    for (auto [x, z] : {std::pair{-w, -w}, std::pair{w, -w}, std::pair{w, w}, std::pair{-w, w}}) {
      xyz.insert(xyz.end(), {x, y, z});
    }
  }
  for (auto [x, z] : {std::pair{-w, -w}, std::pair{w, -w}, std::pair{w, w}, std::pair{-w, w}}) {
    xyz.insert(xyz.end(), {x, tall, z});  // the seam's twins
  }
  const std::vector<uint16_t> tris = {0, 1, 5, 0, 5, 4, 1, 2, 6,  1, 6,  5,  2, 3, 7, 2, 7, 6,
                                      3, 0, 4, 3, 4, 7, 8, 9, 10, 8, 10, 11, 0, 2, 1, 0, 3, 2};
  return glb(xyz, tris);
}

class BindRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zerav_bind_rig_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "donante");
    fs::create_directories(dir_ / "nuevo");
    anim::Model donor = anim::testing::make_figure({});
    ASSERT_TRUE(anim::save_scene(donor, dir_ / "donante" / "rigged.scn"));
    anim::clear_model_cache();
  }
  void TearDown() override { fs::remove_all(dir_); }
  void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    anim::clear_model_cache();
  }
  fs::path dir_;
};

TEST_F(BindRigTest, TheBoundMeshLoadsAsARigAndPlaysItsClips) {
  // Twice as tall as the donor's 1.8 m or so: fitted at about half size.
  write(dir_ / "nuevo" / "tpose.glb", box_glb(3.6f));
  const BindRig::Result r = BindRig::run(dir_, "donante", "nuevo");
  ASSERT_EQ(r.code, 0) << r.line;
  EXPECT_EQ(r.line.rfind("huesos copiados a nuevo: vertices=8 escala=0.", 0), 0u) << r.line;
  EXPECT_NE(r.line.find(" error=0"), std::string::npos);
  const auto bound = anim::load_model_file(dir_ / "nuevo" / "rigged.scn");
  ASSERT_TRUE(bound);
  EXPECT_TRUE(bound->has_skeleton());
  const render::Surface* body = nullptr;
  for (const auto& n : bound->nodes) {
    if (n.kind == anim::ModelNodeKind::MESH && n.skin >= 0) {
      body = &bound->meshes[size_t(n.mesh)]->surfaces[0];
      break;
    }
  }
  ASSERT_TRUE(body);
  // The importer joins the seam's twins (they differ in nothing): eight corners.
  ASSERT_EQ(body->positions.size(), 8u);
  ASSERT_TRUE(body->skin);
  EXPECT_FALSE(body->skin->eight_weights());
  // Every vertex's weights add up to 1.
  for (size_t v = 0; v < 8; ++v) {
    const glm::vec4 w = body->skin->weights[v];
    EXPECT_NEAR(w.x + w.y + w.z + w.w, 1.0, 1e-5) << v;
  }
  // The hero loader's animation set-up takes it as a rig: its clips play on the bound mesh.
  auto rig = anim::instance(*bound);
  ASSERT_TRUE(rig);
  ASSERT_TRUE(Assets::animate(*rig, {}, "kaelen"));
  EXPECT_TRUE(anim::first_player(*rig));
}

TEST_F(BindRigTest, MissingOrBrokenInputsWriteNothing) {
  const fs::path out = dir_ / "nuevo" / "rigged.scn";
  EXPECT_NE(BindRig::run(dir_, "donante", "nuevo").code, 0) << "no target mesh";
  EXPECT_NE(BindRig::run(dir_, "nadie", "nuevo").code, 0);
  write(dir_ / "nuevo" / "tpose.glb", "glTF y nada más");
  const BindRig::Result broken = BindRig::run(dir_, "donante", "nuevo");
  EXPECT_NE(broken.code, 0);
  EXPECT_FALSE(broken.line.empty());
  write(dir_ / "donante" / "rigged.scn", "ZRIG roto");
  write(dir_ / "nuevo" / "tpose.glb", box_glb(1.0f));
  EXPECT_NE(BindRig::run(dir_, "donante", "nuevo").code, 0);
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
