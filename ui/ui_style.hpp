// The interface's one visual vocabulary (alias UI): the palette, the two system fonts, the
// cached lookup of interface art under assets/ui/, the flat box style and the drawing
// routines (frames, corner marks, title plates, rings, dots, ornaments) that every widget and
// screen draws with inside its draw callback.
#pragma once

#include "engine/render/texture.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/style.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::UI {

using ui::Color;
using ui::Rect2;

// --- Previews ---------------------------------------------------------------------------------
// A menu's turning 3D preview (a hero on its stand, a weapon) is drawn at most this often: each
// picture of it also redraws the whole menu frame that shows it, some 40 ms of a software
// renderer's time on a busy machine (measured: the class select at 30 a second took 1.3 to 1.4
// cores, at 20 about 1.05, at 1 a tenth of one), while a slow spin still reads as smooth.
inline constexpr double PREVIEW_RATE = 15.0;
// A preview's pacing: due() says whether to draw it this frame, `delta` after the last.
class PreviewPace {
 public:
  bool due(double delta) {
    wait_ += delta;
    if (wait_ + 1e-3 < 1.0 / PREVIEW_RATE) return false;
    wait_ = 0.0;
    return true;
  }

 private:
  double wait_ = 1.0;  // the first frame draws
};

// --- Palette ----------------------------------------------------------------------------------
inline const Color INK = ui::rgb(0x0a0d16);
inline const Color PANEL{0.03f, 0.045f, 0.08f, 0.9f};
inline const Color NIGHT_TOP = ui::rgb(0x141d33);
inline const Color NIGHT_LOW = ui::rgb(0x070a14);
inline const Color CYAN = ui::rgb(0x5fe6e0);
inline const Color HEAL = ui::rgb(0x7cf08a);
inline const Color GOLD_LIGHT = ui::rgb(0xf2dc9a);
inline const Color GOLD = ui::rgb(0xc9a24e);
inline const Color GOLD_DIM = ui::rgb(0x7a6434);
inline const Color BONE = ui::rgb(0xf4ead2);
inline const Color MUTED = ui::rgb(0xcbbfa6);
inline const Color CRYSTAL = ui::rgb(0xa97cff);
inline const Color VERMILION = ui::rgb(0xd9482b);
inline const Color JADE = ui::rgb(0x4fbf8f);
constexpr float CORNER = 16.0f;

// --- Fonts ------------------------------------------------------------------------------------
inline constexpr std::array<std::string_view, 4> SERIF_FAMILIES = {
    "Palatino Linotype", "Constantia", "Noto Serif", "serif"};
inline constexpr std::array<std::string_view, 5> SANS_FAMILIES = {"Segoe UI", "Noto Sans", "Roboto",
                                                                  "Arial", "sans-serif"};
constexpr int SERIF_WEIGHT = 700;
constexpr int SANS_WEIGHT = 600;
// Made on first request, then the same font for the whole run.
const std::shared_ptr<ui::Font>& serif();
const std::shared_ptr<ui::Font>& sans();

// --- Art --------------------------------------------------------------------------------------
// assets/ui/<name>.png, or null; hits and misses are both remembered for the run.
std::shared_ptr<render::Texture> art(std::string_view name);
// How many times art() asked the resource store (tests).
int art_lookups();
void forget_art();

// --- Styles and drawing -----------------------------------------------------------------------
std::shared_ptr<ui::StyleBoxFlat> box(const Color& fill, int margin,
                                      const Color& border = GOLD_DIM);

bool glyph(ui::Canvas& c, std::string_view path, glm::vec2 centre, float side,
           const Color& tint = Color(1.0f));
bool frame_ring(ui::Canvas& c, std::string_view name, glm::vec2 centre, float inner, float hole,
                const Color& tint = Color(1.0f));
void disc(ui::Canvas& c, const std::shared_ptr<render::Texture>& texture, glm::vec2 centre,
          float radius, const Color& tint = Color(1.0f));
void frame(ui::Canvas& c, const Rect2& rect, float cut = 9.0f, float alpha = 1.0f);
void corners(ui::Canvas& c, const Rect2& rect, float arm = CORNER, float alpha = 1.0f);
void title_plate(ui::Canvas& c, const Rect2& rect, std::string_view text, float font_size = 13.0f,
                 float alpha = 1.0f);
void socket_ring(ui::Canvas& c, glm::vec2 centre, float radius, float width, bool lit = false,
                 float lift = 0.0f);
void lit_ring(ui::Canvas& c, glm::vec2 centre, float radius, float width, const Color& dim,
              const Color& light, float lift = 0.0f);
const std::shared_ptr<render::Texture>& dot_texture();
void dot(ui::Canvas& c, glm::vec2 centre, float radius, const Color& colour);
void ring_ornaments(ui::Canvas& c, glm::vec2 centre, float radius, float reach, float alpha = 1.0f);
void ornament(ui::Canvas& c, glm::vec2 centre, float reach, float alpha = 1.0f);
std::array<glm::vec2, 8> octagon(const Rect2& rect, float cut);
// Six hex digits (an optional "#" in front) as a colour; anything else gives the fallback.
Color hex_color(std::string_view text, const Color& fallback = MUTED);

// Live values of the widgets compare with a relative tolerance, so a value fed again at the
// snapshot rate never redraws.
bool approx(double a, double b);
// A text style with an INK outline of `size` px under the glyphs.
ui::TextStyle outlined(float size, ui::HAlign align = ui::HAlign::LEFT, float width = 0.0f);

// Coloured triangles gathered for one draw call: the gauges' bands, tips and gems.
struct Triangles {
  std::vector<glm::vec2> points;
  std::vector<Color> colors;
  std::vector<uint32_t> indices;
  // One step of a band around `centre` between two angles (radians): three points at each end,
  // at radius + h, radius and radius - h, coloured edge, middle, edge, joined by two quads.
  void band_step(glm::vec2 centre, float radius, float a0, float h0, float a1, float h1,
                 const Color& edge, const Color& middle);
  void triangle(glm::vec2 a, glm::vec2 b, glm::vec2 c, const Color& ca, const Color& cb,
                const Color& cc);
  // A four-cornered shape (top, right, bottom, left corners) as two triangles.
  void quad(const std::array<glm::vec2, 4>& p, const std::array<Color, 4>& col);
  void draw(ui::Canvas& c) const;
};

// The shine of the shaded rings at a canvas angle: 1 toward the upper left, 0 lower right.
float shine(float angle);

}  // namespace zerav::UI
