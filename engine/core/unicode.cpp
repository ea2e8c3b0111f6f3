/*
 * Decodes UTF-8 into code points, works on those, and encodes the result again. decode_one is the
 * single reader and append_utf8 the single writer, so the rules for malformed input and for
 * surrogates live in these two. Letter, number and lower-case questions go to utf8proc, one code
 * point at a time. The string versions of trim, to_lower and cut return re-encoded text, so bad
 * bytes in what they keep come out as U+FFFD.
 */
#include "engine/core/unicode.hpp"

#include <utf8proc.h>

namespace zerav::text {

namespace {
constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes one code point at s[i]; advances i. Bad sequences yield U+FFFD and consume one byte.
char32_t decode_one(std::string_view s, size_t& i) {
  // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and pass
  // the ASCII test.
  const auto c0 = static_cast<unsigned char>(s[i]);
  if (c0 < 0x80) {
    ++i;
    return c0;
  }
  int len = 0;
  char32_t cp = 0;
  // The smallest code point that needs this many bytes, used to refuse overlong forms: C0 80
  // decodes to 0, which is below 0x80.
  char32_t min = 0;
  if ((c0 & 0xE0) == 0xC0) {
    len = 2;
    cp = c0 & 0x1F;
    min = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    len = 3;
    cp = c0 & 0x0F;
    min = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    len = 4;
    cp = c0 & 0x07;
    min = 0x10000;
  } else {
    // A stray continuation byte, or a lead byte of F8 or more.
    ++i;
    return REPLACEMENT;
  }
  if (i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return REPLACEMENT;
  }
  for (int k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead byte is consumed, so the byte that broke the sequence gets its own turn: C3
      // 41 yields U+FFFD and then 'A'.
      ++i;
      return REPLACEMENT;
    }
    // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return REPLACEMENT;
  }
  i += static_cast<size_t>(len);
  return cp;
}
}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range have no UTF-8 form; replacing them keeps the
  // appended bytes valid.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example, 0xE9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::u32string to_code_points(std::string_view utf8) {
  std::u32string out;
  // Every decoded code point consumes at least one byte, so the byte count is enough room.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) out.push_back(decode_one(utf8, i));
  return out;
}

std::string from_code_points(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t cp : cps) append_utf8(out, cp);
  return out;
}

std::string valid_utf8(std::string_view utf8) {
  return from_code_points(to_code_points(utf8));
}

bool is_valid_utf8(std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    const size_t before = i;
    const char32_t cp = decode_one(utf8, i);
    // A genuine U+FFFD is three bytes long; a replacement for a bad byte consumes one.
    if (cp == REPLACEMENT && i - before == 1) return false;
  }
  return true;
}

size_t length(std::string_view utf8) {
  size_t n = 0;
  size_t i = 0;
  while (i < utf8.size()) {
    // The result is dropped; the call is made to advance i, and a bad byte counts as one.
    decode_one(utf8, i);
    ++n;
  }
  return n;
}

std::string cut(std::string_view utf8, size_t n) {
  std::u32string cps = to_code_points(utf8);
  // Cutting by code points can't split a byte sequence, though it can part a combining mark from
  // its letter.
  if (cps.size() > n) cps.resize(n);
  return from_code_points(cps);
}

std::u32string trim(std::u32string_view cps) {
  // For text that is all blanks b reaches e, and the result is empty.
  size_t b = 0;
  size_t e = cps.size();
  while (b < e && cps[b] <= 32) ++b;
  while (e > b && cps[e - 1] <= 32) --e;
  return std::u32string(cps.substr(b, e - b));
}

std::string trim(std::string_view utf8) {
  return from_code_points(trim(to_code_points(utf8)));
}

bool is_letter(char32_t cp) {
  // Checked before the cast, since large values would turn negative as a signed integer.
  if (cp > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return true;
    default:
      return false;
  }
}

bool is_number(char32_t cp) {
  if (cp > 0x10FFFF) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

char32_t to_lower(char32_t cp) {
  // Out-of-range values pass through unchanged; from_code_points later writes them as U+FFFD.
  if (cp > 0x10FFFF) return cp;
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(cp)));
}

std::string to_lower(std::string_view utf8) {
  std::u32string cps = to_code_points(utf8);
  for (char32_t& cp : cps) cp = to_lower(cp);
  return from_code_points(cps);
}

bool equal_ignore_case(std::string_view a, std::string_view b) {
  // Bad bytes decode alike, so texts that differ only in which invalid bytes they hold compare
  // equal.
  return to_lower(a) == to_lower(b);
}

}  // namespace zerav::text
