// A glowing rune laid flat on the ground: two rings with a band of glyph strokes between them,
// a slowly turning star of spokes inside and a soft glow over the whole disc, in `tint`, as
// bright as `strength` (nothing at 0). Drawn on a square; outside the disc nothing shows.
#pragma zerav unshaded blend_add cull_disabled no_depth_write
uniform vec4 tint = vec4(0.62, 0.89, 1.0, 1.0);
uniform float strength = 1.0;

float band(float r, float at, float half_width) {
  return 1.0 - smoothstep(half_width * 0.5, half_width, abs(r - at));
}

#[fragment]
void fragment() {
  vec2 c = UV * 2.0 - 1.0;
  float r = length(c);
  if (r > 1.0 || strength <= 0.0) discard;
  float a = atan(c.y, c.x);
  float turn = TIME * 0.35;

  float rings = band(r, 0.93, 0.035) + band(r, 0.66, 0.025) + 0.6 * band(r, 0.3, 0.02);
  // Glyph strokes in the band between the rings: twelve short marks, every other one split.
  float cell = fract((a + turn) * 12.0 / 6.2831853);
  float mark = 1.0 - smoothstep(0.05, 0.09, abs(cell - 0.5));
  float split = step(0.5, fract((a + turn) * 6.0 / 6.2831853)) * band(r, 0.795, 0.02);
  float glyphs = (mark * band(r, 0.795, 0.09) + split) * step(0.69, r) * step(r, 0.9);
  // Six spokes turning the other way, fading toward the centre.
  float spoke = 1.0 - smoothstep(0.015, 0.035, abs(sin((a - turn * 1.6) * 3.0)) * r);
  float star = spoke * smoothstep(0.08, 0.3, r) * step(r, 0.66) * 0.55;
  float glow = (1.0 - smoothstep(0.0, 1.0, r)) * 0.28;

  float shape = clamp(rings + glyphs + star + glow, 0.0, 1.6);
  float fade_edge = 1.0 - smoothstep(0.96, 1.0, r);
  ALBEDO = to_linear(tint.rgb) * (0.9 + 0.8 * shape);
  ALPHA = clamp(shape * fade_edge * strength * tint.a, 0.0, 1.0);
}
