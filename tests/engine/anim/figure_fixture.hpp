// A generated skinned figure for the animation tests, the screenshot and the benchmark: a
// humanoid skeleton (20 bones, or 60 with fingers, twist and face bones), a body of tapered
// segments skinned to it with blended joints and vertex colours, and the clips "idle" and "run";
// plus a writer that saves a Model as glTF (JSON, a .bin buffer and a PNG texture beside it) so
// that tests can read it back through assimp.
#pragma once

#include "engine/anim/model.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/texture.hpp"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zerav::anim::testing {

// Builds a skinned test figure in memory and writes a Model of that shape to disk as glTF.
// make_figure adds bones parent first while the builder accumulates their rest matrices; the tube
// segments then read joint positions from those matrices and append to one shared surface, and the
// same matrices give the inverse binds. The skin lists the bones in skeleton order, so one number
// serves as bone index and as vertex joint index, while clips find bones by name. write_gltf packs
// the arrays into one growing binary buffer, refers to them by index from the JSON, and writes
// both once everything is gathered.
inline BoneTransform offset(glm::vec3 p) {
  BoneTransform t;
  t.position = p;
  return t;
}

// The tunic colour goes on the chest segments and the upper arms. The fingers flag adds bones
// only: no segment is skinned to the extra ones, so the mesh is the same either way.
struct FigureSpec {
  bool fingers = false;  // 60 bones instead of 20
  glm::vec4 tunic{0.62f, 0.14f, 0.12f, 1.0f};
};

namespace detail {

// sk.bones and global run in parallel: entry b of global is the rest matrix of bone b in the
// root's space, so bones must be added through bone() to keep the two in step.
struct FigureBuilder {
  ModelSkeleton sk;
  render::Surface body;
  std::vector<glm::mat4> global;

  // The position is relative to the parent, which must already have been added because its global
  // matrix is read here; a negative parent makes a root. Spine, 0.1 above Hips at 0.95, ends up at
  // height 1.05. Returns the new bone's index.
  int bone(const std::string& name, int parent, glm::vec3 p) {
    sk.bones.push_back({name, parent, offset(p)});
    const glm::mat4 local = sk.bones.back().rest.matrix();
    global.push_back(parent >= 0 ? global[static_cast<size_t>(parent)] * local : local);
    return static_cast<int>(sk.bones.size()) - 1;
  }
  // The fourth column of the matrix is its translation. LeftArm comes out at x 0.19 and y 0.95 +
  // 0.1 + 0.12 + 0.14 + 0.12 = 1.43.
  glm::vec3 at(int b) const { return glm::vec3(global[static_cast<size_t>(b)][3]); }

  // A tapered tube from bone `a`'s head to `b`'s head, skinned to `a` with its ends blended
  // half into `blend_start` (the parent side) when that is not -1.
  void segment(int a, glm::vec3 from, glm::vec3 to, float r0, float r1, glm::vec4 color,
               int blend_start = -1) {
    // Six bands need seven rings of vertices, so each segment adds 70 vertices and 360 indices.
    const int sides = 10, rings = 6;
    const glm::vec3 axis = to - from;
    const float len = glm::length(axis);
    // The two ends must differ: a zero length would turn every vertex of the segment into NaN.
    const glm::vec3 d = axis / len;
    // The helper axis must not be nearly parallel to the tube, or the cross product below shrinks
    // toward zero and cannot be normalised. Upright segments such as the spine therefore use x.
    glm::vec3 u = std::abs(d.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 x = glm::normalize(glm::cross(u, d));
    // d and x are perpendicular unit vectors, so y is already of unit length and needs no
    // normalising.
    const glm::vec3 y = glm::cross(d, x);
    // Taken before any vertex is added: segments share one surface, so their indices have to start
    // from the vertices already there.
    const auto base = static_cast<uint32_t>(body.positions.size());
    // The first segment creates the skin data and later ones append to it, which keeps one joint
    // and weight entry per vertex.
    if (!body.skin) body.skin = std::make_shared<render::SurfaceSkin>();
    for (int r = 0; r <= rings; ++r) {
      const float t = static_cast<float>(r) / rings;
      // Rounded ends: the radius closes toward both caps.
      const float round = std::sqrt(std::max(0.0f, 1.0f - std::pow(2.0f * t - 1.0f, 8.0f)));
      // At either end round is 0 and the radius is 35% of its tapered value; at t = 0.5 it is the
      // full value. The high power keeps the closing near the ends: at t = 1/6 the radius is
      // already about 99%.
      const float rad = glm::mix(r0, r1, t) * (0.35f + 0.65f * round);
      for (int s = 0; s < sides; ++s) {
        const float ang = 6.2831853f * static_cast<float>(s) / sides;
        const glm::vec3 n = x * std::cos(ang) + y * std::sin(ang);
        body.positions.push_back(from + d * (t * len) + n * rad);
        body.normals.push_back(n);
        body.colors.push_back(color);
        body.uvs.push_back({static_cast<float>(s) / sides, t});
        glm::u16vec4 j(static_cast<uint16_t>(a), 0, 0, 0);
        glm::vec4 w(1, 0, 0, 0);
        if (blend_start >= 0 && t < 0.25f) {
          // The parent's share falls from 0.5 on the first ring to 0 at a quarter of the length.
          // With six bands only two rings are affected: k is 0.5 at t = 0 and about 0.17 at t =
          // 1/6. The two weights sum to 1.
          const float k = 0.5f * (1.0f - t / 0.25f);
          j = {static_cast<uint16_t>(a), static_cast<uint16_t>(blend_start), 0, 0};
          w = {1.0f - k, k, 0, 0};
        }
        body.skin->joints.push_back(j);
        body.skin->weights.push_back(w);
      }
    }
    for (int r = 0; r < rings; ++r) {
      for (int s = 0; s < sides; ++s) {
        const uint32_t i0 = base + static_cast<uint32_t>(r * sides + s);
        // The modulo joins the last side back to the first: for s = 9 the neighbour is column 0,
        // so no seam vertices are duplicated.
        const uint32_t i1 = base + static_cast<uint32_t>(r * sides + (s + 1) % sides);
        const uint32_t i2 = i0 + sides, i3 = i1 + sides;
        body.indices.insert(body.indices.end(), {i0, i2, i1, i1, i2, i3});
      }
    }
  }
};

inline std::shared_ptr<Clip> figure_run() {
  auto c = std::make_shared<Clip>();
  c->name = "run";
  c->length = 0.8f;
  c->loop = LoopMode::LINEAR;
  const int keys = 8;
  // Adds one rotation track with nine keys, 0.1 s apart. angle_of gets the phase from 0 to a full
  // turn and returns the rotation; the last key repeats the first pose, so the loop closes without
  // a jump.
  auto rot = [&](const char* bone, auto angle_of) {
    Track& t = c->add_track(TrackKind::ROTATION, bone);
    for (int k = 0; k <= keys; ++k) {
      const float ph = 6.2831853f * static_cast<float>(k) / keys;
      t.insert_key(c->length * static_cast<float>(k) / keys, angle_of(ph));
    }
  };
  auto ax = [](float a) { return glm::angleAxis(a, glm::vec3(1, 0, 0)); };
  // Legs swing opposite each other; a knee folds while its leg comes through.
  rot("LeftUpLeg", [&](float ph) { return ax(-0.7f * std::sin(ph)); });
  rot("RightUpLeg", [&](float ph) { return ax(0.7f * std::sin(ph)); });
  // Clamping at zero makes the knee bend one way only. The left one is folded by 1.1 rad at phase
  // 0 and straight from a quarter to three quarters of the cycle; the right one is half a cycle
  // apart.
  rot("LeftLeg", [&](float ph) { return ax(1.1f * std::max(0.0f, std::cos(ph))); });
  rot("RightLeg", [&](float ph) { return ax(1.1f * std::max(0.0f, -std::cos(ph))); });
  // Each arm has the opposite sign to the thigh on its own side, so it swings with the other leg.
  rot("LeftArm", [&](float ph) { return ax(0.6f * std::sin(ph)); });
  rot("RightArm", [&](float ph) { return ax(-0.6f * std::sin(ph)); });
  rot("LeftForeArm", [&](float) { return ax(-1.2f); });
  rot("RightForeArm", [&](float) { return ax(-1.2f); });
  // The product applies the constant lean about x first and then the swaying twist about y.
  rot("Spine1", [&](float ph) {
    return glm::angleAxis(0.15f * std::sin(ph), glm::vec3(0, 1, 0)) * ax(0.12f);
  });
  Track& hips = c->add_track(TrackKind::POSITION, "Hips");
  for (int k = 0; k <= keys; ++k) {
    const float ph = 6.2831853f * static_cast<float>(k) / keys;
    // The keys hold the full height, 0.95 of rest included, and not a change from it. The absolute
    // cosine gives two bobs per cycle: 0.99 at phase 0 and at half a turn, 0.95 at the quarters
    // between.
    hips.insert_key(c->length * static_cast<float>(k) / keys,
                    glm::vec3(0, 0.95f + 0.04f * std::abs(std::cos(ph)), 0));
  }
  return c;
}

// A slight nod of one bone, there and back. The quaternion arguments start with w, so (1, 0, 0, 0)
// is no rotation, and equal first and last keys let the clip loop smoothly.
inline std::shared_ptr<Clip> figure_idle() {
  auto c = std::make_shared<Clip>();
  c->name = "idle";
  c->length = 2.0f;
  c->loop = LoopMode::LINEAR;
  Track& t = c->add_track(TrackKind::ROTATION, "Spine2");
  t.insert_key(0.0f, glm::quat(1, 0, 0, 0));
  t.insert_key(1.0f, glm::angleAxis(0.04f, glm::vec3(1, 0, 0)));
  t.insert_key(2.0f, glm::quat(1, 0, 0, 0));
  return c;
}

}  // namespace detail

// Model nodes: "Figura" (root) > "Armature" > "Skeleton" and "Cuerpo" (the skinned body).
inline Model make_figure(const FigureSpec& shape = {}) {
  detail::FigureBuilder f;
  const glm::vec4 skin(0.86f, 0.67f, 0.52f, 1), trousers(0.16f, 0.17f, 0.24f, 1),
      boots(0.1f, 0.07f, 0.05f, 1), hair(0.08f, 0.06f, 0.05f, 1);
  const int hips = f.bone("Hips", -1, {0, 0.95f, 0});
  const int spine = f.bone("Spine", hips, {0, 0.1f, 0});
  const int spine1 = f.bone("Spine1", spine, {0, 0.12f, 0});
  const int spine2 = f.bone("Spine2", spine1, {0, 0.14f, 0});
  const int neck = f.bone("Neck", spine2, {0, 0.16f, 0});
  const int head = f.bone("Head", neck, {0, 0.08f, 0});
  int arm[2], fore[2], hand[2], up[2], leg[2], foot[2], toe[2];
  for (int s = 0; s < 2; ++s) {
    // Left is +x. Only x offsets are multiplied by side, so the right limbs mirror the left ones.
    const float side = s == 0 ? 1.0f : -1.0f;
    const std::string n = s == 0 ? "Left" : "Right";
    arm[s] = f.bone(n + "Arm", spine2, {0.19f * side, 0.12f, 0});
    fore[s] = f.bone(n + "ForeArm", arm[s], {0.02f * side, -0.28f, 0});
    hand[s] = f.bone(n + "Hand", fore[s], {0, -0.25f, 0.02f});
    up[s] = f.bone(n + "UpLeg", hips, {0.1f * side, -0.05f, 0});
    leg[s] = f.bone(n + "Leg", up[s], {0, -0.42f, 0});
    foot[s] = f.bone(n + "Foot", leg[s], {0, -0.42f, -0.02f});
    toe[s] = f.bone(n + "ToeBase", foot[s], {0, -0.05f, 0.13f});
  }
  // These 40 bones come after the first 20, so the indices used by the segments below do not
  // depend on the flag.
  if (shape.fingers) {
    for (int s = 0; s < 2; ++s) {
      const float side = s == 0 ? 1.0f : -1.0f;
      const std::string n = s == 0 ? "Left" : "Right";
      const char* fingers[] = {"Thumb", "Index", "Middle", "Ring", "Pinky"};
      for (int k = 0; k < 5; ++k) {
        int p = hand[s];
        for (int seg = 1; seg <= 3; ++seg) {
          // The first joint spreads the fingers across the hand, from 0.03 for the thumb through 0
          // for the middle one to -0.03 for the pinky, mirrored by side. The next two continue
          // straight down from the joint before, as p moves along the chain.
          const glm::vec3 o = seg == 1 ? glm::vec3((0.03f - 0.015f * k) * side, -0.06f, 0.01f)
                                       : glm::vec3(0, -0.025f, 0);
          std::string bone_name = n;
          bone_name += "Hand";
          bone_name += fingers[k];
          // Gives names such as LeftHandThumb1; a single digit is enough because seg stops at 3.
          bone_name += static_cast<char>('0' + seg);
          p = f.bone(bone_name, p, o);
        }
      }
      f.bone(n + "ArmTwist", arm[s], {0, -0.14f, 0});
      f.bone(n + "ForeArmTwist", fore[s], {0, -0.12f, 0});
      f.bone(n + "ToeEnd", toe[s], {0, 0, 0.06f});
    }
    f.bone("Jaw", head, {0, 0.02f, 0.06f});
    f.bone("LeftEye", head, {0.035f, 0.08f, 0.08f});
    f.bone("RightEye", head, {-0.035f, 0.08f, 0.08f});
    f.bone("HeadTop", head, {0, 0.2f, 0});
  }
  // All bones must exist by now, since segments take their ends from the rest positions. Where a
  // last argument is given, it names the bone that shares the first rings, so the joint bends
  // smoothly.
  f.segment(hips, f.at(hips) + glm::vec3(0, -0.08f, 0), f.at(spine1), 0.15f, 0.14f, trousers);
  f.segment(spine1, f.at(spine1), f.at(spine2), 0.14f, 0.16f, shape.tunic, spine);
  f.segment(spine2, f.at(spine2), f.at(neck), 0.17f, 0.13f, shape.tunic, spine1);
  f.segment(neck, f.at(neck) - glm::vec3(0, 0.02f, 0), f.at(head), 0.05f, 0.05f, skin, spine2);
  f.segment(head, f.at(head), f.at(head) + glm::vec3(0, 0.24f, 0.01f), 0.1f, 0.09f, skin, neck);
  // The hair has no blend bone and follows the head rigidly.
  f.segment(head, f.at(head) + glm::vec3(0, 0.15f, -0.01f),
            f.at(head) + glm::vec3(0, 0.26f, -0.02f), 0.105f, 0.08f, hair);
  for (int s = 0; s < 2; ++s) {
    f.segment(arm[s], f.at(arm[s]), f.at(fore[s]), 0.055f, 0.045f, shape.tunic, spine2);
    f.segment(fore[s], f.at(fore[s]), f.at(hand[s]), 0.045f, 0.035f, skin, arm[s]);
    f.segment(hand[s], f.at(hand[s]), f.at(hand[s]) + glm::vec3(0, -0.1f, 0.01f), 0.035f, 0.03f,
              skin, fore[s]);
    f.segment(up[s], f.at(up[s]), f.at(leg[s]), 0.085f, 0.065f, trousers, hips);
    f.segment(leg[s], f.at(leg[s]), f.at(foot[s]), 0.06f, 0.045f, trousers, up[s]);
    f.segment(foot[s], f.at(foot[s]) + glm::vec3(0, 0, -0.04f), f.at(toe[s]), 0.05f, 0.045f, boots,
              leg[s]);
  }
  auto material = std::make_shared<render::StandardMaterial>();
  // All segments share this one material, so the vertex colours are what tells skin, tunic,
  // trousers, boots and hair apart.
  material->vertex_color_use_as_albedo = true;
  material->roughness = 0.8f;
  f.body.material = material;

  Model m;
  auto skin_joints = std::make_shared<Skin>();
  for (size_t b = 0; b < f.sk.bones.size(); ++b) {
    skin_joints->joints.push_back(f.sk.bones[b].name);
    // Vertices are stored in the same space as the global rest matrices, so rest times inverse
    // bind is the identity and the unposed mesh keeps its shape. This loop has to run before the
    // skeleton is moved out of the builder.
    skin_joints->inverse_binds.push_back(glm::inverse(f.global[b]));
  }
  m.skeletons.push_back(std::move(f.sk));
  auto mesh = std::make_shared<render::Mesh>();
  mesh->add_surface(std::move(f.body));
  m.meshes.push_back(mesh);
  m.skins.push_back(skin_joints);
  // The second value of each node is its parent's position in this list, so reordering the nodes
  // means renumbering these links.
  m.nodes.push_back({"Figura", -1, ModelNodeKind::NODE3D, {}, -1, -1, -1, ""});
  m.nodes.push_back({"Armature", 0, ModelNodeKind::NODE3D, {}, -1, -1, -1, ""});
  m.nodes.push_back({"Skeleton", 1, ModelNodeKind::SKELETON, {}, -1, -1, 0, ""});
  m.nodes.push_back({"Cuerpo", 1, ModelNodeKind::MESH, {}, 0, 0, 2, ""});
  m.clips.push_back(detail::figure_idle());
  m.clips.push_back(detail::figure_run());
  return m;
}

// --- glTF writer
// ----------------------------------------------------------------------------------

// Writes the model's first skeleton, its first skinned mesh node (first surface) and every clip
// as `dir/name.gltf` with `name.bin` (and `name.png` when the surface's material has a texture).
// Bones become glTF nodes under an "Armature" node, as exporters write them.
inline float srgb_to_linear(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The model needs a skeleton and a mesh node with a skin, whose first surface carries joints and
// weights. The directory must already exist, as it is not created here.
inline void write_gltf(const Model& m, const std::filesystem::path& dir, const std::string& name) {
  using nlohmann::json;
  std::string bin;
  json accessors = json::array(), views = json::array();
  // Appends one tightly packed array to the buffer with its own view and accessor, and returns the
  // accessor's index. Padding to four bytes comes before the offset is recorded, so a buffer of 5
  // bytes would put the next array at 8. extra is merged into the accessor and carries bounds
  // where they are needed.
  auto add = [&](const void* data, size_t bytes, int comp, size_t count, const char* type,
                 json extra = json::object()) {
    while (bin.size() % 4) bin.push_back('\0');
    views.push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
    bin.append(static_cast<const char*>(data), bytes);
    json a = {{"bufferView", views.size() - 1},
              {"componentType", comp},
              {"count", count},
              {"type", type}};
    a.update(extra);
    accessors.push_back(a);
    return static_cast<int>(accessors.size()) - 1;
  };
  const ModelSkeleton& sk = m.skeletons.at(0);
  const ModelNode* mesh_node = nullptr;
  for (const auto& n : m.nodes) {
    if (n.kind == ModelNodeKind::MESH && n.skin >= 0) mesh_node = &n;
  }
  const render::Surface& s = m.meshes.at(static_cast<size_t>(mesh_node->mesh))->surfaces.at(0);
  const Skin& skin = *m.skins.at(static_cast<size_t>(mesh_node->skin));
  json nodes = json::array();
  nodes.push_back({{"name", "Figura"}, {"children", {1}}});
  json armature = {{"name", "Armature"}, {"children", json::array()}};
  nodes.push_back(armature);
  // Nodes 0 and 1 are the root and the armature, so bone b is node 2 + b. Child links, skin joints
  // and animation targets all count on this.
  const int first_bone = 2;
  for (size_t b = 0; b < sk.bones.size(); ++b) {
    const Bone& bone = sk.bones[b];
    const auto& r = bone.rest;
    nodes.push_back({{"name", bone.name},
                     {"translation", {r.position.x, r.position.y, r.position.z}},
                     {"rotation", {r.rotation.x, r.rotation.y, r.rotation.z, r.rotation.w}},
                     {"scale", {r.scale.x, r.scale.y, r.scale.z}}});
    if (bone.parent < 0) {
      nodes[1]["children"].push_back(first_bone + static_cast<int>(b));
    } else {
      // The parent's node has to be in the array already, so bones must be listed after their
      // parents. The children list is created on first use, which leaves leaf bones without one;
      // glTF does not allow it to be empty.
      nodes[static_cast<size_t>(first_bone + bone.parent)]["children"].push_back(
          first_bone + static_cast<int>(b));
    }
  }
  const int mesh_index = static_cast<int>(nodes.size());
  nodes.push_back({{"name", mesh_node->name}, {"mesh", 0}, {"skin", 0}});
  nodes[1]["children"].push_back(mesh_index);

  const size_t n = s.positions.size();
  // glTF requires bounds on positions. Starting from inverted extremes lets the first vertex set
  // both.
  glm::vec3 lo(1e9f), hi(-1e9f);
  for (const auto& p : s.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
  json attrs;
  attrs["POSITION"] = add(s.positions.data(), n * 12, 5126, n, "VEC3",
                          {{"min", {lo.x, lo.y, lo.z}}, {"max", {hi.x, hi.y, hi.z}}});
  // Optional attributes are left out when empty. When present they must hold one entry per
  // position, because n entries are read from each array.
  if (!s.normals.empty()) attrs["NORMAL"] = add(s.normals.data(), n * 12, 5126, n, "VEC3");
  // glTF colours are linear.
  std::vector<glm::vec4> linear;
  for (const auto& c : s.colors) {
    linear.push_back({srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a});
  }
  if (!s.colors.empty()) attrs["COLOR_0"] = add(linear.data(), n * 16, 5126, n, "VEC4");
  if (!s.uvs.empty()) attrs["TEXCOORD_0"] = add(s.uvs.data(), n * 8, 5126, n, "VEC2");
  attrs["JOINTS_0"] = add(s.skin->joints.data(), n * 8, 5123, n, "VEC4");
  attrs["WEIGHTS_0"] = add(s.skin->weights.data(), n * 16, 5126, n, "VEC4");
  if (s.skin->eight_weights()) {
    attrs["JOINTS_1"] = add(s.skin->joints2.data(), n * 8, 5123, n, "VEC4");
    attrs["WEIGHTS_1"] = add(s.skin->weights2.data(), n * 16, 5126, n, "VEC4");
  }
  const int idx = add(s.indices.data(), s.indices.size() * 4, 5125, s.indices.size(), "SCALAR");
  std::vector<glm::mat4> ibm = skin.inverse_binds;
  const int ibm_acc = add(ibm.data(), ibm.size() * 64, 5126, ibm.size(), "MAT4");
  json joints = json::array();
  // The order of the skin's joints is kept because vertex joint indices and inverse binds both
  // refer to it. Each name must match exactly one bone for the three to stay in step.
  for (const auto& j : skin.joints) {
    for (size_t b = 0; b < sk.bones.size(); ++b) {
      if (sk.bones[b].name == j) joints.push_back(first_bone + static_cast<int>(b));
    }
  }
  json material = {{"name", "piel"}, {"pbrMetallicRoughness", {{"metallicFactor", 0.0}}}};
  json images = json::array(), textures = json::array();
  // Null when the surface has no material or one of another type; the output then keeps just the
  // name and the metallic factor.
  const auto* sm = dynamic_cast<const render::StandardMaterial*>(s.material.get());
  if (sm) {
    const glm::vec4 c = sm->albedo_color;
    material["pbrMetallicRoughness"]["baseColorFactor"] = {srgb_to_linear(c.r), srgb_to_linear(c.g),
                                                           srgb_to_linear(c.b), c.a};
    if (sm->albedo_texture) {
      render::save_png(sm->albedo_texture->image, (dir / (name + ".png")).string());
      images.push_back({{"uri", name + ".png"}});
      textures.push_back({{"source", 0}});
      material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
    }
  }
  json anims = json::array();
  for (const auto& c : m.clips) {
    json channels = json::array(), samplers = json::array();
    for (const auto& t : c->tracks) {
      int node = -1;
      for (size_t b = 0; b < sk.bones.size(); ++b) {
        if (sk.bones[b].name == t.bone) node = first_bone + static_cast<int>(b);
      }
      // Tracks for bones the skeleton lacks, or without keys, are passed over before anything is
      // added to the buffer.
      if (node < 0 || t.times.empty()) continue;
      // The first and last times serve as the bounds glTF requires on sampler input, which relies
      // on keys being in time order.
      float tmin = t.times.front(), tmax = t.times.back();
      const int in = add(t.times.data(), t.times.size() * 4, 5126, t.times.size(), "SCALAR",
                         {{"min", {tmin}}, {"max", {tmax}}});
      int out;
      const char* path = "rotation";
      if (t.kind == TrackKind::ROTATION) {
        std::vector<glm::vec4> xyzw;
        // glTF stores quaternions as x, y, z, w. Copying by component makes the result independent
        // of how glm lays them out in memory.
        for (const auto& q : t.rot) xyzw.push_back({q.x, q.y, q.z, q.w});
        out = add(xyzw.data(), xyzw.size() * 16, 5126, xyzw.size(), "VEC4");
      } else {
        out = add(t.vec.data(), t.vec.size() * 12, 5126, t.vec.size(), "VEC3");
        path = t.kind == TrackKind::POSITION ? "translation" : "scale";
      }
      samplers.push_back({{"input", in}, {"output", out}, {"interpolation", "LINEAR"}});
      // The sampler is pushed first, so the last index is the one this channel belongs to.
      channels.push_back(
          {{"sampler", samplers.size() - 1}, {"target", {{"node", node}, {"path", path}}}});
    }
    anims.push_back({{"name", c->name}, {"channels", channels}, {"samplers", samplers}});
  }
  // Put together after the last add call, so the buffer length and the accessor and view lists are
  // final.
  json doc = {
      {"asset", {{"version", "2.0"}}},
      {"scene", 0},
      {"scenes", {{{"nodes", {0}}}}},
      {"nodes", nodes},
      {"meshes",
       {{{"name", "cuerpo"},
         {"primitives", {{{"attributes", attrs}, {"indices", idx}, {"material", 0}}}}}}},
      {"skins", {{{"joints", joints}, {"inverseBindMatrices", ibm_acc}, {"skeleton", first_bone}}}},
      {"materials", {material}},
      {"accessors", accessors},
      {"bufferViews", views},
      {"buffers", {{{"byteLength", bin.size()}, {"uri", name + ".bin"}}}},
  };
  // glTF does not allow empty top-level arrays, so these keys appear only when there is something
  // to list.
  if (!anims.empty()) doc["animations"] = anims;
  if (!images.empty()) {
    doc["images"] = images;
    doc["textures"] = textures;
  }
  // Each stream is a temporary that closes at the end of its statement, so a test can read the
  // files as soon as this returns.
  std::ofstream(dir / (name + ".bin"), std::ios::binary) << bin;
  std::ofstream(dir / (name + ".gltf")) << doc.dump(1);
}

}  // namespace zerav::anim::testing
