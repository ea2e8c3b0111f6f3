// Effect lists from the network and the records of spirits, companions, mounts and lasting
// effects from storage: cleaning must never fail, must respect its bounds, and what it gives
// must come back unchanged when cleaned again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/json.hpp"
#include "shared/companions.hpp"
#include "shared/effect_rules.hpp"
#include "shared/mount_rules.hpp"
#include "shared/spirits.hpp"
#include "shared/status_effects.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerav;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto v = json::parse(text);
  if (!v) return 0;

  const List shown = StatusEffects::sanitize(*v);
  if (shown.size() > static_cast<size_t>(StatusEffects::MAX_ENTRIES)) std::abort();
  if (StatusEffects::sanitize(Value(shown)) != Value(shown)) std::abort();

  const EffectRules::EffectList kept = EffectRules::from_save(*v);
  for (const EffectRules::Active& e : kept) {
    if (!(e.left > 0.0) || e.left > EffectRules::SAVE_CAP) std::abort();
  }
  if (EffectRules::from_save(Value(EffectRules::to_save(kept))) != kept) std::abort();

  const Dict spirits = Spirits::sanitize(*v);
  if (Spirits::sanitize(spirits) != spirits) std::abort();
  const Dict companions = Companions::sanitize(*v);
  if (Companions::sanitize(companions) != companions) std::abort();
  const Dict mounts = MountRules::sanitize(*v);
  if (MountRules::sanitize(mounts) != mounts) std::abort();
  return 0;
}
