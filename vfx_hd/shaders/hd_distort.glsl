// A layered-effect ripple: a ring that runs out over a ground plane with `progress`, pushing the
// picture behind it aside by up to `strength` of the screen.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform float strength = 0.035;
uniform float progress = 0.0;
uniform float alpha = 1.0;
uniform bool clear_on = false;
uniform vec3 clear_pos = vec3(0.0, 0.0, 0.0);

float hd_clear(vec3 p) {
  if (!clear_on) return 1.0;
  vec3 d = p - clear_pos;
  return max(smoothstep(0.45, 1.4, length(d.xz)), smoothstep(2.2, 2.8, d.y));
}

#[fragment]
void fragment() {
  vec2 p = UV * 2.0 - 1.0;
  float r = length(p);
  if (r > 1.0) discard;
  float band = exp(-pow((r - progress) * 7.0, 2.0));
  float wave = sin((r - progress) * 40.0) * band * (1.0 - progress);
  vec2 dir = r > 1e-4 ? p / r : vec2(0.0);
  vec2 uv = clamp(SCREEN_UV + dir * wave * strength, vec2(0.0), vec2(1.0));
  ALBEDO = texture(SCREEN_TEXTURE, uv).rgb;
  ALPHA = clamp(band * (1.0 - smoothstep(0.85, 1.0, r)) * alpha * hd_clear(WORLD_POSITION), 0.0,
                1.0);
}
