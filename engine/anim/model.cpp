/*
 * Converts between a flat Model, whose nodes refer to each other by index, and a live scene tree.
 * Validation establishes the index rules, and instancing relies on them to build the tree in one
 * forward pass, then bind skins, then add the clips. Capturing goes the other way: a depth-first
 * walk appends nodes parent first, and a second pass links meshes to skins once the skeletons are
 * known. Meshes and skins are shared between model and scene, while clips are duplicated in both
 * directions.
 */
#include "engine/anim/model.hpp"

#include "engine/anim/player.hpp"
#include "engine/core/log.hpp"
#include "engine/render/scene.hpp"

#include <fmt/format.h>

#include <cmath>
#include <map>

namespace zerav::anim {

namespace {

// Lets a check record its reason and return false in one expression; callers that need no reason
// pass null.
bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

bool finite(const BoneTransform& t) {
  for (int k = 0; k < 3; ++k) {
    if (!std::isfinite(t.position[k]) || !std::isfinite(t.scale[k])) return false;
  }
  for (int k = 0; k < 4; ++k) {
    if (!std::isfinite(t.rotation[k])) return false;
  }
  return true;
}

}  // namespace

// Stops at the first problem and describes it in `why`, which is left untouched on success.
// instance() indexes nodes, meshes, skins and skeletons without further checks, so a new index
// field needs its range checked here.
bool Model::valid(std::string* why) const {
  if (nodes.empty()) return fail(why, "sin nodos");
  for (size_t i = 0; i < nodes.size(); ++i) {
    const ModelNode& n = nodes[i];
    const int idx = static_cast<int>(i);
    // Node 0 is the only root, and every other parent must come earlier in the list: node 3 may
    // name 0, 1 or 2. This rules out cycles and means a parent is already built when its child is.
    if (i == 0 ? n.parent != -1 : (n.parent < 0 || n.parent >= idx)) {
      return fail(why, fmt::format("nodo {}: padre {} no valido", i, n.parent));
    }
    if (!finite(n.transform)) return fail(why, fmt::format("nodo {}: transformada no finita", i));
    switch (n.kind) {
      case ModelNodeKind::NODE3D:
        break;
      case ModelNodeKind::MESH: {
        if (n.mesh < 0 || static_cast<size_t>(n.mesh) >= meshes.size() || !meshes[n.mesh]) {
          return fail(why, fmt::format("nodo {}: malla {} no valida", i, n.mesh));
        }
        if (n.skin >= 0) {
          if (static_cast<size_t>(n.skin) >= skins.size() || !skins[n.skin]) {
            return fail(why, fmt::format("nodo {}: piel {} no valida", i, n.skin));
          }
          // For a mesh node `skeleton` is an index into the nodes, but for a skeleton node it is
          // an index into `skeletons`. The kind is checked here because instance() casts that node
          // without testing it.
          if (n.skeleton < 0 || static_cast<size_t>(n.skeleton) >= nodes.size() ||
              nodes[n.skeleton].kind != ModelNodeKind::SKELETON) {
            return fail(why, fmt::format("nodo {}: esqueleto {} no valido", i, n.skeleton));
          }
        }
        // Surface weights are checked against the joint count of the skin this node uses, or 0 for
        // an unskinned node.
        const size_t palette = n.skin >= 0 ? skins[n.skin]->joints.size() : 0;
        for (const auto& s : meshes[n.mesh]->surfaces) {
          if (!s.valid()) return fail(why, fmt::format("nodo {}: superficie rota", i));
          if (s.skin && !s.skin->valid(s.vertex_count(), palette)) {
            return fail(why, fmt::format("nodo {}: pesos de hueso rotos", i));
          }
        }
        break;
      }
      case ModelNodeKind::SKELETON:
        if (n.skeleton < 0 || static_cast<size_t>(n.skeleton) >= skeletons.size()) {
          return fail(why, fmt::format("nodo {}: esqueleto {} no valido", i, n.skeleton));
        }
        break;
      case ModelNodeKind::ATTACHMENT:
        // The root has no parent, so it cannot be an attachment.
        if (n.parent < 0 || nodes[n.parent].kind != ModelNodeKind::SKELETON) {
          return fail(why, fmt::format("nodo {}: enganche fuera de un esqueleto", i));
        }
        break;
    }
  }
  for (const auto& sk : skeletons) {
    for (size_t b = 0; b < sk.bones.size(); ++b) {
      const int p = sk.bones[b].parent;
      // Bones follow the same parent-first order as nodes, but several of them may be roots with
      // parent -1.
      if (p < -1 || p >= static_cast<int>(b)) return fail(why, "hueso con padre no valido");
      if (!finite(sk.bones[b].rest)) return fail(why, "reposo no finito");
    }
    // An empty pose is allowed and means that instance() sets none; otherwise there must be one
    // entry per bone.
    if (!sk.pose.empty() && sk.pose.size() != sk.bones.size()) return fail(why, "pose incompleta");
    for (const auto& p : sk.pose) {
      if (!finite(p)) return fail(why, "pose no finita");
    }
  }
  for (const auto& sk : skins) {
    // A null skin passes as long as no mesh node refers to it; that case was rejected above.
    if (sk && sk->inverse_binds.size() != sk->joints.size()) return fail(why, "piel incompleta");
  }
  for (const auto& c : clips) {
    if (!c) return fail(why, "clip vacio");
    if (!std::isfinite(c->length) || c->length < 0.0f) return fail(why, "clip con duracion rota");
    for (const auto& t : c->tracks) {
      if (!t.valid()) return fail(why, fmt::format("clip {}: pista rota", c->name));
    }
  }
  return true;
}

// Builds a new tree owned by the caller, or logs the reason and returns null when the model is not
// valid.
std::unique_ptr<Node3D> instance(const Model& model) {
  std::string why;
  if (!model.valid(&why)) {
    log::warn("modelo no valido: {}", why);
    return nullptr;
  }
  // Raw pointers by node index. They stay good after ownership moves into the tree, because moving
  // a unique_ptr does not move the node.
  std::vector<Node3D*> made(model.nodes.size(), nullptr);
  std::unique_ptr<Node3D> root;
  // Skins are bound once every node exists.
  std::vector<std::pair<size_t, render::MeshInstance3D*>> skinned;
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const ModelNode& n = model.nodes[i];
    std::unique_ptr<Node3D> node;
    switch (n.kind) {
      case ModelNodeKind::NODE3D:
        node = std::make_unique<Node3D>(n.name);
        break;
      case ModelNodeKind::MESH: {
        auto mi = std::make_unique<render::MeshInstance3D>(n.name);
        mi->mesh = model.meshes[n.mesh];
        if (n.skin >= 0) {
          skinned.emplace_back(i, mi.get());
          // The pose moves vertices beyond the rest box.
          mi->extra_cull_margin = std::max(0.5f, glm::length(mi->mesh->aabb().size()) * 0.5f);
        }
        node = std::move(mi);
        break;
      }
      case ModelNodeKind::SKELETON: {
        auto sk = std::make_unique<Skeleton>(n.name);
        const ModelSkeleton& ms = model.skeletons[n.skeleton];
        // Bones are added in model order, so that the pose loop and the skin joints can address
        // them by the same index.
        for (const auto& b : ms.bones) sk->add_bone(b.name, b.parent, b.rest);
        for (size_t b = 0; b < ms.pose.size(); ++b) {
          sk->set_bone_pose(static_cast<int>(b), ms.pose[b]);
        }
        node = std::move(sk);
        break;
      }
      case ModelNodeKind::ATTACHMENT:
        node = std::make_unique<BoneAttachment>(n.name, n.bone);
        break;
    }
    node->set_transform(n.transform.matrix());
    made[i] = node.get();
    if (i == 0) {
      root = std::move(node);
    } else {
      // The parent takes ownership; its slot is already filled because parents precede children.
      made[n.parent]->add_child(std::move(node));
    }
  }
  for (const auto& [i, mesh] : skinned) {
    // A skeleton may come later in the list than the mesh it deforms, so it can only be looked up
    // now. The static cast rests on the kind check in valid().
    auto* sk = static_cast<Skeleton*>(made[model.nodes[i].skeleton]);
    sk->bind_skin(*mesh, model.skins[model.nodes[i].skin]);
  }
  if (!model.clips.empty()) {
    // A name "lib/clip" goes back into the library it was captured from.
    std::map<std::string, std::shared_ptr<Library>> libs;
    for (const auto& c : model.clips) {
      // Only the first slash splits: "a/b/c" becomes clip "b/c" in library "a". A name without a
      // slash goes into the library "".
      const auto slash = c->name.find('/');
      const std::string lib = slash == std::string::npos ? "" : c->name.substr(0, slash);
      const std::string name = slash == std::string::npos ? c->name : c->name.substr(slash + 1);
      auto& l = libs[lib];
      if (!l) l = std::make_shared<Library>();
      // The clip is renamed below, so a copy is needed to leave the model's full name intact for
      // the next instance.
      auto copy = c->duplicate();
      copy->name = name;
      l->add(name, std::move(copy));
    }
    // The player is added to the root after the model's own nodes, and only when there are clips.
    auto& player = root->make_child<AnimationPlayer>("AnimationPlayer");
    for (auto& [name, lib] : libs) player.add_library(name, std::move(lib));
  }
  return root;
}

namespace {

// Working state of one capture. `index_of` maps scene nodes to model indices, `meshes` lists mesh
// nodes for the skin pass, and the two pointer maps keep a shared mesh or skin from being stored
// twice. The pointers are borrowed, so the scene must stay unchanged until the capture ends.
struct Capture {
  Model model;
  std::map<const Node*, int> index_of;
  std::vector<std::pair<int, const render::MeshInstance3D*>> meshes;
  std::map<const render::Mesh*, int> mesh_index;
  std::map<const Skin*, int> skin_index;

  void add_clips(const AnimationPlayer& p) {
    for (const auto& lib_name : p.library_names()) {
      const auto lib = p.library(lib_name);
      for (const auto& name : lib->names()) {
        auto c = lib->get(name)->duplicate();
        // Joins library and clip name the way instance() splits them; clips of the library "" get
        // no slash.
        c->name = lib_name.empty() ? name : lib_name + "/" + name;
        model.clips.push_back(std::move(c));
      }
    }
  }

  void walk(const Node& node, int parent) {
    // A player is turned into clips rather than a node, and its children are not walked.
    if (auto* p = dynamic_cast<const AnimationPlayer*>(&node)) {
      add_clips(*p);
      return;
    }
    const Node3D* n3 = node.as_node3d();
    // A node that is not 3D ends the walk on this branch, so 3D nodes below it are left out too.
    if (!n3) return;
    ModelNode mn;
    mn.name = node.name();
    mn.parent = parent;
    mn.transform = BoneTransform::from_matrix(n3->transform());
    if (auto* sk = dynamic_cast<const Skeleton*>(&node)) {
      mn.kind = ModelNodeKind::SKELETON;
      ModelSkeleton ms;
      for (size_t b = 0; b < sk->bone_count(); ++b) {
        ms.bones.push_back(sk->bone(static_cast<int>(b)));
        ms.pose.push_back(sk->bone_pose(static_cast<int>(b)));
      }
      mn.skeleton = static_cast<int>(model.skeletons.size());
      model.skeletons.push_back(std::move(ms));
    } else if (auto* a = dynamic_cast<const BoneAttachment*>(&node);
               a && parent >= 0 && model.nodes[parent].kind == ModelNodeKind::SKELETON) {
      // Reached only when the direct parent was captured as a skeleton, which is what valid()
      // demands of an attachment.
      mn.kind = ModelNodeKind::ATTACHMENT;
      mn.bone = a->bone_name();
    } else if (auto* mi = dynamic_cast<const render::MeshInstance3D*>(&node); mi && mi->mesh) {
      mn.kind = ModelNodeKind::MESH;
      // When two nodes share one mesh, the first stores it at, say, index 0; the second emplace
      // finds that entry, `fresh` is false, and both refer to 0.
      auto [it, fresh] = mesh_index.emplace(mi->mesh.get(), static_cast<int>(model.meshes.size()));
      if (fresh) model.meshes.push_back(mi->mesh);
      mn.mesh = it->second;
    }
    // The index is taken before the push and handed to the children, so each parent has a lower
    // index than its children. `mn` is moved from after that, hence the reads through model.nodes.
    const int me = static_cast<int>(model.nodes.size());
    index_of[&node] = me;
    model.nodes.push_back(std::move(mn));
    if (model.nodes[me].kind == ModelNodeKind::MESH) {
      meshes.emplace_back(me, static_cast<const render::MeshInstance3D*>(&node));
    }
    for (const Node& c : node.children()) walk(c, me);
  }

  // Skins are found through the skeletons of the captured tree.
  void link_skins() {
    // Runs after the walk because a skeleton may be visited later than its mesh. The first
    // skeleton in node order that has a skin for the mesh wins.
    for (const auto& [node_index, mi] : meshes) {
      for (size_t i = 0; i < model.nodes.size(); ++i) {
        if (model.nodes[i].kind != ModelNodeKind::SKELETON) continue;
        const Skeleton* sk = nullptr;
        // `index_of` is keyed by node, so going from index to node means searching it; indices are
        // unique, so at most one entry matches.
        for (const auto& [n, idx] : index_of) {
          if (idx == static_cast<int>(i)) sk = dynamic_cast<const Skeleton*>(n);
        }
        if (!sk) continue;
        auto skin = sk->skin_of(*mi);
        if (!skin) continue;
        auto [it, fresh] = skin_index.emplace(skin.get(), static_cast<int>(model.skins.size()));
        if (fresh) model.skins.push_back(skin);
        model.nodes[node_index].skin = it->second;
        // Stores the skeleton's node index, the meaning valid() and instance() expect on a mesh
        // node.
        model.nodes[node_index].skeleton = static_cast<int>(i);
        break;
      }
    }
  }
};

}  // namespace

Model capture(const Node3D& root) {
  Capture c;
  c.walk(root, -1);
  c.link_skins();
  // The model is a member of a local object, so without the move it would be copied.
  return std::move(c.model);
}

Skeleton* first_skeleton(Node& root) {
  if (auto* s = dynamic_cast<Skeleton*>(&root)) return s;
  Skeleton* found = nullptr;
  root.for_each_descendant([&found](Node& n) {
    // Keeps the first match if the callback is called again after a hit; without it a later node
    // would overwrite `found`.
    if (found) return false;
    found = dynamic_cast<Skeleton*>(&n);
    return !found;
  });
  return found;
}

// The root itself is tested before its descendants, as in first_skeleton(); null when there is no
// player, as in an instance of a model without clips.
AnimationPlayer* first_player(Node& root) {
  if (auto* p = dynamic_cast<AnimationPlayer*>(&root)) return p;
  AnimationPlayer* found = nullptr;
  root.for_each_descendant([&found](Node& n) {
    if (found) return false;
    found = dynamic_cast<AnimationPlayer*>(&n);
    return !found;
  });
  return found;
}

}  // namespace zerav::anim
