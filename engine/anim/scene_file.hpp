// Our own scene file for rigged bodies (rigged.scn): what the rig binder writes and the hero
// loader reads. A little-endian binary file: the magic "ZRIG", a format version, then the
// textures (raw RGBA), materials, meshes (with bone influences), skins, skeletons (rest and
// pose), the node tree and the clips of a Model. The decoder checks every read against the bytes
// left and every count against its limit, and then the whole Model (Model::valid), so a
// truncated or hostile file fails with a message and never the process.
#pragma once

#include "engine/anim/model.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zerav::anim {

constexpr uint16_t SCENE_VERSION = 1;

// Limits of one file; larger counts are refused.
namespace scene_limits {
constexpr uint32_t MAX_TEXT = 4096;
constexpr uint32_t MAX_TEXTURES = 256;
constexpr uint32_t MAX_TEXTURE_SIDE = 8192;
constexpr uint32_t MAX_MATERIALS = 1024;
constexpr uint32_t MAX_MESHES = 1024;
constexpr uint32_t MAX_SURFACES = 256;
constexpr uint32_t MAX_NODES = 16384;
constexpr uint32_t MAX_BONES = 1024;
constexpr uint32_t MAX_CLIPS = 4096;
constexpr uint32_t MAX_TRACKS = 8192;
}  // namespace scene_limits

// The file's bytes. Shader materials are written as the default material (they name shader
// files, which a rig never carries).
std::string encode_scene(const Model& model);
// The model, or null with `why` set to a Spanish reason.
std::shared_ptr<Model> decode_scene(std::string_view bytes, std::string* why = nullptr);

// Writes atomically (a temporary file, then a rename); false with a logged line on failure.
bool save_scene(const Model& model, const std::filesystem::path& path);

}  // namespace zerav::anim
