/*
 * Turns the constant hex rows into effect palettes and weapon trail looks. Each id lookup ends in
 * a real row, because an unknown hero or boss id falls back to a fixed one, so callers never
 * handle a missing palette.
 */
#include "vfx_hd/hd_palette.hpp"

#include "vfx_hd/hd_fx.hpp"

#include <algorithm>

namespace zerav::HdPalette {

namespace {

template <size_t N>
const Row* find(const std::array<Row, N>& rows, std::string_view id) {
  const auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.id == id; });
  return it == rows.end() ? nullptr : &*it;
}

const Row& hero_row(std::string_view id) {
  const Row* r = find(HEROES, id);
  return r ? *r : HEROES.front();
}

}  // namespace

HdFx::EffectPalette colors(const Row& row) {
  HdFx::EffectPalette p;
  auto put = [&](const char* name, std::string_view hex) {
    // A text that hex_color gives no value for becomes white, so all five roles are present in
    // every palette built here.
    p.colors[name] = HdFx::hex_color(hex).value_or(glm::vec3(1.0f));
  };
  put("core", row.core);
  put("main", row.main);
  put("accent", row.accent);
  put("dark", row.dark);
  put("trail", row.trail.empty() ? row.accent : row.trail);
  return p;
}

HdFx::EffectPalette hero(std::string_view id) {
  return colors(hero_row(id));
}

HdFx::EffectPalette boss(std::string_view id) {
  const Row* r = find(BOSSES, id);
  // The fallback row is dereferenced without a check, so this id must stay in BOSSES.
  return colors(r ? *r : *find(BOSSES, "ironclad_demon_general"));
}

HdFx::EffectPalette monster() {
  return colors(MONSTERS);
}

TrailLook weapon_trail(std::string_view id) {
  const Row& row = hero_row(id);
  static constexpr std::array<std::string_view, 6> TRAIL_TONED = {"thorne", "sora", "vael",
                                                                  "bram",   "mei",  "suyin"};
  // Tests the id passed in, not the row found: an unknown id gets kaelen's row with its main
  // colour as tone.
  const bool toned = std::find(TRAIL_TONED.begin(), TRAIL_TONED.end(), id) != TRAIL_TONED.end();
  TrailLook look;
  look.tone = std::string(toned ? row.trail : row.main);
  look.core = std::string(row.core);
  // Keeps the tail distinct from the tone; thorne gets tone 3fdca2 and tail f4c24e.
  look.tail = std::string(look.tone == row.accent ? row.main : row.accent);
  for (const auto& [hero, glow] : TRAIL_GLOW)
    if (hero == id) look.glow = glow;
  return look;
}

}  // namespace zerav::HdPalette
