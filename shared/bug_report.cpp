/*
 * Reduces a player's report to a bounded, known form: text is filtered by code point, the category
 * is matched against a list, and context values pass through value_text and clean_text.
 * problem_with cleans its input itself, so it can be given raw text.
 */
#include "shared/bug_report.hpp"

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

namespace zerav::BugReport {

namespace {

std::string value_text(const Value& v) {
  switch (v.type()) {
    case Value::Type::TEXT:
      return v.text();
    case Value::Type::INT:
      return std::to_string(v.as_int());
    case Value::Type::FLOAT:
      return fmt::format("{}", v.as_float());
    case Value::Type::BOOL:
      return v.as_bool() ? "true" : "false";
    default:
      // Lists, dicts and other types become empty text; clean_context still sets their key.
      return "";
  }
}

}  // namespace

std::string clean_text(std::string_view raw) {
  std::u32string cps = text::to_code_points(raw);
  // A first cut at 1200 code points bounds the filtering; 1300 control characters followed by
  // words leave nothing.
  if (cps.size() > static_cast<size_t>(TEXT_MAX) * 2) cps.resize(static_cast<size_t>(TEXT_MAX) * 2);
  std::u32string kept;
  kept.reserve(cps.size());
  for (const char32_t cp : cps)
    if (cp == U'\n' || cp >= 32) kept.push_back(cp);
  // Only blanks and line feeds are left at or below code 32, so this trims exactly those.
  kept = text::trim(kept);
  if (kept.size() > static_cast<size_t>(TEXT_MAX)) kept.resize(static_cast<size_t>(TEXT_MAX));
  return text::from_code_points(kept);
}

std::string clean_category(std::string_view raw) {
  for (const Category& c : CATEGORIES)
    if (c.id == raw) return std::string(c.id);
  return "other";
}

Dict clean_context(const Value& raw) {
  Dict out;
  if (!raw.is_dict()) return out;
  const Dict& d = raw.dict();
  for (std::string_view key : CONTEXT_KEYS) {
    const Value* v = d.find(key);
    if (!v) continue;
    std::string t = clean_text(value_text(*v));
    for (char& c : t)
      if (c == '\n') c = ' ';
    out.set(key, text::cut(t, CONTEXT_VALUE_MAX));
  }
  return out;
}

std::string problem_with(std::string_view t) {
  // Length is counted after cleaning, so ten blanks count as 0 and are refused.
  if (text::length(clean_text(t)) < static_cast<size_t>(TEXT_MIN))
    return fmt::format("Contá un poco más qué pasó (al menos {} letras).", TEXT_MIN);
  return "";
}

}  // namespace zerav::BugReport
