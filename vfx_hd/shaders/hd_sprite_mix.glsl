// A layered-effect sprite on a quad, blended by its coverage: one of eight shapes (0 glow, 1 spark,
// 2 smoke, 3 petal, 4 talisman, 5 shard, 6 star with `rays` rays, 7 ember) in `tint` with a
// `core_color` heart. Billboard 1 faces the camera, 2 keeps the long axis along the motion.
// On a particle emitter (`particle_life`) the particle's age takes its size from `size_start`
// to `size_end` and fades it out after `fade_from` of its life.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform int shape = 0;
uniform vec3 tint = vec3(1.0, 0.7, 0.3);
uniform vec3 core_color = vec3(1.0, 1.0, 1.0);
uniform float intensity = 2.2;
uniform bool particle_life = false;
uniform int billboard = 1;
uniform float size_start = 1.0;
uniform float size_end = 1.0;
uniform float stretch = 1.0;
uniform float fade_from = 0.5;
uniform float rays = 6.0;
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
// The talisman's ink: a frame and a few strokes.
float hd_line_glyph(vec2 p) {
  float frame = step(0.38, abs(p.x)) + step(0.78, abs(p.y));
  float strokes = step(abs(p.x), 0.06) * step(abs(p.y), 0.6) + step(abs(p.y - 0.3), 0.05) * step(abs(p.x), 0.25) +
                  step(abs(p.y + 0.2), 0.05) * step(abs(p.x), 0.3);
  return clamp(frame + strokes, 0.0, 1.0);
}
// Coverage (x) and heat (y) of a shape at p in -1..1.
vec2 hd_shape(vec2 p, float seed) {
  float r = length(p);
  if (shape == 1) {
    float w = exp(-p.x * p.x * 9.0) * (1.0 - smoothstep(0.6, 1.0, abs(p.y)));
    return vec2(w, exp(-p.x * p.x * 40.0) * (1.0 - abs(p.y)));
  }
  if (shape == 2) {
    float n = hd_noise(p * 2.5 + seed * 17.0 + TIME * 0.3);
    float c = (1.0 - smoothstep(0.3, 1.0, r)) * (0.55 + 0.45 * n);
    return vec2(c, 0.0);
  }
  if (shape == 3) {
    vec2 q = vec2(p.x * 1.8, p.y);
    float c = 1.0 - smoothstep(0.7, 0.9, length(q) + abs(p.y) * 0.25);
    return vec2(c, c * (1.0 - r) * 0.5);
  }
  if (shape == 4) {
    float c = step(abs(p.x), 0.5) * step(abs(p.y), 0.9);
    float glyph = hd_line_glyph(p);
    return vec2(c, glyph * c);
  }
  if (shape == 5) {
    float d = abs(p.x) * 1.7 + abs(p.y);
    float c = 1.0 - smoothstep(0.8, 1.0, d);
    return vec2(c, pow(c, 3.0));
  }
  if (shape == 6) {
    float ang = atan(p.y, p.x);
    float ray = pow(abs(cos(ang * max(rays, 1.0) * 0.5)), 24.0) * (1.0 - smoothstep(0.0, 1.0, r));
    float glow = exp(-r * r * 10.0);
    return vec2(clamp(ray + glow, 0.0, 1.0), exp(-r * r * 40.0));
  }
  if (shape == 7) {
    float flicker = 0.7 + 0.3 * sin(TIME * 23.0 + seed * 40.0);
    float c = exp(-r * r * 7.0) * flicker;
    return vec2(c, exp(-r * r * 30.0));
  }
  return vec2(exp(-r * r * 4.5) * (1.0 - smoothstep(0.8, 1.0, r)), exp(-r * r * 22.0));
}

#[vertex]
void vertex() {
  float life = particle_life ? INSTANCE_CUSTOM.x : 0.0;
  float s = particle_life ? mix(size_start, size_end, life) : size_start;
  VERTEX.xy *= s;
  VERTEX.y *= stretch;
  vec3 sx = MODEL_MATRIX[0].xyz;
  vec3 sy = MODEL_MATRIX[1].xyz;
  float lx = length(sx);
  float ly = length(sy);
  vec3 right = zerav_inv_view[0].xyz;
  vec3 up = zerav_inv_view[1].xyz;
  vec3 back = zerav_inv_view[2].xyz;
  if (billboard == 2) {
    vec3 axis = ly > 1e-6 ? sy / ly : up;
    vec3 side = cross(axis, back);
    float sl = length(side);
    side = sl > 1e-5 ? side / sl : right;
    MODEL_MATRIX[0] = vec4(side * lx, 0.0);
    MODEL_MATRIX[1] = vec4(axis * ly, 0.0);
    MODEL_MATRIX[2] = vec4(cross(side, axis) * lx, 0.0);
  } else if (billboard == 1) {
    // A roll about the facing axis rides in the x axis, as the particles give it.
    vec2 spin = length(sx.xy) > 1e-6 ? sx.xy / length(sx.xy) : vec2(1.0, 0.0);
    MODEL_MATRIX[0] = vec4((right * spin.x + up * spin.y) * lx, 0.0);
    MODEL_MATRIX[1] = vec4((up * spin.x - right * spin.y) * ly, 0.0);
    MODEL_MATRIX[2] = vec4(back * lx, 0.0);
  }
}

#[fragment]
void fragment() {
  vec2 p = UV * 2.0 - 1.0;
  float seed = particle_life ? INSTANCE_CUSTOM.y : 0.0;
  vec2 k = hd_shape(p, seed);
  float life = particle_life ? INSTANCE_CUSTOM.x : 0.0;
  float fade = particle_life ? 1.0 - smoothstep(fade_from, 1.0, life) : 1.0;
  fade *= particle_life ? smoothstep(0.0, 0.04, life) : 1.0;
  vec3 c = mix(to_linear(tint), to_linear(core_color), clamp(k.y, 0.0, 1.0));
  ALBEDO = c * intensity;
  ALPHA = clamp(k.x * fade * alpha * hd_clear(WORLD_POSITION), 0.0, 1.0);
}
