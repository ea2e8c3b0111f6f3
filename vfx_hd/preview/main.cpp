// zerav-hd-preview: renders a layered effect on the preview stage into a PNG strip, one row per
// quality profile, and prints the most draw calls with and without it.
//
//   zerav-hd-preview ID [--perfiles alto,equilibrado,rendimiento] [--tiempos 0.05,0.2,0.45]
//                       [--salida tira.png]
//
// Ids come from the recipe catalogue; "capa/<tipo>" plays a sample of one layer kind (for the
// sixteen kinds, "capa/slash" to "capa/rage"). A failed save exits with 1, bad arguments with 2.
#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/render/material.hpp"
#include "vfx_hd/hd_effect.hpp"
#include "vfx_hd/hd_fx.hpp"
#include "vfx_hd/hd_recipes.hpp"
#include "vfx_hd/preview/stage.hpp"
#include "vfx_hd/preview/strip.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zerav;
using HdFx::EffectLayer;

// Both recognises a sample id and gives the length to cut off: "capa/beam" leaves "beam" for
// sample.
constexpr std::string_view SAMPLE = "capa/";

// One sample layer per kind, sized for the stage.
HdFx::Recipe sample(std::string_view kind) {
  // The starting layer holds just its kind, and a matching line below replaces it whole, which is
  // why those lines repeat "fx". "column" has no line of its own and plays with the layer's
  // defaults.
  EffectLayer l{{"fx", kind}};
  if (kind == "slash") l = {{"fx", kind}, {"anchor", "front"}, {"lift", 1.0}, {"radius", 1.8}};
  if (kind == "helix") l = {{"fx", kind}, {"turns", 3.0}, {"helix_radius", 0.5}, {"width", 0.3}};
  if (kind == "beam") l = {{"fx", kind}, {"width", 0.5}, {"hold", 0.3}};
  if (kind == "lightning") l = {{"fx", kind}, {"from_sky", true}, {"life", 0.6}};
  if (kind == "shock") l = {{"fx", kind}, {"radius", 2.6}, {"time", 0.6}};
  if (kind == "decal") l = {{"fx", kind}, {"radius", 1.8}};
  if (kind == "sigil") l = {{"fx", kind}, {"radius", 2.2}, {"hold", 0.6}};
  if (kind == "telegraph") l = {{"fx", kind}, {"radius", 2.4}, {"time", 0.6}};
  if (kind == "cone") l = {{"fx", kind}, {"length", 5.0}};
  if (kind == "flash") l = {{"fx", kind}, {"size", 2.2}, {"fade", 0.4}};
  if (kind == "particles") l = {{"fx", kind}, {"count", 48}, {"life", 0.8}};
  if (kind == "projectile") l = {{"fx", kind}, {"flight", 0.6}, {"arc", 0.8}, {"size", 0.7}};
  if (kind == "light") l = {{"fx", kind}, {"energy", 8.0}, {"life", 0.8}};
  if (kind == "distort") l = {{"fx", kind}, {"strength", 0.08}, {"time", 0.8}};
  if (kind == "rage") l = {{"fx", kind}, {"hold", 1.5}};
  return {l};
}

HdFx::EffectPalette sample_palette() {
  HdFx::EffectPalette p;
  p.colors = {{"core", {1.0f, 0.96f, 0.85f}},
              {"main", {1.0f, 0.5f, 0.12f}},
              {"accent", {0.62f, 0.3f, 1.0f}},
              {"dark", {0.14f, 0.07f, 0.05f}},
              {"trail", {1.0f, 0.74f, 0.32f}}};
  return p;
}

// The recipe catalogue, with the samples of each layer kind beside it.
void install_book() {
  // Has to come first: the copy taken next must already hold the catalogue's functions.
  HdRecipes::install();
  // Copied by value and captured in the three functions below. Once the new book is in place,
  // HdFx::book() leads to those same functions, so asking it from inside them would recurse
  // without end.
  const HdFx::RecipeBook catalogue = HdFx::book();
  HdFx::RecipeBook b;
  b.layers = [catalogue](std::string_view id) {
    return id.starts_with(SAMPLE) ? sample(id.substr(SAMPLE.size())) : catalogue.layers(id);
  };
  // A reach above zero makes the stage add its target dummy, so samples such as the projectile
  // have something to travel to. It also moves the camera back, to a z offset of -2.6 - 0.45 * 2.4
  // = -3.68.
  b.reach = [catalogue](std::string_view id) {
    return id.starts_with(SAMPLE) ? 2.4 : catalogue.reach(id);
  };
  b.palette = [catalogue](std::string_view id) {
    return id.starts_with(SAMPLE) ? sample_palette() : catalogue.palette(id);
  };
  HdFx::install_book(std::move(b));
}

// Empty parts are dropped, so "alto,,rendimiento" gives two names and a lone comma gives none;
// main then rejects the empty list with the usage text.
std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> out;
  std::stringstream in{std::string(text)};
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) out.push_back(part);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> profiles{"alto", "equilibrado", "rendimiento"};
  std::vector<double> times{0.05, 0.2, 0.45};
  std::string id, out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // An option given last, with no value after it, fails its own test and falls through to the
    // error branch. The branches that do take a value step i past it, so it is not read again as
    // an argument.
    const bool has_value = i + 1 < argc;
    if (a == "--perfiles" && has_value) {
      profiles = split(argv[++i]);
    } else if (a == "--tiempos" && has_value) {
      times.clear();
      for (const std::string& t : split(argv[++i])) times.push_back(std::atof(t.c_str()));
    } else if (a == "--salida" && has_value) {
      out = argv[++i];
    } else if (!a.starts_with("--") && id.empty()) {
      // Just the first plain argument is the id; a second one is reported as invalid.
      id = a;
    } else {
      std::fprintf(stderr, "Argumento no válido: %s\n", argv[i]);
      return 2;
    }
  }
  if (id.empty() || profiles.empty() || times.empty()) {
    std::fprintf(
        stderr, "Uso: zerav-hd-preview ID [--perfiles p1,p2] [--tiempos t1,t2] [--salida f.png]\n");
    return 2;
  }
  if (out.empty()) {
    // Sample ids hold a slash, which would name a folder: "capa/slash" is saved as
    // "capa_slash.png". A path given with --salida is used as typed.
    out = id + ".png";
    for (char& c : out)
      if (c == '/') c = '_';
  }
  install_book();
  // Checked after the book is installed, since the samples are part of it, and before the app
  // opens, so a mistyped id costs no graphics context.
  if (HdFx::book().layers(id).empty()) {
    std::fprintf(stderr, "Efecto HD desconocido: %s\n", id.c_str());
    return 2;
  }

  render::globals::declare("zerav_focus", glm::vec3(0.0f, -10000.0f, 0.0f));
  app::AppConfig cfg;
  cfg.title = "Zerav HD";
  cfg.mode = app::DisplayMode::OFFSCREEN;
  cfg.size = {1280, 720};
  cfg.vsync = false;
  app::App app(cfg);
  if (!app.open()) {
    std::fprintf(stderr, "Sin contexto GL: no se puede dibujar la tira.\n");
    return 2;
  }
  // Must be in place before the first node is added, because the node's first replay fires on
  // entering the tree. "auto" becomes an empty profile, which leaves the current one unchanged.
  HdEffect::install_stage([](HdEffect::EffectNode& root) {
    (void)HdStage::build(root, root.effect_id, root.profile == "auto" ? "" : root.profile);
  });
  // One column per time and one row per profile: the defaults give 3 * 400 by 3 * 225, or 1200 by
  // 675 pixels. capture is called with its default frame size, so its strips fit these rows
  // exactly.
  render::Image sheet(HdStrip::FRAME_W * static_cast<int>(times.size()),
                      HdStrip::FRAME_H * static_cast<int>(profiles.size()));
  for (size_t row = 0; row < profiles.size(); ++row) {
    auto node = std::make_unique<HdEffect::EffectNode>("Vista");
    node->effect_id = id;
    node->profile = profiles[row];
    // Its first replay fires as the root enters; the baseline waits for the next replay's gap.
    auto& root = app.tree().root().add_child(std::move(node));
    const HdStrip::Strip strip = HdStrip::capture(app, times);
    for (int y = 0; y < strip.image.height; ++y)
      for (int x = 0; x < strip.image.width; ++x)
        sheet.set(x, static_cast<int>(row) * HdStrip::FRAME_H + y, strip.image.at(x, y));
    std::printf("%s  perfil %s: hasta %llu llamadas de dibujo\n", id.c_str(), profiles[row].c_str(),
                static_cast<unsigned long long>(strip.draw_calls));
    // The row's scene goes before the next is built, so two effects never share a picture. The
    // zero step gives the tree a turn without moving its clock.
    root.free();
    app.tree().step(0.0);
  }
  // The result is kept so that shutdown runs whether or not the save worked; the exit code is
  // decided afterwards.
  const bool saved = HdStrip::save(sheet, out);
  HdFx::shutdown();
  if (!saved) return 1;
  std::printf("Tira guardada en %s\n", out.c_str());
  return 0;
}
