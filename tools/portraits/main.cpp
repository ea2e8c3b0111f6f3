// zerav-portraits: draws the boss portrait sheets (assets/bosses/<sheet>.jpg) from the boss
// catalogue. Each boss gets a painted bust in its cell: a glow in its name colour, a dark
// silhouette whose features follow the words of its id (horns, crown, ears, hood, crest...), two
// glowing eyes and a frame in the colour of its encounter type.
//
//   zerav-portraits [--catalogo data/bosses.json] [--salida assets/bosses]
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shared/boss_encounter_manager.hpp"
#include "tools/common/sheets.hpp"

namespace {

using namespace zerav;

using namespace zerav::sheets;

// A tapering stroke along a quadratic curve, as a chain of discs.
double horn(double x, double y, double ax, double ay, double bx, double by, double cx, double cy,
            double r0, double r1) {
  // Starts far above any distance in a cell, so the first disc always replaces it.
  double d = 1e9;
  // The 97 discs sit evenly in t, not in length, so a longer curve spaces them wider. A demon's
  // horn is about 0.27 long, which puts their centres about 0.003 apart, well under its 0.006 tip
  // radius, and the outline reads as smooth.
  for (int i = 0; i <= 96; ++i) {
    const double t = i / 96.0, u = 1.0 - t;
    const double px = u * u * ax + 2 * u * t * bx + t * t * cx;
    const double py = u * u * ay + 2 * u * t * by + t * t * cy;
    // The smallest distance to any disc is the distance to their union; the radius runs linearly
    // from r0 at the start to r1 at the tip.
    d = std::min(d, circle(x, y, px, py, r0 + (r1 - r0) * t));
  }
  return d;
}

// The flags are independent and add up, except blocky, which swaps the round head for a box.
struct Look {
  bool horns = false, crown = false, ears = false, hood = false, crest = false, shell = false,
       legs = false, fins = false, blocky = false, blades = false;
};

// Words match anywhere in the id and by exact case, even inside a longer word, so a short new word
// can reach more ids than intended. An id with both "fox" and "empress" gets ears and a crown.
Look look_of(std::string_view id) {
  const auto has = [&](std::initializer_list<std::string_view> words) {
    for (auto w : words)
      if (id.find(w) != std::string_view::npos) return true;
    return false;
  };
  Look l;
  l.horns = has({"demon", "oni", "dragon", "qilin", "asura", "abyssal"});
  l.crown = has({"king", "empress", "sovereign", "emperor", "khan", "matriarch", "shogun"});
  l.ears = has({"fox", "wolf", "tiger"});
  l.hood = has({"monk", "sage", "ascetic", "witch", "oracle", "keeper", "revenant"});
  l.crest = has({"phoenix", "crane", "roc"});
  l.shell = has({"tortoise", "bell"});
  l.legs = has({"spider"});
  l.fins = has({"serpent", "naga", "hydra", "wyrm", "leviathan"});
  l.blocky = has({"golem", "sentinel", "warden", "titan", "behemoth", "colossus"});
  l.blades = has({"swordsman", "blade", "duelist", "stalker"});
  return l;
}

// Distance to the nearest point of the segment; clamping t keeps that point between the ends. The
// two ends must differ, or the division is by zero.
double segment(double x, double y, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay;
  const double t = std::clamp(((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
  return std::hypot(x - ax - vx * t, y - ay - vy * t);
}

// Builds one shape by taking the minimum over its parts: negative inside, zero on the edge,
// positive outside. Since only the minimum counts, the order of the parts doesn't matter. Paired
// parts are mirrored about x = 0.5, so a change to one side needs its twin.
double silhouette(double x, double y, const Look& l) {
  const double hx = 0.5, hy = 0.42;
  double d = l.blocky ? box(x, y, hx, hy, 0.15, 0.15, 0.04) : circle(x, y, hx, hy, 0.145);
  if (l.shell) d = std::min(d, ellipse(x, y, hx, hy + 0.02, 0.22, 0.16));
  d = std::min(d, box(x, y, hx, 0.6, 0.065, 0.07, 0.02));                 // neck
  d = std::min(d, ellipse(x, y, hx, 0.98, l.blocky ? 0.46 : 0.4, 0.34));  // shoulders
  if (l.hood) d = std::min(d, ellipse(x, y, hx, hy + 0.04, 0.2, 0.22));
  if (l.horns) {
    d = std::min(d, horn(x, y, 0.4, 0.34, 0.3, 0.26, 0.28, 0.12, 0.035, 0.006));
    d = std::min(d, horn(x, y, 0.6, 0.34, 0.7, 0.26, 0.72, 0.12, 0.035, 0.006));
  }
  if (l.ears) {
    d = std::min(d, horn(x, y, 0.41, 0.32, 0.37, 0.24, 0.36, 0.17, 0.04, 0.008));
    d = std::min(d, horn(x, y, 0.59, 0.32, 0.63, 0.24, 0.64, 0.17, 0.04, 0.008));
  }
  if (l.crown) {
    d = std::min(d, box(x, y, hx, 0.3, 0.11, 0.025, 0.01));
    // Five spikes with bases from x = 0.41 to 0.59. Their tips lean outward by 0.01 a step, and
    // the middle one reaches y = 0.17 where the others stop at 0.2.
    for (int i = -2; i <= 2; ++i) {
      const double cx = hx + i * 0.045;
      d = std::min(d, horn(x, y, cx, 0.3, cx, 0.26, cx + i * 0.01, 0.2 - (i == 0 ? 0.03 : 0.0),
                           0.02, 0.005));
    }
  }
  if (l.crest) {
    // Three plumes share a root and fan to one side, with tips at (0.66, 0.16), (0.72, 0.21) and
    // (0.78, 0.26).
    for (int i = 0; i < 3; ++i) {
      d = std::min(d, horn(x, y, 0.5, 0.3, 0.56 + i * 0.04, 0.2, 0.66 + i * 0.06, 0.16 + i * 0.05,
                           0.025, 0.005));
    }
  }
  if (l.fins) {
    d = std::min(d, horn(x, y, 0.37, 0.44, 0.27, 0.4, 0.22, 0.3, 0.03, 0.005));
    d = std::min(d, horn(x, y, 0.63, 0.44, 0.73, 0.4, 0.78, 0.3, 0.03, 0.005));
  }
  if (l.legs) {
    for (int i = 0; i < 4; ++i) {
      // With y pointing down, a larger lift lowers the knee and foot: the feet go from y = 0.62 to
      // 0.83.
      const double lift = i * 0.07;
      d = std::min(d, horn(x, y, 0.4, 0.5, 0.2, 0.38 + lift, 0.12, 0.62 + lift, 0.016, 0.006));
      d = std::min(d, horn(x, y, 0.6, 0.5, 0.8, 0.38 + lift, 0.88, 0.62 + lift, 0.016, 0.006));
    }
  }
  if (l.blades) {
    d = std::min(d, horn(x, y, 0.2, 0.95, 0.22, 0.6, 0.3, 0.18, 0.014, 0.004));
  }
  return d;
}

// A type not listed here, or an empty one, gets the pale blue at the end.
Rgb frame_tone(std::string_view type) {
  if (type == "world_boss") return {1.0, 0.82, 0.42};
  if (type == "instance_boss") return {0.45, 0.85, 0.8};
  if (type == "raid_boss") return {0.95, 0.38, 0.42};
  return {0.75, 0.82, 0.95};
}

// Paints back to front, each layer over the last, so the order of the steps matters. Added light
// may pass 1.0 on the way; Sheet::put clamps it when the pixel is stored.
Rgb shade(double x, double y, const Dict& boss) {
  const Rgb tone = from_hex(boss.get_text("color"), Rgb{0.9, 0.85, 0.6});
  const Look look = look_of(boss.get_text("id"));
  const Rgb ink{0.05, 0.04, 0.07};
  // Backdrop: dusk gradient toward the boss's colour, a glow behind the head, a faint ring.
  Rgb c = mix(ink, tone * 0.32, smooth(0.0, 1.0, 1.0 - y));
  const double r2 = (x - 0.5) * (x - 0.5) + (y - 0.4) * (y - 0.4);
  // The glow drops to about 37% of its peak at 0.21 from its centre, the square root of 0.045.
  c = c + tone * (0.75 * std::exp(-r2 / 0.045));
  const double ring = std::abs(std::hypot(x - 0.5, y - 0.42) - 0.33);
  c = c + tone * (0.35 * (1.0 - smooth(0.0, 0.012, ring)));
  // Silhouette with a rim of light along its edge.
  const double d = silhouette(x, y, look);
  // Half the width of the soft edges, fixed in cell units: one pixel in a 256 px cell, more pixels
  // in a larger one.
  const double px = 1.0 / 256.0;
  const double inside = 1.0 - smooth(-px, px, d);
  // Rises from 0 at a depth of 0.02 to 1 at the edge, so a point 0.01 deep gets half; inside cuts
  // it off beyond the outline.
  const double rim = smooth(-0.02, 0.0, d) * inside;
  const Rgb body = mix(Rgb{0.04, 0.03, 0.06}, tone * 0.9, rim * 0.8);
  c = mix(c, body, inside);
  // A collar of light on the robe.
  const double collar =
      std::min(segment(x, y, 0.41, 0.69, 0.5, 0.84), segment(x, y, 0.59, 0.69, 0.5, 0.84));
  c = c + tone * (0.45 * (1.0 - smooth(0.0, 0.006, collar)) * inside);
  // Eyes.
  const double ey = look.blocky ? 0.43 : 0.44;
  const double eye =
      std::min(ellipse(x, y, 0.45, ey, 0.028, 0.012), ellipse(x, y, 0.55, ey, 0.028, 0.012));
  // The distance is held at zero within the eye, so the glow is flat there and fades outside;
  // inside keeps it off the backdrop.
  c = c + tone * (1.4 * std::exp(-std::max(eye, 0.0) / 0.012) * inside);
  // Drawn after the glow, so that the eye covers it with its own pale tone.
  c = mix(c, Rgb{1, 1, 1} * 0.6 + tone * 0.5, 1.0 - smooth(-px, px, eye));
  // Frame in the encounter type's tone.
  const Rgb frame = frame_tone(boss.get_text("encounter_type"));
  const double edge = std::min(std::min(x, 1.0 - x), std::min(y, 1.0 - y));
  // A solid border up to about 0.02 from the cell's side, then a brighter thin line centred at
  // 0.03.
  c = mix(c, frame * 0.55, 1.0 - smooth(0.018, 0.022, edge));
  c = mix(c, frame, 1.0 - smooth(0.0, px * 1.5, std::abs(edge - 0.03)));
  // The edges are given in reverse, so this falls with distance: 1 within 0.25 of the centre, 0.5
  // at a distance of 0.5, 0 from 0.75 on. Even the corners therefore keep over half their
  // brightness.
  const double vignette = smooth(0.75, 0.25, std::hypot(x - 0.5, y - 0.5));
  return c * (0.55 + 0.45 * vignette);
}

void paint(Sheet& sheet, const Dict& boss, const List& rect) {
  const int x0 = static_cast<int>(rect[0].as_int()), y0 = static_cast<int>(rect[1].as_int());
  const int w = static_cast<int>(rect[2].as_int()), h = static_cast<int>(rect[3].as_int());
  if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return;
  // Sheet::put doesn't check bounds, so the sheet must hold the whole cell first.
  sheet.grow(x0 + w, y0 + h);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      // The half pixel samples each pixel at its centre.
      const Rgb c = shade((px + 0.5) / w, (py + 0.5) / h, boss);
      sheet.put(x0 + px, y0 + py, c);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string catalogue = flag(argc, argv, "--catalogo", "data/bosses.json");
  const std::filesystem::path out_dir = flag(argc, argv, "--salida", "assets/bosses");
  const List bosses = Bosses::read(catalogue);
  if (bosses.empty()) {
    std::fprintf(stderr, "no se pudo leer el catálogo %s\n", catalogue.c_str());
    return 1;
  }
  // One sheet per name gathers the cells of all its bosses, and the files are written in name
  // order.
  std::map<std::string, Sheet> sheets;
  for (const Value& v : bosses) {
    const Dict& boss = v.dict();
    const Value& name = boss.get("portrait_sheet");
    const List rect = boss.get_list("portrait_rect");
    // The type is tested before text() is read, and the size before paint() indexes four entries.
    // A boss that fails is reported and skipped; the rest still get painted.
    if (!name.is_text() || rect.size() != 4 ||
        std::find(Bosses::SHEETS.begin(), Bosses::SHEETS.end(), name.text()) ==
            Bosses::SHEETS.end()) {
      std::fprintf(stderr, "jefe %s: sin lámina válida, se omite\n", boss.get_text("id").c_str());
      continue;
    }
    paint(sheets[name.text()], boss, rect);
  }
  std::error_code ec;
  // With an error code this doesn't throw; a folder that couldn't be made shows up as a failed
  // write below.
  std::filesystem::create_directories(out_dir, ec);
  for (const auto& [name, sheet] : sheets) {
    const std::string path = (out_dir / (name + ".jpg")).string();
    // The first failed write ends the run, leaving the sheets already written in place.
    if (!stbi_write_jpg(path.c_str(), sheet.width, sheet.height, 3, sheet.rgb.data(), 90)) {
      std::fprintf(stderr, "no se pudo escribir %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
