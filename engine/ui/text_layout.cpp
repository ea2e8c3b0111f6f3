/*
 * Cuts text by width, using the glyph advances of a shaped run added up per character, so that
 * cuts fall between whole characters. wrap_text splits at "\n", passes each paragraph to
 * wrap_paragraph, and then applies the line limit and the overrun mode to the finished lines.
 * fit_prefix and ellipsize rest on the same boundary and width tables. The case functions work on
 * code points instead and need no font.
 */
#include "engine/ui/text_layout.hpp"

#include "engine/core/unicode.hpp"

#include <utf8proc.h>

#include <algorithm>

namespace zerav::ui {

namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";  // …

// Byte length of the UTF-8 sequence starting at `b` (1 for a stray byte).
size_t char_len(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The top bits of the first byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE2 >> 4 is
  // 0xE, so three.
  size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  // A sequence cut short or broken counts as single bytes. The result is never 0, which the loop
  // in boundaries() needs to end.
  if (i + n > s.size()) return 1;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return n;
}

// Byte offsets of each character boundary, with s.size() at the end.
std::vector<size_t> boundaries(std::string_view s) {
  // "añb" gives 0, 1, 3, 4: one entry more than there are characters. Empty text gives just 0.
  std::vector<size_t> b;
  for (size_t i = 0; i < s.size(); i += char_len(s, i)) b.push_back(i);
  b.push_back(s.size());
  return b;
}

// Pen position after each character of a shaped line, so prefixes measure without reshaping.
std::vector<float> prefix_widths(const GlyphRun& run, const std::vector<size_t>& bounds) {
  std::vector<float> w(bounds.size(), 0.0f);
  // The advance of a glyph counts toward the character of its cluster.
  std::vector<float> adv(bounds.size(), 0.0f);
  for (const auto& g : run.glyphs) {
    // The character is the last boundary not past the cluster: with 0, 1, 3, 4 and cluster 1,
    // upper_bound stops at 3 and idx is 1. A ligature's whole advance goes to its first character.
    auto it = std::upper_bound(bounds.begin(), bounds.end(), g.cluster);
    size_t idx = static_cast<size_t>(it - bounds.begin()) - 1;
    if (idx < adv.size()) adv[idx] += g.advance;
  }
  float pen = 0.0f;
  // w[k] ends up as the width of the first k characters: advances 5, 6, 7 give 0, 5, 11, 18.
  for (size_t i = 0; i + 1 < bounds.size(); ++i) {
    w[i] = pen;
    pen += adv[i];
  }
  w.back() = pen;
  return w;
}

void wrap_paragraph(const Font& font, std::string_view para, float px, float width,
                    std::vector<TextLine>& out) {
  // An empty paragraph still yields one empty line, which keeps blank lines in the layout.
  if (width <= 0.0f || para.empty()) {
    out.push_back({std::string(para), font.measure(para, px)});
    return;
  }
  size_t start = 0;
  while (start < para.size()) {
    std::string_view rest = para.substr(start);
    // Shaped again for each line, so that clusters and widths count from the start of `rest`.
    const GlyphRun run = font.shape(rest, px);
    if (run.width <= width) {
      out.push_back({std::string(rest), run.width});
      return;
    }
    const auto bounds = boundaries(rest);
    const auto widths = prefix_widths(run, bounds);
    // `fit` characters fit; break at the last space among the first fit + 1 characters (a
    // space that overflows is dropped with the break).
    size_t fit = 0;
    while (fit + 1 < bounds.size() && widths[fit + 1] <= width) ++fit;
    size_t cut = std::string_view::npos;
    // Starting at `fit` itself lets a space just past the edge be the break: in "aa bb" with 10
    // per character and width 20, fit is 2 and the space at 2 ends the line "aa". Stopping at 1
    // keeps a leading space from producing an empty line.
    for (size_t k = std::min(fit, bounds.size() - 2); k >= 1; --k) {
      if (rest[bounds[k]] == ' ') {
        cut = k;
        break;
      }
    }
    size_t line_end, next;
    if (cut != std::string_view::npos) {
      line_end = bounds[cut];
      next = line_end;
      while (next < rest.size() && rest[next] == ' ') ++next;
    } else {
      // A word wider than the line breaks between characters (at least one per line).
      const size_t chars = std::max<size_t>(fit, 1);
      // When even the first character is too wide, fit is 0; taking one anyway moves `start` on,
      // or the outer loop would never end.
      line_end = bounds[chars];
      next = line_end;
    }
    std::string_view line = rest.substr(0, line_end);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // Measured after trimming, so the stored width leaves out trailing spaces.
    out.push_back({std::string(line), font.measure(line, px)});
    start += next;
  }
}

}  // namespace

std::string fit_prefix(const Font& font, std::string_view text, float px, float width) {
  const GlyphRun run = font.shape(text, px);
  if (run.width <= width) return std::string(text);
  const auto bounds = boundaries(text);
  const auto widths = prefix_widths(run, bounds);
  size_t fit = 0;
  while (fit + 1 < bounds.size() && widths[fit + 1] <= width) ++fit;
  // Empty when the first character alone is too wide.
  return std::string(text.substr(0, bounds[fit]));
}

std::string ellipsize(const Font& font, std::string_view text, float px, float width) {
  if (font.measure(text, px) <= width) return std::string(text);
  const float dots = font.measure(ELLIPSIS, px);
  // The dots are paid for first: width 100 with dots of 12 leaves 88 for the text. A width below
  // that of the dots leaves the ellipsis alone.
  std::string head = fit_prefix(font, text, px, std::max(width - dots, 0.0f));
  while (!head.empty() && head.back() == ' ') head.pop_back();
  return head + std::string(ELLIPSIS);
}

std::vector<TextLine> wrap_text(const Font& font, std::string_view text, float px,
                                const WrapOptions& options) {
  std::vector<TextLine> lines;
  size_t start = 0;
  // Runs once more than there are breaks: "a\n" gives "a" and an empty line, and empty text gives
  // one empty line, so the result is never empty.
  while (true) {
    const size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    wrap_paragraph(font, para, px, options.width, lines);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  if (options.max_lines > 0 && lines.size() > static_cast<size_t>(options.max_lines)) {
    lines.resize(static_cast<size_t>(options.max_lines));
    if (options.overrun == Overrun::ELLIPSIS) {
      // The last kept line says that more follows.
      TextLine& last = lines.back();
      // With no wrap width the line's own width is the limit, so its last characters make way for
      // the dots.
      const float w = options.width > 0.0f ? options.width : last.width;
      std::string head =
          fit_prefix(font, last.text, px, std::max(w - font.measure(ELLIPSIS, px), 0.0f));
      while (!head.empty() && head.back() == ' ') head.pop_back();
      last.text = head + std::string(ELLIPSIS);
      last.width = font.measure(last.text, px);
    }
  }
  if (options.width > 0.0f && options.overrun != Overrun::NONE) {
    for (auto& l : lines) {
      // Wrapping can still leave a line too wide, such as one character wider than the limit.
      if (l.width <= options.width) continue;
      l.text = options.overrun == Overrun::ELLIPSIS ? ellipsize(font, l.text, px, options.width)
                                                    : fit_prefix(font, l.text, px, options.width);
      l.width = font.measure(l.text, px);
    }
  }
  return lines;
}

std::string to_upper(std::string_view utf8) {
  std::u32string cps = text::to_code_points(utf8);
  for (auto& c : cps) c = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
  return text::from_code_points(cps);
}

std::string capitalize(std::string_view utf8) {
  std::u32string cps = text::to_code_points(utf8);
  // Leading signs are passed over: "¿qué?" becomes "¿Qué?".
  for (auto& c : cps) {
    if (text::is_letter(c)) {
      c = static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
      break;
    }
  }
  return text::from_code_points(cps);
}

std::string capitalize_words(std::string_view utf8) {
  std::u32string cps = text::to_code_points(utf8);
  bool start = true;
  for (auto& c : cps) {
    if (c == '_') c = ' ';
    // A digit also opens a word, so "2nd" keeps its small "n".
    if (text::is_letter(c) || text::is_number(c)) {
      c = start ? static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)))
                : text::to_lower(c);
      start = false;
    } else {
      start = true;
    }
  }
  return text::from_code_points(cps);
}

}  // namespace zerav::ui
