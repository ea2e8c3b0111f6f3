// A layered-effect stroke on a unit ribbon along +z: the vertex stage turns the ribbon to the
// camera and widens it to `width`; mode 1 is a straight beam with a glowing core, mode 0 a
// jagged bolt whose zigzag (`jag`) follows `seed`. It shows between `tail` and `head`.
#pragma zerav unshaded blend_add cull_disabled no_depth_write
uniform int mode = 1;
uniform vec3 main_color = vec3(0.5, 0.7, 1.0);
uniform vec3 core_color = vec3(1.0, 1.0, 1.0);
uniform float intensity = 3.0;
uniform float width = 0.35;
uniform float glow_pow = -1.0;
uniform float head = 1.0;
uniform float tail = 0.0;
uniform float jag = 0.7;
uniform float seed = 0.0;
uniform float alpha = 1.0;
uniform bool clear_on = false;
uniform vec3 clear_pos = vec3(0.0, 0.0, 0.0);

float hd_hash1(float x) {
  return fract(sin(x * 91.345 + seed * 437.58) * 43758.5453);
}
float hd_clear(vec3 p) {
  if (!clear_on) return 1.0;
  vec3 d = p - clear_pos;
  return max(smoothstep(0.45, 1.4, length(d.xz)), smoothstep(2.2, 2.8, d.y));
}

#[vertex]
void vertex() {
  vec3 origin = MODEL_MATRIX[3].xyz;
  vec3 axis = MODEL_MATRIX[2].xyz;
  float along = VERTEX.z;
  vec3 p = origin + axis * along;
  vec3 side = cross(axis, zerav_camera_position - p);
  float sl = length(side);
  side = sl > 1e-5 ? side / sl : normalize(MODEL_MATRIX[0].xyz);
  if (mode == 0) {
    // A zigzag across the stroke, fixed at both ends; each vertex pair shares its offset.
    float k = floor(along * 24.0 + 0.5);
    float off = (hd_hash1(k) - 0.5) * 2.0 * jag * sin(3.14159265 * along);
    p += side * off * min(length(axis) * 0.06, 1.2);
  }
  // The ribbon is drawn twice as wide as the stroke, the outer half for the glow.
  VERTEX = p + side * (VERTEX.x * width * 2.0);
  MODEL_MATRIX = mat4(1.0);
}

#[fragment]
void fragment() {
  float u = UV.x;
  if (u > head || u < tail) discard;
  float ends = smoothstep(tail, tail + 0.04, u) * (1.0 - smoothstep(head - 0.04, head, u));
  float d = abs(UV.y - 0.5) * 2.0;  // 0 at the centre line, 1 at the glow's edge
  float gp = glow_pow < 0.0 ? (mode == 0 ? 3.0 : 1.6) : glow_pow;
  float glow = pow(max(1.0 - d, 0.0), gp);
  float core = exp(-d * d * (mode == 0 ? 90.0 : 60.0));
  // The body in its own colour; only the thin core runs white hot.
  vec3 c = to_linear(main_color) * glow * 0.55 + to_linear(core_color) * core * 0.45;
  ALBEDO = c * intensity;
  ALPHA = clamp((glow * 0.6 + core) * ends * alpha * hd_clear(WORLD_POSITION), 0.0, 1.0);
}
