// Grass tufts: blades sway with the wind, dark at the root and sunlit at the tip, the tone
// drifting over the ground by a noise texture. Lit as if every blade faced the sky.
#pragma zerav cull_disabled
uniform sampler2D grain;
// Linear colours.
uniform vec3 root_color = vec3(0.0177, 0.0707, 0.0063);
uniform vec3 tip_color = vec3(0.2684, 0.4854, 0.0707);
uniform vec3 dry_color = vec3(0.4854, 0.4009, 0.1056);

#[vertex]
void vertex() {
  vec3 at = MODEL_MATRIX[3].xyz;
  float gust = sin(TIME * 1.7 + at.x * 0.21 + at.z * 0.17) * 0.5 + 0.5;
  float bend = UV.y * UV.y * (0.05 + 0.07 * gust);
  VERTEX.x += bend * 0.8;
  VERTEX.z += bend * 0.5;
}

// Never glossy: no sharp reflection of the sky.
#define ZERAV_ROUGH

#[fragment]
void fragment() {
  float g = texture(grain, WORLD_POSITION.xz * 0.03).r;
  vec3 tip = mix(tip_color, dry_color, smoothstep(0.55, 0.8, g));
  vec3 c = mix(root_color, tip, smoothstep(0.0, 1.0, UV.y));
  ALBEDO = c * COLOR.rgb * INSTANCE_COLOR.rgb;
  NORMAL = vec3(0.0, 1.0, 0.0);
  ROUGHNESS = 0.9;
  METALLIC = 0.0;
}
