/*
 * Turns 2D drawing calls into one vertex list, one index list and batches that name the texture,
 * blend mode and clip of an index range. Most shapes reduce to stroke(), fill_convex() or a quad,
 * which call begin_shape(), then add_vertex() and add_triangle(). The transform and tint are
 * applied as vertices are added, so later changes to them leave earlier shapes alone. Solid shapes
 * sample a white spot on the glyph atlas's first page and so can share a batch with text. While
 * recording, most draw calls also store a command in the caller's own units, and append() merges
 * another canvas's finished geometry into this one.
 */
#include "engine/ui/canvas.hpp"

#include "engine/core/hex_colour.hpp"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

// Sections: Rect2 and Xform2D, colours, batches, strokes and fills, lines, shapes, textures,
// text, appending.

namespace zerav::ui {

namespace {

constexpr float PI = std::numbers::pi_v<float>;

// A quarter turn: (1, 0) becomes (0, -1), which is up when y grows downwards. For a polygon of
// positive signed_area() this points outwards, which fill_convex() relies on.
glm::vec2 perp(glm::vec2 d) {
  return {d.y, -d.x};
}

// The shoelace sum; its sign gives the winding. The square (0,0), (1,0), (1,1), (0,1) gives +1,
// and the reverse order -1.
float signed_area(std::span<const glm::vec2> p) {
  float a = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2 q = p[(i + 1) % p.size()];
    a += p[i].x * q.y - q.x * p[i].y;
  }
  return a * 0.5f;
}

bool is_convex(std::span<const glm::vec2> p) {
  if (p.size() < 4) return true;
  int sign = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const glm::vec2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    const float cr = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    // Nearly straight corners have no reliable turn direction and take no part in the vote.
    if (std::abs(cr) < 1e-6f) continue;
    const int s = cr > 0 ? 1 : -1;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}

bool in_triangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  auto side = [](glm::vec2 p1, glm::vec2 p2, glm::vec2 p3) {
    return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
  };
  const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
  // A point on an edge gives a zero, which is neither sign, so it counts as inside. Looking for
  // mixed signs makes the test work for both windings.
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon; triangles as index triples into `p`.
std::vector<uint32_t> triangulate(std::span<const glm::vec2> p) {
  std::vector<uint32_t> out;
  std::vector<uint32_t> idx(p.size());
  for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
  // Multiplying by the winding makes a convex corner's cross product positive whichever way the
  // points run.
  const float orient = signed_area(p) >= 0 ? 1.0f : -1.0f;
  size_t guard = p.size() * p.size() + 8;
  while (idx.size() > 3 && guard-- > 0) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                     ic = idx[(i + 1) % idx.size()];
      const glm::vec2 a = p[ia], b = p[ib], c = p[ic];
      const float cr = ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x)) * orient;
      if (cr <= 0) continue;  // a reflex corner is no ear
      bool empty = true;
      for (uint32_t k : idx) {
        if (k == ia || k == ib || k == ic) continue;
        // Another corner inside the candidate ear means that cutting it would cover area outside
        // the polygon.
        if (in_triangle(p[k], a, b, c)) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      out.insert(out.end(), {ia, ib, ic});
      // Removing a corner changes its neighbours' angles, so the search starts again from the
      // first one.
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // not simple: fan out what is left
  }
  // Normally three corners remain and this adds the last triangle: five points lose two ears, then
  // give one more, nine indices in all.
  for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
  return out;
}

// Points without repeats (a repeated point has no direction for joins and fringes).
std::vector<size_t> distinct(std::span<const glm::vec2> p, bool closed) {
  // Returns indices, not points, so that callers can still find the colour belonging to each kept
  // point.
  std::vector<size_t> keep;
  for (size_t i = 0; i < p.size(); ++i) {
    if (!keep.empty() && glm::distance(p[keep.back()], p[i]) < 1e-4f) continue;
    keep.push_back(i);
  }
  // A closed outline that repeats its first point at the end would otherwise have a closing
  // segment of no length.
  if (closed && keep.size() > 1 && glm::distance(p[keep.front()], p[keep.back()]) < 1e-4f)
    keep.pop_back();
  return keep;
}

}  // namespace

// ---- Rect2 and Xform2D ---------------------------------------------------------------------

Rect2 Rect2::intersection(const Rect2& o) const {
  const glm::vec2 a = glm::max(position, o.position);
  const glm::vec2 b = glm::min(end(), o.end());
  // Rectangles that do not meet give size zero, not a negative one: 0..10 and 20..30 give position
  // 20, size 0.
  return {a, glm::max(b - a, glm::vec2(0.0f))};
}

Xform2D Xform2D::inverse() const {
  const float det = x.x * y.y - y.x * x.y;
  // A transform that flattens everything to a line or point has no inverse; the default transform
  // is returned instead.
  if (std::abs(det) < 1e-12f) return {};
  const float inv = 1.0f / det;
  Xform2D r;
  r.x = glm::vec2(y.y, -x.y) * inv;
  r.y = glm::vec2(-y.x, x.x) * inv;
  // The offset is undone in the inverted axes, so that the old origin maps back to (0, 0).
  r.origin = -(r.x * origin.x + r.y * origin.y);
  return r;
}

float Xform2D::scale() const {
  // With unequal axes the larger one counts, so curves get enough segments and glyphs enough
  // resolution for the most stretched direction.
  return std::max(glm::length(x), glm::length(y));
}

Xform2D Xform2D::make(glm::vec2 offset, glm::vec2 scale, float rotation, glm::vec2 pivot) {
  const float c = std::cos(rotation), s = std::sin(rotation);
  Xform2D t;
  t.x = glm::vec2(c, s) * scale.x;
  t.y = glm::vec2(-s, c) * scale.y;
  // Chosen so that the pivot lands on offset + pivot whatever the rotation and scale; the rest
  // turns around it.
  t.origin = offset + pivot - (t.x * pivot.x + t.y * pivot.y);
  return t;
}

// ---- Colours -------------------------------------------------------------------------------

Color rgb(uint32_t hex, float alpha) {
  // Bytes are red, green, blue from the top: 0xff8000 gives 1.0, about 0.5, and 0.0.
  return {static_cast<float>((hex >> 16) & 255) / 255.0f,
          static_cast<float>((hex >> 8) & 255) / 255.0f, static_cast<float>(hex & 255) / 255.0f,
          alpha};
}
Color rgb(std::string_view hex, float alpha) {
  // Text that does not parse as a colour gives white.
  return rgb(hex::parse(hex).value_or(0xffffff), alpha);
}
Color lightened(const Color& c, float f) {
  // Moves each channel the fraction f of its way to white: 0.2 with f = 0.5 becomes 0.6. Alpha is
  // kept.
  return {c.r + (1 - c.r) * f, c.g + (1 - c.g) * f, c.b + (1 - c.b) * f, c.a};
}
Color darkened(const Color& c, float f) {
  return {c.r * (1 - f), c.g * (1 - f), c.b * (1 - f), c.a};
}
Color with_alpha(const Color& c, float a) {
  return {c.r, c.g, c.b, a};
}
Color blended(const Color& a, const Color& b, float t) {
  // Alpha is blended too, and t is not clamped, so values outside 0..1 extrapolate.
  return a + (b - a) * t;
}

// ---- Batches -------------------------------------------------------------------------------

Canvas::Canvas() {
  GlyphAtlas& atlas = glyph_atlas();
  white_ = atlas.page(0);
  white_uv_ = atlas.white_uv();
}

void Canvas::clear() {
  // The vectors keep their capacity, so a canvas refilled each frame soon stops allocating. The
  // recording flag and the set raster scale survive a clear.
  vertices_.clear();
  indices_.clear();
  batches_.clear();
  commands_.clear();
  clips_.clear();
  xform_ = {};
  modulate_ = Color(1.0f);
  blend_ = CanvasBlend::MIX;
}

float Canvas::raster_scale() const {
  // A raster scale above zero overrides the transform's. The lower bound keeps pixel() finite when
  // the transform collapses to nothing.
  return raster_scale_ > 0.0f ? raster_scale_ : std::max(xform_.scale(), 1e-3f);
}

float Canvas::pixel() const {
  // One output pixel in drawing units: at a raster scale of 2 it is 0.5. Fringes and hairlines are
  // sized by it.
  return 1.0f / raster_scale();
}

void Canvas::record(DrawCommand command) {
  if (recording_) commands_.push_back(std::move(command));
}

void Canvas::push_clip(const Rect2& rect) {
  // Clips are kept as upright boxes in output space. Under rotation the box around the four
  // corners is larger than the rectangle: a 10x10 one turned by 45 degrees clips to about
  // 14.1x14.1.
  const glm::vec2 c[4] = {
      xform_.apply(rect.position), xform_.apply(rect.position + glm::vec2(rect.size.x, 0)),
      xform_.apply(rect.end()), xform_.apply(rect.position + glm::vec2(0, rect.size.y))};
  glm::vec2 lo = c[0], hi = c[0];
  for (const auto& p : c) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  Rect2 box(lo, hi - lo);
  // Nested clips can just shrink, so the top of the stack is by itself the whole clip.
  if (!clips_.empty()) box = box.intersection(clips_.back());
  clips_.push_back(box);
  if (recording_) record({.kind = CommandKind::CLIP_PUSH, .rect = rect});
}

void Canvas::pop_clip() {
  if (!clips_.empty()) clips_.pop_back();
  if (recording_) record({.kind = CommandKind::CLIP_POP});
}

void Canvas::ensure_batch(const std::shared_ptr<render::Texture>& texture, unsigned gl_texture) {
  const bool clipped = !clips_.empty();
  const Rect2 clip = clipped ? clips_.back() : Rect2{};
  // The last batch alone is a candidate for reuse. Joining an earlier one would change the drawing
  // order and so what covers what.
  if (!batches_.empty()) {
    const CanvasBatch& b = batches_.back();
    if (b.texture == texture && b.gl_texture == gl_texture && b.blend == blend_ &&
        b.clipped == clipped && (!clipped || b.clip == clip))
      return;
    // A batch with no indices is replaced, so state changes with nothing drawn between them leave
    // no empty batches behind.
    if (b.count == 0) batches_.pop_back();
  }
  batches_.push_back(
      {texture, gl_texture, blend_, clipped, clip, static_cast<uint32_t>(indices_.size()), 0});
}

uint32_t Canvas::begin_shape(const std::shared_ptr<render::Texture>& texture, size_t vertex_count) {
  // The batch is settled before any geometry is added, because add_triangle() counts into the last
  // batch. The returned base is the index of the shape's first vertex, to which callers add their
  // own offsets.
  ensure_batch(texture ? texture : white_);
  vertices_.reserve(vertices_.size() + vertex_count);
  return static_cast<uint32_t>(vertices_.size());
}

void Canvas::add_vertex(glm::vec2 p, glm::vec2 uv, const Color& c) {
  // Position and colour are final from here on; the uv passes through untouched.
  vertices_.push_back({xform_.apply(p), uv, tint(c)});
}

void Canvas::add_triangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.insert(indices_.end(), {a, b, c});
  batches_.back().count += 3;
}

// ---- Strokes and fills ---------------------------------------------------------------------

void Canvas::stroke(std::span<const glm::vec2> raw, std::span<const Color> colors, float width,
                    bool aa, bool closed) {
  // Builds a ribbon: a row of vertices across the line at each point, then quads joining
  // neighbouring rows. Fewer than two distinct points draw nothing.
  const auto keep = distinct(raw, closed);
  const size_t n = keep.size();
  if (n < 2 || colors.empty()) return;
  const float px = pixel();
  // A negative width asks for a hairline of one output pixel at whatever scale is in use.
  if (width < 0.0f) width = px;
  const float half = width * 0.5f;
  // With anti-aliasing a solid core and a fringe fading over one output pixel.
  const float core = aa ? std::max(half - px * 0.5f, 0.0f) : half;
  // The fringe is centred on the true edge: with a pixel of 1, width 4 gives a core of 1.5 and an
  // outer edge of 2.5 on each side, and width 1 has no core left.
  const float outer = aa ? half + px * 0.5f : half;
  const int per = aa ? 4 : 2;
  auto color_of = [&](size_t k) {
    // One colour serves the whole line; a list that is too short repeats its last entry. keep[k]
    // maps back to the caller's index.
    return colors.size() == 1 ? colors[0] : colors[std::min(keep[k], colors.size() - 1)];
  };
  const uint32_t base = begin_shape(white_, n * static_cast<size_t>(per));
  for (size_t k = 0; k < n; ++k) {
    const glm::vec2 p = raw[keep[k]];
    glm::vec2 n0, n1;
    const bool has_prev = closed || k > 0, has_next = closed || k + 1 < n;
    // The normals of the segments before and after the point. An open line's ends have one
    // segment, whose normal then stands for both.
    if (has_next) n1 = perp(glm::normalize(raw[keep[(k + 1) % n]] - p));
    if (has_prev) n0 = perp(glm::normalize(p - raw[keep[(k + n - 1) % n]]));
    if (!has_prev) n0 = n1;
    if (!has_next) n1 = n0;
    glm::vec2 m = n0 + n1;
    const float ml = glm::length(m);
    // Where the line doubles back on itself the two normals cancel and their sum has no direction,
    // so the first one is used.
    m = ml < 1e-4f ? n0 : m / ml;
    // Lengthens the offset at a corner so the ribbon keeps its width along the segments: about
    // 1.41 at a right angle. The 0.5 caps it at 2, so sharp corners do not grow long spikes.
    const float miter = 1.0f / std::max(glm::dot(m, n1), 0.5f);
    const Color c = color_of(k);
    const Color clear = with_alpha(c, 0.0f);
    if (aa) {
      add_vertex(p + m * outer * miter, white_uv_, clear);
      add_vertex(p + m * core * miter, white_uv_, c);
      add_vertex(p - m * core * miter, white_uv_, c);
      add_vertex(p - m * outer * miter, white_uv_, clear);
    } else {
      add_vertex(p + m * half * miter, white_uv_, c);
      add_vertex(p - m * half * miter, white_uv_, c);
    }
  }
  // A closed line has one more segment, from the last row back to the first; the modulo below
  // wraps it.
  const size_t segments = closed ? n : n - 1;
  for (size_t k = 0; k < segments; ++k) {
    const uint32_t a = base + static_cast<uint32_t>(k * per);
    const uint32_t b = base + static_cast<uint32_t>(((k + 1) % n) * per);
    // Rows of four give three quads per segment (fringe, core, fringe), rows of two give one.
    for (int s = 0; s + 1 < per; ++s) {
      add_triangle(a + s, b + s, b + s + 1);
      add_triangle(a + s, b + s + 1, a + s + 1);
    }
  }
}

void Canvas::fill_convex(std::span<const glm::vec2> raw, std::span<const Color> colors, bool aa) {
  const auto keep = distinct(raw, true);
  const size_t n = keep.size();
  if (n < 3 || colors.empty()) return;
  auto color_of = [&](size_t k) {
    return colors.size() == 1 ? colors[0] : colors[std::min(keep[k], colors.size() - 1)];
  };
  std::vector<glm::vec2> p(n);
  for (size_t k = 0; k < n; ++k) p[k] = raw[keep[k]];
  const uint32_t base = begin_shape(white_, aa ? n * 2 : n);
  for (size_t k = 0; k < n; ++k) add_vertex(p[k], white_uv_, color_of(k));
  // A fan around the first point, which covers the shape correctly just because it is convex.
  for (size_t k = 1; k + 1 < n; ++k)
    add_triangle(base, base + static_cast<uint32_t>(k), base + static_cast<uint32_t>(k + 1));
  if (!aa) return;
  // perp() points outwards for one winding and inwards for the other; this sign makes the fringe
  // grow outwards for both.
  const float out_sign = signed_area(p) >= 0 ? 1.0f : -1.0f;
  const float px = pixel();
  for (size_t k = 0; k < n; ++k) {
    const glm::vec2 n0 = perp(glm::normalize(p[k] - p[(k + n - 1) % n])) * out_sign;
    const glm::vec2 n1 = perp(glm::normalize(p[(k + 1) % n] - p[k])) * out_sign;
    glm::vec2 m = n0 + n1;
    const float ml = glm::length(m);
    m = ml < 1e-4f ? n0 : m / ml;
    const float miter = 1.0f / std::max(glm::dot(m, n1), 0.5f);
    // The fill keeps its full size and fades to clear over one pixel outside it, unlike stroke(),
    // whose fringe straddles the edge.
    add_vertex(p[k] + m * px * miter, white_uv_, with_alpha(color_of(k), 0.0f));
  }
  for (size_t k = 0; k < n; ++k) {
    const uint32_t a = base + static_cast<uint32_t>(k),
                   b = base + static_cast<uint32_t>((k + 1) % n);
    // Fringe vertices were added after the n fill vertices in the same order, so the partner of a
    // is a + n.
    const uint32_t fa = a + static_cast<uint32_t>(n), fb = b + static_cast<uint32_t>(n);
    add_triangle(a, b, fb);
    add_triangle(a, fb, fa);
  }
}

void Canvas::fill_polygon_any(std::span<const glm::vec2> pts, const Color& color, bool aa) {
  const Color one[1] = {color};
  if (is_convex(pts)) {
    fill_convex(pts, one, aa);
    return;
  }
  // Triangle indices refer to pts as given, so every point gets a vertex, repeats included.
  const auto tris = triangulate(pts);
  const uint32_t base = begin_shape(white_, pts.size());
  for (const auto& p : pts) add_vertex(p, white_uv_, color);
  for (size_t i = 0; i + 2 < tris.size(); i += 3)
    add_triangle(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
  // A hairline fringe along the outline smooths the edge of concave shapes too.
  if (aa) stroke(pts, one, pixel(), true, true);
}

// ---- Lines ---------------------------------------------------------------------------------

void Canvas::draw_line(glm::vec2 a, glm::vec2 b, const Color& color, float width, bool aa) {
  // Recorded before drawing and before the transform, so the command holds the caller's
  // coordinates even if nothing ends up visible.
  if (recording_)
    record({.kind = CommandKind::LINE,
            .points = {a, b},
            .color = color,
            .width = width,
            .antialiased = aa});
  const glm::vec2 pts[2] = {a, b};
  const Color one[1] = {color};
  stroke(pts, one, width, aa, false);
}

void Canvas::draw_dashed_line(glm::vec2 a, glm::vec2 b, const Color& color, float width, float dash,
                              bool aa) {
  // The command has no field of its own for the dash length, which travels in radius.
  if (recording_)
    record({.kind = CommandKind::DASHED_LINE,
            .points = {a, b},
            .color = color,
            .width = width,
            .radius = dash,
            .antialiased = aa});
  const float len = glm::distance(a, b);
  if (len <= 0.0f) return;
  // The lower bound keeps the step above zero, without which the loop below would not end.
  dash = std::max(dash, 0.5f);
  const glm::vec2 d = (b - a) / len;
  const Color one[1] = {color};
  // Dashes and gaps are equally long, and the last dash is cut at the end: length 10 with dash 4
  // draws 0 to 4 and 8 to 10.
  for (float t = 0.0f; t < len; t += dash * 2.0f) {
    const glm::vec2 seg[2] = {a + d * t, a + d * std::min(t + dash, len)};
    stroke(seg, one, width, aa, false);
  }
}

void Canvas::draw_multiline(std::span<const glm::vec2> points, const Color& color, float width,
                            bool aa) {
  if (recording_)
    record({.kind = CommandKind::MULTILINE,
            .points = {points.begin(), points.end()},
            .color = color,
            .width = width,
            .antialiased = aa});
  const Color one[1] = {color};
  // Points are taken in pairs as separate segments; an odd one left at the end is ignored.
  for (size_t i = 0; i + 1 < points.size(); i += 2)
    stroke(points.subspan(i, 2), one, width, aa, false);
}

void Canvas::draw_polyline(std::span<const glm::vec2> points, std::span<const Color> colors,
                           float width, bool aa, bool closed) {
  // For a polyline, filled in the command means closed.
  if (recording_)
    record({.kind = CommandKind::POLYLINE,
            .points = {points.begin(), points.end()},
            .colors = {colors.begin(), colors.end()},
            .color = colors.empty() ? Color(1.0f) : colors[0],
            .width = width,
            .filled = closed,
            .antialiased = aa});
  stroke(points, colors, width, aa, closed);
}

void Canvas::draw_polyline(std::span<const glm::vec2> points, const Color& color, float width,
                           bool aa, bool closed) {
  const Color one[1] = {color};
  // Goes through the other overload, which does the recording, so the line is recorded once.
  draw_polyline(points, std::span<const Color>(one), width, aa, closed);
}

void Canvas::draw_arc(glm::vec2 center, float radius, float start, float end, int segments,
                      const Color& color, float width, bool aa) {
  // The start and end angles are stored in the command's rect position.
  if (recording_)
    record({.kind = CommandKind::ARC,
            .rect = Rect2(start, end, 0, 0),
            .points = {center},
            .color = color,
            .width = width,
            .radius = radius,
            .antialiased = aa});
  segments = std::clamp(segments, 1, 1024);
  std::vector<glm::vec2> pts(static_cast<size_t>(segments) + 1);
  for (int i = 0; i <= segments; ++i) {
    const float a = start + (end - start) * static_cast<float>(i) / static_cast<float>(segments);
    pts[static_cast<size_t>(i)] = center + glm::vec2(std::cos(a), std::sin(a)) * radius;
  }
  const bool full = std::abs(end - start) >= 2 * PI - 1e-4f;
  // On a full turn the last point repeats the first. Dropping it and closing the stroke gives a
  // proper join there: 32 segments make 33 points, of which 32 are kept.
  if (full) pts.pop_back();
  const Color one[1] = {color};
  stroke(pts, one, width, aa, full);
}

// ---- Shapes --------------------------------------------------------------------------------

void Canvas::draw_circle(glm::vec2 center, float radius, const Color& color, bool filled,
                         float width, bool aa) {
  if (recording_)
    record({.kind = CommandKind::CIRCLE,
            .points = {center},
            .color = color,
            .width = width,
            .radius = radius,
            .filled = filled,
            .antialiased = aa});
  if (radius <= 0.0f) return;
  // More segments for circles that are larger on the output, within 12 to 96: radius 10 at scale 1
  // gives 18, and radius 200 reaches the cap.
  const int n = std::clamp(static_cast<int>(radius * raster_scale() * 0.6f) + 12, 12, 96);
  std::vector<glm::vec2> pts(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const float a = 2 * PI * static_cast<float>(i) / static_cast<float>(n);
    pts[static_cast<size_t>(i)] = center + glm::vec2(std::cos(a), std::sin(a)) * radius;
  }
  const Color one[1] = {color};
  if (filled) {
    fill_convex(pts, one, aa);
  } else {
    stroke(pts, one, width, aa, true);
  }
}

void Canvas::draw_rect(const Rect2& rect, const Color& color, bool filled, float width) {
  if (recording_)
    record({.kind = CommandKind::RECT,
            .rect = rect,
            .color = color,
            .width = width,
            .filled = filled});
  const glm::vec2 a = rect.position, b = rect.end();
  // The outline is centred on the rectangle's edge, so half its width falls outside.
  if (!filled) {
    const glm::vec2 pts[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
    const Color one[1] = {color};
    stroke(pts, one, width, false, true);
    return;
  }
  const uint32_t base = begin_shape(white_, 4);
  add_vertex(a, white_uv_, color);
  add_vertex({b.x, a.y}, white_uv_, color);
  add_vertex(b, white_uv_, color);
  add_vertex({a.x, b.y}, white_uv_, color);
  add_triangle(base, base + 1, base + 2);
  add_triangle(base, base + 2, base + 3);
}

void Canvas::draw_polygon(std::span<const glm::vec2> points, const Color& color, bool aa) {
  if (recording_)
    record({.kind = CommandKind::POLYGON,
            .points = {points.begin(), points.end()},
            .color = color,
            .antialiased = aa});
  if (points.size() < 3) return;
  fill_polygon_any(points, color, aa);
}

void Canvas::draw_colored_polygon(std::span<const glm::vec2> points, std::span<const Color> colors,
                                  std::span<const glm::vec2> uvs,
                                  const std::shared_ptr<render::Texture>& texture) {
  // The kind follows the texture passed in, even if the uvs turn out too few to use it. The
  // command keeps a plain pointer, so the texture must outlive it.
  if (recording_)
    record({.kind = texture ? CommandKind::TEXTURED_POLYGON : CommandKind::COLORED_POLYGON,
            .points = {points.begin(), points.end()},
            .colors = {colors.begin(), colors.end()},
            .texture = texture.get()});
  if (points.size() < 3 || colors.empty()) return;
  // An empty list stands for a convex shape, which is fanned out below without the cost of ear
  // clipping.
  const auto tris = is_convex(points) ? std::vector<uint32_t>{} : triangulate(points);
  // Texturing needs a uv for every point; otherwise the shape is drawn in its plain colours.
  const bool textured = texture && uvs.size() >= points.size();
  const uint32_t base = begin_shape(textured ? texture : white_, points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    add_vertex(points[i], textured ? uvs[i] : white_uv_,
               colors.size() == 1 ? colors[0] : colors[std::min(i, colors.size() - 1)]);
  }
  if (tris.empty()) {
    for (size_t k = 1; k + 1 < points.size(); ++k)
      add_triangle(base, base + static_cast<uint32_t>(k), base + static_cast<uint32_t>(k + 1));
  } else {
    for (size_t i = 0; i + 2 < tris.size(); i += 3)
      add_triangle(base + tris[i], base + tris[i + 1], base + tris[i + 2]);
  }
}

void Canvas::draw_triangles(std::span<const glm::vec2> points, std::span<const Color> colors,
                            std::span<const uint32_t> indices, std::span<const glm::vec2> uvs,
                            const std::shared_ptr<render::Texture>& texture) {
  if (recording_)
    record({.kind = CommandKind::TRIANGLES,
            .points = {points.begin(), points.end()},
            .colors = {colors.begin(), colors.end()},
            .texture = texture.get()});
  if (points.empty() || colors.empty()) return;
  const bool textured = texture && uvs.size() >= points.size();
  const uint32_t base = begin_shape(textured ? texture : white_, points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    add_vertex(points[i], textured ? uvs[i] : white_uv_,
               colors.size() == 1 ? colors[0] : colors[std::min(i, colors.size() - 1)]);
  }
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    // Indices past the points are dropped with their triangle.
    if (indices[i] >= points.size() || indices[i + 1] >= points.size() ||
        indices[i + 2] >= points.size())
      continue;
    add_triangle(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
  }
}

void Canvas::draw_gradient_rect(const Rect2& rect, const Color& from, const Color& to,
                                bool vertical) {
  if (recording_)
    record({.kind = CommandKind::GRADIENT_RECT,
            .rect = rect,
            .colors = {from, to},
            .color = from,
            .filled = vertical});
  const glm::vec2 a = rect.position, b = rect.end();
  const uint32_t base = begin_shape(white_, 4);
  add_vertex(a, white_uv_, from);
  // The GPU blends between the corner colours. Vertical keeps the top pair at `from` and the
  // bottom pair at `to`; horizontal does so with left and right.
  add_vertex({b.x, a.y}, white_uv_, vertical ? from : to);
  add_vertex(b, white_uv_, to);
  add_vertex({a.x, b.y}, white_uv_, vertical ? to : from);
  add_triangle(base, base + 1, base + 2);
  add_triangle(base, base + 2, base + 3);
}

void Canvas::draw_rounded_rect(const Rect2& rect, const glm::vec4& radii, const Color& color,
                               bool aa) {
  std::vector<glm::vec2> pts;
  const glm::vec2 a = rect.position, b = rect.end();
  // No radius may exceed half the shorter side, or neighbouring corners would overlap: a 100x20
  // box allows at most 10.
  const float most = std::min(rect.size.x, rect.size.y) * 0.5f;
  const glm::vec2 centres[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
  const glm::vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int c = 0; c < 4; ++c) {
    const float r = std::clamp(radii[c], 0.0f, std::max(most, 0.0f));
    const glm::vec2 o = centres[c] + inward[c] * r;
    // Each corner is a quarter turn beginning where the previous one ended, from the left side of
    // the top left corner, so the points form one convex outline.
    const float start = PI + static_cast<float>(c) * PI * 0.5f;
    const int steps =
        r > 0 ? std::clamp(static_cast<int>(r * raster_scale() * 0.5f) + 2, 2, 16) : 0;
    for (int s = 0; s <= steps; ++s) {
      const float ang = start + (PI * 0.5f) * (steps ? static_cast<float>(s) / steps : 0.0f);
      // A corner without a radius adds a single point. Otherwise there are steps + 1: radius 10 at
      // scale 1 takes 7 steps and 8 points.
      pts.push_back(o + glm::vec2(std::cos(ang), std::sin(ang)) * r);
      if (!steps) break;
    }
  }
  const Color one[1] = {color};
  fill_convex(pts, one, aa);
}

// ---- Textures ------------------------------------------------------------------------------

void Canvas::draw_texture_rect(const std::shared_ptr<render::Texture>& texture, const Rect2& rect,
                               const Color& t, const Rect2& source) {
  if (recording_)
    record({.kind = CommandKind::TEXTURE_RECT, .rect = rect, .color = t, .texture = texture.get()});
  // An empty image may still draw: sub-views keep their picture on the GPU only.
  if (!texture) return;
  glm::vec2 uv0(0.0f), uv1(1.0f);
  // The source is in image pixels and needs the image's size to become uvs; without either one,
  // the whole texture is shown.
  if (source.size.x != 0.0f && source.size.y != 0.0f && !texture->image.empty()) {
    const glm::vec2 ts(static_cast<float>(texture->image.width),
                       static_cast<float>(texture->image.height));
    uv0 = source.position / ts;
    uv1 = source.end() / ts;
  }
  // A negative size runs the quad the other way, which mirrors the picture.
  const glm::vec2 a = rect.position, b = rect.end();
  const uint32_t base = begin_shape(texture, 4);
  add_vertex(a, uv0, t);
  add_vertex({b.x, a.y}, {uv1.x, uv0.y}, t);
  add_vertex(b, uv1, t);
  add_vertex({a.x, b.y}, {uv0.x, uv1.y}, t);
  add_triangle(base, base + 1, base + 2);
  add_triangle(base, base + 2, base + 3);
}

void Canvas::draw_gl_texture_rect(unsigned gl_texture, const Rect2& rect, const Color& t,
                                  bool flip_y) {
  if (recording_) record({.kind = CommandKind::TEXTURE_RECT, .rect = rect, .color = t});
  if (gl_texture == 0) return;
  // Called directly because begin_shape() would replace the null texture with the white one.
  ensure_batch(nullptr, gl_texture);
  const float v0 = flip_y ? 1.0f : 0.0f, v1 = flip_y ? 0.0f : 1.0f;
  const glm::vec2 a = rect.position, b = rect.end();
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  add_vertex(a, {0, v0}, t);
  add_vertex({b.x, a.y}, {1, v0}, t);
  add_vertex(b, {1, v1}, t);
  add_vertex({a.x, b.y}, {0, v1}, t);
  add_triangle(base, base + 1, base + 2);
  add_triangle(base, base + 2, base + 3);
}

void Canvas::draw_textured_polygon(const std::shared_ptr<render::Texture>& texture,
                                   std::span<const glm::vec2> points,
                                   std::span<const glm::vec2> uvs, const Color& t) {
  const Color one[1] = {t};
  draw_colored_polygon(points, one, uvs, texture);
}

// ---- Text ----------------------------------------------------------------------------------

float Canvas::draw_string(const Font& font, glm::vec2 baseline, std::string_view text, float size,
                          const Color& color, const TextStyle& style) {
  const GlyphRun run = font.shape(text, size);
  float x = 0.0f;
  if (style.width > 0.0f) {
    // Alignment needs a width. Centred text wider than that starts at a negative x and overhangs
    // both sides equally.
    if (style.align == HAlign::CENTER) x = (style.width - run.width) * 0.5f;
    if (style.align == HAlign::RIGHT) x = style.width - run.width;
  }
  const float scale = raster_scale();
  // Whole output pixels for the pen start keep the glyph bitmaps unblurred.
  glm::vec2 origin = baseline + glm::vec2(x, 0.0f);
  // Rounded in output pixels, then scaled back: at scale 2, 10.3 becomes 20.6, 21, and finally
  // 10.5.
  origin = glm::round(origin * scale) / scale;
  // The recorded box starts at the pen position on the baseline, not at the top of the letters.
  const Rect2 box(origin, {run.width, size});
  // The outline's command precedes the text's, matching the drawing order. Both keep a plain
  // pointer to the font, which must outlive them.
  if (recording_ && style.outline_size > 0.0f)
    record({.kind = CommandKind::TEXT_OUTLINE,
            .rect = box,
            .color = style.outline_color,
            .width = style.outline_size,
            .text = std::string(text),
            .font_size = size,
            .font = &font});
  if (recording_)
    record({.kind = CommandKind::TEXT,
            .rect = box,
            .color = color,
            .text = std::string(text),
            .font_size = size,
            .font = &font});
  GlyphAtlas& atlas = glyph_atlas();
  // Measured from the given baseline, not from the aligned start, so alignment does not move the
  // cut.
  const float limit = style.clip_width > 0.0f ? baseline.x + style.clip_width : 1e30f;
  auto emit = [&](const std::vector<GlyphQuad>& quads, const Color& c) {
    for (const auto& q : quads) {
      // Glyphs are dropped whole, from the first one that passes the limit; the extra half unit
      // forgives rounding of the start.
      if (origin.x + q.pos1.x > limit + 0.5f) break;
      // Glyphs of one string may lie on different atlas pages, so the batch is chosen for each
      // glyph.
      const uint32_t base = begin_shape(atlas.page(q.page), 4);
      add_vertex(origin + q.pos0, q.uv0, c);
      add_vertex(origin + glm::vec2(q.pos1.x, q.pos0.y), {q.uv1.x, q.uv0.y}, c);
      add_vertex(origin + q.pos1, q.uv1, c);
      add_vertex(origin + glm::vec2(q.pos0.x, q.pos1.y), {q.uv0.x, q.uv1.y}, c);
      add_triangle(base, base + 1, base + 2);
      add_triangle(base, base + 2, base + 3);
    }
  };
  // Drawn first so that the letters cover the inner part of their outline.
  if (style.outline_size > 0.0f && style.outline_color.a > 0.0f)
    emit(glyph_quads(run, scale, style.outline_size), style.outline_color);
  emit(glyph_quads(run, scale), color);
  // The full shaped width, even when clipping left glyphs out.
  return run.width;
}

// ---- Appending -----------------------------------------------------------------------------

void Canvas::append(const Canvas& other, const Xform2D& t, const Color& mod) {
  // Merges geometry alone; the other canvas's recorded commands are not copied.
  if (other.indices_.empty()) return;
  const uint32_t base = static_cast<uint32_t>(vertices_.size());
  vertices_.reserve(vertices_.size() + other.vertices_.size());
  for (const auto& v : other.vertices_) {
    // The vertex already carries the other canvas's own transform and tint. On top come t, then
    // this canvas's transform, and both colour factors.
    vertices_.push_back({xform_.apply(t.apply(v.position)), v.uv, v.color * mod * modulate_});
  }
  const Xform2D full = xform_ * t;
  const CanvasBlend saved_blend = blend_;
  for (const auto& b : other.batches_) {
    if (b.count == 0) continue;
    bool pushed = false;
    if (b.clipped) {
      // The other canvas's clip is in its own units: through the transform to a box here.
      const glm::vec2 c[4] = {
          full.apply(b.clip.position), full.apply(b.clip.position + glm::vec2(b.clip.size.x, 0)),
          full.apply(b.clip.end()), full.apply(b.clip.position + glm::vec2(0, b.clip.size.y))};
      glm::vec2 lo = c[0], hi = c[0];
      for (const auto& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      Rect2 box(lo, hi - lo);
      if (!clips_.empty()) box = box.intersection(clips_.back());
      // Pushed onto the stack directly: push_clip() would apply the transform a second time and
      // record a command. A batch without a clip falls under this canvas's current one.
      clips_.push_back(box);
      pushed = true;
    }
    // Additive batches stay additive; the others take this canvas's current blend mode.
    blend_ = b.blend == CanvasBlend::ADD ? CanvasBlend::ADD : saved_blend;
    ensure_batch(b.texture, b.gl_texture);
    // Indices are shifted to where the copied vertices begin: with 100 vertices already here,
    // index 3 becomes 103.
    for (uint32_t i = 0; i < b.count; ++i) indices_.push_back(base + other.indices_[b.first + i]);
    batches_.back().count += b.count;
    if (pushed) clips_.pop_back();
  }
  blend_ = saved_blend;
}

}  // namespace zerav::ui
