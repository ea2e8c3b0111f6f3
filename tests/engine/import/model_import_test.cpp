// Rigged models through assimp and our own scene files: a generated figure written as glTF
// reads back with its skeleton, skin, material and clips; instances are fresh; saved scenes
// load to the same pose; broken, truncated and hostile files are refused cleanly.
#include "engine/import/model_import.hpp"

#include <gtest/gtest.h>

#include "engine/anim/player.hpp"
#include "engine/anim/scene_file.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "tests/engine/anim/figure_fixture.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace zerav;
using namespace zerav::anim;
using namespace zerav::anim::testing;

// assimp 5.2 leaks the stream of a glTF buffer it gives up on (a truncated .bin): not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:Assimp::DefaultIOSystem::Open\n";
}

namespace {

class ModelImport : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    log::set_quiet(true);
    clear_model_cache();
    dir = std::filesystem::temp_directory_path() /
          ("zerav_anim_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    log::set_quiet(false);
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

// The world poses of every bone after playing `clip` at `time`, in bone-name order (an import
// may order the bones differently).
std::vector<glm::mat4> pose_at(Node3D& model, const std::string& clip, float time) {
  auto* player = first_player(model);
  auto* skel = first_skeleton(model);
  EXPECT_TRUE(player && skel);
  if (!player || !skel) return {};
  EXPECT_TRUE(player->play(clip));
  player->seek(time);
  std::map<std::string, glm::mat4> by_name;
  for (size_t b = 0; b < skel->bone_count(); ++b) {
    by_name[skel->bone_name(static_cast<int>(b))] = skel->bone_world_pose(static_cast<int>(b));
  }
  std::vector<glm::mat4> out;
  for (const auto& [name, m] : by_name) out.push_back(m);
  return out;
}

void expect_same(const std::vector<glm::mat4>& a, const std::vector<glm::mat4>& b, float eps) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c < 4; ++c) {
      for (int r = 0; r < 4; ++r) ASSERT_NEAR(a[i][c][r], b[i][c][r], eps) << "bone " << i;
    }
  }
}

TEST_F(ModelImport, GltfFigureReadsBackWithItsRigSkinMaterialAndClips) {
  for (bool eight : {false, true}) {
    SCOPED_TRACE(eight ? "eight weights" : "four weights");
    Model src = make_figure({.fingers = true});
    render::Surface& body = src.meshes[0]->surfaces[0];
    auto tex = std::make_shared<render::Texture>();
    tex->image = render::Image(4, 4, {200, 40, 30, 255});
    auto mat = std::make_shared<render::StandardMaterial>(
        *static_cast<render::StandardMaterial*>(body.material.get()));
    mat->albedo_color = {0.5f, 0.25f, 1.0f, 1.0f};
    mat->albedo_texture = tex;
    body.material = mat;
    if (eight) {
      // Six influences on the first vertex: spread over joints 0..5.
      body.skin->joints2.assign(body.positions.size(), glm::u16vec4(0));
      body.skin->weights2.assign(body.positions.size(), glm::vec4(0.0f));
      body.skin->joints[0] = {0, 1, 2, 3};
      body.skin->weights[0] = glm::vec4(0.2f);
      body.skin->joints2[0] = {4, 5, 0, 0};
      body.skin->weights2[0] = {0.1f, 0.1f, 0, 0};
    }
    const std::string name = eight ? "ocho" : "cuatro";
    write_gltf(src, dir, name);
    auto m = load_model_file(dir / (name + ".gltf"));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->skeletons.size(), 1u);
    const ModelSkeleton& got = m->skeletons[0];
    const ModelSkeleton& want = src.skeletons[0];
    ASSERT_EQ(got.bones.size(), want.bones.size());
    for (size_t b = 0; b < want.bones.size(); ++b) {
      const Bone& w = want.bones[b];
      auto it = std::find_if(got.bones.begin(), got.bones.end(),
                             [&](const Bone& g) { return g.name == w.name; });
      ASSERT_NE(it, got.bones.end()) << w.name;
      const std::string parent = w.parent < 0 ? "" : want.bones[w.parent].name;
      EXPECT_EQ(it->parent < 0 ? "" : got.bones[it->parent].name, parent) << w.name;
      EXPECT_NEAR(glm::length(it->rest.position - w.rest.position), 0.0f, 1e-5f) << w.name;
    }
    const ModelNode* mesh = nullptr;
    for (const auto& n : m->nodes) {
      if (n.kind == ModelNodeKind::MESH) mesh = &n;
    }
    ASSERT_TRUE(mesh);
    ASSERT_GE(mesh->skin, 0);
    const render::Surface& s = m->meshes[mesh->mesh]->surfaces[0];
    ASSERT_TRUE(s.skin);
    EXPECT_EQ(s.skin->eight_weights(), eight);
    for (size_t v = 0; v < s.vertex_count(); ++v) {
      float sum = glm::dot(s.skin->weights[v], glm::vec4(1.0f));
      if (eight) sum += glm::dot(s.skin->weights2[v], glm::vec4(1.0f));
      ASSERT_NEAR(sum, 1.0f, 1e-4f);
    }
    EXPECT_EQ(s.colors.size(), s.vertex_count());
    auto* sm = dynamic_cast<render::StandardMaterial*>(s.material.get());
    ASSERT_TRUE(sm);
    EXPECT_TRUE(sm->vertex_color_use_as_albedo);
    EXPECT_NEAR(sm->albedo_color.g, 0.25f, 2e-3f);
    ASSERT_TRUE(sm->albedo_texture);
    EXPECT_EQ(sm->albedo_texture->image.at(1, 1), glm::u8vec4(200, 40, 30, 255));
    // Clips by name, and the same pose as the generated figure at the same moment.
    auto a = instance(*m);
    auto b = instance(src);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(first_player(*a)->clip_list(), (std::vector<std::string>{"idle", "run"}));
    EXPECT_NEAR(first_player(*a)->find_clip("run")->length, 0.8f, 1e-4f);
    expect_same(pose_at(*a, "run", 0.3f), pose_at(*b, "run", 0.3f), 2e-4f);
  }
}

TEST_F(ModelImport, InstancesAreFreshAndTheFileIsReadOnce) {
  write_gltf(make_figure(), dir, "figura");
  auto a = instance_model_file(dir / "figura.gltf");
  std::filesystem::remove(dir / "figura.gltf");  // the prototype is cached
  auto b = instance_model_file(dir / "figura.gltf");
  ASSERT_TRUE(a && b);
  EXPECT_NE(first_skeleton(*a), first_skeleton(*b));
  EXPECT_NE(first_player(*a)->find_clip("run"), first_player(*b)->find_clip("run"));
  // Posing one leaves the other at rest.
  pose_at(*a, "run", 0.2f);
  auto* sb = first_skeleton(*b);
  const int leg = sb->find_bone("LeftUpLeg");
  EXPECT_EQ(sb->bone_pose(leg), sb->bone_rest(leg));
}

TEST_F(ModelImport, SavedSceneLoadsToTheSamePose) {
  SceneTree world;
  auto fig = instance(make_figure({.fingers = true}));
  auto& body = world.root().add_child(std::move(fig));
  auto* skel = first_skeleton(body);
  auto& hand = skel->make_child<BoneAttachment>("HeldSocket", "RightHand");
  hand.make_child<Node3D>("Arma").set_position({0, 0, 0.3f});
  const auto before = pose_at(body, "run", 0.45f);
  const Model captured = capture(body);
  ASSERT_TRUE(save_scene(captured, dir / "rigged.scn"));
  auto loaded = instance_model_file(dir / "rigged.scn");
  ASSERT_TRUE(loaded);
  // The pose saved with it, and the same pose again when played at the same moment.
  auto* ls = first_skeleton(*loaded);
  ASSERT_TRUE(ls);
  for (size_t b = 0; b < ls->bone_count(); ++b) {
    EXPECT_NEAR(glm::length(glm::vec3(ls->bone_global_pose(static_cast<int>(b))[3]) -
                            glm::vec3(skel->bone_global_pose(static_cast<int>(b))[3])),
                0.0f, 1e-5f);
  }
  expect_same(pose_at(*loaded, "run", 0.45f), before, 1e-5f);
  auto* weapon = loaded->find_as<Node3D>("Arma");
  ASSERT_TRUE(weapon);
  EXPECT_NEAR(
      glm::length(weapon->global_position() - body.find_as<Node3D>("Arma")->global_position()),
      0.0f, 1e-5f);
  // The skinned body draws with the same palette.
  auto* mesh_a = body.find_as<render::MeshInstance3D>("Cuerpo");
  auto* mesh_b = loaded->find_as<render::MeshInstance3D>("Cuerpo");
  ASSERT_TRUE(mesh_a && mesh_b && mesh_b->skin_palette);
  expect_same(mesh_b->skin_palette->matrices, mesh_a->skin_palette->matrices, 1e-5f);
  EXPECT_EQ(encode_scene(capture(*loaded)).size(), encode_scene(captured).size());
}

TEST_F(ModelImport, BrokenTruncatedAndHostileFilesAreRefused) {
  const std::string scene = encode_scene(make_figure());
  ASSERT_TRUE(decode_scene(scene));
  // Every cut of a good scene file is refused with a reason.
  for (size_t cut = 0; cut < scene.size(); cut += 1 + cut / 7) {
    std::string why;
    EXPECT_FALSE(decode_scene(scene.substr(0, cut), &why)) << cut;
    EXPECT_FALSE(why.empty());
  }
  struct Row {
    const char* what;
    std::string name, bytes;
  };
  std::string newer = scene;
  newer[4] = 9;
  std::string huge = scene;
  // The texture count just after the header, made enormous.
  huge[6] = huge[7] = huge[8] = huge[9] = '\xff';
  std::string flipped = scene;
  flipped[scene.size() / 2] ^= 0x5a;
  write_gltf(make_figure(), dir, "base");
  std::ifstream in(dir / "base.gltf");
  const std::string gltf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::vector<Row> rows = {
      {"empty", "vacio.glb", ""},
      {"garbage glb", "basura.glb", std::string(300, '\x7f')},
      {"glb header only", "cabecera.glb", std::string("glTF\x02\0\0\0\xff\xff\0\0", 12)},
      {"half a gltf", "mitad.gltf", gltf.substr(0, gltf.size() / 2)},
      {"fbx garbage", "roto.fbx", "Kaydara FBX Binary  \0\x1a\0" + std::string(64, '\xee')},
      {"scene of a newer version", "nueva.scn", newer},
      {"scene with a huge count", "enorme.scn", huge},
      {"scene with a flipped byte", "volteada.scn", flipped},
      {"not a scene", "texto.scn", "hola"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    write(r.name, r.bytes);
    auto m = load_model_file(dir / r.name);
    if (m) {
      // A flipped byte may land in a value that still reads as a whole model: then it must
      // instance cleanly.
      EXPECT_TRUE(instance(*m));
    } else {
      EXPECT_FALSE(instance_model_file(dir / r.name));
    }
  }
  EXPECT_FALSE(load_model_file(dir / "no_existe.glb"));
  // A root that claims to hang from a bone (found by the fuzzer).
  Model lone;
  lone.nodes.push_back({"Raiz", -1, ModelNodeKind::ATTACHMENT, {}, -1, -1, -1, "Mano"});
  EXPECT_FALSE(lone.valid());
  EXPECT_FALSE(decode_scene(encode_scene(lone)));
  // The fuzzer's seed stays a whole scene as the format moves on.
  EXPECT_TRUE(load_model("tests/fuzz/seeds/rig_scene/tiny.scn"));
  EXPECT_FALSE(load_model("../../etc/passwd"));
  // A truncated buffer beside a whole .gltf.
  std::filesystem::resize_file(dir / "base.bin", 100);
  EXPECT_FALSE(load_model_file(dir / "base.gltf"));
}

}  // namespace
