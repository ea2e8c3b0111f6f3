/*
 * Turns a model file or a block of bytes into a Model and keeps the results of file loads in a
 * cache shared by the whole process. Path calls go through load_model_file(), which looks in the
 * cache and then has read_file() pick the route: "scn" goes to decode_scene(), the rest through an
 * Assimp importer to convert(). There an Import object carries all the state of one conversion,
 * and run() fills it in a fixed order: bones first, then size limits, the node tree with its
 * meshes and materials, the clips, and a final validity check. Problems surface as a null pointer
 * and a log line, and the cache stores null results too.
 */
#include "engine/import/model_import.hpp"

#include "engine/anim/scene_file.hpp"
#include "engine/core/files.hpp"
#include "engine/core/log.hpp"
#include "engine/render/texture.hpp"

#include <assimp/config.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <utility>

namespace zerav::anim {

namespace {

// Sections: conversions, skeleton discovery, materials, meshes, clips, the node tree, files.

// --- Conversions --------------------------------------------------------------------------------

glm::mat4 to_glm(const aiMatrix4x4& m) {
  // Assimp indexes a matrix by row and then column, glm by column and then row, so the subscripts
  // swap. The translation x, at m[0][3], lands in out[3][0].
  glm::mat4 out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) out[c][r] = m[static_cast<unsigned>(r)][static_cast<unsigned>(c)];
  }
  return out;
}

glm::vec3 to_glm(const aiVector3D& v) {
  return {v.x, v.y, v.z};
}

// glm's constructor takes w first. Normalising removes the drift of file data, since rotation keys
// pass through here.
glm::quat to_glm(const aiQuaternion& q) {
  return glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
}

// Takes the stored length rather than searching for a terminator. Joints, tracks and bones are
// matched by these strings, so every lookup has to build its key the same way.
std::string name_of(const aiString& s) {
  return std::string(s.C_Str(), s.length);
}

// The sRGB transfer curve: a straight piece near black, a power curve above it. The clamp comes
// first, so values over 1 become 1; 0.5 comes out as about 0.735. Callers leave alpha out, as it
// is not a colour.
float linear_to_srgb(float c) {
  c = std::clamp(c, 0.0f, 1.0f);
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Working state of one conversion, used for a single run() and then discarded. The aiNode pointers
// in its maps belong to the scene, so the importer that owns the scene must outlive this object;
// `model` holds converted data only and can be moved out.
struct Import {
  const aiScene* scene = nullptr;
  std::filesystem::path base_dir;
  std::string label;
  bool linear_colors = false;  // glTF keeps colours linear; our materials take sRGB
  Model model;
  std::string error;

  // --- Skeleton discovery -----------------------------------------------------------------------
  std::unordered_map<std::string, const aiNode*> node_by_name;
  // No node here is the scene root or has a mesh at or below it. build() relies on this to keep
  // bones and mesh nodes in separate parts of the tree.
  std::set<const aiNode*> bones;
  std::set<const aiNode*> holds_mesh;  // nodes with a mesh at or below them
  // Per skeleton: its parent node, its ModelNode index, the bones in order.
  struct SkelInfo {
    const aiNode* parent = nullptr;
    int model_node = -1;
    std::vector<const aiNode*> bone_nodes;
    // Position of each node in bone_nodes, which is also its bone number in the ModelSkeleton that
    // run() makes.
    std::map<const aiNode*, int> index;
  };
  std::vector<SkelInfo> skels;
  // Filled by run() after find_skeletons() and before build(), because mesh_of() uses it to choose
  // a skeleton.
  std::map<const aiNode*, int> skel_of_bone;

  void index_nodes(const aiNode* n) {
    // emplace keeps the first entry, so when two nodes share a name the one met first in
    // depth-first order is the one that bones and channels resolve to.
    node_by_name.emplace(name_of(n->mName), n);
    if (n->mNumMeshes > 0) {
      for (const aiNode* p = n; p; p = p->mParent) holds_mesh.insert(p);
    }
    for (unsigned i = 0; i < n->mNumChildren; ++i) index_nodes(n->mChildren[i]);
  }

  // Marks the named node and its ancestors, stopping below the root or below the first node that
  // holds a mesh. With Rig holding both a mesh child and Hips > Spine, marking "Spine" adds Spine
  // and Hips and stops at Rig. Unknown names are ignored.
  void mark_bone(const std::string& name) {
    const auto it = node_by_name.find(name);
    if (it == node_by_name.end() || it->second == scene->mRootNode) return;
    const aiNode* n = it->second;
    if (holds_mesh.count(n)) return;
    bones.insert(n);
    for (const aiNode* p = n->mParent; p && p != scene->mRootNode && !holds_mesh.count(p);
         p = p->mParent) {
      bones.insert(p);
    }
  }

  // Adds descendants that no weight or channel names, such as end joints, so that the skeleton
  // keeps the whole branch.
  void mark_below(const aiNode* n) {
    for (unsigned i = 0; i < n->mNumChildren; ++i) {
      const aiNode* c = n->mChildren[i];
      if (holds_mesh.count(c)) continue;
      bones.insert(c);
      mark_below(c);
    }
  }

  // Depth-first and parent before child, so a bone's number is always greater than its parent's.
  // The index is taken before the push, when the size equals the position the node is about to
  // get.
  void collect_bones(const aiNode* n, SkelInfo& s) {
    s.index[n] = static_cast<int>(s.bone_nodes.size());
    s.bone_nodes.push_back(n);
    for (unsigned i = 0; i < n->mNumChildren; ++i) {
      if (bones.count(n->mChildren[i])) collect_bones(n->mChildren[i], s);
    }
  }

  void find_skeletons() {
    // Must run first: mark_bone() needs the complete name table and the complete holds_mesh set to
    // decide where a skeleton stops.
    index_nodes(scene->mRootNode);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[m];
      for (unsigned b = 0; b < mesh->mNumBones; ++b) mark_bone(name_of(mesh->mBones[b]->mName));
    }
    // Clip targets are consulted only if the meshes gave no bones. Otherwise an animated prop
    // elsewhere in a skinned file would be taken for a skeleton.
    if (bones.empty()) {
      for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation* an = scene->mAnimations[a];
        for (unsigned c = 0; c < an->mNumChannels; ++c) {
          mark_bone(name_of(an->mChannels[c]->mNodeName));
        }
      }
    }
    // A copy, because mark_below() inserts into `bones` while this loop runs.
    const std::set<const aiNode*> marked = bones;
    for (const aiNode* b : marked) mark_below(b);
    // Bone groups by the node that holds them, in depth-first order of their roots.
    walk_roots(scene->mRootNode);
  }

  // Finds the topmost bones and groups them by holder. Two bone chains directly under the same
  // node share one skeleton: if the first has 3 bones they are 0 to 2, and the second starts at 3
  // as another root. collect_bones() takes the whole chain, so the walk does not descend into it
  // again.
  void walk_roots(const aiNode* n) {
    for (unsigned i = 0; i < n->mNumChildren; ++i) {
      const aiNode* c = n->mChildren[i];
      if (bones.count(c) && !bones.count(n)) {
        auto it = std::find_if(skels.begin(), skels.end(),
                               [n](const SkelInfo& s) { return s.parent == n; });
        if (it == skels.end()) {
          skels.push_back({});
          skels.back().parent = n;
          // push_back may move the vector's storage, so the iterator is taken anew.
          it = skels.end() - 1;
        }
        collect_bones(c, *it);
      } else {
        walk_roots(c);
      }
    }
  }

  // --- Materials --------------------------------------------------------------------------------
  std::map<std::pair<unsigned, bool>, std::shared_ptr<render::Material>> materials;

  // Prefers the base colour slot and falls back to diffuse. A null result is not an error: the
  // material is still made, just without a texture.
  std::shared_ptr<render::Texture> texture_of(const aiMaterial& mat) {
    aiString path;
    if (mat.GetTexture(aiTextureType_BASE_COLOR, 0, &path) != AI_SUCCESS &&
        mat.GetTexture(aiTextureType_DIFFUSE, 0, &path) != AI_SUCCESS) {
      return nullptr;
    }
    std::optional<render::Image> img;
    if (const aiTexture* t = scene->GetEmbeddedTexture(path.C_Str())) {
      // Assimp marks a compressed embedded image with height 0 and then gives its size in bytes as
      // the width. With any other height, pcData is a plain array of width times height texels.
      if (t->mHeight == 0) {
        img = render::decode_image(reinterpret_cast<const uint8_t*>(t->pcData), t->mWidth);
      } else if (t->mWidth <= 8192 && t->mHeight <= 8192) {
        render::Image raw(static_cast<int>(t->mWidth), static_cast<int>(t->mHeight));
        for (unsigned y = 0; y < t->mHeight; ++y) {
          for (unsigned x = 0; x < t->mWidth; ++x) {
            const aiTexel& p = t->pcData[y * t->mWidth + x];
            raw.set(static_cast<int>(x), static_cast<int>(y), {p.r, p.g, p.b, p.a});
          }
        }
        img = std::move(raw);
      }
    } else if (!base_dir.empty()) {
      // Only files beside the model or below its folder: a model names no other path.
      const std::filesystem::path rel = std::filesystem::path(name_of(path)).lexically_normal();
      const bool inside = !rel.empty() && rel.is_relative() && *rel.begin() != "..";
      if (inside) img = render::load_image((base_dir / rel).string());
      if (!inside) log::warn("modelo {}: textura fuera de su carpeta: {}", label, name_of(path));
    }
    if (!img || img->empty()) return nullptr;
    return render::Texture::from_image(std::move(*img));
  }

  std::shared_ptr<render::Material> material(unsigned index, bool vertex_colors) {
    if (index >= scene->mNumMaterials) return nullptr;
    // The flag is part of the key because it is stored in the material: a material used by meshes
    // with and without vertex colours gives two objects. The reference stays good while the rest
    // is built, since map entries do not move.
    auto& slot = materials[{index, vertex_colors}];
    if (slot) return slot;
    const aiMaterial& mat = *scene->mMaterials[index];
    auto m = std::make_shared<render::StandardMaterial>();
    aiColor4D c(1, 1, 1, 1);
    // If the file has neither colour, albedo_color keeps the default of StandardMaterial.
    if (mat.Get(AI_MATKEY_BASE_COLOR, c) == AI_SUCCESS ||
        mat.Get(AI_MATKEY_COLOR_DIFFUSE, c) == AI_SUCCESS) {
      glm::vec4 col(c.r, c.g, c.b, c.a);
      if (linear_colors) col = {linear_to_srgb(c.r), linear_to_srgb(c.g), linear_to_srgb(c.b), c.a};
      m->albedo_color = glm::clamp(col, glm::vec4(0.0f), glm::vec4(1.0f));
    }
    float f = 0.0f;
    // Non-finite factors are skipped, because clamping does not turn a NaN into a number.
    if (mat.Get(AI_MATKEY_ROUGHNESS_FACTOR, f) == AI_SUCCESS && std::isfinite(f)) {
      m->roughness = std::clamp(f, 0.0f, 1.0f);
    }
    if (mat.Get(AI_MATKEY_METALLIC_FACTOR, f) == AI_SUCCESS && std::isfinite(f)) {
      m->metallic = std::clamp(f, 0.0f, 1.0f);
    }
    int two_sided = 0;
    if (mat.Get(AI_MATKEY_TWOSIDED, two_sided) == AI_SUCCESS && two_sided) {
      m->state.cull = render::CullMode::DISABLED;
    }
    m->albedo_texture = texture_of(mat);
    m->vertex_color_use_as_albedo = vertex_colors;
    slot = std::move(m);
    return slot;
  }

  // --- Meshes -----------------------------------------------------------------------------------
  struct MeshOut {
    int mesh = -1, skin = -1, skeleton_node = -1;
  };

  // Converts one Assimp mesh, and returns false when it has no triangles or vertices or the result
  // is not valid. Normals, colours and UVs are left empty if the source lacks them; otherwise they
  // have one entry per vertex, parallel to positions.
  bool surface_of(const aiMesh& am, const std::map<std::string, int>& joint_of,
                  render::Surface& s) {
    if (!(am.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || am.mNumVertices == 0) return false;
    const size_t n = am.mNumVertices;
    s.positions.resize(n);
    for (size_t i = 0; i < n; ++i) s.positions[i] = to_glm(am.mVertices[i]);
    if (am.mNormals) {
      s.normals.resize(n);
      for (size_t i = 0; i < n; ++i) s.normals[i] = to_glm(am.mNormals[i]);
    }
    if (am.mColors[0]) {
      s.colors.resize(n);
      for (size_t i = 0; i < n; ++i) {
        const aiColor4D& c = am.mColors[0][i];
        s.colors[i] = linear_colors ? glm::vec4(linear_to_srgb(c.r), linear_to_srgb(c.g),
                                                linear_to_srgb(c.b), c.a)
                                    : glm::vec4(c.r, c.g, c.b, c.a);
      }
    }
    if (am.mTextureCoords[0]) {
      s.uvs.resize(n);
      for (size_t i = 0; i < n; ++i)
        s.uvs[i] = {am.mTextureCoords[0][i].x, am.mTextureCoords[0][i].y};
    }
    s.indices.reserve(static_cast<size_t>(am.mNumFaces) * 3);
    for (unsigned f = 0; f < am.mNumFaces; ++f) {
      const aiFace& face = am.mFaces[f];
      if (face.mNumIndices != 3) continue;
      for (unsigned k = 0; k < 3; ++k) s.indices.push_back(face.mIndices[k]);
    }
    if (am.mNumBones > 0) s.skin = skin_of(am, joint_of);
    // Comes after the colours are read, since their presence selects the material variant.
    s.material = material(am.mMaterialIndex, !s.colors.empty());
    return s.valid();
  }

  // Turns Assimp's weights, listed per bone, into joints and weights listed per vertex. Joint
  // numbers come from joint_of, which is shared by all surfaces of the node, so they index the
  // node's Skin and not this mesh's own bone list.
  std::shared_ptr<render::SurfaceSkin> skin_of(const aiMesh& am,
                                               const std::map<std::string, int>& joint_of) {
    const size_t n = am.mNumVertices;
    std::vector<std::vector<std::pair<float, int>>> inf(n);
    for (unsigned b = 0; b < am.mNumBones; ++b) {
      const aiBone* bone = am.mBones[b];
      const auto it = joint_of.find(name_of(bone->mName));
      if (it == joint_of.end()) continue;
      for (unsigned w = 0; w < bone->mNumWeights; ++w) {
        const aiVertexWeight& vw = bone->mWeights[w];
        // Only positive, finite weights on existing vertices are kept, so a vertex with a
        // non-empty list has a sum above zero for the division below.
        if (vw.mVertexId < n && vw.mWeight > 0.0f && std::isfinite(vw.mWeight)) {
          inf[vw.mVertexId].push_back({vw.mWeight, it->second});
        }
      }
    }
    auto skin = std::make_shared<render::SurfaceSkin>();
    bool eight = false;
    for (auto& v : inf) {
      // Largest first, so that cutting to eight drops the weakest influences and the first four go
      // to the primary arrays.
      std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      if (v.size() > 8) v.resize(8);
      // One vertex with five or more influences gives the second pair of arrays to the whole
      // surface. Writes at k >= 4 below depend on it.
      eight = eight || v.size() > 4;
    }
    skin->joints.assign(n, glm::u16vec4(0));
    skin->weights.assign(n, glm::vec4(0.0f));
    if (eight) {
      skin->joints2.assign(n, glm::u16vec4(0));
      skin->weights2.assign(n, glm::vec4(0.0f));
    }
    for (size_t i = 0; i < n; ++i) {
      float sum = 0.0f;
      for (const auto& [w, j] : inf[i]) sum += w;
      for (size_t k = 0; k < inf[i].size(); ++k) {
        // Dividing by the sum makes the kept weights add up to 1 again: 0.6 and 0.2 become 0.75
        // and 0.25.
        const float w = inf[i][k].first / sum;
        const auto j = static_cast<uint16_t>(inf[i][k].second);
        if (k < 4) {
          skin->joints[i][static_cast<int>(k)] = j;
          skin->weights[i][static_cast<int>(k)] = w;
        } else {
          skin->joints2[i][static_cast<int>(k - 4)] = j;
          skin->weights2[i][static_cast<int>(k - 4)] = w;
        }
      }
      // A vertex no bone holds follows the first joint rather than collapsing to the origin.
      if (inf[i].empty()) skin->weights[i][0] = 1.0f;
    }
    return skin;
  }

  // Builds one Mesh from all the meshes of a node, with a single Skin between them. Joints are
  // numbered by first appearance: bones Hips, Spine in one mesh and Spine, Head in the next give
  // Hips 0, Spine 1, Head 2. For a repeated name the first offset matrix is the one kept.
  MeshOut mesh_of(const aiNode& node) {
    MeshOut out;
    auto mesh = std::make_shared<render::Mesh>();
    auto skin = std::make_shared<Skin>();
    std::map<std::string, int> joint_of;
    const aiNode* first_bone = nullptr;
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      if (node.mMeshes[k] >= scene->mNumMeshes) continue;
      const aiMesh& am = *scene->mMeshes[node.mMeshes[k]];
      for (unsigned b = 0; b < am.mNumBones; ++b) {
        const std::string name = name_of(am.mBones[b]->mName);
        if (joint_of.count(name)) continue;
        joint_of[name] = static_cast<int>(skin->joints.size());
        skin->joints.push_back(name);
        skin->inverse_binds.push_back(to_glm(am.mBones[b]->mOffsetMatrix));
        const auto it = node_by_name.find(name);
        // The first joint that belongs to a known skeleton decides which skeleton the whole mesh
        // is bound to.
        if (!first_bone && it != node_by_name.end() && skel_of_bone.count(it->second)) {
          first_bone = it->second;
        }
      }
    }
    if (skin->joints.size() > render::SkinPalette::MAX_BONES) {
      log::warn("modelo {}: la malla {} tiene {} huesos; se dibuja rigida", label,
                name_of(node.mName), skin->joints.size());
      // An empty joint_of is the sign of a rigid mesh: the loop below then drops the skin of each
      // surface.
      joint_of.clear();
      skin->joints.clear();
      skin->inverse_binds.clear();
    }
    for (unsigned k = 0; k < node.mNumMeshes; ++k) {
      if (node.mMeshes[k] >= scene->mNumMeshes) continue;
      render::Surface s;
      if (surface_of(*scene->mMeshes[node.mMeshes[k]], joint_of, s)) {
        if (joint_of.empty()) s.skin.reset();
        mesh->add_surface(std::move(s));
      }
    }
    // With nothing drawable the indices stay at -1 and the caller leaves the node as a plain
    // transform.
    if (mesh->surfaces.empty()) return out;
    out.mesh = static_cast<int>(model.meshes.size());
    model.meshes.push_back(std::move(mesh));
    if (!skin->joints.empty() && first_bone) {
      out.skin = static_cast<int>(model.skins.size());
      model.skins.push_back(std::move(skin));
      // A skeleton index for now: its node may come later in the walk (see run()).
      out.skeleton_node = skel_of_bone[first_bone];
    } else {
      // No joint lies in a known skeleton, so nothing could pose the mesh; it is kept as rigid.
      for (auto& s : model.meshes.back()->surfaces) s.skin.reset();
    }
    return out;
  }

  // --- Clips ------------------------------------------------------------------------------------
  void read_clips() {
    std::set<std::string> taken;
    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
      const aiAnimation& an = *scene->mAnimations[a];
      // Key times and the duration are in ticks; 25 per second is assumed when the file gives no
      // rate. At 24 ticks per second, tick 30 is 1.25 seconds.
      const double tps = an.mTicksPerSecond > 0.0 ? an.mTicksPerSecond : 25.0;
      auto clip = std::make_shared<Clip>();
      std::string name = name_of(an.mName);
      if (const auto bar = name.rfind('|'); bar != std::string::npos) name = name.substr(bar + 1);
      // Reached for unnamed clips and for names that end in a bar, such as "Armature|".
      if (name.empty()) name = "clip";
      // Clip names are unique within a model; numbering of repeats starts at 2.
      for (int k = 2; taken.count(name); ++k) name = name_of(an.mName) + "_" + std::to_string(k);
      taken.insert(name);
      clip->name = name;
      float last = 0.0f;
      // Besides converting to seconds, remembers the latest key time, which serves as the clip
      // length when the file's duration is zero, negative or not finite.
      auto time_of = [&](double t) {
        const float s = static_cast<float>(t / tps);
        last = std::max(last, s);
        return s;
      };
      for (unsigned c = 0; c < an.mNumChannels; ++c) {
        const aiNodeAnim& ch = *an.mChannels[c];
        // Tracks refer to their target by name, and channels are not filtered: one that moves an
        // ordinary node becomes a track too.
        const std::string bone = name_of(ch.mNodeName);
        if (ch.mNumPositionKeys > 0) {
          Track& t = clip->add_track(TrackKind::POSITION, bone);
          for (unsigned k = 0; k < ch.mNumPositionKeys; ++k) {
            t.insert_key(time_of(ch.mPositionKeys[k].mTime), to_glm(ch.mPositionKeys[k].mValue));
          }
        }
        if (ch.mNumRotationKeys > 0) {
          Track& t = clip->add_track(TrackKind::ROTATION, bone);
          for (unsigned k = 0; k < ch.mNumRotationKeys; ++k) {
            t.insert_key(time_of(ch.mRotationKeys[k].mTime), to_glm(ch.mRotationKeys[k].mValue));
          }
        }
        if (ch.mNumScalingKeys > 0) {
          Track& t = clip->add_track(TrackKind::SCALE, bone);
          for (unsigned k = 0; k < ch.mNumScalingKeys; ++k) {
            t.insert_key(time_of(ch.mScalingKeys[k].mTime), to_glm(ch.mScalingKeys[k].mValue));
          }
        }
      }
      const float duration = static_cast<float>(an.mDuration / tps);
      clip->length = std::isfinite(duration) && duration > 0.0f ? duration : last;
      model.clips.push_back(std::move(clip));
    }
  }

  // --- The node tree ----------------------------------------------------------------------------
  std::map<const aiNode*, int> attachment_of;

  // Returns an index because push_back may move the nodes; callers must not hold a reference to a
  // node across this call.
  int add_node(ModelNode n) {
    model.nodes.push_back(std::move(n));
    return static_cast<int>(model.nodes.size()) - 1;
  }

  // The ModelNode that children of `bone` hang from: an attachment made on first use.
  int attachment(const aiNode* bone) {
    const auto it = attachment_of.find(bone);
    if (it != attachment_of.end()) return it->second;
    ModelNode a;
    a.name = name_of(bone->mName);
    a.kind = ModelNodeKind::ATTACHMENT;
    a.bone = a.name;
    a.parent = skels[static_cast<size_t>(skel_of_bone[bone])].model_node;
    const int idx = add_node(std::move(a));
    attachment_of[bone] = idx;
    return idx;
  }

  // Adds nodes depth-first, parent before child, with `parent` an index into model.nodes, or -1
  // for the root. Bones get no ModelNode of their own, as they already live in a ModelSkeleton;
  // every other node does, even one without a mesh.
  void build(const aiNode* n, int parent) {
    int me = parent;
    if (bones.count(n)) {
      for (unsigned i = 0; i < n->mNumChildren; ++i) {
        const aiNode* c = n->mChildren[i];
        build(c, bones.count(c) ? parent : attachment(n));
      }
      return;
    }
    ModelNode mn;
    mn.name = name_of(n->mName);
    mn.parent = parent;
    mn.transform = BoneTransform::from_matrix(to_glm(n->mTransformation));
    me = add_node(std::move(mn));
    if (n->mNumMeshes > 0) {
      const MeshOut m = mesh_of(*n);
      if (m.mesh >= 0) {
        model.nodes[me].kind = ModelNodeKind::MESH;
        model.nodes[me].mesh = m.mesh;
        model.nodes[me].skin = m.skin;
        // Still an index into skels here, or -1 for a rigid mesh; run() replaces it.
        model.nodes[me].skeleton = m.skeleton_node;
      }
    }
    // Places the skeleton node under the node that held its top bones, so the rest poses, relative
    // to that holder, need no correction. Its own `skeleton` field is an index into
    // model.skeletons, unlike that of a mesh, which ends up as a node index.
    for (size_t s = 0; s < skels.size(); ++s) {
      if (skels[s].parent != n) continue;
      ModelNode sk;
      sk.name = "Skeleton";
      sk.parent = me;
      sk.kind = ModelNodeKind::SKELETON;
      sk.skeleton = static_cast<int>(s);
      skels[s].model_node = add_node(std::move(sk));
    }
    for (unsigned i = 0; i < n->mNumChildren; ++i) build(n->mChildren[i], me);
  }

  // The order matters: skeletons are numbered before build() asks for them, both limits are
  // checked before vertex data is copied, and validation comes last, on the finished model. On
  // failure `error` holds the reason and `model` must not be used.
  bool run() {
    find_skeletons();
    size_t bone_total = 0;
    for (size_t s = 0; s < skels.size(); ++s) {
      ModelSkeleton ms;
      for (const aiNode* b : skels[s].bone_nodes) {
        skel_of_bone[b] = static_cast<int>(s);
        Bone bone;
        bone.name = name_of(b->mName);
        const auto pit = skels[s].index.find(b->mParent);
        // The holder of a skeleton is not in its index, so the top bones get -1 as parent.
        bone.parent = pit == skels[s].index.end() ? -1 : pit->second;
        bone.rest = BoneTransform::from_matrix(to_glm(b->mTransformation));
        ms.bones.push_back(std::move(bone));
      }
      bone_total += ms.bones.size();
      model.skeletons.push_back(std::move(ms));
    }
    if (bone_total > MAX_MODEL_BONES) {
      error = "demasiados huesos";
      return false;
    }
    size_t vertices = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) vertices += scene->mMeshes[m]->mNumVertices;
    if (vertices > MAX_MODEL_VERTICES) {
      error = "demasiados vertices";
      return false;
    }
    // Skeleton nodes come before the meshes that use them: meshes sit at or below the holder.
    build(scene->mRootNode, -1);
    // Skinned meshes learn their skeleton's node now that every node exists.
    for (auto& node : model.nodes) {
      // Rigid meshes are skipped: their skeleton is -1 and would index outside skels.
      if (node.kind != ModelNodeKind::MESH || node.skin < 0) continue;
      node.skeleton = skels[static_cast<size_t>(node.skeleton)].model_node;
    }
    read_clips();
    return model.valid(&error);
  }
};

// --- Files --------------------------------------------------------------------------------------

std::string lower_ext(const std::filesystem::path& p) {
  std::string e = p.extension().string();
  if (!e.empty() && e[0] == '.') e.erase(0, 1);
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::tolower(c); });
  return e;
}

// Guards every access to cache(). It is not recursive, so it must not be held while calling a
// function that takes it.
std::mutex& cache_mutex() {
  static std::mutex m;
  return m;
}

// A null value is a remembered failure, which differs from a path that was never tried.
std::map<std::string, std::shared_ptr<const Model>>& cache() {
  static std::map<std::string, std::shared_ptr<const Model>> c;
  return c;
}

// Triangulation comes with sorting by primitive type, which splits mixed meshes so that
// configure() can have points and lines removed. GenSmoothNormals fills in only missing normals,
// and FlipUVs turns the v axis over.
constexpr unsigned IMPORT_FLAGS = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                  aiProcess_LimitBoneWeights | aiProcess_GenSmoothNormals |
                                  aiProcess_SortByPType | aiProcess_ValidateDataStructure |
                                  aiProcess_FlipUVs;

// Must be called before the read, as the properties steer it. Assimp would otherwise limit
// vertices to four weights, and its FBX reader would insert helper nodes for pivots, which would
// show up as extra nodes between the bones.
void configure(Assimp::Importer& importer) {
  importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 8);
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, false);
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                              aiPrimitiveType_POINT | aiPrimitiveType_LINE);
}

// The importer owns the scene, so it has to stay alive for the whole call; the returned Model does
// not depend on it.
std::shared_ptr<const Model> convert(const Assimp::Importer& importer, const aiScene* scene,
                                     std::string_view hint, const std::filesystem::path& base_dir,
                                     std::string_view label) {
  if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
    log::warn("modelo {}: no se pudo importar: {}", label, importer.GetErrorString());
    return nullptr;
  }
  Import imp;
  imp.scene = scene;
  imp.base_dir = base_dir;
  imp.label = std::string(label);
  // The comparison is exact, so the hint must be in lower case and without a dot, as lower_ext()
  // produces it.
  imp.linear_colors = hint == "glb" || hint == "gltf";
  if (!imp.run()) {
    log::warn("modelo {}: {}", label, imp.error);
    return nullptr;
  }
  return std::make_shared<const Model>(std::move(imp.model));
}

std::shared_ptr<const Model> read_file(const std::filesystem::path& path) {
  // The overload with an error code reports an unreadable file without throwing. The size is
  // tested before any content is read.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    log::warn("modelo {}: no se puede leer", path.string());
    return nullptr;
  }
  if (size > MAX_MODEL_FILE_BYTES) {
    log::warn("modelo {}: demasiado grande ({} bytes)", path.string(), size);
    return nullptr;
  }
  const std::string ext = lower_ext(path);
  if (ext == "scn") {
    const auto bytes = files::read_text(path);
    if (!bytes) {
      log::warn("escena {}: no se puede leer", path.string());
      return nullptr;
    }
    return import_model_memory(bytes->data(), bytes->size(), ext, {}, path.string());
  }
  // From the file itself, so that a .gltf finds its buffers beside it.
  Assimp::Importer importer;
  configure(importer);
  const aiScene* scene = importer.ReadFile(path.string(), IMPORT_FLAGS);
  return convert(importer, scene, ext, path.parent_path(), path.string());
}

}  // namespace

std::shared_ptr<const Model> import_model_memory(const void* data, size_t size,
                                                 std::string_view hint,
                                                 const std::filesystem::path& base_dir,
                                                 std::string_view label) {
  // Checked here as well as in read_file(), because callers may come with bytes that never were a
  // file.
  if (!data || size == 0 || size > MAX_MODEL_FILE_BYTES) {
    log::warn("modelo {}: vacio o demasiado grande", label);
    return nullptr;
  }
  if (hint == "scn") {
    std::string why;
    auto m = decode_scene(std::string_view(static_cast<const char*>(data), size), &why);
    if (!m) log::warn("escena {}: {}", label, why);
    return m;
  }
  Assimp::Importer importer;
  configure(importer);
  // A string_view need not end in a null character, and Assimp wants a C string.
  const std::string h(hint);
  const aiScene* scene = importer.ReadFileFromMemory(data, size, IMPORT_FLAGS, h.c_str());
  return convert(importer, scene, hint, base_dir, label);
}

std::shared_ptr<const Model> load_model_file(const std::filesystem::path& path) {
  // Spellings such as "a/./b.glb" and "a/b.glb" share one entry. A relative and an absolute path
  // to the same file do not.
  const std::string key = path.lexically_normal().string();
  {
    std::lock_guard lock(cache_mutex());
    const auto it = cache().find(key);
    // May return null for an earlier failure, without touching the disk or logging again. A file
    // that appears later is noticed only after clear_model_cache().
    if (it != cache().end()) return it->second;
  }
  // The import runs without the lock, so a slow file does not hold up other loads. Two threads
  // that miss on the same path each import it; the later result stays in the cache and both
  // pointers remain usable.
  std::shared_ptr<const Model> m;
  if (!std::filesystem::exists(path)) {
    log::info("modelo {}: no existe", key);
  } else {
    m = read_file(path);
  }
  std::lock_guard lock(cache_mutex());
  cache()[key] = m;
  return m;
}

std::shared_ptr<const Model> load_model(std::string_view relative_path) {
  const auto path = files::resource_path(relative_path);
  if (!path) {
    log::warn("modelo {}: ruta fuera de los recursos", relative_path);
    return nullptr;
  }
  return load_model_file(*path);
}

// The local pointer keeps the prototype alive during instance(), even if another thread clears the
// cache meanwhile.
std::unique_ptr<Node3D> instance_model(std::string_view relative_path) {
  auto m = load_model(relative_path);
  return m ? instance(*m) : nullptr;
}

std::unique_ptr<Node3D> instance_model_file(const std::filesystem::path& path) {
  auto m = load_model_file(path);
  return m ? instance(*m) : nullptr;
}

// Drops only the cache's own references: a Model that a caller still holds lives on, and the next
// load of its path makes a new one.
void clear_model_cache() {
  std::lock_guard lock(cache_mutex());
  cache().clear();
}

}  // namespace zerav::anim
