// Text layout on top of the shaper: lines split at "\n", wrapped to a width at word gaps,
// cut with an ellipsis; upper-casing and capitalising accented text; code-point counts.
#pragma once

#include "engine/ui/font.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zerav::ui {

// One laid-out line: its text (a slice of the input, without the break) and its width.
struct TextLine {
  std::string text;
  float width = 0.0f;
};

enum class Overrun : uint8_t { NONE, CLIP, ELLIPSIS };

struct WrapOptions {
  float width = 0.0f;  // 0 or less: no wrapping (lines break only at "\n")
  int max_lines = 0;   // 0: no limit; the last kept line gets the overrun treatment
  Overrun overrun = Overrun::NONE;
};

// Lines of `text` at `px`: "\n" always breaks; with a width, words move to the next line when
// they do not fit, and a word longer than the width breaks between characters.
std::vector<TextLine> wrap_text(const Font& font, std::string_view text, float px,
                                const WrapOptions& options = {});
// The text cut to fit `width` with "…" at the end (the whole text when it fits). A cut never
// splits a character.
std::string ellipsize(const Font& font, std::string_view text, float px, float width);
// The longest prefix of `text` (whole characters) that fits `width`.
std::string fit_prefix(const Font& font, std::string_view text, float px, float width);

// Upper-cases every letter, accents kept ("Crónica" -> "CRÓNICA").
std::string to_upper(std::string_view utf8);
// The first letter upper-cased, the rest unchanged.
std::string capitalize(std::string_view utf8);
// The first letter of each word upper-cased and the others lower-cased; "_" counts as a gap.
std::string capitalize_words(std::string_view utf8);

}  // namespace zerav::ui
