// The 2D canvas: drawing calls turned into batched triangles (position, texture coordinate,
// colour that may exceed 1), split into batches only where the texture, the blend mode or the
// clip changes. Solid shapes and text share the glyph atlas page, so most of a screen is one
// batch. A recording canvas also keeps each call as a command for tests to inspect.
//
// Sections: Rect2 and Xform2D, DrawCommand, Canvas (state, lines, shapes, textures, text).
#pragma once

#include "engine/render/texture.hpp"
#include "engine/ui/font.hpp"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zerav::ui {

using Color = glm::vec4;

struct Rect2 {
  glm::vec2 position{0.0f};
  glm::vec2 size{0.0f};

  Rect2() = default;
  Rect2(glm::vec2 p, glm::vec2 s) : position(p), size(s) {}
  Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
  glm::vec2 end() const { return position + size; }
  glm::vec2 center() const { return position + size * 0.5f; }
  bool has_point(glm::vec2 p) const {
    return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
           p.y < position.y + size.y;
  }
  Rect2 grown(float by) const { return {position - by, size + 2.0f * by}; }
  Rect2 grown(float l, float t, float r, float b) const {
    return {position - glm::vec2(l, t), size + glm::vec2(l + r, t + b)};
  }
  Rect2 intersection(const Rect2& o) const;
  bool operator==(const Rect2&) const = default;
};

// An affine 2D transform: p' = x * p.x + y * p.y + origin.
struct Xform2D {
  glm::vec2 x{1.0f, 0.0f};
  glm::vec2 y{0.0f, 1.0f};
  glm::vec2 origin{0.0f};

  glm::vec2 apply(glm::vec2 p) const { return x * p.x + y * p.y + origin; }
  glm::vec2 apply_vector(glm::vec2 v) const { return x * v.x + y * v.y; }
  Xform2D operator*(const Xform2D& o) const {
    return {apply_vector(o.x), apply_vector(o.y), apply(o.origin)};
  }
  Xform2D inverse() const;
  // The larger of the axis lengths: how many output pixels one unit covers.
  float scale() const;
  bool is_axis_aligned() const { return x.y == 0.0f && y.x == 0.0f; }
  static Xform2D translation(glm::vec2 t) { return {{1, 0}, {0, 1}, t}; }
  // Scale and rotation (radians, clockwise on screen) about `pivot`, then moved by `offset`.
  static Xform2D make(glm::vec2 offset, glm::vec2 scale, float rotation, glm::vec2 pivot);
};

enum class CanvasBlend : uint8_t { MIX, ADD };
enum class HAlign : uint8_t { LEFT, CENTER, RIGHT };
enum class VAlign : uint8_t { TOP, CENTER, BOTTOM };

struct Vertex2D {
  glm::vec2 position;
  glm::vec2 uv;
  glm::vec4 color;
  bool operator==(const Vertex2D&) const = default;
};

// A stretch of indices drawn with one texture, blend and clip.
struct CanvasBatch {
  std::shared_ptr<render::Texture> texture;
  unsigned gl_texture = 0;  // a GL texture drawn instead (a render target's picture)
  CanvasBlend blend = CanvasBlend::MIX;
  bool clipped = false;
  Rect2 clip;  // in the canvas's own units, when clipped
  uint32_t first = 0;
  uint32_t count = 0;
  bool operator==(const CanvasBatch&) const = default;  // textures by identity
};

enum class CommandKind : uint8_t {
  LINE,
  DASHED_LINE,
  MULTILINE,
  POLYLINE,
  ARC,
  CIRCLE,
  RECT,
  POLYGON,
  COLORED_POLYGON,
  TRIANGLES,
  GRADIENT_RECT,
  TEXTURE_RECT,
  TEXTURED_POLYGON,
  TEXT_OUTLINE,  // the outline pass of a string, drawn before its TEXT
  TEXT,
  STYLE_BOX,
  CLIP_PUSH,
  CLIP_POP,
};

// One drawing call as it was made, in the caller's units (recording canvases only).
struct DrawCommand {
  CommandKind kind = CommandKind::RECT;
  Rect2 rect{};                     // rects, text boxes (baseline-left and width), clips
  std::vector<glm::vec2> points{};  // lines, polygons, arcs (centre), circles (centre)
  std::vector<Color> colors{};      // per point where given
  Color color{1.0f};
  float width = 1.0f;   // line width; outline size for TEXT_OUTLINE
  float radius = 0.0f;  // arcs and circles
  bool filled = true;
  bool antialiased = false;
  std::string text{};  // TEXT/TEXT_OUTLINE: the drawn line; STYLE_BOX: its kind
  float font_size = 0.0f;
  const Font* font = nullptr;
  const render::Texture* texture = nullptr;
};

struct TextStyle {
  HAlign align = HAlign::LEFT;
  float width = 0.0f;  // the box the alignment is inside; 0 aligns at the point
  float outline_size = 0.0f;
  Color outline_color{0.0f, 0.0f, 0.0f, 1.0f};
  float clip_width = 0.0f;  // > 0: glyphs past this width (from the box start) are left out
};

class Canvas {
 public:
  Canvas();

  // --- State ----------------------------------------------------------------------------------
  void clear();
  void set_recording(bool on) { recording_ = on; }
  bool recording() const { return recording_; }
  const std::vector<DrawCommand>& commands() const { return commands_; }
  // Every later call is drawn through this transform (the caller's units to the canvas's).
  void set_transform(const Xform2D& t) { xform_ = t; }
  const Xform2D& transform() const { return xform_; }
  // Multiplies every later colour (modulate; channels above 1 brighten).
  void set_modulate(const Color& c) { modulate_ = c; }
  const Color& modulate() const { return modulate_; }
  void set_blend(CanvasBlend b) { blend_ = b; }
  CanvasBlend blend() const { return blend_; }
  // Pixels per unit for rasterising text sharply (the transform's scale unless set).
  void set_raster_scale(float s) { raster_scale_ = s; }
  float raster_scale() const;
  // Clips later drawing to a rect (in the caller's units; transformed to a box), nested.
  void push_clip(const Rect2& rect);
  void pop_clip();

  // --- Lines ----------------------------------------------------------------------------------
  // Width < 0 draws a thin line (one output pixel) whatever the scale.
  void draw_line(glm::vec2 a, glm::vec2 b, const Color& color, float width = 1.0f,
                 bool antialiased = false);
  void draw_dashed_line(glm::vec2 a, glm::vec2 b, const Color& color, float width = 1.0f,
                        float dash = 2.0f, bool antialiased = false);
  // Pairs of points, each a segment, one colour.
  void draw_multiline(std::span<const glm::vec2> points, const Color& color, float width = 1.0f,
                      bool antialiased = false);
  // Colours per point (one colour for all when `colors` has one entry).
  void draw_polyline(std::span<const glm::vec2> points, std::span<const Color> colors,
                     float width = 1.0f, bool antialiased = false, bool closed = false);
  void draw_polyline(std::span<const glm::vec2> points, const Color& color, float width = 1.0f,
                     bool antialiased = false, bool closed = false);
  // From `start` to `end` (radians, clockwise on screen from +x) in `segments` steps.
  void draw_arc(glm::vec2 center, float radius, float start, float end, int segments,
                const Color& color, float width = 1.0f, bool antialiased = false);

  // --- Shapes ---------------------------------------------------------------------------------
  void draw_circle(glm::vec2 center, float radius, const Color& color, bool filled = true,
                   float width = 1.0f, bool antialiased = true);
  void draw_rect(const Rect2& rect, const Color& color, bool filled = true, float width = 1.0f);
  // Convex or concave (simple) polygons in one colour.
  void draw_polygon(std::span<const glm::vec2> points, const Color& color,
                    bool antialiased = false);
  // Per-vertex colours (one colour for all when `colors` has one entry); with a texture and
  // uvs the polygon is textured and tinted by the colours.
  void draw_colored_polygon(std::span<const glm::vec2> points, std::span<const Color> colors,
                            std::span<const glm::vec2> uvs = {},
                            const std::shared_ptr<render::Texture>& texture = nullptr);
  // An indexed triangle list with per-vertex colours (and optional uvs and texture).
  void draw_triangles(std::span<const glm::vec2> points, std::span<const Color> colors,
                      std::span<const uint32_t> indices, std::span<const glm::vec2> uvs = {},
                      const std::shared_ptr<render::Texture>& texture = nullptr);
  // A fill whose colour runs from `from` to `to`, top to bottom or left to right.
  void draw_gradient_rect(const Rect2& rect, const Color& from, const Color& to,
                          bool vertical = true);
  // A rounded rect (per corner radii: top-left, top-right, bottom-right, bottom-left).
  void draw_rounded_rect(const Rect2& rect, const glm::vec4& radii, const Color& color,
                         bool antialiased = true);

  // --- Textures -------------------------------------------------------------------------------
  // Stretched over `rect`, tinted; a negative size mirrors; `source` (pixels of the texture,
  // zero size for all of it) picks a region.
  void draw_texture_rect(const std::shared_ptr<render::Texture>& texture, const Rect2& rect,
                         const Color& tint = Color(1.0f), const Rect2& source = {});
  // A GL texture that is not a CPU image (a render target's colour); `flip_y` for pictures
  // stored bottom row first, as GL draws them.
  void draw_gl_texture_rect(unsigned gl_texture, const Rect2& rect, const Color& tint = Color(1.0f),
                            bool flip_y = true);
  void draw_textured_polygon(const std::shared_ptr<render::Texture>& texture,
                             std::span<const glm::vec2> points, std::span<const glm::vec2> uvs,
                             const Color& tint = Color(1.0f));

  // --- Text -----------------------------------------------------------------------------------
  // One line with its baseline starting at `baseline`; the outline (when asked) is drawn
  // first, under the fill. Returns the width of the line.
  float draw_string(const Font& font, glm::vec2 baseline, std::string_view text, float size,
                    const Color& color, const TextStyle& style = {});

  // --- Output ---------------------------------------------------------------------------------
  const std::vector<Vertex2D>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<CanvasBatch>& batches() const { return batches_; }
  // Whether `other` hands the GL the same triangles with the same textures (by identity).
  bool same_triangles(const Canvas& other) const {
    return indices_ == other.indices_ && batches_ == other.batches_ && vertices_ == other.vertices_;
  }
  // Appends another canvas's geometry through a transform, a modulate and a clip.
  void append(const Canvas& other, const Xform2D& t, const Color& modulate);
  // Records a command made by a higher-level drawer (a box style) when recording.
  void record(DrawCommand command);

  // Lower-level building: `n` new vertices with a texture; returns the first index.
  uint32_t begin_shape(const std::shared_ptr<render::Texture>& texture, size_t vertex_count);
  void add_vertex(glm::vec2 p, glm::vec2 uv, const Color& c);
  void add_triangle(uint32_t a, uint32_t b, uint32_t c);

 private:
  void fill_convex(std::span<const glm::vec2> pts, std::span<const Color> colors, bool aa);
  void stroke(std::span<const glm::vec2> pts, std::span<const Color> colors, float width, bool aa,
              bool closed);
  void fill_polygon_any(std::span<const glm::vec2> pts, const Color& color, bool aa);
  Color tint(const Color& c) const { return c * modulate_; }
  // Output units per canvas pixel for one-pixel fringes and hairlines.
  float pixel() const;
  void ensure_batch(const std::shared_ptr<render::Texture>& texture, unsigned gl_texture = 0);

  std::vector<Vertex2D> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<CanvasBatch> batches_;
  std::vector<DrawCommand> commands_;
  std::vector<Rect2> clips_;  // in canvas units, each the intersection with the one below
  Xform2D xform_;
  Color modulate_{1.0f};
  CanvasBlend blend_ = CanvasBlend::MIX;
  float raster_scale_ = 0.0f;
  bool recording_ = false;
  std::shared_ptr<render::Texture> white_;
  glm::vec2 white_uv_{0.0f};
};

// Colour helpers of the palette arithmetic.
Color rgb(uint32_t hex, float alpha = 1.0f);
// Six hex digits, with or without '#'; white for bad text.
Color rgb(std::string_view hex, float alpha = 1.0f);
Color lightened(const Color& c, float f);
Color darkened(const Color& c, float f);
Color with_alpha(const Color& c, float a);
Color blended(const Color& a, const Color& b, float t);

}  // namespace zerav::ui
