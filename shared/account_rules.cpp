/*
 * Judges a raw user name or password and folds names to account keys, keeping no state; a check
 * returns "" or a message from the header.
 */
#include "shared/account_rules.hpp"

#include "engine/core/unicode.hpp"

namespace zerav::AccountRules {

std::string username_problem(std::string_view raw) {
  const size_t n = text::length(raw);
  if (n < static_cast<size_t>(USER_MIN) || n > static_cast<size_t>(USER_MAX))
    return std::string(USER_RULE);
  // Bytes, not characters: both bytes of a UTF-8 "ñ" fail the test, so "ñandu" is refused despite
  // its valid length.
  for (const char c : raw) {
    const bool ok =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!ok) return std::string(USER_RULE);
  }
  return "";
}

std::string password_problem(std::string_view raw) {
  const size_t n = text::length(raw);
  if (n < static_cast<size_t>(PASSWORD_MIN)) return std::string(PASSWORD_RULE);
  if (n > static_cast<size_t>(PASSWORD_MAX)) return std::string(PASSWORD_LONG);
  return "";
}

std::string account_key(std::string_view username) {
  return text::to_lower(username);
}

}  // namespace zerav::AccountRules
