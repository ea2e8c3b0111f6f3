// Rigged models and clip files through assimp (.glb, .gltf, .fbx and the other formats it
// reads), and our own scene files (.scn, see scene_file.hpp): each file is read once into a
// prototype Model and every call instances a fresh node tree from it. A missing or broken file
// gives null and one logged line per path, never a crash.
//
// What an import holds: the node tree; one skeleton per group of bones (the nodes that skin a
// mesh, with their ancestors up to the node that holds the skinned mesh and their descendants
// that hold no mesh; a file without skinned meshes but with clips takes the clip targets), with
// bone names, parents and rest poses; skinned meshes with four or eight weights per vertex
// (after the eight largest, normalised); standard materials with albedo colour and texture
// (embedded, or a file beside the model) and vertex colours; clips with their position,
// rotation and scale tracks (a name "Armature|run" becomes "run").
#pragma once

#include "engine/anim/model.hpp"
#include "engine/core/node3d.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zerav::anim {

// Files larger than this are refused before assimp sees them.
constexpr size_t MAX_MODEL_FILE_BYTES = 256u << 20;
// Meshes beyond these counts are refused (a hostile file must not make us allocate without end).
constexpr size_t MAX_MODEL_VERTICES = 4u << 20;
constexpr size_t MAX_MODEL_BONES = 1024;

// The prototype of a file under the resource root (cached by path, failures too); null when
// missing or broken.
std::shared_ptr<const Model> load_model(std::string_view relative_path);
// The same for any path (tools, tests).
std::shared_ptr<const Model> load_model_file(const std::filesystem::path& path);
// A fresh instance of a file under the resource root, or null.
std::unique_ptr<Node3D> instance_model(std::string_view relative_path);
std::unique_ptr<Node3D> instance_model_file(const std::filesystem::path& path);

// Imports bytes (not cached). `hint` is the file extension ("glb", "gltf", "fbx", "scn");
// `base_dir` is where external textures may be read from (empty: none). `label` names the
// source in log lines.
std::shared_ptr<const Model> import_model_memory(const void* data, size_t size,
                                                 std::string_view hint,
                                                 const std::filesystem::path& base_dir = {},
                                                 std::string_view label = "<memoria>");

// Forgets every cached prototype (tests, tools that rewrite files).
void clear_model_cache();

}  // namespace zerav::anim
