/*
 * Turns look codes of any origin into one canonical text and converts between that text and its
 * parts. Everything passes through sanitize: make formats its numbers and cleans the result, parse
 * cleans before it splits, and both reading and writing the hero's file clean the code as well.
 * Two codes for the same look can therefore be compared as plain texts.
 */
#include "shared/looks.hpp"

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <vector>

#include "engine/core/files.hpp"
#include "engine/core/numbers.hpp"
#include "engine/core/unicode.hpp"
#include "shared/classes.hpp"

namespace zerav::Looks {

namespace {

// A whole number: one optional sign, then at least one digit and nothing else. Too large a
// value saturates at the extreme of its sign.
bool parse_whole(std::string_view s, int64_t& out) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size()) return false;
  int64_t v = 0;
  bool saturated = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c < '0' || c > '9') return false;
    const int d = c - '0';
    if (!saturated) {
      // Tested before multiplying, since signed overflow is undefined. After saturating, the loop
      // still checks the remaining characters, so a long number with a letter at its end is
      // rejected.
      if (v > (std::numeric_limits<int64_t>::max() - d) / 10)
        saturated = true;
      else
        v = v * 10 + d;
    }
  }
  if (saturated) v = std::numeric_limits<int64_t>::max();
  // The magnitude never exceeds the int64 maximum, so negating it cannot overflow.
  out = negative ? -v : v;
  return true;
}

std::string clean_hair(std::string_view s) {
  if (s.size() != 6) return "";
  std::string out(s);
  for (char& c : out) {
    // Folds to lower case so that the same colour has one spelling: "FF00aa" becomes "ff00aa".
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return "";
  }
  return out;
}

std::optional<std::string> file_name(std::string_view hero) {
  if (!Classes::has(hero)) return std::nullopt;
  return fmt::format("look_{}.txt", hero);
}

}  // namespace

std::string sanitize(const Value& raw) {
  if (!raw.is_text()) return std::string(DEFAULT);
  const std::string_view s = raw.text();
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = s.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(s.substr(start));
      break;
    }
    fields.push_back(s.substr(start, comma - start));
    start = comma + 1;
    // Stops splitting once there are too many fields, so a long text full of commas does not grow
    // the list.
    if (fields.size() > 5) return std::string(DEFAULT);
  }
  if (fields.size() != 5) return std::string(DEFAULT);
  std::array<int64_t, 4> n{};
  for (size_t i = 0; i < 4; ++i)
    if (!parse_whole(fields[i], n[i])) return std::string(DEFAULT);
  const std::array<Range, 4> ranges = {HUE, SAT, VAL, SKIN};
  // For example, "400,100,100,0,xyz" becomes "180,100,100,0,": the hue is clamped and the bad hair
  // dropped.
  for (size_t i = 0; i < 4; ++i) n[i] = num::clamp_int(n[i], ranges[i].lo, ranges[i].hi);
  return fmt::format("{},{},{},{},{}", n[0], n[1], n[2], n[3], clean_hair(fields[4]));
}

std::string make(int64_t hue, int64_t sat, int64_t val, int64_t skin, std::string_view hair) {
  return sanitize(Value(fmt::format("{},{},{},{},{}", hue, sat, val, skin, hair)));
}

Parts parse(std::string_view code) {
  const std::string clean = sanitize(Value(code));
  Parts p;
  std::string_view s = clean;
  std::array<int64_t*, 4> dst = {&p.hue, &p.sat, &p.val, &p.skin};
  for (int64_t* d : dst) {
    const size_t comma = s.find(',');
    // The result and the comma need no check, because sanitize guarantees four valid numbers, each
    // followed by a comma.
    parse_whole(s.substr(0, comma), *d);
    s.remove_prefix(comma + 1);
  }
  p.hair = std::string(s);
  return p;
}

std::string encode(const Parts& p) {
  return make(p.hue, p.sat, p.val, p.skin, p.hair);
}

Dict to_record(const Parts& p) {
  return Dict{{"hue", p.hue}, {"sat", p.sat}, {"val", p.val}, {"skin", p.skin}, {"hair", p.hair}};
}

bool is_default(std::string_view code) {
  // A malformed code counts as the default too, since sanitize turns it into one.
  return sanitize(Value(code)) == DEFAULT;
}

std::string preset(size_t index) {
  const Preset& p = PRESETS[index % PRESETS.size()];
  // Presets give the hue as 0 to 359, while codes use -180 to 180: 265 becomes -95. Without this
  // step the clamp would turn it into 180.
  const int hue = p.hue > 180 ? p.hue - 360 : p.hue;
  return make(hue, p.sat, p.val, p.skin, p.hair);
}

std::string last(std::string_view hero) {
  const auto name = file_name(hero);
  if (!name) return std::string(DEFAULT);
  const auto content = files::read_user_text(*name);
  if (!content) return std::string(DEFAULT);
  // Trimmed first, because a trailing line break would make the hair field seven characters long
  // and lose the colour.
  return sanitize(Value(text::trim(*content)));
}

void remember(std::string_view hero, std::string_view code) {
  const auto name = file_name(hero);
  if (!name) return;
  files::write_user_text(*name, sanitize(Value(code)));
}

}  // namespace zerav::Looks
