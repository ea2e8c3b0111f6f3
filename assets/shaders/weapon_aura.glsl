// The skin's chi drawn over a weapon: a fresnel edge of the `tone` colour that flows along the
// weapon in slow bands, added over the blade's own surface.
#pragma zerav unshaded blend_add no_depth_write
uniform vec3 tone = vec3(0.5, 0.8, 1.0);

#[vertex]
void vertex() {
  // A hair outward, so the overlay never fights the blade's own depth.
  VERTEX += NORMAL * 0.0015;
}

#[fragment]
void fragment() {
  float facing = abs(dot(normalize(NORMAL), normalize(VIEW_DIR)));
  float edge = pow(1.0 - facing, 2.2);
  float flow = 0.5 + 0.5 * sin(WORLD_POSITION.y * 18.0 - TIME * 3.2 +
                               sin(WORLD_POSITION.x * 7.0 + TIME * 1.3));
  vec3 chi = to_linear(tone);
  ALBEDO = chi * (0.35 * edge + 0.45 * edge * flow + 0.08 * flow);
  ALPHA = 1.0;
}
