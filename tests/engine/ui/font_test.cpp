// Fonts, shaping, the glyph atlas and text layout, headless.
#include "engine/ui/font.hpp"
#include "engine/ui/text_layout.hpp"

#include <gtest/gtest.h>

#include "engine/core/unicode.hpp"

#include <algorithm>
#include <sstream>

using namespace zerav;
using namespace zerav::ui;

namespace {

std::shared_ptr<Font> sans() {
  return system_font({"Segoe UI", "Noto Sans", "Roboto", "Arial", "sans-serif"}, 600);
}
std::shared_ptr<Font> serif() {
  return system_font({"Palatino Linotype", "Constantia", "Noto Serif", "serif"}, 700);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

TEST(SystemFont, TakesTheFirstInstalledFamilyAtTheNearestWeight) {
  // Segoe UI and Palatino are not installed: fontconfig would substitute them silently.
  EXPECT_EQ(sans()->primary().family(), "Noto Sans");
  EXPECT_NE(sans()->primary().path().find("NotoSans-Bold"), std::string::npos);
  EXPECT_EQ(serif()->primary().family(), "Noto Serif");
  EXPECT_NE(serif()->primary().path().find("NotoSerif-Bold"), std::string::npos);
  // Cached: the same object for the same request.
  EXPECT_EQ(sans().get(), sans().get());
  // Nothing of the list installed: still a font to draw with.
  auto none = system_font({"No Such Family"}, 400);
  ASSERT_FALSE(none->faces().empty());
}

TEST(SystemFont, DrawsSpanishAndTheInterfaceSymbols) {
  const std::string all = "áéíóúñüÁÉÍÓÚÑÜ¿¡·•→×−…●";
  for (const auto& font : {sans(), serif(), default_font()}) {
    for (char32_t cp : text::to_code_points(all)) {
      EXPECT_TRUE(font->face_for(cp).has_char(cp)) << "U+" << std::hex << uint32_t(cp);
    }
    const GlyphRun run = font->shape(all, 18);
    for (const auto& g : run.glyphs) EXPECT_NE(g.glyph, 0u) << "a missing glyph box";
  }
}

TEST(Shaping, KernsPairsAndKeepsClustersInBytes) {
  const auto font = sans();
  const float av = font->measure("AV", 40);
  const float a = font->measure("A", 40), v = font->measure("V", 40);
  EXPECT_LT(av, a + v - 1.0f) << "no kerning between A and V";
  const GlyphRun run = font->shape("ñu", 20);
  ASSERT_EQ(run.glyphs.size(), 2u);
  EXPECT_EQ(run.glyphs[0].cluster, 0u);
  EXPECT_EQ(run.glyphs[1].cluster, 2u);  // ñ is two bytes
  EXPECT_GT(run.ascent, 0.0f);
  EXPECT_GT(run.line_height, run.ascent);
  // Bad bytes and empty text do not break the shaper.
  EXPECT_GT(font->measure("a\xff\xfe", 20), 0.0f);
  EXPECT_EQ(font->measure("", 20), 0.0f);
}

TEST(GlyphAtlas, OutlineGlyphsCoverTheFillAndScaleStaysSharp) {
  const auto font = serif();
  const GlyphRun run = font->shape("Ó", 24);
  const auto fill = glyph_quads(run, 1.0f);
  const auto outline = glyph_quads(run, 1.0f, 3.0f);
  ASSERT_EQ(fill.size(), 1u);
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_LT(outline[0].pos0.x, fill[0].pos0.x - 2.0f);
  EXPECT_LT(outline[0].pos0.y, fill[0].pos0.y - 2.0f);
  EXPECT_GT(outline[0].pos1.x, fill[0].pos1.x + 2.0f);
  // At a scale of 1.5 the glyph is rasterised at 36 px: its bitmap is 1.5 times larger in
  // raster pixels but covers about the same area in the caller's units.
  const auto big = glyph_quads(run, 1.5f);
  ASSERT_EQ(big.size(), 1u);
  EXPECT_NEAR(big[0].pos1.y - big[0].pos0.y, fill[0].pos1.y - fill[0].pos0.y, 1.5f);
  // The quad samples inside a page; the page has coverage there.
  const auto& page = glyph_atlas().page(fill[0].page)->image;
  const glm::ivec2 p0 = glm::ivec2(fill[0].uv0 * float(GlyphAtlas::PAGE_SIZE));
  const glm::ivec2 p1 = glm::ivec2(fill[0].uv1 * float(GlyphAtlas::PAGE_SIZE));
  int most = 0;
  for (int y = p0.y; y < p1.y; ++y)
    for (int x = p0.x; x < p1.x; ++x) most = std::max<int>(most, page.at(x, y).a);
  EXPECT_EQ(most, 255);
  // The white block for solid fills.
  const glm::vec2 w = glyph_atlas().white_uv() * float(GlyphAtlas::PAGE_SIZE);
  EXPECT_EQ(glyph_atlas().page(0)->image.at(int(w.x), int(w.y)).a, 255);
}

TEST(TextLayout, WrapsAtWordGapsWithinTheWidth) {
  const auto font = sans();
  const std::string para =
      "Las montañas del norte guardan secretos antiguos. ¿Quién se atreverá a cruzar el "
      "desfiladero? ¡Sólo los más valientes!";
  const auto lines = wrap_text(*font, para, 16, {.width = 220});
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(l.width, 220.0f) << l.text;
    EXPECT_FALSE(l.text.empty());
    EXPECT_NE(l.text.front(), ' ');
    EXPECT_TRUE(text::is_valid_utf8(l.text));
    joined += l.text + " ";
  }
  EXPECT_EQ(words(joined), words(para));
  // "\n" always breaks; an over-long word breaks between characters.
  EXPECT_EQ(wrap_text(*font, "uno\ndos", 16).size(), 2u);
  const auto split = wrap_text(*font, "Anticonstitucionalísimamente", 16, {.width = 60});
  EXPECT_GE(split.size(), 3u);
  for (const auto& l : split) EXPECT_TRUE(text::is_valid_utf8(l.text));
}

TEST(TextLayout, CutsWithAnEllipsisOnWholeCharacters) {
  const auto font = sans();
  EXPECT_EQ(ellipsize(*font, "Corto", 16, 500), "Corto");
  for (float width : {30.0f, 47.0f, 61.0f, 80.0f}) {
    const std::string cut = ellipsize(*font, "Ñandúes pequeñísimos", 16, width);
    EXPECT_TRUE(text::is_valid_utf8(cut));
    EXPECT_LE(font->measure(cut, 16), width);
    EXPECT_EQ(cut.substr(cut.size() - 3), "…");
  }
  const auto two = wrap_text(*font, "una frase que no cabe en dos líneas estrechas", 16,
                             {.width = 90, .max_lines = 2, .overrun = Overrun::ELLIPSIS});
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].text.substr(two[1].text.size() - 3), "…");
  EXPECT_LE(two[1].width, 90.0f);
}

TEST(TextLayout, UpperCasesAndCapitalisesAccentedText) {
  EXPECT_EQ(to_upper("Crónica de la ñandú"), "CRÓNICA DE LA ÑANDÚ");
  EXPECT_EQ(capitalize("ágil guerrero"), "Ágil guerrero");
  EXPECT_EQ(capitalize("¿ética?"), "¿Ética?");
  EXPECT_EQ(capitalize_words("espada_de_ÉBANO"), "Espada De Ébano");
}
