// A slash crescent or ground line: its vertex colours, revealed along the sweep (UV.x) by a soft
// front at `progress`, brightened toward the inner edge by `boost`, broken up a little by the
// noise, and gone when `fade` reaches 0.
#pragma zerav unshaded blend_add cull_disabled no_depth_write
uniform float progress = 0.0;
uniform float fade = 1.0;
uniform float boost = 2.6;
uniform float soft = 0.18;
uniform sampler2D noise_texture;

#[fragment]
void fragment() {
  float shown = 1.0 - smoothstep(progress - soft, progress, UV.x);
  float grain = texture(noise_texture, vec2(UV.x * 2.0 + TIME * 0.6, UV.y)).r;
  float hot = mix(boost, 1.0, UV.y);  // the inner edge burns brightest
  vec3 c = to_linear(COLOR.rgb) * hot;
  ALBEDO = c * (0.75 + 0.5 * grain);
  // The grain breaks the glow up a little, so wide halos read as heat rather than smoke.
  ALPHA = clamp(COLOR.a * shown * fade * (0.65 + 0.35 * grain), 0.0, 1.0);
}
