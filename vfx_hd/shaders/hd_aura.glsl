// A layered-effect flame on an open tube or cone: `tongues` flame tongues around it that rise at
// `rise` and turn by `twist` along the height, fading over the top `top_fade` of it; `fill`
// says how solid the body is between its glowing rims.
#pragma zerav unshaded blend_add cull_disabled no_depth_write
uniform vec3 main_color = vec3(1.0, 0.45, 0.15);
uniform vec3 core_color = vec3(1.0, 0.95, 0.8);
uniform float intensity = 1.3;
uniform float rise = 1.6;
uniform float tongues = 5.0;
uniform float twist = 0.3;
uniform float top_fade = 0.4;
uniform float fill = 0.5;
uniform float alpha = 1.0;
uniform bool clear_on = false;
uniform vec3 clear_pos = vec3(0.0, 0.0, 0.0);

float hd_hash(vec2 p) {
  return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}
float hd_noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(hd_hash(i), hd_hash(i + vec2(1.0, 0.0)), f.x),
             mix(hd_hash(i + vec2(0.0, 1.0)), hd_hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
float hd_clear(vec3 p) {
  if (!clear_on) return 1.0;
  vec3 d = p - clear_pos;
  return max(smoothstep(0.45, 1.4, length(d.xz)), smoothstep(2.2, 2.8, d.y));
}

#[fragment]
void fragment() {
  float up = 1.0 - UV.y;  // 0 at the foot, 1 at the top
  float around = UV.x * max(tongues, 1.0) + twist * up * 4.0;
  float n = hd_noise(vec2(around * 2.0, up * 3.0 - TIME * rise));
  float tongue = 0.5 + 0.5 * sin(around * 6.2831853 + n * 2.0);
  float facing = abs(dot(normalize(NORMAL), normalize(VIEW_DIR)));
  float rim = pow(1.0 - facing, 1.4);
  float body = mix(rim, 1.0, clamp(fill, 0.0, 1.0));
  float top = 1.0 - smoothstep(1.0 - max(top_fade, 0.01), 1.0, up + (n - 0.5) * 0.25);
  float flame = body * top * (0.45 + 0.55 * tongue) * (0.6 + 0.4 * n);
  vec3 c = mix(to_linear(main_color), to_linear(core_color), (1.0 - up) * tongue * 0.7);
  ALBEDO = c * intensity * (1.0 + rim);
  ALPHA = clamp(flame * alpha * hd_clear(WORLD_POSITION), 0.0, 1.0);
}
