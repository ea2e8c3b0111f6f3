// A layered-effect ribbon (slash crescent or helix): drawn along its length (UV.x) up to
// `progress`, its body from the trailing `tail_color` to `main_color`, a `core_color` band near
// the cutting edge, soft edges `edge_width` wide, eaten away by noise as `dissolve` rises.
#pragma zerav unshaded blend_add cull_disabled no_depth_write
uniform vec3 core_color = vec3(1.0, 1.0, 1.0);
uniform vec3 main_color = vec3(1.0, 0.55, 0.2);
uniform vec3 tail_color = vec3(0.55, 0.25, 1.0);
uniform float intensity = 2.4;
uniform float edge_width = 0.22;
uniform float progress = 0.0;
uniform float dissolve = 0.0;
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
// Thins the effect out around the local player, so an own strike never hides its caster.
float hd_clear(vec3 p) {
  if (!clear_on) return 1.0;
  vec3 d = p - clear_pos;
  return max(smoothstep(0.45, 1.4, length(d.xz)), smoothstep(2.2, 2.8, d.y));
}

#[fragment]
void fragment() {
  float u = UV.x;
  float v = UV.y;
  if (u > progress) discard;
  float front = smoothstep(progress - 0.18, progress, u);  // the leading edge burns hottest
  float edge = smoothstep(0.0, max(edge_width, 0.01), min(v, 1.0 - v) * 2.0);
  float n = hd_noise(vec2(u * 16.0 - TIME * 3.0, v * 4.0));
  float keep = smoothstep(dissolve - 0.12, dissolve, n * 0.8 + (1.0 - u) * 0.2);
  vec3 body = mix(tail_color, main_color, smoothstep(0.0, 0.55, u));
  float core = pow(max(1.0 - abs(v - 0.72) * 3.0, 0.0), 2.0);
  vec3 c = mix(to_linear(body), to_linear(core_color), clamp(core + front * 0.5, 0.0, 1.0));
  ALBEDO = c * intensity * (0.8 + 0.4 * n);
  float tail_fade = smoothstep(0.0, 0.3, u);
  ALPHA = clamp(edge * keep * tail_fade * alpha * hd_clear(WORLD_POSITION), 0.0, 1.0);
}
