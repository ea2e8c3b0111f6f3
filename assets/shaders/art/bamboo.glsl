// Bamboo stalks: green culms, a pale swollen ring at each node (the top of every fifth of the
// stalk), faint lengthwise streaks, each segment brighter toward its node (the vertex colour)
// and each stalk its own shade (the instance colour). The stalk sways a little from its foot.

#[vertex]
void vertex() {
  float phase = dot(MODEL_MATRIX[3].xyz, vec3(0.31, 0.0, 0.27));
  // The mesh is a unit tube scaled to the stalk: sway in its own units, growing with height.
  VERTEX.x += sin(TIME * 0.9 + phase) * 0.35 * VERTEX.y * VERTEX.y;
}

#[fragment]
void fragment() {
  float seg = fract(UV.y * 5.0);
  float node = smoothstep(0.88, 0.95, seg) * (1.0 - smoothstep(0.97, 1.0, seg));
  float streak = 0.92 + 0.08 * sin(UV.x * 18.85);
  vec3 culm = vec3(0.11, 0.25, 0.045) * streak;
  vec3 ring = vec3(0.36, 0.42, 0.16);
  ALBEDO = mix(culm, ring, node) * COLOR.rgb * INSTANCE_COLOR.rgb;
  ROUGHNESS = 0.55;
  METALLIC = 0.0;
}
