// Fonts and the glyph atlas: system fonts picked by family list and weight (fontconfig), text
// shaped with kerning (HarfBuzz), glyphs and their stroked outlines rasterised on demand at any
// pixel size (FreeType) into shared atlas pages. The 2D canvas and the 3D labels both draw from
// the same atlas.
//
// Sections: FontFace, ShapedGlyph and GlyphRun, Font, AtlasGlyph and GlyphAtlas, lookups.
#pragma once

#include "engine/render/texture.hpp"

#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zerav::ui {

// One font file: its FreeType face (rasterising) and HarfBuzz face (shaping).
class FontFace {
 public:
  // Null (with a log line) when the file cannot be read as a font.
  static std::shared_ptr<FontFace> open(const std::string& path, int index = 0);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  const std::string& path() const { return path_; }
  std::string family() const;
  bool has_char(char32_t cp) const;
  // Vertical metrics for a pixel size, in pixels (descent is positive, below the baseline).
  float ascent(float px) const;
  float descent(float px) const;
  float line_height(float px) const;
  // Process-wide id, the atlas key of this face.
  uint32_t id() const { return id_; }

  // Back-end handles (FT_Face, hb_font_t*), for the atlas and the shaper.
  void* ft_face() const { return ft_face_; }
  void* hb_font() const { return hb_font_; }

 private:
  FontFace() = default;
  std::string path_;
  void* ft_face_ = nullptr;
  void* hb_font_ = nullptr;
  int units_per_em_ = 1000;
  int ascender_ = 800, descender_ = -200, height_ = 1200;
  uint32_t id_ = 0;
};

// A glyph placed by the shaper. Positions are in pixels from the start of the run on the
// baseline (y grows down); `cluster` is the byte offset in the text of the character it
// draws.
struct ShapedGlyph {
  const FontFace* face = nullptr;
  uint32_t glyph = 0;
  glm::vec2 position{0.0f};
  float advance = 0.0f;
  uint32_t cluster = 0;
};

struct GlyphRun {
  std::vector<ShapedGlyph> glyphs;
  float width = 0.0f;  // the pen advance after the last glyph
  float ascent = 0.0f, descent = 0.0f, line_height = 0.0f;
  float px = 0.0f;
};

// A typeface: the chosen face first, then fallback faces for characters it lacks (arrows,
// bullets and other symbols are missing from some families).
class Font {
 public:
  explicit Font(std::vector<std::shared_ptr<FontFace>> faces, int weight = 400);

  // Shapes one line (no wrapping; "\n" shapes as nothing) at a pixel size.
  GlyphRun shape(std::string_view text, float px) const;
  // The width of the shaped text in pixels.
  float measure(std::string_view text, float px) const;
  float ascent(float px) const { return faces_.empty() ? 0.8f * px : primary().ascent(px); }
  float descent(float px) const { return faces_.empty() ? 0.2f * px : primary().descent(px); }
  float line_height(float px) const {
    return faces_.empty() ? 1.2f * px : primary().line_height(px);
  }

  // Only when faces() is not empty (no font installed at all leaves it empty).
  const FontFace& primary() const { return *faces_.front(); }
  const std::vector<std::shared_ptr<FontFace>>& faces() const { return faces_; }
  int weight() const { return weight_; }
  // The face that draws `cp`: the first that has it, else the primary.
  const FontFace& face_for(char32_t cp) const;

 private:
  std::vector<std::shared_ptr<FontFace>> faces_;
  int weight_;
};

// Where a glyph lies in the atlas. `offset` is from the pen position on the baseline to the
// top-left of the bitmap, `size` its size, both in pixels of the raster size.
struct AtlasGlyph {
  int page = -1;  // -1: nothing to draw (a space)
  glm::vec2 uv0{0.0f}, uv1{0.0f};
  glm::vec2 offset{0.0f};
  glm::vec2 size{0.0f};
};

// Atlas pages of white pixels whose alpha is the glyph coverage, so that one texture draws
// solid shapes and text of every colour. Page 0 holds a small white block for solid fills.
class GlyphAtlas {
 public:
  static constexpr int PAGE_SIZE = 1024;
  static constexpr int MAX_PX = 256;  // larger requests are drawn at this size and scaled

  GlyphAtlas();
  // A glyph at an integer pixel size; with `outline_px` > 0 the glyph stroked by that radius
  // (fill and stroke), drawn under the plain glyph to outline it.
  const AtlasGlyph& glyph(const FontFace& face, uint32_t glyph, int px, int outline_px = 0);
  const std::shared_ptr<render::Texture>& page(int index) const { return pages_.at(index); }
  int page_count() const { return static_cast<int>(pages_.size()); }
  // A texture coordinate inside the white block of page 0.
  glm::vec2 white_uv() const { return white_uv_; }
  size_t glyph_count() const { return glyphs_.size(); }

 private:
  struct Key {
    uint32_t face, glyph;
    uint16_t px, outline;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h =
          (uint64_t(k.face) << 40) ^ (uint64_t(k.glyph) << 20) ^ (uint64_t(k.px) << 10) ^ k.outline;
      return std::hash<uint64_t>{}(h);
    }
  };
  // Finds room for a w x h block; false when no page has room (a new page is then added).
  bool place(int w, int h, int& page, int& x, int& y);
  void add_page();

  std::vector<std::shared_ptr<render::Texture>> pages_;
  struct Shelf {
    int y, height, x;
  };
  std::vector<std::vector<Shelf>> shelves_;  // per page
  std::vector<int> page_fill_;               // per page: y below the last shelf
  std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
  glm::vec2 white_uv_{0.0f};
  void* stroker_ = nullptr;
};

// The process-wide atlas (main thread only).
GlyphAtlas& glyph_atlas();

// A glyph of a run as a quad at a scale: where to draw it (in the caller's units, relative to
// the run's origin on the baseline) and what part of which atlas page to draw.
struct GlyphQuad {
  int page = 0;
  glm::vec2 pos0{0.0f}, pos1{0.0f};
  glm::vec2 uv0{0.0f}, uv1{0.0f};
  uint32_t cluster = 0;
};
// The quads of `run` rasterised at `run.px * scale` pixels (so that text stays sharp when the
// caller draws it scaled), placed in units of 1/scale pixels; pen positions are rounded to
// whole raster pixels. With `outline_px` > 0 the outline quads (outline_px in run units).
std::vector<GlyphQuad> glyph_quads(const GlyphRun& run, float scale = 1.0f, float outline_px = 0);

// The first installed family of `families` at a CSS weight (400 regular, 600 semibold, 700
// bold); the nearest installed weight when that weight is missing. Generic names ("serif",
// "sans-serif") take whatever fontconfig gives. Cached per request; never null: falls back to
// DejaVu Sans, then to any font fontconfig knows.
std::shared_ptr<Font> system_font(const std::vector<std::string>& families, int weight = 400);
// The interface's default font (sans-serif, regular).
std::shared_ptr<Font> default_font();

}  // namespace zerav::ui
