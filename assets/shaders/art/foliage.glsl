// Leaf cards of bushes and tree crowns: a leaf cut out of each card, shaded from the tint at its
// base to the tip colour at its end, lighter where the card sits high (the instance shade; baked
// cards carry it in their vertex colour).
// With FOLIAGE_PETALS defined the leaves become five-petal blossoms (a define, not a test on a
// parameter: a software rasterizer would run both shapes on every pixel).
#pragma zerav cull_disabled
// Linear colours.
uniform vec3 tint = vec3(0.0608, 0.1726, 0.029);
uniform vec3 tip = vec3(0.2684, 0.4563, 0.0707);

#[vertex]
void vertex() {
  // A slow sway, stronger at the card's far edge.
  float phase = dot(MODEL_MATRIX[3].xyz, vec3(0.37, 0.0, 0.23)) + VERTEX.x * 1.7;
  VERTEX.x += sin(TIME * 1.3 + phase) * 0.03 * UV.y;
}

// Never glossy: no sharp reflection of the sky.
#define ZERAV_ROUGH

#[fragment]
void fragment() {
#ifndef ZERAV_DEPTH_PASS
  // Cards right in front of the eye dissolve, so a camera pulled into a crown looks out through
  // it instead of at a screen of dark leaves. Shadows keep every card.
  float eye = length(zerav_camera_position - WORLD_POSITION);
  if (smoothstep(0.5, 2.5, eye) < zerav_dither(FRAGCOORD.xy)) discard;
#endif
  vec2 c = UV * 2.0 - 1.0;
#ifdef FOLIAGE_PETALS
  float r = length(c);
  float a = atan(c.y, c.x);
  if (r > 0.62 + 0.3 * cos(a * 5.0)) discard;
  ALBEDO = mix(tip, tint, smoothstep(0.0, 0.45, r)) * INSTANCE_COLOR.rgb * COLOR.rgb;
#else
  // An almond-shaped spray: narrow at both ends along the card's height.
  float shape = 0.95 - abs(c.y) * 0.35 - c.x * c.x * 0.15;
  if (length(vec2(c.x * 1.6, c.y)) > shape) discard;
  // Up close the spray splits into slanted leaflets on both sides of a midrib; once a leaflet
  // is under a couple of pixels it closes into the whole almond, so far crowns do not shimmer.
  float side = abs(c.x);
  float t = c.y * 6.0 - side * 3.5;
  float band = fract(t);
  // Leaflets taper toward their tips at the spray's edge.
  float keep = mix(0.62 - side * 0.55, 1.0, clamp(fwidth(t) * 1.5 - 0.3, 0.0, 1.0));
  if (band > keep && side > 0.05) discard;
  float along = clamp(UV.y, 0.0, 1.0);
  vec3 base = mix(tint, tip, along * 0.85);
  // Each leaflet lighter toward its edge, darker at the midrib.
  float vein = (1.0 - smoothstep(0.0, 0.06, side)) * 0.15;
  float leaflet = 0.85 + 0.25 * (band / keep);
  ALBEDO = base * (1.0 - vein) * leaflet * INSTANCE_COLOR.rgb * COLOR.rgb;
#endif
  ROUGHNESS = 1.0;
  METALLIC = 0.0;
  RIM = 0.0;
  RIM_TINT = 0.6;
}
