// The rigged scene decoder: any input decodes or fails cleanly, what decodes instances and
// poses without a crash, and re-encoding reaches a fixed point after one round.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/anim/player.hpp"
#include "engine/anim/scene_file.hpp"
#include "engine/core/log.hpp"

using namespace zerav;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  log::set_quiet(true);
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  auto model = anim::decode_scene(in);
  if (!model) return 0;
  if (auto node = anim::instance(*model)) {
    if (auto* player = anim::first_player(*node)) {
      const auto clips = player->clip_list();
      if (!clips.empty() && player->play(clips.front())) player->seek(0.5f * player->length());
    }
    if (auto* skel = anim::first_skeleton(*node)) skel->update_pose();
  }
  // Unused materials and textures drop out of the first re-encoding; after that it is stable.
  const std::string once = anim::encode_scene(*model);
  auto again = anim::decode_scene(once);
  if (!again) std::abort();
  if (anim::encode_scene(*again) != once) std::abort();
  return 0;
}
