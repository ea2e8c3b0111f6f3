/*
 * Keeps effect end times as a value that is replaced rather than edited: add and prune return a
 * new book, and the caller stores it. Times are absolute, so nothing has to count down; active
 * works out the remaining seconds when asked. The same clock has to be passed to each call.
 */
#include "ui/target_effects.hpp"

#include "shared/effect_rules.hpp"
#include "ui/status_row.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zerav::TargetEffects {

std::string key_of(const Dict& notice) {
  if (notice.has("monster")) return fmt::format("m:{}", notice.get_int("monster"));
  if (notice.has("player")) return fmt::format("p:{}", notice.get_int("player"));
  return {};
}

Book prune(const Book& book, int64_t now_ms) {
  Book out;
  for (const auto& [key, effects] : book) {
    std::map<std::string, int64_t, std::less<>> left;
    for (const auto& [id, end] : effects)
      if (end > now_ms) left.emplace(id, end);
    if (!left.empty()) out.emplace(key, std::move(left));
  }
  return out;
}

Book add(const Book& book, const Dict& notice, int64_t now_ms) {
  const std::string key = key_of(notice);
  const std::string fx = notice.get_text("fx");
  // Pruning comes before the checks, so even a refused notice clears out ended effects.
  Book out = prune(book, now_ms);
  const double left = notice.get_float("left");
  // A NaN or absurd time from the wire must not wrap the clock arithmetic.
  if (key.empty() || fx.empty() || !(left > 0.0) || left > 1e9) return out;
  // A newer notice replaces the old end, even with an earlier one. With now at 1000, 2.5 s ends at
  // 3500.
  out[key][fx] = now_ms + int64_t(left * 1000.0);
  return out;
}

std::vector<Shown> active(const Book& book, std::string_view key, int64_t now_ms) {
  std::vector<Shown> out;
  const auto it = book.find(key);
  if (it == book.end()) return out;
  for (const auto& [id, end] : it->second) {
    const double left = double(end - now_ms) / 1000.0;
    if (left > 0.0) out.push_back({id, left});
  }
  // Equal times keep the map's id order, so icons do not swap places between frames.
  std::stable_sort(out.begin(), out.end(),
                   [](const Shown& a, const Shown& b) { return a.left < b.left; });
  // Cut after sorting, so the effects dropped are those with the longest time left.
  if (out.size() > size_t(MAX_SHOWN)) out.resize(MAX_SHOWN);
  return out;
}

std::string icon_of(std::string_view id) {
  // A notice names no kind: an effect without a definition counts as a debuff.
  return StatusRow::icon_of(id, {}, "debuff");
}

}  // namespace zerav::TargetEffects
