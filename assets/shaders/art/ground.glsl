// The ground of a domain: the vertex colour (ground, path, plaza and rock tones worked out on
// the CPU) broken up by a grain texture, darker soil along the veins' floors, and for the rooms a
// stone floor veined with energy. Positions are local to the domain centre.
uniform sampler2D grain;
uniform sampler2D bumps;
uniform vec2 vein_a = vec2(9999.0, 9999.0);
uniform vec2 vein_b = vec2(9999.0, 9999.0);
uniform vec2 vein_c = vec2(9999.0, 9999.0);
uniform vec2 origin = vec2(0.0, 0.0);
uniform float soil_curve = 0.0;
uniform vec3 stone_color = vec3(0.0, 0.0, 0.0);
uniform vec3 energy_color = vec3(0.0, 0.0, 0.0);

#[fragment]
void fragment() {
  vec2 p = WORLD_POSITION.xz - origin;
  float g = texture(grain, p * 0.045).r;
  float fine = texture(grain, p * 0.31).r;
  float bump = texture(bumps, p * 0.6).r;
  vec3 base = to_linear(COLOR.rgb);
  // Patches of lighter and darker ground, fine speckle and a touch of relief.
  base *= 0.82 + 0.32 * g;
  base *= 0.9 + 0.2 * fine;
  base *= 0.92 + 0.16 * bump;
  // Soil rises darker toward the veins (the nearest of up to three).
  float dv = min(length(p - vein_a), min(length(p - vein_b), length(p - vein_c)));
  float soil = 1.0 - smoothstep(4.0, 9.0, dv + (g - 0.5) * 3.0);
  base = mix(base, base * vec3(0.72, 0.66, 0.6), soil * 0.6);
  // The refuge's trodden earth: a warm curve that darkens the dips of the grain.
  if (soil_curve > 0.0) {
    float worn = pow(clamp(g, 0.0, 1.0), soil_curve);
    base = mix(base, base * vec3(1.06, 0.98, 0.88), 0.35 * (1.0 - worn));
  }
  // The rooms: faint energy veins through a stone tint.
  if (energy_color.r + energy_color.g + energy_color.b > 0.0) {
    float seam = 1.0 - smoothstep(0.0, 0.035, abs(g - 0.5));
    base = mix(base, to_linear(stone_color), 0.25);
    EMISSION = to_linear(energy_color) * seam * 0.35;
  }
  ALBEDO = base;
  ROUGHNESS = 0.93;
  SPECULAR = 0.2;
  METALLIC = 0.0;
}
