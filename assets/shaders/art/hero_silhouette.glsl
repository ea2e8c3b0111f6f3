// The hero seen through what covers it: a pale rim over the body's own surfaces, drawn after
// and over everything else, without a depth test.
#pragma zerav unshaded blend_alpha no_depth_test no_depth_write
uniform vec3 tint = vec3(0.62, 0.86, 1.0);

#[fragment]
void fragment() {
  float facing = abs(dot(normalize(NORMAL), normalize(VIEW_DIR)));
  float rim = 1.0 - facing;
  ALBEDO = to_linear(tint) * (0.55 + 0.9 * rim);
  ALPHA = 0.22 + 0.6 * rim * rim;
}
