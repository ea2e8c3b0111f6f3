// zerav-zone-showcase: composes the zone showcase sheet (assets/zones/zones_01_04.jpg) from the
// region pictures: each zone with a showcase cell gets the picture of the region it stands in
// (a room takes the region of its domain), cut to the cell.
//
//   zerav-zone-showcase [--raiz CARPETA]
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/files.hpp"
#include "shared/world_map_manager.hpp"
#include "shared/zone_manager.hpp"

namespace {

using namespace zerav;

// The region whose picture shows a zone: the zone's own region, else the first of its domain.
std::string region_for(const Dict& zone) {
  const std::string id = zone.get_text("id");
  if (!WorldMap::by_id(id).empty()) return id;
  for (const Value& r : WorldMap::all())
    if (r.dict().get_int("domain", -1) == zone.get_int("domain", -2))
      return r.dict().get_text("id");
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string_view(argv[i]) == "--raiz") files::set_resource_root(argv[i + 1]);
  int sheet_w = 0, sheet_h = 0;
  for (const Value& z : ZoneManager::all()) {
    const List& r = z.dict().get("showcase_rect").list_or_empty();
    if (r.size() != 4) continue;
    sheet_w = std::max(sheet_w, static_cast<int>(r[0].as_int() + r[2].as_int()));
    sheet_h = std::max(sheet_h, static_cast<int>(r[1].as_int() + r[3].as_int()));
  }
  if (sheet_w <= 0 || sheet_h <= 0) {
    std::fprintf(stderr, "Ninguna zona tiene celda de vitrina.\n");
    return 1;
  }
  std::vector<unsigned char> sheet(static_cast<size_t>(sheet_w) * sheet_h * 3, 16);
  int drawn = 0;
  for (const Value& z : ZoneManager::all()) {
    const List& r = z.dict().get("showcase_rect").list_or_empty();
    if (r.size() != 4) continue;
    const std::string region = region_for(z.dict());
    const auto art = files::resource_path(WorldMap::by_id(region).get_text("art"));
    int w = 0, h = 0, n = 0;
    unsigned char* px = art ? stbi_load(art->c_str(), &w, &h, &n, 3) : nullptr;
    if (!px) {
      std::fprintf(stderr, "Falta la imagen de la región %s\n", region.c_str());
      return 1;
    }
    const int x0 = static_cast<int>(r[0].as_int()), y0 = static_cast<int>(r[1].as_int());
    const int cw = static_cast<int>(r[2].as_int()), ch = static_cast<int>(r[3].as_int());
    // Cover the cell: scale to fill, centre, crop the overflow.
    const double scale = std::max(static_cast<double>(cw) / w, static_cast<double>(ch) / h);
    const double ox = (w * scale - cw) / 2.0, oy = (h * scale - ch) / 2.0;
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) {
        const int sx = std::clamp(static_cast<int>((x + ox) / scale), 0, w - 1);
        const int sy = std::clamp(static_cast<int>((y + oy) / scale), 0, h - 1);
        for (int c = 0; c < 3; ++c) {
          sheet[(static_cast<size_t>(y0 + y) * sheet_w + x0 + x) * 3 + c] =
              px[(static_cast<size_t>(sy) * w + sx) * 3 + c];
        }
      }
    }
    stbi_image_free(px);
    ++drawn;
  }
  const auto out = files::resource_root() / "assets" / "zones" / "zones_01_04.jpg";
  std::filesystem::create_directories(out.parent_path());
  if (!stbi_write_jpg(out.c_str(), sheet_w, sheet_h, 3, sheet.data(), 90)) {
    std::fprintf(stderr, "No se pudo escribir %s\n", out.c_str());
    return 1;
  }
  std::printf("%s: %d celdas\n", out.c_str(), drawn);
  return 0;
}
