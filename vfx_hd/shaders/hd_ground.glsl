// A layered-effect figure on a 2 x 2 m ground plane: mode 0 an expanding ring (`progress` its
// radius, `thickness` its line), mode 1 a scorch mark that burns in, mode 2 a sigil of
// `points` points that turns at `spin` and draws itself with `progress`, mode 3 a warning that
// fills to `progress`. `seed` varies the noise.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform int mode = 0;
uniform vec3 main_color = vec3(1.0, 0.6, 0.2);
uniform vec3 core_color = vec3(1.0, 1.0, 1.0);
uniform float intensity = 2.0;
uniform float thickness = 0.14;
uniform float points = 6.0;
uniform float spin = 0.5;
uniform float seed = 0.0;
uniform float progress = 0.0;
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
float hd_line(float x, float w) {
  return 1.0 - smoothstep(w * 0.5, w, abs(x));
}

#[fragment]
void fragment() {
  vec2 p = UV * 2.0 - 1.0;
  float r = length(p);
  float ang = atan(p.y, p.x);
  vec3 main = to_linear(main_color);
  vec3 core = to_linear(core_color);
  vec3 c = main;
  float a = 0.0;
  if (mode == 0) {
    float w = max(thickness, 0.02);
    float ring = hd_line(r - progress, w);
    float inner = smoothstep(progress - w * 3.0, progress, r) * step(r, progress) * 0.35;
    c = mix(main, core, ring * ring) * intensity;
    a = ring + inner;
  } else if (mode == 1) {
    float n = hd_noise(p * 4.0 + seed);
    float edge = 0.55 + 0.35 * progress + (n - 0.5) * 0.3;
    float mark = 1.0 - smoothstep(edge - 0.25, edge, r);
    float cracks = hd_line(hd_noise(p * 7.0 + seed * 3.0) - 0.5, 0.08) * mark;
    float heat = (1.0 - progress) * cracks;
    c = mix(main * 0.6, core * intensity, heat);
    a = mark * 0.85;
  } else if (mode == 2) {
    float turn = ang + TIME * spin;
    float k = max(points, 2.0);
    float sector = 6.2831853 / k;
    float fold = abs(mod(turn, sector) - sector * 0.5) / (sector * 0.5);  // 1 at a point
    float star = hd_line(r - (0.45 + 0.4 * fold * fold), 0.06);
    float outer = hd_line(r - 0.92, max(thickness * 0.5, 0.03));
    float inner = hd_line(r - 0.38, 0.03);
    float drawn = step(fract((ang + 3.14159265) / 6.2831853), progress + 0.001);
    float shape = max(max(star, outer), inner) * drawn * step(r, 1.0);
    c = mix(main, core, shape * 0.6) * intensity;
    a = shape;
  } else {
    float rim = hd_line(r - 0.96, 0.06);
    float fill = (1.0 - smoothstep(progress - 0.03, progress, r)) * step(r, 1.0);
    float front = hd_line(r - progress, 0.08) * step(r, 1.0);
    c = mix(main, core, front) * intensity;
    a = max(rim, max(fill * 0.35, front));
  }
  ALBEDO = c;
  ALPHA = clamp(a * alpha * hd_clear(WORLD_POSITION), 0.0, 1.0);
}
