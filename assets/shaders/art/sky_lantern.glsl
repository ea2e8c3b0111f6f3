// Paper sky lanterns: warm light brightest at the open foot, each lantern bobbing and
// flickering on a phase of its own, taken from where its instance stands.
#pragma zerav unshaded

#[vertex]
void vertex() {
  vec3 at = MODEL_MATRIX[3].xyz;
  float phase = dot(at, vec3(0.71, 0.13, 0.53));
  // 0 at the foot, 1 at the top (the mesh is 0.55 m tall, centred).
  COLOR = vec4(clamp(VERTEX.y / 0.55 + 0.5, 0.0, 1.0), fract(phase * 0.159), 0.0, 1.0);
  VERTEX.y += sin(TIME * 0.6 + phase) * 0.3;
}

#[fragment]
void fragment() {
  float h = COLOR.r;
  float flicker = 0.86 + 0.14 * sin(TIME * 7.0 + COLOR.g * 40.0);
  vec3 warm = mix(vec3(1.0, 0.78, 0.4), vec3(0.9, 0.32, 0.08), h);
  ALBEDO = warm * (1.3 + 1.2 * (1.0 - h)) * flicker;
}
