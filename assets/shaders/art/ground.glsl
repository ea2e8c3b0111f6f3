// The ground of a domain: the vertex colour (ground, path, plaza and rock tones worked out on
// the CPU, linear) broken up by a grain texture into patches, fine speckle and relief; darker
// soil along the veins' floors; banded rock on steep slopes; and outside the refuge a stone tint
// with thin energy seams on the level floor. Positions are local to the domain centre. Each domain draws
// the variant it needs, chosen by defines rather than by tests on parameters (a software
// rasterizer runs both sides of such a test on every pixel): GROUND_VEINS where the domain has
// veins, GROUND_STONE outside the refuge.
uniform sampler2D grain;  // red: grain; green: relief at twice the grain's frequency
uniform vec2 vein_a = vec2(9999.0, 9999.0);
uniform vec2 vein_b = vec2(9999.0, 9999.0);
uniform vec2 vein_c = vec2(9999.0, 9999.0);
uniform vec2 origin = vec2(0.0, 0.0);
uniform float soil_curve = 1.7;
uniform vec3 stone_color = vec3(0.0, 0.0, 0.0);   // linear
uniform vec3 energy_color = vec3(0.0, 0.0, 0.0);  // linear

// Never glossy: no sharp reflection of the sky.
#define ZERAV_ROUGH

#[fragment]
void fragment() {
  vec2 p = WORLD_POSITION.xz - origin;
  float g = texture(grain, p * 0.045).r;
  float broad = texture(grain, p * 0.011 + 0.31).r;
  // Speckle and relief (at 0.62) in one read.
  vec2 detail = texture(grain, p * 0.31).rg;
  float fine = detail.r;
  float bump = detail.g;
  vec3 base = COLOR.rgb;
  // Broad patches of lighter and darker ground, finer mottling, speckle and a touch of relief.
  base *= 0.78 + 0.44 * broad;
  base *= 0.86 + 0.28 * g;
  base *= 0.9 + 0.2 * fine;
  base *= 0.9 + 0.2 * bump;
#ifdef GROUND_VEINS
  // Soil rises darker toward the veins (the nearest of up to three).
  float dv = min(length(p - vein_a), min(length(p - vein_b), length(p - vein_c)));
  float soil = 1.0 - smoothstep(4.0, 9.0, dv + (g - 0.5) * 3.0);
  base = mix(base, base * vec3(0.72, 0.66, 0.6), soil * 0.6);
#endif
  // Steep ground turns to banded rock.
  float up = clamp(NORMAL.y, 0.0, 1.0);
  float steep = 1.0 - smoothstep(0.55, 0.85, up);
  float band = 0.5 + 0.5 * sin(WORLD_POSITION.y * 1.7 + g * 6.0);
  base = mix(base, base * (0.7 + 0.35 * band), steep);
#ifndef GROUND_STONE
  // The refuge's trodden earth: a warm curve that darkens the dips of the grain.
  float worn = pow(clamp(g, 0.0, 1.0), soil_curve);
  base = mix(base, base * vec3(1.06, 0.98, 0.88), 0.35 * (1.0 - worn));
#else
  // Elsewhere: a stone tint, and thin energy seams here and there on the level floor.
  base = mix(base, stone_color * (0.8 + 0.4 * g), 0.22);
  float line = 1.0 - smoothstep(0.0, 0.018, abs(g - 0.5));
  float patch = smoothstep(0.56, 0.7, broad);
  float seam = line * patch * smoothstep(0.8, 0.95, up);
  float pulse = 0.75 + 0.25 * sin(TIME * 1.3 + broad * 12.0);
  EMISSION = energy_color * seam * 0.9 * pulse;
  base = mix(base, base * 0.6, seam);
#endif
  ALBEDO = base;
  ROUGHNESS = 0.93;
  SPECULAR = 0.2;
  METALLIC = 0.0;
}
