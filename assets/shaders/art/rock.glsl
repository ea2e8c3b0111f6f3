// Rock, cliff and bark: grain and bumps projected along the world axes (the meshes carry no
// texture coordinates), darker strata bands by height, moss on faces turned up. Colours are
// linear; batched rocks carry their tone as the instance colour (merged ones as the vertex
// colour, white otherwise).
uniform sampler2D grain;  // red: grain; green: relief at twice the grain's frequency
uniform vec3 rock_color = vec3(0.2684, 0.2373, 0.2176);
uniform vec3 strata_color = vec3(0.119, 0.1056, 0.0993);
uniform float moss_amount = 0.5;
uniform float texture_scale = 0.35;
uniform float moss_bias = 0.0;

vec2 tri_sample(sampler2D tex, vec3 p, vec3 w) {
  return texture(tex, p.zy).rg * w.x + texture(tex, p.xz).rg * w.y + texture(tex, p.xy).rg * w.z;
}

// Never glossy: no sharp reflection of the sky.
#define ZERAV_ROUGH

#[fragment]
void fragment() {
  vec3 n = NORMAL;  // unit already
  // The fourth power as products: pow() costs a logarithm and an exponential per pixel.
  vec3 w = n * n;
  w *= w;
  w /= (w.x + w.y + w.z);
  vec3 p = WORLD_POSITION * texture_scale;
  // The grain and the relief at twice its frequency in one set of reads.
  vec2 gb = tri_sample(grain, p, w);
  float g = gb.r;
  float fine = tri_sample(grain, p * 4.3, w).r;
  // Strata: soft bands along the height, broken by the grain.
  float band = smoothstep(0.35, 0.65, fract(WORLD_POSITION.y * texture_scale * 1.7 + g * 0.8));
  vec3 base = mix(rock_color, strata_color, band * 0.6);
  base *= 0.78 + 0.34 * fine;
  // Moss where the face looks up; the bias lets it climb steeper faces.
  float up = n.y + moss_bias;
  float moss = smoothstep(0.55, 0.85, up + (g - 0.5) * 0.5) * moss_amount;
  vec3 moss_color = vec3(0.0872, 0.1726, 0.029) * (0.8 + 0.4 * g);
  // The relief shades the surface a little without a tangent frame.
  float bump = gb.g;
  ALBEDO = mix(base, moss_color, clamp(moss, 0.0, 1.0)) * (0.85 + 0.3 * bump) * INSTANCE_COLOR.rgb * COLOR.rgb;
  ROUGHNESS = mix(0.88, 0.95, moss);
  METALLIC = 0.0;
}
