/*
 * Builds the text and styling of one floating number; of and heal both take their text from
 * digits.
 */
#include "shared/hit_look.hpp"

#include "engine/core/numbers.hpp"

namespace zerav::HitLook {

namespace {
std::string grouped(int64_t amount) {
  // Unsigned so that the lowest int64 has an absolute value too.
  uint64_t magnitude =
      amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  const std::string plain = std::to_string(magnitude);
  std::string out;
  if (amount < 0) out += '-';
  for (size_t i = 0; i < plain.size(); ++i) {
    // A dot goes in where the count of digits left is a multiple of three: 1234567 becomes
    // 1.234.567.
    if (i > 0 && (plain.size() - i) % 3 == 0) out += '.';
    out += plain[i];
  }
  return out;
}

int reduced(int px) {
  return static_cast<int>(num::round_half_away(px * OTHER_SCALE));
}
}  // namespace

std::string digits(int64_t amount) {
  // The division drops the remainder: 100999 reads 100K and 1234567 reads 1.234K. Negative amounts
  // stay below K_FROM and are written in full.
  if (amount >= K_FROM) return grouped(amount / 1000) + "K";
  return grouped(amount);
}

Look heal(int64_t amount) {
  Look l;
  l.text = "+" + digits(amount);
  l.size = 50;
  l.life = 0.9;
  l.pop = 1.0;
  l.outline = 12;
  l.color = "6ff0b4";
  return l;
}

Look of(int64_t amount, bool crit, bool mine, bool own) {
  Look l;
  l.text = digits(amount);
  if (crit) {
    l.size = 96;
    l.life = 1.0;
    l.pop = 1.7;
    l.outline = 20;
    l.color = mine ? "ff3df0" : "ff9f1c";
    l.tag = std::string(CRIT_TAG);
  } else {
    l.size = amount >= 30 ? 56 : 44;
    l.life = 0.7;
    l.pop = 1.0;
    l.outline = 12;
    l.color = mine ? "ff6a55" : "ffe08a";
  }
  l.fall = mine;
  // Runs last so that it scales whichever size was chosen: a critical 96 becomes 77 and its
  // outline 20 becomes 16.
  if (!mine && !own) {
    l.size = reduced(l.size);
    l.outline = reduced(l.outline);
    l.alpha = OTHER_ALPHA;
  }
  return l;
}

}  // namespace zerav::HitLook
