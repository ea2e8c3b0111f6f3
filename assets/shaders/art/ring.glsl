// A zone ring on the ground: a glowing band brightest at its outer edge, broken into dashes
// around the circle (four per metre of radius) that drift slowly.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform vec4 tint = vec4(0.36, 0.92, 0.7, 0.5);
uniform float segments = 48.0;

#[fragment]
void fragment() {
  float across = UV.y;
  float edge = smoothstep(0.0, 0.6, across) * (1.0 - smoothstep(0.92, 1.0, across));
  float dash = fract(UV.x * segments - TIME * 0.15);
  float gap = smoothstep(0.0, 0.08, dash) * (1.0 - smoothstep(0.62, 0.7, dash));
  float a = edge * mix(0.35, 1.0, gap);
  ALBEDO = to_linear(tint.rgb) * (1.0 + 0.6 * across);
  ALPHA = clamp(a * tint.a, 0.0, 1.0);
}
