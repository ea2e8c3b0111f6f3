// A warning mark on the ground: the whole area faintly red, and a hotter fill growing from the
// mark's origin side (v = 0) to its far side as `progress` runs to 1, with a bright front.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform bool closed = false;
uniform vec4 area_color = vec4(1.0, 0.22, 0.12, 0.12);
uniform vec4 fill_color = vec4(1.0, 0.4, 0.12, 0.55);
uniform float strength = 1.0;
uniform float progress = 0.0;

#[fragment]
void fragment() {
  float v = UV.y;
  float edge = closed ? 0.0 : smoothstep(0.04, 0.0, min(UV.x, 1.0 - UV.x));
  float rim = smoothstep(0.93, 1.0, v);
  float filled = step(v, progress);
  float front = smoothstep(0.06, 0.0, abs(v - progress)) * step(0.001, progress);
  vec4 c = area_color;
  c.a += 0.6 * max(edge, rim);  // the outline reads even while the fill is small
  c = mix(c, fill_color, filled);
  c.rgb += vec3(1.0, 0.6, 0.3) * front * 0.6;
  c.a = max(c.a, front * 0.8);
  ALBEDO = to_linear(c.rgb);
  ALPHA = clamp(c.a * strength, 0.0, 1.0);
}
