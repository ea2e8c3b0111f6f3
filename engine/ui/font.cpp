/*
 * Turns text into textured quads: it finds installed fonts, shapes text with HarfBuzz and
 * rasterises glyphs with FreeType into shared atlas pages. Font::shape splits text into runs by
 * face and positions glyphs in the caller's units; glyph_quads then asks the atlas for each glyph
 * at the real raster size and returns quads in the caller's units again. The FreeType library, the
 * atlas and the font caches are statics made on first use. Faces from system_font are shared, so
 * their ids let different fonts reuse the same atlas glyphs.
 */
#include "engine/ui/font.hpp"

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

// Sections: FreeType library, FontFace, shaping, atlas, quads, system fonts.

namespace zerav::ui {

namespace {

// ---- FreeType library ----------------------------------------------------------------------

FT_Library ft_library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      log::error("no se pudo iniciar FreeType");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}

// Ids start at 1 and are not handed out again when a face closes, so its glyphs in the atlas are
// not mistaken for those of a later face.
uint32_t next_face_id() {
  static uint32_t id = 0;
  return ++id;
}

// Decodes UTF-8 with the byte offset of each code point; a bad byte is U+FFFD.
struct CodePoint {
  uint32_t offset;
  uint32_t length;
  char32_t cp;
};

// The lead byte gives the length and its low bits start the value: C3 B1 has n = 2, C3 & 1F = 3,
// and (3 << 6) | 31 = F1 in hexadecimal. A bad or cut sequence consumes one byte only, so decoding
// resumes at the very next one and the offsets still cover the whole text.
std::vector<CodePoint> decode(std::string_view s) {
  std::vector<CodePoint> out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t cp = 0xFFFD;
    if (n == 1) {
      cp = b;
    } else if (n > 1 && i + n <= s.size()) {
      cp = b & (0x7F >> n);
      bool ok = true;
      for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        cp = (cp << 6) | (c & 0x3F);
      }
      if (!ok) {
        n = 1;
        cp = 0xFFFD;
      }
    } else {
      n = 1;
    }
    out.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(n), cp});
    i += n;
  }
  return out;
}

}  // namespace

// ---- FontFace ------------------------------------------------------------------------------

std::shared_ptr<FontFace> FontFace::open(const std::string& path, int index) {
  FT_Library lib = ft_library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), index, &face) != 0 || !face) {
    log::warn("no se pudo abrir la fuente {}", path);
    return nullptr;
  }
  // HarfBuzz reads the file on its own: it supplies shaping and advances, FreeType the pixels.
  // Both must open the same index, or the glyph numbers from one would not fit the other.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) {
    FT_Done_Face(face);
    log::warn("no se pudo leer la fuente {}", path);
    return nullptr;
  }
  hb_face_t* hb_face = hb_face_create(blob, static_cast<unsigned>(index));
  // The face keeps its own reference to the blob, and the font to the face, so these are dropped
  // at once and destroying the font frees the chain.
  hb_blob_destroy(blob);
  hb_font_t* font = hb_font_create(hb_face);
  hb_face_destroy(hb_face);
  hb_ot_font_set_funcs(font);

  std::shared_ptr<FontFace> f(new FontFace());
  f->path_ = path;
  f->ft_face_ = face;
  f->hb_font_ = font;
  // The metrics are divided by this, so a face that reports zero gets 1000 instead.
  f->units_per_em_ = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  if (FT_IS_SCALABLE(face)) {
    f->ascender_ = face->ascender;
    f->descender_ = face->descender;
    f->height_ = face->height;
  }
  f->id_ = next_face_id();
  return f;
}

FontFace::~FontFace() {
  if (hb_font_) hb_font_destroy(static_cast<hb_font_t*>(hb_font_));
  if (ft_face_) FT_Done_Face(static_cast<FT_Face>(ft_face_));
}

std::string FontFace::family() const {
  auto* f = static_cast<FT_Face>(ft_face_);
  return f && f->family_name ? f->family_name : "";
}

bool FontFace::has_char(char32_t cp) const {
  return FT_Get_Char_Index(static_cast<FT_Face>(ft_face_), cp) != 0;
}

float FontFace::ascent(float px) const {
  return static_cast<float>(ascender_) * px / static_cast<float>(units_per_em_);
}
float FontFace::descent(float px) const {
  // The descender is negative below the baseline and is returned as a positive distance: -250 in a
  // 1000-unit face at 16 px gives 4.
  return static_cast<float>(-descender_) * px / static_cast<float>(units_per_em_);
}
float FontFace::line_height(float px) const {
  return std::max(static_cast<float>(height_) * px / static_cast<float>(units_per_em_),
                  ascent(px) + descent(px));
}

// ---- Font and shaping ----------------------------------------------------------------------

Font::Font(std::vector<std::shared_ptr<FontFace>> faces, int weight)
    : faces_(std::move(faces)), weight_(weight) {
  // Later loops dereference the faces without a check.
  std::erase(faces_, nullptr);
}

// List order is the order of preference. If no face has the character, the primary one is used and
// draws its missing-glyph mark. The list must not be empty, which shape checks first.
const FontFace& Font::face_for(char32_t cp) const {
  for (const auto& f : faces_) {
    if (f->has_char(cp)) return *f;
  }
  return primary();
}

GlyphRun Font::shape(std::string_view text, float px) const {
  GlyphRun run;
  px = std::max(px, 0.0f);
  run.px = px;
  if (faces_.empty()) return run;
  // Filled in before the return for empty text, so a blank line still has its height.
  run.ascent = ascent(px);
  run.descent = descent(px);
  run.line_height = line_height(px);
  if (text.empty() || px <= 0.0f) return run;

  const auto cps = decode(text);
  static hb_buffer_t* buffer = hb_buffer_create();
  static hb_language_t spanish = hb_language_from_string("es", -1);
  float pen = 0.0f;

  // Runs of code points drawn by one face; control characters end a run and draw nothing.
  size_t i = 0;
  while (i < cps.size()) {
    if (cps[i].cp < 32) {
      ++i;
      continue;
    }
    const FontFace* face = &face_for(cps[i].cp);
    size_t j = i + 1;
    // If only the second face has the arrow, the text A, space, arrow, space, B makes three runs:
    // A with its space, the arrow with its space, and B. The pen carries on from one run to the
    // next.
    while (j < cps.size() && cps[j].cp >= 32) {
      const char32_t cp = cps[j].cp;
      // Spaces stay with the run around them so that kerning and word gaps are the face's.
      if (cp != ' ' && cp != 0xA0 && &face_for(cp) != face) break;
      ++j;
    }
    const uint32_t start = cps[i].offset;
    const uint32_t end = cps[j - 1].offset + cps[j - 1].length;
    auto* font = static_cast<hb_font_t*>(face->hb_font());
    // Positions come back in 1/64 of a pixel, so 16 px is a scale of 1024 and fractional sizes
    // survive. The font object serves all sizes, hence the scale is set for each run.
    const int scale = static_cast<int>(std::lround(px * 64.0f));
    hb_font_set_scale(font, scale, scale);
    // Clearing also drops the direction, script and language, which is why they are set again for
    // each run.
    hb_buffer_clear_contents(buffer);
    // The whole text is passed with a range, so the shaper sees the characters around the run and
    // clusters are byte offsets into the full text, not into the run.
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), start,
                       static_cast<int>(end - start));
    hb_buffer_set_direction(buffer, HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, HB_SCRIPT_LATIN);
    hb_buffer_set_language(buffer, spanish);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    for (unsigned k = 0; k < count; ++k) {
      ShapedGlyph g;
      g.face = face;
      g.glyph = info[k].codepoint;
      g.cluster = info[k].cluster;
      // HarfBuzz's y grows upwards and the screen's downwards, hence the minus sign.
      g.position = {pen + static_cast<float>(pos[k].x_offset) / 64.0f,
                    -static_cast<float>(pos[k].y_offset) / 64.0f};
      g.advance = static_cast<float>(pos[k].x_advance) / 64.0f;
      pen += g.advance;
      run.glyphs.push_back(g);
    }
    i = j;
  }
  run.width = pen;
  return run;
}

float Font::measure(std::string_view text, float px) const {
  return shape(text, px).width;
}

// ---- Atlas ---------------------------------------------------------------------------------

GlyphAtlas::GlyphAtlas() {
  add_page();
  // The white block for solid fills: 4x4 in the corner of page 0, sampled at its centre.
  auto& img = pages_[0]->image;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) img.set(x, y, {255, 255, 255, 255});
  // The block gets a shelf at y 0, 4 high, whose next free x is 5; the following shelf starts at y
  // 5. The spare column and row keep glyphs off the block.
  shelves_[0].push_back({0, 4, 5});
  page_fill_[0] = 5;
  white_uv_ = glm::vec2(2.0f / PAGE_SIZE, 2.0f / PAGE_SIZE);
  FT_Stroker s = nullptr;
  if (ft_library()) FT_Stroker_New(ft_library(), &s);
  stroker_ = s;
}

void GlyphAtlas::add_page() {
  // Pages start as transparent white and glyphs write only alpha, so linear filtering at an edge
  // blends coverage without bringing in a dark colour.
  auto tex = render::Texture::from_image(render::Image(PAGE_SIZE, PAGE_SIZE, {255, 255, 255, 0}));
  tex->mipmaps = false;
  tex->repeat = false;
  tex->filter = render::TextureFilter::LINEAR;
  pages_.push_back(std::move(tex));
  shelves_.emplace_back();
  page_fill_.push_back(0);
}

bool GlyphAtlas::place(int w, int h, int& page, int& x, int& y) {
  for (size_t p = 0; p < pages_.size(); ++p) {
    for (auto& s : shelves_[p]) {
      // A shelf takes glyphs a little shorter than itself, to limit wasted height: one 20 high
      // accepts heights 14 to 20, since 14 * 4 = 56 = 20 * 3 - 4. Anything else opens a new shelf
      // if the page has room.
      if (h <= s.height && h * 4 >= s.height * 3 - 4 && s.x + w <= PAGE_SIZE) {
        page = static_cast<int>(p);
        x = s.x;
        y = s.y;
        s.x += w;
        return true;
      }
    }
    if (page_fill_[p] + h <= PAGE_SIZE && w <= PAGE_SIZE) {
      shelves_[p].push_back({page_fill_[p], h, w});
      page = static_cast<int>(p);
      x = 0;
      y = page_fill_[p];
      page_fill_[p] += h;
      return true;
    }
  }
  return false;
}

const AtlasGlyph& GlyphAtlas::glyph(const FontFace& face, uint32_t glyph, int px, int outline_px) {
  px = std::clamp(px, 1, MAX_PX);
  outline_px = std::clamp(outline_px, 0, 64);
  // The key uses the clamped sizes, so requests beyond the limits share one entry.
  const Key key{face.id(), glyph, static_cast<uint16_t>(px), static_cast<uint16_t>(outline_px)};
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  // The entry is added before rasterising, so a glyph that fails or has no pixels, such as a
  // space, is remembered and not tried again. Its page is left unset, and glyph_quads skips
  // entries whose page is negative.
  AtlasGlyph& out = glyphs_[key];

  auto* f = static_cast<FT_Face>(face.ft_face());
  FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(px));
  // Embedded bitmaps are refused because the stroker needs an outline.
  if (FT_Load_Glyph(f, glyph, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0) return out;
  FT_Glyph g = nullptr;
  if (FT_Get_Glyph(f->glyph, &g) != 0) return out;
  if (outline_px > 0 && stroker_ && g->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Stroker_Set(static_cast<FT_Stroker>(stroker_), outline_px * 64, FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
    FT_Glyph_Stroke(&g, static_cast<FT_Stroker>(stroker_), 1);
  }
  // On success the bitmap replaces g and the outline is freed; on failure g is still the old glyph
  // and has to be released here.
  if (FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
    FT_Done_Glyph(g);
    return out;
  }
  auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
  const FT_Bitmap& bm = bg->bitmap;
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // The extra 2 leaves a one-pixel border around the glyph, so filtering does not reach its
  // neighbours. The size check also ensures that the second place call, on an empty page,
  // succeeds.
  if (w > 0 && h > 0 && w + 2 <= PAGE_SIZE && h + 2 <= PAGE_SIZE) {
    int page = 0, x = 0, y = 0;
    if (!place(w + 2, h + 2, page, x, y)) {
      add_page();
      place(w + 2, h + 2, page, x, y);
    }
    auto& img = pages_[static_cast<size_t>(page)]->image;
    const int pitch = bm.pitch;
    for (int row = 0; row < h; ++row) {
      // A negative pitch means rows stored from the bottom up: with 3 rows and a pitch of -8, the
      // top row starts at byte 16.
      const unsigned char* src =
          pitch >= 0 ? bm.buffer + row * pitch : bm.buffer + (h - 1 - row) * (-pitch);
      uint8_t* dst = &img.pixels[(static_cast<size_t>(y + 1 + row) * PAGE_SIZE + (x + 1)) * 4];
      for (int col = 0; col < w; ++col) dst[col * 4 + 3] = src[col];
    }
    pages_[static_cast<size_t>(page)]->changed();
    const float inv = 1.0f / PAGE_SIZE;
    out.page = page;
    out.uv0 = glm::vec2(static_cast<float>(x + 1), static_cast<float>(y + 1)) * inv;
    out.uv1 = glm::vec2(static_cast<float>(x + 1 + w), static_cast<float>(y + 1 + h)) * inv;
    // FreeType's top is the height above the baseline, so with y growing downwards it becomes
    // negative: left 1 and top 12 give (1, -12).
    out.offset = glm::vec2(static_cast<float>(bg->left), static_cast<float>(-bg->top));
    out.size = glm::vec2(static_cast<float>(w), static_cast<float>(h));
  }
  FT_Done_Glyph(g);
  return out;
}

GlyphAtlas& glyph_atlas() {
  static GlyphAtlas* atlas = new GlyphAtlas();  // lives for the whole run, like the fonts
  return *atlas;
}

// ---- Quads ---------------------------------------------------------------------------------

std::vector<GlyphQuad> glyph_quads(const GlyphRun& run, float scale, float outline_px) {
  std::vector<GlyphQuad> out;
  if (run.px <= 0.0f || scale <= 0.0f) return out;
  // Glyphs are rasterised at the size they have on screen: 16 px at scale 1.5 gives raster 24 and
  // a unit of 2/3, and an outline of 2 becomes 3 raster pixels. When MAX_PX limits the raster,
  // unit grows and the quads are stretched to the right size.
  const int raster =
      std::clamp(static_cast<int>(std::lround(run.px * scale)), 1, GlyphAtlas::MAX_PX);
  const float unit = run.px / static_cast<float>(raster);  // caller units per raster pixel
  const int outline =
      outline_px > 0.0f ? std::max(1, static_cast<int>(std::lround(outline_px / unit))) : 0;
  GlyphAtlas& atlas = glyph_atlas();
  out.reserve(run.glyphs.size());
  for (const auto& g : run.glyphs) {
    const AtlasGlyph& a = atlas.glyph(*g.face, g.glyph, raster, outline);
    if (a.page < 0) continue;
    // Snapping the pen to whole raster pixels keeps texels aligned with the pixel grid within the
    // run; a position of 10 with a unit of 2/3 is pixel 15.
    const glm::vec2 pen(std::round(g.position.x / unit), std::round(g.position.y / unit));
    GlyphQuad q;
    q.page = a.page;
    q.pos0 = (pen + a.offset) * unit;
    q.pos1 = q.pos0 + a.size * unit;
    q.uv0 = a.uv0;
    q.uv1 = a.uv1;
    q.cluster = g.cluster;
    out.push_back(q);
  }
  return out;
}

// ---- System fonts --------------------------------------------------------------------------

namespace {

// A generic name resolves to a family called something else, so match_family must not compare
// names for it.
bool is_generic(std::string_view family) {
  return family == "serif" || family == "sans-serif" || family == "sans" || family == "monospace";
}

// The file of `family` at `weight` when fontconfig has that family (or a generic name).
bool match_family(const std::string& family, int weight, std::string& file, int& index) {
  FcConfig* cfg = FcConfigGetCurrent();
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pat, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // The configuration's rules and then the defaults have to be applied before FcFontMatch, which
  // expects a completed pattern.
  FcConfigSubstitute(cfg, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* m = FcFontMatch(cfg, pat, &result);
  FcPatternDestroy(pat);
  if (!m) return false;
  // fontconfig substitutes silently: take the match only if it is the family asked for.
  bool found = is_generic(family);
  FcChar8* got = nullptr;
  for (int n = 0; !found && FcPatternGetString(m, FC_FAMILY, n, &got) == FcResultMatch; ++n) {
    found = text::equal_ignore_case(reinterpret_cast<const char*>(got), family);
  }
  FcChar8* path = nullptr;
  if (found && FcPatternGetString(m, FC_FILE, 0, &path) == FcResultMatch) {
    // The string belongs to the pattern m, so it is copied before m is destroyed.
    file = reinterpret_cast<const char*>(path);
    int idx = 0;
    FcPatternGetInteger(m, FC_INDEX, 0, &idx);
    index = idx;
  } else {
    found = false;
  }
  FcPatternDestroy(m);
  return found;
}

// Failures are stored as null too, so a missing file is tried and reported once. Sharing one face
// per file and index also gives it a single id in the atlas.
std::shared_ptr<FontFace> open_cached(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> faces;
  auto key = std::make_pair(file, index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  auto face = FontFace::open(file, index);
  faces[key] = face;
  return face;
}

std::shared_ptr<FontFace> face_of(const std::string& family, int weight) {
  std::string file;
  int index = 0;
  if (!match_family(family, weight, file, index)) return nullptr;
  return open_cached(file, index);
}

}  // namespace

std::shared_ptr<Font> system_font(const std::vector<std::string>& families, int weight) {
  static std::map<std::string, std::shared_ptr<Font>> cache;
  static bool fc_ready = [] {
    if (FcInit() != FcTrue) return false;
    std::atexit([] { FcFini(); });  // fontconfig keeps its match cache until told to let go
    return true;
  }();
  std::string key = std::to_string(weight);
  // Order matters in the key as it does in the search, for example 400|Noto Sans|DejaVu
  // Sans|sans-serif.
  for (const auto& f : families) key += "|" + f;
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  std::vector<std::shared_ptr<FontFace>> faces;
  if (fc_ready) {
    for (const auto& family : families) {
      if (auto face = face_of(family, weight)) {
        faces.push_back(std::move(face));
        break;
      }
    }
    // Symbols some families lack (arrows, bullets, geometric shapes) come from DejaVu.
    for (const char* fallback : {"DejaVu Sans", "sans-serif"}) {
      auto face = face_of(fallback, weight);
      // Comparing pointers is enough, because open_cached returns the same face for the same file
      // and index.
      if (face && std::find(faces.begin(), faces.end(), face) == faces.end()) {
        faces.push_back(std::move(face));
      }
    }
  }
  // Fixed paths are the last resort when fontconfig did not start or gave no usable face. If they
  // fail as well, the font has no faces and shape returns empty runs.
  if (faces.empty()) {
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}) {
      if (auto face = open_cached(path, 0)) {
        faces.push_back(std::move(face));
        break;
      }
    }
  }
  if (faces.empty()) log::error("no hay ninguna fuente instalada para el texto de la interfaz");
  auto font = std::make_shared<Font>(std::move(faces), weight);
  cache[key] = font;
  return font;
}

std::shared_ptr<Font> default_font() {
  static std::shared_ptr<Font> font = system_font({"Noto Sans", "DejaVu Sans", "sans-serif"}, 400);
  return font;
}

}  // namespace zerav::ui
