// Stone that opens around the player: pixels near the line from the camera to `zerav_focus`
// (the player's chest) and in front of it dissolve by a dither, so a bridge or an arch between
// the camera and the player shows the player. With the focus far away (none) it is plain stone.
uniform vec3 albedo = vec3(0.55, 0.56, 0.6);  // sRGB
uniform sampler2D grain;                       // the kit's grain normal texture

#define ZERAV_ROUGH

// A 4 x 4 ordered dither threshold, 0..15/16.
float bayer2(vec2 a) {
  a = floor(a);
  return fract(dot(a, vec2(0.5, a.y * 0.75)));
}
float bayer4(vec2 a) {
  return bayer2(0.5 * a) * 0.25 + bayer2(a);
}

#[fragment]
void fragment() {
  vec3 eye = zerav_camera_position;
  vec3 seg = zerav_focus - eye;
  float span = length(seg);
  vec3 dir = seg / max(span, 0.0001);
  vec3 rel = WORLD_POSITION - eye;
  float along = dot(rel, dir);
  float off = length(rel - dir * along);
  // Open only in front of the focus, within a few metres of it and of the line to it.
  float near_focus = 1.0 - smoothstep(10.0, 14.0, span - along);
  float open = (1.0 - smoothstep(1.3, 2.4, off)) * near_focus *
               step(0.0, along) * step(along, span - 0.5) * step(-5000.0, zerav_focus.y);
  if (open > bayer4(FRAGCOORD.xy) + 0.03) discard;
  vec3 n = abs(NORMAL);
  vec2 uv = n.y > 0.6 ? WORLD_POSITION.xz : (n.x > n.z ? WORLD_POSITION.zy : WORLD_POSITION.xy);
  vec3 g = texture(grain, uv * 0.35).rgb;
  float shade = 0.82 + 0.36 * (g.r - 0.5) + 0.3 * (g.g - 0.5);
  ALBEDO = to_linear(albedo) * shade;
  ROUGHNESS = 0.92;
  METALLIC = 0.0;
}
