// A procedural figure's merged parts: each vertex carries the look of the part it came from.
// COLOR.rgb is the albedo (sRGB) and COLOR.a the glow; UV.x holds the part's flags in its
// whole part (1 rim light, 2 blade) and 0.5 plus a quarter of the metallic in its fraction;
// UV.y is the roughness. The blade can be shown with another look (rarity, mining glow) through
// `blade_look` (sRGB colour, glow) and `blade_surface` (metallic, roughness, 1 to use them).
// Parts seen from both sides (cloth) were merged with a copy facing the other way, so the
// figure draws front faces only. `albedo_tint` multiplies every albedo (an enraged boss reddens).
uniform vec4 blade_look = vec4(1.0, 1.0, 1.0, 0.0);
uniform vec4 blade_surface = vec4(0.0, 1.0, 0.0, 0.0);
uniform vec3 albedo_tint = vec3(1.0, 1.0, 1.0);

#[fragment]
void fragment() {
  float whole = floor(UV.x);
  int flags = int(whole);
  vec3 albedo = COLOR.rgb;
  float glow = COLOR.a;
  float metallic = clamp((UV.x - whole - 0.5) * 4.0, 0.0, 1.0);
  float roughness = UV.y;
  if ((flags & 2) != 0 && blade_surface.z > 0.5) {
    albedo = blade_look.rgb;
    glow = blade_look.a;
    metallic = blade_surface.x;
    roughness = blade_surface.y;
  }
  ALBEDO = to_linear(albedo) * albedo_tint;
  EMISSION = ALBEDO * glow;
  METALLIC = metallic;
  ROUGHNESS = roughness;
  SPECULAR = 0.5;
  if ((flags & 1) != 0) {
    RIM = 0.4;
    RIM_TINT = 0.55;
  }
}
