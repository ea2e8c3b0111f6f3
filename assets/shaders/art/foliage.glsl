// Leaf cards of bushes and tree crowns: a leaf cut out of each card, shaded from the tint at its
// base to the tip colour at its end, lighter where the card sits high (the instance shade).
// With petals the leaves become five-petal blossoms.
#pragma zerav cull_disabled
uniform vec3 tint = vec3(0.28, 0.45, 0.2);
uniform vec3 tip = vec3(0.55, 0.7, 0.3);
uniform float petals = 0.0;

#[vertex]
void vertex() {
  // A slow sway, stronger at the card's far edge.
  float phase = dot(MODEL_MATRIX[3].xyz, vec3(0.37, 0.0, 0.23)) + VERTEX.x * 1.7;
  VERTEX.x += sin(TIME * 1.3 + phase) * 0.03 * UV.y;
}

#[fragment]
void fragment() {
  vec2 c = UV * 2.0 - 1.0;
  float r = length(c);
  float shape;
  if (petals > 0.5) {
    float a = atan(c.y, c.x);
    shape = 0.62 + 0.3 * cos(a * 5.0);
  } else {
    // An almond leaf: narrow at both ends along the card's height.
    shape = 0.95 - abs(c.y) * 0.35 - c.x * c.x * 0.15;
    r = length(vec2(c.x * 1.6, c.y));
  }
  if (r > shape) discard;
  float along = clamp(UV.y, 0.0, 1.0);
  vec3 base = mix(to_linear(tint), to_linear(tip), along * 0.85);
  if (petals > 0.5) base = mix(to_linear(tip), to_linear(tint), smoothstep(0.0, 0.45, r));
  // A faint vein down the middle of a leaf.
  float vein = petals > 0.5 ? 0.0 : (1.0 - smoothstep(0.0, 0.06, abs(c.x))) * 0.15;
  ALBEDO = base * (1.0 - vein) * INSTANCE_COLOR.rgb;
  ROUGHNESS = 0.8;
  METALLIC = 0.0;
  RIM = 0.25;
  RIM_TINT = 0.6;
}
