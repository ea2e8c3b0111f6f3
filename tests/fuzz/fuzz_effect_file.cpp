// Effect files: any text is read without a crash, and what is accepted stays within the
// loader's bounds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/render/effect_file.hpp"

// Parses the input once and then splits on the outcome: a refusal must carry an error text, while
// an accepted effect has its emitters counted and their numbers checked one emitter at a time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zerav::render;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const EffectParse r = parse_effect_text(text);
  if (!r.effect) {
    if (r.error.empty()) std::abort();
    return 0;
  }
  const auto& ems = r.effect->emitters;
  if (ems.empty() || ems.size() > static_cast<size_t>(EffectFile::MAX_EMITTERS)) std::abort();
  for (const EffectEmitterSpec& e : ems) {
    if (e.amount < 1 || e.amount > EffectFile::MAX_AMOUNT) std::abort();
    // The negated comparison also catches NaN, which a plain test for zero or less would let
    // through.
    if (!(e.lifetime > 0.0f) || e.lifetime > EffectFile::MAX_LIFETIME) std::abort();
    if (!std::isfinite(e.velocity_max) || e.velocity_min > e.velocity_max) std::abort();
    if (e.scale_curve.points.size() > static_cast<size_t>(EffectFile::MAX_POINTS)) std::abort();
  }
  return 0;
}
