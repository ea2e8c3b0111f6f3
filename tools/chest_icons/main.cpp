// zerav-chest-icons: draws the chest icon sheet (assets/chests/<icon_sheet>.jpg) from the chest
// table. Each colour gets a chest in its cell: a soft glow in the colour's tint, a wooden body
// with metal bands, a domed lid in the tint, a lock plate and a rim of light along the lid.
//
//   zerav-chest-icons [--tabla data/boss_chests.json] [--salida assets/chests]
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/boss_chest_manager.hpp"
#include "tools/common/sheets.hpp"

namespace {

using namespace zerav;

using namespace zerav::sheets;

// Coverage of a shape from its distance, antialiased over about one pixel of a 128 px cell.
double fill(double d) {
  return 1.0 - smooth(-0.004, 0.004, d);
}

// The colour of one point of a chest cell, in cell units.
Rgb chest_at(double x, double y, Rgb tint) {
  const Rgb night{0.05, 0.05, 0.08};
  const Rgb wood{0.36, 0.22, 0.12};
  const Rgb metal = mix(tint, Rgb{0.85, 0.85, 0.9}, 0.35);
  // Background: a dark cell with a glow in the tint behind the chest.
  const double glow = std::exp(-std::pow(std::hypot(x - 0.5, (y - 0.55) * 1.2) / 0.36, 2.0));
  Rgb c = mix(night, tint, 0.55 * glow);
  // Shadow under the chest.
  c = mix(c, night * 0.4, 0.7 * fill(ellipse(x, y, 0.5, 0.86, 0.36, 0.05)));
  // Body: wood planks with a darker seam every plank, banded in metal at the ends.
  const double body = box(x, y, 0.5, 0.66, 0.33, 0.18, 0.02);
  const double plank = 0.85 + 0.15 * std::sin(y * 90.0) * std::sin(y * 90.0);
  Rgb body_colour = mix(wood * plank, tint * 0.55, 0.25);
  const bool band = std::abs(x - 0.24) < 0.035 || std::abs(x - 0.76) < 0.035;
  if (band) body_colour = metal * (0.75 + 0.25 * (1.0 - (y - 0.48) / 0.36));
  c = mix(c, body_colour, fill(body));
  // Lid: a dome in the tint, lit from above, with its own bands.
  const double lid = std::max(ellipse(x, y, 0.5, 0.48, 0.35, 0.2), y - 0.48);
  const double light = 1.0 - std::clamp((y - 0.28) / 0.2, 0.0, 1.0);
  Rgb lid_colour = mix(tint * 0.7, tint, light) + Rgb{0.08, 0.08, 0.08} * light;
  if (band) lid_colour = metal * (0.9 + 0.2 * light);
  c = mix(c, lid_colour, fill(lid));
  // Rim between lid and body, and a line of light on the lid's edge.
  c = mix(c, metal * 0.8, fill(box(x, y, 0.5, 0.49, 0.345, 0.018, 0.005)));
  c = mix(
      c, tint + Rgb{0.3, 0.3, 0.3},
      0.6 * fill(std::abs(ellipse(x, y, 0.5, 0.48, 0.33, 0.18)) - 0.006) * (y < 0.46 ? 1.0 : 0.0));
  // Lock plate with a keyhole.
  c = mix(c, metal, fill(box(x, y, 0.5, 0.56, 0.055, 0.065, 0.012)));
  c = mix(c, night,
          fill(std::min(ellipse(x, y, 0.5, 0.545, 0.014, 0.014),
                        box(x, y, 0.5, 0.575, 0.006, 0.022, 0.0))));
  // A thin frame in the tint around the cell.
  const double edge = std::min(std::min(x, 1.0 - x), std::min(y, 1.0 - y));
  c = mix(c, tint * 0.8, 1.0 - smooth(0.006, 0.014, edge));
  return c;
}

void paint(Sheet& sheet, const List& rect, Rgb tint) {
  const int x0 = static_cast<int>(rect[0].as_int()), y0 = static_cast<int>(rect[1].as_int());
  const int w = static_cast<int>(rect[2].as_int()), h = static_cast<int>(rect[3].as_int());
  sheet.grow(x0 + w, y0 + h);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      // Four samples a pixel.
      Rgb sum;
      for (int s = 0; s < 4; ++s) {
        const double sx = (px + 0.25 + 0.5 * (s & 1)) / w;
        const double sy = (py + 0.25 + 0.5 * (s >> 1)) / h;
        sum = sum + chest_at(sx, sy, tint);
      }
      sheet.put(x0 + px, y0 + py, sum * 0.25);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string table_path = flag(argc, argv, "--tabla", std::string(BossChests::PATH));
  const std::filesystem::path out_dir = flag(argc, argv, "--salida", "assets/chests");
  const Dict table = BossChests::read(table_path);
  const std::string name = table.get_text("icon_sheet");
  // A plain file name, as BossChests::icon accepts it.
  if (table.empty() || name.empty() || name.find_first_of("/\\") != std::string::npos ||
      name == "." || name == "..") {
    std::fprintf(stderr, "la tabla %s no nombra una lámina de iconos\n", table_path.c_str());
    return 1;
  }
  Sheet sheet;
  for (std::string_view color : BossChests::COLORS) {
    const Dict& def = table.sub("colors").sub(color);
    const List& rect = def.sub_list("icon_rect");
    if (rect.size() != 4 || !std::all_of(rect.begin(), rect.end(), [](const Value& v) {
          return v.is_number() && v.as_int() >= 0 && v.as_int() <= 4096;
        })) {
      std::fprintf(stderr, "cofre %s: sin celda válida, se omite\n", std::string(color).c_str());
      continue;
    }
    const Rgb fallback = from_hex(BossChests::DEFAULT_HEX, Rgb{1, 1, 1});
    paint(sheet, rect, from_hex(def.get_text("hex", BossChests::DEFAULT_HEX), fallback));
  }
  if (sheet.width == 0) {
    std::fprintf(stderr, "ningún cofre tiene celda en %s\n", table_path.c_str());
    return 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(out_dir, ec);
  const std::string path = (out_dir / (name + ".jpg")).string();
  if (!stbi_write_jpg(path.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), 92)) {
    std::fprintf(stderr, "no se pudo escribir %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}
