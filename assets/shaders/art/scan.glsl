// Scanned props (rocks, temples, pillars from model files) in one weathered stone look: a warm
// grey broken into speckles and darker streaks by where each point stands in the world, darker
// in the crevices facing down, so props of any source sit in the valley's palette.

// Never glossy: no sharp reflection of the sky.
#define ZERAV_ROUGH

#[fragment]
void fragment() {
  vec3 p = WORLD_POSITION * 3.1;
  float speck = fract(sin(dot(floor(p), vec3(12.9898, 78.233, 37.719))) * 43758.5453);
  float streak = 0.5 + 0.5 * sin(WORLD_POSITION.y * 5.3 + sin(WORLD_POSITION.x * 1.7) * 2.0);
  float up = clamp(NORMAL.y * 0.5 + 0.5, 0.0, 1.0);
  vec3 stone = vec3(0.16, 0.145, 0.13) * (0.82 + 0.22 * speck) * (0.88 + 0.12 * streak);
  ALBEDO = stone * mix(0.7, 1.08, up);
  ROUGHNESS = 0.9;
  METALLIC = 0.0;
}
