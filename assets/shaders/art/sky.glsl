// The world's sky. With "dusk" at 1 a golden hour: deep blue overhead warming to amber at the
// horizon, a glow and a soft sun disc toward "sun_direction", clouds lit from below by it. At 0 a
// violet night with stars, a pale moon where the sun last stood and clouds catching its light.
// Below the horizon the haze gives way to dark, earthy far ground.
//
// Day and night are one gradient whose colours and edges "dusk" picks (a software rasterizer
// runs every branch and both halves of a mix, so the sky is worked out once); powers are
// products, since pow() is a logarithm and an exponential per pixel there.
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
  vec3 d = EYEDIR;
  vec3 s = normalize(sun_direction + vec3(0.0, 1e-6, 0.0));
  float k = clamp(dusk, 0.0, 1.0);
  float up = clamp(d.y, -1.0, 1.0);
  // How much of the horizon's warmth lies on the sun's side of the sky.
  vec2 h = d.xz + 1e-5;
  vec2 sh = normalize(s.xz + 1e-5);
  float side = 0.5 + 0.5 * dot(h, sh) * inversesqrt(dot(h, h));

  // Under the horizon: the far ground fading out of the haze, earthy and dark.
  vec3 haze = mix(mix(vec3(0.13, 0.06, 0.2), vec3(0.2, 0.1, 0.24), side) * 0.5,
                  vec3(0.42, 0.3, 0.16), k);
  vec3 earth = mix(vec3(0.012, 0.014, 0.02), vec3(0.07, 0.08, 0.035), k);
  vec3 below = mix(haze, earth, smoothstep(0.0, 0.25, -up));
#ifdef ZERAV_SKY_BELOW_HORIZON
  // Drawn only where every direction points under the horizon.
  ALBEDO = below;
#else
  float above = max(up, 0.0);
  float t = max(dot(d, s), 0.0);
  float t2 = t * t, t3 = t2 * t, t4 = t2 * t2, t8 = t4 * t4, t16 = t8 * t8;
  float t6 = t4 * t2, t24 = t16 * t8, t64 = t16 * t16 * t16 * t16;

  // Golden hour (k = 1) or night (k = 0): horizon, middle and zenith colours and their edges.
  vec3 horizon = mix(mix(vec3(0.13, 0.06, 0.2), vec3(0.78, 0.52, 0.42), k),
                     mix(vec3(0.2, 0.1, 0.24), vec3(1.05, 0.58, 0.24), k), side);
  vec3 sky = mix(horizon, mix(vec3(0.05, 0.03, 0.12), vec3(0.26, 0.33, 0.52), k),
                 smoothstep(0.0, mix(0.35, 0.28, k), above));
  sky = mix(sky, mix(vec3(0.012, 0.012, 0.045), vec3(0.055, 0.12, 0.30), k),
            smoothstep(mix(0.3, 0.25, k), mix(1.0, 0.95, k), above));
  // The glow around the sun (low and wide, then tight) or the moon's faint halo.
  sky += vec3(1.2, 0.62, 0.25) * (0.55 * k) * t6 * (1.0 - smoothstep(0.0, 0.5, above));
  sky += vec3(1.4, 0.85, 0.5) * (0.9 * k) * t64;
  sky += vec3(0.5, 0.45, 0.7) * (0.25 * (1.0 - k)) * t24;
  // The sun's disc or the moon's.
  sky += mix(vec3(1.6, 1.6, 1.9), vec3(6.0, 4.4, 2.6), k) *
         smoothstep(mix(0.99965, 0.9994, k), mix(0.99985, 0.9998, k), t);
  // Stars at night: one cell in ~300 lit, twinkling at its own phase (a triangle wave, eased).
  float cell = sky_hash(floor(d * 420.0));
  float star = step(0.9965, cell) * smoothstep(0.05, 0.3, above) * (1.0 - k);
  float wave = abs(fract(TIME * 0.366 + cell * 1837.0) * 2.0 - 1.0);
  float twinkle = 0.2 + 0.8 * wave * wave * (3.0 - 2.0 * wave);
  sky += vec3(0.8, 0.78, 1.0) * (star * twinkle * 1.6);

  // Clouds: a noise layer on a high plane, thinned toward the horizon.
  vec2 at = d.xz / (max(d.y, 0.0) + 0.12) * 0.32 + vec2(TIME * 0.0015, TIME * 0.0006);
  float n = texture(clouds, at).r * 0.65 + texture(clouds, at * 2.7 + 0.37).r * 0.35;
  float cover = smoothstep(0.5, 0.74, n) * smoothstep(0.02, 0.22, up);
  vec3 lit_d = mix(vec3(0.5, 0.36, 0.42), vec3(1.25, 0.74, 0.42), t * 0.7 + 0.3 * side);
  vec3 lit_n = mix(vec3(0.06, 0.04, 0.11), vec3(0.22, 0.18, 0.3), t3);
  sky = mix(sky, mix(lit_n, lit_d, k), cover * 0.85);
  ALBEDO = up >= 0.0 ? sky : below;
#endif
}
