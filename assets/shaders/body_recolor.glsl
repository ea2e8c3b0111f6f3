// Repaints a hero rig's colour texture from a look code, once per change of look: the robe's
// hue turns by `hue`, its saturation and value scale by `sat` and `val`; texels that read as
// skin take the `skin` tone (0 pale .. 1 deep); dark, low-saturation texels read as hair and
// take `hair` by its alpha.
uniform sampler2D source;
uniform float hue = 0.0;
uniform float sat = 1.0;
uniform float val = 1.0;
uniform float skin = 0.0;
uniform vec4 hair = vec4(0.0);

vec3 to_hsv(vec3 c) {
  vec4 k = vec4(0.0, -1.0 / 3.0, 2.0 / 3.0, -1.0);
  vec4 p = mix(vec4(c.bg, k.wz), vec4(c.gb, k.xy), step(c.b, c.g));
  vec4 q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  float e = 1.0e-10;
  return vec3(abs(q.z + (q.w - q.y) / (6.0 * d + e)), d / (q.x + e), q.x);
}

vec3 to_rgb(vec3 c) {
  vec3 p = abs(fract(c.xxx + vec3(1.0, 2.0 / 3.0, 1.0 / 3.0)) * 6.0 - 3.0);
  return c.z * mix(vec3(1.0), clamp(p - 1.0, 0.0, 1.0), c.y);
}

#[fragment]
void fragment() {
  vec4 texel = texture(source, UV);
  vec3 hsv = to_hsv(texel.rgb);
  // Skin: warm hues of middling saturation and fair brightness.
  float warm = 1.0 - smoothstep(0.03, 0.09, abs(hsv.x - 0.07));
  float is_skin = warm * smoothstep(0.15, 0.3, hsv.y) * (1.0 - smoothstep(0.65, 0.8, hsv.y)) *
                  smoothstep(0.35, 0.5, hsv.z);
  float is_hair = (1.0 - smoothstep(0.12, 0.22, hsv.z)) * (1.0 - smoothstep(0.25, 0.4, hsv.y));
  vec3 robe = to_rgb(vec3(fract(hsv.x + hue), clamp(hsv.y * sat, 0.0, 1.0),
                          clamp(hsv.z * val, 0.0, 1.0)));
  vec3 tone = mix(vec3(0.96, 0.8, 0.68), vec3(0.45, 0.3, 0.22), clamp(skin, 0.0, 1.0));
  vec3 skin_col = tone * (0.55 + 0.6 * hsv.z);
  vec3 hair_col = hair.rgb * (0.6 + 2.0 * hsv.z);
  vec3 col = mix(robe, skin_col, is_skin);
  col = mix(col, hair_col, is_hair * hair.a * (1.0 - is_skin));
  ALBEDO = col;
  ALPHA = texel.a;
}
