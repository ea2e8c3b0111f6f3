/*
 * Copies a view's quality choices onto settings taken by value, so untouched fields keep their
 * incoming values; shadows come from the profile, and any screen anti-aliasing except NONE sets
 * fxaa.
 */
#include "scripts/view_settings.hpp"

namespace zerav::ViewSettings {

render::RenderSettings apply(render::RenderSettings s, const Graphics::ViewQuality& q,
                             std::string_view profile) {
  s.msaa = q.msaa;
  s.fxaa = q.screen_aa != Graphics::ScreenAA::NONE;
  s.anisotropy = q.anisotropy;
  s.render_scale = static_cast<float>(q.render_scale);
  s.sharpness = static_cast<float>(q.fsr_sharpness);
  s.lod_bias = static_cast<float>(q.lod_threshold);
  s.shadows = Graphics::world_quality(profile).shadows;
  return s;
}

}  // namespace zerav::ViewSettings
