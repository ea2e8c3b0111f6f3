// The world's sky. With "dusk" at 1 a golden hour: deep blue overhead warming to amber at the
// horizon, a glow and a soft sun disc toward "sun_direction", clouds lit from below by it. At 0 a
// violet night with stars, a pale moon where the sun last stood and clouds catching its light.
// Below the horizon the haze gives way to dark, earthy far ground.
uniform sampler2D clouds;
uniform float dusk = 0.0;
uniform vec3 sun_direction = vec3(0.768, 0.225, -0.6);

float sky_hash(vec3 p) {
  p = fract(p * vec3(443.897, 441.423, 437.195));
  p += dot(p, p.yzx + 19.19);
  return fract((p.x + p.y) * p.z);
}

#[fragment]
void fragment() {
  vec3 d = normalize(EYEDIR);
  vec3 s = length(sun_direction) > 0.001 ? normalize(sun_direction) : vec3(0.0, 1.0, 0.0);
  float up = clamp(d.y, -1.0, 1.0);
  float above = max(up, 0.0);
  float toward = max(dot(d, s), 0.0);
  // How much of the horizon's warmth lies on the sun's side of the sky.
  float side = 0.5 + 0.5 * dot(normalize(vec2(d.x, d.z) + 1e-5), normalize(vec2(s.x, s.z) + 1e-5));

  // Golden hour.
  vec3 zenith_d = vec3(0.055, 0.12, 0.30);
  vec3 mid_d = vec3(0.26, 0.33, 0.52);
  vec3 horizon_d = mix(vec3(0.78, 0.52, 0.42), vec3(1.05, 0.58, 0.24), side);
  vec3 day = mix(horizon_d, mid_d, smoothstep(0.0, 0.28, above));
  day = mix(day, zenith_d, smoothstep(0.25, 0.95, above));
  day += vec3(1.2, 0.62, 0.25) * pow(toward, 6.0) * 0.55 * (1.0 - smoothstep(0.0, 0.5, above));
  day += vec3(1.4, 0.85, 0.5) * pow(toward, 64.0) * 0.9;
  day += vec3(6.0, 4.4, 2.6) * smoothstep(0.9994, 0.9998, toward);

  // Night.
  vec3 zenith_n = vec3(0.012, 0.012, 0.045);
  vec3 horizon_n = mix(vec3(0.13, 0.06, 0.2), vec3(0.2, 0.1, 0.24), side);
  vec3 night = mix(horizon_n, vec3(0.05, 0.03, 0.12), smoothstep(0.0, 0.35, above));
  night = mix(night, zenith_n, smoothstep(0.3, 1.0, above));
  vec3 cell = floor(d * 420.0);
  float star = step(0.9965, sky_hash(cell)) * smoothstep(0.05, 0.3, above);
  float twinkle = 0.6 + 0.4 * sin(TIME * 2.3 + sky_hash(cell + 3.1) * 40.0);
  night += vec3(0.8, 0.78, 1.0) * star * twinkle * 1.6;
  night += vec3(0.5, 0.45, 0.7) * pow(toward, 24.0) * 0.25;
  night += vec3(1.6, 1.6, 1.9) * smoothstep(0.99965, 0.99985, toward);

  vec3 sky = mix(night, day, clamp(dusk, 0.0, 1.0));

  // Clouds: a noise layer on a high plane, thinned toward the horizon.
  if (up > 0.0) {
    vec2 at = d.xz / (d.y + 0.12) * 0.32 + vec2(TIME * 0.0015, TIME * 0.0006);
    float n = texture(clouds, at).r * 0.65 + texture(clouds, at * 2.7 + 0.37).r * 0.35;
    float cover = smoothstep(0.5, 0.74, n) * smoothstep(0.02, 0.22, up);
    vec3 lit_d = mix(vec3(0.5, 0.36, 0.42), vec3(1.25, 0.74, 0.42), toward * 0.7 + 0.3 * side);
    vec3 lit_n = mix(vec3(0.06, 0.04, 0.11), vec3(0.22, 0.18, 0.3), pow(toward, 3.0));
    vec3 cloud = mix(lit_n, lit_d, clamp(dusk, 0.0, 1.0));
    sky = mix(sky, cloud, cover * 0.85);
  }

  // Under the horizon: the far ground fading out of the haze, earthy and dark.
  vec3 haze = mix(horizon_n * 0.5, vec3(0.42, 0.3, 0.16), clamp(dusk, 0.0, 1.0));
  vec3 earth = mix(vec3(0.012, 0.014, 0.02), vec3(0.07, 0.08, 0.035), clamp(dusk, 0.0, 1.0));
  vec3 below = mix(haze, earth, smoothstep(0.0, 0.25, -up));
  ALBEDO = up >= 0.0 ? sky : below;
}
