// The target ring on the ground: a bright band near the square's edge with a soft glow inside
// it and four short marks turning slowly around it, all in `tint`.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform vec4 tint = vec4(1.0, 0.35, 0.24, 1.0);

#[fragment]
void fragment() {
  vec2 c = UV * 2.0 - 1.0;
  float r = length(c);
  if (r > 1.0) discard;
  float band = 1.0 - smoothstep(0.03, 0.07, abs(r - 0.82));
  float glow = smoothstep(0.45, 0.82, r) * (1.0 - smoothstep(0.82, 0.98, r)) * 0.35;
  float a = atan(c.y, c.x) + TIME * 0.8;
  float tick = (1.0 - smoothstep(0.1, 0.16, abs(fract(a * 4.0 / 6.2831853) - 0.5)));
  float marks = tick * (1.0 - smoothstep(0.03, 0.06, abs(r - 0.93)));
  float shape = max(band, max(glow, marks));
  ALBEDO = to_linear(tint.rgb) * (1.0 + 0.5 * band);
  ALPHA = clamp(shape * tint.a * 0.9, 0.0, 1.0);
}
