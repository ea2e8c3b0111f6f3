// The glow over a struck body: a fresnel rim of `tint`, `power` sharp and `intensity` bright,
// gone when `fade` reaches 0. Drawn as an overlay over the body's own surfaces.
#pragma zerav unshaded blend_add no_depth_write
uniform vec3 tint = vec3(1.0, 0.9, 0.8);
uniform float power = 2.0;
uniform float intensity = 2.6;
uniform float fade = 1.0;

#[vertex]
void vertex() {
  VERTEX += NORMAL * 0.002;
}

#[fragment]
void fragment() {
  float facing = abs(dot(normalize(NORMAL), normalize(VIEW_DIR)));
  float rim = pow(1.0 - facing, power);
  ALBEDO = to_linear(tint) * (rim * intensity + 0.12) * fade;
  ALPHA = 1.0;
}
