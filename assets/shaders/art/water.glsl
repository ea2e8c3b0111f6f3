// Falling water and portal veils: streaks of the noise run down the sheet (v grows toward the
// foot), mixed from `deep` to `foam`, with soft side edges. Linear colours from sRGB uniforms.
#pragma zerav unshaded blend_alpha cull_disabled no_depth_write
uniform sampler2D noise;
uniform vec3 deep = vec3(0.16, 0.42, 0.52);
uniform vec3 foam = vec3(0.86, 0.95, 0.98);
uniform float fade = 1.0;  // a portal's veil fades with its gate as the camera comes near

#[fragment]
void fragment() {
  // Stretched along the fall: fine across it, long down it.
  float a = texture(noise, vec2(UV.x * 1.4, UV.y * 0.22 - TIME * 0.16)).r;
  float b = texture(noise, vec2(UV.x * 3.1 + 0.37, UV.y * 0.4 - TIME * 0.3)).r;
  float streak = smoothstep(0.42, 0.78, a * 0.6 + b * 0.55);
  float edge = smoothstep(0.0, 0.14, UV.x) * smoothstep(1.0, 0.86, UV.x) *
               smoothstep(0.0, 0.05, UV.y) * smoothstep(1.0, 0.93, UV.y);
  vec3 c = mix(to_linear(deep), to_linear(foam), streak);
  ALBEDO = c * (1.1 + 0.5 * streak);
  ALPHA = (0.5 + 0.4 * streak) * edge * fade;
}
