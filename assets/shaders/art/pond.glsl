// The refuge pond: dark clear water inside the pond's circle (`center`, `radius` on x and z),
// lighter and more see-through toward the bank, with slow crossing ripples of a noise texture
// catching the sky. Nothing is drawn outside the circle, so the square surface can be larger.
#pragma zerav blend_alpha no_depth_write cull_disabled
uniform sampler2D ripples;
uniform vec2 center = vec2(-45.0, 36.0);
uniform float radius = 9.5;

#[fragment]
void fragment() {
  float d = length(WORLD_POSITION.xz - center);
  if (d > radius) discard;
  vec2 p = WORLD_POSITION.xz * 0.12;
  float a = texture(ripples, p + vec2(TIME * 0.013, TIME * 0.009)).r;
  float b = texture(ripples, p * 1.9 - vec2(TIME * 0.011, -TIME * 0.015)).r;
  float shine = smoothstep(0.56, 0.82, a * 0.55 + b * 0.5);
  float deep = smoothstep(radius, radius * 0.45, d);
  vec3 c = mix(vec3(0.07, 0.16, 0.15), vec3(0.015, 0.05, 0.06), deep);
  ALBEDO = c + shine * vec3(0.16, 0.2, 0.21);
  ALPHA = mix(0.5, 0.9, deep) * smoothstep(radius, radius - 0.9, d);
  ROUGHNESS = 0.12;
  METALLIC = 0.0;
}
