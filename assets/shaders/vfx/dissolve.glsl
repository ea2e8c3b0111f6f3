// A body burning away: its own colour and texture, eaten by a cloudy noise as `progress` runs
// from 0 (whole) to 1 (gone), with a glowing ember rim along the edge that is being eaten.
// A merged figure carries each part's colour in its vertices (COLOR.rgb, sRGB): `vertex_albedo`
// 1 takes it instead of `albedo` and the texture.
uniform vec4 albedo = vec4(0.75, 0.72, 0.78, 1.0);
uniform float vertex_albedo = 0.0;
uniform sampler2D albedo_texture;
uniform float progress = 0.0;
uniform vec3 ember = vec3(1.0, 0.55, 0.2);

float hash3(vec3 p) {
  p = fract(p * 0.3183099 + 0.1);
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}

float noise3(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(hash3(i), hash3(i + vec3(1, 0, 0)), f.x),
                 mix(hash3(i + vec3(0, 1, 0)), hash3(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(hash3(i + vec3(0, 0, 1)), hash3(i + vec3(1, 0, 1)), f.x),
                 mix(hash3(i + vec3(0, 1, 1)), hash3(i + vec3(1, 1, 1)), f.x), f.y),
             f.z);
}

#[fragment]
void fragment() {
  vec3 p = WORLD_POSITION * 5.0;
  float n = 0.5 * noise3(p) + 0.3 * noise3(p * 2.3 + 5.1) + 0.2 * noise3(p * 5.1 + 1.7);
  // The layered noise gathers around 0.5: spread it over 0..1 so the burn runs the whole time.
  n = clamp((n - 0.3) / 0.4, 0.0, 1.0);
  // Stretched a little past 0..1 so progress 0 keeps every fragment and 1 none.
  float cut = progress * 1.1 - 0.05;
  if (n < cut) discard;
  vec4 c = albedo * texture(albedo_texture, UV);
  ALBEDO = to_linear(mix(c.rgb, COLOR.rgb, vertex_albedo));
  float edge = 1.0 - smoothstep(0.0, 0.08, n - cut);
  EMISSION = to_linear(ember) * edge * 3.0 * step(0.001, progress);
  ROUGHNESS = 0.9;
}
