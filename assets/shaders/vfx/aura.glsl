// An energy column: an open tube glowing in `tint`, brightest at its rim (seen edge on) and
// toward its foot, with faint bands rising up it, as bright as `strength` (nothing at 0).
#pragma zerav unshaded blend_add cull_disabled no_depth_write
uniform vec4 tint = vec4(0.54, 0.33, 0.94, 1.0);
uniform float strength = 1.0;

#[fragment]
void fragment() {
  if (strength <= 0.0) discard;
  float up = 1.0 - UV.y;  // 0 at the foot, 1 at the top
  float facing = abs(dot(normalize(NORMAL), normalize(VIEW_DIR)));
  float rim = pow(1.0 - facing, 1.5);
  float rise = 0.75 + 0.25 * sin((up * 9.0 - TIME * 2.2) * 6.2831853 * 0.5);
  float fade = (1.0 - smoothstep(0.25, 1.0, up)) * smoothstep(0.0, 0.04, up);
  float a = (0.25 + 0.75 * rim) * rise * fade;
  ALBEDO = to_linear(tint.rgb) * (1.0 + rim);
  ALPHA = clamp(a * strength * tint.a, 0.0, 1.0);
}
